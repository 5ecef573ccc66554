/*
 * Plays a Wi-Fi module that a client sets up with text commands. Answer takes each command and
 * either replies or declines it, keeping its state in the module's own fields between calls.
 * Records leave through Frame and come back through ReadFrame, both using checksummed hexadecimal
 * lines. To get a link, a client turns monitor mode on, writes records, programs them, then
 * switches; reads and writes need monitor mode, while programming and switching do not check it.
 */
#include "ostrana_sim_wifi.h"

#include <cstdio>
#include <cstring>

namespace ostranasim {
namespace {

// rfind with position 0 tries only the start of the string, so a long command is not searched
// through.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

int Digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Gives the text between the first two quotes, or an empty string when either quote is missing.
std::string Quoted(const std::string& c)
{
    const auto a = c.find('"');
    const auto b = a == std::string::npos ? a : c.find('"', a + 1);
    return b == std::string::npos ? std::string() : c.substr(a + 1, b - a - 1);
}

} // namespace

WifiModule::WifiModule()
{
    for (const char* name : {"0", "3", "8", "9"})
        records[name].fill(0);
    WifiRecord& r8 = records["8"];
    r8[0] = 0x1F;
    r8[1] = 0xB0;                    // network mode 0 (infrastructure)
    // Works out to 0x80 | 0x07 = 0x87.
    r8[2] = std::uint8_t(4 << 5 | 3 | 4);  // WPA2, option on, CCMP
    // Copies no terminator: the zero fill above ends the name for the strnlen in Answer.
    std::memcpy(r8.data() + 3, "Bench", 5);
    r8[69] = 4;
    r8[71] = 1;
    r8[73] = 1;
    WifiRecord& r3 = records["3"];
    // Runs 1, 4, 7 up to 244, so no value wraps or repeats; bytes from 82 on stay zero.
    for (int i = 0; i < 82; ++i)
        r3[std::size_t(i)] = std::uint8_t(i * 3 + 1);
}

std::string WifiModule::Frame(const WifiRecord& record)
{
    std::string out;
    char text[16];
    for (int at = 0; at < 126; at += 32) {
        // Gives three lines of 32 bytes and a last one of 30.
        const int n = 126 - at < 32 ? 126 - at : 32;
        unsigned sum = unsigned(n) + unsigned(at >> 8) + unsigned(at & 255) + 0x10;
        std::snprintf(text, sizeof text, ":%02X%04X10", n, at);
        out += text;
        for (int i = 0; i < n; ++i) {
            std::snprintf(text, sizeof text, "%02X", record[std::size_t(at + i)]);
            out += text;
            sum += record[std::size_t(at + i)];
        }
        // The checksum brings the line's byte sum to 0 modulo 256: a first line of zeros sums to
        // 0x20 + 0x10 = 0x30 and ends in D0. The outer mask turns 0x100 into 00, keeping two
        // digits.
        std::snprintf(text, sizeof text, "%02X\r\n", (0x100 - (sum & 255)) & 255);
        out += text;
    }
    return out + ":00000001FF\r";
}

bool WifiModule::ReadFrame(const std::string& frame, WifiRecord& record)
{
    // Work on a copy, so a frame refused halfway leaves the caller's record as it was. Bytes the
    // frame does not cover, such as the last two after a 126-byte frame, keep their old values.
    WifiRecord r = record;
    std::size_t at = 0, total = 0;
    while (true) {
        at = frame.find(':', at);
        if (at == std::string::npos)
            return false;
        ++at;
        std::vector<int> bytes;
        while (at + 1 < frame.size() && frame[at] != '\r' && frame[at] != '\n') {
            const int hi = Digit(frame[at]), lo = Digit(frame[at + 1]);
            if (hi < 0 || lo < 0)
                return false;
            bytes.push_back(hi * 16 + lo);
            at += 2;
        }
        // Every line needs its CR or LF, the last one too. Five bytes are the least possible:
        // count, two of address, type and checksum.
        if (at >= frame.size() || (frame[at] != '\r' && frame[at] != '\n') || bytes.size() < 5)
            return false;
        unsigned sum = 0;
        for (int b : bytes)
            sum += unsigned(b);
        const std::size_t n = std::size_t(bytes[0]);
        if ((sum & 255) != 0 || bytes.size() != n + 5 || n > 32)
            return false;
        if (n == 0) {
            if (bytes[3] != 1)
                return false;
            record = r;
            return true;
        }
        // Data lines must follow on from address 0 without gap or overlap, and stay within the 128
        // bytes.
        if (std::size_t(bytes[1] * 256 + bytes[2]) != total || bytes[3] != 0x10 || total + n > r.size())
            return false;
        for (std::size_t i = 0; i < n; ++i)
            r[total + i] = std::uint8_t(bytes[4 + i]);
        total += n;
    }
}

// nullopt means the command is not handled here; an empty string means it was taken with nothing
// to say. Refused writes also return an empty string, with the reason in lastError.
std::optional<std::string> WifiModule::Answer(const std::string& c, std::string& lastError)
{
    if (!present)
        return std::nullopt;
    if (StartsWith(c, "SYST:COMM:WIFI:MON ")) {
        monitor = c.back() == '1';
        return std::string();
    }
    if (StartsWith(c, "SYST:COMM:WIFI:GET? \"G") || StartsWith(c, ":SYST:COMM:WIFI:GET? \"G")) {
        const std::string name = Quoted(c).substr(1);
        const auto it = records.find(name);
        // Records 0 and 9 can be written but are never read back.
        if (!monitor || it == records.end() || name == "9" || name == "0")
            return std::string();  // a module that is not listening says nothing
        return Frame(it->second) + "\n";  // the end record's line feed: 317 characters
    }
    if (StartsWith(c, ":SYST:COMM:WIFI:GET? \"SA ")) {
        if (!monitor)
            return std::string();
        const std::string ssid = Quoted(c).substr(3);
        std::string answer;
        char line[120];
        for (const AccessPoint& ap : accessPoints)
            if (ap.ssid == ssid) {
                std::snprintf(line, sizeof line, "%s,%02d,%d dBm\r\n", ap.ssid.c_str(), ap.channel, ap.level);
                answer += line;
            }
        return answer;
    }
    if (StartsWith(c, ":SYST:COMM:WIFI:SET #")) {
        // "#", a digit d, d digits giving n, then n bytes: "Sx", a line feed and the frame.
        const std::size_t hash = 20;
        // The "#" is at index 20. A Frame result of 316 characters makes a body of 319, announced
        // as "#3319".
        const int d = c.size() > hash + 1 ? Digit(c[hash + 1]) : -1;
        std::size_t n = 0;
        if (d <= 0 || c.size() < hash + 2 + std::size_t(d)) {
            lastError = "-104,\"Data type error\"";
            return std::string();
        }
        n = std::strtoul(c.substr(hash + 2, std::size_t(d)).c_str(), nullptr, 10);
        const std::string body = c.substr(hash + 2 + std::size_t(d));
        if (body.size() != n || n < 3 || body[0] != 'S' || body[2] != '\n') {
            lastError = "-104,\"Data type error\"";
            return std::string();
        }
        const std::string name = body.substr(1, 1);
        const auto it = records.find(name);
        // Monitor mode is tested first, so a write outside it reports the conflict even for an
        // unknown record.
        if (!monitor)
            lastError = "-221,\"Settings conflict\"";
        else if (it == records.end())
            lastError = "-224,\"Illegal parameter value\"";
        else if (!ReadFrame(body.substr(3), it->second))
            lastError = "-102,\"Syntax error\"";
        else
            taken.push_back("S" + name);
        return std::string();
    }
    if (c == ":ZC:WIFI ON") {
        ++programmed;
        const WifiRecord& r8 = records["8"];
        // A snapshot: later writes to record 8 change the network only at the next programming.
        // The limit of 32 covers a name that fills its field without a zero.
        programmedName.assign(reinterpret_cast<const char*>(r8.data() + 3), strnlen(reinterpret_cast<const char*>(r8.data() + 3), 32));
        return std::string();
    }
    if (c == ":SYST:COMM:WIFI?" && switched)
        return std::string(joined ? "1" : "0") + "\n\r";
    if (c == ":SYST:COMM:WIFI 1") {
        switched = true;
        joined = false;
        // Worked out once per switch, so programming afterwards needs another switch to count.
        // Until then record 8's initial "Bench" does not join, though it is in reach.
        for (const AccessPoint& ap : accessPoints)
            joined = joined || (ap.ssid == programmedName && programmed > 0);
        return std::string();
    }
    return std::nullopt;
}

} // namespace ostranasim
