/*
 * Keeps the ordered list of bars and converts between sample positions and offsets from the
 * trigger point. The fixed bars are addressed by index, so their order in the list matters; user
 * bars follow them. Methods that touch the list lock its mutex and call each other while holding
 * it, so the mutex must let the same thread lock again. For user bars, ProposeUserBarText turns a
 * position into text and UserBarPosition turns the entered text back.
 */
#include "bar_list.h"

#include "param_class.h"
#include "time_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include "platform/c_number.h"

namespace {

struct FixedBarEntry {
    const char* name;
    uint32_t color;
};
// Indexed with kDataStartBar and kDataStopBar, so the order of entries must agree with those
// constants.
constexpr FixedBarEntry kFixedBars[] = {
    {"T", 0x0000FF}, {"A", 0x00FFFF}, {"B", 0xFFFF00}, {"Ds", CBarList::kDataBarColor}, {"Dp", CBarList::kDataBarColor},
};

std::unique_ptr<CBarItem> MakeBar(const char* name, uint32_t color, double position)
{
    std::unique_ptr<CBarItem> bar = CBarList::NewBar();
    if (bar) {
        bar->SetName(name);
        bar->SetColor(color);
        bar->SetPosition(position);
    }
    return bar;
}

// Samples after the trigger point: L x (100 - pct) / 100, integer division.
int64_t PostTrigger(int64_t length, int32_t percent) { return length * (100 - percent) / 100; }

} // namespace

bool CBarList::HasBarName(const std::string& name) const
{
    const Guard lock(m_mutex);
    for (const auto& bar : m_bars)
        if (bar && bar->GetName() == name)
            return true;
    return false;
}

// Numbers names like spreadsheet columns: 0 is "A", 25 is "Z", 26 is "AA" and 701 is "ZZ". Outside
// 0 to 701 the name is empty.
std::string CBarList::MakeBarName(int k)
{
    if (k < 0 || k > 701)
        return std::string();
    if (k < 26)
        return std::string(1, static_cast<char>('A' + k));
    return std::string(1, static_cast<char>('A' + k / 26 - 1)) + static_cast<char>('A' + k % 26);
}

int CBarList::GetBarCount() const
{
    const Guard lock(m_mutex);
    return static_cast<int>(m_bars.size());
}

void CBarList::DeleteAllBars()
{
    const Guard lock(m_mutex);
    m_bars.clear();
}

// The list keeps ownership; the pointer is good until the bar is removed or the list cleared.
CBarItem* CBarList::GetBar(int index) const
{
    const Guard lock(m_mutex);
    if (m_bars.empty() || index < 0)
        return nullptr;
    // An index past the end falls back to the trigger bar, so null means an empty list or a
    // negative index.
    if (index >= GetBarCount())
        index = kTriggerBar;
    return m_bars[static_cast<size_t>(index)].get();
}

double CBarList::GetBarPositionAt(int index) const
{
    const Guard lock(m_mutex);
    const CBarItem* bar = GetBar(index);
    return bar ? bar->GetPosition() : 0.0;
}

double CBarList::GetBarPosition(int index) const { return index < 0 ? 0.0 : GetBarPositionAt(index); }

bool CBarList::SetBarPositionAt(int index, double position)
{
    const Guard lock(m_mutex);
    CBarItem* bar = GetBar(index);
    return bar ? bar->SetPosition(position) : false;
}

bool CBarList::SetBarPosition(int index, double position)
{
    if (index < 0)
        return false;
    SetBarPositionAt(index, position);
    return true;
}

// Rounds towards minus infinity, so 12.9 gives 12 and -0.5 gives -1.
double CBarList::WholeSample(double position) { return std::floor(position); }

bool CBarList::PlaceBar(int index, double position) { return SetBarPosition(index, WholeSample(position)); }

std::string CBarList::GetBarName(int index) const
{
    const Guard lock(m_mutex);
    const CBarItem* bar = GetBar(index);
    return bar ? bar->GetName() : std::string();
}

