// The Memory Analyzer's model: one grid per protocol bus whose decoder module
// feeds memory analysis, built from the bus's decoded records and filled with
// the transaction at the reaction bar (position mode) or with every
// transaction between the bars Ds and Dp (alteration mode), and the four
// packet steps. The docked window owns one and paints its tables.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "busmodule/mem_record_table.h"
#include "mem_bus.h"
#include "mem_table.h"

namespace velmora {

class CMemAnalyzerModel {
public:
    // Texts of the string table.
    static constexpr unsigned kIdsFirstPacket = 62009, kIdsLastPacket = 65024, kIdsAddressLength = 65025;
    // Default colours (COLORREF).
    static constexpr uint32_t kAddressColor = 0x000000, kReadColor = 0xFD7D3C, kWriteColor = 0x5949E6,
                              kAlterationColor = 0xC8C8C8;
    static constexpr int16_t kIdleKind = 1;

    CMemAnalyzerModel();
    ~CMemAnalyzerModel();
    CMemAnalyzerModel(const CMemAnalyzerModel&) = delete;
    CMemAnalyzerModel& operator=(const CMemAnalyzerModel&) = delete;

    // The document (borrowed; null: none). Changing it keeps the lists until the next collection.
    void SetDocument(IMemDocument* doc) { m_doc = doc; }
    IMemDocument* GetDocument() const { return m_doc; }
    // Called after a fill pass changed what the tables show (the window redraws).
    void SetRedrawHandler(std::function<void()> handler) { m_redraw = std::move(handler); }

    // ---- bus collection and table construction
    // Rebuilds the bus records; false without a document or at a bus whose address width is out of
    // range (after message 65025; the records before it stay).
    bool CollectBuses();
    // One table per bus record; false at the first bus that needs an address width of 1..16 and has
    // none: that record and those after it are dropped, so table i always belongs to record i.
    bool BuildTables();
    // CollectBuses, then BuildTables and the fill pass of the current mode; a failed collection frees
    // every record and table (the imported ones too) and gives false.
    bool Refresh();
    // Frees the bus records and tables (the imported tables stay).
    void FreeBusTables();
    int MaxAddressKindWidth(const CMemBusInfo& info) const;

    // ---- transaction extraction and row layout (kind-list buses)
    bool ExtractTransactions(const CMemBusInfo& info);
    bool SplitByChipEnable(const CMemBusInfo& info);
    int SelectGroupRecords(const std::string& name);
    bool LayoutGroups(CMemGroupTable& table);
    bool LayoutSingle(CMemGroupTable& table);
    bool LayoutPages(CMemGroupTable& table, int pageBits);
    // The names of the first four address kinds, each with ":0X%X   " of one byte of v (high first).
    std::string BuildPackedText(const CMemBusInfo& info, int64_t v) const;

    // ---- navigation and fill passes
    bool GoToPosition(double position);
    bool ShowAlteration();
    bool IsTrackedBar(int bar) const;
    bool ValidateTrackedBar();
    static int GetReactionBarIndex(int listIndex);
    bool IsOutsideDecodeRange(double position);
    bool IsIdleRecord(IMemBus* bus, CMemGroupTable* table, int record);
    bool FindTransactionBounds(IMemBus* bus, double position, int& first, int& last);
    bool FillAtPosition(IMemBus* bus, CMemGroupTable& table, int a, int rd, int wr, int d, double position);
    bool FillAll(IMemBus* bus, CMemGroupTable& table, int a, int rd, int wr, int d);
    void LoadKinds(const CMemBusInfo& info);

