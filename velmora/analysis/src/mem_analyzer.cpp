// The Memory Analyzer's bus collection, table construction and refresh.
#include "mem_analyzer.h"

#include <cmath>

#include "platform/message_box.h"
#include "platform/string_table.h"

namespace velmora {

namespace {

// Builds one memory table per protocol bus that supports memory analysis. A refresh first collects
// a record for each such bus, then turns the records into tables in the same order, labels the
// plain grids and picks the table to show. Records and tables are held in parallel vectors, so
// entry i of one belongs to entry i of the other. A bus whose address width is refused during
// collection ends the whole refresh, while one refused during construction only cuts the list
// short.
const plat::StringEntry kMemStrings[] = {
    {CMemAnalyzerModel::kIdsFirstPacket, "It has been the first Packet!", nullptr, nullptr},
    {CMemAnalyzerModel::kIdsLastPacket, "It has been the last Packet!", nullptr, nullptr},
    {CMemAnalyzerModel::kIdsAddressLength,
     "The Address Length of the Protocol Analyzer can't be more than 16bits, \nor it will be stopped using.",
     nullptr, nullptr},
};

constexpr size_t kModuleNameChars = 51;

// An address width a plain grid, a page or a packed field can lay out.
bool IsGridWidth(int w)
{
    // Zero is refused too, so a width that stays at its initial 0 counts as unusable.
    return w >= 1 && w <= 16;
}

} // namespace

uint32_t MemPosition(double position)
{
    // Written as a negated comparison so that NaN also gives 0, along with zero and negative
    // positions.
    if (!(position > 0.0))
        return 0;
    // Clamped before the cast, because converting a double outside the range of uint32_t is
    // undefined.
    if (position >= 4294967295.0)
        return UINT32_MAX;
    return static_cast<uint32_t>(position);
}

CMemAnalyzerModel::CMemAnalyzerModel()
{
    // The static initialiser runs once per process, so further models don't register the texts
    // again.
    static const bool registered = (plat::RegisterStrings(kMemStrings), true);
    (void)registered;
}

CMemAnalyzerModel::~CMemAnalyzerModel() = default;

void CMemAnalyzerModel::ShowMessage(unsigned id)
{
    plat::MessageBox(plat::StringTable::Instance().LoadString(id), plat::kMessageBoxCaption, plat::MB_ICONWARNING);
}

void CMemAnalyzerModel::Redraw()
{
    if (m_redraw)
        m_redraw();
}

int CMemAnalyzerModel::MaxAddressKindWidth(const CMemBusInfo& info) const
{
    // Stays 0 when there is no bus, the list is empty or no width is obtained, and IsGridWidth
    // then refuses it.
    int widest = 0;
    const BusKindArray<uint32_t>& list = info.kindLists.m_address;
    for (int32_t i = 0; i < list.Size(); ++i) {
        int w = 0;
        if (info.bus && info.bus->GetKindWidth(KindAt(list, i), w) && w > widest)
            widest = w;
    }
    return widest;
}

// Returns false without a document or at the first bus with an unusable address width. Records
// collected before that bus stay in m_busRecords, so the caller must discard them, as Refresh does
// through FreeBusTables.
bool CMemAnalyzerModel::CollectBuses()
{
    if (!m_doc)
        return false;
    m_busRecords.clear();
    const int n = m_doc->GetBusCount();
    for (int i = 0; i < n; ++i) {
        IMemBus* bus = m_doc->GetBusAt(i);
        if (!bus)
            continue;
        bus->RestoreModuleSettings();
        if (!bus->IsProtocolBus() || !bus->SupportsMemoryAnalysis())
            continue;
        auto info = std::make_unique<CMemBusInfo>();
        info->bus = bus;
        info->moduleName = bus->GetModuleInternalName().substr(0, kModuleNameChars);
        info->displayName = bus->GetDisplayName();
        info->startKind = bus->GetMemKind(IMemBus::kStart);
        info->addressKind = bus->GetMemKind(IMemBus::kAddress);
        info->readKind = bus->GetMemKind(IMemBus::kRead);
        info->writeKind = bus->GetMemKind(IMemBus::kWrite);
        info->dataKind = bus->GetMemKind(IMemBus::kData);
        if (!bus->SupportsMemoryKindLists()) {
            info->kindListMode = false;
            int w = 0;
            bus->GetKindWidth(static_cast<uint16_t>(info->addressKind), w);
            if (!IsGridWidth(w)) {
                ShowMessage(kIdsAddressLength);
                return false;
            }
        } else {
            CMemKindLists& lists = info->kindLists;
            // In this mode the five values from GetMemKind are list sizes, not kinds as in the
            // branch above. They are set before FillMemoryKindLists receives the lists.
            lists.SetStartKindCount(info->startKind);
            lists.SetAddressKindCount(info->addressKind);
            lists.SetReadKindCount(info->readKind);
            lists.SetWriteKindCount(info->writeKind);
            lists.SetDataKindCount(info->dataKind);
            bus->FillMemoryKindLists(lists);
            info->kindListMode = true;
            // Only the low 16 bits count. A mode of 1 to 1999 is the width itself, so 12 means 12
            // bits; 2000 to 2999 takes the widest listed address kind, which needs the lists
            // filled first. Other modes leave 0.
            const int m = static_cast<int>(static_cast<uint32_t>(bus->GetMemAddressMode()) & 0xFFFF);
            int width = 0;
            if (m >= 1 && m <= 1999)
                width = m;
            else if (m >= 2000 && m <= 2999)
                width = MaxAddressKindWidth(*info);
            // Bus types from 40 up pass with any width here; BuildTables checks again for the
            // types that need a grid width.
            if (!IsGridWidth(width) && MemBusType(lists) < 40) {
                ShowMessage(kIdsAddressLength);
                return false;
            }
            info->addressBits = width;
        }
        m_busRecords.push_back(std::move(info));
    }
    return true;
}

// Adds rows of b cells, with the last one cut to what remains: a span of 16 with b = 10 gives 10
// and 6 cells. The caller must pass rows as span / b rounded up, since a further row would make
// left zero or negative.
void CMemAnalyzerModel::FillPlainRows(CMemGroupTable& table, int64_t rows, int64_t span) const
{
    const int64_t b = table.cellsPerRow;
    for (int64_t j = 0; j < rows; ++j) {
        auto row = std::make_unique<CMemRow>();
        const int64_t left = span - j * b;
        row->cells.resize(static_cast<size_t>(left < b ? left : b));
        table.AddRow(std::move(row));
    }
}

bool CMemAnalyzerModel::BuildTables()
{
    m_busTables.clear();
    // Cleared together with the tables, as it may point into the vector just emptied.
    m_currentTable = nullptr;
    bool ok = true;
    size_t i = 0;
    for (; i < m_busRecords.size(); ++i) {
        CMemBusInfo& info = *m_busRecords[i];
        auto table = std::make_unique<CMemGroupTable>();
        int width = info.addressBits;
        if (!info.kindListMode) {
            // Collection leaves addressBits unset for a bus without kind lists, so its width is
            // asked for again.
            width = 0;
            if (info.bus)
                info.bus->GetKindWidth(static_cast<uint16_t>(info.addressKind), width);
            if (!IsGridWidth(width)) {
                ok = false;
                break;
            }
        }
        table->dataBits = width;
        // At least 1, because the row count below divides by it.
        table->cellsPerRow = displayWidth > 0 ? displayWidth : 1;
        table->displayMode = newTableMode;
        table->SetCharWidth(charWidth);
        const int64_t span = PowerOfTwo(width);
        const int64_t b = table->cellsPerRow;
        // Rounds up so a partial last row is kept: 256 addresses at 10 per row give 26 rows.
        const int64_t rows = span / b + (span % b != 0 ? 1 : 0);
        const int busType = info.kindListMode ? MemBusType(info.kindLists) : 0;
        switch (busType) {
        case 2: {
            if (!IsGridWidth(width)) {
                ok = false;
                // Leaves only the switch; the test of ok after it ends the loop.
                break;
            }
            table->tableKind = CMemGroupTable::kPlainGrid;
            info.caption.clear();
            info.bus->GetKindName(KindAt(info.kindLists.m_address, 0), info.caption);
            const int pages = info.bus->CollectPages(info.kindLists, 1);
            // Each page repeats the full address span under its own caption, and LabelPlainTables
            // restarts the addresses there.
            for (int p = 0; p < pages; ++p) {
                table->AddRow(NewCaptionRow(info.caption + info.bus->GetPageText(p, 1), 1));
                FillPlainRows(*table, rows, span);
            }
            break;
        }
        case 43:
            if (!IsGridWidth(width)) {
                ok = false;
                break;
            }
            table->tableKind = CMemGroupTable::kPackedPages;
            ExtractTransactions(info);
            m_chips.CopyFrom(m_transactions);
            // The layout gets half the address width, so 16 bits are passed as 8.
            LayoutPages(*table, width / 2);
            break;
        case 40:
            table->tableKind = CMemGroupTable::kChipGroups;
            ExtractTransactions(info);
            SplitByChipEnable(info);
            LayoutGroups(*table);
            break;
        case 41:
            table->tableKind = CMemGroupTable::kGrouped;
            ExtractTransactions(info);
            // Address mode 2 is laid out in groups captioned with the first address kind's name;
            // other modes use the single layout.
            if (MemAddressMode(info.kindLists) == 2) {
                info.caption.clear();
                info.bus->GetKindName(KindAt(info.kindLists.m_address, 0), info.caption);
                m_chips.CopyFrom(m_transactions);
                LayoutGroups(*table);
            } else {
                LayoutSingle(*table);
            }
            break;
        case 44:
        case 50:
            table->tableKind = CMemGroupTable::kGrouped;
            ExtractTransactions(info);
            LayoutSingle(*table);
            break;
        default:
            // Also covers unlisted types from 40 up, whose width collection did not check.
            if (!IsGridWidth(width)) {
                ok = false;
                break;
            }
            table->tableKind = CMemGroupTable::kPlainGrid;
            FillPlainRows(*table, rows, span);
            break;
        }
        if (!ok)
            break;
        m_busTables.push_back(std::move(table));
    }
    // A record without a table would be filled from another bus's table: drop it and those after it.
    m_busRecords.resize(m_busTables.size());
    // Runs after an early stop as well, so the tables already built are labelled and can be shown.
    LabelPlainTables();
    ChooseCurrentTable();
    return ok;
}

void CMemAnalyzerModel::LabelPlainTables()
{
    for (auto& t : m_busTables) {
        if (t->tableKind > 10)
            continue;
        bool captionMet = false;
        int64_t sinceCaption = 0;
        const int64_t b = t->cellsPerRow;
        for (int r = 0; r < t->GetRowCount(); ++r) {
            CMemRow& row = *t->GetRow(r);
            if (row.isCaption) {
                captionMet = true;
                sinceCaption = 0;
                continue;
            }
            if (row.isGap)
                continue;
            int64_t base = r * b;
            // Rows after a caption count from that caption, not from the table's top. With b = 16,
            // the third such row has sinceCaption 3 and starts at 32. Gap rows there don't advance
            // the count.
            if (captionMet)
                base = (++sinceCaption - 1) * b;
            for (int c = 0; c < row.GetCellCount(); ++c) {
                row.cells[static_cast<size_t>(c)].addressSlot.text = FormatValue(base + c, t->dataBits);
                row.cells[static_cast<size_t>(c)].dataSlot.address = base + c;
            }
        }
    }
}

void CMemAnalyzerModel::ChooseCurrentTable()
{
    if (!m_busTables.empty()) {
        m_currentTable = m_busTables.front().get();
        m_columnWidth = m_currentTable->cellPixelWidth;
        m_notBusTable = false;
    } else {
        // With no bus table, the first imported table is shown, or none, and the column width
        // keeps its former value.
        m_currentTable = m_importedTables.empty() ? nullptr : m_importedTables.front().get();
        m_notBusTable = true;
    }
}

void CMemAnalyzerModel::FreeBusTables()
{
    m_busTables.clear();
    m_busRecords.clear();
    m_currentTable = nullptr;
    m_notBusTable = true;
}

// The result tells only whether collection succeeded; if BuildTables stops early, the tables
// before that point are kept and true is returned.
bool CMemAnalyzerModel::Refresh()
{
    if (!CollectBuses()) {
        // Comes before the imported tables are cleared, so m_currentTable is already null if it
        // pointed to one of them.
        FreeBusTables();
        m_importedTables.clear();
        return false;
    }
    BuildTables();
    if (showAlteration)
        ShowAlteration();
    else if (m_doc)
        GoToPosition(m_doc->GetBarPosition(GetReactionBarIndex(reactionBarChoice)));
    return true;
}

} // namespace velmora
