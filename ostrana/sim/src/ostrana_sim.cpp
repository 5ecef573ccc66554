#include "ostrana_sim.h"
#include "ostrana_sim_math.h"

#include "ostrana/trace_files.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace ostranasim {

namespace {

constexpr int kPollMs = 20;  // how often the serving threads look at their stop flag

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Loops because send may take only part of the buffer. MSG_NOSIGNAL turns a write to a closed peer
// into an error return instead of a SIGPIPE that would end the process; on such an error the rest
// of the reply is dropped silently.
void SendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        sent += size_t(n);
    }
}

void WriteAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
        // The terminal's master side is non-blocking, so a full buffer shows up as EAGAIN. Waiting
        // for POLLOUT keeps the retry from spinning, and sent is unchanged, so no byte is skipped
        // or repeated.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, kPollMs);
            continue;
        }
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

// "CALC:MATH<n> (<formula>)" and "CALC:MATH<n>:DEL": channel n shows the formula's result in
// place of its input (and is switched on), or its input again. A formula the box cannot
// read changes nothing and leaves an error. Nothing when c is none of them.
std::optional<std::string> MathAnswer(const std::string& command, SimulatedSetup& setup)
{
    const std::string c = !command.empty() && command[0] == ':' ? command.substr(1) : command;
    // The prefix is 9 characters, so c[9] is the channel digit, and the length test guarantees
    // something after it. nullopt means "not mine" and lets Answer go on to the next handler,
    // while an empty string means the command was handled and has no reply.
    if (!StartsWith(c, "CALC:MATH") || c.size() < 11 || c[9] < '1' || c[9] > '4')
        return std::nullopt;
    const int n = c[9] - '1';
    const std::string rest = c.substr(10);
    if (rest == ":DEL") {
        setup.EditRecord([n](ostrana::ConfigScope& s) {
            s[ostrana::MathActive[n]] = 0;
            return 0;
        });
        return std::string();
    }
    // Exactly one space and the outer brackets are required, three characters in all: " (x)" has
    // length 4, so substr(2, 1) leaves "x". Any other shape becomes an empty formula, which goes
    // through the same parse check.
    const std::string formula = rest.size() >= 3 && rest[0] == ' ' && rest[1] == '(' && rest.back() == ')'
                                    ? rest.substr(2, rest.size() - 3)
                                    : std::string();
    // The field holds 100 characters, so 99 is the longest text that still leaves a terminating
    // zero; the memset below supplies it and clears the remains of a longer earlier formula.
    if (formula.size() > 99 || !CMathFormula::Parse(formula)) {
        setup.lastError = "-102,\"Syntax error\"";
        return std::string();
    }
    setup.EditRecord([&](ostrana::ConfigScope& s) {
        char(&text)[100] = s[ostrana::FonctionMath[n]];
        std::memset(text, 0, sizeof text);
        std::memcpy(text, formula.data(), formula.size());
        s[ostrana::MathActive[n]] = 1;
        s[ostrana::MemoireAffichee[n]] = 0;
        s[ostrana::VoieActive[n]] = 1;
        return 0;
    });
    return std::string();
}

// After ":MMEM:LOAD:TRAC TRACE<n>" took a trace file, channel n shows it at the position it was
// stored at (and is switched on).
void RecalledIntoChannel(const std::string& command, const SimulatedStore& store, SimulatedSetup& setup)
{
    const std::string c = !command.empty() && command[0] == ':' ? command.substr(1) : command;
    if (!StartsWith(c, "MMEM:LOAD:TRAC TRACE") || c.size() < 21 || !store.pendingError.empty())
        return;
    const int n = c[20] - '1';
    // The digit has become an index from 0 to 3, and the size test ensures a complete trace is
    // there before its stored position is read. On a mismatch the channel's display stays as it
    // was.
    if (n < 0 || n > 3 || store.loadedTrace[n].size() != 200034)
        return;
    const auto position = std::int16_t(std::trunc(RecordedPosition(store.loadedTrace[n])));
    setup.EditRecord([n, position](ostrana::ConfigScope& s) {
        s[ostrana::MemoireAffichee[n]] = 1;
        s[ostrana::Decadrage[n]] = position;  // where it was stored
        s[ostrana::MathActive[n]] = 0;
        s[ostrana::VoieActive[n]] = 1;
        return 0;
    });
}

} // namespace

CInstrument::CInstrument(InstrumentSettings settings) : m_s(std::move(settings))
{
    if (m_s.colours.empty())
        m_s.colours = DefaultColours();
}

