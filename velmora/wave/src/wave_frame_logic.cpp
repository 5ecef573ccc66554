/*
 * Decides which row and trigger commands apply to the document's selected row, and carries them
 * out on its list of view items. The Can functions only read state, while the edits check little
 * more than that a row is selected, so a caller asks the matching Can function first. An edit
 * changes the list, then stores the selection, then notifies the views with a hint. A bus id of -1
 * marks a free row, any other value a member of a bus, and the moves use this to keep a bus and
 * its members together. The zoom table and the edge search stand apart and leave the document
 * unchanged.
 */
#include "project_file.h"
#include "tree_doc_ops.h"
#include "velmora_doc.h"
#include "wave_frame_commands.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace velmora::waveframe {

namespace {

// The selected index can be -1 or past the end, so it is checked here; callers take null as no
// selection.
CViewItem* Selected(const CVelmoraDoc& doc)
{
    const int s = doc.GetSelectedRow();
    return s >= 0 && s < doc.GetViewItemCount() ? doc.GetViewItem(s) : nullptr;
}

bool IsFree(const CViewItem* r)
{
    return r && r->GetBusId() == -1;
}

bool IsMember(const CViewItem* r)
{
    return r && r->GetBusId() != -1;
}

bool Shown(const CViewItem* r)
{
    return r && r->IsShown();
}

// The selection is stored before the views are told, and the row change is announced before the
// selection change, so a view rebuilds its rows before it looks up the selected one.
void AfterMove(CVelmoraDoc& doc, int selection)
{
    doc.SetSelectedRow(selection);
    doc.UpdateAllViews(nullptr, HintRowsChanged);
    doc.UpdateAllViews(nullptr, HintSelectionChanged);
}

// Ascending scales, addressed by index: entry 0 is 0.001, entry 10 is 1 and entry 27 is 1e9. The
// order must match the entries of the zoom list.
constexpr double kZoomTable[28] = {0.001, 0.005, 0.01, 0.02,  0.05,   0.1,    0.125,   0.2,    0.25,    0.5,
                                   1,     2,     4,    10,    20,     50,     100,     500,    1000,    5000,
                                   10000, 50000, 1e5,  5e5,   1e6,    1e7,    1e8,     1e9};

}  // namespace

bool IsEditLocked(const CVelmoraDoc& doc)
{
    return doc.m_bRunning.load() || doc.IsSearchDialogOpen();
}

bool CanExpand(const CVelmoraDoc& doc)
{
    const CViewItem* r = Selected(doc);
    return !IsEditLocked(doc) && r && r->IsBus() && !r->IsExpanded();
}

bool CanCollapse(const CVelmoraDoc& doc)
{
    const CViewItem* r = Selected(doc);
    return !IsEditLocked(doc) && r && r->IsBus() && r->IsExpanded();
}

// Only a shown, free channel row can be hidden, and only while its trigger condition is 0, so a
// row that takes part in the trigger stays visible.
bool CanHide(const CVelmoraDoc& doc)
{
    const CViewItem* r = Selected(doc);
    return !IsEditLocked(doc) && !doc.IsMultiRowSelection() && r && !r->IsBus() && r->GetBusId() == -1 &&
           r->GetTriggerCondition() == 0 && r->IsShown();
}

bool CanShowAll(const CVelmoraDoc& doc)
{
    if (IsEditLocked(doc))
        return false;
    for (int i = 0; i < doc.GetViewItemCount(); ++i)
        if (const CViewItem* r = doc.GetViewItem(i); r && !r->IsShown() && !r->IsBus() && r->GetBusId() == -1)
            return true;
    return false;
}

bool CanGroup(const CVelmoraDoc& doc)
{
    const CViewItem* r = Selected(doc);
    return !IsEditLocked(doc) && !treeops::AllRowsHidden(doc) && r && !r->IsBus() && r->GetBusId() == -1;
}

bool CanUngroup(const CVelmoraDoc& doc)
{
    const CViewItem* r = Selected(doc);
    return !IsEditLocked(doc) && r && (r->IsBus() || IsMember(r));
}

