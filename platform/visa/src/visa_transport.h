// The byte links under the VISA sessions: a TCP socket, or a USBTMC device
// over libusb-1.0.
#pragma once
#include "platform/visa.h"

#include <memory>
#include <string>

namespace plat::visa {

class CTransport {
public:
    virtual ~CTransport() = default;
    // Sends every byte within timeoutMs (-1: no limit).
    virtual ViStatus Send(const std::string& bytes, int timeoutMs) = 0;
    // Appends the next bytes the instrument sends (at least one) within timeoutMs.
    virtual ViStatus Receive(std::string& into, int timeoutMs) = 0;
};

// A connection to host:port within timeoutMs; null when nobody answers there.
std::unique_ptr<CTransport> OpenTcp(const std::string& host, int port, int timeoutMs);
// The USBTMC device of a "USB<n>::vendor::product::serial[::interface]::INSTR" resource;
// null when no such device can be opened.
std::unique_ptr<CTransport> OpenUsbtmc(const std::string& resource);

} // namespace plat::visa