// Gives 252 steps of three bytes, 756 in all. Step 40, for example, is 40, 215 and 24, the last
// because 280 & 255 is 24.
std::string CInstrument::DefaultColours()
{
    std::string c;
    for (int i = 0; i < 252; ++i) {
        c += char(i);            // red
        c += char(255 - i);      // green
        c += char((i * 7) & 255);  // blue
    }
    return c;
}

std::string CInstrument::IdentityText(const InstrumentSettings& s)
{
    return s.model + ", v" + s.version + "/" + s.build + "/" + s.hardware + ", " + s.serial;
}

// Bytes may arrive in any split: an unfinished command stays in m_partial until a later call
// completes it, so "*IDN" returns nothing and a following "?\r" returns the identity. Several
// commands in one call are run in order and their replies joined. The mutex is held throughout, so
// commands from two links never run at the same time, and nothing called from here may lock it
// again.
std::string CInstrument::Feed(const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_transcript += bytes;
    m_partial += bytes;
    std::string out;
    size_t end;
    while ((end = CommandEnd(m_partial)) != std::string::npos) {
        const std::string command = TrimCommand(m_partial.substr(0, end));
        m_partial.erase(0, end + 1);
        if (command.empty())
            continue;
        m_commands.push_back(command);
        // A scripted command does not reach Answer, so it has no side effects either: with a
        // script for "ZC:USED 1" the mark stays as it was. It is still listed in m_commands.
        const auto script = m_scripts.find(command);
        out += script != m_scripts.end() ? script->second : Answer(command);
    }
    return out;
}

std::string CInstrument::Answer(const std::string& c)
{
    const std::string end = "\n\r";
    if (c == "ZC:CAL:HTTP?")
        return DefiniteBlock(NextCurveFrame());
    if (c == ":ZC:FFT 1" || c == ":ZC:FFT 0")
        m_curve.fftSamples = c.back() == '1';  // and the set-up's own answer, if any
    if (StartsWith(c, ":TRIG:RUN:STAT "))
        m_setup.Answer(c);  // the scope's run state follows as well as the recorder's
    if (auto answer = m_recorder.Answer(c, m_store))
        return *answer;
    if (c == ":DISP:TRAC:PERS:REFR")
        m_curve.persisted.clear();  // the persistence image starts afresh
    if (StartsWith(c, ":DISP:MEAS:HARM "))
        m_curve.harmonic = std::atoi(c.c_str() + 16);
    // Records and stored traces are of the set-up the box has now.
    {
        ostrana::ConfigScope s;
        std::memcpy(s.bytes.data(), m_setup.record.data(), m_setup.record.size());
        ostrana::ConversionEndianDatabase(s);
        for (int ch = 0; ch < 4; ++ch) {
            TraceSetup& t = m_store.traces[ch];
            t.timeBase = s[ostrana::BaseDeTemps];
            t.sensitivity = s[ostrana::Sensibilite[ch]];
            t.probe = s[ostrana::Sonde[ch]];
            t.position = std::int16_t(s[ostrana::Decadrage[ch]]);
            t.divisions = SignalDivisions(s, ch);
            m_store.formula[ch] = MathFormulaOf(s, ch);
            m_store.memory[ch] = s[ostrana::MemoireAffichee[ch]] != 0;
            // A scope record is the ten divisions of the time base of the acquisition on screen,
            // its trigger where the screen has it. (A recorder's record is its recording.)
            if (m_setup.mode == "REC") {
                t.sampleSeconds = 0;
                t.phase = 0.1 * (m_recorder.frames > 0 ? m_recorder.frames - 1 : 0);
            } else {
                t.sampleSeconds = 10 * TimeBaseSeconds(s[ostrana::BaseDeTemps]) / kRecordPoints;
                t.triggerPoint = -double(s[ostrana::PositionTrigger]) / 100.0 * kRecordPoints / 500.0;
                t.instant = m_curve.last.instant;
                t.seed = m_curve.last.seed;
            }
        }
    }
    if (auto answer = MathAnswer(c, m_setup))
        return *answer;
    // A recorder's channel record is its recording, as its display shows it.
    // A recording stored while the box records is its recorder's.
    if (m_setup.mode == "REC")
        m_store.recording = [this] { return m_recorder.RecordingFile(m_setup.record); };
    else
        m_store.recording = nullptr;
    const std::string query = StartsWith(c, ":") ? c.substr(1) : c;
    if (m_setup.mode == "REC" && query.size() == 10 && StartsWith(query, "TRAC? INT") && query[9] >= '1' &&
        query[9] <= '4' && !m_store.memory[query[9] - '1'])
        return m_store.BlockAnswer(m_recorder.Record(m_setup.record, query[9] - '1'));
    if (auto answer = m_store.Answer(c)) {
        RecalledIntoChannel(c, m_store, m_setup);
        return *answer;
    }
    const int setupsTaken = m_setup.setupsTaken;
    if (auto answer = m_setup.Answer(c)) {
        // A recorder records as the set-up it is given says, from a new set-up and on entering
        // the mode alike (after a restart the box knows no other).
        if (m_setup.mode == "REC" && (m_setup.setupsTaken != setupsTaken || c == ":DEV:MODE REC"))
            m_recorder.TakeSetUp(m_setup.record);
        return *answer;
    }
    if (c == "*IDN?" || c == "ZC:IDN?")
        return IdentityText(m_s) + end;
    if (c == "ZC:USED?")
        return std::string(m_s.used ? "1" : "0") + end;
    if (c == "ZC:USED 1" || c == "ZC:USED 0") {
        m_s.used = c.back() == '1';
        return {};
    }
    if (c == ":ZC:CAL:HARD?")
        return std::to_string(m_s.options) + end;
    if (c == ":SYST:COMM:WIFI?")
        return std::string(m_s.wifiActive ? "1" : "0") + end;
    if (StartsWith(c, ":SYST:DATE ")) {
        m_date = c.substr(11);
        m_recorder.SetClock(m_date, m_time);
        return {};
    }
    if (StartsWith(c, ":SYST:TIME ")) {
        m_time = c.substr(11);
        m_recorder.SetClock(m_date, m_time);
        return {};
    }
    if (c == "*OPC?")
        return "1" + end;
    if (c == "DISP:TRAC:PERS:COLOR?") {
        const std::string n = std::to_string(m_s.colours.size());
        return "#" + std::to_string(n.size()) + n + m_s.colours + end;
    }
    return {};  // commands without an answer, and unknown ones
}