// Needs a shown row somewhere above; hidden rows in between are skipped, since the move jumps over
// them too.
bool CanMoveUp(const CVelmoraDoc& doc)
{
    const int s = doc.GetSelectedRow();
    const CViewItem* r = Selected(doc);
    if (!r || s <= 0 || doc.IsMultiRowSelection() || IsEditLocked(doc) || !r->IsShown())
        return false;
    for (int i = s - 1; i >= 0; --i) {
        const CViewItem* above = doc.GetViewItem(i);
        if (!above)
            break;
        if (above->IsShown())
            return true;
    }
    return false;
}

bool CanMoveDown(const CVelmoraDoc& doc)
{
    const int s = doc.GetSelectedRow();
    const int n = doc.GetViewItemCount();
    const CViewItem* r = Selected(doc);
    if (!r || s >= n - 1 || IsEditLocked(doc) || doc.IsMultiRowSelection() || !r->IsShown())
        return false;
    bool below = false;
    for (int i = s + 1; i < n && !below; ++i)
        below = Shown(doc.GetViewItem(i));
    if (!below)
        return false;
    // A bus moves with its members, so there must be a row behind the last of them. With 6 rows, a
    // bus at row 2 with 3 members gives 2 + 3 = 5, which is not below 5, so it already fills the
    // end of the list.
    return !r->IsBus() || s + doc.GetChildItemCount(r) < n - 1;
}

bool CanRename(const CVelmoraDoc& doc)
{
    const CViewItem* r = Selected(doc);
    return !IsEditLocked(doc) && !doc.IsMultiRowSelection() && r && r->IsShown();
}

bool CanColor(const CVelmoraDoc& doc)
{
    const CViewItem* r = Selected(doc);
    return r && !doc.IsMultiRowSelection() && !doc.m_bRunning.load() && r->IsShown();
}

bool CanSetTrigger(const CVelmoraDoc& doc, bool edge)
{
    const CViewItem* r = Selected(doc);
    bool on = r && !doc.m_bRunning.load() && !r->IsBus();
    if (!r)
        return on;
    // The later rule wins, as each one sets the state again.
    if (doc.GetParam().IsTriggerModuleActive()) {
        if (r->GetDataChannel() == doc.GetTriggerModuleInChannel())
            on = false;
        if (edge)
            on = false;
    }
    // Stacking replaces the result of the trigger module rules instead of adding to it: in mode 1
    // each channel but the sync channel is allowed, in another mode none is.
    const CStackedUnits& stack = doc.GetParam().GetStackedUnits();
    if (stack.m_bEnabled)
        on = stack.m_nMode == 1 && r->GetDataChannel() != stack.m_nSyncChannel;
    return on;
}

bool Hide(CVelmoraDoc& doc)
{
    CViewItem* r = Selected(doc);
    if (!r)
        return false;
    // Taken before the selection changes below, because the hint must name the row that was
    // hidden.
    const int hidden = doc.GetSelectedRow();
    r->SetShown(0);
    // The hidden row can't stay selected. The first shown row takes over as selected and as
    // current row, or -1 when no row is left to show.
    const int first = doc.GetShownItemCount() <= 0 ? -1 : doc.FindFirstShownRow();
    doc.SetSelectedRow(first);
    doc.SetCurrentRow(first);
    CViewHint hint{hidden, 0};
    doc.UpdateAllViews(nullptr, HintRowHidden, &hint);
    return true;
}

bool ShowAll(CVelmoraDoc& doc)
{
    for (int i = 0; i < doc.GetViewItemCount(); ++i)
        if (CViewItem* r = doc.GetViewItem(i); r && !r->IsShown())
            r->SetShown(1);
    doc.SetCurrentRow(0);
    doc.SetSelectedRow(0);
    doc.UpdateAllViews(nullptr, HintRowsReshown);
    return true;
}

bool Expand(CVelmoraDoc& doc)
{
    const int s = doc.GetSelectedRow();
    if (!Selected(doc))
        return false;
    doc.ExpandGroup(s);
    CViewHint hint{s, 0};
    doc.UpdateAllViews(nullptr, HintBusExpanded, &hint);
    return true;
}

bool Collapse(CVelmoraDoc& doc)
{
    const int s = doc.GetSelectedRow();
    const CViewItem* bus = Selected(doc);
    if (!bus)
        return false;
    // The id is read before the collapse changes the rows, as it is needed afterwards to recognise
    // members of this bus.
    const int32_t id = bus->GetId();
    doc.CollapseGroup(s);
    // If the selection now sits on a member of the collapsed bus, it goes back to the bus row
    // itself.
    if (const CViewItem* now = Selected(doc); now && now->GetBusId() == id)
        doc.SetSelectedRow(s);
    CViewHint hint{s, 0};
    doc.UpdateAllViews(nullptr, HintBusCollapsed, &hint);
    return true;
}

