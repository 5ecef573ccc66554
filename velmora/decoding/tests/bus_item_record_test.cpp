// The bus record of the project file, against bytes built from its layout,
// and the built-in UART blocks of old projects.
#include <gtest/gtest.h>

#include <cstring>

#include "bus_data_item.h"
#include "bus_item_legacy.h"
#include "fake_bus_document.h"
#include "platform/archive.h"

using plat::CArchive;
using plat::CMemFile;

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes go out lowest first, so the version 30601 (0x7789) is stored as 89 77 00 00. The other
// helpers rest on the same order.
void Dword(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Word(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first. A negative value keeps its two's complement form: -5 becomes FB
// followed by seven FF bytes.
void Qword(Bytes& b, uint64_t v)
{
    Dword(b, static_cast<uint32_t>(v));
    Dword(b, static_cast<uint32_t>(v >> 32));
}
// The length has a single byte here, so this fits only short names; a length of 256 would wrap to
// 0.
void Text(Bytes& b, const std::string& s)
{
    b.push_back(static_cast<uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}
// The first object of a class carries the marker 0xFFFF, a word 1 and the class name. Unlike in
// Text, the name's length takes two bytes.
void NewClass(Bytes& b, const std::string& name)
{
    Word(b, 0xFFFF);
    Word(b, 1);
    Word(b, static_cast<uint16_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
}

// Fields 2..10 of a record (after the version).
void Head(Bytes& b, int32_t id, int32_t length, int32_t channels, uint32_t colour, const Bytes& block, bool module,
          const std::string& name)
{
    Dword(b, static_cast<uint32_t>(id));
    Dword(b, static_cast<uint32_t>(length));
    Dword(b, static_cast<uint32_t>(channels));
    Dword(b, colour);
    // The block's size stands before the flags and the name, but its bytes come after them, so a
    // reader has to keep the size until the name is read.
    Dword(b, static_cast<uint32_t>(block.size()));
    // One argument fills both flag bytes, so the two flags of a record built here are equal.
    b.push_back(module);
    b.push_back(module);
    Text(b, name);
    b.insert(b.end(), block.begin(), block.end());
}

Bytes Store(const std::vector<std::unique_ptr<CBusDataItem>>& buses)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.WriteObjectList(buses);
    return file.Data();
}

std::vector<std::unique_ptr<CBusDataItem>> Load(const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    auto buses = ar.ReadObjectList<CBusDataItem>();
    // A reader that takes too few bytes for some field would leave a rest here. EXPECT is used
    // because ASSERT cannot return from a function that has a result.
    EXPECT_EQ(ar.Remaining(), 0u);
    return buses;
}

} // namespace

TEST(BusItemRecord, ProtocolBusWritesTheRecordByteForByte)
{
    auto bus = std::make_unique<CBusDataItem>(nullptr, 4096, 7);
    for (int c : {3, 35}) {
        // The channel goes into the slot just past the end, and only then does AddChannelSlot
        // raise the count. The numbers 3 and 35 do not appear in the expected bytes; the record
        // holds just the count, 2.
        bus->SetChannel(bus->GetChannelCount(), c);
        bus->AddChannelSlot();
    }
    bus->SetColor(0x00FF00);
    bus->SetHasModule(true);
    bus->SetProtocolBus(true);
    bus->SetModuleName("uartv10000");
    Bytes block(496);
    // The pattern wraps at 256 (i = 37 gives 259, stored as 3) and repeats only after 256 bytes,
    // so a block shifted by a few bytes would not compare equal.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(bus->SetModuleSettings(block.data(), 496));
    // This and the following setters use values other than a new bus's defaults, so a field that
    // is skipped shows up in the comparison.
    bus->SetInPacketList(false);
    bus->SetLatchMode(2);
    bus->SetLatchEdge(1);
    bus->SetLatchClockRow(42);
    bus->SetValueFormats(2, 3, 5);
    // The bounds need a signed 64-bit field: one is negative and the other does not fit in 32
    // bits.
    bus->AddFlagRule(2, -5, 0x123456789ll, 0xABCDEF);
    bus->AddDataMark(9, 0x010203);

    Bytes expected;
    Word(expected, 1);
    NewClass(expected, "CBusDataItem");
    Dword(expected, 30601);
    Head(expected, 7, 4096, 2, 0x00FF00, block, true, "uartv10000");
    expected.push_back(0);
    // The order is latch mode, latch edge, clock row, then the three value formats.
    for (uint32_t v : {2u, 1u, 42u, 2u, 3u, 5u})
        Dword(expected, v);
    // Each nested list has its own count word, and its class is new to the archive, so the full
    // class header follows.
    Word(expected, 1);
    NewClass(expected, "CFlagUnit");
    Dword(expected, 10000);
    // The rule's condition is a two-byte word, whereas the index of a data mark below takes four
    // bytes.
    Word(expected, 2);
    Qword(expected, static_cast<uint64_t>(-5ll));
    Qword(expected, 0x123456789ull);
    Dword(expected, 0xABCDEF);
    Word(expected, 1);
    NewClass(expected, "CDataUnit");
    Dword(expected, 10000);
    Dword(expected, 9);
    Dword(expected, 0x010203);

    std::vector<std::unique_ptr<CBusDataItem>> list;
    list.push_back(std::move(bus));
    EXPECT_EQ(Store(list), expected);

    // The reader gets the hand-built bytes and not the output of Store, so a mistake shared by
    // writer and reader cannot cancel itself out.
    auto back = Load(expected);
    ASSERT_EQ(back.size(), 1u);
    const CBusDataItem& b = *back[0];
    EXPECT_EQ(b.GetBusId(), 7);
    EXPECT_EQ(b.GetChannelCount(), 2);
    EXPECT_EQ(b.GetColor(), 0u); // the stored colour is dropped
    EXPECT_TRUE(b.HasModule());
    EXPECT_EQ(b.GetModuleName(), "uartv10000");
    EXPECT_EQ(b.GetModuleSettings(), block);
    EXPECT_FALSE(b.IsInPacketList());
    EXPECT_EQ(b.GetLatchMode(), 2);
    EXPECT_EQ(b.GetLatchEdge(), 1);
    EXPECT_EQ(b.GetLatchClockRow(), 42);
    EXPECT_EQ(b.GetFilterFormat(), 5);
    int cond = 0, index = 0;
    int64_t a = 0, bb = 0;
    uint32_t colour = 0;
    ASSERT_TRUE(b.GetFlagRule(0, cond, a, bb, colour));
    EXPECT_EQ(a, -5);
    EXPECT_EQ(bb, 0x123456789ll);
    ASSERT_TRUE(b.GetDataMark(0, index, colour));
    EXPECT_EQ(index, 9);
}

TEST(BusItemRecord, PlainBusAndTheSecondBusRefersToTheClass)
{
    std::vector<std::unique_ptr<CBusDataItem>> list;
    list.push_back(std::make_unique<CBusDataItem>(nullptr, 10, 1));
    list.push_back(std::make_unique<CBusDataItem>(nullptr, 20, 2));
    Bytes expected;
    Word(expected, 2);
    NewClass(expected, "CBusDataItem"); // class 1, object 2
    for (int i = 0; i < 2; ++i) {
        if (i == 1)
            Word(expected, 0x8001);     // class reference
        Dword(expected, 30601);
        Head(expected, i + 1, 10 * (i + 1), 0, 0, {}, false, "");
        expected.push_back(1);
        // These are the values of a new bus: latch mode 1, edge 0, clock row -1 and format 1 three
        // times.
        for (uint32_t v : {1u, 0u, 0xFFFFFFFFu, 1u, 1u, 1u})
            Dword(expected, v);
        // An empty list still writes its count, with no class header after it.
        Word(expected, 0);
        Word(expected, 0);
    }
    EXPECT_EQ(Store(list), expected);
    auto back = Load(expected);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1]->GetBusId(), 2);
    EXPECT_TRUE(back[1]->GetModuleSettings().empty());
    EXPECT_FALSE(back[1]->IsProtocolBus());
}

