// PROFIBUS's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "busmodule/le_bytes.h"
#include "message_hook.h"
#include "host_bus.h"
#include "module_test_kit.h"
#include "profibus_module.h"
#include "testsignals/profibus_signal.h"
#include "testsignals/trace_record.h"

using namespace profibus;

namespace {

// The colour rows and the packet-list options are kept apart from the settings block, so the
// fixture brings them back itself: SetUp refreshes the rows and resets the list options after the
// base class has run, and TearDown refreshes the rows once more. A colour or a hidden entry set by
// one test therefore does not reach the next.
class ProfibusSlots : public ModuleSlotsTest<ProfibusModule> {
protected:
    void SetUp() override
    {
        ModuleSlotsTest::SetUp();
        m.RefreshColours();
        m.ListPage().Reset();
    }
    void TearDown() override
    {
        ModuleSlotsTest::TearDown();
        m.RefreshColours();
    }
    // Writes straight into the settings block through the codec, without passing a module slot.
    // The radix test relies on this to plant values outside a field's range, such as 9 and 7.
    void Set(Field f, int64_t v) { kCodec.SetInt(m.Settings(), f, v); }
};

// One SD1 telegram after 40 idle bits, at 1 MHz and 9600 bit/s, which is about 104.17 samples a
// bit. Its bytes are 02, 01 and 49, so the checksum expected further down is 0x02 + 0x01 + 0x49 =
// 0x4C.
testsignals::SignalTrace OneTelegram()
{
    testsignals::ProfibusSignal g({1e6, 9600, false, false});
    g.IdleBits(40);
    g.Telegram(testsignals::ProfibusSd1(0x02, 0x01, 0x49));
    return g.Finish(g.Position() + 300);
}

} // namespace

TEST_F(ProfibusSlots, TableRowsAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "PROFIBUS MODULE V1.01.00(CN01)");
    EXPECT_STREQ(t.shortName, "PROFIBUS");
    EXPECT_STREQ(t.internalName, "PROFIBUSv10000");
    EXPECT_EQ(i.GetPacketItemCount(), 19);
    EXPECT_EQ(i.GetRequiredChannelCount(), 1);
    // The vectors are compared whole, so the order of the rows counts as well as their content.
    // There are 19, matching the item count above; the four SD kinds share one colour, and so do
    // LE and LER.
    const std::vector<testsignals::ItemRow> rows = {
        {1, "Unknown", 0x333333, 0, "U"},   {3100, "Sync", 0xAB6EDD, 0, "S"},  {3002, "Start", 0xCCCC66, 0, "S"},
        {3003, "Parity", 0xCC3299, 0, "P"}, {3004, "Stop", 0x0000CC, 0, "S"},  {4005, "DA", 0x1D72F9, 8, "DA"},
        {4006, "SA", 0xDBB600, 8, "SA"},    {4007, "FC", 0x7F7FFF, 8, "FC"},   {4008, "FCS", 0x868686, 8, "FCS"},
        {4009, "ED", 0xB13DFF, 8, "ED"},    {4010, "SC", 0x75AF4C, 8, "SC"},   {4012, "Data", 0x33CC33, 8, "D"},
        {4013, "LE", 0xFFCC33, 8, "LE"},    {4014, "LER", 0xFFCC33, 8, "LER"}, {4015, "SD1", 0x2DBE73, 8, "SD1"},
        {4016, "SD2", 0x2DBE73, 8, "SD2"},  {4017, "SD3", 0x2DBE73, 8, "SD3"}, {4018, "SD4", 0x2DBE73, 8, "SD4"},
        {3115, "Error", 0x9900CC, 0, "E"}};
    EXPECT_EQ(testsignals::ServedItemRows(i), rows);
    // Kinds 3021 and 3022 have no row in the table, and the colour query answers 0 for them.
    EXPECT_EQ(m.GetFieldKindColour(3021), 0u);
    EXPECT_EQ(m.GetFieldKindColour(3022), 0u);
    const struct {
        const char* slot;
        int32_t got, want;
    } answers[] = {
        {"32 telegram start", BusIsTrue(i.IsPacketStart(3022)), 1}, {"32 sync", BusIsTrue(i.IsPacketStart(3100)), 0},
        {"33", BusIsTrue(i.IsPacketEnd(1)), 0},                    {"41", i.GetMemAddressMode(1), 0},
        {"42", BusIsTrue(i.IsDataKind(4012)), 0},                  {"43", i.GetListColumnCount(1), 0},
        {"44", BusIsTrue(i.SupportsMemoryAnalysis()), 0},          {"45", BusIsTrue(i.SupportsMemoryKindLists()), 0},
        {"36", i.GetMemStartKind(), 0},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.got, a.want) << a.slot;
}

