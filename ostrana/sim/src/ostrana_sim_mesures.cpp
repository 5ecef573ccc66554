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
// The last text field ends at byte 228; the bytes from there to the end stay zero.
constexpr int kBlockBytes = 284;
constexpr int kPoints = 500;

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A text into its field, cut to leave the field's closing zero.
void Put(std::string& block, int field, const std::string& text)
{
    // A 14-byte field takes 13 characters. The closing zero is not written here: it is there
    // because the block starts out filled with zeros.
    const std::size_t room = std::size_t(kFields[field][1] - 1);
    std::memcpy(&block[std::size_t(kFields[field][0])], text.data(), std::min(text.size(), room));
}

// A measured value as the box writes it: three figures behind an SI prefix and the unit
// ("290\xB5s", "-100mV", "1.00kHz"; the micro sign is the Windows-1252 byte the program reads),
// zero with none ("0.00V").
std::string Measured(double value, const std::string& unit)
{
    // Rising limits, so the first one above the value wins: 0.00029 is not below 1e-6 but is below
    // 1e-3, and becomes 290 with the micro sign.
    static const struct {
        double below, scale;
        const char* prefix;
    } kPrefixes[] = {{1e-6, 1e9, "n"}, {1e-3, 1e6, "\xB5"}, {1, 1e3, "m"}, {1e3, 1, ""}, {1e6, 1e-3, "k"}};
    const double a = std::fabs(value);
    double y = value;
    const char* prefix = "M";
    if (a == 0 || !std::isfinite(value)) {
        y = 0, prefix = "";
    } else {
        // Mega is the assumption to begin with and stays when no limit in the table is above the
        // value.
        y = value * 1e-6;
        for (const auto& p : kPrefixes)
            if (a < p.below) {
                y = value * p.scale, prefix = p.prefix;
                break;
            }
    }
    // The decimals shrink as the number grows, to keep three figures: 1.00, 10.0, 100.
    const char* format = std::fabs(y) < 10 ? "%.2f%s%s" : std::fabs(y) < 100 ? "%.1f%s%s" : "%.0f%s%s";
    return plat::FormatC(format, y, prefix, unit.c_str());
}

} // namespace

std::optional<std::string> MesuresAnswer(const std::string& c, std::array<std::uint8_t, 1640>& record)
{
    const bool on = StartsWith(c, ":MEAS:AUTO ");
    const bool reference = StartsWith(c, ":DISP:CURS:REF INT");
    if (!on && !reference)
        return std::nullopt;
    ostrana::ConfigScope s;
    // The edit is made on a copy in host order; the same conversion is called again before it goes
    // back.
    std::memcpy(s.bytes.data(), record.data(), record.size());
    ostrana::ConversionEndianDatabase(s);
    if (on) {
        const bool measure = std::atoi(c.c_str() + 11) != 0;
        // Only bit 0x10 moves; the other bits of the mode word are kept.
        s[ostrana::ModeCurseurs] = std::uint16_t(measure ? s[ostrana::ModeCurseurs] | 0x10 : s[ostrana::ModeCurseurs] & ~0x10);
    } else {
        // "INT3" gives 2. Text without a number reads as 0 and gives -1, which is answered like a
        // taken command but changes nothing.
        const int n = std::atoi(c.c_str() + 18) - 1;
        if (n < 0 || n > 3)
            return std::string();
        s[ostrana::VoieReference] = std::uint16_t(n);
    }
    ostrana::ConversionEndianDatabase(s);
    // The first four bytes are the checksum, left alone for the caller to renew.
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
    // The channel's unit as the set-up names it ("V" when none is named).
    const char(&named)[4] = s[UniteVoie[ref]];
    const std::size_t length = strnlen(named, sizeof named);
    const std::string unit = length > 0 ? std::string(named, length) : std::string(1, 'V');
    Put(block, 0, Measured(lo, unit));
    Put(block, 1, Measured(hi, unit));
    Put(block, 2, Measured(hi - lo, unit));
    Put(block, 3, Measured(lo, unit));
    Put(block, 4, Measured(hi, unit));
    Put(block, 5, Measured(hi - lo, unit));
    Put(block, 6, Measured(std::sqrt(squares / kPoints), unit));
    Put(block, 7, Measured(average, unit));
    Put(block, 8, "0.0%");
    Put(block, 9, "0.0%");
    Put(block, 10, Measured(sum * period / kPoints, unit + "s"));
    Put(block, 11, Measured(0.29 * period, "s"));
    Put(block, 12, Measured(0.29 * period, "s"));
    Put(block, 13, Measured(period / 2, "s"));
    Put(block, 14, Measured(period / 2, "s"));
    Put(block, 15, Measured(period, "s"));
    Put(block, 16, Measured(1 / period, "Hz"));
    Put(block, 17, "50.0%");
    Put(block, 18, plat::FormatC("%.0f", std::floor(10 * TimeBaseSeconds(s[BaseDeTemps]) * ZoomFactor(s) / 100 / period)));
    return block;
}

} // namespace ostranasim