uint32_t CBarList::GetBarColor(int index) const
{
    const Guard lock(m_mutex);
    const CBarItem* bar = GetBar(index);
    return bar ? bar->GetColor() : 0;
}

// The nothrow form returns null when memory runs out, which the creating methods report as false.
std::unique_ptr<CBarItem> CBarList::NewBar() { return std::unique_ptr<CBarItem>(new (std::nothrow) CBarItem); }

// Appends without clearing first, so the list must be empty for the bars to land on their fixed
// indexes.
bool CBarList::CreateDefaultBars()
{
    const Guard lock(m_mutex);
    for (const auto& fixed : kFixedBars) {
        std::unique_ptr<CBarItem> bar = MakeBar(fixed.name, fixed.color, 0.0);
        if (!bar)
            return false;
        m_bars.push_back(std::move(bar));
    }
    return true;
}

// Inserts the two data bars into a list that lacks them; bars at or behind those places move back.
// The start bar goes in first because the index of the stop bar already counts it.
bool CBarList::CreateDataBars(double recordLength)
{
    const Guard lock(m_mutex);
    const FixedBarEntry& start = kFixedBars[kDataStartBar];
    const FixedBarEntry& stop = kFixedBars[kDataStopBar];
    const struct {
        const FixedBarEntry& fixed;
        double position;
        int index;
    } bars[] = {{start, 0.0, kDataStartBar}, {stop, recordLength, kDataStopBar}};
    for (const auto& b : bars) {
        std::unique_ptr<CBarItem> bar = MakeBar(b.fixed.name, b.fixed.color, b.position);
        if (!bar)
            return false;
        // A list shorter than the wanted index gets the bar at its end.
        const size_t at = std::min(static_cast<size_t>(b.index), m_bars.size());
        m_bars.insert(m_bars.begin() + static_cast<std::ptrdiff_t>(at), std::move(bar));
    }
    return true;
}

void CBarList::ResetDataBars(double recordLength)
{
    const Guard lock(m_mutex);
    if (m_bars.size() <= kDataStartBar)
        return;
    // The name check protects a list without data bars, where another bar may stand at this index.
    if (m_bars[kDataStartBar]->GetName() == kFixedBars[kDataStartBar].name)
        m_bars[kDataStartBar]->SetPosition(0.0);
    if (m_bars.size() > kDataStopBar && m_bars[kDataStopBar]->GetName() == kFixedBars[kDataStopBar].name)
        m_bars[kDataStopBar]->SetPosition(recordLength);
}

void CBarList::AppendBar(std::unique_ptr<CBarItem> bar)
{
    const Guard lock(m_mutex);
    if (bar)
        m_bars.push_back(std::move(bar));
}

// Hands ownership to the caller and moves later bars down by one index. Unlike GetBar, an index
// past the end gives null instead of the trigger bar.
std::unique_ptr<CBarItem> CBarList::RemoveBar(int index)
{
    const Guard lock(m_mutex);
    if (index < 0 || index >= GetBarCount())
        return nullptr;
    std::unique_ptr<CBarItem> bar = std::move(m_bars[static_cast<size_t>(index)]);
    m_bars.erase(m_bars.begin() + index);
    return bar;
}

// Turns an offset from the trigger point into a position in the record, by trigger page or by
// trigger delay.
double CBarList::TriggerOffsetToPosition(double offset, const CParamClass& params, int64_t recordLength,
                                         int32_t memoryDepth) const
{
    const double t = GetBarPositionAt(kTriggerBar);
    const int64_t pages = params.GetRunTriggerPage();
    if (params.IsRunTriggerPageMode()) {
        // Each page after the first shifts the record by its length: with length 1000, page 3, T
        // at 200 and offset 2100 the position is 2100 + 200 - 2000 = 300.
        if (pages > 1)
            return offset + std::trunc(t) - static_cast<double>(recordLength * (pages - 1));
        return offset + t;
    }
    const int64_t g = params.GetRunTriggerDelay() + PostTrigger(recordLength, params.GetTriggerPercent());
    // g is the number of samples from the trigger to the end of the capture. Below the memory
    // depth the trigger is still inside and T is the reference. With depth 1000 and g 1200 it lies
    // 200 samples before the start, so offset 250 becomes position 50.
    if (g < memoryDepth)
        return offset + t;
    return offset - static_cast<double>(g - memoryDepth);
}

