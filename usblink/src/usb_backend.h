// The USB layer under usblink: a small interface over the platform's USB library,
// so that the device table and the transfers can run on a scripted fake.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace usblink {

// Waits of the driver requests: a control request, and one bulk read or write.
inline constexpr unsigned kControlWaitMs = 16000;
inline constexpr unsigned kBulkWaitMs = 8000;

enum class UsbStatus { Ok, Timeout, Failed };

// What one transfer did: its status and the bytes moved (also on a time-out).
struct UsbTransfer {
    UsbStatus status = UsbStatus::Failed;
    uint32_t transferred = 0;
    bool ok() const { return status == UsbStatus::Ok; }
};

// An endpoint of interface 0 as its descriptor lists it.
struct UsbEndpoint {
    uint8_t address = 0;    // bit 7 set: IN
    uint8_t attributes = 0; // bits 0-1: 2 is bulk
    bool IsBulk() const { return (attributes & 3) == 2; }
    bool IsIn() const { return (address & 0x80) != 0; }
};

// A device present on the bus, before it is opened.
struct UsbDeviceInfo {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint8_t bus = 0;
    std::vector<uint8_t> ports; // the port path from the root hub
    uint8_t address = 0;
};

// One opened device; destroying it closes it. Every transfer waits at most its
// time-out, and one that times out is cancelled before the call returns.
class UsbDevice {
public:
    virtual ~UsbDevice() = default;
    virtual std::vector<UsbEndpoint> InterfaceEndpoints() = 0;
    // The 18 bytes of the standard device descriptor, read from the device.
    virtual UsbStatus DeviceDescriptor(uint8_t (&descriptor)[18], unsigned timeoutMs) = 0;
    // A whole string descriptor as the device sends it (length, type 3, 16-bit characters).
    virtual UsbStatus StringDescriptor(uint8_t index, uint16_t languageId, std::vector<uint8_t>& descriptor,
                                       unsigned timeoutMs) = 0;
    // Vendor requests to the device (request type 0xC0 in, 0x40 out).
    virtual UsbTransfer ControlIn(uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint16_t length,
                                  unsigned timeoutMs) = 0;
    virtual UsbTransfer ControlOut(uint8_t request, uint16_t value, uint16_t index, const uint8_t* data,
                                   uint16_t length, unsigned timeoutMs) = 0;
    virtual UsbTransfer BulkIn(uint8_t endpoint, uint8_t* data, uint32_t length, unsigned timeoutMs) = 0;
    virtual UsbTransfer BulkOut(uint8_t endpoint, const uint8_t* data, uint32_t length, unsigned timeoutMs) = 0;
};

class UsbBackend {
public:
    virtual ~UsbBackend() = default;
    // Every device present, in bus order.
    virtual std::vector<UsbDeviceInfo> Enumerate() = 0;
    // Opens a device with interface 0 claimed; null when it cannot be opened.
    virtual std::unique_ptr<UsbDevice> Open(const UsbDeviceInfo& device) = 0;
};

// The backend on libusb-1.0, made on first use.
UsbBackend& LibusbBackend();

// Puts a backend under the library (not owned; it must outlive every open
// device); null returns to libusb. Tests call GeneCloseHandle first.
void SetBackend(UsbBackend* backend);
UsbBackend& Backend();

using DeviceId = std::pair<uint16_t, uint16_t>; // vendor, product

// The entries "vvvv:pppp" (hexadecimal) of a list; others are skipped.
std::vector<DeviceId> ParseDeviceIdList(std::string_view text);
// The configured ids: USBLINK_DEVICE_IDS, else the file usblink/devices in the user's config folder.
std::vector<DeviceId> ConfiguredDeviceIds();

} // namespace usblink
