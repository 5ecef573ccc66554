// The Memory Analyzer's transaction extraction and row layout for buses whose
// module describes its memory cycles by kind lists.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "mem_analyzer.h"

namespace velmora {

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// ":0X%X   " of the low 32 bits of v.
std::string FieldSuffix(int64_t v)
{
    return HexSuffix(v) + "   ";
}

// The working state of one extraction.
struct Extraction {
    // Data is ignored until a start record has been seen, so a transaction cut off by the first
    // bar is not stored under a wrong address.
    bool started = false;
    int64_t address = 0;
    // Bus types 44 and 50 store data only while this is set; a start record clears it.
    bool valid = false;
    uint16_t addressParts = 0;
    uint16_t dataParts = 0;
    int64_t assembled = 0;
    bool hpi = false;
    int hpiMode = 0;
    std::string text;
};

} // namespace

// Takes the four bytes of v from the highest down and labels each with the name of address entry 0
// to 3. For 0x01020304 the fields end in :0X1, :0X2, :0X3 and :0X4. The text must equal the one
// joined from four single records, since both forms name the same caption. Without a bus the names
// stay empty.
std::string CMemAnalyzerModel::BuildPackedText(const CMemBusInfo& info, int64_t v) const
{
    std::string out;
    for (int i = 0; i < 4; ++i) {
        std::string name;
        if (info.bus)
            info.bus->GetKindName(KindAt(info.kindLists.m_address, i), name);
        out += name + FieldSuffix((static_cast<uint64_t>(v) >> (24 - 8 * i)) & 0xFF);
    }
    return out;
}

