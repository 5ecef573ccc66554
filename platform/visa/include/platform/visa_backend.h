// The byte links under the VISA sessions, and the hook through which tests put a fake raw
// USB device in place of libusb-1.0.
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

// One raw USB device as a find lists it.
struct UsbRawDevice {
    unsigned vendor = 0;
    unsigned product = 0;
    std::string serial;
};

// Opens raw USB devices ("USB<n>::vendor::product::serial::RAW"): bulk out for writes, bulk
// in for reads, each bulk-in transfer one piece of a reply.
class IUsbRawBackend {
public:
    virtual ~IUsbRawBackend() = default;
    virtual std::vector<UsbRawDevice> Devices() = 0;
    // Null when no such device can be opened.
    virtual std::unique_ptr<CTransport> Open(const UsbRawDevice& device) = 0;
};

// Installs the backend (nullptr: libusb-1.0) and gives the one it replaces. The caller keeps
// it alive while installed.
IUsbRawBackend* SetUsbRawBackend(IUsbRawBackend* backend);

} // namespace plat::visa
