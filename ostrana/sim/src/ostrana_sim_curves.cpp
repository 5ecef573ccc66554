#include "ostrana_sim_curves.h"
#include "ostrana_sim_mesures.h"

#include "ostrana/config_scope.h"
#include "ostrana/trace_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ostranasim {

namespace {

constexpr int kImageRows = 176;
constexpr int kImageColumns = 250;
constexpr std::uint8_t kImageBackground = 2;
constexpr std::uint8_t kImageTrace = 100;

} // namespace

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

std::uint32_t SyntheticSample(int ch, int position, int i, int n, unsigned frameIndex, double divisions)
{
    // The channel's sine, of 1 + ch periods over the screen, around the channel's position,
    // moving a little with every frame.
    const double centre = 524288.0 - position * 32768.0 / 22.0;
    const double angle = 2.0 * M_PI * (1 + ch) * double(i) / double(n) + 0.1 * frameIndex;
    const double v = centre - 32768.0 * divisions * std::sin(angle);
    const double clipped = std::fmin(std::fmax(v, 1.0), 1048575.0);
    // The upper 12 bits carry nothing the display uses.
    return 0xABC00000u | std::uint32_t(clipped);
}

std::string ScopeCurveFrame(const std::array<std::uint8_t, 1640>& wireRecord, bool fftSamples, unsigned frameIndex)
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
    const int state = stopped ? 0 : kPhases[frameIndex % 4];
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
        for (int c = 0; c < kImageColumns; ++c) {
            const std::uint32_t v = SyntheticSample(0, s[Decadrage[0]], c, kImageColumns, frameIndex, SignalDivisions(s, 0)) & 0xFFFFF;
            const int row = (int(v) - 393216) / 1490;
            if (row >= 0 && row < kImageRows)
                image[size_t(row * kImageColumns + c)] = char(kImageTrace);
        }
        frame += image;
    } else {
        for (int ch = 0; ch < 4; ++ch)
            if (mask & (1u << ch))
                for (int i = 0; i < points; ++i)
                    PutWord(frame, SyntheticSample(ch, s[Decadrage[ch]], i, points, frameIndex, SignalDivisions(s, ch)));
    }
    if (measures)
        frame += MeasureBlock(s, frameIndex);
    return frame;
}

std::string DefiniteBlock(const std::string& payload)
{
    const std::string n = std::to_string(payload.size());
    return "#" + std::to_string(n.size()) + n + payload + "\n\r";
}

} // namespace ostranasim
