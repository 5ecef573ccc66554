// The rules of the trigger property pages that need no window: presets,
// lists, port labels, page and delay limits, the position read-out and the
// repair of partial threshold texts.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace velmora {

class CModelOptions;

// The four level presets and "User Defined" (index 4).
inline constexpr int kUserDefinedPreset = 4;
inline constexpr int kLevelPresets = 5;
// The voltage of presets 0..3 (0.0 for any other).
double PresetVoltage(int preset);
// The text of a preset in the port boxes (string 142 for "User Defined").
std::string PresetText(int preset);

// Which port preset boxes the model and the compression leave enabled (ports A..D).
std::array<bool, 4> PresetBoxesEnabled(int modelFamily, bool compression, int compressionType);

// The counts of the count list, in list order.
inline constexpr std::array<int, 8> kTriggerCountList = {1, 2, 3, 4, 5, 10, 15, 20};
// The list index of a count, -1 when it is not a list value.
int TriggerCountIndex(int count);

// Labels of the four ports for n units stacked by channel (n outside 1..4 as 1).
std::array<std::string, 4> PortLabels(int stackedUnits);

// True for the partial numbers a preset change replaces by "1.5" ("-" .. "----", "1-" .. "6-").
bool IsPartialVoltageText(const std::string& text);

// 16777215 / depth + 1 for the RAM size index, halved for the models that keep half the pages.
int TriggerPageLimit(int ramIndex, int modelFamily);
// The page limit as label 1160 shows it: lowered to the model's page limit when that is smaller.
int ShownPageLimit(int pageLimit, const CModelOptions* options);
// The page list "1" .. "15", cut before the first count above the model's limit or the page limit.
std::vector<int> TriggerPageList(int pageLimit, const CModelOptions* options);

// The percents of the position list: 0..100 by 10, or 10..90 when the model keeps the trigger inside.
std::vector<int> TriggerPositionList(const CModelOptions* options);
// The percent of a list index of that list (5 outside it).
int PositionOfIndex(const std::vector<int>& list, int index);

// The top of the trigger delay (also what OK checks): 33554431 for RAM size index 8, else 16777215.
int DelayTop(int ramIndex);
// The largest delay in clocks: the top, lowered to the model's delay limit unless that is not above
// post, minus post (the samples after the trigger).
int DelayLimit(int top, int post, const CModelOptions* options);
// Samples after the trigger: (100 - percent) * samples / 100.
int PostTriggerSamples(int percent, int sampleCount);

// The trigger sample position of a percent: trunc(depth / 100 * percent) - 1 (0 stays 0).
int PercentToPosition(int depth, int percent);
// The percent the page gives back from a trigger sample position.
int PositionToPercent(int position, int depth);

// Start and end of the record, in samples from the trigger.
struct TriggerSpan {
    double start = 0;
    double end = 0;
};
TriggerSpan SpanByPages(double length, double barT, int pages);
TriggerSpan SpanByDelay(double length, int delay, int percent);
TriggerSpan SpanByPosition(double length, int percent, int pages);
TriggerSpan SpanWhileEditing(double length, double delay, int percent);
// "T Pos = 0 , Start Pos = S , End Pos = E", as numbers (display mode 2) or as times of the period.
std::string SpanText(const TriggerSpan& span, int displayMode, double period);

// A time of that many periods as the pages show it.
std::string PeriodsText(double periods, double period);

}  // namespace velmora