// Collects an address, value, kind and text for the data records between the two bars, as the
// input of the layout methods. A missing bus or document also returns true, with an empty list.
bool CMemAnalyzerModel::ExtractTransactions(const CMemBusInfo& info)
{
    // Cleared before the early return, so that no transactions of an earlier run remain.
    m_transactions.RemoveAll();
    IMemBus* bus = info.bus;
    if (!bus || !m_doc)
        return true;
    const CMemKindLists& l = info.kindLists;
    const int first = std::max(bus->FindRecordAtPos(MemPosition(m_doc->GetBarPosition(IMemDocument::kBarDs))), 0);
    const int last = bus->FindRecordAtPos(MemPosition(m_doc->GetBarPosition(IMemDocument::kBarDp)));
    const int type = MemBusType(l);
    Extraction x;
    // Keys are 32 bits wide, so the address is cut to its low 32 bits here.
    auto store = [&](int64_t data, int k) {
        m_transactions.Add(static_cast<uint32_t>(x.address), data, static_cast<uint16_t>(k), x.text);
    };
    for (int i = first; i <= last; ++i) {
        const int k = static_cast<uint16_t>(bus->GetRecordKind(i));
        // There is no jump to the next record after this block, so a kind listed both as start and
        // as address is handled as both.
        if (IsKindInList(l.m_start, k)) {
            x.started = true;
            x.valid = false;
            x.addressParts = x.dataParts = 0;
            x.text.clear();
        }
        // The layout depends on which addresses occur, not on the direction, so these records are
        // passed over.
        if (IsKindInList(l.m_read, k) || IsKindInList(l.m_write, k))
            continue;
        if (IsKindInList(l.m_address, k)) {
            const int64_t v = bus->GetRecordValue(i);
            // Set for address parts that are finished with. When it stays false the record goes on
            // to the data test, so a kind that is in both lists can also be stored as data.
            bool next = false;
            switch (type) {
            case 40:
                // The four bytes are joined highest first, and the first also gives the text that
                // SplitByChipEnable reads. Further parts are ignored until a start record clears
                // the count.
                ++x.addressParts;
                if (x.addressParts == 1) {
                    x.address = static_cast<int64_t>(static_cast<uint64_t>(v) << 24);
                    x.text.clear();
                    bus->GetKindName(k, x.text);
                    next = true;
                } else if (x.addressParts == 2) {
                    x.address |= static_cast<int64_t>(static_cast<uint64_t>(v) << 16);
                    next = true;
                } else if (x.addressParts == 3) {
                    x.address |= static_cast<int64_t>(static_cast<uint64_t>(v) << 8);
                    next = true;
                } else if (x.addressParts == 4) {
                    x.address |= v;
                }
                break;
            case 41:
                if (k == KindAt(l.m_address, 0)) {
                    std::string name;
                    bus->GetKindName(k, name);
                    x.text = name + HexSuffix(v);
                }
                // In mode 2 entry 0 only names the group and entry 1 gives the address. In other
                // modes entry 0 is the address itself, and the fixed text replaces the name,
                // putting all records under one group.
                if (MemAddressMode(l) == 2) {
                    if (k == KindAt(l.m_address, 1))
                        x.address = v;
                } else {
                    if (k == KindAt(l.m_address, 0))
                        x.address = v;
                    x.text = "IIC";
                }
                break;
            case 44:
                // Data of this type before an address is dropped, so the flag has to be set
                // together with the address.
                x.valid = true;
                x.address = v;
                x.text.clear();
                break;
            case 43: {
                ++x.addressParts;
                std::string name;
                bus->GetKindName(k, name);
                // Each of the first four entries appends its field to the text, which a start
                // record empties; the packed entry 4 replaces the text as a whole.
                for (int j = 0; j < 4; ++j)
                    if (k == KindAt(l.m_address, j)) {
                        x.text += name + FieldSuffix(v);
                        break;
                    }
                if (k == KindAt(l.m_address, 4))
                    x.text = BuildPackedText(info, v);
                break;
            }
            case 50: {
                x.hpi = true;
                x.text = "HPI";
                // An address has two parts, so a third one begins a new address from zero instead
                // of merging with the old bits.
                if (x.addressParts == 0)
                    x.address = 0;
                else if (x.addressParts >= 2) {
                    x.address = 0;
                    x.addressParts = 0;
                }
                ++x.addressParts;
                x.hpiMode = MemAddressMode(l);
                const int sub = MemAddressSubMode(l);
                if (x.hpiMode == 1) {
                    // The halves are joined as in 0x12 and 0x34 giving 0x1234. Only the low half
                    // sets the valid flag, so data after a lone high half isn't stored.
                    if (k == KindAt(l.m_address, 1)) {
                        x.address |= static_cast<int64_t>(static_cast<uint64_t>(v) << 8);
                        next = true;
                    } else if (k == KindAt(l.m_address, 2)) {
                        x.address |= v;
                        x.valid = true;
                        next = true;
                    }
                } else if (x.hpiMode == 2) {
                    if (sub == 1) {
                        x.address = v;
                        x.valid = true;
                    } else if (sub == 2) {
                        // Here the halves are 16 bits apart: 0x8000 and 0x0010 give 0x80000010.
                        if (k == KindAt(l.m_address, 1)) {
                            x.address |= static_cast<int64_t>(static_cast<uint64_t>(v) << 16);
                            next = true;
                        } else if (k == KindAt(l.m_address, 2)) {
                            x.address |= v;
                            x.valid = true;
                            next = true;
                        }
                    }
                } else if (x.hpiMode == 3) {
                    x.valid = true;
                    x.address = v;
                }
                break;
            }
            default:
                break;
            }
            if (next)
                continue;
        }
        if (IsKindInList(l.m_data, k) && x.started) {
            const int64_t v = bus->GetRecordValue(i);
            if (!x.hpi) {
                if (type == 44 && !x.valid)
                    continue;
                // Consecutive data records take consecutive addresses: a start at 0x10 with three
                // values stores 0x10, 0x11 and 0x12.
                store(v, k);
                ++x.address;
                continue;
            }
            if (!x.valid)
                continue;
            // Data parts are paired like address parts, with the sum cleared before each new pair.
            if (x.dataParts == 0)
                x.assembled = 0;
            else if (x.dataParts >= 2) {
                x.assembled = 0;
                x.dataParts = 0;
            }
            ++x.dataParts;
            const int sub = MemAddressSubMode(l);
            const bool pairs = x.hpiMode == 1 || (x.hpiMode == 2 && sub == 2);
            if (pairs) {
                const int shift = x.hpiMode == 1 ? 8 : 16;
                if (k == KindAt(l.m_data, 1))
                    x.assembled |= static_cast<int64_t>(static_cast<uint64_t>(v) << shift);
                else if (k == KindAt(l.m_data, 2))
                    x.assembled |= v;
                // The pair is stored once, under the kind of its second half, and the address
                // moves by one for both records.
                if (x.dataParts >= 2) {
                    store(x.assembled, k);
                    ++x.address;
                }
            } else if (x.hpiMode == 2 && sub != 1) {
                ++x.address;
            } else {
                store(v, k);
                ++x.address;
            }
        }
    }
    return true;
}

