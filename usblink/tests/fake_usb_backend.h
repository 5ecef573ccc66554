// A scripted USB bus for the tests: devices with ids, serial strings, endpoints and
// register bytes, a log of every request, and a clock on which waits run out.
#pragma once

#include "usb_backend.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace usblink::fake {

struct Call {
    enum class Kind { DeviceDescriptor, StringDescriptor, ControlIn, ControlOut, BulkIn, BulkOut };
    int device = 0;
    Kind kind = Kind::ControlIn;
    uint8_t request = 0; // the request, descriptor index or endpoint
    uint16_t value = 0;
    uint16_t index = 0;
    uint32_t length = 0;
    std::vector<uint8_t> data; // what an OUT transfer sent
    unsigned timeoutMs = 0;
};

struct Device {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::u16string serial;  // empty: the device has no serial string
    bool opens = true;
    std::vector<UsbEndpoint> endpoints = {{0x81, 2}, {0x83, 3}, {0x02, 2}}; // bulk in, interrupt, bulk out
    std::map<std::pair<uint8_t, uint16_t>, uint8_t> registers; // the byte a vendor read (request, value) gives
    int opened = 0; // opens so far
    int open = 0;   // opens not yet closed
};

class Backend final : public UsbBackend {
public:
    std::vector<Device> devices;
    std::vector<Call> calls;
    // How each request ends (Ok by default); a Timeout lets the call's wait run out on the clock.
    std::function<UsbStatus(const Call&)> answer;
    // Bytes the next bulk reads deliver, one entry a read; all that is asked once it is empty.
    std::deque<uint32_t> bulkInSizes;
    uint64_t clockMs = 0;
    uint8_t nextInByte = 0; // bulk reads deliver 0, 1, 2, ... in turn

    Device& Add(uint16_t vendor, uint16_t product, std::u16string serial = u"");

    std::vector<Call> CallsOf(Call::Kind kind) const;
    // The set-up headers sent with request 130, and the bulk lengths, in order.
    std::vector<std::vector<uint8_t>> Headers() const;
    std::vector<uint32_t> BulkLengths(Call::Kind kind) const;
    int OpenDevices() const;

    std::vector<UsbDeviceInfo> Enumerate() override;
    std::unique_ptr<UsbDevice> Open(const UsbDeviceInfo& device) override;

    UsbStatus Answer(Call call); // logs the call and moves the clock on a time-out
};

} // namespace usblink::fake
