// The row tree of a capture document: queries, shown-row navigation, edits,
// expand and collapse, and the default rows A0..P7.
#include "velmora_base_doc.h"

#include <array>
#include <utility>

namespace velmora {

namespace {

// Red sits in the lowest byte: Rgb(255, 128, 64) is 0x4080FF.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// Eight colours repeated four times over the 32 unit channels.
constexpr std::array<uint32_t, 8> kDefaultColors = {
    Rgb(128, 0, 0), Rgb(255, 0, 0), Rgb(255, 128, 64), Rgb(255, 255, 0),
    Rgb(0, 255, 128), Rgb(0, 0, 255), Rgb(255, 0, 255), Rgb(128, 128, 128),
};

constexpr int kDefaultRowNames = 128; // "A0".."P7"

} // namespace

// Eight names share a letter: 10 gives "B2" and 127 gives "P7". An index outside 0..127 gives an
// empty name.
std::string DefaultRowName(int i)
{
    if (i < 0 || i >= kDefaultRowNames)
        return std::string();
    return std::string{static_cast<char>('A' + i / 8), static_cast<char>('0' + i % 8)};
}

uint32_t DefaultRowColor(int i)
{
    if (i < 0)
        return CViewItem::kDefaultColor;
    return kDefaultColors[static_cast<size_t>(i % 32) % kDefaultColors.size()];
}

// Appends to the rows already present. The unit channel repeats every 32 rows while the data
// channel does not: row 40 is "F0" with channel 8 and data channel 40.
void CVelmoraBaseDoc::CreateDefaultChannels()
{
    const int n = m_nChannelCount < kDefaultRowNames ? m_nChannelCount : kDefaultRowNames;
    for (int i = 0; i < n; ++i) {
        auto row = std::make_unique<CViewItem>(DefaultRowName(i).c_str());
        row->SetChannel(i % 32);
        row->SetDataChannel(i);
        row->SetColor(DefaultRowColor(i));
        m_rows.push_back(std::move(row));
    }
}

// ---- queries ----

CViewItem* CVelmoraBaseDoc::GetViewItem(int index) const
{
    if (index < 0 || index >= GetViewItemCount())
        return nullptr;
    return m_rows[static_cast<size_t>(index)].get();
}

CViewItem* CVelmoraBaseDoc::FindViewItemById(int32_t id) const
{
    // An unknown id gives index -1, which GetViewItem turns into null.
    return GetViewItem(FindViewItemIndex(id));
}

int CVelmoraBaseDoc::FindViewItemIndex(int32_t id) const
{
    for (int i = 0; i < GetViewItemCount(); ++i)
        if (m_rows[static_cast<size_t>(i)]->GetId() == id)
            return i;
    return -1;
}

int CVelmoraBaseDoc::FindRowByTreeItem(TreeItemHandle item) const
{
    for (int i = 0; i < GetViewItemCount(); ++i)
        if (m_rows[static_cast<size_t>(i)]->GetTreeItem() == item)
            return i;
    return -1;
}

CViewItem* CVelmoraBaseDoc::GetSelectedViewItem() const
{
    return GetViewItem(m_nSelectedRow);
}

// Membership is the member's bus id matching the group's id. Nothing is cached, so each call walks
// all rows.
int CVelmoraBaseDoc::GetChildItemCount(const CViewItem* group) const
{
    if (!group)
        return 0;
    int n = 0;
    for (const auto& row : m_rows)
        if (row->GetBusId() == group->GetId())
            ++n;
    return n;
}

CViewItem* CVelmoraBaseDoc::GetChildItem(const CViewItem* group, int n) const
{
    if (!group || n < 0)
        return nullptr;
    // n counts down on members only, because && skips the decrement for other rows.
    for (const auto& row : m_rows)
        if (row->GetBusId() == group->GetId() && n-- == 0)
            return row.get();
    return nullptr;
}

int CVelmoraBaseDoc::GetChildChannelCount(const CViewItem* group) const
{
    if (!group)
        return 0;
    int n = 0;
    for (const auto& row : m_rows)
        if (row->GetBusId() == group->GetId() && row->GetChannel() < m_nChannelCount)
            ++n;
    return n;
}

CViewItem* CVelmoraBaseDoc::GetParentItem(const CViewItem* row) const
{
    // A bus id of -1 marks a row that belongs to no group.
    if (!row || row->GetBusId() == -1)
        return nullptr;
    return FindViewItemById(row->GetBusId());
}

int32_t CVelmoraBaseDoc::GetMaxViewItemId() const
{
    // Ids are compared as unsigned, so a negative id ranks above the others. An empty tree gives
    // 0.
    uint32_t best = 0;
    for (const auto& row : m_rows)
        if (static_cast<uint32_t>(row->GetId()) > best)
            best = static_cast<uint32_t>(row->GetId());
    return static_cast<int32_t>(best);
}

// ---- shown rows ----

int CVelmoraBaseDoc::GetShownItemCount() const
{
    int n = 0;
    for (const auto& row : m_rows)
        if (row->IsShown())
            ++n;
    return n;
}

int CVelmoraBaseDoc::GetFirstShownRow() const
{
    for (int i = 0; i < GetViewItemCount(); ++i)
        if (m_rows[static_cast<size_t>(i)]->IsShown())
            return i;
    return -1;
}

int CVelmoraBaseDoc::GetLastShownRow() const
{
    for (int i = GetViewItemCount() - 1; i >= 0; --i)
        if (m_rows[static_cast<size_t>(i)]->IsShown())
            return i;
    return -1;
}

int CVelmoraBaseDoc::FindFirstShownRow() const
{
    for (int i = 0; CViewItem* row = GetViewItem(i); ++i)
        if (row->IsShown())
            return i;
    return -1;
}

// Returns i itself when no shown row follows, so a caller sees the end by an unchanged index.
// Passing -1 starts at row 0.
int CVelmoraBaseDoc::GetNextShownRow(int i) const
{
    for (int k = (i < -1 ? 0 : i + 1); k < GetViewItemCount(); ++k)
        if (m_rows[static_cast<size_t>(k)]->IsShown())
            return k;
    return i;
}

int CVelmoraBaseDoc::GetPrevShownRow(int i) const
{
    // An index beyond the end is clamped, so the search then begins at the last row.
    for (int k = (i > GetViewItemCount() ? GetViewItemCount() : i) - 1; k >= 0; --k)
        if (m_rows[static_cast<size_t>(k)]->IsShown())
            return k;
    return i;
}

// Turns a position among the shown rows into a row index. A position that is negative or too large
// gives 0, the same as a hit on row 0.
int CVelmoraBaseDoc::GetShownRowIndex(int n) const
{
    if (n < 0)
        return 0;
    for (int i = 0; i < GetViewItemCount(); ++i)
        if (m_rows[static_cast<size_t>(i)]->IsShown() && n-- == 0)
            return i;
    return 0;
}

// Gives the current row's zero-based place among the shown rows. With rows shown, hidden, shown
// and current row 2, the result is 1. A hidden current row gives the place of the nearest shown
// row above it, or -1 if there is none.
int CVelmoraBaseDoc::GetCurrentShownRow() const
{
    int shown = 0;
    for (int i = 0; i <= m_nCurrentRow; ++i) {
        const CViewItem* row = GetViewItem(i);
        if (!row)
            break;
        if (row->IsShown())
            ++shown;
    }
    return shown - 1;
}

// Gives the signed number of rows to move so that n shown rows are passed, hidden ones included.
// If the rows below are hidden, shown, shown, then n = 2 gives 3. At either end of the list it
// stops with the rows counted so far.
int CVelmoraBaseDoc::CountRowsToShownStep(int n) const
{
    const int step = n < 0 ? -1 : 1;
    const int wanted = n < 0 ? -n : n;
    int moved = 0;
    int passed = 0;
    for (int i = m_nCurrentRow + step; passed < wanted; i += step) {
        const CViewItem* row = GetViewItem(i);
        if (!row)
            break;
        ++moved;
        if (row->IsShown())
            ++passed;
    }
    return step * moved;
}

// ---- edits ----

void CVelmoraBaseDoc::ResetSelectionAfterRemove(int countBefore)
{
    // Expects the count taken before the removal: 1 gives -1, a larger count gives 0.
    const int32_t r = countBefore - 1 > 0 ? 0 : -1;
    m_nCurrentRow = r;
    m_nSelectedRow = r;
}

// Takes one row out and hands its ownership to the caller. Removing the last member of a bus
// removes the bus as well, while removing a bus leaves its members in the tree as rows without a
// group.
std::unique_ptr<CViewItem> CVelmoraBaseDoc::RemoveViewItem(int index)
{
    const int n = GetViewItemCount();
    CViewItem* row = GetViewItem(index);
    if (!row)
        return nullptr;
    if (row->GetBusId() != -1) {
        const int g = FindViewItemIndex(row->GetBusId());
        // The row must leave its group before the members are counted, or the group would never
        // look empty.
        row->SetBusId(-1);
        CViewItem* group = GetViewItem(g);
        if (group && GetChildItemCount(group) == 0) {
            std::unique_ptr<CViewItem> gone = RemoveViewItem(g); // virtual: the bus goes too
            // Removing a bus above the row shifts the row up: with the bus at 3 and its only
            // member at 4, the member is now at 3.
            if (g < index)
                --index;
        }
    } else if (row->IsBus()) {
        // The count is taken before the loop because each SetBusId(-1) lowers it. The loop relies
        // on the members standing directly below their bus.
        const int members = GetChildItemCount(row);
        for (int k = 1; k <= members; ++k) {
            CViewItem* member = GetViewItem(index + k);
            if (member && member->GetBusId() == row->GetId())
                member->SetBusId(-1);
        }
    }
    std::unique_ptr<CViewItem> out = std::move(m_rows[static_cast<size_t>(index)]);
    m_rows.erase(m_rows.begin() + index);
    ResetSelectionAfterRemove(n);
    return out;
}

// An index equal to the row count appends. The selected index moves along so that it still names
// the same row. A refused row is destroyed, since the function owns it.
bool CVelmoraBaseDoc::InsertViewItem(int index, std::unique_ptr<CViewItem> row)
{
    if (!row || index < 0 || index > GetViewItemCount())
        return false;
    m_rows.insert(m_rows.begin() + index, std::move(row));
    if (m_nSelectedRow >= index)
        ++m_nSelectedRow;
    return true;
}

// Moves the bus and as many following rows as it has members into a new list, in order. This needs
// the members to stand directly below the bus.
std::unique_ptr<CViewItemList> CVelmoraBaseDoc::DetachViewItemGroup(int index)
{
    CViewItem* group = GetViewItem(index);
    if (!group || !group->IsBus())
        return nullptr;
    const int take = GetChildItemCount(group) + 1;
    auto out = std::make_unique<CViewItemList>();
    for (int k = 0; k < take && index < GetViewItemCount(); ++k) {
        out->push_back(std::move(m_rows[static_cast<size_t>(index)]));
        // The erase brings the next row to the same index, so index does not advance.
        m_rows.erase(m_rows.begin() + index);
    }
    const int32_t r = m_rows.empty() ? -1 : 0;
    m_nCurrentRow = r;
    m_nSelectedRow = r;
    return out;
}

bool CVelmoraBaseDoc::InsertViewItemGroup(int index, CViewItemList rows)
{
    if (index < 0 || index > GetViewItemCount())
        return false;
    // Every row is checked before the insert, so a refused list leaves the tree unchanged.
    for (const auto& row : rows)
        if (!row)
            return false;
    const int n = static_cast<int>(rows.size());
    m_rows.insert(m_rows.begin() + index, std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    if (m_nSelectedRow >= index)
        m_nSelectedRow += n;
    return true;
}

// Keeps the members of a group sorted by data channel. With the group at 2 and members 1 and 4,
// channel 3 goes to position 4. A refusal gives 0, which cannot be a real position because the
// group stands above its members. The caller keeps the row after a refusal or a dry run; after a
// real insert its pointer is null.
int CVelmoraBaseDoc::AddChannelToGroup(int groupIndex, std::unique_ptr<CViewItem>& row, bool dryRun)
{
    CViewItem* group = GetViewItem(groupIndex);
    if (!group || !row)
        return 0;
    const int m = GetChildItemCount(group);
    int k = 1;
    for (; k <= m; ++k) {
        const CViewItem* member = GetViewItem(groupIndex + k);
        if (!member)
            break;
        // The sort order lets the scan stop at the first larger channel and still find a
        // duplicate.
        if (member->GetDataChannel() == row->GetDataChannel())
            return 0;
        if (member->GetDataChannel() > row->GetDataChannel())
            break;
    }
    const int position = groupIndex + k;
    if (!dryRun) {
        row->SetBusId(group->GetId());
        // The qualified name runs this class's own insert, even if a derived class overrides it.
        CVelmoraBaseDoc::InsertViewItem(position, std::move(row));
    }
    return position;
}

// Returns false when nothing changes: no such row, not a bus, or already expanded. Only rows below
// the group are searched for members.
bool CVelmoraBaseDoc::ExpandGroup(int index)
{
    CViewItem* group = GetViewItem(index);
    if (!group || !group->IsBus() || group->IsExpanded())
        return false;
    for (int i = index + 1; i < GetViewItemCount(); ++i)
        if (m_rows[static_cast<size_t>(i)]->GetBusId() == group->GetId())
            m_rows[static_cast<size_t>(i)]->SetShown(1);
    group->SetExpanded(1);
    return true;
}

bool CVelmoraBaseDoc::CollapseGroup(int index)
{
    CViewItem* group = GetViewItem(index);
    if (!group || !group->IsBus() || !group->IsExpanded())
        return false;
    // Members are only hidden and stay in the tree, so row indexes do not change.
    for (int i = index + 1; i < GetViewItemCount(); ++i)
        if (m_rows[static_cast<size_t>(i)]->GetBusId() == group->GetId())
            m_rows[static_cast<size_t>(i)]->SetShown(0);
    group->SetExpanded(0);
    return true;
}

// A null row is ignored, and the selection stays as it is.
void CVelmoraBaseDoc::AppendViewItem(std::unique_ptr<CViewItem> row)
{
    if (row)
        m_rows.push_back(std::move(row));
}

void CVelmoraBaseDoc::ClearViewItems()
{
    // The current and selected indexes keep their values; with no rows left, GetSelectedViewItem
    // gives null through the range check in GetViewItem.
    m_rows.clear();
}

} // namespace velmora
