/*
 * Builds a scope frame for the simulated display: a comma-separated text header, then 32-bit words
 * per channel or one persistence image, then any measurements. ScopeCurveFrame decodes the set-up
 * record, lets Acquire place the trigger point in time, and draws each channel that is on from a
 * math formula, a recalled trace or the input sine. Samples use a 20-bit scale of 32768 counts a
 * division with 524288 in the middle; display words grow downwards, and low bits of 0 mark a gap.
 * Signal and noise follow from the set-up and frame number; the Acquisition passed as last carries
 * over between frames.
 */
#include "ostrana_sim_curves.h"
#include "ostrana_sim_math.h"
#include "ostrana_sim_mesures.h"

#include "ostrana/config_scope.h"
#include "ostrana/trace_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace ostranasim {

namespace {

constexpr int kImageRows = 176;
constexpr int kImageColumns = 250;
constexpr std::uint8_t kImageBackground = 2;
constexpr std::uint8_t kImageTrace = 100;

// A pseudo-random value in [0, 1) of two numbers (the box's noise and free-running instants).
double Hash01(std::uint32_t a, std::uint32_t b)
{
    // Unsigned products wrap modulo 2^32 by definition, and the shifts carry high bits down, so
    // neighbouring frames and points get unrelated values. The same pair repeats its value, which
    // keeps an acquisition's noise unchanged when it is drawn again.
    std::uint32_t x = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    return x / 4294967296.0;
}

double VoltsPerDivision(const ostrana::ConfigScope& s, int ch)
{
    using namespace ostrana;
    // A probe factor of 0 counts as 1, since callers divide by the result. A sensitivity index
    // past the table takes its last entry.
    const double probe = double(s[Sonde[ch]]);
    return SensRange[std::min<int>(s[Sensibilite[ch]], kSensRangeSize - 1)] * (probe > 0 ? probe : 1.0);
}

} // namespace

double SignalHertz(int ch) { return kSignalHertz * (1 + ch); }

double TimeBaseSeconds(int index)
{
    static const double kSteps[3] = {1, 2, 5};
    index = std::clamp(index, 0, 34);
    // The integer division picks the decade and the remainder picks the step: index 18 gives 1 x
    // 10^-3, or 1 ms, and index 20 gives 5 ms. The clamp ends the scale at index 34, 200 s.
    return kSteps[index % 3] * std::pow(10.0, index / 3 - 9);
}

Acquisition Acquire(const ostrana::ConfigScope& s, unsigned frameIndex)
{
    using namespace ostrana;
    Acquisition a;
    a.seed = frameIndex;
    // An edge on the source channel's sine: the level (1/22 division of the channel's V/div)
    // met on the slope chosen.
    const int source = s[SourceTrigger];
    if (source >= 0 && source <= 3) {
        const double level = s[NiveauTrigger[source]] * VoltsPerDivision(s, source) / 22.0;
        // A level equal to the peak counts as missed, so asin gets an argument strictly between -1
        // and 1.
        if (std::fabs(level) < kSignalPeakVolts) {
            // Level 11 at 0.1 V/div is 0.05 V, half the peak, so the phase is pi/6 and the instant
            // about 83 us on the 1 kHz channel. On the falling slope it is 5 pi/6, about 417 us.
            // The instant does not depend on the frame number, so a triggered trace stands still
            // and only its noise changes.
            double phase = std::asin(level / kSignalPeakVolts);
            if (s[PenteTrigger[source]] != 0)
                phase = M_PI - phase;
            a.instant = phase / (2 * M_PI * SignalHertz(source));
            a.taken = a.triggered = true;
            return a;
        }
    }
    // No trigger event: only the automatic mode acquires, at any instant.
    if (s[ModeTrigger] == 0) {
        // The instant lies within one period of channel 0, which spans whole periods of the other
        // channels because their frequencies are multiples of its own.
        a.instant = Hash01(frameIndex, 1) / kSignalHertz;
        a.taken = true;
    }
    return a;
}

double SignalCountsAt(int ch, double seconds, double divisions, unsigned seed, int k)
{
    // Seed x 4 + channel gives the four channels of a frame separate noise. The bracket runs from
    // -1 to 1, so the noise stays within about 98 counts.
    const double noise = kNoiseDivisions * (2 * Hash01(seed * 4u + std::uint32_t(ch), std::uint32_t(k)) - 1);
    return 32768.0 * (divisions * std::sin(2 * M_PI * SignalHertz(ch) * seconds) + noise);
}

