/*
 * Works out the numbers and texts behind the trigger settings: level presets, page and position
 * lists, delay limits, and where a record begins and ends around the trigger. The functions keep
 * no state of their own; the ones that load texts register the string table first. Percents become
 * sample positions, the span functions turn these into a start and end counted from the trigger at
 * 0, and SpanText writes them as counts or times. Model options may be null or not loaded, and
 * each function that takes them has its own fallback for that.
 */
#include "trigger_logic.h"

#include "model_options.h"
#include "setup_strings.h"
#include "time_text.h"
#include "toolbar_edits.h"

#include "platform/string_table.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include "platform/c_number.h"

namespace velmora {

namespace {

// Shares its index with kPresetTexts, so preset 1 is 2.5 V and "CMOS(5V)".
constexpr double kPresetVolts[] = {1.5, 2.5, 1.65, -1.3};
constexpr const char* kPresetTexts[] = {"TTL", "CMOS(5V)", "CMOS(3.3V)", "ECL"};
constexpr int kPageCandidates[] = {1, 2, 3, 4, 5, 10, 15};
// Model family and RAM size index of the models that keep half the pages.
constexpr int kHalfPageModels[][2] = {{1, 5}, {2, 8}, {3, 5}, {4, 4}, {5, 4}, {6, 9}, {7, 3}, {8, 9}};
constexpr int kDelayBase = 16777215;
constexpr int kLargeDelayBase = 33554431;
constexpr int kLargeRamIndex = 8;
constexpr int kOptionTriggerInside = 10;  // 0: the trigger stays within 10 % .. 90 %
constexpr int kOptionPageLimit = 0;       // of the second table
constexpr int kOptionDelayLimit = 2;      // of the second table

// The row is the port and the column the stacked unit: with three units the first port reads "Port
// A,E,I".
const char* const kPortLetters[4][4] = {
    {"A", "E", "I", "M"}, {"B", "F", "G", "N"}, {"C", "J", "K", "O"}, {"D", "H", "L", "P"}};

}  // namespace

double PresetVoltage(int preset) { return preset >= 0 && preset < 4 ? kPresetVolts[preset] : 0.0; }

std::string PresetText(int preset)
{
    if (preset >= 0 && preset < 4)
        return kPresetTexts[preset];
    RegisterSetupStrings();
    return plat::LoadString(kIdsUserDefined);
}

std::array<bool, 4> PresetBoxesEnabled(int modelFamily, bool compression, int compressionType)
{
    // Tested before compression, so for these families the compression settings make no
    // difference.
    if (modelFamily == 3 || modelFamily == 4 || modelFamily == 7 || modelFamily == 8)
        return {true, true, false, false};
    if (compression && compressionType == 1)
        return {true, true, true, false};
    if (compression && compressionType == 2)
        return {true, true, false, false};
    return {true, true, true, true};
}

int TriggerCountIndex(int count)
{
    for (size_t i = 0; i < kTriggerCountList.size(); ++i)
        if (kTriggerCountList[i] == count)
            return static_cast<int>(i);
    return -1;
}

std::array<std::string, 4> PortLabels(int stackedUnits)
{
    const int n = stackedUnits >= 1 && stackedUnits <= 4 ? stackedUnits : 1;
    std::array<std::string, 4> labels;
    for (int p = 0; p < 4; ++p) {
        std::string text = "Port ";
        for (int u = 0; u < n; ++u)
            text += (u ? "," : "") + std::string(kPortLetters[p][u]);
        labels[static_cast<size_t>(p)] = text;
    }
    return labels;
}

bool IsPartialVoltageText(const std::string& text)
{
    static const char* const kPartial[] = {"-", "--", "---", "----", "1-", "2-", "3-", "4-", "5-", "6-"};
    for (const char* p : kPartial)
        if (text == p)
            return true;
    return false;
}

int TriggerPageLimit(int ramIndex, int modelFamily)
{
    // Whole-number division: a depth of 1048576 gives 15 + 1 = 16 pages, and 8 for a model in the
    // half-page table. The depth must not be zero.
    int limit = kDelayBase / RamDepthOfIndex(ramIndex) + 1;
    for (const auto& pair : kHalfPageModels)
        if (pair[0] == modelFamily && pair[1] == ramIndex)
            limit /= 2;
    return limit;
}

int ShownPageLimit(int pageLimit, const CModelOptions* options)
{
    if (options && options->IsLoaded() && options->GetOption2(kOptionPageLimit) < pageLimit)
        return options->GetOption2(kOptionPageLimit);
    return pageLimit;
}

std::vector<int> TriggerPageList(int pageLimit, const CModelOptions* options)
{
    // Without loaded options the limit is 0 and the list comes out empty, unlike ShownPageLimit,
    // which then keeps the page limit.
    const int modelLimit = options && options->IsLoaded() ? options->GetOption2(kOptionPageLimit) : 0;
    std::vector<int> list;
    for (int n : kPageCandidates) {
        // The candidates rise, so the first one too large ends the list: limits of 10 and 7 give 1
        // to 5.
        if (n > modelLimit || n > pageLimit)
            break;
        list.push_back(n);
    }
    return list;
}

std::vector<int> TriggerPositionList(const CModelOptions* options)
{
    // The start differs too, so index 0 means 10 in one list and 0 in the other. An index has to
    // be read with the list it came from.
    const bool inside = options && options->IsLoaded() && options->GetOption(kOptionTriggerInside) == 0;
    std::vector<int> list;
    for (int p = inside ? 10 : 0; p <= (inside ? 90 : 100); p += 10)
        list.push_back(p);
    return list;
}

int PositionOfIndex(const std::vector<int>& list, int index)
{
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : 5;
}

int DelayTop(int ramIndex) { return ramIndex == kLargeRamIndex ? kLargeDelayBase : kDelayBase; }

int DelayLimit(int top, int post, const CModelOptions* options)
{
    int t = top;
    if (options && options->IsLoaded() && options->GetOption2(kOptionDelayLimit) < t)
        t = options->GetOption2(kOptionDelayLimit);
    // A model limit that leaves no room after post is dropped. With top 16777215 and model limit
    // 1000, post 400 gives 600, but post 1000 gives 16776215.
    if (t <= post)
        t = top;
    return t - post;
}

int PostTriggerSamples(int percent, int sampleCount)
{
    // The product is formed in 64 bits, because 100 times a depth of 33554432 does not fit an int.
    return static_cast<int>(static_cast<int64_t>(100 - percent) * sampleCount / 100);
}

int PercentToPosition(int depth, int percent)
{
    // Positions count from 0, hence the minus 1: 50 percent of 1000 samples is position 499.
    const auto x = static_cast<int64_t>(std::trunc(depth / 100.0 * percent));
    return x != 0 ? static_cast<int>(x - 1) : 0;
}

int PositionToPercent(int position, int depth)
{
    if (position <= 0 || depth <= 0)
        return 0;
    // Undoes PercentToPosition. With depth 1024, 30 percent is position 306, which gives 29.98
    // here; adding 1 and cutting returns 30. Quarter marks such as position 511 come out as 50.0
    // and must not be raised.
    double x = (position + 1) * 100.0 / depth;
    bool exact = false;
    for (double mark : {25.0, 50.0, 75.0, 100.0})
        exact = exact || std::fabs(x - mark) <= 0.1;
    if (!exact)
        x += 1;
    return static_cast<int>(x);
}

TriggerSpan SpanByPages(double length, double barT, int pages)
{
    if (pages < 2)
        return {-barT, length - barT};
    // The span is the last page, seen from the trigger: length 1000, barT 499 and 3 pages give
    // 1501 to 2501.
    const double total = length * pages;
    return {total - length - barT, total - barT};
}

namespace {

// The span of a record that ends s samples after the trigger (one more while the delay is edited).
TriggerSpan SpanAfterTrigger(double length, double s, bool editing)
{
    // The trigger still lies inside the record: length 1000 and s 500 give -499 to 501. From s =
    // length on, the start is zero or later, as 1500 gives 500 to 1500.
    if (s < length)
        return {-(length - s - 1), s + 1};
    return {s - length, editing ? s + 1 : s};
}

double PostTrigger(double length, int percent)
{
    return static_cast<double>(static_cast<int64_t>(100 - percent) * static_cast<int64_t>(length) / 100);
}

}  // namespace

TriggerSpan SpanByDelay(double length, int delay, int percent)
{
    return SpanAfterTrigger(length, delay + PostTrigger(length, percent), false);
}

TriggerSpan SpanByPosition(double length, int percent, int pages)
{
    // The same position as PercentToPosition gives, counted from 0, with 0 percent kept at 0 so
    // that it does not become -1.
    const double t = percent == 0 ? 0.0 : static_cast<double>(percent * static_cast<int64_t>(length) / 100 - 1);
    if (pages < 2)
        return {-t, length - t};
    const double total = length * pages;
    return {total - length - t, total - t};
}

TriggerSpan SpanWhileEditing(double length, double delay, int percent)
{
    return SpanAfterTrigger(length, delay + PostTrigger(length, percent), true);
}

std::string PeriodsText(double periods, double period)
{
    std::string text;
    CTimeText::TimeToText(periods * period, text);
    return text;
}

std::string SpanText(const TriggerSpan& span, int displayMode, double period)
{
    RegisterSetupStrings();
    const std::string start = plat::LoadString(kIdsStartPos);
    const std::string end = plat::LoadString(kIdsEndPos);
    // Mode 2 prints sample counts with up to three decimals; the other modes multiply by the
    // period and print times, the trigger's own zero included.
    if (displayMode == 2) {
        auto number = [](double v) {
            char buf[64];
            plat::SnprintfC(buf, sizeof buf, "%0.3f", v);
            std::string text = buf;
            CTimeText::TrimNumberText(text);
            return text;
        };
        return "T Pos = 0 , " + start + " = " + number(span.start) + " , " + end + " = " + number(span.end);
    }
    return "T Pos = " + PeriodsText(0, period) + " , " + start + " = " + PeriodsText(span.start, period) + " , " +
           end + " = " + PeriodsText(span.end, period);
}

}  // namespace velmora