// Works in two ways. A free row looks for the nearest shown free row above, passing over members
// and hidden rows, and is inserted at that row's index. With a bus at 0, members at 1 and 2 and a
// channel at 3, the channel goes to 0 and the whole bus moves down. A member looks only for the
// nearest shown row above, inside its bus.
bool MoveUp(CVelmoraDoc& doc)
{
    const int s = doc.GetSelectedRow();
    CViewItem* r = Selected(doc);
    if (!r)
        return false;
    if (IsFree(r)) {
        int p = s - 1;
        while (p >= 0 && !(Shown(doc.GetViewItem(p)) && IsFree(doc.GetViewItem(p))))
            --p;
        if (p < 0)
            return false;
        // The target p lies below s, so taking rows out at s does not shift it and it stays valid
        // for the insertion.
        if (r->IsBus()) {
            std::unique_ptr<CViewItemList> group = doc.DetachViewItemGroup(s);
            if (!group)
                return false;
            doc.InsertViewItemGroup(p, std::move(*group));
        } else {
            doc.InsertViewItem(p, doc.RemoveViewItem(s));
        }
        AfterMove(doc, p);
        return true;
    }
    const int32_t b = r->GetBusId();
    int p = s - 1;
    while (p >= 0 && !Shown(doc.GetViewItem(p)))
        --p;
    // A bus row is itself free, so the first member finds no member above it and can't leave the
    // bus upwards.
    if (p < 0 || !IsMember(doc.GetViewItem(p)))
        return false;
    std::unique_ptr<CViewItem> row = doc.RemoveViewItem(s);
    // The bus id is written to the detached row again so that it returns to the list as a member
    // of the same bus.
    row->SetBusId(b);
    doc.InsertViewItem(p, std::move(row));
    AfterMove(doc, p);
    return true;
}

// Instead of moving the selected row down, this lifts the row or group that follows it to index s.
// The selected row, with its members if it is a bus, is pushed down as a whole, and only the new
// selection index has to be worked out.
bool MoveDown(CVelmoraDoc& doc)
{
    const int s = doc.GetSelectedRow();
    CViewItem* r = Selected(doc);
    if (!r)
        return false;
    const int count = doc.GetViewItemCount();
    if (IsFree(r)) {
        // The next shown free row after the selected one (and after its members).
        int n = s + 1;
        while (n < count && !(Shown(doc.GetViewItem(n)) && IsFree(doc.GetViewItem(n))))
            ++n;
        if (n >= count)
            return false;
        const CViewItem* next = doc.GetViewItem(n);
        if (next->IsBus()) {
            // Counted before the group is detached, while the bus is still in the list.
            const int members = doc.GetChildItemCount(next);
            std::unique_ptr<CViewItemList> group = doc.DetachViewItemGroup(n);
            if (!group)
                return false;
            doc.InsertViewItemGroup(s, std::move(*group));
            // The lifted bus takes 1 + members places in front of the selected row. With s = 0 and
            // a bus with 2 members following, the selection becomes 0 + 2 + 1 = 3.
            AfterMove(doc, s + members + 1);
        } else {
            doc.InsertViewItem(s, doc.RemoveViewItem(n));
            AfterMove(doc, s + 1);
        }
        return true;
    }
    const int32_t b = r->GetBusId();
    int n = s + 1;
    while (n < count && !Shown(doc.GetViewItem(n)))
        ++n;
    if (n >= count || !IsMember(doc.GetViewItem(n)))
        return false;
    std::unique_ptr<CViewItem> row = doc.RemoveViewItem(n);
    row->SetBusId(b);
    doc.InsertViewItem(s, std::move(row));
    AfterMove(doc, s + 1);
    return true;
}

bool SetTrigger(CVelmoraDoc& doc, int code)
{
    const CViewItem* r = Selected(doc);
    if (!r || r->GetDataChannel() == -1)
        return false;
    return doc.SetChannelTriggerCondition(r->GetDataChannel(), code);
}

