// Trace and recording files built byte by byte for the tests (big-endian fields at their
// offsets), and a recorder of the message boxes.
#pragma once
#include "platform/cvi_popup.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace tracetest {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::size_t at, std::uint16_t v)
{
    b[at] = std::uint8_t(v >> 8);
    b[at + 1] = std::uint8_t(v);
}
inline void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (24 - 8 * i));
}
inline void PutFloat(Bytes& b, std::size_t at, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, at, v);
}
inline void PutDouble(Bytes& b, std::size_t at, double d)
{
    std::uint64_t v;
    std::memcpy(&v, &d, 8);
    Put32(b, at, std::uint32_t(v >> 32));
    Put32(b, at + 4, std::uint32_t(v));
}

struct Header {
    std::uint16_t timeBase = 18;  // 1 ms/div
    float probe = 1.0f;
    double position = 0;
    std::uint16_t sensitivity = 8;  // 1 V/div
    std::uint16_t coupling = 1;
    std::int32_t bandwidth = 2;
    const char* unit = "V";
};

// The 34-byte header at offset at.
inline void PutHeader(Bytes& b, std::size_t at, const Header& h)
{
    Put16(b, at + 0, 0x0102);
    Put16(b, at + 2, h.timeBase);
    PutFloat(b, at + 4, h.probe);
    Put32(b, at + 8, 0x0A0B0C0D);
    PutDouble(b, at + 12, h.position);
    Put16(b, at + 20, 0x0304);
    Put16(b, at + 22, h.sensitivity);
    Put16(b, at + 24, h.coupling);
    Put32(b, at + 26, std::uint32_t(h.bandwidth));
    std::memset(&b[at + 30], 0, 4);
    std::memcpy(&b[at + 30], h.unit, std::min<std::size_t>(std::strlen(h.unit), 4));
}

// A ".TRC" image whose sample i is word(i).
template <class F>
Bytes TraceFile(const Header& h, F word)
{
    Bytes b(200034);
    PutHeader(b, 0, h);
    for (int i = 0; i < 50000; ++i)
        Put32(b, 34 + 4 * std::size_t(i), word(i));
    return b;
}

inline constexpr std::uint32_t kMid = 0x80000;
inline constexpr std::uint32_t kDivision = 32768;

// A ".REC" image: samples per record n (50000 or 500), record end times, four channel
// headers, and sample i of channel c given by word(c, i).
template <class F>
Bytes RecordingFile(std::int32_t n, std::int32_t firstEnd, std::int32_t endStep, const Header (&h)[4], F word)
{
    Bytes b(804136);
    for (int l = 0; l < 100; ++l) {
        const std::size_t at = 40 * std::size_t(l);
        Put32(b, at + 0, l % 3 == 0 ? std::uint32_t(firstEnd - 5 + l) : 0);  // a fault in every third slot
        Put32(b, at + 4, std::uint32_t(firstEnd + l * endStep));
        Put32(b, at + 8, 0x11223344);
        Put32(b, at + 12, 0xFFFFFFFF);
        PutDouble(b, at + 16, 2.0);
        Put32(b, at + 24, std::uint32_t(n));
        Put32(b, at + 28, 7);
        Put16(b, at + 32, 8);
        Put16(b, at + 34, 9);
        Put32(b, at + 36, 10);
    }
    for (int c = 0; c < 4; ++c) {
        const std::size_t block = 4000 + 200034 * std::size_t(c);
        PutHeader(b, block, h[c]);
        for (int i = 0; i < 50000; ++i)
            Put32(b, block + 34 + 4 * std::size_t(i), word(c, i));
    }
    return b;
}

inline void WriteFile(const std::string& path, const Bytes& b)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The message boxes shown while it lives.
class Messages {
public:
    Messages()
    {
        m_previous = cvi::SetMessageHandler([this](const std::string& t, const std::string& m) {
            shown.emplace_back(t, m);
        });
    }
    ~Messages() { cvi::SetMessageHandler(m_previous); }
    std::vector<std::pair<std::string, std::string>> shown;

private:
    cvi::MessageHandler m_previous;
};

// A folder of its own for one test.
class TempDir {
public:
    TempDir()
    {
        char name[] = "/tmp/ostrana-trace-XXXXXX";
        m_path = ::mkdtemp(name);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace tracetest