TEST_F(ProfibusSlots, SettingsBlockLayoutDefaultsAndSizes)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    ASSERT_EQ(size, 456);
    // Starts from zero, so each byte not written below is expected to be 0 in a fresh block, the
    // reserved ranges included.
    std::vector<uint8_t> golden(456, 0);
    const struct {
        size_t at;
        uint32_t v;
    } words[] = {{0, 0xAB6EDD},  {4, 0xCCCC66},  {8, 0x2DBE73},  {16, 0xCC3299}, {20, 0x0000CC},
                 {24, 0x1D72F9}, {28, 0xDBB600}, {32, 0x7F7FFF}, {36, 0x868686}, {40, 0xB13DFF},
                 {44, 0x75AF4C}, {48, 0xFFCC33}, {52, 0x33CC33}, {392, 9600}};
    for (const auto& w : words)
        le::Put32(golden.data(), w.at, w.v);
    // Two arrays of nine close the block: 16-bit radix entries at 402 to 419, each 2, then 32-bit
    // format entries at 420 to 455, each 4. The last one starts at 420 + 4 * 8 = 452 and ends
    // exactly at the block size of 456.
    for (int g = 0; g < 9; ++g) {
        le::Put16(golden.data(), 402 + 2 * g, 2);
        le::Put32(golden.data(), 420 + 4 * g, 4);
    }
    EXPECT_EQ(std::vector<uint8_t>(block, block + 456), golden);

    // A reset keeps the reserved bytes (12, 56..79, 84..387) as they are.
    for (size_t at : {12u, 56u, 79u, 84u, 387u})
        block[at] = 0x5A;
    // Two real settings are spoilt next to the reserved bytes, so that the init call has to show
    // both effects: settings return to their defaults while the 0x5A marks stay.
    le::Put32(block, 392, 1);
    block[401] = 1;
    ASSERT_TRUE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
    for (size_t at : {12u, 56u, 79u, 84u, 387u})
        EXPECT_EQ(block[at], 0x5A) << at;
    EXPECT_EQ(le::Get32(block, 392), 9600u);
    EXPECT_EQ(block[401], 0);
    // A reset leaves the 0x5A marks in place, so only a full copy brings the block back to the
    // golden bytes that the checks below compare with.
    std::memcpy(block, golden.data(), 456);

    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
    // The call copies from the module's block into the caller's buffer. The 0xEE fill occurs
    // nowhere in the golden block, so a byte the call failed to write would show up.
    std::vector<uint8_t> buffer(456, 0xEE);
    i.LoadSettingsBlock(buffer.data(), 456);
    EXPECT_EQ(buffer, golden);
}

// Settings and colour rows are two copies. Changing a setting has no effect on the rows until
// AttachBusRecord or DecodeEx carries it over; one setting may feed several rows, as SdColor does
// for kinds 4015 and 4018.
TEST_F(ProfibusSlots, ColoursReachTheRowsOnAttachAndDecodeEx)
{
    testsignals::TraceRecord bus(OneTelegram());
    Set(SdColor, 0x010203);
    Set(LeColor, 0x040506);
    Set(SyncColor, 0x070809);
    i.AttachBusRecord(&i, &bus.Record());
    EXPECT_EQ(m.GetFieldKindColour(4015), 0x010203u);
    EXPECT_EQ(m.GetFieldKindColour(4018), 0x010203u);
    EXPECT_EQ(m.GetFieldKindColour(4013), 0x040506u);
    EXPECT_EQ(m.GetFieldKindColour(4014), 0x040506u);
    EXPECT_EQ(m.GetFieldKindColour(3100), 0x070809u);
    // Kinds 1 and 3115 keep their fixed table colours after the attach.
    EXPECT_EQ(m.GetFieldKindColour(1), 0x333333u);
    EXPECT_EQ(m.GetFieldKindColour(3115), 0x9900CCu);

    // Decode keeps the rows as attached; DecodeEx copies the colours first.
    Set(DaColor, 0x0A0B0C);
    i.Decode(&i, 0);
    EXPECT_EQ(m.GetFieldKindColour(4005), 0x1D72F9u);
    i.DecodeEx(&i, 0);
    EXPECT_EQ(m.GetFieldKindColour(4005), 0x0A0B0Cu);
    // Without this flag the loop would pass unnoticed if the decode had stored no DA record.
    bool sawDa = false;
    for (const testsignals::Rec& r : testsignals::Records(m.MainStore()))
        if (r.kind == 4005) {
            sawDa = true;
            EXPECT_EQ(m.MainStore().GetBusClrByAry(0), 0x333333u);
        }
    EXPECT_TRUE(sawDa);
}

