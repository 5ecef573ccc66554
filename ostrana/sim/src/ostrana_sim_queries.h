// What the simulated box answers beyond its link: its own set-up database (kept in wire
// order, 1640 bytes, taken only with a good checksum), the autoset read-backs, the mode,
// self-test, clock, calibration, system information, network, MAC, DHCP, channel label and
// range, error queue and Wi-Fi records. Used by CInstrument under its lock.
#pragma once
#include "ostrana_sim_wifi.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace ostranasim {

struct SimulatedSetup {
    std::array<std::uint8_t, 1640> record{};  // wire order, checksum in its first 4 bytes
    std::string mode = "SCOP";                // last ":DEV:MODE"
    double probe[4] = {1, 1, 1, 1};           // ":DISP:TRAC:Y:PDIVn"
    double autosetProbe = 1.0;                // channel 1's probe factor after ":AUTOS:EXE"
    double verticalProbe = 1.0;               // the channel's probe factor after ":AUTOS:VERT"
    std::string timeBase = "1E-3";            // ":DISP:TRAC:X:PDIV", and after ":AUTOS:HORIZ"
    std::string autosetTimeBase;              // what ":AUTOS:HORIZ" chooses; empty: from the signal
    // The autosets leave the set-up as it is (only the probe read-backs change), for a set-up
    // record given by a test; otherwise they choose V/div, time base and trigger on the signals.
    bool autosetKeepsSetup = false;
    std::string selfTest = "3FFF";
    // The box's clock: the date and time it was last given (or set here), running on from then.
    std::string date = "2014,2,27";
    std::string time = "10,20,30";
    std::chrono::steady_clock::time_point clockGiven = std::chrono::steady_clock::now();
    // "y,m,d" and "h,m,s" of the clock now (date and time as they stand when not a date).
    std::string DateNow() const;
    std::string TimeNow() const;
    std::uint32_t calibration = 1388534400;   // 2014-01-01, seconds since 1970
    std::string infos = "36000.000000,12";
    // The address the box reports: loopback, since the program may open its curve session
    // there (nothing may reach another host).
    std::string address = "127.0.0.1";
    std::string mask = "255.255.255.0";
    std::string gateway = "192.168.0.1";
    std::string mac = "00-0a-95-9d-68-16";
    int dhcp = 0;
    std::string label[4] = {"V", "V", "V", "V"};
    double range[4] = {8, 8, 8, 8};           // ":VOLTn:RANG:PTP?", volts peak to peak
    std::map<std::string, std::string> wifiRecords;  // record name -> content
    std::string scanAnswer = "3;Bench;-40;\n2;Lab;-70;";
    std::string lastError = "0,\"No error\"";
    WifiModule wifi;                          // answers before the plain record store below
    // Told the new address after ":SYST:COMM:SOCK:ADDR" (the box moves to it).
    std::function<void(const std::string&)> addressChanged;
    bool single = false;                      // single trigger mode (":INIT:NAME"): a run is one acquisition
    int setupsTaken = 0;
    int setupsRefused = 0;

    SimulatedSetup();
    // NOT of the byte sum.
    static std::uint32_t Sum(const std::uint8_t* bytes, std::size_t n);
    void RefreshChecksum();
    // The probe factor of channel ch in the set-up (its V/div scale), when above 0.
    void SetProbe(int ch, double factor);
    // Changes the set-up record through f on its fields (host order); gives f's result.
    template <class F>
    auto EditRecord(F f);

    // The answer to one command, or nothing when the command is not one of these.
    std::optional<std::string> Answer(const std::string& command);
};

} // namespace ostranasim

#include "ostrana/config_scope.h"
#include <cstring>

namespace ostranasim {

template <class F>
auto SimulatedSetup::EditRecord(F f)
{
    ostrana::ConfigScope s;
    std::memcpy(s.bytes.data(), record.data(), record.size());
    ostrana::ConversionEndianDatabase(s);
    auto result = f(s);
    ostrana::ConversionEndianDatabase(s);
    std::memcpy(record.data() + 4, s.bytes.data() + 4, record.size() - 4);
    RefreshChecksum();
    return result;
}

// Where the first command of the bytes ends: the index of its "\r", a definite-length block
// in it (" #", a digit d, d digits giving n, n bytes) counted whole; npos while incomplete.
std::size_t CommandEnd(const std::string& bytes);
// A command without the blanks and line feeds around it; a block keeps its bytes.
std::string TrimCommand(const std::string& command);

} // namespace ostranasim
