/*
 * Runs a scripted instrument on a loopback TCP socket. One thread polls the listener and its
 * clients, cuts the received bytes into "\n"-ended commands and passes each to Answer, which looks
 * up the reply and any fault rule and hands the text to Emit. Emit sends it on the socket or, for
 * a core channel link, collects it, so both transports share Answer. Replies, rules and logs are
 * shared with the caller's threads and stay under m_mutex.
 */
#include "dso_sim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>

namespace dsosim {

namespace {

// flags: MSG_MORE holds the bytes back until the socket is closed (they leave with the FIN).
void SendAll(int fd, const std::string& bytes, int flags = 0)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return, where SIGPIPE would by
        // default end the process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | flags);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Maps each byte into '!'..'z', so no "\n" can appear inside the garbled line: '1' (49) gives 346
// % 90 = 76, plus 0x21 is 'm'. An empty reply becomes "#".
std::string Garble(const std::string& reply)
{
    std::string g(reply.size() ? reply.size() : 1, '#');
    for (size_t i = 0; i < reply.size(); ++i)
        g[i] = char(0x21 + (static_cast<unsigned char>(reply[i]) * 7 + 3) % 90);
    // Some bytes map to themselves, such as '6' (54: 381 % 90 = 21, plus 33 is 54), so a reply of
    // "6" would otherwise go out unchanged.
    if (g == reply)
        g[0] = g[0] == '#' ? '%' : '#';
    return g;
}

} // namespace

CDsoSim::CDsoSim(MakerProfile profile) : m_profile(std::move(profile)) {}

CDsoSim::~CDsoSim() { Stop(); }

bool CDsoSim::Start(int port)
{
    // Assigning to a std::thread that is still joinable ends the process, so an earlier run is
    // stopped first.
    Stop();
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return false;
    const int one = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    socklen_t len = sizeof a;
    // getsockname writes the bound port back into a, which gives m_port its value when port is 0.
    // The pipe comes last, so a failure leaves just the listener to close.
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 8) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(m_listen);
        m_listen = -1;
        return false;
    }
    m_port = ntohs(a.sin_port);
    m_stop = false;
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void CDsoSim::Stop()
{
    // Each half acts on a joinable thread alone, so repeated calls do no harm. The pipe byte is
    // needed because poll may be waiting without a time-out, and descriptors are closed after the
    // join, when the thread no longer uses them.
    if (m_lanThread.joinable()) {
        m_stop = true;
        const char c = 1;
        (void)!::write(m_lanWake[1], &c, 1);
        m_lanThread.join();
        for (int* fd : {&m_portMapperListen, &m_coreListen, &m_lanWake[0], &m_lanWake[1]}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
        m_portMapperPort = m_corePort = 0;
    }
    if (!m_thread.joinable())
        return;
    m_stop = true;
    const char c = 1;
    (void)!::write(m_wake[1], &c, 1);
    m_thread.join();
    for (int* fd : {&m_listen, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool CDsoSim::WriteRemap(const std::string& path) const
{
    std::ofstream f(path, std::ios::app);
    f << m_profile.resource << " = 127.0.0.1:" << m_port;
    if (m_portMapperPort)
        f << ", portmapper 127.0.0.1:" << m_portMapperPort;
    if (!m_profile.library.empty())
        f << ", library " << m_profile.library;
    f << '\n';
    return bool(f);
}

void CDsoSim::SetReply(const std::string& command, const std::string& reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_profile.replies[command] = reply;
}

void CDsoSim::Script(const std::string& command, Fault fault, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules[command] = Rule{fault, delayMs};
}

std::vector<std::string> CDsoSim::Log() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

std::string CDsoSim::RawLog() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_raw;
}

void CDsoSim::ClearLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.clear();
    m_raw.clear();
}

// Looks every 2 ms and frees the mutex in between so that Answer can log. Commands are logged
// before their reply goes out, so true does not mean the reply was sent.
bool CDsoSim::WaitForLog(size_t n, int timeoutMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_log.size() >= n)
                return true;
        }
        Pause(2);
    }
    return false;
}

void CDsoSim::Emit(Client& c, const std::string& bytes, int flags)
{
    if (c.lan)
        c.reply += bytes;
    else
        SendAll(c.fd, bytes, flags);
}

// False when the connection is to be closed.
bool CDsoSim::Answer(Client& c, const std::string& command)
{
    // Reply and rule are copied under the lock, so the pauses below do not block callers of Log or
    // Script.
    std::string reply;
    Rule rule;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(command);
        if (const auto it = m_profile.replies.find(command); it != m_profile.replies.end()) {
            reply = it->second;
            known = true;
        }
        if (const auto it = m_rules.find(command); it != m_rules.end())
            rule = it->second;
    }
    if (rule.fault == Fault::Drop)
        return false;
    // Drop is tested before this, so it also closes on commands without a reply; the other faults
    // need a known one.
    if (!known || rule.fault == Fault::Missing || rule.fault == Fault::DeviceError)
        return true;
    switch (rule.fault) {
    case Fault::Garbled:
        Emit(c, Garble(reply) + "\n");
        break;
    case Fault::Short:
        Emit(c, reply.substr(0, reply.size() / 2));
        break;
    case Fault::Chunked: {
        const std::string all = reply + "\n";
        // Adding 1 keeps it to three pieces at most: 9 bytes go as 4, 4 and 1.
        const size_t third = all.size() / 3 + 1;
        for (size_t at = 0; at < all.size() && !m_stop; at += third) {
            Emit(c, all.substr(at, third));
            if (at + third < all.size())
                Pause(rule.delayMs);
        }
        break;
    }
    case Fault::Late:
        Pause(rule.delayMs);
        Emit(c, reply + "\n");
        break;
    case Fault::Last:
        // The peer sees the reply only once the connection is closed: its next write fails.
        Emit(c, reply + "\n", MSG_MORE);
        return false;
    default:
        Emit(c, reply + "\n");
        break;
    }
    return true;
}

void CDsoSim::Serve()
{
    std::vector<Client> clients;
    while (!m_stop) {
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        for (const Client& c : clients)
            fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                clients.push_back({fd, {}, false, {}});
        }
        // A client accepted just now has no entry in fds and waits for the next round; closed ones
        // are erased after the loop, so fds[i] keeps matching clients[i - 2].
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            Client& c = clients[i - 2];
            char chunk[4096];
            const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
            bool keep = n > 0;
            if (keep) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_raw.append(chunk, size_t(n));
                }
                c.buffer.append(chunk, size_t(n));
                size_t end;
                // One chunk may hold several commands or part of one: "A?\nB" answers "A?" and
                // keeps "B" until its "\n" arrives.
                while (keep && (end = c.buffer.find('\n')) != std::string::npos) {
                    const std::string command = c.buffer.substr(0, end);
                    c.buffer.erase(0, end + 1);
                    keep = Answer(c, command);
                }
            }
            if (!keep) {
                ::close(c.fd);
                c.fd = -1;
            }
        }
        std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
    }
    for (Client& c : clients)
        ::close(c.fd);
}

} // namespace dsosim
