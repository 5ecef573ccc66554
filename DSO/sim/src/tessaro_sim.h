// A simulated Tessaro oscilloscope on the master side of a pseudo-terminal
// pair: the driver opens the slave side as its serial port. The model text
// chooses the dialect ("WQX-3..." models answer the mixed-case commands and
// send 25000 points in a "#550000" block; the others the older forms and 4000
// points behind a 14-byte header). Every command is logged; a script makes
// chosen replies silent, garbled, short, chunked or makes the port vanish.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dsosim {

enum class SerialFault {
    None,
    Silent,   // no reply
    Garbled,  // other bytes of the same length
    Short,    // the first half of the reply
    Chunked,  // the reply in pieces, delay ms apart
    NoMark,   // a WQX-3 memory reply without its "#550000" mark (data from byte 501)
    Vanish,   // the port goes away instead of answering
};

// Memory counts of a sine: points values of the amplitude over periods of period points.
std::vector<int8_t> SineCounts(int points, int period, int amplitude);

class CTessaroSim {
public:
    // identity: the whole "*IDN?" reply, e.g. "TESSARO,WQX-3102,TS0001,2.1".
    explicit CTessaroSim(std::string identity);
    ~CTessaroSim();
    CTessaroSim(const CTessaroSim&) = delete;
    CTessaroSim& operator=(const CTessaroSim&) = delete;

    // Opens the pair and starts answering; false when no pseudo-terminal can be had.
    bool Start();
    void Stop();
    // The device path of the slave side, for the driver's port list.
    const std::string& PortPath() const { return m_path; }
    bool IsWqx3() const;

    // The instrument's state, in the scope's own units (seconds, volts, divisions).
    void SetIdentity(const std::string& identity);
    void SetTimePerDiv(double seconds);
    void SetDelay(double seconds);          // ":TIMebase:POSition?" / ":TIMebase:DELay?"
    void SetTriggerLevel(double volts);
    void SetChannelScale(int channel, double volts);
    void SetChannelOffset(int channel, double divisions);
    void SetDisplay(int channel, bool on);
    // The counts of a channel's memory (one signed byte per point; missing points are 0).
    void SetMemory(int channel, const std::vector<int8_t>& counts);
    // Bytes in front of the "#550000" mark of a WQX-3 memory reply.
    void SetBlockPrefix(const std::string& prefix);
    // A "?"-ended setter of the older models is answered with this text (empty: not at all).
    void SetSetterAnswer(const std::string& answer);
    // Replies to command (without "\n") get the fault from now on (None: plain again).
    void Script(const std::string& command, SerialFault fault, int delayMs = 20);

    // The commands received (without "\n"), in order.
    std::vector<std::string> Log() const;
    void ClearLog();
    // Waits until n commands were received and answered; false after timeoutMs.
    bool WaitForLog(size_t n, int timeoutMs) const;

private:
    struct Rule {
        SerialFault fault = SerialFault::None;
        int delayMs = 20;
    };
    void Serve();
    void Answer(const std::string& command);
    std::string Reply(const std::string& command);
    std::string Memory(int channel, bool mark);
    bool Send(const std::string& bytes);
    void Vanish();

    mutable std::mutex m_mutex;
    std::string m_identity;
    double m_timePerDiv = 1e-3;
    double m_delay = 0.0;
    double m_triggerLevel = 0.5;
    std::map<int, double> m_scale;
    std::map<int, double> m_offset;
    std::map<int, bool> m_display;
    std::map<int, std::vector<int8_t>> m_memory;
    std::string m_prefix = "MEM";
    std::string m_setterAnswer = "1";
    std::map<std::string, Rule> m_rules;
    std::vector<std::string> m_log;
    size_t m_answered = 0;

    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace dsosim
