// What the data contrast keeps beside its engine: the list of open capture
// documents with the two compared ones and the display options, and the two
// records handed to the optional header module (the set-up and the results).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

class CContrastEngine;
class CVelmoraDoc;
class CViewItem;

// Pin name of a data channel: "A0".."D7" for the first unit's 32 channels, "E0".."P7" for
// those of the stacked units after it; empty outside 0..127.
std::string ContrastPinName(int dataChannel);
// A row as the contrast lists it: name, "[", pin name, "]".
std::string ContrastRowLabel(const CViewItem& row);
// The number of differing stretches of a list with n entries: (n - 1) / 2, plus 1 for an even n.
int ContrastFailCount(int entries);

// One PASS/FAIL line of a marked chosen row and its count (empty for PASS).
struct ContrastResultLine {
    const CViewItem* row = nullptr;
    std::string text;
    std::string count;
};
// The lines of every chosen row that carries its contrast mark and that `listed` accepts
// (null: every row), in the engine's order; rows are keyed on their data channel.
std::vector<ContrastResultLine> BuildContrastResults(const CContrastEngine& engine,
                                                     const std::function<bool(const CViewItem&)>& listed = nullptr);

// The documents a contrast chooses from, the pair and the display options.
class CContrastDocList {
public:
    virtual ~CContrastDocList() = default;

    void AddDoc(CVelmoraDoc* doc) { m_docs.push_back(doc); }
    // Removes a document; when it is one of the pair both become null and the options go off.
    bool RemoveDoc(CVelmoraDoc* doc);
    int GetDocCount() const { return static_cast<int>(m_docs.size()); }
    CVelmoraDoc* GetDocAt(int index) const;
    int IndexOf(const CVelmoraDoc* doc) const;

    void SetBasicDoc(CVelmoraDoc* doc) { m_basic = doc; }
    CVelmoraDoc* GetBasicDoc() const { return m_basic; }
    void SetContrastDoc(CVelmoraDoc* doc) { m_contrast = doc; }
    CVelmoraDoc* GetContrastDoc() const { return m_contrast; }
    bool IsContrastActive() const { return m_active != 0; }
    void SetContrastActive(bool on) { m_active = on; }
    bool IsTileHorizontal() const { return m_tile != 0; }
    void SetTileHorizontal(bool on) { m_tile = on; }
    bool IsSyncScroll() const { return m_sync != 0; }
    void SetSyncScroll(bool on) { m_sync = on; }
    bool IsShowDifferences() const { return m_showDiffs != 0; }
    void SetShowDifferences(bool on) { m_showDiffs = on; }
    int GetBeginMode() const { return m_beginMode; }
    void SetBeginMode(int mode) { m_beginMode = mode; }
    bool AreDiffsShown() const { return m_diffsShown != 0; }
    void SetDiffsShown(bool on) { m_diffsShown = on ? 1 : 0; }
    int GetTolerance() const { return m_tolerance; }
    void SetTolerance(int t) { m_tolerance = t; }
    // Lets the next MoveBothViews move the views with synchronised scrolling off.
    void RequestMoveOnce() { m_moveOnce = true; }
    bool IsMoveOnceRequested() const { return m_moveOnce; }

    // The contrast document's waveform centred at p, the basic one's at the aligned position,
    // both at zoom z; false when it moves nothing.
    bool MoveBothViews(double p, double z);
    // The other compared document's waveform takes the moved one's centre and zoom.
    bool SyncPartnerView(CVelmoraDoc* moved, bool force);

private:
    int BeginOffset(const CVelmoraDoc& doc) const;

    std::vector<CVelmoraDoc*> m_docs;
    CVelmoraDoc* m_basic = nullptr;
    CVelmoraDoc* m_contrast = nullptr;
    bool m_active = false;
    bool m_tile = false;
    bool m_sync = false;
    bool m_showDiffs = false;
    int m_beginMode = 1;
    int m_diffsShown = 0;
    int m_tolerance = 0;
    bool m_moveOnce = false;
};

// The set-up the header module reads: titles, chosen channels, bar names and options.
class CContrastSetup {
public:
    static constexpr size_t kBarNameSize = 20;  // the terminator included

    CContrastSetup();
    virtual ~CContrastSetup() = default;