std::string CInstrument::NextCurveFrame()
{
    if (!m_curve.scripted.empty())
        return m_curve.scripted;
    if (m_setup.mode == "REC")
        return m_recorder.Frame(m_setup.record, m_store);
    if (AnalyserMode(m_setup.mode))
        return AnalyserCurveFrame(m_setup.record, m_curve.harmonic, m_curve.frames++);
    ostrana::ConfigScope s;
    std::memcpy(s.bytes.data(), m_setup.record.data(), m_setup.record.size());
    ostrana::ConversionEndianDatabase(s);
    // A stopped box shows its last acquisition again: the waveforms move only while it runs.
    const bool stopped = s[ostrana::ArretAcquisition] != 0;
    bool acquired = false;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::string frame = ScopeCurveFrame(m_setup.record, m_curve.fftSamples, stopped ? m_curve.frames : m_curve.frames++,
                                        &m_curve.last, &acquired, m_store.loadedTrace, &m_curve.persisted, seconds);
    // In single mode a run is this one acquisition: the box stops after it.
    if (m_setup.single && !stopped && acquired) {
        s[ostrana::ArretAcquisition] = 1;
        ostrana::ConversionEndianDatabase(s);
        std::memcpy(m_setup.record.data() + 4, s.bytes.data() + 4, m_setup.record.size() - 4);
        m_setup.RefreshChecksum();
    }
    return frame;
}

std::string CInstrument::CurveFrame()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return NextCurveFrame();
}

void CInstrument::ScriptCurve(const std::string& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_curve.scripted = frame;
}

void CInstrument::Script(const std::string& command, const std::string& reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scripts[command] = reply;
}

std::string CInstrument::Transcript() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_transcript;
}

std::vector<std::string> CInstrument::Commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

void CInstrument::ClearTranscript()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_transcript.clear();
    m_commands.clear();
}

bool CInstrument::Used() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_s.used;
}

std::string CInstrument::Date() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_date;
}

std::string CInstrument::Time() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_time;
}

InstrumentSettings CInstrument::Settings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_s;
}

// --- loopback ports ---------------------------------------------------------------------

