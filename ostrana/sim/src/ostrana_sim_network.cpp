/*
 * Gives one instrument a loopback port for each of its addresses and keeps a listener at the
 * current one. Start reserves the ports and hooks the set-up's address change to Move, which
 * starts the new listener and puts the old one on a retired list. A background thread stops the
 * retired ones and saves their connection counts. m_mutex guards the maps, the list and the
 * current address, and listeners are stopped without it held.
 */
#include "ostrana_sim_network.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace ostranasim {
namespace {

constexpr int kReaperPollMs = 20;

// A socket bound (not listening) to a free loopback port, so nobody else takes it; the
// box's listener binds the same port beside it.
int Reserve(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Lets the listener bind the same port, as long as this socket never listens.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0, so the system picks a free one; getsockname then tells which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

} // namespace

// After a false return, sockets already reserved are held until Stop closes them.
bool CAddressedBox::Start(const std::vector<std::string>& addresses)
{
    Stop();
    if (addresses.empty())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& address : addresses) {
            int port = 0;
            const int fd = Reserve(port);
            if (fd < 0)
                return false;
            m_ports[address] = port;
            m_reserved[address] = fd;
        }
    }
    m_instrument.WithSetup([&](SimulatedSetup& s) {
        s.address = addresses.front();
        // The hook keeps this object's address, so Stop has to take it away before the object
        // goes.
        s.addressChanged = [this](const std::string& a) { Move(a); };
        return 0;
    });
    Move(addresses.front());
    // Stop left this true; the thread would end at once if it were not reset first.
    m_stop = false;
    m_reaper = std::thread([this] { Reaper(); });
    // Move reports nothing, so the current address shows whether the listener came up.
    return Current() == addresses.front();
}

void CAddressedBox::Move(const std::string& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto port = m_ports.find(address);
    if (port == m_ports.end() || address == m_current)
        return;
    // Started before the old one is given up: if it fails, the box goes on listening where it was.
    auto listener = std::make_unique<CLoopbackPort>();
    if (!listener->Start(port->second, true, &m_instrument))
        return;
    // The old listener is stopped by the reaper: this runs inside one of its connections.
    const auto old = m_listening.find(m_current);
    if (old != m_listening.end()) {
        m_retired.push_back(std::move(old->second));
        m_listening.erase(old);
    }
    m_listening[address] = std::move(listener);
    m_current = address;
}

// Takes the retired list under the mutex but stops the listeners outside it, since a connection
// still inside Move may be waiting for that same mutex.
void CAddressedBox::Reaper()
{
    while (!m_stop) {
        std::vector<std::unique_ptr<CLoopbackPort>> retired;
        std::map<std::string, int> ports;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            retired.swap(m_retired);
            ports = m_ports;
        }
        for (auto& p : retired) {
            p->Stop();
            std::lock_guard<std::mutex> lock(m_mutex);
            // A listener knows its port only, so the address is found back through the copied map.
            for (const auto& [address, port] : ports)
                if (port == p->Port())
                    m_connections[address] += p->Connections();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kReaperPollMs));
    }
}

// The order matters: the thread ends first, so nobody else empties the retired list; then the hook
// goes, so no address command starts another listener; then the listeners stop. It does no harm
// when nothing was started.
void CAddressedBox::Stop()
{
    m_stop = true;
    if (m_reaper.joinable())
        m_reaper.join();
    m_instrument.WithSetup([](SimulatedSetup& s) {
        s.addressChanged = nullptr;
        return 0;
    });
    std::map<std::string, std::unique_ptr<CLoopbackPort>> listening;
    std::vector<std::unique_ptr<CLoopbackPort>> retired;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        listening.swap(m_listening);
        retired.swap(m_retired);
        // Frees the ports. m_ports is kept, so PortOf still answers afterwards.
        for (auto& [address, fd] : m_reserved)
            ::close(fd);
        m_reserved.clear();
        m_current.clear();
    }
    for (auto& [address, p] : listening)
        p->Stop();
    for (auto& p : retired)
        p->Stop();
}

int CAddressedBox::PortOf(const std::string& address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_ports.find(address);
    return it == m_ports.end() ? 0 : it->second;
}

std::string CAddressedBox::Current() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_current;
}

// Adds the saved count of earlier stays at the address to that of the listener there now.
int CAddressedBox::ConnectionsAt(const std::string& address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    if (const auto it = m_connections.find(address); it != m_connections.end())
        n += it->second;
    if (const auto it = m_listening.find(address); it != m_listening.end())
        n += it->second->Connections();
    return n;
}

} // namespace ostranasim