TEST_F(ProfibusSlots, ListOptionsCaptionsAndDescriptions)
{
    for (uint16_t k : {1, 3021, 3022, 3115})
        EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(k))) << k;
    for (uint16_t k : {3100, 4016, 4014, 4012})
        EXPECT_TRUE(BusIsTrue(i.IsPacketItemShown(k))) << k;
    // A kind the module does not know counts as shown, unlike the four known kinds above that are
    // reported hidden.
    EXPECT_TRUE(BusIsTrue(i.IsPacketItemShown(1234)));
    // One list entry governs all four SD kinds, so clearing it hides 4017 too. The change lasts
    // until the Reset in the next SetUp.
    m.ListPage().ShownOf(2) = 0;  // SD
    EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(4017)));
    EXPECT_TRUE(BusIsTrue(i.IsDescribeShown()));
    m.ListPage().ShownOf(13) = 0;
    EXPECT_FALSE(BusIsTrue(i.IsDescribeShown()));

    // Direction 1 on Data changes the Data entry only; SD2 reads the SD entry.
    int32_t colour = 0x123456;
    EXPECT_EQ(i.GetPacketItemColor(4012, &colour, 1), 1);
    int32_t data = 0, sd = 0, le = 0;
    i.GetPacketItemColor(4012, &data, 0);
    i.GetPacketItemColor(4016, &sd, 0);
    i.GetPacketItemColor(4014, &le, 0);
    EXPECT_EQ(data, 0x123456);
    EXPECT_EQ(sd, 0x2DBE73);
    EXPECT_EQ(le, 0xFFCC33);

    // Kinds without a caption must leave the caller's text as it was, which is what "untouched"
    // stands for. Kind 3115 is one of them although it does have a description, checked next.
    ExpectCaptions(i, {{3002, "Start"}, {3100, "Sync"}, {4016, "SD2"}, {4014, "LER"}, {4012, "Data"},
                       {1, "untouched"}, {3115, "untouched"}, {3022, "untouched"}});
    for (uint16_t k : {3021, 3115}) {
        char text[kPacketItemTextSize] = {};
        EXPECT_TRUE(BusIsTrue(i.GetItemDescription(k, text)));
        EXPECT_STREQ(text, "Format Error");
    }
    char text[kPacketItemTextSize] = {};
    EXPECT_FALSE(BusIsTrue(i.GetItemDescription(3100, text)));
}

