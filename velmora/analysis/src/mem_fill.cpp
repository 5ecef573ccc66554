// The Memory Analyzer's navigation: the reaction bar, the decode range, the
// transaction at a position, the fill passes of buses that give their five
// memory kinds directly, and the packet steps.
#include <algorithm>

#include "mem_analyzer.h"

namespace velmora {

// Stores one value in a slot. Position mode overwrites whatever is there; alteration mode compares
// with the text already held and marks the slot when it differs. Reads of 12, 12 and 34 at one
// address store 12 unmarked, skip the second and mark the third.
void CMemAnalyzerModel::Put(CMemSlot& slot, const std::string& text, int64_t address, int direction, int mode) const
{
    if (mode == kPutPosition) {
        slot.hasData = true;
        slot.text = text;
        slot.address = address;
        slot.kind = static_cast<int16_t>(direction);
        return;
    }
    // A repeated value leaves the slot alone, so a mark set by an earlier change survives.
    if (text == slot.text)
        return;
    // Must be taken before the text is overwritten; an empty text means that no value has been
    // stored yet.
    const bool first = slot.text.empty();
    slot.hasData = true;
    slot.text = text;
    slot.address = address;
    slot.kind = static_cast<int16_t>(direction);
    // A first read only shows what the memory held, so it becomes the baseline. A first write
    // counts as a change.
    if (first && direction == 0) {
        slot.changed = false;
        slot.kind = 0;
        return;
    }
    slot.changed = true;
    slot.color = alterationColor;
}

// List entries 0 and 1 are bars 1 and 2; later entries skip bars 3 and 4, which are Ds and Dp, so
// entry 2 gives bar 5.
int CMemAnalyzerModel::GetReactionBarIndex(int listIndex)
{
    return listIndex == 0 ? 1 : listIndex == 1 ? 2 : listIndex + 3;
}

// Returns true when the tracked name was not found and tracking fell back to bar A, false when the
// bar still exists.
bool CMemAnalyzerModel::ValidateTrackedBar()
{
    if (m_doc) {
        const int n = m_doc->GetBarCount();
        for (int i = 0; i < n; ++i)
            if (m_doc->GetBarName(i) == reactionBarName)
                return false;
    }
    reactionBarChoice = 0;
    reactionBarName = "A";
    return true;
}

bool CMemAnalyzerModel::IsTrackedBar(int bar) const
{
    return m_doc && m_doc->GetBarName(bar) == reactionBarName;
}

void CMemAnalyzerModel::ClearBusTables()
{
    for (auto& t : m_busTables)
        t->ClearData();
}

bool CMemAnalyzerModel::IsOutsideDecodeRange(double position)
{
    if (!m_doc)
        return true;
    const double ds = m_doc->GetBarPosition(IMemDocument::kBarDs);
    const double dp = m_doc->GetBarPosition(IMemDocument::kBarDp);
    // Both ends count as inside. If Ds lies after Dp, no position passes.
    if (ds <= position && position <= dp)
        return false;
    ClearBusTables();
    Redraw();
    return true;
}

bool CMemAnalyzerModel::IsIdleRecord(IMemBus* bus, CMemGroupTable* table, int record)
{
    if (!bus || !table || bus->GetRecordKind(record) != kIdleKind)
        return false;
    // The selection -2, -2 marks a table already emptied for idle, so moving on through idle
    // records does not clear it again.
    if (table->GetSelFirst() != -2 || table->GetSelLast() != -2) {
        table->ClearData();
        table->SetSelection(-2, -2);
    }
    return true;
}

// Finds the packet around the position by walking back to its start and forward to its close.
// first and last are written only on success.
bool CMemAnalyzerModel::FindTransactionBounds(IMemBus* bus, double position, int& first, int& last)
{
    if (!bus)
        return false;
    const int r = bus->FindRecordAtPos(MemPosition(position));
    const int n = bus->GetRecordCount();
    if (r < 0)
        return false;
    int start = -1;
    for (int i = r; i >= 0; --i) {
        const uint16_t k = static_cast<uint16_t>(bus->GetRecordKind(i));
        if (bus->IsPacketStart(k)) {
            start = i;
            break;
        }
        // Idle before any packet start means the position lies between packets.
        if (k == kIdleKind)
            return false;
    }
    if (start < 0)
        return false;
    // A packet that nothing closes runs to the last decoded record.
    int end = n - 1;
    for (int j = r + 1; j < n; ++j) {
        if (!bus->HasModuleInterface())
            return false;
        const uint16_t k = static_cast<uint16_t>(bus->GetRecordKind(j));
        // The closing record itself becomes last, even when it is idle or the next packet's start.
        // With a start at record 4, the position in record 6 and idle at 9, the bounds are 4 and
        // 9.
        if (bus->IsPacketEnd(k) || k == kIdleKind || bus->IsPacketStart(k)) {
            end = j;
            break;
        }
    }
    first = start;
    last = end;
    return true;
}

// The order is that of IMemBus::MemKind; the fill passes below take entries 1 to 4.
void CMemAnalyzerModel::LoadKinds(const CMemBusInfo& info)
{
    m_kinds[0] = info.startKind;
    m_kinds[1] = info.addressKind;
    m_kinds[2] = info.readKind;
    m_kinds[3] = info.writeKind;
    m_kinds[4] = info.dataKind;
}

namespace {

// The cell that holds address a of a plain grid; null when there is none.
CMemCell* CellAt(CMemGroupTable& table, int64_t a, int64_t rowOffset = 0)
{
    // A row length of zero or less counts as 1 to avoid dividing by zero. With 16 cells per row,
    // address 37 lands in row 2, cell 5.
    const int64_t b = table.cellsPerRow > 0 ? table.cellsPerRow : 1;
    CMemRow* row = table.GetRow(a / b + rowOffset);
    return row ? row->GetCell(a % b) : nullptr;
}

} // namespace

// Replays the records of one transaction: an address field sets a running counter, read and write
// fields set the direction, and each data field is stored at the counter, which then advances.
// addressSpan must already belong to this table; GoToPosition sets it before the call.
bool CMemAnalyzerModel::FillAtPosition(IMemBus* bus, CMemGroupTable& table, int a, int rd, int wr, int d,
                                       double position)
{
    if (!bus)
        return false;
    const int r = bus->FindRecordAtPos(MemPosition(position));
    if (IsIdleRecord(bus, &table, r))
        return false;
    // The transaction at this record is already shown, so the cells are kept.
    if (table.IsInSelection(r))
        return false;
    table.ClearData();
    int first = 0, last = 0;
    if (!FindTransactionBounds(bus, position, first, last)) {
        // Remembers the record that has no transaction, so another move within it returns early
        // above.
        table.SetSelection(r, r);
        return false;
    }
    table.SetSelection(first, last);
    int64_t counter = 0;
    int direction = 0;
    int width = 0;
    bus->GetKindWidth(static_cast<uint16_t>(d), width);
    for (int j = first; j <= last; ++j) {
        const int16_t k = bus->GetRecordKind(j);
        if (k == static_cast<int16_t>(a)) {
            counter = bus->GetRecordValue(j);
            CMemCell* cell = CellAt(table, counter);
            // An address outside the grid ends the pass; cells filled before it stay.
            if (!cell)
                return false;
            cell->addressSlot.hasData = true;
            cell->addressSlot.address = counter;
        } else if (k == static_cast<int16_t>(rd)) {
            direction = 0;
        } else if (k == static_cast<int16_t>(wr)) {
            direction = 1;
        } else if (k == static_cast<int16_t>(d)) {
            CMemCell* cell = CellAt(table, counter);
            if (!cell)
                return false;
            Put(cell->dataSlot, FormatValue(bus->GetRecordValue(j), width), counter, direction, kPutPosition);
            // Wraps at the end of the address space: with a span of 256, three data values from
            // address 254 go to 254, 255 and 0.
            if (++counter == addressSpan)
                counter = 0;
        }
    }
    return true;
}

// Works like FillAtPosition but over every record between Ds and Dp, without looking for packet
// bounds. The counter and direction therefore carry over from one packet to the next until a field
// changes them.
bool CMemAnalyzerModel::FillAll(IMemBus* bus, CMemGroupTable& table, int a, int rd, int wr, int d)
{
    if (!bus || !m_doc)
        return false;
    // A Ds before the first record finds -1, which is raised to 0. The same result for Dp is kept,
    // so the loop does not run and the table stays empty.
    const int first = std::max(bus->FindRecordAtPos(MemPosition(m_doc->GetBarPosition(IMemDocument::kBarDs))), 0);
    const int last = bus->FindRecordAtPos(MemPosition(m_doc->GetBarPosition(IMemDocument::kBarDp)));
    table.ClearData();
    int64_t counter = 0;
    int direction = 0;
    int width = 0;
    bus->GetKindWidth(static_cast<uint16_t>(d), width);
    for (int j = first; j <= last; ++j) {
        const int16_t k = bus->GetRecordKind(j);
        if (k == static_cast<int16_t>(a)) {
            counter = bus->GetRecordValue(j);
            CMemCell* cell = CellAt(table, counter);
            if (!cell)
                return false;
            cell->addressSlot.hasData = true;
            cell->addressSlot.address = counter;
        } else if (k == static_cast<int16_t>(rd)) {
            direction = 0;
        } else if (k == static_cast<int16_t>(wr)) {
            direction = 1;
        } else if (k == static_cast<int16_t>(d)) {
            CMemCell* cell = CellAt(table, counter);
            if (!cell)
                return false;
            Put(cell->dataSlot, FormatValue(bus->GetRecordValue(j), width), counter, direction, kPutAlteration);
            if (++counter == addressSpan)
                counter = 0;
        }
    }
    return true;
}

bool CMemAnalyzerModel::GoToPosition(double position)
{
    if (m_busRecords.empty())
        return false;
    if (IsOutsideDecodeRange(position))
        return false;
    if (showAlteration)
        return false;
    // Records and tables pair by index, so the shorter list sets the limit.
    const size_t n = std::min(m_busRecords.size(), m_busTables.size());
    for (size_t i = 0; i < n; ++i) {
        CMemBusInfo& info = *m_busRecords[i];
        CMemGroupTable& table = *m_busTables[i];
        addressSpan = PowerOfTwo(table.dataBits);
        if (info.kindListMode) {
            // The result is ignored on purpose of the loop: a bus that cannot be filled does not
            // stop the others.
            FillAtPositionEx(info.bus, table, info, position);
        } else {
            LoadKinds(info);
            FillAtPosition(info.bus, table, m_kinds[1], m_kinds[2], m_kinds[3], m_kinds[4], position);
        }
    }
    Redraw();
    return true;
}

bool CMemAnalyzerModel::ShowAlteration()
{
    if (m_busRecords.empty())
        return true;
    const size_t n = std::min(m_busRecords.size(), m_busTables.size());
    for (size_t i = 0; i < n; ++i) {
        CMemBusInfo& info = *m_busRecords[i];
        CMemGroupTable& table = *m_busTables[i];
        // Forgets the transaction shown in position mode, since the table is about to hold the
        // whole range.
        table.SetSelection(-1, -1);
        addressSpan = PowerOfTwo(table.dataBits);
        if (info.kindListMode) {
            FillAllEx(info.bus, table, info);
        } else {
            LoadKinds(info);
            FillAll(info.bus, table, m_kinds[1], m_kinds[2], m_kinds[3], m_kinds[4]);
        }
    }
    Redraw();
    return true;
}

// ---------------------------------------------------------------- packet steps

IMemBus* CMemAnalyzerModel::CurrentBus() const
{
    // Matches by pointer, so an imported table yields null.
    for (size_t i = 0; i < m_busTables.size() && i < m_busRecords.size(); ++i)
        if (m_busTables[i].get() == m_currentTable)
            return m_busRecords[i]->bus;
    return nullptr;
}

// Shared gate of the four steps. True guarantees a document and a non-null CurrentBus, which the
// callers use unchecked. The message appears only when no bus table is current; the other refusals
// are silent.
bool CMemAnalyzerModel::CanStep(unsigned message)
{
    findFrame = false;
    if (m_notBusTable || !m_currentTable) {
        ShowMessage(message);
        return false;
    }
    IMemBus* bus = CurrentBus();
    return bus && bus->IsProtocolBus() && m_doc;
}

void CMemAnalyzerModel::MoveToRecord(IMemBus* bus, int record)
{
    const double s = bus->GetRecordPos(record);
    // Must run before the index is computed, because it may reset reactionBarChoice to 0.
    ValidateTrackedBar();
    m_doc->SetBarPosition(GetReactionBarIndex(reactionBarChoice), s);
    if (m_doc->HasWaveView())
        m_doc->SetCenterPosition(s);
    // Refills the tables for the new position; in alteration mode GoToPosition returns without
    // filling.
    GoToPosition(s);
}

void CMemAnalyzerModel::OnFirstPacket()
{
    if (!CanStep(kIdsFirstPacket))
        return;
    IMemBus* bus = CurrentBus();
    const int n = bus->GetRecordCount();
    const bool view = m_doc->HasWaveView();
    for (int j = 0; j < n; ++j)
        if (view && bus->IsPacketStart(static_cast<uint16_t>(bus->GetRecordKind(j)))) {
            MoveToRecord(bus, j);
            return;
        }
    ShowMessage(kIdsFirstPacket);
}

void CMemAnalyzerModel::OnPrevPacket()
{
    if (!CanStep(kIdsFirstPacket))
        return;
    IMemBus* bus = CurrentBus();
    if (!m_doc->HasWaveView())
        return;
    // Steps start from the centre of the waveform view, not from the reaction bar.
    const double c = m_doc->GetCenterPosition();
    const int r = bus->FindRecordAtPos(MemPosition(c));
    if (r < 0)
        return;
    int j = r - 1;
    // Records can share a position, so a start exactly at the centre is passed over; otherwise the
    // step would not move the view.
    for (; j >= 0; --j)
        if (bus->IsPacketStart(static_cast<uint16_t>(bus->GetRecordKind(j))) &&
            static_cast<double>(bus->GetRecordPos(j)) != c) {
            MoveToRecord(bus, j);
            break;
        }
    if (j <= 0)
        ShowMessage(kIdsFirstPacket);
}

void CMemAnalyzerModel::OnNextPacket()
{
    if (!CanStep(kIdsLastPacket))
        return;
    IMemBus* bus = CurrentBus();
    if (!m_doc->HasWaveView())
        return;
    const int n = bus->GetRecordCount();
    const int r = bus->FindRecordAtPos(MemPosition(m_doc->GetCenterPosition()));
    // With the centre before the first record r is -1, so the search begins at record 0.
    int j = r + 1;
    for (; j < n; ++j)
        if (bus->IsPacketStart(static_cast<uint16_t>(bus->GetRecordKind(j)))) {
            MoveToRecord(bus, j);
            break;
        }
    if (j >= n - 1)
        ShowMessage(kIdsLastPacket);
}

void CMemAnalyzerModel::OnLastPacket()
{
    if (!CanStep(kIdsLastPacket))
        return;
    IMemBus* bus = CurrentBus();
    if (!m_doc->HasWaveView())
        return;
    // Searches from the end, so the first start met is that of the last packet.
    int j = bus->GetRecordCount() - 1;
    for (; j >= 0; --j)
        if (bus->IsPacketStart(static_cast<uint16_t>(bus->GetRecordKind(j)))) {
            MoveToRecord(bus, j);
            break;
        }
    if (j <= 0)
        ShowMessage(kIdsLastPacket);
}

} // namespace velmora
