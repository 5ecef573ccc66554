// The box's Wi-Fi module: its configuration records (0, 3, 8 and 9, 128 bytes each) served
// as hexadecimal record frames in monitor mode, frames written back checked line by line
// (the error queue says what was wrong), access-point scans with their dBm levels, the
// programming that makes the module take its records, and the switch of the link to Wi-Fi.
// Used by SimulatedSetup under the instrument's lock.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostranasim {

using WifiRecord = std::array<std::uint8_t, 128>;

struct AccessPoint {
    std::string ssid;
    int channel = 6;
    int level = -60;  // dBm
};

struct WifiModule {
    bool present = true;     // false: the Wi-Fi commands are the box's plain record store
    bool monitor = false;
    std::map<std::string, WifiRecord> records;  // "0", "3", "8", "9"
    std::vector<AccessPoint> accessPoints = {{"Bench", 6, -55}, {"Lab", 11, -72}};
    int programmed = 0;      // ":ZC:WIFI ON" taken
    bool switched = false;   // ":SYST:COMM:WIFI 1" taken
    bool joined = false;     // after the switch: the programmed network is one in reach
                             // (":SYST:COMM:WIFI?" says so from then on)
    std::vector<std::string> taken;  // record writes taken, in order ("S3", ...)
    std::string programmedName;      // network name of record 8 at the last programming

    WifiModule();
    // The answer to a command (error text put in lastError), nothing when not the module's.
    std::optional<std::string> Answer(const std::string& command, std::string& lastError);
    // The frame of the first 126 bytes of a record as the module sends it.
    static std::string Frame(const WifiRecord& record);
    // Reads a frame strictly: false on a bad checksum, count, address, length or end.
    static bool ReadFrame(const std::string& frame, WifiRecord& record);
};

} // namespace ostranasim
