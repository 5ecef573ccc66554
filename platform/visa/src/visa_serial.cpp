// Serial ports through termios: raw mode, the line settings of the ASRL attributes, reads
// and writes with poll under the session's time-out.
#include "visa_transport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace plat::visa {

namespace {

using Clock = std::chrono::steady_clock;

// Looks the rate up because termios takes its own speed constants. A rate not in the table gives
// false and leaves speed untouched.
bool SpeedOf(ViUInt32 baud, speed_t& speed)
{
    struct Rate {
        ViUInt32 baud;
        speed_t speed;
    };
    static const Rate rates[] = {
        {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
        {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
        {230400, B230400}, {460800, B460800}, {500000, B500000}, {921600, B921600},
        {1000000, B1000000},
    };
    for (const Rate& r : rates)
        if (r.baud == baud) {
            speed = r.speed;
            return true;
        }
    return false;
}

// Owns the descriptor and closes it on destruction. The descriptor is non-blocking, so all waiting
// is done against a deadline and not inside read or write.
class CSerialLink : public CTransport {
public:
    explicit CSerialLink(int fd) : m_fd(fd) {}
    ~CSerialLink() override { ::close(m_fd); }

    // Changes a local copy of the settings and applies it in one call at the end, so an
    // unsupported value returns with the port as it was. SetAttribute relies on this when it keeps
    // its old settings after a failure.
    ViStatus Configure(const SerialSettings& s) override
    {
        termios t{};
        if (::tcgetattr(m_fd, &t) != 0)
            return VI_ERROR_IO;
        ::cfmakeraw(&t);
        speed_t speed{};
        if (!SpeedOf(s.baud, speed))
            return VI_ERROR_NSUP_ATTR_STATE;
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        // The port keeps the settings of whoever used it last, so every bit chosen below is
        // cleared first; otherwise an old parity or stop bit would stay on.
        t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
        // CLOCAL ignores the modem control lines, so a cable without carrier detect works; CREAD
        // turns the receiver on.
        t.c_cflag |= CLOCAL | CREAD;
        switch (s.dataBits) {
        case 5: t.c_cflag |= CS5; break;
        case 6: t.c_cflag |= CS6; break;
        case 7: t.c_cflag |= CS7; break;
        case 8: t.c_cflag |= CS8; break;
        default: return VI_ERROR_NSUP_ATTR_STATE;
        }
        if (s.parity == VI_ASRL_PAR_ODD)
            t.c_cflag |= PARENB | PARODD;
        else if (s.parity == VI_ASRL_PAR_EVEN)
            t.c_cflag |= PARENB;
        else if (s.parity != VI_ASRL_PAR_NONE)
            return VI_ERROR_NSUP_ATTR_STATE;
        if (s.stopBits == VI_ASRL_STOP_TWO)
            t.c_cflag |= CSTOPB;
        else if (s.stopBits != VI_ASRL_STOP_ONE)
            return VI_ERROR_NSUP_ATTR_STATE;
        if (s.flow == VI_ASRL_FLOW_RTS_CTS)
            t.c_cflag |= CRTSCTS;
        else if (s.flow != VI_ASRL_FLOW_NONE)
            return VI_ERROR_NSUP_ATTR_STATE;
        // With both at zero a read returns at once with whatever is there, and the time-out is
        // left to the wait before it.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        return ::tcsetattr(m_fd, TCSANOW, &t) == 0 ? VI_SUCCESS : VI_ERROR_IO;
    }

    void DiscardInput() override { ::tcflush(m_fd, TCIFLUSH); }

    ViStatus Send(const std::string& bytes, int timeoutMs) override
    {
        // One deadline covers the whole message, however many partial writes it takes. A negative
        // time-out means no limit and is passed on as a flag.
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        const int error = PutAll(m_fd, bytes, deadline, timeoutMs < 0, ::write);
        if (error == 0)
            return VI_SUCCESS;
        if (error == ETIMEDOUT)
            return VI_ERROR_TMO;
        return error == EIO ? VI_ERROR_CONN_LOST : VI_ERROR_IO;
    }

    // Waits for input, then appends a single chunk of up to 4096 bytes and returns. Putting
    // together a whole reply is the caller's work.
    ViStatus Receive(std::string& into, int timeoutMs) override
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        while (true) {
            if (const ViStatus ready = WaitReadable(m_fd, deadline, timeoutMs < 0); ready != VI_SUCCESS)
                return ready;
            char chunk[4096];
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n > 0) {
                into.append(chunk, size_t(n));
                return VI_SUCCESS;
            }
            // Nothing to read after all, or a signal came in between. The next wait uses the same
            // deadline, so retries do not lengthen the time-out.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            // The other end of the line went away (a pseudo-terminal's master closed, a bridge
            // unplugged).
            if (n == 0 || errno == EIO)
                return VI_ERROR_CONN_LOST;
            return VI_ERROR_IO;
        }
    }

private:
    int m_fd;
};

} // namespace

std::unique_ptr<CTransport> OpenSerial(const std::string& path, bool exclusive, ViStatus& status)
{
    // O_NOCTTY keeps the port from becoming the process's controlling terminal, O_NONBLOCK keeps
    // the open from waiting for a carrier, and O_CLOEXEC keeps the descriptor out of programs
    // started later.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        status = errno == EBUSY ? VI_ERROR_RSRC_LOCKED : VI_ERROR_RSRC_NFOUND;
        return nullptr;
    }
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        ::close(fd);
        status = VI_ERROR_RSRC_NFOUND;  // not a serial device
        return nullptr;
    }
    // An flock is advisory: it turns away another open that asks for the same lock, and it ends
    // when the link closes the descriptor. LOCK_NB reports a held lock at once instead of waiting.
    if (exclusive && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        status = VI_ERROR_RSRC_LOCKED;
        return nullptr;
    }
    // From here the link owns the descriptor, so a failed Configure closes it through the
    // destructor; the returns above had to close it themselves.
    auto link = std::make_unique<CSerialLink>(fd);
    status = link->Configure(SerialSettings{});
    if (status != VI_SUCCESS)
        return nullptr;
    return link;
}

} // namespace plat::visa
