// The box's automatic measurements.
#include "ostrana_sim_mesures.h"

#include "ostrana_sim_curves.h"
#include "ostrana/trace_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "platform/c_number.h"

namespace ostranasim {

namespace {

// Offsets and sizes of the 19 texts of the block.
constexpr int kFields[19][2] = {{2, 14},   {16, 14},  {30, 14},  {44, 14},  {58, 14},  {72, 14},  {86, 14},
                                {100, 14}, {114, 10}, {124, 10}, {134, 14}, {148, 10}, {158, 10}, {168, 10},
                                {178, 10}, {188, 10}, {198, 10}, {208, 10}, {218, 10}};
constexpr int kBlockBytes = 284;
constexpr int kPoints = 500;

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

void Put(std::string& block, int field, const char* format, double value)
{
    char text[16];
    plat::SnprintfC(text, sizeof text, format, value);
    std::strncpy(&block[std::size_t(kFields[field][0])], text, std::size_t(kFields[field][1] - 1));
}

} // namespace

std::optional<std::string> MesuresAnswer(const std::string& c, std::array<std::uint8_t, 1640>& record)
{
    const bool on = StartsWith(c, ":MEAS:AUTO ");
    const bool reference = StartsWith(c, ":DISP:CURS:REF INT");
    if (!on && !reference)
        return std::nullopt;
    ostrana::ConfigScope s;
    std::memcpy(s.bytes.data(), record.data(), record.size());
    ostrana::ConversionEndianDatabase(s);
    if (on) {
        const bool measure = std::atoi(c.c_str() + 11) != 0;
        s[ostrana::ModeCurseurs] = std::uint16_t(measure ? s[ostrana::ModeCurseurs] | 0x10 : s[ostrana::ModeCurseurs] & ~0x10);
    } else {
        const int n = std::atoi(c.c_str() + 18) - 1;
        if (n < 0 || n > 3)
            return std::string();
        s[ostrana::VoieReference] = std::uint16_t(n);
    }
    ostrana::ConversionEndianDatabase(s);
    std::memcpy(record.data() + 4, s.bytes.data() + 4, record.size() - 4);
    return std::string();
}

std::string MeasureBlock(const ostrana::ConfigScope& s, const Acquisition& a)
{
    using namespace ostrana;
    std::string block(kBlockBytes, '\0');
    const unsigned ref = s[VoieReference];
    block[0] = char(ref >> 8);
    block[1] = char(ref);
    if (ref > 3)
        return block;
    const double volts = SensRange[std::min<int>(s[Sensibilite[ref]], kSensRangeSize - 1)] * double(s[Sonde[ref]]);
    double lo = 1e30, hi = -1e30, sum = 0, squares = 0;
    for (int i = 0; i < kPoints; ++i) {
        const double v = (524288.0 - double(SignalSample(s, int(ref), i, kPoints, a) & 0xFFFFF)) / 32768.0 * volts;
        lo = std::min(lo, v), hi = std::max(hi, v);
        sum += v, squares += v * v;
    }
    const double average = sum / kPoints;
    const double period = 1 / SignalHertz(int(ref));
    Put(block, 0, "%.3fV", lo);
    Put(block, 1, "%.3fV", hi);
    Put(block, 2, "%.3fV", hi - lo);
    Put(block, 3, "%.3fV", lo);
    Put(block, 4, "%.3fV", hi);
    Put(block, 5, "%.3fV", hi - lo);
    Put(block, 6, "%.3fV", std::sqrt(squares / kPoints));
    Put(block, 7, "%.3fV", average);
    Put(block, 8, "%.1f%%", 0.0);
    Put(block, 9, "%.1f%%", 0.0);
    Put(block, 10, "%.3gVs", sum * period / kPoints);
    Put(block, 11, "%.3gs", 0.29 * period);
    Put(block, 12, "%.3gs", 0.29 * period);
    Put(block, 13, "%.3gs", period / 2);
    Put(block, 14, "%.3gs", period / 2);
    Put(block, 15, "%.3gs", period);
    Put(block, 16, "%.4gHz", 1 / period);
    Put(block, 17, "%.1f%%", 50.0);
    Put(block, 18, "%.0f", std::floor(10 * TimeBaseSeconds(s[BaseDeTemps]) / period));
    return block;
}

} // namespace ostranasim
