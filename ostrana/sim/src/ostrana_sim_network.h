// The box under the addresses it can be given: each address has a loopback port of its own
// (tests remap "TCPIP0::<address>::<port>::SOCKET" there). The box listens at the port of
// its current address; after ":SYST:COMM:SOCK:ADDR" with another known address it listens
// at that one's port and stops listening at the old one.
#pragma once
#include "ostrana_sim.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ostranasim {

class CAddressedBox {
public:
    explicit CAddressedBox(InstrumentSettings settings = {}) : m_instrument(std::move(settings)) {}
    ~CAddressedBox() { Stop(); }
    // Reserves a port per address and listens at the first one; false when a port cannot be had.
    bool Start(const std::vector<std::string>& addresses);
    void Stop();
    int PortOf(const std::string& address) const;
    // The address listened at now.
    std::string Current() const;
    // Connections accepted at an address's port.
    int ConnectionsAt(const std::string& address) const;
    CInstrument& Instrument() { return m_instrument; }

private:
    void Move(const std::string& address);
    void Reaper();

    CInstrument m_instrument;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_ports;          // address -> port
    std::map<std::string, int> m_reserved;       // address -> reserving socket
    std::map<std::string, std::unique_ptr<CLoopbackPort>> m_listening;
    std::map<std::string, int> m_connections;    // of ports already stopped
    std::vector<std::unique_ptr<CLoopbackPort>> m_retired;
    std::string m_current;
    std::atomic<bool> m_stop{false};
    std::thread m_reaper;
};

} // namespace ostranasim