double CBarList::PositionToTriggerOffset(double position, const CParamClass& params, int64_t recordLength,
                                         int32_t memoryDepth) const
{
    const double t = GetBarPositionAt(kTriggerBar);
    const int64_t pages = params.GetRunTriggerPage();
    if (params.IsRunTriggerPageMode()) {
        // Undoes the page shift: position 300 with T at 200, length 1000 and page 3 gives 100 +
        // 2000 = 2100.
        if (pages > 1)
            return (position - t) + static_cast<double>(recordLength * pages - recordLength);
        return position - t;
    }
    // the trigger point is taken as L - G - 1 here, not from the T bar
    const int64_t g = params.GetRunTriggerDelay() + PostTrigger(recordLength, params.GetTriggerPercent());
    // With length 1000 and g 500 the trigger point is 499, so position 600 gives 101. With g 1200
    // it precedes the record, and position 50 gives 250.
    if (g < recordLength)
        return position - static_cast<double>(recordLength - g - 1);
    return position + static_cast<double>(g - recordLength);
}

// In page mode the trigger lies in the record just for pages below 2. Otherwise, with depth 1000
// and 50 percent, a delay of 499 still shows the bar and 500 does not.
bool CBarList::IsTriggerBarVisible(const CParamClass& params, int32_t memoryDepth)
{
    if (params.IsTriggerPageMode())
        return params.GetTriggerPageInEffect() < 2;
    return PostTrigger(memoryDepth, params.GetTriggerPercent()) + params.GetTriggerDelay() < memoryDepth;
}

// Halves the scale; below the minimum it returns false and leaves both the current and the
// previous scale alone.
bool CBarList::ZoomIn(CParamClass& params)
{
    const double scale = params.GetZoomScale() / 2.0;
    if (scale < kMinZoomScale)
        return false;
    // The old scale must be saved before SetZoomScale overwrites it.
    params.SetPreviousZoomScale(params.GetZoomScale());
    params.SetZoomScale(scale);
    return true;
}

bool CBarList::ZoomOut(CParamClass& params)
{
    const double scale = params.GetZoomScale() * 2.0;
    if (scale > kMaxZoomScale)
        return false;
    params.SetPreviousZoomScale(params.GetZoomScale());
    params.SetZoomScale(scale);
    return true;
}

std::string CBarList::ProposeUserBarText(double p0, int indexMode, const CParamClass& params, int64_t recordLength,
                                         int32_t memoryDepth, double samplePeriod) const
{
    const double offset = PositionToTriggerOffset(p0, params, recordLength, memoryDepth);
    std::string text;
    if (indexMode == kIndexModeSamples) {
        // The largest double needs 309 digits before the point, which fits here along with sign,
        // decimals and terminator.
        char buffer[400];
        plat::SnprintfC(buffer, sizeof buffer, "%.3f", offset);
        text = buffer;
        CTimeText::TrimNumberText(text);
    } else {
        CTimeText::TimeToText(offset * samplePeriod, text);
    }
    return text;
}

// Reads the text in the same index mode as ProposeUserBarText wrote it. The result may be
// fractional; PlaceBar is what rounds it to a whole sample.
double CBarList::UserBarPosition(const std::string& text, int indexMode, double p0, const CParamClass& params,
                                 int64_t recordLength, int32_t memoryDepth, double samplePeriod) const
{
    if (indexMode == kIndexModeSamples)
        return TriggerOffsetToPosition(plat::AtofC(text.c_str()), params, recordLength, memoryDepth);
    double seconds = 0.0;
    // Text that is no valid time leaves the bar at its proposed position p0.
    if (!CTimeText::TextToTime(text, seconds))
        return p0;
    return TriggerOffsetToPosition(CTimeText::TimeToSamples(seconds, samplePeriod), params, recordLength,
                                   memoryDepth);
}
