// The byte links under the VISA sessions: a TCP socket, a serial port, a USBTMC device or a
// raw USB device.
#pragma once
#include "platform/visa_backend.h"

#include <memory>
#include <string>
#include <vector>

namespace plat::visa {

// A connection to host:port within timeoutMs; null when nobody answers there.
std::unique_ptr<CTransport> OpenTcp(const std::string& host, int port, int timeoutMs);
// A USBTMC interface on the bus, as a find lists it.
struct UsbtmcResource {
    unsigned vendor = 0;
    unsigned product = 0;
    std::string name;  // "USB0::0xVVVV::0xPPPP::serial[::interface]::INSTR"
};
// The USBTMC interfaces of the bus (class 0xFE, subclass 3, a bulk pipe each way). Only
// devices that have one are opened, to read their serial number; nothing is claimed.
std::vector<UsbtmcResource> UsbtmcResources();
// The USBTMC interface of a "USB<n>::vendor::product::serial[::interface]::INSTR" resource,
// claimed; null when there is no such interface or it cannot be opened. A device without a
// USBTMC interface is never opened.
std::unique_ptr<CTransport> OpenUsbtmc(const std::string& resource);
// The USB bus in force.
IUsbBus& UsbBus();
// The first bulk-in and bulk-out endpoints of an interface; false without one each way.
bool BulkPipes(const UsbInterfaceInfo& i, uint8_t& in, uint8_t& out);
// A serial device by path, in raw mode; exclusive takes an advisory lock on it as well, so a
// second program's exclusive open fails. status tells why it failed.
std::unique_ptr<CTransport> OpenSerial(const std::string& path, bool exclusive, ViStatus& status);
// The raw USB backend in force.
IUsbRawBackend& UsbRawBackend();

} // namespace plat::visa