// Copies the extracted transactions into groups CE1 to CE4 by the digits left after "ADDRESS" is
// removed. One transaction can go into several groups: "Address13" is added to CE1 and to CE3.
// Texts without the word are left out. ExtractTransactions has to run first.
bool CMemAnalyzerModel::SplitByChipEnable(const CMemBusInfo&)
{
    m_chips.RemoveAll();
    static const std::string kAddress = "ADDRESS";
    const int n = m_transactions.GetCount();
    for (int i = 0; i < n; ++i) {
        const std::string& text = m_transactions.m_texts[static_cast<size_t>(i)];
        std::string r = Upper(text);
        const size_t at = r.find(kAddress);
        if (at == std::string::npos)
            continue;
        r.erase(at, kAddress.size());
        // Keys, values, flags and texts are parallel arrays, so one index addresses the same
        // transaction in each.
        const uint32_t key = m_transactions.m_keys[static_cast<size_t>(i)];
        const int64_t value = m_transactions.m_values[static_cast<size_t>(i)];
        const uint16_t flag = m_transactions.m_flags[static_cast<size_t>(i)];
        if (r.size() == 1) {
            // One chip enable; another digit names none, any other character leaves the group
            // named by the text itself.
            if (r[0] >= '1' && r[0] <= '4')
                m_chips.Add(key, value, flag, std::string("CE") + r[0]);
            else if (!std::isdigit(static_cast<unsigned char>(r[0])))
                m_chips.Add(key, value, flag, text);
        } else {
            for (char c : r)
                if (c >= '1' && c <= '4')
                    m_chips.Add(key, value, flag, std::string("CE") + c);
        }
    }
    return true;
}

// Replaces the content of m_group with the records of one name, in their present order, and
// returns how many there are.
int CMemAnalyzerModel::SelectGroupRecords(const std::string& name)
{
    m_group.RemoveAll();
    const int n = m_chips.GetCount();
    for (int i = 0; i < n; ++i) {
        const size_t s = static_cast<size_t>(i);
        if (m_chips.m_texts[s] == name)
            m_group.Add(m_chips.m_keys[s], m_chips.m_values[s], m_chips.m_flags[s], m_chips.m_texts[s]);
    }
    return m_group.GetCount();
}

