/*
 * Builds the frame shown in harmonic analysis mode from the set-up record and a made-up spectrum.
 * AnalyserCurveFrame writes a comma-separated header, then a table of text readings, then the bar
 * heights as binary words. Readings and bars both come from Amplitude, so they agree within a
 * frame. Nothing is kept between calls: the same record, harmonic and frame index give the same
 * bytes.
 */
#include "ostrana_sim_analyser.h"

#include "ostrana_sim_curves.h"

#include "ostrana/config_scope.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include "platform/c_number.h"

namespace ostranasim {

namespace {

ostrana::ConfigScope Record(const std::array<std::uint8_t, 1640>& wireRecord)
{
    ostrana::ConfigScope s;
    std::memcpy(s.bytes.data(), wireRecord.data(), wireRecord.size());
    ostrana::ConversionEndianDatabase(s);
    return s;
}

// The amplitude of harmonic rank r (1 = fundamental) of channel ch, in thousandths of the
// fundamental: a square-ish wave whose odd harmonics fall off as 1/r, a little alive.
double Amplitude(int ch, int r, unsigned frameIndex)
{
    // The fundamental stays fixed because the other ranks are expressed relative to it. Before the
    // channel factor and the 2 % ripple, rank 3 is 333.3 and rank 2 is 20.
    if (r == 1)
        return 1000.0;
    const double odd = (r % 2) != 0 ? 1000.0 / r : 40.0 / r;
    return odd * (1.0 + 0.05 * ch) * (1.0 + 0.02 * std::sin(0.3 * frameIndex + r));
}

void Text(std::string& out, const char* text)
{
    // At most 15 characters, never a comma.
    std::string t(text);
    // Commas separate the fields, so one inside a reading would shift all that follow.
    if (t.size() > 15)
        t.resize(15);
    for (char& c : t)
        if (c == ',')
            c = '.';
    out += t;
    out += ',';
}

} // namespace

bool AnalyserMode(const std::string& modeText) { return modeText == "ANALYS"; }

std::string AnalyserCurveFrame(const std::array<std::uint8_t, 1640>& wireRecord, int harmonic, unsigned frameIndex)
{
    using namespace ostrana;
    const ConfigScope s = Record(wireRecord);
    unsigned mask = 0;
    int blocks = 0;
    for (int ch = 0; ch < 4; ++ch)
        if (s[VoieActive[ch]] != 0) {
            mask |= 1u << ch;
            ++blocks;
        }
    // A chosen harmonic counts from 1 and the record's from 0: choosing 3 gives reference 2, hence
    // rank 3 below. Out-of-range values fall back to the fundamental.
    int reference = harmonic > 0 ? harmonic - 1 : int(s[Harmonique]);
    if (reference < 0 || reference > 30)
        reference = 0;
    char header[128];
    std::snprintf(header, sizeof header, "1,2,0,0,%d,%x,%d,0,0,0,0,%d,", blocks, mask, kAnalyserBars, reference);
    std::string frame = header;
    // The readings by column, then channel; a channel that is off shows dashes.
    char text[32];
    const double vrms[4] = {1.0, 0.5, 2.0, 0.25};
    // The table has 24 fields whichever channels are on, so the bars follow the same number of
    // commas.
    for (int column = 0; column < 6; ++column)
        for (int ch = 0; ch < 4; ++ch) {
            if (!(mask & (1u << ch))) {
                Text(frame, "-.--");
                continue;
            }
            const int rank = reference + 1;
            // 333.3 thousandths become 33.3 percent.
            const double ratio = Amplitude(ch, rank, frameIndex) / 10.0;  // percent of the fundamental
            double thd = 0;
            for (int r = 2; r <= kAnalyserBars; ++r)
                thd += std::pow(Amplitude(ch, r, frameIndex) / 1000.0, 2);
            switch (column) {
            case 0: plat::SnprintfC(text, sizeof text, "%.3fV", vrms[ch]); break;
            case 1: plat::SnprintfC(text, sizeof text, "%.1f%%", 100.0 * std::sqrt(thd)); break;
            case 2: plat::SnprintfC(text, sizeof text, "%.1f%%", ratio); break;
            case 3: plat::SnprintfC(text, sizeof text, "%+.1f\xB0", rank == 1 ? 0.0 : -90.0 + 10.0 * ch); break;
            case 4: plat::SnprintfC(text, sizeof text, "%.1fHz", 50.0 * rank); break;
            default: plat::SnprintfC(text, sizeof text, "%.3fV", vrms[ch] * ratio / 100.0); break;
            }
            Text(frame, text);
        }
    // Only active channels have bars, in ascending order, so a reader needs the header's mask:
    // channels 1 and 3 give mask 5 and two blocks.
    for (int ch = 0; ch < 4; ++ch)
        if (mask & (1u << ch))
            for (int r = 1; r <= kAnalyserBars; ++r)
                PutWord(frame, std::uint32_t(std::lround(Amplitude(ch, r, frameIndex))));
    return frame;
}

} // namespace ostranasim