// A selection is required although the reset then covers the channel rows of the whole list; rows
// with data channel -1 have no trigger to clear.
bool ResetTriggers(CVelmoraDoc& doc)
{
    if (doc.GetSelectedRow() < 0)
        return false;
    for (int i = 0; i < doc.GetViewItemCount(); ++i)
        if (const CViewItem* r = doc.GetViewItem(i); r && !r->IsBus() && r->GetDataChannel() != -1)
            doc.SetChannelTriggerCondition(r->GetDataChannel(), 0);
    return true;
}

bool CycleTrigger(CVelmoraDoc& doc)
{
    const CViewItem* r = Selected(doc);
    if (!r || doc.m_bRunning.load() || r->IsBus())
        return false;
    const bool module = doc.GetParam().IsTriggerModuleActive();
    if (module && r->GetChannel() == doc.GetTriggerModuleInChannel())
        return false;
    const CStackedUnits& stack = doc.GetParam().GetStackedUnits();
    if (stack.m_bEnabled && (stack.m_nMode != 1 || r->GetChannel() == stack.m_nSyncChannel))
        return false;
    // Code 5 steps to 6 and wraps to 0. With the trigger module, code 2 steps to 3 and wraps
    // already there.
    int next = r->GetTriggerCondition() + 1;
    if (next > 5 || (module && next > 2))
        next = 0;
    return doc.SetChannelTriggerCondition(r->GetDataChannel(), next);
}

// A table entry must also lie within the zoom limits of the bar list. The scale is written before
// that test, so a caller has to check the result before using it.
bool ZoomTableScale(int index, double& scale)
{
    if (index < 0 || index > 27)
        return false;
    scale = kZoomTable[index];
    return scale >= CBarList::kMinZoomScale && scale <= CBarList::kMaxZoomScale;
}

// The search runs on indices of the row's stored changes, not on samples: the range ends and the
// centre become indices, one step is taken, and the new index is turned back into a position. A
// bus row uses the bus lookups, a channel row those of its data channel.
bool FindEdge(const CVelmoraDoc& doc, double centre, bool next, uint32_t& position)
{
    const CBarList& bars = doc.GetBars();
    const int64_t length = doc.GetRecordLength();
    int64_t lo = 0, hi = next ? length - 1 : length;
    if (doc.IsAnalyticRange()) {
        lo = static_cast<int64_t>(std::trunc(bars.GetBarPosition(CBarList::kDataStartBar)));
        hi = static_cast<int64_t>(std::trunc(bars.GetBarPosition(CBarList::kDataStopBar)));
    }
    const int64_t u = doc.HasUnknowSamples() ? doc.GetUnknowSize() : 0;
    // Samples below u are unknown, so the range never starts before them, even when the analysis
    // range does.
    lo = std::max(lo, u);
    const CViewItem* r = Selected(doc);
    if (!r || lo < 0 || hi < 0)
        return false;
    int64_t c = static_cast<int64_t>(std::trunc(centre));
    // A centre past the far end of the search direction has nothing ahead of it and fails. A
    // centre outside at the near end is pulled to that end, so the search still enters the range.
    if (next) {
        if (c > hi)
            return false;
        c = std::max(c, lo);
    } else {
        if (c < lo)
            return false;
        c = std::min(c, hi);
    }
    const auto at = [&](int64_t p) {
        const uint32_t pos = static_cast<uint32_t>(p);
        return r->IsBus() ? doc.GetBusAryByPos(r->GetId(), pos) : doc.GetChannelAryIndexByPos(r->GetDataChannel(), pos);
    };
    const int a = at(lo), b = at(hi);
    int m = std::max(at(c), a);
    if (m > b || b < 0)
        return false;
    // The step may not leave a..b. With a = 2, b = 6 and m = 6, next gives 7 and fails, while
    // previous gives 5.
    if (next) {
        if (++m > b)
            return false;
    } else if (--m < a || m < 0) {
        return false;
    }
    const uint32_t found = r->IsBus() ? doc.GetBusPosByAry(r->GetId(), m) : doc.GetChannelPosByAryIndex(r->GetDataChannel(), m);
    // A change that begins in the unknown part is reported at the first known sample.
    position = static_cast<uint32_t>(std::max<int64_t>(found, u));
    return true;
}

}  // namespace velmora::waveframe
