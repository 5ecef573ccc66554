// A decoder library for the Memory Analyzer's tests. MEM_TEST_VARIANT picks:
// 0 the plain form (one kind per GetMem...Kind slot), 1 kind lists (bus type
// and address modes from the settings block), 2 no memory analysis at all.
// Every decode emits the same short transaction list for its bus type.
#include "busmodule/module_base.h"
#include "mem_kind_words.h"

#ifndef MEM_TEST_VARIANT
// A build that sets no value gets the plain form. The value must be 0, 1 or 2, as it also picks an
// entry of kInternalNames.
#define MEM_TEST_VARIANT 0
#endif

namespace {

// Settings: bus type, address mode, sub-mode, GetMemAddressMode's answer, the plain address kind.
enum Field { BusType, AddressMode, SubMode, AddressModeAnswer, PlainAddressKind, kFields };
// The entries stand in the order of Field, because Int passes an enumerator as the index. Offsets
// step by four bytes for I32, so the last field ends at byte 20 of the 32.
constexpr SettingField kFieldTable[kFields] = {
    NumberField(0, SettingType::I32, 44), NumberField(4, SettingType::I32, 1), NumberField(8, SettingType::I32, 1),
    NumberField(12, SettingType::I32, 8), NumberField(16, SettingType::I32, 4000)};
constexpr int kSettingsSize = 32;
constexpr SettingsCodec kCodec{kFieldTable, kSettingsSize};
static_assert(SettingsTableFits(kFieldTable, kSettingsSize));

constexpr const char* kInternalNames[] = {"memplainv10000", "memlistsv10000", "memnonev10000"};
constexpr BusModuleIdentity kIdentity = {
    "memmod", "MEMORY TEST MODULE V1.00.00(CN01)", "MEMTEST", kInternalNames[MEM_TEST_VARIANT], kSettingsSize, 16, 1, 0,
    MEM_TEST_VARIANT != 2, MEM_TEST_VARIANT == 1, DescribeAnswer::ByPage, false};

constexpr int kRows = 16;
// ListsOf and DecodeRecord take their kinds from these rows. Neither uses 4010 or 4011, so a test
// reaches those two through the PlainAddressKind setting.
constexpr PacketItemRow kItemRows[kRows] = {
    {3000, "Start", "S", 0xCCCC66, 0},     {3001, "Read", "RD", 0xFD7D3C, 0},    {3002, "Write", "WR", 0x5949E6, 0},
    {3007, "Stop", "P", 0x0000CC, 0},      {1, "Unknown", "U", 0x333333, 0},     {4000, "Address", "A", 0x1D72F9, 8},
    {4001, "Data", "D", 0x33CC33, 8},      {4002, "Cell", "C", 0x1D72F9, 8},     {4003, "Low", "L", 0x1D72F9, 8},
    {4005, "High Data", "HD", 0x33CC33, 8}, {4006, "Low Data", "LD", 0x33CC33, 8}, {4010, "Wide", "W0", 0x1D72F9, 0},
    {4011, "Too Wide", "W17", 0x1D72F9, 17}, {4100, "Address13", "CE", 0x1D72F9, 8}, {4200, "Packed", "PK", 0x1D72F9, 32},
    {4201, "Field", "F", 0x1D72F9, 8}};

struct Lists {
    std::vector<uint32_t> start, address, read, write, data;
};

// Starts from one kind per list and swaps in longer lists for some bus types. Bus type 43 repeats
// 4201 four times before 4200, so its address list has five entries, duplicates included.
Lists ListsOf(int type)
{
    Lists l{{3000}, {4000}, {3001}, {3002}, {4001}};
    switch (type) {
    case 2: l.address = {4000, 4002}; break;
    case 40: l.address = {4100, 4000}; break;
    case 43: l.address = {4201, 4201, 4201, 4201, 4200}; break;
    case 50: l.address = {4000, 4002, 4003}; l.data = {4001, 4005, 4006}; break;
    default: break;
    }
    return l;
}

// BusModuleStorage comes first among the bases so that image and settingsBlock exist when the
// constructor hands them to BusModuleOf.
class MemTestModule : public BusModuleStorage<kRows, kSettingsSize>, public BusModuleOf<MemTestModule> {
public:
    MemTestModule()
        : BusModuleOf({&kIdentity, "BUS MODULE V4.00.00", image.items, kRows, settingsBlock, &kCodec, {}}, image.table)
    {
        FillPacketItems(kItemRows, image.items);
        // Int reads settingsBlock through kCodec, so the block is filled before a slot or a decode
        // can ask for a setting.
        kCodec.Reset(settingsBlock);
    }
    BusTruth IsPacketStart(uint16_t k) override { return k == 3000; }
    // Kind 1 also closes a packet, though no decode here emits it.
    BusTruth IsPacketEnd(uint16_t k) override { return k == 3007 || k == 1; }
    // Slots 0 to 4 are start, address, read, write and data; another number gives 0. The plain
    // form answers with the kind itself, the other variants with the length of the list: for bus
    // type 50, slot 1 gives 3.
    int32_t GetMemKind(int which) override
    {
        if (MEM_TEST_VARIANT == 0) {
            const int32_t plain[] = {3000, Int(PlainAddressKind), 3001, 3002, 4001};
            return which >= 0 && which < 5 ? plain[which] : 0;
        }
        const Lists l = ListsOf(Int(BusType));
        const std::vector<uint32_t>* lists[] = {&l.start, &l.address, &l.read, &l.write, &l.data};
        return which >= 0 && which < 5 ? static_cast<int32_t>(lists[which]->size()) : 0;
    }
    int32_t GetMemAddressMode(int32_t) override { return Int(AddressModeAnswer); }
    // A null target comes back as null, and outside variant 1 the lists are left as they were.
    CMemKindLists* FillMemoryKindLists(CMemKindLists* out) override
    {
        if (!out || MEM_TEST_VARIANT != 1)
            return out;
        const Lists l = ListsOf(Int(BusType));
        out->m_start.FillInPlace(std::span<const uint32_t>(l.start));
        out->m_address.FillInPlace(std::span<const uint32_t>(l.address));
        out->m_read.FillInPlace(std::span<const uint32_t>(l.read));
        out->m_write.FillInPlace(std::span<const uint32_t>(l.write));
        out->m_data.FillInPlace(std::span<const uint32_t>(l.data));
        out->m_nModuleValue1 = static_cast<uint32_t>(Int(BusType));
        out->m_nModuleValue2 = static_cast<uint32_t>(Int(AddressMode));
        velmora::SetMemAddressSubMode(*out, Int(SubMode));
        return out;
    }

protected:
    void DecodeRecord(CBPOParamters&) override
    {
        using R = std::pair<int16_t, int64_t>;
        std::vector<R> records;
        // Outside variant 1 the bus type setting is ignored and the default list goes out.
        switch (MEM_TEST_VARIANT == 1 ? Int(BusType) : 0) {
        case 2: records = {{3000, 0}, {4000, 0x1A}, {4002, 3}, {4001, 0x77}, {3007, 0}}; break;
        case 40: records = {{3000, 0}, {4100, 0}, {4000, 0}, {4000, 0}, {4000, 0x20}, {3002, 0}, {4001, 0x99}, {3007, 0}}; break;
        // 4201 is listed as an address kind for this bus type but is not emitted; the whole
        // address travels in one 4200 record.
        case 43: records = {{3000, 0}, {4200, 0x01020304}, {4001, 0x55}, {3007, 0}}; break;
        case 50: records = {{3000, 0}, {4002, 0x00}, {4003, 0x40}, {4005, 0xAB}, {4006, 0xCD}, {3007, 0}}; break;
        case 44: records = {{3000, 0}, {4000, 0x30}, {4001, 0x66}, {3007, 0}}; break;
        default: records = {{3000, 0}, {4000, 0x05}, {3002, 0}, {4001, 0x42}, {3007, 0}}; break;
        }
        // Records sit 10 apart from 10 on, so a list of five ends at 50 and the eight of bus type
        // 40 at 80.
        int64_t p = 10;
        for (const auto& [k, v] : records) {
            AddBusRecord(p, v, k, GetFieldKindColour(k));
            p += 10;
        }
    }

private:
    int32_t Int(int f) const { return static_cast<int32_t>(kCodec.Int(settingsBlock, f)); }
};

} // namespace

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &MemTestModule::Instance().Table();
}
