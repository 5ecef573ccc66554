// The byte links under the VISA sessions, and the hooks through which tests put a fake USB
// bus (the calls made of libusb-1.0) or a fake raw USB device in its place.
#pragma once
#include "platform/visa.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::visa {

// Line settings of a serial port, as the ASRL attributes give them.
struct SerialSettings {
    ViUInt32 baud = 9600;
    ViUInt32 dataBits = 8;
    ViUInt32 parity = VI_ASRL_PAR_NONE;
    ViUInt32 stopBits = VI_ASRL_STOP_ONE;
    ViUInt32 flow = VI_ASRL_FLOW_NONE;
};

class CTransport {
public:
    virtual ~CTransport() = default;
    // Sends every byte within timeoutMs (-1: no limit).
    virtual ViStatus Send(const std::string& bytes, int timeoutMs) = 0;
    // Appends the next bytes the instrument sends (at least one) within timeoutMs.
    virtual ViStatus Receive(std::string& into, int timeoutMs) = 0;
    // Applies line settings (serial ports only).
    virtual ViStatus Configure(const SerialSettings&) { return VI_ERROR_NSUP_ATTR; }
    // Drops what the system holds received but not yet read (serial ports).
    virtual void DiscardInput() {}
};

// The USB bus as libusb-1.0 shows it: devices by their descriptors, and a device opened.
// USBTMC instruments and raw devices are reached through it, so tests can put a fake bus in
// its place and see what was opened and claimed.
struct UsbEndpointInfo {
    uint8_t address = 0;     // bit 7 set: IN
    uint8_t attributes = 0;  // bits 0-1: 2 bulk, 3 interrupt
};
// An interface of the active configuration (its first alternate setting).
struct UsbInterfaceInfo {
    uint8_t number = 0;
    uint8_t interfaceClass = 0;
    uint8_t subclass = 0;
    uint8_t protocol = 0;
    std::vector<UsbEndpointInfo> endpoints;
};
struct UsbDeviceInfo {
    uint16_t vendor = 0;
    uint16_t product = 0;
    uint8_t serialIndex = 0;  // string descriptor of the serial number; 0: none
    uint32_t location = 0;    // where the device sits on the bus (the bus's own key)
    std::vector<UsbInterfaceInfo> interfaces;
};

// An open device. Closing it (its destruction) releases the interfaces it claimed.
class IUsbDeviceHandle {
public:
    virtual ~IUsbDeviceHandle() = default;
    // The ASCII text of a string descriptor; empty when it cannot be read.
    virtual std::string StringDescriptor(uint8_t index) = 0;
    // Claims an interface, detaching a system driver that holds it; false when refused.
    virtual bool ClaimInterface(uint8_t number) = 0;
    // One bulk transfer on an endpoint (timeoutMs 0: none); done: the bytes moved. VI_SUCCESS,
    // VI_ERROR_TMO, VI_ERROR_CONN_LOST (device gone or pipe stalled) or VI_ERROR_IO.
    virtual ViStatus Bulk(uint8_t endpoint, uint8_t* data, int length, int& done, unsigned timeoutMs) = 0;
};

class IUsbBus {
public:
    virtual ~IUsbBus() = default;
    // The devices present, read from their descriptors only: nothing is opened.
    virtual std::vector<UsbDeviceInfo> Devices() = 0;
    // Opens a device that Devices() gave; null when it is gone or access is refused.
    virtual std::unique_ptr<IUsbDeviceHandle> Open(const UsbDeviceInfo& device) = 0;
};

// Installs the bus (nullptr: libusb-1.0) and gives the one it replaces. The caller keeps it
// alive while installed.
IUsbBus* SetUsbBus(IUsbBus* bus);

// USBTMC: interface class 0xFE (application specific), subclass 3.
inline constexpr uint8_t kUsbtmcClass = 0xFE;
inline constexpr uint8_t kUsbtmcSubclass = 3;

// One raw USB device as a find lists it.
struct UsbRawDevice {
    unsigned vendor = 0;
    unsigned product = 0;
    std::string serial;
};

// Opens raw USB devices ("USB<n>::vendor::product::serial::RAW"): bulk out for writes, bulk
// in for reads, each bulk-in transfer one piece of a reply. Only devices a caller names by
// vendor and model code are raw resources: no search lists every device on the bus.
class IUsbRawBackend {
public:
    virtual ~IUsbRawBackend() = default;
    // The devices of this vendor and product code.
    virtual std::vector<UsbRawDevice> Devices(unsigned vendor, unsigned product) = 0;
    // Null when no such device can be opened.
    virtual std::unique_ptr<CTransport> Open(const UsbRawDevice& device) = 0;
};

// Installs the backend (nullptr: the raw devices of the USB bus) and gives the one it
// replaces. The caller keeps it alive while installed.
IUsbRawBackend* SetUsbRawBackend(IUsbRawBackend* backend);

} // namespace plat::visa
