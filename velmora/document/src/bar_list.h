// The bars of a capture document: the fixed bars T, A, B, Ds and Dp, the
// automatic and user bars after them, their access rules, trigger-offset
// conversions and the zoom steps.
//
// The list is read by the views on the UI thread and written by the capture
// thread (bar T, Ds and Dp after each pass): every member locks the list's
// one guard. A caller that reads or edits several bars as one step, or keeps
// a bar pointer from GetBar, holds Lock() meanwhile.
#pragma once
#include "bar_item.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CParamClass;

class CBarList {
public:
    enum FixedBar { kTriggerBar = 0, kBarA = 1, kBarB = 2, kDataStartBar = 3, kDataStopBar = 4, kFirstUserBar = 5 };
    static constexpr uint32_t kDataBarColor = 0xFF8000;
    static constexpr double kMinZoomScale = 0.001;
    static constexpr double kMaxZoomScale = 1e9;
    // Index mode value (profile "AreaDataMode"/"IndexMode") that shows sample offsets.
    static constexpr int kIndexModeSamples = 2;

    CBarList() = default;
    CBarList(const CBarList&) = delete;
    CBarList& operator=(const CBarList&) = delete;

    // Holds the bar guard for a step over several bars (the members lock it again freely).
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock<std::recursive_mutex>(m_mutex); }

    // Number of bars.
    int GetBarCount() const;
    // The bar at an index; an index at or past the end is bar 0; NULL for a negative index or no bars.
    // The pointer stays valid while the caller holds Lock().
    CBarItem* GetBar(int index) const;
    // Position of the bar GetBar gives; 0.0 for none.
    double GetBarPositionAt(int index) const;
    // 0.0 for a negative index, else GetBarPositionAt.
    double GetBarPosition(int index) const;
    // Moves the bar GetBar gives; false for none.
    bool SetBarPositionAt(int index, double position);
    // False for a negative index; else SetBarPositionAt and true.
    bool SetBarPosition(int index, double position);
    // The whole sample a bar placed at a position stands on: the sample under it.
    static double WholeSample(double position);
    // Places a bar on the whole sample at a position (WholeSample); false as SetBarPosition.
    // Every way of placing a bar goes through here, so the windows, the read-outs, the
    // statistics and the project file all read the same number.
    bool PlaceBar(int index, double position);
    // Name of the bar GetBar gives; empty for none.
    std::string GetBarName(int index) const;
    // Colour of the bar GetBar gives; 0 for none.
    uint32_t GetBarColor(int index) const;

    // True when some bar has exactly that name.
    bool HasBarName(const std::string& name) const;
    // Name of a new bar for name index k: "A" .. "Z", then "AA" .. "ZZ" (k up to 701); empty past that.
    static std::string MakeBarName(int k);

    // A default bar (empty name, colour 0, position 0.0); NULL when allocation fails.
    static std::unique_ptr<CBarItem> NewBar();
    // Appends T, A, B, Ds and Dp at position 0; stops at the first allocation failure.
    bool CreateDefaultBars();
    // Inserts "Ds" at 0.0 and "Dp" at the record length as bars 3 and 4.
    bool CreateDataBars(double recordLength);
    // Puts bar 3 "Ds" at 0.0 and bar 4 "Dp" at the record length.
    void ResetDataBars(double recordLength);
    // Appends a bar the list then owns.
    void AppendBar(std::unique_ptr<CBarItem> bar);
    // Takes the bar at an index out of the list; NULL for an index outside the list.
    std::unique_ptr<CBarItem> RemoveBar(int index);
    // Deletes every bar.
    void DeleteAllBars();
    // The owned bars in order (for the project file's object list); hold Lock() while using them.
    std::vector<std::unique_ptr<CBarItem>>& Items() { return m_bars; }
    const std::vector<std::unique_ptr<CBarItem>>& Items() const { return m_bars; }

    // Sample position of an offset from the trigger point of the displayed run.
    double TriggerOffsetToPosition(double offset, const CParamClass& params, int64_t recordLength,
                                   int32_t memoryDepth) const;
    // Offset from the trigger point of a sample position.
    double PositionToTriggerOffset(double position, const CParamClass& params, int64_t recordLength,
                                   int32_t memoryDepth) const;
    // Whether the T bar may be drawn for the displayed record.
    static bool IsTriggerBarVisible(const CParamClass& params, int32_t memoryDepth);

    // Halves the zoom scale; refused below 0.001.
    static bool ZoomIn(CParamClass& params);
    // Doubles the zoom scale; refused above 1e9.
    static bool ZoomOut(CParamClass& params);

    // The Add Bar dialog's proposed position text for a position p0.
    std::string ProposeUserBarText(double p0, int indexMode, const CParamClass& params, int64_t recordLength,
                                   int32_t memoryDepth, double samplePeriod) const;
    // The position of a new user bar from the dialog's position text (p0 when a time text fails).
    double UserBarPosition(const std::string& text, int indexMode, double p0, const CParamClass& params,
                           int64_t recordLength, int32_t memoryDepth, double samplePeriod) const;

private:
    using Guard = std::lock_guard<std::recursive_mutex>;
    mutable std::recursive_mutex m_mutex; // the one guard of the bar list
    std::vector<std::unique_ptr<CBarItem>> m_bars;
};
