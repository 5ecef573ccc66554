// The Memory Analyzer's fill passes for buses whose module describes its
// memory cycles by kind lists: values go straight into the cell of their
// address (plain grids and pages) or into their group of a laid-out table.
#include <algorithm>
#include <cctype>

#include "mem_analyzer.h"

namespace velmora {

namespace {

// The working state of one pass.
struct FillState {
    // Zero after a read kind, one after a write kind; it keeps its value over later records until
    // the other kind comes.
    int direction = 0;
    int64_t address = 0;
    // Set once the pass has met an address of its own; while false, the position pass works the
    // address back from earlier records.
    bool valid = false;
    int64_t high = 0;
    // Index of the first row under the chosen caption, or zero where no caption was found; it is
    // added to the row number worked out from an address.
    int64_t rowOffset = 0;
    std::string text;
    // Counts the address bytes of bus type 40; four make a whole address.
    int chipParts = 0;
    uint16_t hpiAddressParts = 0;
    uint16_t hpiDataParts = 0;
    int64_t assembled = 0;
    int hpiMode = 0;
};

int64_t Shl(int64_t v, int n)
{
    // The shift goes through an unsigned type because shifting a negative value, or into the sign
    // bit, is not defined for signed types in older C++ standards.
    return static_cast<int64_t>(static_cast<uint64_t>(v) << n);
}

std::string FieldSuffix(int64_t v)
{
    // The three blanks matter: FindCaptionRow compares whole strings, so this must give the same
    // text as the layout's helper. A value of 0x1F gives ":0X1F" and three blanks.
    return HexSuffix(v) + "   ";
}

} // namespace

// Returns the index of the row after the caption, not of the caption itself. The first exact match
// wins, and zero, the top of the table, stands for no match.
int CMemAnalyzerModel::FindCaptionRow(const CMemGroupTable& table, const std::string& caption)
{
    for (int i = 0;; ++i) {
        const CMemRow* row = table.GetRow(i);
        if (!row)
            return 0;
        if (row->isCaption && row->caption == caption)
            return i + 1;
    }
}

// Walks back from a data record to the nearest address record and adds the number of data records
// after it, less one. With address 0x20 and three data records, the third gets 0x20 + 3 - 1 =
// 0x22. Without an address record before it the base stays zero.
uint32_t CMemAnalyzerModel::FindDataAddress(int record, IMemBus* bus, const CMemBusInfo& info) const
{
    const CMemKindLists& l = info.kindLists;
    int64_t address = 0;
    for (int i = record; i >= 0; --i) {
        const int k = static_cast<uint16_t>(bus->GetRecordKind(i));
        bool hit = false;
        if (info.addressBits > 8) {
            if (IsKindInList(l.m_address, k)) {
                hit = true;
                // The nearest address record gives the low byte, and the record two places before
                // it gives the high byte if there is one.
                address = bus->GetRecordValue(i);
                if (i - 2 >= 0)
                    address |= Shl(bus->GetRecordValue(i - 2), 8);
            }
        } else if (MemBusType(l) == 2 ? k == KindAt(l.m_address, 1) : IsKindInList(l.m_address, k)) {
            // For bus type 2 only entry 1 of the address list counts as a hit, since entry 0
            // selects a caption in FillEx and is no offset.
            hit = true;
            address = bus->GetRecordValue(i);
        }
        if (hit) {
            int64_t data = 0;
            for (int j = i; j <= record; ++j)
                if (IsKindInList(l.m_data, static_cast<uint16_t>(bus->GetRecordKind(j))))
                    ++data;
            // The count includes the asked record itself, so the first data record after the
            // address must add nothing.
            address += data - 1;
            break;
        }
    }
    // One subtraction brings back an address that ran past the end once, as the wrap in FillEx
    // does: with a span of 256, 0x102 becomes 2.
    if (addressSpan > 0 && address >= addressSpan)
        address -= addressSpan;
    return static_cast<uint32_t>(address);
}

// The counterpart of FindDataAddress for bus type 41. Only address mode 2 has a separate register
// record, entry 1 of the list, to count from; in other modes, or when no such record precedes, the
// result is zero.
uint32_t CMemAnalyzerModel::FindRegisterDataAddress(int record, IMemBus* bus, const CMemBusInfo& info) const
{
    const CMemKindLists& l = info.kindLists;
    int64_t address = 0;
    if (MemAddressMode(l) == 2) {
        const int reg = KindAt(l.m_address, 1);
        for (int i = record; i >= 0; --i) {
            if (static_cast<uint16_t>(bus->GetRecordKind(i)) != reg)
                continue;
            address = bus->GetRecordValue(i);
            if (info.addressBits > 8 && i - 2 >= 0)
                address |= Shl(bus->GetRecordValue(i - 2), 8);
            int64_t data = 0;
            for (int j = i; j <= record; ++j)
                if (IsKindInList(l.m_data, static_cast<uint16_t>(bus->GetRecordKind(j))))
                    ++data;
            address += data - 1;
            break;
        }
    }
    if (addressSpan > 0 && address >= addressSpan)
        address -= addressSpan;
    return static_cast<uint32_t>(address);
}

// Writes one value into the group of each digit from 1 to 4 left in the text once "ADDRESS" is
// taken out, so "Address13" fills CE1 and CE3. The names must match the captions that
// SplitByChipEnable leads to. A text without that word writes nothing.
void CMemAnalyzerModel::PutChipValue(CMemGroupTable& table, const std::string& addressText, int direction,
                                     int64_t address, const std::string& text, int mode)
{
    std::string s = addressText;
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const size_t at = s.find("ADDRESS");
    if (at == std::string::npos)
        return;
    s.erase(at, 7);
    for (char ch : s) {
        if (ch < '1' || ch > '4')
            continue;
        PutGroupValue(table, std::string("CE") + ch, direction, address, text, mode, kNamedGroup);
    }
}

// With kAnyDataRow the null group makes the search cover the whole table by address alone; with
// other rules only the named group is searched.
void CMemAnalyzerModel::PutGroupValue(CMemGroupTable& table, const std::string& group, int direction,
                                      int64_t address, const std::string& text, int mode, int rule)
{
    // A named group ends at the next caption row: a value without a cell there stays unshown.
    if (CMemCell* cell = table.FindGroupCell(rule == kAnyDataRow ? nullptr : &group, address))
        Put(cell->dataSlot, text, address, direction, mode);
}

// Replays the records from first to last: address kinds move the state, read and write kinds set
// the direction, and data kinds put a value and advance the address. It returns false as soon as a
// plain address has no cell, leaving earlier values in place; a group value without a cell is
// passed over and the pass goes on.
bool CMemAnalyzerModel::FillEx(IMemBus* bus, CMemGroupTable& table, const CMemBusInfo& info, int first, int last,
                               bool alteration)
{
    const CMemKindLists& l = info.kindLists;
    const int type = MemBusType(l);
    const int mode = alteration ? kPutAlteration : kPutPosition;
    // The fallback to one keeps the divisions below defined when the table has no row width.
    const int64_t b = table.cellsPerRow > 0 ? table.cellsPerRow : 1;
    FillState st;
    // Marks the address cell of v; false when the table has none.
    auto mark = [&](int64_t v) {
        // With 16 cells in a row and a row offset of 3, address 0x25 lands in row 2 + 3 = 5, cell
        // 5.
        CMemRow* row = table.GetRow(v / b + st.rowOffset);
        CMemCell* cell = row ? row->GetCell(v % b) : nullptr;
        if (!cell)
            return false;
        cell->addressSlot.hasData = true;
        cell->addressSlot.address = v;
        st.address = v;
        st.valid = true;
        return true;
    };
    auto name = [&](int k) {
        std::string n;
        bus->GetKindName(k, n);
        return n;
    };
    for (int j = first; j <= last; ++j) {
        // Kinds are cut to 16 bits because KindAt and IsKindInList compare only the low 16 bits of
        // the list entries.
        const int k = static_cast<uint16_t>(bus->GetRecordKind(j));
        int64_t v = bus->GetRecordValue(j);
        if (IsKindInList(l.m_address, k)) {
            // A new address ends any half-finished data pair, so its first half can't be joined to
            // a value after the address.
            st.hpiDataParts = 0;
            bool doMark = false;
            if (type == 1 && info.addressBits > 8) {
                // The high byte comes first and is only held; the low byte completes the address
                // and marks it. 0x12 followed by 0x34 marks 0x1234.
                if (k == KindAt(l.m_address, 0)) {
                    st.high = Shl(v, 8);
                } else {
                    if (k == KindAt(l.m_address, 1))
                        v = st.high | v;
                    doMark = true;
                }
            } else if (type == 2) {
                // Entry 0 picks the page by its caption and entry 1 the offset in it. The page has
                // to come first, because marking an address uses the row offset.
                if (k == KindAt(l.m_address, 0))
                    st.rowOffset = FindCaptionRow(table, info.caption + HexSuffix(v));
                else
                    doMark = true;
            } else if (type == 43) {
                // Entries 0 to 3 build the caption field by field, and only the fourth field
                // completes it for the lookup. Entry 4 brings all four fields in one value. Either
                // way the address restarts at zero in the page found.
                if (k == KindAt(l.m_address, 0)) {
                    st.text = name(k) + FieldSuffix(v);
                } else if (k == KindAt(l.m_address, 1) || k == KindAt(l.m_address, 2)) {
                    st.text += name(k) + FieldSuffix(v);
                } else if (k == KindAt(l.m_address, 3)) {
                    st.text += name(k) + FieldSuffix(v);
                    st.rowOffset = FindCaptionRow(table, st.text);
                    v = 0;
                    doMark = true;
                } else if (k == KindAt(l.m_address, 4)) {
                    st.text = BuildPackedText(info, v);
                    st.rowOffset = FindCaptionRow(table, st.text);
                    v = 0;
                    doMark = true;
                } else {
                    doMark = true;
                }
            } else if (type == 40) {
                // Four bytes arrive highest first: 0x80, 0x00, 0x01, 0x10 give 0x80000110. The
                // name of the first one is kept, as PutChipValue reads the chip digits from it.
                ++st.chipParts;
                if (st.chipParts == 1) {
                    st.text = name(k);
                    st.address = Shl(v, 24);
                } else if (st.chipParts == 2) {
                    st.address |= Shl(v, 16);
                } else if (st.chipParts == 3) {
                    st.address |= Shl(v, 8);
                } else if (st.chipParts == 4) {
                    st.address |= v;
                    // The pass over the whole range starts a new address right after the fourth
                    // byte; the position pass keeps the count until a data record clears it.
                    if (alteration)
                        st.chipParts = 0;
                } else {
                    doMark = true;
                }
            } else if (type == 41 && MemAddressMode(l) != 2) {
                st.address = v;
                st.valid = true;
            } else if (type == 41) {
                if (k == KindAt(l.m_address, 0)) {
                    // Mode 2 splits the address: entry 0 names the group and entry 1 gives the
                    // place in it.
                    st.text = info.caption + HexSuffix(v);
                } else if (k == KindAt(l.m_address, 1)) {
                    st.address = v;
                    st.valid = true;
                } else {
                    doMark = true;
                }
            } else if (type == 44) {
                st.address = v;
                st.valid = true;
            } else if (type == 50) {
                st.hpiMode = MemAddressMode(l);
                // Two parts make one address, so the first and the third part start from zero;
                // otherwise the bits of the old address would be merged into the new one.
                if (st.hpiAddressParts == 0) {
                    st.address = 0;
                } else if (st.hpiAddressParts >= 2) {
                    st.address = 0;
                    st.hpiAddressParts = 0;
                }
                ++st.hpiAddressParts;
                if (st.hpiMode == 1) {
                    if (k == KindAt(l.m_address, 1))
                        st.address |= Shl(v, 8);
                    else if (k == KindAt(l.m_address, 2))
                        st.address |= v;
                } else if (st.hpiMode == 2) {
                    if (MemAddressSubMode(l) == 1) {
                        st.address = v;
                    } else if (MemAddressSubMode(l) == 2) {
                        if (k == KindAt(l.m_address, 1))
                            st.address |= Shl(v, 16);
                        else if (k == KindAt(l.m_address, 2))
                            st.address |= v;
                    }
                } else if (st.hpiMode == 3) {
                    st.address = v;
                } else {
                    doMark = true;
                }
            } else {
                doMark = true;
            }
            // An address outside the laid-out rows ends the whole pass.
            if (doMark && !mark(v))
                return false;
            continue;
        }
        if (IsKindInList(l.m_read, k)) {
            st.direction = 0;
            continue;
        }
        if (IsKindInList(l.m_write, k)) {
            st.direction = 1;
            continue;
        }
        if (!IsKindInList(l.m_data, k))
            continue;
        // In the position pass data closes the address phase, so the next address byte is counted
        // as the first.
        if (!alteration)
            st.chipParts = 0;
        int width = 0;
        bus->GetKindWidth(k, width);
        const std::string t = FormatValue(v, width);
        if (table.tableKind <= 10) {
            // The valid flag stays false here, so until an address is met each data record works
            // out its own address again and the increment below is overwritten.
            if (!st.valid && !alteration)
                st.address = FindDataAddress(j, bus, info);
            CMemRow* row = table.GetRow(st.address / b + st.rowOffset);
            CMemCell* cell = row ? row->GetCell(st.address % b) : nullptr;
            if (!cell)
                return false;
            Put(cell->dataSlot, t, static_cast<int32_t>(st.address), st.direction, mode);
        } else if (type == 40) {
            PutChipValue(table, st.text, st.direction, st.address, t, mode);
        } else if (type == 41) {
            if (!st.valid && !alteration)
                st.address = FindRegisterDataAddress(j, bus, info);
            PutGroupValue(table, st.text, st.direction, st.address, t, mode,
                          MemAddressMode(l) == 2 ? kNamedGroup : kAnyDataRow);
        } else if (type == 43) {
            PutGroupValue(table, st.text, st.direction, st.address, t, mode, kNamedGroup);
        } else if (type == 44) {
            PutGroupValue(table, st.text, st.direction, st.address, t, mode, kAnyDataRow);
        } else if (type == 50) {
            if (st.hpiDataParts == 0) {
                st.assembled = 0;
            } else if (st.hpiDataParts >= 2) {
                st.assembled = 0;
                st.hpiDataParts = 0;
            }
            ++st.hpiDataParts;
            const int sub = MemAddressSubMode(l);
            if (st.hpiMode == 1 || (st.hpiMode == 2 && sub == 2)) {
                // In mode 1 data is dropped until both address halves have been seen.
                if (st.hpiMode == 1 && st.hpiAddressParts < 2)
                    continue;
                // 0x12 from entry 1 and 0x34 from entry 2 give 0x1234 in mode 1 and 0x120034 in
                // mode 2.
                const int shift = st.hpiMode == 1 ? 8 : 16;
                if (k == KindAt(l.m_data, 1))
                    st.assembled |= Shl(v, shift);
                else if (k == KindAt(l.m_data, 2))
                    st.assembled |= v;
                // The first half skips the increment at the end of the loop, so the address moves
                // once for a pair.
                if (st.hpiDataParts < 2)
                    continue;
                PutGroupValue(table, st.text, st.direction, st.address,
                              FormatValue(st.assembled, st.hpiMode == 1 ? 16 : 32), mode, kAnyDataRow);
            } else if (st.hpiMode == 2) {
                if (sub == 1)
                    PutGroupValue(table, st.text, st.direction, st.address, t, mode, kAnyDataRow);
            } else {
                // The mode is set by address records, so it's still zero when data comes first;
                // such values are put one by one as in mode 3.
                st.hpiMode = 3;
                PutGroupValue(table, st.text, st.direction, st.address, t, mode, kAnyDataRow);
            }
        }
        // The address follows the burst and returns to zero on reaching the span: with 256, the
        // value after 0xFF goes to 0.
        if (++st.address == addressSpan)
            st.address = 0;
    }
    return true;
}

// Fills the table with the transaction at the position. The idle and selection tests come before
// the clearing, so a position inside the transaction already shown leaves its values alone. False
// also covers these cases, where nothing was filled.
bool CMemAnalyzerModel::FillAtPositionEx(IMemBus* bus, CMemGroupTable& table, const CMemBusInfo& info,
                                         double position)
{
    if (!bus)
        return false;
    const int r = bus->FindRecordAtPos(MemPosition(position));
    if (IsIdleRecord(bus, &table, r))
        return false;
    if (table.IsInSelection(r))
        return false;
    // ClearData also resets the selection to -1, so the new selection must be set after it.
    table.ClearData();
    int first = 0, last = 0;
    if (!FindTransactionBounds(bus, position, first, last)) {
        // Without transaction bounds the table stays empty, and the single record is selected in
        // place of a range.
        table.SetSelection(r, r);
        return false;
    }
    table.SetSelection(first, last);
    return FillEx(bus, table, info, first, last, false);
}

// Fills from every record between the two bars. The start is raised to zero if no record is found
// there; a negative end makes the loop in FillEx run zero times, which leaves the table cleared
// and returns true.
bool CMemAnalyzerModel::FillAllEx(IMemBus* bus, CMemGroupTable& table, const CMemBusInfo& info)
{
    if (!bus || !m_doc)
        return false;
    const int first = std::max(bus->FindRecordAtPos(MemPosition(m_doc->GetBarPosition(IMemDocument::kBarDs))), 0);
    const int last = bus->FindRecordAtPos(MemPosition(m_doc->GetBarPosition(IMemDocument::kBarDp)));
    table.ClearData();
    return FillEx(bus, table, info, first, last, true);
}

} // namespace velmora
