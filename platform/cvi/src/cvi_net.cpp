/*
 * Sends and receives UDP datagrams over IPv4, lists the machine's addresses and pings a host. A
 * channel is a plain socket descriptor, made by CreateUDPChannel and given back through
 * DisposeUDPChannel. Address listing and ping each go through a replaceable function, held in a
 * global under one mutex, and fall back to the system when none is set.
 */
#include "platform/cvi_net.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cvi {

namespace {

std::mutex g_mutex;
HostAddressProvider g_hosts;
Pinger g_pinger;

bool ParseAddress(const std::string& text, sockaddr_in& out)
{
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    return inet_pton(AF_INET, text.c_str(), &out.sin_addr) == 1;
}

// The PC's own IPv4 addresses on the interfaces that are up; the loopback interface is one of
// them, listed after the others so that the first address stays the PC's outside network.
bool SystemHosts(std::vector<std::string>& addresses)
{
    addresses.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    std::vector<std::string> loopback;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface may have no address at all, so the null test has to come before the family
        // is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            ((i->ifa_flags & IFF_LOOPBACK) ? loopback : addresses).emplace_back(text);
    }
    freeifaddrs(list);
    addresses.insert(addresses.end(), loopback.begin(), loopback.end());
    return true;
}

// The Internet checksum: big-endian 16-bit words are summed and the result inverted. Bytes 08 00
// 00 01 sum to 0x0801 and give 0xF7FE. An odd last byte counts as the high half of a word.
std::uint16_t Checksum(const unsigned char* data, std::size_t n)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < n; i += 2)
        sum += std::uint32_t(data[i]) << 8 | data[i + 1];
    if (n & 1)
        sum += std::uint32_t(data[n - 1]) << 8;
    // Folding can carry again, so it repeats: 0x1FFFF becomes 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint16_t(~sum);
}

} // namespace

// Returns 0, -1 for bad arguments or a negated errno, and writes the channel only on success.
// Local port 0 lets the system choose one, which UDPLocalPort then reports.
int CreateUDPChannel(unsigned localPort, UDPChannel* channel)
{
    if (!channel || localPort > 65535)
        return -1;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -errno;
    const int on = 1;
    // Without this option the system refuses to send to a broadcast address.
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(std::uint16_t(localPort));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // Saved first, because close may overwrite errno.
        const int e = errno;
        close(fd);
        return -e;
    }
    *channel = fd;
    return 0;
}

int UDPWrite(UDPChannel channel, unsigned destinationPort, const std::string& destinationAddress, const void* data,
             std::size_t size)
{
    sockaddr_in to{};
    if (channel < 0 || destinationPort == 0 || destinationPort > 65535 || !ParseAddress(destinationAddress, to))
        return -1;
    to.sin_port = htons(std::uint16_t(destinationPort));
    const ssize_t n = sendto(channel, data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // The number of bytes sent, or a negated errno.
    return n < 0 ? -errno : int(n);
}

// Waits for one datagram and returns its size; 0 means that the time ran out or that the datagram
// was empty. A negative timeout counts as 0, which only checks what has already arrived.
int UDPRead(UDPChannel channel, void* buffer, std::size_t size, int timeoutMs, unsigned* sourcePort,
            std::string* sourceAddress)
{
    if (channel < 0 || (!buffer && size))
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        // The remaining time is worked out again on each pass, so interruptions do not lengthen
        // the wait. Rounding up keeps 0.4 ms from becoming 0 and ending the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{channel, POLLIN, 0};
        // Never negative, since poll would then wait without limit.
        const int r = poll(&p, 1, int(std::max<long long>(0, left.count())));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -errno;
        if (r == 0)
            return 0;
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // A datagram longer than the buffer is cut; the rest of it is dropped with it.
        const ssize_t n = recvfrom(channel, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        // The datagram can be gone by the time it is read, or a signal can interrupt; both go back
        // to waiting until the same deadline.
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0)
            return -errno;
        if (sourcePort)
            *sourcePort = ntohs(from.sin_port);
        if (sourceAddress) {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
            *sourceAddress = text;
        }
        return int(n);
    }
}

unsigned UDPLocalPort(UDPChannel channel)
{
    sockaddr_in local{};
    socklen_t n = sizeof local;
    if (channel < 0 || getsockname(channel, reinterpret_cast<sockaddr*>(&local), &n) != 0)
        return 0;
    return ntohs(local.sin_port);
}

// The channel must not be used afterwards, because the system may give the same descriptor number
// to another file or socket.
int DisposeUDPChannel(UDPChannel channel)
{
    return channel >= 0 && close(channel) == 0 ? 0 : -1;
}

bool GetAllTCPHostAddresses(std::vector<std::string>& addresses)
{
    HostAddressProvider provider;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Copied under the lock and called outside it, so a slow provider blocks nobody and may
        // itself replace the provider without deadlock.
        provider = g_hosts;
    }
    return provider ? provider(addresses) : SystemHosts(addresses);
}

// Returns the previous provider, so a caller can put it back later. An empty one restores the
// system's list.
HostAddressProvider SetHostAddressProvider(HostAddressProvider provider)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::swap(provider, g_hosts);
    return provider;
}

bool Ping(const std::string& address, int timeoutMs)
{
    Pinger pinger;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        pinger = g_pinger;
    }
    return pinger ? pinger(address, timeoutMs) : SystemPing(address, timeoutMs);
}

Pinger SetPinger(Pinger pinger)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::swap(pinger, g_pinger);
    return pinger;
}

// Sends one echo request and waits for its answer. A timeout of 0 or less still sends the request
// but returns false.
bool SystemPing(const std::string& address, int timeoutMs)
{
    sockaddr_in to{};
    if (!ParseAddress(address, to))
        return false;
    // A datagram ICMP socket needs no privilege where net.ipv4.ping_group_range allows it.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return false;
    unsigned char packet[16] = {};
    packet[0] = ICMP_ECHO;
    packet[6] = 0;
    packet[7] = 1;  // sequence 1; the kernel sets the identifier
    std::memcpy(packet + 8, "ostrana", 7);
    // Computed while the checksum bytes are still zero, as the sum covers them too; it is then
    // stored high byte first.
    const std::uint16_t sum = Checksum(packet, sizeof packet);
    packet[2] = std::uint8_t(sum >> 8);
    packet[3] = std::uint8_t(sum);
    bool answered = false;
    if (sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
        ssize_t(sizeof packet)) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!answered) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) <= 0)
                break;
            unsigned char reply[64];
            sockaddr_in from{};
            socklen_t n = sizeof from;
            const ssize_t got = recvfrom(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &n);
            // An ICMP header takes 8 bytes, so anything shorter is no reply. Other messages, or
            // replies from another address, leave the loop waiting for the rest of the time.
            answered = got >= 8 && reply[0] == ICMP_ECHOREPLY && from.sin_addr.s_addr == to.sin_addr.s_addr;
        }
    }
    close(fd);
    return answered;
}

} // namespace cvi