    // ---- fill passes of kind-list buses
    bool FillAtPositionEx(IMemBus* bus, CMemGroupTable& table, const CMemBusInfo& info, double position);
    bool FillAllEx(IMemBus* bus, CMemGroupTable& table, const CMemBusInfo& info);
    // Put modes and group rules.
    static constexpr int kPutPosition = 1, kPutAlteration = 2, kAnyDataRow = 1, kNamedGroup = 2;
    void PutChipValue(CMemGroupTable& table, const std::string& addressText, int direction, int64_t address,
                      const std::string& text, int mode);
    void PutGroupValue(CMemGroupTable& table, const std::string& group, int direction, int64_t address,
                       const std::string& text, int mode, int rule);
    uint32_t FindDataAddress(int record, IMemBus* bus, const CMemBusInfo& info) const;
    uint32_t FindRegisterDataAddress(int record, IMemBus* bus, const CMemBusInfo& info) const;
    static int FindCaptionRow(const CMemGroupTable& table, const std::string& caption);

    // ---- packet steps ("<<", "<", ">", ">>")
    void OnFirstPacket();
    void OnPrevPacket();
    void OnNextPacket();
    void OnLastPacket();

    // ---- state the window reads and sets
    const std::vector<std::unique_ptr<CMemBusInfo>>& BusRecords() const { return m_busRecords; }
    const std::vector<std::unique_ptr<CMemGroupTable>>& BusTables() const { return m_busTables; }
    std::vector<std::unique_ptr<CMemGroupTable>>& ImportedTables() { return m_importedTables; }
    CMemGroupTable* GetCurrentTable() const { return m_currentTable; }
    void SetCurrentTable(CMemGroupTable* table) { m_currentTable = table; }
    bool IsNotBusTable() const { return m_notBusTable; }
    void SetNotBusTable(bool on) { m_notBusTable = on; }
    int GetColumnWidth() const { return m_columnWidth; }
    CMemRecordTable& TransactionTable() { return m_transactions; }
    CMemRecordTable& ChipTable() { return m_chips; }
    CMemRecordTable& GroupSelection() { return m_group; }

    int displayWidth = 16;            // cells per row of new tables
    int charWidth = 6;                // average character width of the window's font
    int16_t newTableMode = 0;         // display mode of new tables
    bool showAlteration = true;       // alteration mode (the state at start)
    bool findFrame = false;           // the window shows its Find frame
    std::string reactionBarName = "A";
    int reactionBarChoice = 0;
    int64_t addressSpan = 0;          // 2^(address width) of the bus being filled
    uint32_t addressColor = kAddressColor, readColor = kReadColor, writeColor = kWriteColor,
             alterationColor = kAlterationColor;

private:
    void Redraw();
    void ClearBusTables();
    void LayoutKeys(CMemGroupTable& table, const std::vector<uint32_t>& keys) const;
    void LabelPlainTables();
    void ChooseCurrentTable();
    void Put(CMemSlot& slot, const std::string& text, int64_t address, int direction, int mode) const;
    void FillPlainRows(CMemGroupTable& table, int64_t rows, int64_t span) const;
    IMemBus* CurrentBus() const;
    bool CanStep(unsigned message);
    void MoveToRecord(IMemBus* bus, int record);
    static void ShowMessage(unsigned id);
    bool FillEx(IMemBus* bus, CMemGroupTable& table, const CMemBusInfo& info, int first, int last, bool alteration);

    IMemDocument* m_doc = nullptr;
    std::function<void()> m_redraw;
    std::vector<std::unique_ptr<CMemBusInfo>> m_busRecords;
    std::vector<std::unique_ptr<CMemGroupTable>> m_busTables;
    std::vector<std::unique_ptr<CMemGroupTable>> m_importedTables;
    CMemGroupTable* m_currentTable = nullptr;
    bool m_notBusTable = true;
    int m_columnWidth = 57;
    CMemRecordTable m_transactions;
    CMemRecordTable m_chips;
    CMemRecordTable m_group;
    int32_t m_kinds[5] = {};          // start, address, read, write, data of the bus being filled
};

// A sample position as the record search takes it: truncated, clamped into 32 bits.
uint32_t MemPosition(double position);

} // namespace velmora
