// The Memory Analyzer's grid records and row factories.
#include "mem_table.h"

#include <cstdio>

namespace velmora {

// The address is left untouched, so a cleared slot can still be found by it.
void CMemSlot::Reset()
{
    slotIndex = 0;
    text.clear();
    kind = -1;
    changed = false;
    color = kWhite;
    hasData = false;
}

CMemCell::CMemCell()
{
    addressSlot.slotIndex = 0;
    dataSlot.slotIndex = 1;
}

// Only the data slot is emptied; the address text written by the layout has to outlast each
// refill.
void CMemCell::ClearData()
{
    dataSlot.text.clear();
    dataSlot.Reset();
}

// Null for an index outside the row is part of the contract: the fill pass uses it to detect an
// address without a cell.
CMemCell* CMemRow::GetCell(int64_t i)
{
    return i >= 0 && i < static_cast<int64_t>(cells.size()) ? &cells[static_cast<size_t>(i)] : nullptr;
}

const CMemCell* CMemRow::GetCell(int64_t i) const
{
    return const_cast<CMemRow*>(this)->GetCell(i);
}

void CMemRow::ClearData()
{
    for (CMemCell& c : cells)
        c.ClearData();
}

void CMemGroupTable::AddRow(std::unique_ptr<CMemRow> row)
{
    m_rows.push_back(std::move(row));
    ++rowCount;
    // The index lacks the new row, so it is dropped here and rebuilt by the next FindGroupCell.
    m_index = {};
}

CMemRow* CMemGroupTable::GetRow(int64_t i)
{
    return i >= 0 && i < static_cast<int64_t>(m_rows.size()) ? m_rows[static_cast<size_t>(i)].get() : nullptr;
}

const CMemRow* CMemGroupTable::GetRow(int64_t i) const
{
    return const_cast<CMemGroupTable*>(this)->GetRow(i);
}

void CMemGroupTable::ClearRows()
{
    m_rows.clear();
    // The index holds pointers to cells of the deleted rows, so it must go with them.
    m_index = {};
}

void CMemGroupTable::BuildIndex()
{
    m_index = {};
    m_index.built = true;
    AddressIndex* group = nullptr;
    for (auto& row : m_rows) {
        if (row->isCaption) {
            // Only the first caption of a given name opens a group; rows under a repeat are
            // reachable through the general index alone.
            auto [it, added] = m_index.groups.try_emplace(row->caption);
            group = added ? &it->second : nullptr;
            continue;
        }
        if (row->isGap)
            continue;
        for (CMemCell& cell : row->cells) {
            // An address that occurs more than once keeps its first cell, so a search without a
            // group finds the topmost row.
            m_index.any.try_emplace(cell.dataSlot.address, &cell);
            if (group)
                group->try_emplace(cell.dataSlot.address, &cell);
        }
    }
}

CMemCell* CMemGroupTable::FindGroupCell(const std::string* group, int64_t a)
{
    if (!m_index.built)
        BuildIndex();
    const AddressIndex* index = &m_index.any;
    if (group) {
        auto g = m_index.groups.find(*group);
        if (g == m_index.groups.end())
            return nullptr;
        index = &g->second;
    }
    auto it = index->find(a);
    // The slot's present address is compared again, so a cell whose address changed after indexing
    // isn't returned.
    return it != index->end() && it->second->dataSlot.address == a ? it->second : nullptr;
}

void CMemGroupTable::ClearData()
{
    for (auto& r : m_rows)
        r->ClearData();
    SetSelection(-1, -1);
}

void CMemGroupTable::SetCharWidth(int w)
{
    // Rounds up to whole hex digits: 10 bits give 2 + 1 = 3.
    const int d = dataBits / 4 + (dataBits % 4 != 0 ? 1 : 0);
    cellPixelWidth = w * (d + 2) + 29;
}

bool IsKindInList(const BusKindArray<uint32_t>& list, int kind)
{
    const uint16_t k = static_cast<uint16_t>(kind);
    const int32_t n = list.Size();
    for (int32_t i = 0; i < n; ++i)
        if (static_cast<uint16_t>(list.At(i) & 0xFFFF) == k)
            return true;
    return false;
}

int KindAt(const BusKindArray<uint32_t>& list, int i)
{
    // No kind cut to 16 bits equals -1, so a comparison with an entry beyond the list simply
    // fails.
    return i >= 0 && i < list.Size() ? static_cast<int>(list.At(i) & 0xFFFF) : -1;
}

std::unique_ptr<CMemRow> NewCaptionRow(const std::string& caption, int count)
{
    auto row = std::make_unique<CMemRow>();
    row->isCaption = true;
    row->caption = caption;
    row->cells.resize(static_cast<size_t>(count > 0 ? count : 0));
    return row;
}

std::unique_ptr<CMemRow> NewGapRow(const std::string& text, int count)
{
    auto row = std::make_unique<CMemRow>();
    row->isGap = true;
    row->gapText = text.find("Unused") != std::string::npos ? text : "...Unused:" + text;
    row->cells.resize(static_cast<size_t>(count > 0 ? count : 0));
    return row;
}

CMemRow* FindFirstDataRow(CMemGroupTable& table)
{
    const int n = table.GetRowCount();
    for (int i = 0; i < n; ++i)
        if (table.GetRow(i)->IsDataRow())
            return table.GetRow(i);
    // Without a data row the last row serves instead; an empty table gives null.
    return n > 0 ? table.GetRow(n - 1) : nullptr;
}

int64_t PowerOfTwo(int32_t n)
{
    // Zero bits give 0, not 1, which callers see as an empty range.
    if (n <= 0)
        return 0;
    if (n >= 64)
        return INT64_MAX;
    return static_cast<int64_t>(uint64_t{1} << n);
}

// Pads to the width but doesn't shorten: 0x1F at 12 bits gives 0X01F, while 0x1234 at 8 bits keeps
// four digits.
std::string FormatValue(int64_t v, int32_t bits)
{
    const int d = bits / 4 + (bits % 4 != 0 ? 1 : 0);
    char digits[24];
    std::snprintf(digits, sizeof digits, "%llX", static_cast<unsigned long long>(v));
    std::string out = "0X";
    for (int i = static_cast<int>(std::char_traits<char>::length(digits)); i < d; ++i)
        out += '0';
    return out + digits;
}

std::string HexSuffix(int64_t v)
{
    // The longest text is three characters and eight digits plus the terminator, 12 in all.
    char text[16];
    std::snprintf(text, sizeof text, ":0X%X", static_cast<unsigned>(static_cast<uint32_t>(v)));
    return text;
}

} // namespace velmora