TEST_F(ProfibusSlots, RadixFormsAndTheirTwoArrayOrders)
{
    // First form, override off: no counts, yet the lists follow the radix array.
    auto lists = [&](bool extended) { return testsignals::RadixKindLists(i, extended); };
    using Codes = std::vector<uint16_t>;
    CBusCodeQuery q;
    i.GetDisplayRadix(&q);
    EXPECT_EQ(q.m_bOverride, 0);
    EXPECT_EQ(q.m_nCount[2], 0);
    // With every radix entry at its default 2, all 13 kinds land in the third list. They follow
    // the order of the radix array, which puts SA last.
    EXPECT_EQ(lists(false),
              (std::vector<Codes>{{}, {}, {4015, 4016, 4017, 4018, 4005, 4007, 4008, 4009, 4010, 4013, 4014, 4012, 4006}, {}}));

    // The ninth radix entry is SA, the third format entry is SA.
    Set(RadixActive, 1);
    Set(RadixSa, 0);
    Set(RadixLe, 3);
    Set(RadixData, 9);  // outside 0..3: counted nowhere, listed nowhere
    CBusCodeQuery r;
    i.GetDisplayRadix(&r);
    EXPECT_EQ(r.m_bOverride, 1);
    EXPECT_EQ(r.m_nCount[0], 1);
    // Of the 13 kinds SA moved to 0, LE and LER moved to 3 through their shared setting, and Data
    // dropped out with its 9. That leaves nine: the four SD kinds, DA, FC, FCS, ED and SC.
    EXPECT_EQ(r.m_nCount[2], 4 + 1 + 1 + 1 + 1 + 1);
    EXPECT_EQ(r.m_nCount[3], 2);
    // Pins SA to the ninth radix entry: 402 + 2 * 8 = 418.
    EXPECT_EQ(le::Get16(m.Settings(), 418), 0);
    EXPECT_EQ(lists(false), (std::vector<Codes>{{4006}, {}, {4015, 4016, 4017, 4018, 4005, 4007, 4008, 4009, 4010}, {4013, 4014}}));

    // Second form: all nine 4 is no override and adds nothing.
    CBusCodeQuery x;
    // Set beforehand so that the check proves the call clears the flag and does not merely leave
    // it alone.
    x.m_bOverride = 1;
    i.GetDisplayRadixEx(&x);
    EXPECT_EQ(x.m_bOverride, 0);
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(x.m_nCount[b], 0) << b;
    // A stored 7 comes back as 4; SA (third format entry) binary, FC decimal.
    Set(FormatData, 7);
    Set(FormatSa, 0);
    Set(FormatFc, 1);
    CBusCodeQuery y;
    i.GetDisplayRadixEx(&y);
    // The query itself repairs the stored value: 7 lies outside 0..4 and is written back to the
    // settings as 4. SA sits at 420 + 4 * 2 = 428, the third format entry.
    EXPECT_EQ(m.Setting(FormatData), 4);
    EXPECT_EQ(le::Get32(m.Settings(), 428), 0u);
    EXPECT_EQ(y.m_bOverride, 1);
    EXPECT_EQ(y.m_nCount[0], 1);
    EXPECT_EQ(y.m_nCount[1], 1);
    // The kinds still at 4 are neither counted nor listed, so only SA and FC appear. The first
    // form differs here: its lists are filled even while the override is off.
    EXPECT_EQ(y.m_nCount[2], 0);
    EXPECT_EQ(lists(true), (std::vector<Codes>{{4006}, {4007}, {}, {}}));
}

TEST_F(ProfibusSlots, SetupSheetWithoutChannelsAndTheWizard)
{
    testsignals::SignalTrace none{100, 1e6, {}};
    testsignals::TraceRecord empty(none);
    i.AttachBusRecord(&i, &empty.Record());
    // Drops messages recorded so far, so that the count of one below belongs to the setup sheet
    // alone.
    RecordedMessages().clear();
    EXPECT_EQ(i.ShowSetupSheet(&i), 0);
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text, "The subitem of Protocol Analyzer must be more than 1!");

    // The record without channels is still attached. The wizard answers 2 all the same, and the
    // signal list afterwards names channel 5 as set here.
    Set(Channel, 5);
    EXPECT_EQ(i.RunSetupWizard(1), 2);
    BusSignalExchange object{nullptr, nullptr, 0, 0};
    i.ExchangeSignalList(&object);
    ExpectOneSignalGroup(object.signalList, "PROFIBUS", {{"PROFIBUS", 5}});
}

TEST(ProfibusHost, FoundBoundAndDecodedThroughTheHost)
{
    const testsignals::SignalTrace t = OneTelegram();
    HostBus host(PROFIBUSMOD_DIR, t.length, t.sampleRate, {{3, t.channels[0]}}, "PROFIBUSv10000");
    CBusDataItem& bus = *host.bus;
    ASSERT_TRUE(bus.ReloadModule());
    // A saved block of the wrong size is not applied: the module decodes at 9600 bit/s.
    for (int n : {455, 457}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> wrong(static_cast<size_t>(n), 0x00);
        bus.SetModuleSettings(wrong.data(), n);
        ASSERT_TRUE(bus.Decode());
        std::vector<std::pair<int, int64_t>> values;
        for (int r = 0; r < bus.GetRecordCount(); ++r)
            if (bus.GetRecordKind(r) >= 4000)
                values.emplace_back(bus.GetRecordKind(r), bus.GetRecordValue(r));
        EXPECT_EQ(values, (std::vector<std::pair<int, int64_t>>{
                              {4015, 0x10}, {4005, 2}, {4006, 1}, {4007, 0x49}, {4008, 0x4C}, {4009, 0x16}}));
        const std::vector<uint8_t>& saved = bus.GetModuleSettings();
        ASSERT_EQ(saved.size(), 456u);
        // The signal was handed to the host on channel 3, and the saved block carries that number
        // at offset 388 instead of the zero from the refused block.
        EXPECT_EQ(le::Get32(saved.data(), 388), 3u);
        EXPECT_EQ(le::Get32(saved.data(), 392), 9600u);
    }
}