// Turns ascending keys into full rows and puts gap rows between them. With 16 cells, 8 bits and
// the keys 0x05, 0x07 and 0x42, it adds a row for 0x00 to 0x0F, a gap 0x10 to 0x3F, a row for 0x40
// to 0x4F and a gap 0x50 to 0xFF. An empty list adds no row, not even a gap.
void CMemAnalyzerModel::LayoutKeys(CMemGroupTable& table, const std::vector<uint32_t>& keys) const
{
    const uint64_t b = static_cast<uint64_t>(table.cellsPerRow > 0 ? table.cellsPerRow : 1);
    const int32_t n = table.dataBits;
    const uint64_t s = static_cast<uint64_t>(PowerOfTwo(n));
    auto gap = [&](uint64_t from, uint64_t to) {
        table.AddRow(NewGapRow(FormatValue(static_cast<int64_t>(from), n) + "~" + FormatValue(static_cast<int64_t>(to), n), 1));
    };
    bool any = false;
    uint64_t previous = 0;
    for (uint32_t key : keys) {
        // Worked out in 64 bits, so that adding a row width near the top of the 32-bit range
        // doesn't wrap to zero.
        const uint64_t block = key / b * b;
        // Comparing with the last block alone is enough because the keys are sorted; this also
        // absorbs repeated keys.
        if (any && block == previous)
            continue;
        if (!any && block > 0)
            gap(0, block - 1);
        if (any && block > previous + b)
            gap(previous + b, block - 1);
        auto row = std::make_unique<CMemRow>();
        row->cells.resize(static_cast<size_t>(b));
        for (uint64_t c = 0; c < b; ++c) {
            CMemCell& cell = row->cells[static_cast<size_t>(c)];
            cell.addressSlot.text = FormatValue(static_cast<int64_t>(block + c), n);
            // FindGroupCell finds a cell by this address, so it is set here for the whole row,
            // including cells whose address never occurred.
            cell.dataSlot.address = static_cast<int64_t>(block + c);
        }
        table.AddRow(std::move(row));
        previous = block;
        any = true;
    }
    if (any && previous + b < s)
        gap(previous + b, s - 1);
}

// The sort is needed before LayoutKeys, which relies on ascending keys. Both steps change
// m_transactions itself, so its time order is lost afterwards.
bool CMemAnalyzerModel::LayoutSingle(CMemGroupTable& table)
{
    m_transactions.SortByKey();
    m_transactions.UniqueKeys();
    LayoutKeys(table, m_transactions.m_keys);
    return true;
}

// Gives each distinct name a caption followed by its own rows and gaps. The caption must be added
// first, because BuildIndex assigns rows to the caption above them.
bool CMemAnalyzerModel::LayoutGroups(CMemGroupTable& table)
{
    const int names = m_chips.CollectNames();
    for (int i = 0; i < names; ++i) {
        const std::string name = m_chips.m_distinctTexts[static_cast<size_t>(i)];
        table.AddRow(NewCaptionRow(name, 1));
        SelectGroupRecords(name);
        // Repeated keys may stay in the list, since LayoutKeys skips a key that falls in the block
        // just laid out.
        m_group.SortByKey();
        LayoutKeys(table, m_group.m_keys);
    }
    return true;
}

// Lays out a whole page under each name, whichever addresses were used, so there are no gap rows.
// Addresses restart at zero in each page, so a cell is told apart only by its caption together
// with its address.
bool CMemAnalyzerModel::LayoutPages(CMemGroupTable& table, int pageBits)
{
    const int names = m_chips.CollectNames();
    const int64_t p = PowerOfTwo(pageBits);
    const int64_t b = table.cellsPerRow > 0 ? table.cellsPerRow : 1;
    // A remainder needs one more, shorter row: 256 addresses at 10 cells give 25 + 1 = 26 rows,
    // the last with 256 - 250 = 6 cells.
    const int64_t rows = p / b + (p % b != 0 ? 1 : 0);
    for (int i = 0; i < names; ++i) {
        table.AddRow(NewCaptionRow(m_chips.m_distinctTexts[static_cast<size_t>(i)], 1));
        for (int64_t j = 0; j < rows; ++j) {
            auto row = std::make_unique<CMemRow>();
            const int64_t count = std::min(b, p - j * b);
            row->cells.resize(static_cast<size_t>(count));
            for (int64_t c = 0; c < count; ++c) {
                CMemCell& cell = row->cells[static_cast<size_t>(c)];
                cell.addressSlot.text = FormatValue(j * b + c, table.dataBits);
                cell.dataSlot.address = j * b + c;
            }
            table.AddRow(std::move(row));
        }
    }
    return true;
}

} // namespace velmora
