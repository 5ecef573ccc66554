// The byte links under the VISA sessions: a TCP socket, a serial port, a USBTMC device or a
// raw USB device.
#pragma once
#include "platform/visa_backend.h"

#include <memory>
#include <string>

namespace plat::visa {

// A connection to host:port within timeoutMs; null when nobody answers there.
std::unique_ptr<CTransport> OpenTcp(const std::string& host, int port, int timeoutMs);
// The USBTMC device of a "USB<n>::vendor::product::serial[::interface]::INSTR" resource;
// null when no such device can be opened.
std::unique_ptr<CTransport> OpenUsbtmc(const std::string& resource);
// A serial device by path, in raw mode; exclusive takes an advisory lock on it as well, so a
// second program's exclusive open fails. status tells why it failed.
std::unique_ptr<CTransport> OpenSerial(const std::string& path, bool exclusive, ViStatus& status);
// The raw USB backend in force.
IUsbRawBackend& UsbRawBackend();

} // namespace plat::visa
