/*
 * Chooses which rows and bars of the compared captures can be contrasted, turns the engine's
 * difference lists into PASS/FAIL lines, and moves the two waveform views together.
 * ContrastCandidateRows and ContrastBarNames read the documents and feed CContrastSetup;
 * BuildContrastResults reads the engine after a run, and its lines feed CContrastResultTable.
 * Documents and rows are borrowed pointers, so a document must leave through RemoveDoc before it
 * is destroyed. Indexed reads outside a list give a default, and indexed writes there do nothing.
 */
#include "contrast_records.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "capture_host.h"
#include "contrast_engine.h"
#include "velmora_doc.h"
#include "view_hints.h"
#include "view_item.h"

namespace velmora {

namespace {

// Null for a null document and also for a view that does not implement IWaveViewOps, so callers
// need only test the result.
IWaveViewOps* WaveOps(const CVelmoraDoc* doc)
{
    return doc ? dynamic_cast<IWaveViewOps*>(doc->GetWaveView()) : nullptr;
}

// Callers that pass nullptr or "" as the fallback must name T, because deducing it from both the
// vector and that argument would conflict.
template <class T>
T ItemOr(const std::vector<T>& v, int i, T none)
{
    return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)] : none;
}

template <class T>
void SetItem(std::vector<T>& v, int i, const T& value)
{
    if (i >= 0 && i < static_cast<int>(v.size()))
        v[static_cast<size_t>(i)] = value;
}

}  // namespace

std::string ContrastPinName(int dataChannel)
{
    if (dataChannel < 0 || dataChannel >= CContrastEngine::kChannels)
        return std::string();
    // Eight pins share a letter: channel 37 gives 37 / 8 = 4, so 'E', and 37 % 8 = 5, which makes
    // "E5".
    return std::string(1, static_cast<char>('A' + dataChannel / 8)) + std::to_string(dataChannel % 8);
}

std::string ContrastRowLabel(const CViewItem& row)
{
    return std::string(row.GetName()) + "[" + ContrastPinName(row.GetDataChannel()) + "]";
}

int ContrastFailCount(int entries)
{
    // The entries 0, 120, 150 give (3 - 1) / 2 = 1 differing stretch, from 120 to 150. With just
    // 0, 120 the record ends while still differing; 1 / 2 is 0, so the even count adds that open
    // stretch. Pass at least 1, since zero entries would also yield 1.
    return (entries - 1) / 2 + (entries % 2 == 0 ? 1 : 0);
}