double SignalCounts(const ostrana::ConfigScope& s, int ch, int i, int n, const Acquisition& a)
{
    using namespace ostrana;
    // The trigger point sits at screen point -PositionTrigger / 100 of 500.
    const double trigger = -double(s[PositionTrigger]) / 100.0 * n / 500.0;
    // The screen is 10 divisions wide. With PositionTrigger -25000 the trigger point is 250 of
    // 500, or 1250 of 2500, and that point is drawn at a.instant; points before it get earlier
    // times.
    const double t = a.instant + (i - trigger) * 10.0 * TimeBaseSeconds(s[BaseDeTemps]) / n;
    // The product is taken in 64 bits because a full 50000-point record reaches about 2.5e9,
    // beyond a 32-bit int.
    const int k = n > 0 ? int(std::int64_t(i) * kRecordPoints / n) : i;
    return SignalCountsAt(ch, t, kSignalPeakVolts / VoltsPerDivision(s, ch), a.seed, k);
}

std::uint32_t CountsWord(double position, double counts)
{
    if (!std::isfinite(counts))
        return 0xABC00000u;
    // A position of 22 is one division. With position 22 and counts 32768 the result is 524288 -
    // 32768 - 32768 = 458752, two divisions above the middle.
    const double v = 524288.0 - position * 32768.0 / 22.0 - counts;
    // The lower limit is 1, not 0, because 0 in the low 20 bits means a gap.
    const double clipped = std::fmin(std::fmax(v, 1.0), 1048575.0);
    // The upper 12 bits carry nothing the display uses.
    return 0xABC00000u | std::uint32_t(clipped);
}

std::uint32_t SignalSample(const ostrana::ConfigScope& s, int ch, int i, int n, const Acquisition& a)
{
    // The cast reads the position as a signed 16-bit value, so that positions below the middle
    // come out negative.
    return CountsWord(std::int16_t(s[ostrana::Decadrage[ch]]), SignalCounts(s, ch, i, n, a));
}

std::string MathFormulaOf(const ostrana::ConfigScope& s, int ch)
{
    using namespace ostrana;
    if (s[MathActive[ch]] == 0)
        return std::string();
    // The text may fill all 100 characters with no terminating zero, so its length is bounded by
    // the field.
    const char(&text)[100] = s[FonctionMath[ch]];
    return std::string(text, strnlen(text, sizeof text));
}

double RecordedPosition(const std::string& file)
{
    if (file.size() < 20)
        return 0;
    // A big-endian double at byte 12 of the header.
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k)
        bits = bits << 8 | std::uint8_t(file[12 + std::size_t(k)]);
    double recorded = 0;
    std::memcpy(&recorded, &bits, sizeof recorded);
    // The clamp holds the position to the signed 16-bit range, and a value that is not finite
    // counts as 0.
    return std::isfinite(recorded) ? std::clamp(recorded, -32768.0, 32767.0) : 0.0;
}

std::uint32_t RecalledSample(const std::string& file, double position, int i, int n)
{
    constexpr std::size_t kHeader = 34, kSamples = 50000;
    // A plain 0 means the bytes are no trace file, while a gap inside one is 0xABC00000.
    // ScopeCurveFrame relies on this difference when it tests point 0 before drawing a recalled
    // trace.
    if (file.size() != kHeader + 4 * kSamples || n <= 0)
        return 0;
    const auto* b = reinterpret_cast<const std::uint8_t*>(file.data());
    const double recorded = RecordedPosition(file);
    // Point 250 of 500 reads sample 25000, the same mapping SignalCounts uses for its noise.
    const std::size_t at = kHeader + 4 * (std::size_t(i) * kSamples / std::size_t(n));
    const std::uint32_t x = (std::uint32_t(b[at + 1]) & 0x0F) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
    if (x == 0)
        return 0xABC00000u;  // no sample there
    // A record grows upwards; the display's scale grows downwards. The trace moves with the
    // channel's position from where it was recorded.
    const double v = double(0x100000 - x) - (position - recorded) * 32768.0 / 22.0;
    return 0xABC00000u | std::uint32_t(std::fmin(std::fmax(v, 1.0), 1048575.0));
}

void PutWord(std::string& out, std::uint32_t w)
{
    out += char(w >> 24);
    out += char(w >> 16);
    out += char(w >> 8);
    out += char(w);
}

double SignalDivisions(const ostrana::ConfigScope& s, int ch)
{
    using namespace ostrana;
    const double probe = double(s[Sonde[ch]]);
    const double vdiv = SensRange[std::min<int>(s[Sensibilite[ch]], kSensRangeSize - 1)] * (probe > 0 ? probe : 1.0);
    return kSignalPeakVolts / vdiv;
}