bool CLoopbackPort::Start(int port, bool answer, CInstrument* instrument)
{
    // Ends an earlier run first, so a restart neither leaks its socket nor assigns over a running
    // thread, which would terminate the program.
    Stop();
    m_answer = answer;
    m_instrument = instrument;
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return false;
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only
    a.sin_port = htons(uint16_t(port));
    socklen_t len = sizeof a;
    // getsockname writes the bound address back into a. With port 0 the system picks a free port,
    // and this is how m_port learns its number.
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 8) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(m_listen);
        m_listen = -1;
        return false;
    }
    m_port = ntohs(a.sin_port);
    m_stop = false;
    m_accept = std::thread([this] { AcceptLoop(); });
    return true;
}

// The order matters. Once the accept thread is joined no client can be added, so the swapped list
// is complete. The clients are joined without the mutex, because Serve and SendShaped take it
// themselves and would otherwise deadlock with this call. Calling it again, or before Start, does
// no harm, as there is then nothing to join or close.
void CLoopbackPort::Stop()
{
    m_stop = true;
    if (m_accept.joinable())
        m_accept.join();
    std::vector<std::thread> clients;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        clients.swap(m_clients);
    }
    for (std::thread& t : clients)
        t.join();
    if (m_listen >= 0)
        ::close(m_listen);
    m_listen = -1;
}

void CLoopbackPort::AcceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) != 1)
            continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++m_connections;
        // Pieces of a shaped reply go out as they are sent, not held back for an ACK.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Stop takes the list under the same mutex. From here the new thread owns fd, and Serve
        // closes it when it ends.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clients.emplace_back([this, fd] { Serve(fd); });
    }
}

void CLoopbackPort::SetShaping(const ReplyShaping& shaping)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shaping = shaping;
}

// Silent requests are counted down first: with silentRequests at 2, two requests get no reply and
// the third does. Otherwise the reply goes out in pieces, so 2500 bytes with a chunk of 1000 leave
// as 1000, 1000 and 500, with the pause before the second and third. The settings are copied so
// that the mutex is not held while sending or pausing; a change made meanwhile applies from the
// next request.
void CLoopbackPort::SendShaped(int fd, const std::string& reply)
{
    ReplyShaping shaping;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_shaping.silentRequests > 0) {
            --m_shaping.silentRequests;
            return;
        }
        shaping = m_shaping;
    }
    const size_t chunk = shaping.chunk > 0 ? size_t(shaping.chunk) : reply.size();
    for (size_t at = 0; at < reply.size() && !m_stop; at += chunk) {
        if (at > 0 && shaping.pauseMs > 0)
            ::poll(nullptr, 0, shaping.pauseMs);
        SendAll(fd, reply.substr(at, chunk));
    }
}

// Runs on a thread of its own for each connection until the peer closes, recv fails or Stop is
// called. A request handler takes precedence over the instrument; with neither, bytes are only
// recorded.
void CLoopbackPort::Serve(int fd)
{
    std::string pending;  // the curve port's request so far
    while (!m_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) != 1)
            continue;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        const std::string bytes(chunk, size_t(n));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_transcript += bytes;
        }
        if (m_handler) {
            pending += bytes;
            size_t end;
            // TCP keeps no message boundaries, so a request may come in pieces or several may come
            // together. Each complete one is cut off with its four closing bytes and answered in
            // order; the remainder waits for more input.
            while ((end = pending.find("\r\n\r\n")) != std::string::npos) {
                const std::string request = pending.substr(0, end + 4);
                pending.erase(0, end + 4);
                SendShaped(fd, m_handler(request));
            }
        } else if (m_answer && m_instrument) {
            SendAll(fd, m_instrument->Feed(bytes));
        }
    }
    ::close(fd);
}

std::string CLoopbackPort::Transcript() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_transcript;
}

bool COstranaSim::Start(int commandPort, int curvePort)
{
    if (!m_command.Start(commandPort, true, &m_instrument))
        return false;
    // Installed before the curve port starts, because its serving threads read the handler without
    // a lock. Requests other than "GET /courbe" yield an empty string, so nothing is sent and the
    // connection stays open.
    m_curve.SetRequestHandler([this](const std::string& request) {
        return request.rfind("GET /courbe", 0) == 0 ? m_instrument.CurveFrame() : std::string();
    });
    // A negative curvePort means no curve port is wanted and still counts as success. If a wanted
    // one cannot listen, the command port is stopped again so that a failed start leaves nothing
    // running.
    if (curvePort >= 0 && !m_curve.Start(curvePort, false, nullptr)) {
        m_command.Stop();
        return false;
    }
    return true;
}

