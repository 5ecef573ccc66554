// Texts of the waveform view: bus values in the seven formats, span lengths
// as times, sample counts or frequencies, field-kind texts, label colours
// and oscilloscope captions.
#pragma once
#include "time_text.h"
#include "value_format.h"
#include "wave_sources.h"

#include <cstdint>
#include <string>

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

}  // namespace velmora
