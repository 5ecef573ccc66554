// One channel of a capture document measured between two of its bars, as the
// statistics panel lists it: the range bars Ds and Dp bound every measurement.
#pragma once
#include <cstdint>
#include <string>

#include "span_measure.h"

namespace velmora {

class CVelmoraDoc;

// Bars of the range that bounds every measurement.
constexpr int kRangeStartBar = 3;
constexpr int kRangeEndBar = 4;

// Measures channel c between bars first and second; completeOnly counts the whole spans
// only. Repairs Ds and Dp when they lie outside the record. False when nothing was counted.
bool MeasureChannel(CVelmoraDoc& doc, int c, int firstBar, int secondBar, bool completeOnly, CSpanCounter& counter);

// The Selected Data cell of channel c between bars a and b (the trigger bar counts only
// after a trigger-page run of fewer than two pages).
std::string SelectedDataBetweenBars(const CVelmoraDoc& doc, int c, int a, int b, int radix);

}  // namespace velmora
