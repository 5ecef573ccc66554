/*
 * Carries bytes over a non-blocking IPv4 TCP socket, turning socket errors into VISA statuses.
 * ConnectTcp makes the descriptor and OpenTcp hands it to a link, which owns it and closes it when
 * destroyed. Sending runs through PutAll and receiving through WaitReadable; both wait in poll for
 * what PollWaitMs says is left, so retries share one deadline instead of restarting the time-out.
 */
#include "visa_transport.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace plat::visa {

namespace {

using Clock = std::chrono::steady_clock;

ssize_t SendNoSignal(int fd, const void* data, size_t size)
{
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which
    // by default ends the process; with it the send fails with EPIPE.
    return ::send(fd, data, size, MSG_NOSIGNAL);
}

class CTcpLink : public CTransport {
public:
    explicit CTcpLink(int fd) : m_fd(fd) {}
    ~CTcpLink() override { ::close(m_fd); }

    ViStatus Send(const std::string& bytes, int timeoutMs) override
    {
        if (m_lost)
            return VI_ERROR_CONN_LOST;
        // A negative time-out means no limit: the deadline is then just now, and the infinite flag
        // makes PollWaitMs ignore it.
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        const int error = PutAll(m_fd, bytes, deadline, timeoutMs < 0, SendNoSignal);
        if (error == 0)
            return VI_SUCCESS;
        if (error == ETIMEDOUT)
            return VI_ERROR_TMO;
        return error == EPIPE || error == ECONNRESET ? Lost() : VI_ERROR_IO;
    }

    ViStatus Receive(std::string& into, int timeoutMs) override
    {
        if (m_lost)
            return VI_ERROR_CONN_LOST;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        while (true) {
            if (const ViStatus ready = WaitReadable(m_fd, deadline, timeoutMs < 0); ready != VI_SUCCESS)
                return ready;
            char chunk[4096];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            // One successful recv ends the call, so at most 4096 bytes are appended and a longer
            // message takes further calls.
            if (n > 0) {
                into.append(chunk, size_t(n));
                return VI_SUCCESS;
            }
            if (n == 0)
                return Lost();
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return errno == ECONNRESET ? Lost() : VI_ERROR_IO;
        }
    }

private:
    // Once the peer has closed the connection, every later call fails at once. A write after
    // its close still goes out, and only the peer's reset, which may come at any time later,
    // makes a write fail: without this, whether a call after a drop failed would depend on when.
    ViStatus Lost()
    {
        m_lost = true;
        return VI_ERROR_CONN_LOST;
    }

    int m_fd;
    bool m_lost = false;
};

} // namespace

int PollWaitMs(Clock::time_point deadline, bool infinite)
{
    if (infinite)
        return -1;
    // Rounded up so that 0.4 ms left waits 1 ms; rounding down would give 0 and a time-out before
    // the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

ViStatus WaitReadable(int fd, Clock::time_point deadline, bool infinite)
{
    while (true) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, PollWaitMs(deadline, infinite));
        // A hang-up or socket error also counts as ready; the read that follows reports it.
        if (ready > 0)
            return VI_SUCCESS;
        if (ready == 0)
            return VI_ERROR_TMO;
        if (errno != EINTR)
            return VI_ERROR_IO;
    }
}

int PutAll(int fd, const std::string& bytes, Clock::time_point deadline, bool infinite,
           ssize_t (*put)(int, const void*, size_t))
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // Tried before any wait, and may take only part: if 4000 of 10000 bytes go, the next put
        // starts at offset 4000 with 6000 left.
        const ssize_t n = put(fd, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, PollWaitMs(deadline, infinite)) != 1)
                return ETIMEDOUT;
            continue;
        }
        return n < 0 ? errno : EIO;
    }
    return 0;
}

std::unique_ptr<CTransport> OpenTcp(const std::string& host, int port, int timeoutMs)
{
    const int fd = ConnectTcp(host, port, timeoutMs);
    if (fd < 0)
        return nullptr;
    return std::make_unique<CTcpLink>(fd);
}

int ConnectTcp(const std::string& host, int port, int timeoutMs)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return -1;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0) {
        int rc = ::connect(fd, found->ai_addr, found->ai_addrlen);
        // A non-blocking connect usually finishes later. The socket turns writable on success and
        // on failure alike, so SO_ERROR has to tell which it was.
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            rc = ::poll(&p, 1, timeoutMs) == 1 ? 0 : -1;
            int err = 0;
            socklen_t len = sizeof err;
            if (rc == 0 && (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0))
                rc = -1;
        }
        if (rc != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    // Freed only now because connect reads the address out of this list.
    freeaddrinfo(found);
    return fd;
}

} // namespace plat::visa