TEST(BusItemRecord, OlderRangesRead)
{
    // Fields are numbered from the version as 1: Head covers 2 to 10, the packet-list flag is 11,
    // the latch fields are 12 to 14 and the formats 15 to 17.
    struct Case {
        int32_t version;
        int lastField;
    };
    const Case cases[] = {{10000, 10}, {20100, 11}, {30200, 11}, {30305, 14}, {30306, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Bytes b;
        Word(b, 1);
        NewClass(b, "CBusDataItem");
        Dword(b, static_cast<uint32_t>(c.version));
        Head(b, 5, 100, 1, 0x112233, Bytes{1, 2, 3}, true, "spiv10000");
        if (c.lastField >= 11)
            b.push_back(0);
        if (c.lastField >= 14)
            for (uint32_t v : {2u, 2u, 77u})
                Dword(b, v);
        if (c.lastField >= 17)
            for (uint32_t v : {4u, 6u, 7u})
                Dword(b, v);
        // Both list counts follow in every version, directly after the last field that version
        // has.
        Word(b, 0);
        Word(b, 0);
        auto back = Load(b);
        ASSERT_EQ(back.size(), 1u);
        const CBusDataItem& bus = *back[0];
        // The version read is kept as it was stored and not raised to 30601.
        EXPECT_EQ(bus.GetVersion(), c.version);
        EXPECT_EQ(bus.GetModuleSettings(), (Bytes{1, 2, 3}));
        // The stored flag is 0, so true can only come from the default, which applies to version
        // 10000 alone among these cases.
        EXPECT_EQ(bus.IsInPacketList(), c.lastField < 11);
        EXPECT_EQ(bus.GetLatchMode(), c.lastField >= 14 ? 2 : 1);
        EXPECT_EQ(bus.GetLatchEdge(), c.lastField >= 14 ? 2 : 0);
        EXPECT_EQ(bus.GetTriggerFormat(), c.lastField >= 17 ? 4 : 1);
        EXPECT_EQ(bus.GetFilterFormat(), c.lastField >= 17 ? 7 : 1);
    }
}

TEST(BusItemRecord, BrokenRecordsFailCleanly)
{
    // The size is what the record claims, blockBytes is what really follows. The cases differ in
    // how the two disagree.
    struct Case {
        const char* name;
        int32_t size;
        size_t blockBytes;
        int32_t channels;
    };
    const Case cases[] = {
        {"negative settings size", -4, 0, 1},
        {"settings size past the end", 100000, 10, 1},
        {"truncated block", 496, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b;
        Word(b, 1);
        NewClass(b, "CBusDataItem");
        Dword(b, 30601);
        // The fields are written one by one because Head would store the true size of the block.
        Dword(b, 1);
        Dword(b, 1);
        Dword(b, static_cast<uint32_t>(c.channels));
        Dword(b, 0);
        Dword(b, static_cast<uint32_t>(c.size));
        b.push_back(1);
        b.push_back(1);
        Text(b, "x");
        b.insert(b.end(), c.blockBytes, 0);
        CMemFile file(b);
        CArchive ar(&file, CArchive::load);
        // Nothing follows the block, so the reader must give up with an archive exception instead
        // of returning a partly filled bus.
        EXPECT_THROW(ar.ReadObjectList<CBusDataItem>(), plat::CArchiveException);
    }
    // A channel count beyond the slots reads as no slots.
    Bytes b;
    Word(b, 1);
    NewClass(b, "CBusDataItem");
    Dword(b, 10000);
    Head(b, 1, 1, 100000, 0, {}, false, "");
    Word(b, 0);
    Word(b, 0);
    auto back = Load(b);
    ASSERT_EQ(back.size(), 1u);
    // Only the count is dropped. The bus still loads, and Load has checked that the bytes were
    // used up.
    EXPECT_EQ(back[0]->GetChannelCount(), 0);
}

TEST(LegacyUartBlock, ConvertedIntoTheModuleBlock)
{
    // The old block is 52 bytes of settings followed by a name field of 52 bytes.
    Bytes legacy(104, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            legacy[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, 0x32C832);  // data colour
    put(4, 0xCDCD7D);  // start
    put(8, 0x0000C8);  // stop
    put(12, 0x9600C8); // parity
    put(20, 3);        // the bus's channel
    put(24, 2);        // data-bits index: 6 bits
    put(28, 1);        // odd parity
    put(32, 2);        // two stop bits
    put(36, 0);        // first bit most significant
    put(40, 1);        // inverted
    const float sp = 0.6f;
    uint32_t spBits;
    // The float is stored as its raw bits, so they are copied out and written like any other
    // four-byte value.
    std::memcpy(&spBits, &sp, 4);
    put(44, spBits);
    put(48, 115200);
    std::memcpy(legacy.data() + 52, "Rx BUS", 6);

    const Bytes out = ConvertLegacyUartBlock(legacy.data(), 104);
    ASSERT_EQ(out.size(), 496u);
    Bytes expected(496, 0);
    // The settings keep their offsets, and the data length at 24 is the one value that changes:
    // index 2 becomes the count 6.
    std::memcpy(expected.data(), legacy.data(), 52);
    expected[24] = 6;
    std::memcpy(expected.data() + 52, "Rx BUS", 6);
    expected[132] = 1;                         // the data length is a bit count
    // No byte of the old block supplies this text or the 2 at 488; the conversion fills them in
    // itself.
    std::memcpy(expected.data() + 436, "5ms", 3);
    expected[488] = 2;
    EXPECT_EQ(out, expected);

    // A size other than 104 or a null block gives an empty result, which a caller can tell from
    // the 496 bytes of a conversion.
    EXPECT_TRUE(ConvertLegacyUartBlock(legacy.data(), 212).empty());
    EXPECT_TRUE(ConvertLegacyUartBlock(nullptr, 104).empty());
    // A name of all 52 bytes without a terminator stays inside its field.
    std::memset(legacy.data() + 52, 'N', 52);
    const Bytes full = ConvertLegacyUartBlock(legacy.data(), 104);
    // The string ends after 52 characters only because byte 104 of the result is zero, so the name
    // must not spill past its field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(full.data() + 52)), std::string(52, 'N'));
}
