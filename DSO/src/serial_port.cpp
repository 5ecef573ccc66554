/*
 * Moves bytes over one locked, non-blocking serial descriptor and finds the ports to try. Each
 * read or write fixes its deadline at the start from the shared static time-outs and then works
 * with poll, so partial transfers do not extend it. Open must succeed first: on a closed port
 * Write returns false, the reads return -1 and Discard does nothing. Port discovery needs no open
 * port: ListSerialCandidates asks an installed lister if there is one, else it joins the sysfs
 * ports and the VISA remap's devices.
 */
#include "serial_port.h"

#include "platform/visa_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <cstring>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace dso {

int CSerialPort::s_nReadTotalMs = CSerialPort::kDefaultTotalMs;
int CSerialPort::s_nWriteTotalMs = CSerialPort::kDefaultTotalMs;

namespace {

using Clock = std::chrono::steady_clock;

// Never returns a negative number, because poll would take that as an endless wait; INT_MAX caps
// the value before it is narrowed to int.
int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(std::min<long long>(left, INT_MAX)) : 0;
}

// "ttyACM10" sorts as ("ttyACM", 10), after ("ttyACM", 2).
std::pair<std::string, long> NameKey(const std::string& name)
{
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
        --digits;
    // A name without final digits, or with more than nine, gets -1 and sorts ahead of numbered
    // names with the same stem. Nine digits fit a long of 32 bits, so stol cannot overflow.
    const std::string tail = name.substr(digits);
    return {name.substr(0, digits), tail.empty() || tail.size() > 9 ? -1 : std::stol(tail)};
}

SerialPortLister& Lister()
{
    static SerialPortLister lister;
    return lister;
}

} // namespace

bool CSerialPort::Open(const std::string& path)
{
    Close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Nobody else shares the port while it is ours.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // Stored only once the lock is held, so a failed Open leaves the object closed. The lock is
    // advisory and goes when the descriptor is closed.
    m_fd = fd;
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        // Raw bytes both ways; the rest of the line's state stays as it is.
        t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
        t.c_oflag &= ~tcflag_t(OPOST);
        t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB);
        t.c_cflag |= CS8 | CREAD | CLOCAL;
        // With both at 0, read does not wait by itself; the waiting is left to poll, which can
        // keep to a deadline.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(fd, TCSANOW, &t);  // a port that refuses a setting is used as it is
    }
    return true;
}

void CSerialPort::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool CSerialPort::Write(const void* bytes, size_t size)
{
    if (m_fd < 0)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(s_nWriteTotalMs);
    const char* p = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, p + done, size - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd pfd{m_fd, POLLOUT, 0};
        const int left = RemainingMs(deadline);
        if (left == 0 || ::poll(&pfd, 1, left) <= 0 || (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
    }
    return true;
}

long CSerialPort::Read(void* bytes, size_t max, int end)
{
    if (m_fd < 0)
        return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(s_nReadTotalMs);
    char* p = static_cast<char*>(bytes);
    size_t got = 0;
    while (got < max) {
        pollfd pfd{m_fd, POLLIN, 0};
        // Past the deadline this polls with 0, so bytes that have already arrived are still
        // collected before the loop ends.
        const int ready = ::poll(&pfd, 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t n = ::read(m_fd, p + got, max - got);
        if (n > 0) {
            // Only the new bytes are searched. Bytes that came behind the end byte in the same
            // read are kept too, so the end byte need not be the last one returned.
            const bool ended = end >= 0 && std::memchr(p + got, end, size_t(n)) != nullptr;
            got += size_t(n);
            if (ended)
                break;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // The device went away (hang-up or error): what came before it still counts.
        return got ? long(got) : -1;
    }
    return long(got);
}

long CSerialPort::ReadSome(void* bytes, size_t max)
{
    if (m_fd < 0)
        return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(s_nReadTotalMs);
    while (max > 0) {
        pollfd pfd{m_fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return 0;
        const ssize_t n = ::read(m_fd, bytes, max);
        if (n > 0)
            return long(n);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        return -1;  // hang-up or error
    }
    return 0;
}

void CSerialPort::Discard(int quietMs)
{
    if (m_fd < 0)
        return;
    tcflush(m_fd, TCIFLUSH);
    char sink[512];
    while (::read(m_fd, sink, sizeof sink) > 0) {
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(s_nReadTotalMs);
    while (quietMs > 0 && Clock::now() < deadline) {
        pollfd pfd{m_fd, POLLIN, 0};
        // Each arrival restarts the quiet interval, but the deadline bounds the total: a device
        // that keeps sending cannot hold the caller much longer than one read time-out.
        if (::poll(&pfd, 1, std::min(quietMs, RemainingMs(deadline))) <= 0 || ::read(m_fd, sink, sizeof sink) <= 0)
            break;
    }
}

bool ListCdcAcmPorts(const std::string& ttyFolder, const std::string& devFolder, std::vector<std::string>* ports)
{
    DIR* dir = opendir(ttyFolder.c_str());
    if (!dir)
        return false;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::error_code ec;
        // The target of the driver link ends in the driver's name. A terminal without such a link
        // sets ec and is passed over.
        const auto driver = std::filesystem::read_symlink(ttyFolder + "/" + name + "/device/driver", ec);
        if (!ec && driver.filename() == "cdc_acm")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NameKey(a) < NameKey(b); });
    // The list is replaced only after the folder was opened, so a false return leaves the caller's
    // list as it was. With null the call just tests the folder.
    if (ports) {
        ports->clear();
        for (const std::string& n : names)
            ports->push_back(devFolder + "/" + n);
    }
    return true;
}

void AddRemappedSerialDevices(const std::string& remapPath, std::vector<std::string>* ports)
{
    if (remapPath.empty())
        return;
    for (const plat::visa::RemapEntry& e : plat::visa::ReadRemapFile(remapPath).entries) {
        std::string up = e.pattern;
        for (char& c : up)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        // rfind from position 0 is a prefix test, made on an upper-case copy so that
        // "asrl1::INSTR" counts too. Here ports must not be null.
        if (up.rfind("ASRL", 0) == 0 && !e.device.empty() &&
            std::find(ports->begin(), ports->end(), e.device) == ports->end())
            ports->push_back(e.device);
    }
}

bool ListSerialCandidates(std::vector<std::string>* ports)
{
    if (Lister())
        return Lister()(ports);
    std::vector<std::string> found;
    const bool listed = ListCdcAcmPorts("/sys/class/tty", "/dev", &found);
    // The serial instruments the VISA remap names (simulated scopes on pseudo-terminals)
    // come after the system's own ports.
    const char* remap = std::getenv(plat::visa::kRemapVariable);
    const size_t before = found.size();
    AddRemappedSerialDevices(remap ? remap : "", &found);
    if (ports)
        *ports = found;
    // True with an empty list means that the folder was read and held no matching port. When it
    // cannot be read, remapped devices alone are enough for true.
    return listed || found.size() > before;
}

SerialPortLister SetSerialPortLister(SerialPortLister lister)
{
    return std::exchange(Lister(), std::move(lister));
}

} // namespace dso