void COstranaSim::Stop()
{
    m_command.Stop();
    m_curve.Stop();
}

// --- serial bridge ----------------------------------------------------------------------

bool CSerialBridge::Start()
{
    Stop();
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return false;
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        ::close(m_master);
        m_master = -1;
        return false;
    }
    char name[128] = {};
    // The name of the slave side is what a client program opens, so without it the bridge is
    // useless and the master is given up.
    if (::ptsname_r(m_master, name, sizeof name) != 0) {
        ::close(m_master);
        m_master = -1;
        return false;
    }
    m_device = name;
    // The instrument end passes bytes as they are.
    termios t{};
    if (::tcgetattr(m_master, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(m_master, TCSANOW, &t);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_stop = false;
    m_thread = std::thread([this] { Loop(); });
    return true;
}

// The thread is joined before the descriptor is closed; otherwise Loop could poll or read a number
// the system has already given to another file.
void CSerialBridge::Stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void CSerialBridge::Loop()
{
    while (!m_stop) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) != 1 || !(p.revents & POLLIN)) {
            // With the slave side closed, poll returns at once with POLLHUP instead of waiting, so
            // without this extra sleep the loop would use a full processor core until somebody
            // opens the terminal.
            if (p.revents & POLLHUP)  // nobody has the terminal open
                ::poll(nullptr, 0, kPollMs);
            continue;
        }
        char chunk[4096];
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n <= 0)
            continue;
        WriteAll(m_master, m_instrument.Feed(std::string(chunk, size_t(n))));
    }
}

// --- raw USB device ---------------------------------------------------------------------

namespace {

// One open of the raw USB device: what a write brings back waits for the bulk-in reads,
// which give at most one packet size each.
class CUsbRawLink : public plat::visa::CTransport {
public:
    CUsbRawLink(CInstrument& instrument, std::shared_ptr<std::atomic<bool>> present)
        : m_instrument(instrument), m_present(std::move(present))
    {
    }
    // The command runs here, within the write, and its reply is queued before the call returns.
    // The link's mutex is taken before the instrument's; code that takes both must keep that
    // order.
    ViStatus Send(const std::string& bytes, int) override
    {
        if (!*m_present)
            return VI_ERROR_CONN_LOST;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_in += m_instrument.Feed(bytes);
        m_cv.notify_all();
        return VI_SUCCESS;
    }
    // A negative timeout waits without limit. Absence is checked again after the wait and wins
    // over queued data. Otherwise one packet at most is appended to into, and the rest stays
    // queued: a reply of 1200 bytes takes three calls, giving 512, 512 and 176.
    ViStatus Receive(std::string& into, int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto ready = [&] { return !m_in.empty() || !*m_present; };
        if (timeoutMs < 0)
            m_cv.wait(lock, ready);
        else if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
            return VI_ERROR_TMO;
        if (!*m_present)
            return VI_ERROR_CONN_LOST;
        const size_t n = std::min<size_t>(m_in.size(), kPacket);
        into.append(m_in, 0, n);
        m_in.erase(0, n);
        return VI_SUCCESS;
    }

private:
    static constexpr size_t kPacket = 512;
    CInstrument& m_instrument;
    // Shared with the device object, so a link can still read the flag after that object is gone.
    // The instrument is held by plain reference and must outlive the link.
    std::shared_ptr<std::atomic<bool>> m_present;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::string m_in;
};

} // namespace

CUsbRawDevice::CUsbRawDevice(CInstrument& instrument, unsigned vendor, unsigned product)
    : m_instrument(instrument), m_vendor(vendor), m_product(product)
{
}

std::vector<plat::visa::UsbRawDevice> CUsbRawDevice::Devices(unsigned vendor, unsigned product)
{
    if (!m_present || vendor != m_vendor || product != m_product)
        return {};
    return {{m_vendor, m_product, m_instrument.Settings().serial}};
}

// Counts every attempt, including those that fail. The identity must match in full, serial number
// included, and each success gives a new link with its own reply queue, while the instrument
// behind them is the same.
std::unique_ptr<plat::visa::CTransport> CUsbRawDevice::Open(const plat::visa::UsbRawDevice& device)
{
    ++m_opens;
    if (!m_present || device.vendor != m_vendor || device.product != m_product ||
        device.serial != m_instrument.Settings().serial)
        return nullptr;
    return std::make_unique<CUsbRawLink>(m_instrument, m_presentFlag);
}

} // namespace ostranasim
