// The document's row edits: the base edits, then the bus list brought in step
// with the rows, so that no bus and no SPI row reference keeps a row that left.
#include "velmora_doc.h"

#include <algorithm>

namespace velmora {

// Each edit runs the base class version first, then hands AfterRowEdit a flag saying whether rows
// really changed. AfterRowEdit rebinds the row pointers held by buses and SPI settings in either
// case, and marks the document modified only when the flag is true. Plain single-row removal and
// insertion also rebuild the buses before that step; the group edits, AddChannelToGroup and the
// NoUpdate variants go straight to it.
std::unique_ptr<CViewItem> CVelmoraDoc::RemoveViewItem(int index)
{
    std::unique_ptr<CViewItem> row = CVelmoraBaseDoc::RemoveViewItem(index);
    RebuildBuses(false);
    AfterRowEdit(row != nullptr);
    return row;
}

bool CVelmoraDoc::InsertViewItem(int index, std::unique_ptr<CViewItem> row)
{
    const bool ok = CVelmoraBaseDoc::InsertViewItem(index, std::move(row));
    RebuildBuses(false);
    AfterRowEdit(ok);
    return ok;
}

std::unique_ptr<CViewItemList> CVelmoraDoc::DetachViewItemGroup(int index)
{
    std::unique_ptr<CViewItemList> rows = CVelmoraBaseDoc::DetachViewItemGroup(index);
    AfterRowEdit(rows != nullptr);
    return rows;
}

bool CVelmoraDoc::InsertViewItemGroup(int index, CViewItemList rows)
{
    const bool ok = CVelmoraBaseDoc::InsertViewItemGroup(index, std::move(rows));
    AfterRowEdit(ok);
    return ok;
}

int CVelmoraDoc::AddChannelToGroup(int groupIndex, std::unique_ptr<CViewItem>& row, bool dryRun)
{
    const int at = CVelmoraBaseDoc::AddChannelToGroup(groupIndex, row, dryRun);
    // A dry run, or a result of 0 or less, leaves the modified flag as it was.
    AfterRowEdit(!dryRun && at > 0);
    return at;
}

std::unique_ptr<CViewItem> CVelmoraDoc::RemoveViewItemNoUpdate(int index)
{
    std::unique_ptr<CViewItem> row = CVelmoraBaseDoc::RemoveViewItem(index);
    // The removed row is still owned by the local pointer here, so it stays alive until the
    // rebinding is done.
    AfterRowEdit(row != nullptr);
    return row;
}

bool CVelmoraDoc::InsertViewItemNoUpdate(int index, std::unique_ptr<CViewItem> row)
{
    const bool ok = CVelmoraBaseDoc::InsertViewItem(index, std::move(row));
    AfterRowEdit(ok);
    return ok;
}

void CVelmoraDoc::AfterRowEdit(bool changed)
{
    RebindRowPointers();
    if (changed)
        SetModifiedFlag(true);
}

void CVelmoraDoc::RebindRowPointers()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_busMutex);
        for (const auto& bus : m_buses)
            if (bus)
                bus->SetGroupRow(FindViewItemById(bus->GetId()));
    }
    // A reference counts as live when its address equals that of a row in m_rows; the test
    // compares pointers only and never reads through the reference.
    m_param.GetSpiParameter().DropRowReferences([this](const plat::CObject* ref) {
        return std::any_of(m_rows.begin(), m_rows.end(), [ref](const auto& row) { return row.get() == ref; });
    });
}

} // namespace velmora
