// The run-time's network services: UDP channels (send a datagram to an address and port,
// read one with a time-out in milliseconds), the PC's own IPv4 host addresses and a ping.
// The host-address list and the ping are replaceable, so tests give a PC any addresses and
// decide which address answers without sending anything off the machine.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace cvi {

using UDPChannel = int;

// Opens a UDP channel on a local port (0: any free port), able to send to a broadcast
// address. Returns 0 and the channel, or a negative error.
int CreateUDPChannel(unsigned localPort, UDPChannel* channel);
// Sends size bytes to the dotted IPv4 address and port. Returns the bytes sent or a negative
// error.
int UDPWrite(UDPChannel channel, unsigned destinationPort, const std::string& destinationAddress,
             const void* data, std::size_t size);
// Waits up to timeoutMs for one datagram and copies at most size bytes of it. Returns the
// bytes copied, 0 when nothing came in time, a negative error.
int UDPRead(UDPChannel channel, void* buffer, std::size_t size, int timeoutMs, unsigned* sourcePort = nullptr,
            std::string* sourceAddress = nullptr);
// The local port a channel is bound to (0 when it is none).
unsigned UDPLocalPort(UDPChannel channel);
int DisposeUDPChannel(UDPChannel channel);

// The PC's IPv4 addresses as dotted texts (loopback left out). false when they cannot be
// listed.
using HostAddressProvider = std::function<bool(std::vector<std::string>& addresses)>;
bool GetAllTCPHostAddresses(std::vector<std::string>& addresses);
// Replaces the provider (an empty one puts back the system's); returns the previous one.
HostAddressProvider SetHostAddressProvider(HostAddressProvider provider);

// Pings a dotted IPv4 address: true when it answers within timeoutMs. The system's ping is
// an unprivileged ICMP echo where the system allows such sockets; elsewhere it reports no
// answer.
using Pinger = std::function<bool(const std::string& address, int timeoutMs)>;
bool Ping(const std::string& address, int timeoutMs);
Pinger SetPinger(Pinger pinger);
bool SystemPing(const std::string& address, int timeoutMs);

} // namespace cvi
