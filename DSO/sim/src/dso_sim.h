// A simulated bench oscilloscope on a loopback TCP port, for the drivers'
// tests and for running the program without an instrument: a maker profile
// answers commands ("\n"-ended lines) with its replies, every command is
// logged, and a script makes chosen replies garbled, short, chunked, late,
// missing or drops the connection instead.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dsosim {

// What the simulator does with the reply to a command.
enum class Fault {
    None,
    Garbled,  // other bytes of the same length, then "\n"
    Short,    // the first half only, no "\n"
    Chunked,  // in three pieces, delay ms apart
    Late,     // after delay ms
    Missing,  // no reply at all
    Drop,     // the connection is closed instead
    Last,     // the reply, then the connection is closed
    DeviceError,  // over the core channel: the command's write fails with an I/O error
};

// A maker's instrument: its resource name and its replies by command.
struct MakerProfile {
    std::string maker;
    std::string resource;
    std::map<std::string, std::string> replies;  // reply texts without their "\n"
    std::string library;  // the one VISA library that reaches it (remap "library"); empty: every one
};

// The built-in profiles by maker name ("tektronix", "agilent", "bkprecision", "rigol");
// an unknown name gives an empty profile.
MakerProfile Profile(const std::string& maker);
// The tektronix profile answering as a model ("TDS 2024", "TDS 3034", "TDS6604", ...); TDS6
// models put the header in front of their values.
MakerProfile TektronixModel(const std::string& model);
// The tektronix profile with a record of points: a sine of three divisions (25 counts a
// division) with a period of 500 points, as "CURV?" sends it in ASCII.
MakerProfile TektronixSine(int points);
std::vector<std::string> ProfileNames();
// The instruments dso-sim serves for the named makers (every maker when none is named), so
// that each maker's page connects in every mode it offers: the Tektronix over USB through the
// VISA library "visa32" (the BK Precision, the other USB scope, through its own "Visa32BK")
// and at TCP/IP 127.0.0.1 (LAN), the Agilent on GPIB, the Rigol at TCP/IP 127.0.0.2 (LAN).
// The Tektronix sends a record of 2500 points. An unknown maker gives an empty list.
std::vector<MakerProfile> RunProfiles(const std::vector<std::string>& makers);
// Whether dso-sim serves the profile as a LAN instrument (core channel) too.
inline bool IsLan(const MakerProfile& p) { return p.resource.rfind("TCPIP", 0) == 0; }
// A definite-length block: "#", the number of length digits, the length, then the bytes.
std::string DefiniteBlock(const std::string& bytes);
// The agilent profile's waveform reply: a block of the values in volts, comma-separated, with
// eight characters after the last one (the reply's line end makes the ninth).
std::string AgilentWaveform(const std::vector<double>& volts);
// The bkprecision profile's waveform reply: a block of the raw point bytes.
std::string BKPrecisionWaveform(const std::vector<unsigned char>& points);

class CDsoSim {
public:
    explicit CDsoSim(MakerProfile profile);
    ~CDsoSim();
    CDsoSim(const CDsoSim&) = delete;
    CDsoSim& operator=(const CDsoSim&) = delete;

    // Listens on 127.0.0.1 at port (0: a free high port); false when it cannot.
    bool Start(int port = 0);
    void Stop();
    int Port() const { return m_port; }
    const std::string& Resource() const { return m_profile.resource; }
    // Serves the instrument as a LAN instrument too (after Start): its own port mapper and the
    // core channel (create_link for "inst0", device_write, device_read, device_clear,
    // destroy_link) on free high loopback ports. False when it cannot listen.
    bool StartLan();
    int PortMapperPort() const { return m_portMapperPort; }
    // Each device_read gives at most this many bytes (0: as many as asked), so a reply
    // comes in pieces with END on the last.
    void SetLanReadPiece(size_t bytes);
    // Links created and destroyed so far over the core channel.
    int LanLinksCreated() const;
    int LanLinksDestroyed() const;
    // Appends "resource = 127.0.0.1:port" to the VISA remap file, with ", portmapper
    // 127.0.0.1:port" once the instrument serves the core channel too.
    bool WriteRemap(const std::string& path) const;

    void SetReply(const std::string& command, const std::string& reply);
    // From now on, the replies to command get the fault (None: plain again).
    void Script(const std::string& command, Fault fault, int delayMs = 10);
    // The commands received so far (without their "\n"), and the raw bytes.
    std::vector<std::string> Log() const;
    std::string RawLog() const;
    void ClearLog();
    // Waits until at least n commands were received; false after timeoutMs.
    bool WaitForLog(size_t n, int timeoutMs) const;

private:
    struct Client {
        int fd = -1;
        std::string buffer;
        bool lan = false;     // a core channel link: replies go to reply, not the socket
        std::string reply;
    };
    struct LanLink;
    struct LanConnection;
    struct Rule {
        Fault fault = Fault::None;
        int delayMs = 10;
    };
    void Serve();
    bool Answer(Client& c, const std::string& command);
    void Emit(Client& c, const std::string& bytes, int flags = 0);
    void ServeLan();
    // One call on the port mapper or the core channel; false when the connection is to close.
    bool PortMapperCall(int fd, const std::string& message);
    bool CoreCall(LanConnection& c, const std::string& message);

    MakerProfile m_profile;
    mutable std::mutex m_mutex;
    std::map<std::string, Rule> m_rules;
    std::vector<std::string> m_log;
    std::string m_raw;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // The core channel.
    int m_portMapperListen = -1;
    int m_coreListen = -1;
    int m_lanWake[2] = {-1, -1};
    int m_portMapperPort = 0;
    int m_corePort = 0;
    size_t m_lanPiece = 0;
    int m_linksCreated = 0;
    int m_linksDestroyed = 0;
    uint32_t m_nextLink = 1;
    std::thread m_lanThread;
};

} // namespace dsosim
