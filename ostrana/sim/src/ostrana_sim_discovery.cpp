/*
 * Runs a UDP responder on the loopback interface that plays the box's side of network discovery
 * and address set-up. Start binds the socket and launches a thread; Loop receives datagrams there
 * and passes each to Handle, which records it and replies to its sender. The identity, script and
 * request log are shared with the caller's threads under m_mutex, while the socket belongs to the
 * thread until Stop has joined it.
 */
#include "ostrana_sim_discovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

namespace ostranasim {

std::string CDiscoveryResponder::Header(char command)
{
    // The leading zero byte needs this constructor, because a string literal would end at it. The
    // result is 12 bytes, with the command at index 11.
    std::string h(1, '\0');
    h += "vexora";
    h += "\x01\x02\x03\x04";
    h += command;
    return h;
}

bool CDiscoveryResponder::Start(int port)
{
    // Ends any earlier run first, so a second Start neither leaks the socket nor assigns over a
    // running thread.
    Stop();
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(port));
    socklen_t n = sizeof a;
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    // Read back from the socket, so a request for port 0 yields the port the system chose.
    m_port = ntohs(a.sin_port);
    // Must be cleared before the thread starts, or Loop would end at once.
    m_stop = false;
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void CDiscoveryResponder::Stop()
{
    // The thread is joined before the socket is closed because Loop still polls m_fd; the wait is
    // normally at most one 50 ms poll. Calling this again does no harm.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CDiscoveryResponder::SetIdentifier(const std::string& identifier)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_identifier = identifier;
}

void CDiscoveryResponder::SetAddress(const std::string& ip)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ip = ip;
}

std::string CDiscoveryResponder::Address() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ip;
}

std::string CDiscoveryResponder::Mask() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mask;
}

void CDiscoveryResponder::Script(std::vector<std::string> answers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The script stays in force for later discoveries until it is replaced; an empty one restores
    // OwnAnswer.
    m_script = std::move(answers);
}

std::vector<std::string> CDiscoveryResponder::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::string CDiscoveryResponder::OwnAnswer() const
{
    // The settings are fetched before locking, so m_mutex is not held during the call into the
    // instrument. The caller must not hold it either, as it is not recursive.
    const InstrumentSettings s = m_instrument.Settings();
    std::lock_guard<std::mutex> lock(m_mutex);
    return Header('\x01') + m_identifier + "," + s.model + ",v" + s.version + "," + s.serial + ",1," + m_ip + ",+";
}

void CDiscoveryResponder::Loop()
{
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        // The 50 ms limit lets the loop notice m_stop when no traffic arrives.
        if (::poll(&p, 1, 50) != 1)
            continue;
        char buffer[2048];
        sockaddr_in from{};
        socklen_t n = sizeof from;
        const ssize_t got = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n);
        if (got > 0)
            Handle(std::string(buffer, std::size_t(got)), &from, n);
    }
}

void CDiscoveryResponder::Handle(const std::string& d, const void* from, unsigned fromSize)
{
    std::vector<std::string> answers;
    {
        // Logged before the header check, so datagrams not meant for the box also appear in
        // Requests.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(d);
    }
    if (d.size() < 12 || d.compare(0, 11, Header('\x01'), 0, 11) != 0)
        return;  // not for the box
    if (d[11] == '\x01') {
        std::lock_guard<std::mutex> lock(m_mutex);
        answers = m_script;
    }
    // Runs after the lock above is released, because OwnAnswer takes the same mutex.
    if (d[11] == '\x01' && answers.empty())
        answers.push_back(OwnAnswer());
    if (d[11] == '\x00') {
        // "<identifier>,0,<ip>,<mask>,...": only the box of that identifier takes it.
        std::vector<std::string> items;
        std::stringstream text(d.substr(12));
        for (std::string item; std::getline(text, item, ',');)
            items.push_back(item);
        std::lock_guard<std::mutex> lock(m_mutex);
        // A set-up for another identifier gets no reply and changes nothing.
        if (items.size() < 4 || items[0] != m_identifier)
            return;
        m_ip = items[2];
        m_mask = items[3];
        answers.push_back(Header('\x00') + m_identifier + ",ok,");
    }
    for (const std::string& a : answers)
        ::sendto(m_fd, a.data(), a.size(), 0, static_cast<const sockaddr*>(from), socklen_t(fromSize));
}

} // namespace ostranasim