std::vector<ContrastResultLine> BuildContrastResults(const CContrastEngine& engine,
                                                     const std::function<bool(const CViewItem&)>& listed)
{
    std::vector<ContrastResultLine> lines;
    for (int i = 0; i < engine.GetChannelCount(); ++i) {
        const CViewItem* row = engine.GetChannelAt(i);
        if (!row || !row->m_bContrast || (listed && !listed(*row)))
            continue;
        // The lists are looked up by data channel, not by the row's place i. Fewer than two
        // entries hold no differing stretch, so an empty list reads as PASS just like the single
        // entry 0.
        const int n = engine.GetDiffCount(row->GetDataChannel());
        ContrastResultLine line;
        line.row = row;
        line.text = ContrastRowLabel(*row) + " ............ " + (n < 2 ? "PASS" : "FAIL");
        if (n >= 2) {
            char count[16];
            std::snprintf(count, sizeof count, "%d", ContrastFailCount(n));
            line.count = count;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<CViewItem*> ContrastCandidateRows(const CVelmoraDoc& basic, const CVelmoraDoc& contrast, int limit)
{
    // Bus rows are passed over, so a bus in the contrast document cannot stand in for a missing
    // channel.
    auto hasChannel = [&contrast](int c) {
        for (int i = 0; i < contrast.GetViewItemCount(); ++i) {
            const CViewItem* r = contrast.GetViewItem(i);
            if (r && !r->IsBus() && r->GetDataChannel() == c)
                return true;
        }
        return false;
    };
    std::vector<CViewItem*> rows;
    const int count = std::min(basic.GetChannelCount(), contrast.GetChannelCount());
    for (int i = 0; i < basic.GetViewItemCount(); ++i) {
        CViewItem* r = basic.GetViewItem(i);
        // The limit tests the row's channel number, while the checks after it test the data
        // channel, which is what pairs the two documents.
        if (!r || r->IsBus() || r->GetChannel() < 0 || r->GetChannel() >= limit)
            continue;
        const int c = r->GetDataChannel();
        if (c < 0 || c >= count || c >= CContrastEngine::kChannels || !hasChannel(c))
            continue;
        rows.push_back(r);
    }
    return rows;
}

std::vector<std::string> ContrastBarNames(const CVelmoraDoc& basic)
{
    const CBarList& bars = basic.GetBars();
    // Held until the return, so that the Ds and Dp positions, the count and the names are read
    // under one lock.
    auto lock = bars.Lock();
    const double ds = bars.GetBarPosition(CBarList::kDataStartBar);
    const double dp = bars.GetBarPosition(CBarList::kDataStopBar);
    std::vector<std::string> names;
    for (int i = 0; i < bars.GetBarCount(); ++i) {
        const double p = bars.GetBarPositionAt(i);
        if (p >= ds && p <= dp)
            names.push_back(bars.GetBarName(i));
    }
    return names;
}

// ---- CContrastDocList ----

bool CContrastDocList::RemoveDoc(CVelmoraDoc* doc)
{
    const auto it = std::find(m_docs.begin(), m_docs.end(), doc);
    if (it == m_docs.end())
        return false;
    // A contrast needs both documents, so losing either ends the pair. The begin mode, the
    // tolerance and a pending move-once request survive.
    if (doc == m_basic || doc == m_contrast) {
        m_basic = nullptr;
        m_contrast = nullptr;
        m_active = m_tile = m_sync = m_showDiffs = false;
        m_diffsShown = 0;
    }
    m_docs.erase(it);
    return true;
}

CVelmoraDoc* CContrastDocList::GetDocAt(int index) const
{
    return ItemOr<CVelmoraDoc*>(m_docs, index, nullptr);
}

int CContrastDocList::IndexOf(const CVelmoraDoc* doc) const
{
    const auto it = std::find(m_docs.begin(), m_docs.end(), doc);
    return it == m_docs.end() ? -1 : static_cast<int>(it - m_docs.begin());
}

// The sample position that counts as the beginning of a document: its trigger bar in mode 1,
// GetUnknowSize() in mode 2 when the trigger page is 1, and otherwise 0.
int CContrastDocList::BeginOffset(const CVelmoraDoc& doc) const
{
    if (m_beginMode == 1)
        return static_cast<int>(doc.GetBarPos(CBarList::kTriggerBar));
    if (m_beginMode == 2)
        return doc.GetParam().GetTriggerPage() == 1 ? doc.GetUnknowSize() : 0;
    return 0;
}

bool CContrastDocList::MoveBothViews(double p, double z)
{
    IWaveViewOps* basicView = WaveOps(m_basic);
    IWaveViewOps* contrastView = WaveOps(m_contrast);
    // Leaving here keeps a move-once request pending, because it is cleared only after both views
    // have moved.
    if (!basicView || !contrastView || !(m_sync || m_moveOnce))
        return false;
    contrastView->ScrollToPosition(p, 2);
    m_contrast->GetParam().SetZoomScale(z);
    m_contrast->UpdateAllViews(nullptr, HintZoomChanged);
    const int dc = BeginOffset(*m_contrast);
    const int db = BeginOffset(*m_basic);
    // Keeps the same distance from each document's beginning. With beginnings at 1000 (contrast)
    // and 400 (basic), p = 1250.7 gives 400 + trunc(250.7) = 650.
    basicView->ScrollToPosition(db + std::trunc(p - dc), 2);
    m_basic->GetParam().SetZoomScale(z);
    m_basic->UpdateAllViews(nullptr, HintZoomChanged);
    m_moveOnce = false;
    return true;
}

bool CContrastDocList::SyncPartnerView(CVelmoraDoc* moved, bool force)
{
    if (!m_basic || !m_contrast || !(m_sync || force))
        return false;
    IWaveViewOps* basicView = WaveOps(m_basic);
    IWaveViewOps* contrastView = WaveOps(m_contrast);
    if (!basicView || !contrastView || (moved != m_basic && moved != m_contrast))
        return false;
    CVelmoraDoc* partner = moved == m_basic ? m_contrast : m_basic;
    IWaveViewOps* from = moved == m_basic ? basicView : contrastView;
    IWaveViewOps* to = moved == m_basic ? contrastView : basicView;
    // The centre is carried over as the same sample position, less its fraction (812.6 becomes
    // 812), without the begin offsets that MoveBothViews applies.
    to->ScrollToPosition(std::trunc(from->GetCenterPosition()), 0);
    partner->GetParam().SetZoomScale(moved->GetParam().GetZoomScale());
    partner->UpdateAllViews(nullptr, HintZoomChanged);
    return true;
}

// ---- CContrastSetup ----

CContrastSetup::CContrastSetup()
{
    CopyBarName(m_startBar, "Ds");
    CopyBarName(m_endBar, "Dp");
}

void CContrastSetup::CopyBarName(std::array<char, kBarNameSize>& field, const std::string& name)
{
    // Zeroing the whole field first clears the rest of a longer earlier name and leaves the last
    // byte as terminator, which the getters rely on when they read the field as a C string.
    field.fill(0);
    const size_t n = std::min(name.size(), kBarNameSize - 1);
    std::copy_n(name.begin(), n, field.begin());
}

std::string CContrastSetup::GetDocTitle(int i) const { return ItemOr<std::string>(m_titles, i, ""); }
void CContrastSetup::SetDocTitle(int i, const std::string& t) { SetItem(m_titles, i, t); }
uint8_t CContrastSetup::GetChannelFlag(int i) const { return ItemOr<uint8_t>(m_flags, i, 0); }
void CContrastSetup::SetChannelFlag(int i, uint8_t f) { SetItem(m_flags, i, f); }
std::string CContrastSetup::GetChannelName(int i) const { return ItemOr<std::string>(m_names, i, ""); }
void CContrastSetup::SetChannelName(int i, const std::string& n) { SetItem(m_names, i, n); }
std::string CContrastSetup::GetBarName(int i) const { return ItemOr<std::string>(m_bars, i, ""); }

void CContrastSetup::FillChannelsAndBars(const CContrastDocList& list)
{
    // Cleared before the pair is checked, so a missing document leaves empty lists rather than
    // those of an earlier pair.
    ClearChannelFlags();
    ClearChannelNames();
    ClearBarNames();
    const CVelmoraDoc* basic = list.GetBasicDoc();
    const CVelmoraDoc* contrast = list.GetContrastDoc();
    if (!basic || !contrast)
        return;
    // INT_MAX lifts the default limit of 32, so rows of the stacked units are included. Flag and
    // name are added together, so one index describes the same row in both lists.
    for (const CViewItem* row : ContrastCandidateRows(*basic, *contrast, INT_MAX)) {
        AddChannelFlag(row->m_bContrast);
        AddChannelName(ContrastRowLabel(*row));
    }
    for (const std::string& name : ContrastBarNames(*basic))
        AddBarName(name);
}

// ---- CContrastResultTable ----

std::string CContrastResultTable::GetResult(int i) const { return ItemOr<std::string>(m_results, i, ""); }
std::string CContrastResultTable::GetCount(int i) const { return ItemOr<std::string>(m_counts, i, ""); }
void CContrastResultTable::SetResult(int i, const std::string& r) { SetItem(m_results, i, r); }
void CContrastResultTable::SetCount(int i, const std::string& c) { SetItem(m_counts, i, c); }

void CContrastResultTable::RemoveResult(int i)
{
    if (i >= 0 && i < GetResultCount())
        m_results.erase(m_results.begin() + i);
}

// Adds a count for each line, even the empty one of a PASS, so that result i and count i belong
// together. The status is left as it was.
void CContrastResultTable::Fill(const std::vector<ContrastResultLine>& lines)
{
    ClearResults();
    ClearCounts();
    for (const ContrastResultLine& line : lines) {
        AddResult(line.text);
        AddCount(line.count);
    }
}

}  // namespace velmora
