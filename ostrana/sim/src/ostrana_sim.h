// The simulated oscilloscope box: the command interpreter of the instrument link, served on
// a loopback command port (with the curve port beside it), on a pseudo-terminal as the USB
// serial bridge, or as a raw USB device for the VISA layer's backend hook. Commands end with
// "\r"; text answers end with "\n\r"; blocks are "#", a digit d, d digits giving the length
// n, the n data bytes and "\n\r".
#pragma once
#include "ostrana_sim_analyser.h"
#include "ostrana_sim_curves.h"
#include "ostrana_sim_files.h"
#include "ostrana_sim_queries.h"
#include "ostrana_sim_recorder.h"
#include "platform/visa_backend.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ostranasim {

struct InstrumentSettings {
    std::string model = "OX7104";
    std::string version = "2.07";    // firmware version text of the identity
    std::string build = "2014-02-27";
    std::string hardware = "HW3";
    std::string serial = "OX0001234";
    bool used = false;               // the "in use" mark
    int options = 0x22;              // hardware options word: 0x02 four channels, 0x20 Wi-Fi
    bool wifiActive = false;
    std::string colours;             // data bytes of the colour block (default: 252 grey steps)
};

// The instrument's answers to the command texts; thread-safe.
class CInstrument {
public:
    explicit CInstrument(InstrumentSettings settings = {});

    // Bytes from the PC; gives the bytes the instrument answers.
    std::string Feed(const std::string& bytes);

    // A scripted answer (the exact bytes, sent as they are, so malformed answers can be
    // given) replaces the built-in one of a command; an empty one makes it silent.
    void Script(const std::string& command, const std::string& reply);
    // Every byte received, in order.
    std::string Transcript() const;
    // The commands received (without their "\r"; empty ones skipped).
    std::vector<std::string> Commands() const;
    void ClearTranscript();
    bool Used() const;
    std::string Date() const;  // "y,m,d" of the last ":SYST:DATE"
    std::string Time() const;  // "h,m,s" of the last ":SYST:TIME"
    InstrumentSettings Settings() const;
    // The box's own set-up and query answers (ostrana_sim_queries.h), under the lock.
    template <class F>
    auto WithSetup(F f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_setup);
    }
    // The box's file memory and flash (ostrana_sim_files.h), under the lock.
    template <class F>
    auto WithStore(F f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_store);
    }

    // The recorder mode's state (ostrana_sim_recorder.h), under the lock.
    template <class F>
    auto WithRecorder(F f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_recorder);
    }

    // The live display's next frame (ostrana_sim_curves.h), built from the box's set-up.
    std::string CurveFrame();
    // A frame sent as it stands in place of the built ones (malformed ones too); empty
    // goes back to the built frames.
    void ScriptCurve(const std::string& frame);

    static std::string IdentityText(const InstrumentSettings& s);
    static std::string DefaultColours();

private:
    std::string Answer(const std::string& command);

    mutable std::mutex m_mutex;
    InstrumentSettings m_s;
    std::map<std::string, std::string> m_scripts;
    std::string m_transcript;
    std::string m_partial;
    std::vector<std::string> m_commands;
    std::string m_date, m_time;
    SimulatedSetup m_setup;
    CurveState m_curve;
    std::string NextCurveFrame();  // under the lock
    SimulatedStore m_store;
    RecorderState m_recorder;
};

// A listening socket on 127.0.0.1 whose connections run one handler each.
class CLoopbackPort {
public:
    CLoopbackPort() = default;
    ~CLoopbackPort() { Stop(); }
    // port 0 takes a free one. false when it cannot listen.
    bool Start(int port, bool answer, CInstrument* instrument);
    void Stop();
    int Port() const { return m_port; }
    // Curve port: each request (ended by an empty line) is answered by handler's bytes,
    // shaped as shaping says. Set before Start.
    void SetRequestHandler(std::function<std::string(const std::string&)> handler) { m_handler = std::move(handler); }
    void SetShaping(const ReplyShaping& shaping);
    // Every byte received on this port, over all connections.
    std::string Transcript() const;
    int Connections() const { return m_connections; }

private:
    void AcceptLoop();
    void Serve(int fd);
    void SendShaped(int fd, const std::string& reply);

    int m_listen = -1;
    int m_port = 0;
    bool m_answer = false;
    CInstrument* m_instrument = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_accept;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_clients;
    std::string m_transcript;
    std::function<std::string(const std::string&)> m_handler;
    ReplyShaping m_shaping;
};

// The box on the network: command port (the instrument) and curve port (accepts, keeps
// what it receives; the curve frames come with the live display).
class COstranaSim {
public:
    explicit COstranaSim(InstrumentSettings settings = {}) : m_instrument(std::move(settings)) {}
    bool Start(int commandPort = 0, int curvePort = 0);
    void Stop();
    CInstrument& Instrument() { return m_instrument; }
    CLoopbackPort& CommandPort() { return m_command; }
    CLoopbackPort& CurvePort() { return m_curve; }

private:
    CInstrument m_instrument;
    CLoopbackPort m_command;
    CLoopbackPort m_curve;
};

// The USB serial bridge: a pseudo-terminal whose master side is the instrument.
class CSerialBridge {
public:
    explicit CSerialBridge(CInstrument& instrument) : m_instrument(instrument) {}
    ~CSerialBridge() { Stop(); }
    bool Start();
    void Stop();
    // The device path a program opens ("/dev/pts/N").
    const std::string& Device() const { return m_device; }

private:
    void Loop();
    CInstrument& m_instrument;
    int m_master = -1;
    std::string m_device;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The instrument as a raw USB device of the VISA layer's backend: install it with
// plat::visa::SetUsbRawBackend.
class CUsbRawDevice : public plat::visa::IUsbRawBackend {
public:
    CUsbRawDevice(CInstrument& instrument, unsigned vendor = 0x2177, unsigned product = 0x1003);
    std::vector<plat::visa::UsbRawDevice> Devices(unsigned vendor, unsigned product) override;
    std::unique_ptr<plat::visa::CTransport> Open(const plat::visa::UsbRawDevice& device) override;
    int Opens() const { return m_opens; }
    // Unplugged: every open fails and open links lose their device.
    void SetPresent(bool present) { m_present = present; }

private:
    CInstrument& m_instrument;
    unsigned m_vendor, m_product;
    std::atomic<int> m_opens{0};
    std::shared_ptr<std::atomic<bool>> m_presentFlag = std::make_shared<std::atomic<bool>>(true);
    std::atomic<bool>& m_present = *m_presentFlag;
};

} // namespace ostranasim
