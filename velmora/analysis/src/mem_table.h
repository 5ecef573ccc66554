// The Memory Analyzer's grid records: a table of rows, a row of cells, a cell
// of an address slot and a data slot, and the description of one analysable
// bus. Plain data without any window code.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "busmodule/bus_module.h"
#include "mem_kind_words.h"

namespace velmora {

class IMemBus;

// What one slot of a cell shows: the address label, or the value last put there.
struct CMemSlot {
    static constexpr uint32_t kWhite = 0xFFFFFF;

    bool changed = false;     // the alteration pass replaced a value or wrote into an empty cell
    bool hasData = false;     // holds a value (data slot) or a transaction pointed at it (address slot)
    int16_t kind = -1;        // data slot: 0 read, 1 write
    int32_t slotIndex = 0;    // 0 address slot, 1 data slot
    std::string text;         // address label or data text
    int64_t address = -1;     // address of the cell (data slot) or of the transaction (address slot)
    uint32_t color = kWhite;  // background of the data slot

    // Everything but the address back to its first state (the slot index too).
    void Reset();
};

struct CMemCell {
    CMemCell();
    CMemSlot addressSlot;
    CMemSlot dataSlot;
    // Empties the data slot; its address and the address slot stay.
    void ClearData();
};

struct CMemRow {
    std::vector<CMemCell> cells;
    bool isCaption = false;   // shows caption across the grid; starts a group
    bool isGap = false;       // shows gapText, a range of addresses without transactions
    std::string caption;
    std::string gapText;

    void AddCell(const CMemCell& cell) { cells.push_back(cell); }
    // Cell i, null outside 0..count-1.
    CMemCell* GetCell(int64_t i);
    const CMemCell* GetCell(int64_t i) const;
    int GetCellCount() const { return static_cast<int>(cells.size()); }
    void ClearCells() { cells.clear(); }
    void ClearData();
    bool IsDataRow() const { return !isCaption && !isGap; }
};

class CMemGroupTable {
public:
    // Table kinds.
    static constexpr int16_t kPlainGrid = 0, kChipGroups = 11, kGrouped = 12, kPackedPages = 13;

    void AddRow(std::unique_ptr<CMemRow> row);
    // Row i, null outside the rows.
    CMemRow* GetRow(int64_t i);
    const CMemRow* GetRow(int64_t i) const;
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    void ClearRows();
    // Empties every data slot; selection -1, -1.
    void ClearData();
    void SetSelection(int32_t first, int32_t last)
    {
        m_selFirst = first;
        m_selLast = last;
    }
    int32_t GetSelFirst() const { return m_selFirst; }
    int32_t GetSelLast() const { return m_selLast; }
    bool IsInSelection(int32_t i) const { return m_selFirst <= i && i <= m_selLast; }
    // CellPixelWidth = w x (digits + 2) + 29, digits the hexadecimal digits of DataBits.
    void SetCharWidth(int w);
    // The first data cell (in row order) whose data slot has address a: in any data row when group is
    // null, else in the rows from the first caption row equal to *group up to the next caption row.
    // Null when there is none. The cells of a row are complete when the row is added.
    CMemCell* FindGroupCell(const std::string* group, int64_t a);

    int16_t displayMode = 0;      // 0 compact, 1 complete
    int32_t cellsPerRow = 16;
    int32_t dataBits = 0;         // the address width of the table
    int32_t rowCount = 0;         // rows added through AddRow
    int32_t cellPixelWidth = 57;
    int16_t tableKind = kPlainGrid;

private:
    using AddressIndex = std::unordered_map<int64_t, CMemCell*>;
    struct CellIndex {
        bool built = false;
        AddressIndex any;
        std::unordered_map<std::string, AddressIndex> groups;
    };
    void BuildIndex();

    std::vector<std::unique_ptr<CMemRow>> m_rows;
    CellIndex m_index;
    int32_t m_selFirst = -1;
    int32_t m_selLast = -1;
};

// One protocol bus the analyzer can analyse.
struct CMemBusInfo {
    IMemBus* bus = nullptr;       // borrowed
    std::string moduleName;       // the module table's internal name, at most 51 characters
    std::string displayName;      // labels the bus's tab
    int32_t startKind = 0, addressKind = 0, readKind = 0, writeKind = 0, dataKind = 0;
    bool kindListMode = false;    // the five values above are list lengths
    CMemKindLists kindLists;
    int32_t addressBits = 0;
    std::string caption;          // page caption (bus type 2, register-address IIC buses)
};

// Whether an element's low 16 bits equal the kind.
bool IsKindInList(const BusKindArray<uint32_t>& list, int kind);
// Element i of a list as a 16-bit kind; -1 (matching no kind) past its end.
int KindAt(const BusKindArray<uint32_t>& list, int i);

// A caption row with `count` empty cells.
std::unique_ptr<CMemRow> NewCaptionRow(const std::string& caption, int count);
// A gap row with `count` empty cells; the text gets "...Unused:" unless it holds "Unused".
std::unique_ptr<CMemRow> NewGapRow(const std::string& text, int count);
// The first row that is neither a caption nor a gap; the last row when there is none; null
// without rows.
CMemRow* FindFirstDataRow(CMemGroupTable& table);

// 0 for 0, 2^n for 1..63, the largest 64-bit value from 64 on.
int64_t PowerOfTwo(int32_t n);
// "0X" and the upper-case hexadecimal digits of v, zero-filled to the digits of `bits`.
std::string FormatValue(int64_t v, int32_t bits);
// ":0X%X" of the low 32 bits of v.
std::string HexSuffix(int64_t v);

} // namespace velmora