std::string ScopeCurveFrame(const std::array<std::uint8_t, 1640>& wireRecord, bool fftSamples, unsigned frameIndex,
                            Acquisition* last, bool* acquired, const std::string* recalled)
{
    using namespace ostrana;
    ConfigScope s;
    std::memcpy(s.bytes.data(), wireRecord.data(), wireRecord.size());
    // The fields are read only after this conversion from wire order.
    ConversionEndianDatabase(s);
    const bool persistence = s[ModeAppareil] == 16;
    unsigned mask = 0;
    for (int ch = 0; ch < 4; ++ch)
        if (s[VoieActive[ch]] != 0)
            mask |= 1u << ch;
    const bool measures = (s[ModeCurseurs] & 0x10) != 0;
    const bool stopped = s[ArretAcquisition] != 0;
    const int points = fftSamples ? 2500 : 500;
    int blocks = 0;
    for (int ch = 0; ch < 4; ++ch)
        blocks += (mask >> ch) & 1;
    const unsigned content = 1u | (measures ? 2u : 0u);
    // Running, the phase walks through pre-trigger, ready, post-trigger and run.
    static const int kPhases[] = {1, 4, 5, 6};
    Acquisition a = Acquire(s, frameIndex);
    if (acquired)
        *acquired = a.taken;
    // With no new acquisition the previous one is reused with its seed, so the trace repeats with
    // the same noise. Without last, a default one at instant 0 is drawn.
    if (!a.taken)
        a = last ? *last : Acquisition{};
    else if (last)
        *last = a;
    // Waiting for its trigger, the box stays ready.
    const int state = stopped ? 0 : a.taken || !last ? kPhases[frameIndex % 4] : 4;
    const int source = s[SourceTrigger];
    const int level = source < 4 ? s[NiveauTrigger[source]] : 0;

    char header[256];
    // Content and channel mask are written in hexadecimal, the rest in decimal. The last field
    // keeps its comma, since the binary data follows directly. A persistence frame gives 0 blocks.
    std::snprintf(header, sizeof header, "%x,%d,0,0,%d,%x,%d,0,0,0,0,%d,%d,%d,%d,%d,%d,%d,%d,%d,", content,
                  persistence ? 16 : 0, persistence ? 0 : blocks, mask, points, int(s[Decadrage[0]]),
                  int(s[Decadrage[1]]), int(s[Decadrage[2]]), int(s[Decadrage[3]]), source, level,
                  int(s[PositionTrigger]), state, stopped ? 1 : 0);
    std::string frame = header;
    if (persistence) {
        std::string image(kImageRows * kImageColumns, char(kImageBackground));
        for (int c = 0; c < kImageColumns; ++c) {
            const std::uint32_t v = SignalSample(s, 0, c, kImageColumns, a) & 0xFFFFF;
            // 393216 is four divisions above the middle and 1490 counts make one row, so 176 rows
            // cover about eight divisions. A value of 524288 falls in row 87.
            const int row = (int(v) - 393216) / 1490;
            if (row >= 0 && row < kImageRows)
                image[size_t(row * kImageColumns + c)] = char(kImageTrace);
        }
        frame += image;
    } else {
        for (int ch = 0; ch < 4; ++ch) {
            if (!(mask & (1u << ch)))
                continue;
            const double position = std::int16_t(s[Decadrage[ch]]);
            const std::optional<CMathFormula> formula = CMathFormula::Parse(MathFormulaOf(s, ch));
            // A formula takes precedence over a recalled trace, and a recalled trace over the
            // input. If the recalled bytes are no trace file, the channel falls back to its input.
            const bool memory = !formula && s[MemoireAffichee[ch]] != 0 && recalled &&
                                RecalledSample(recalled[ch], position, 0, points) != 0;
            for (int i = 0; i < points; ++i) {
                if (formula) {
                    double inputs[4];
                    for (int c = 0; c < 4; ++c)
                        inputs[c] = SignalCounts(s, c, i, points, a);
                    // The formula's second argument is the position in the 50000-point record, so
                    // point 250 of 500 passes 25000 and a formula using it looks alike at both
                    // screen widths. All four inputs are computed, even for channels that are off.
                    PutWord(frame, CountsWord(position, formula->Evaluate(inputs, double(i) * 50000.0 / points)));
                } else if (memory) {
                    PutWord(frame, RecalledSample(recalled[ch], position, i, points));
                } else {
                    PutWord(frame, SignalSample(s, ch, i, points, a));
                }
            }
        }
    }
    if (measures)
        frame += MeasureBlock(s, a);
    return frame;
}

std::string DefiniteBlock(const std::string& payload)
{
    // A payload "abc" becomes "#13abc" plus the line end, which the length does not count.
    const std::string n = std::to_string(payload.size());
    return "#" + std::to_string(n.size()) + n + payload + "\n\r";
}

} // namespace ostranasim
