// A loopback TCP port where nothing listens, for cases that need an address nobody answers at.
// A port taken back from a listener is free for the next listener the system hands out, to
// this program or to another one running at the same time; so this one stays bound (without
// listening) for as long as the object lives: the system gives it to no listener meanwhile,
// and a connection to it is refused. A datagram port (SOCK_DGRAM) takes what comes and never
// answers.
#pragma once
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora_test {

class ClosedPort {
public:
    // port 0: one the system chooses; else that port, one a listener of the case has just
    // given back.
    explicit ClosedPort(int port = 0, int type = SOCK_STREAM)
    {
        m_fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        EXPECT_GE(m_fd, 0);
        // The given port's connections of the listener before may still be closing. (A
        // datagram port has none, and would be shared with other sockets that ask so.)
        const int on = 1;
        if (type == SOCK_STREAM)
            ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        socklen_t len = sizeof a;
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << "port " << port;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~ClosedPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

}  // namespace velmora_test
