// Texts of the waveform view: bus values in the seven formats, span lengths
// as times, sample counts or frequencies, field-kind texts, label colours
// and oscilloscope captions.
#pragma once
#include "time_text.h"
#include "value_format.h"
#include "wave_sources.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// Hertz as a trimmed value with three decimals and "Hz", "KHz", "MHz" or "GHz".
bool FormatFrequencyWithUnit(double hertz, std::string& value, std::string& unit);
// A span of n samples in mode 1 time, 2 samples, 3 and 4 frequency; other modes change nothing.
bool FormatSpanValue(double samples, std::string& value, std::string& unit, double samplePeriod, int mode);

// What a bus box shows, by field kind.
struct BusFieldText {
    std::string text;       // the full text
    std::string valueOnly;  // for caption-and-value kinds: the value alone
    bool error = false;     // kinds 3900..3998
};
// The text of bus value k (value v, kind) for the view's value format and the bus row's bit count.
BusFieldText MakeBusFieldText(const IWaveBusData& bus, int k, uint64_t v, int16_t kind, int valueFormat, int rowBits);

// Text colour of a label on a background colour.
COLORREF LabelTextColor(COLORREF background);
// "%dV/Div" or "%dmV/Div" of a scale in millivolts per division.
std::string DsoScaleCaption(int millivoltsPerDivision);
// Label of tick m (0 top .. 8 bottom) of a scope row's scale: (4 - m) divisions, "%dV " when the
// scale is a volt or more per division, else "%dmV ".
std::string DsoTickLabel(int millivoltsPerDivision, int tick);
// A scale label of a scope row: its tick (0 top .. 8 bottom) and the top of its text line.
struct DsoLabelPlace {
    int tick;
    int top;
};
// Where a scope row's scale labels go, for a row band from bandTop (its box's edge lines
// included) bandHeight high and text lines lineHeight high: every tick where the ticks stand a
// fifth of a line and two pixels more than a line apart (else every second, fourth, or the ends
// only), each line centred on its tick and held inside the band's edge lines, so that no label
// runs into its neighbour or into the next row.
std::vector<DsoLabelPlace> DsoLabelPlaces(int bandTop, int bandHeight, int lineHeight);

}  // namespace velmora
