/*
 * Plays a serial oscilloscope on its own thread behind a pseudo-terminal. Start opens the pair and
 * launches Serve, which cuts the incoming bytes into lines and passes them to Answer. Answer logs
 * the command and gets the text from Reply under m_mutex, then applies the scripted fault and
 * sends without the lock. The setters and log readers run on other threads and share the
 * instrument's state through that mutex. The descriptors have no lock: while the thread runs they
 * belong to it, and Stop joins it before closing them.
 */
#include "tessaro_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "platform/c_number.h"

namespace dsosim {

std::vector<int8_t> SineCounts(int points, int period, int amplitude)
{
    // A negative number of points gives an empty result. Amplitudes up to 127 fit the signed byte:
    // amplitude 100 and period 8 give 71 at i = 1.
    std::vector<int8_t> counts(size_t(std::max(points, 0)));
    for (int i = 0; i < points; ++i)
        counts[size_t(i)] = int8_t(std::lround(amplitude * std::sin(2.0 * M_PI * (i % period) / period)));
    return counts;
}

namespace {

std::string Lower(const std::string& s)
{
    std::string out(s.size(), '\0');
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(s.begin(), s.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string Number(double v)
{
    char text[48];
    plat::SnprintfC(text, sizeof text, "%.6e", v);
    return text;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The channel digit after a prefix such as ":channel" ("" when there is none).
int ChannelAfter(const std::string& s, const std::string& prefix)
{
    // No digit gives 0, which callers use as "no match". One digit is read: ":channel3:scale?"
    // gives 3.
    if (!StartsWith(s, prefix) || s.size() <= prefix.size() || !std::isdigit(static_cast<unsigned char>(s[prefix.size()])))
        return 0;
    return s[prefix.size()] - '0';
}

// The nearest step of the 1-2-5 series, as a scope takes a time base.
double Snap125(double seconds)
{
    // Written as a negation so that NaN lands here too, along with zero and negative values.
    if (!(seconds > 0) || !std::isfinite(seconds))
        return 1e-3;
    // Distance is measured between logarithms, so the nearest step is the nearest by ratio: 3.3e-3
    // becomes 5e-3, although 2e-3 differs by less. Values beyond the series end at 1e-9 or 500.
    double best = 1e-9, distance = 1e300;
    for (int e = -9; e <= 2; ++e)
        for (double m : {1.0, 2.0, 5.0}) {
            const double v = m * std::pow(10.0, e);
            const double d = std::fabs(std::log(v / seconds));
            if (d < distance)
                distance = d, best = v;
        }
    return best;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

CTessaroSim::CTessaroSim(std::string identity) : m_identity(std::move(identity))
{
    for (int c = 1; c <= 4; ++c) {
        m_scale[c] = 1.0;
        m_offset[c] = 0.0;
        m_display[c] = true;
    }
}

CTessaroSim::~CTessaroSim() { Stop(); }

bool CTessaroSim::Start()
{
    // Lets Start be called again: the former thread and descriptors go first.
    Stop();
    termios raw{};
    // Raw mode keeps the terminal layer from echoing replies back as commands or translating line
    // ends and binary memory bytes.
    cfmakeraw(&raw);
    if (openpty(&m_master, &m_slave, nullptr, &raw, nullptr) != 0)
        return false;
    // A full terminal buffer must not block the thread inside write; Send waits in poll instead,
    // where the wake pipe can reach it.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    const char* name = ttyname(m_slave);
    // The slave stays open on this side as well, so the master sees no hang-up when the driver
    // closes its port.
    if (!name || pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        Stop();
        return false;
    }
    m_path = name;
    // Must come before the thread starts: an earlier Stop leaves the flag true, and Serve would
    // return at once.
    m_stop = false;
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void CTessaroSim::Stop()
{
    // The order matters: flag, wake byte, join, then closing. Descriptors closed earlier could be
    // reused while the thread still polls them. A second call finds nothing left to do.
    if (m_thread.joinable()) {
        m_stop = true;
        const char c = 1;
        (void)!::write(m_wake[1], &c, 1);
        m_thread.join();
    }
    Vanish();
    for (int* fd : {&m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void CTessaroSim::Vanish()
{
    // Called on the serving thread by a scripted fault, or by Stop when no thread runs. The -1
    // ends the loops in Serve and Send.
    for (int* fd : {&m_master, &m_slave}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool CTessaroSim::IsWqx3() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_identity.find("WQX-3") != std::string::npos;
}

void CTessaroSim::SetIdentity(const std::string& identity)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_identity = identity;
}
void CTessaroSim::SetTimePerDiv(double seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stored as given, unlike the time base command, which snaps to the 1-2-5 series.
    m_timePerDiv = seconds;
}
void CTessaroSim::SetDelay(double seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delay = seconds;
}
void CTessaroSim::SetTriggerLevel(double volts)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_triggerLevel = volts;
}
void CTessaroSim::SetChannelScale(int channel, double volts)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scale[channel] = volts;
}
void CTessaroSim::SetChannelOffset(int channel, double divisions)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_offset[channel] = divisions;
}
void CTessaroSim::SetDisplay(int channel, bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_display[channel] = on;
}
void CTessaroSim::SetMemory(int channel, const std::vector<int8_t>& counts)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memory[channel] = counts;
}
void CTessaroSim::SetBlockPrefix(const std::string& prefix)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_prefix = prefix;
}
void CTessaroSim::SetSetterAnswer(const std::string& answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_setterAnswer = answer;
}
void CTessaroSim::Script(const std::string& command, SerialFault fault, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The key is the exact text, case included, although Reply ignores case. A later rule for the
    // same command replaces this one.
    m_rules[command] = Rule{fault, delayMs};
}

std::vector<std::string> CTessaroSim::Log() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

void CTessaroSim::ClearLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.clear();
    // Reset with the log, so that WaitForLog counts from here.
    m_answered = 0;
}

bool CTessaroSim::WaitForLog(size_t n, int timeoutMs) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Counts finished answers, not log entries, because a command is logged before its
            // reply goes out. The lock ends with this block so that Answer can proceed during the
            // pause.
            if (m_answered >= n)
                return true;
        }
        if (std::chrono::steady_clock::now() >= until)
            return false;
        Pause(2);
    }
}

void CTessaroSim::Serve()
{
    // Lives across reads, so a command arriving in several pieces is put together.
    std::string line;
    while (!m_stop && m_master >= 0) {
        pollfd p[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(p, 2, 200) < 0 && errno != EINTR)
            break;
        // The wake byte is left unread, so it stays visible to whichever poll comes next.
        if (p[1].revents)
            break;
        if (!(p[0].revents & POLLIN))
            continue;
        char buf[512];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            continue;
        // Answer may close the port in mid-buffer; the remaining bytes are then dropped.
        for (ssize_t i = 0; i < n && m_master >= 0; ++i) {
            if (buf[i] != '\n') {
                line += buf[i];
                continue;
            }
            Answer(line);
            line.clear();
        }
    }
}

std::string CTessaroSim::Memory(int channel, bool mark)
{
    // Searched here directly because the caller already holds m_mutex; IsWqx3 would lock it a
    // second time.
    const bool wqx3 = m_identity.find("WQX-3") != std::string::npos;
    // Two bytes per point: 25000 points make the 50000 bytes announced in "#550000", and 4000 make
    // the 8000 in "#800008000".
    const size_t points = wqx3 ? 25000 : 4000;
    std::string bytes;
    if (wqx3 && mark) {
        bytes = m_prefix + "#550000";
    } else if (wqx3) {
        // Without the mark the prefix is cut or padded to exactly 500 bytes, which fixes where the
        // data begin.
        bytes = m_prefix.substr(0, 500);
        bytes.resize(500, ' ');
    } else {
        bytes = "#800008000HDR";
        bytes.resize(14, ' ');
    }
    const std::vector<int8_t>& counts = m_memory[channel];
    for (size_t k = 0; k < points; ++k) {
        // A zero byte precedes the count of each point. Points beyond the stored counts are 0, and
        // surplus counts are ignored.
        bytes += char(0);
        bytes += char(k < counts.size() ? counts[k] : 0);
    }
    return bytes;
}

std::string CTessaroSim::Reply(const std::string& command)
{
    // Runs under the lock taken in Answer. Commands match in any case, and one that nothing
    // matches gives an empty reply.
    const std::string c = Lower(command);
    const bool query = !c.empty() && c.back() == '?';
    const size_t blank = c.find(' ');
    const std::string head = c.substr(0, blank);
    const std::string value = blank == std::string::npos ? std::string() : c.substr(blank + 1);
    const double number = plat::StrtodC(value.c_str(), nullptr);
    if (c == "*idn?")
        return m_identity + "\n";
    if (c == ":timebase:scale?")
        return Number(m_timePerDiv) + "\n";
    if (c == ":timebase:position?" || c == ":timebase:delay?")
        return Number(m_delay) + "\n";
    if (c == ":trigger:hlevel?" || c == ":trigger:level?")
        return Number(m_triggerLevel) + "\n";
    if (int ch = ChannelAfter(c, ":channel")) {
        const std::string what = c.substr(std::string(":channel").size() + 1);
        if (what == ":scale?")
            return Number(m_scale[ch]) + "\n";
        if (what == ":position?" || what == ":offset?")
            return Number(m_offset[ch]) + "\n";
        if (what == ":display?")
            return m_display[ch] ? "ON\n" : "OFF\n";
    }
    // A nonzero channel guarantees nine characters, so substr stays in range. NoMark is handled
    // here because it changes the content; this reply gets no "\n".
    if (int ch = ChannelAfter(c, ":acquire"); ch && c.substr(9) == ":memory?") {
        const auto r = m_rules.find(command);
        return Memory(ch, r == m_rules.end() || r->second.fault != SerialFault::NoMark);
    }
    // A setter takes effect whether or not it is answered: ":TIMebase:SCALe 0.0033" stores 5e-3
    // and stays silent.
    if (blank != std::string::npos) {
        if (head == ":timebase:scale")
            m_timePerDiv = Snap125(number);
        else if (head == ":timebase:position" || head == ":timebase:delay")
            m_delay = number;
        else if (head == ":trigger:hlevel" || head == ":trigger:level")
            m_triggerLevel = number;
        // The older models answer a setter whose text ends in "?".
        if (query && !m_setterAnswer.empty())
            return m_setterAnswer + "\n";
    }
    return {};
}

bool CTessaroSim::Send(const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size() && !m_stop && m_master >= 0) {
        const ssize_t n = ::write(m_master, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        // EAGAIN means the buffer is full and EINTR a signal; both lead to the wait below, other
        // errors give up.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p[2] = {{m_master, POLLOUT, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(p, 2, 200) < 0 && errno != EINTR)
            return false;
        // Stop has been called: giving up here lets it join even when nobody reads the port.
        if (p[1].revents)
            return false;
    }
    return sent == bytes.size();
}

void CTessaroSim::Answer(const std::string& command)
{
    std::string reply;
    Rule rule;
    {
        // Released before sending, since pauses and a slow reader would otherwise hold up the
        // setters and Log. The state changes even when the fault then swallows the reply.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(command);
        reply = Reply(command);
        const auto r = m_rules.find(command);
        if (r != m_rules.end())
            rule = r->second;
    }
    switch (rule.fault) {
    case SerialFault::Vanish:
        Vanish();
        break;
    case SerialFault::Silent:
        break;
    case SerialFault::Garbled:
        // Keeps "\n", so a reader still finds the line end: "1" is 49, 49 % 6 is 1, and "#" goes
        // out.
        for (char& ch : reply)
            if (ch != '\n')
                ch = "x#?!q~"[size_t(static_cast<unsigned char>(ch)) % 6];
        Send(reply);
        break;
    case SerialFault::Short:
        // Loses the line end too: the 13 bytes of "1.000000e-03\n" shrink to "1.0000".
        Send(reply.substr(0, reply.size() / 2));
        break;
    case SerialFault::Chunked: {
        // The added 1 keeps the step above zero and the pieces at three or fewer: 13 bytes go as
        // 5, 5 and 3.
        const size_t third = reply.size() / 3 + 1;
        for (size_t at = 0; at < reply.size(); at += third) {
            if (at)
                Pause(rule.delayMs);
            Send(reply.substr(at, third));
        }
        break;
    }
    default:
        Send(reply);
        break;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted after the fault has run its course, silent and vanished replies included.
    ++m_answered;
}

} // namespace dsosim
