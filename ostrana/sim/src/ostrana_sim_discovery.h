// The box's answers to the network discovery and IP set-up datagrams, on a UDP port of
// 127.0.0.1. A datagram is 0, "vexora", 1 2 3 4, a command byte (1 discovery, 0 set the
// address) and a text; the answer to a discovery is the same 12-byte header and
// "<identifier>,<model>,v<firmware>,<serial>,<item>,<ip>,<item>".
#pragma once
#include "ostrana_sim.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ostranasim {

class CDiscoveryResponder {
public:
    explicit CDiscoveryResponder(CInstrument& instrument) : m_instrument(instrument) {}
    ~CDiscoveryResponder() { Stop(); }
    // port 0 takes a free one; false when it cannot bind.
    bool Start(int port = 0);
    void Stop();
    int Port() const { return m_port; }

    // The box's network identity (the model, firmware and serial come from the instrument).
    void SetIdentifier(const std::string& identifier);
    void SetAddress(const std::string& ip);
    std::string Address() const;
    std::string Mask() const;
    // Datagrams sent for each discovery request in place of the box's own answer (the
    // exact bytes, so short, long or garbled answers can be given); empty: its own.
    void Script(std::vector<std::string> answers);
    // Every datagram received.
    std::vector<std::string> Requests() const;

    std::string OwnAnswer() const;
    static std::string Header(char command);

private:
    void Loop();
    void Handle(const std::string& datagram, const void* from, unsigned fromSize);

    CInstrument& m_instrument;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::string m_identifier = "DQV-BOX";
    std::string m_ip = "127.0.0.1";
    std::string m_mask = "255.0.0.0";
    std::vector<std::string> m_script;
    std::vector<std::string> m_requests;
};

} // namespace ostranasim
