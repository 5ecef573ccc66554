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

double ZoomFactor(const ostrana::ConfigScope& s)
{
    const double f = s[ostrana::FacteurZoom];
    return std::isfinite(f) && f > 0 && f < 100 ? f : 100.0;
}

int ZoomStart(const ostrana::ConfigScope& s)
{
    const double f = ZoomFactor(s);
    if (f >= 100)
        return 0;
    const double last = kRecordPoints - 500.0 * f;
    return int(std::clamp(double(std::int32_t(s[ostrana::DebutZoom])), 0.0, std::max(last, 0.0)));
}

double ScreenRecordPoint(const ostrana::ConfigScope& s, double i, int n)
{
    if (n <= 0)
        return i;
    return ZoomStart(s) + i * ZoomFactor(s) / 100.0 * kRecordPoints / n;
}

double SignalCountsOfPoint(const ostrana::ConfigScope& s, int ch, double k, const Acquisition& a)
{
    using namespace ostrana;
    // The trigger point is the record's point -PositionTrigger; a point of the record lasts a
    // 50000th of the ten divisions.
    const double trigger = -double(s[PositionTrigger]);
    const double t = a.instant + (k - trigger) * 10.0 * TimeBaseSeconds(s[BaseDeTemps]) / kRecordPoints;
    return SignalCountsAt(ch, t, kSignalPeakVolts / VoltsPerDivision(s, ch), a.seed, int(k));
}

double SignalCounts(const ostrana::ConfigScope& s, int ch, int i, int n, const Acquisition& a)
{
    return SignalCountsOfPoint(s, ch, ScreenRecordPoint(s, i, n), a);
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
    if (n <= 0)
        return 0;
    return RecalledSampleAt(file, position, std::size_t(i) * kRecordPoints / std::size_t(n));
}

std::uint32_t RecalledSampleAt(const std::string& file, double position, std::size_t k)
{
    constexpr std::size_t kHeader = 34, kSamples = 50000;
    if (file.size() != kHeader + 4 * kSamples || k >= kSamples)
        return 0;
    const auto* b = reinterpret_cast<const std::uint8_t*>(file.data());
    const double recorded = RecordedPosition(file);
    const std::size_t at = kHeader + 4 * k;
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
                            Acquisition* last, bool* acquired, const std::string* recalled,
                            PersistenceHistory* history, double seconds)
{
    using namespace ostrana;
    ConfigScope s;
    std::memcpy(s.bytes.data(), wireRecord.data(), wireRecord.size());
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
    const bool took = a.taken;
    if (acquired)
        *acquired = a.taken;
    if (!a.taken)
        a = last ? *last : Acquisition{};
    else if (last)
        *last = a;
    // Waiting for its trigger, the box stays ready.
    const int state = stopped ? 0 : a.taken || !last ? kPhases[frameIndex % 4] : 4;
    const int source = s[SourceTrigger];
    const int level = source < 4 ? s[NiveauTrigger[source]] : 0;

    char header[256];
    std::snprintf(header, sizeof header, "%x,%d,0,0,%d,%x,%d,0,0,0,0,%d,%d,%d,%d,%d,%d,%d,%d,%d,", content,
                  persistence ? 16 : 0, persistence ? 0 : blocks, mask, points, int(s[Decadrage[0]]),
                  int(s[Decadrage[1]]), int(s[Decadrage[2]]), int(s[Decadrage[3]]), source, level,
                  int(s[PositionTrigger]), state, stopped ? 1 : 0);
    std::string frame = header;
    if (persistence) {
        std::string image(kImageRows * kImageColumns, char(kImageBackground));
        PersistedTrace now{seconds, std::vector<int>(kImageColumns, -1)};
        for (int c = 0; c < kImageColumns; ++c) {
            const std::uint32_t v = SignalSample(s, 0, c, kImageColumns, a) & 0xFFFFF;
            const int row = (int(v) - 393216) / 1490;
            if (row >= 0 && row < kImageRows)
                now.rows[std::size_t(c)] = row;
        }
        // The persistence times of the set-up's index: none, 100 ms .. 10 s, infinite.
        static const double kPersistence[9] = {0, 0.1, 0.2, 0.5, 1, 2, 5, 10, INFINITY};
        const double keep = kPersistence[std::min<int>(s[DureePersistance], 8)];
        const bool multicolour = s[PalettePersistance] != 0;
        PersistenceHistory single;
        PersistenceHistory& shown = history ? *history : single;
        if (!history || (took && !stopped))
            shown.push_back(now);
        while (!shown.empty() && (shown.size() > kMaxPersistedTraces ||
                                  (shown.size() > 1 && seconds - shown.front().seconds > keep)))
            shown.pop_front();
        for (const PersistedTrace& t : shown) {
            const double age = std::isfinite(keep) && keep > 0 ? (seconds - t.seconds) / keep : 0;
            const int colour = multicolour ? 251 - int(std::clamp(age, 0.0, 1.0) * 200) : kImageTrace;
            for (int c = 0; c < kImageColumns && std::size_t(c) < t.rows.size(); ++c)
                if (t.rows[std::size_t(c)] >= 0)
                    image[size_t(t.rows[std::size_t(c)] * kImageColumns + c)] = char(colour);
        }
        frame += image;
    } else {
        // The screen shows the part of the record the horizontal zoom chose; in the envelope
        // display each pair of words is the least and the greatest of the samples between them.
        const bool envelope = s[ModeAffichage] == 2 && points == 500;
        for (int ch = 0; ch < 4; ++ch) {
            if (!(mask & (1u << ch)))
                continue;
            const double position = std::int16_t(s[Decadrage[ch]]);
            const std::optional<CMathFormula> formula = CMathFormula::Parse(MathFormulaOf(s, ch));
            const bool memory = !formula && s[MemoireAffichee[ch]] != 0 && recalled &&
                                RecalledSampleAt(recalled[ch], position, 0) != 0;
            auto word = [&](double i) {
                const double k = ScreenRecordPoint(s, i, points);
                if (formula) {
                    double inputs[4];
                    for (int c = 0; c < 4; ++c)
                        inputs[c] = SignalCountsOfPoint(s, c, k, a);
                    return CountsWord(position, formula->Evaluate(inputs, k));
                }
                if (memory)
                    return RecalledSampleAt(recalled[ch], position, std::size_t(k));
                return CountsWord(position, SignalCountsOfPoint(s, ch, k, a));
            };
            if (envelope) {
                constexpr int kBetween = 16;  // samples looked at for each pair
                for (int i = 0; i < points; i += 2) {
                    std::uint32_t lo = 0xFFFFFFFFu, hi = 0;
                    for (int j = 0; j < kBetween; ++j) {
                        const std::uint32_t w = word(i + 2.0 * j / kBetween);
                        if ((w & 0xFFFFF) == 0)
                            continue;  // no sample there
                        lo = std::min(lo, w);
                        hi = std::max(hi, w);
                    }
                    PutWord(frame, hi == 0 ? 0xABC00000u : lo);
                    PutWord(frame, hi == 0 ? 0xABC00000u : hi);
                }
            } else {
                for (int i = 0; i < points; ++i)
                    PutWord(frame, word(i));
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