    void AddDocTitle(const std::string& t) { m_titles.push_back(t); }
    void ClearDocTitles() { m_titles.clear(); }
    int GetDocTitleCount() const { return static_cast<int>(m_titles.size()); }
    std::string GetDocTitle(int i) const;
    void SetDocTitle(int i, const std::string& t);

    void AddChannelFlag(uint8_t f) { m_flags.push_back(f); }
    void ClearChannelFlags() { m_flags.clear(); }
    int GetChannelFlagCount() const { return static_cast<int>(m_flags.size()); }
    uint8_t GetChannelFlag(int i) const;
    void SetChannelFlag(int i, uint8_t f);

    void AddChannelName(const std::string& n) { m_names.push_back(n); }
    void ClearChannelNames() { m_names.clear(); }
    int GetChannelNameCount() const { return static_cast<int>(m_names.size()); }
    std::string GetChannelName(int i) const;
    void SetChannelName(int i, const std::string& n);

    void AddBarName(const std::string& n) { m_bars.push_back(n); }
    void ClearBarNames() { m_bars.clear(); }
    int GetBarNameCount() const { return static_cast<int>(m_bars.size()); }
    std::string GetBarName(int i) const;

    // The 20-character fields: a longer name is cut to 19 characters and the terminator.
    std::string GetStartBarName() const { return m_startBar.data(); }
    void SetStartBarName(const std::string& name) { CopyBarName(m_startBar, name); }
    std::string GetEndBarName() const { return m_endBar.data(); }
    void SetEndBarName(const std::string& name) { CopyBarName(m_endBar, name); }
    const std::array<char, kBarNameSize>& StartBarField() const { return m_startBar; }
    const std::array<char, kBarNameSize>& EndBarField() const { return m_endBar; }

    // Fills titles, channels and bar names from the document list (titles by `title`).
    template <class Title>
    void Fill(const CContrastDocList& list, Title title);

    uint8_t m_active = 0;
    int32_t m_reserved[2] = {0, 0};
    uint8_t m_beginAtTBar = 1;
    uint8_t m_syncScroll = 0;
    uint8_t m_showDifferences = 0;
    uint8_t m_tileHorizontal = 0;
    int32_t m_language = 3;
    int32_t m_tolerance = 0;
    uint8_t m_rerunAfterCapture = 1;

private:
    static void CopyBarName(std::array<char, kBarNameSize>& field, const std::string& name);
    void FillChannelsAndBars(const CContrastDocList& list);

    std::vector<std::string> m_titles;
    std::vector<uint8_t> m_flags;
    std::vector<std::string> m_names;
    std::vector<std::string> m_bars;
    std::array<char, kBarNameSize> m_startBar{};
    std::array<char, kBarNameSize> m_endBar{};
};

// The PASS/FAIL lines and counts the header module reads after a run.
class CContrastResultTable {
public:
    virtual ~CContrastResultTable() = default;
    void AddResult(const std::string& r) { m_results.push_back(r); }
    void AddCount(const std::string& c) { m_counts.push_back(c); }
    void ClearResults() { m_results.clear(); }
    void ClearCounts() { m_counts.clear(); }
    int GetResultCount() const { return static_cast<int>(m_results.size()); }
    std::string GetResult(int i) const;
    std::string GetCount(int i) const;
    void SetResult(int i, const std::string& r);
    void SetCount(int i, const std::string& c);
    void RemoveResult(int i);
    void SetStatus(int32_t s) { m_status = s; }
    int32_t GetStatus() const { return m_status; }
    // Replaces lines and counts with the engine's results.
    void Fill(const std::vector<ContrastResultLine>& lines);

private:
    std::vector<std::string> m_results;
    std::vector<std::string> m_counts;
    int32_t m_status = 0;
};

// The channel rows of the basic document that the contrast document also has (same data
// channel, below both documents' channel counts and `limit` as a channel number), in row order.
std::vector<CViewItem*> ContrastCandidateRows(const CVelmoraDoc& basic, const CVelmoraDoc& contrast, int limit = 32);
// Names of the basic document's bars within [Ds, Dp], both ends included, in bar order.
std::vector<std::string> ContrastBarNames(const CVelmoraDoc& basic);

// ---- templates ----

template <class Title>
void CContrastSetup::Fill(const CContrastDocList& list, Title title)
{
    ClearDocTitles();
    for (int i = 0; i < list.GetDocCount(); ++i)
        AddDocTitle(title(*list.GetDocAt(i)));
    FillChannelsAndBars(list);
}

}  // namespace velmora
