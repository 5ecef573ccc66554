// KNX's slots, its settings block, its code tables and the library through the host.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "busmodule/le_bytes.h"
#include "host_bus.h"
#include "knx_module.h"
#include "message_hook.h"
#include "module_test_kit.h"
#include "testsignals/knx_signal.h"
#include "testsignals/module_rows.h"
#include "testsignals/trace_record.h"

using namespace knx;

namespace {

// Pins the module's outward behaviour with exact values: the served item rows, the byte-to-kind
// tables, the 300-byte default settings block, colours, radix lists and the setup dialogs. The
// slot tests call the module through the interface i and look behind it through m, so a value
// written with Set must show up in the answers of i. Settings and item colours are shared state,
// which is why they are refreshed around each test. The last test goes another way: it loads the
// module through a host and decodes one generated telegram.
class KnxSlots : public ModuleSlotsTest<KnxModule> {
protected:
    void SetUp() override
    {
        // The base setup runs first, so the colour refresh and the page reset work on the state it
        // leaves.
        ModuleSlotsTest::SetUp();
        m.RefreshColours();
        m.ListPage().Reset();
    }
    void TearDown() override
    {
        // The refresh comes after the base teardown, so colours a test has changed are worked out
        // again from the settings left then.
        ModuleSlotsTest::TearDown();
        m.RefreshColours();
    }
    void Set(int f, int64_t v) { kCodec.SetInt(m.Settings(), f, v); }
};

// One standard telegram at 1 MHz, about 104 samples a bit at 9600 bit/s, with 60 idle bits before
// it. The host test expects exactly these bytes back, so a change here changes its value list too.
testsignals::SignalTrace OneTelegram(double rate = 9600)
{
    testsignals::KnxSignal g(1e6, rate);
    g.IdleBits(60);
    g.TxTelegram(testsignals::KnxStandardTelegram(0xBC, 0x1101, 0x0A01, 0x00, {0x81}));
    return g.Finish(80);
}

} // namespace

TEST_F(KnxSlots, TableRowsAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "KNX MODULE V1.00.00(CN01)");
    EXPECT_STREQ(t.shortName, "KNX");
    EXPECT_STREQ(t.internalName, "KNXv10000");
    EXPECT_EQ(i.GetPacketItemCount(), 51);
    EXPECT_EQ(i.GetRequiredChannelCount(), 2);
    const std::vector<testsignals::ItemRow> rows = testsignals::ServedItemRows(i);
    ASSERT_EQ(rows.size(), 51u);
    EXPECT_EQ(rows[0], (testsignals::ItemRow{1, "Unknown", 0x80A32D, 1, "UN"}));
    EXPECT_EQ(rows[8], (testsignals::ItemRow{4400, "Destination Address", 0x93A1EA, 16, "DA"}));
    EXPECT_EQ(rows[23], (testsignals::ItemRow{4170, "U_L_DataEnd", 0x9F7FEF, 8, "U-L-DE"}));
    // Rows 23 and 50 are equal, so kind 4170 alone does not identify a row; the index does.
    EXPECT_EQ(rows[50], (testsignals::ItemRow{4170, "U_L_DataEnd", 0x9F7FEF, 8, "U-L-DE"}));
    // The five rows behind the served ones: colour 0 for their kinds, as for 4660.
    for (int k : {3330, 3333, 4180, 4660, 4690, 4711})
        EXPECT_EQ(m.GetFieldKindColour(k), 0u) << k;
    // Index 55 lies beyond the 51 served rows, so it can be checked only in the module's own
    // table.
    EXPECT_STREQ(m.Items()[55].name, "Invalid");
    const struct {
        const char* slot;
        int32_t got, want;
    } answers[] = {
        {"32", BusIsTrue(i.IsPacketStart(5)), 1},      {"33", BusIsTrue(i.IsPacketEnd(3)), 1},
        {"33 other", BusIsTrue(i.IsPacketEnd(5)), 0},  {"42", BusIsTrue(i.IsDataKind(4320)), 1},
        {"42 other", BusIsTrue(i.IsDataKind(4300)), 0}, {"43", i.GetListColumnCount(1), 7},
        {"44", BusIsTrue(i.SupportsMemoryAnalysis()), 0}, {"34", BusIsTrue(i.IsDescribeShown()), 1},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.got, a.want) << a.slot;
}

TEST_F(KnxSlots, CodeTablesAsData)
{
    // Each byte goes through three classifiers, and 0 means that the classifier has no kind for
    // it. The answers are independent: 0x10 is 4050 on Tx but 4711 as a host request. The pairs
    // 0x46/0x47 and 0x7F/0x80 hold the edges of 4170, and the rows giving 4030 on Tx all have
    // their low three bits set.
    const struct {
        uint8_t byte;
        int16_t tx, host, service;
    } rows[] = {
        {0x01, 0, 4090, 0},       {0x02, 0, 4002, 0},       {0x03, 4020, 0, 0},       {0x07, 4030, 0, 0},
        {0x0A, 0, 4110, 0},       {0x0B, 4016, 0, 0},    {0x0C, 3002, 0, 0},       {0x10, 4050, 4711, 0},
        {0x11, 0, 4708, 0},       {0x12, 0, 4690, 0},       {0x13, 0, 4385, 0},       {0x15, 0, 3002, 0},
        {0x1A, 4060, 4130, 0},    {0x1F, 4030, 4140, 0},    {0x2A, 4070, 4150, 0},    {0x2B, 0, 4160, 0},
        {0x3C, 4050, 0, 0},       {0x47, 4030, 4170, 4170}, {0x7F, 4030, 4170, 4170}, {0x80, 0, 0, 4005},
        {0x81, 0, 4180, 4006},    {0x8B, 4018, 4180, 4006}, {0x90, 4660, 0, 4006},    {0xA0, 0, 0, 4006},
        {0xBC, 4660, 4180, 4006}, {0xBE, 0, 4180, 4006},    {0xBF, 4030, 0, 0},       {0xC0, 4385, 0, 0},
        {0xCC, 4708, 0, 0},       {0xE5, 0, 0, 4008},       {0xF0, 4080, 0, 0},       {0xFF, 4030, 0, 0},
        {0x46, 0, 0, 0},
    };
    for (const auto& r : rows) {
        // Without the cast the byte would be printed as a character instead of a hex number.
        SCOPED_TRACE(testing::Message() << std::hex << int(r.byte));
        EXPECT_EQ(TpUartServiceKind(r.byte), r.tx);
        EXPECT_EQ(HostRequestKind(r.byte), r.host);
        EXPECT_EQ(HostServiceKind(r.byte), r.service);
    }
}

TEST_F(KnxSlots, GoldenDefaultBlockAndSizes)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    // This has to stop the test on a mismatch, because the comparison below reads 300 bytes from
    // block.
    ASSERT_EQ(size, 300);
    // Starting from zeros makes the gaps part of the check: bytes not written below, such as 0xBC
    // to 0xBD and 0xEC to 0xEF, must be zero in the block.
    std::vector<uint8_t> golden(300, 0);
    for (size_t at = 0; at < 0x3C; at += 4)
        le::Put32(golden.data(), at, 1);
    const uint32_t colours[] = {0x9F7FEF, 0x6666FF, 0xD1BB71, 0x33CC33, 0x3399FF, 0x1D72F9, 0x93A1EA, 0x868686,
                                0x02ADED, 0x09CBF9, 0x6F8DFB, 0x663483, 0x8000FF, 0x8E75F9, 0x9900CC};
    // Fifteen colours of four bytes fill 0x3C up to 0x78, where the text begins.
    for (size_t c = 0; c < 15; ++c)
        le::Put32(golden.data(), 0x3C + 4 * c, colours[c]);
    // The 19 bytes are the characters without a terminator; the zero fill supplies it.
    std::memcpy(golden.data() + 0x78, "KNX-TP1(Usart) Data", 19);
    le::Put32(golden.data(), 0xB0, 1);
    le::PutF32(golden.data(), 0xB4, 0.5f);
    le::Put32(golden.data(), 0xB8, 9600);
    le::Put16(golden.data(), 0xBE, 10);
    // The end is inclusive: eleven values, the last at 0xE8.
    for (size_t at = 0xC0; at <= 0xE8; at += 4)
        le::Put32(golden.data(), at, 2);
    for (size_t at = 0xF0; at < 300; at += 4)
        le::Put32(golden.data(), at, 4);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 300), golden);
    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
}

TEST_F(KnxSlots, ColoursCaptionsGroupsAndDescriptions)
{
    testsignals::TraceRecord bus(OneTelegram());
    Set(CommandColor, 0x010203);
    Set(DataColor, 0x040506);
    Set(ErrorColor, 0x070809);
    // Attached after the colours are set, since the item rows are expected to carry them from here
    // on.
    i.AttachBusRecord(&i, &bus.Record());
    EXPECT_EQ(m.Items()[11].colour, 0x010203u);
    for (int row = 17; row <= 50; ++row)
        EXPECT_EQ(m.Items()[row].colour, 0x010203u) << row;
    EXPECT_EQ(m.Items()[2].colour, 0x9F7FEFu); // "Command" keeps its colour
    EXPECT_EQ(m.Items()[51].colour, 0x9F7FEFu);
    EXPECT_EQ(m.GetFieldKindColour(4320), 0x040506u);
    EXPECT_EQ(m.GetFieldKindColour(3010), 0x070809u);
    EXPECT_EQ(m.GetFieldKindColour(4610), 0x010203u);

    ExpectCaptions(i, {{4015, "Reset-Indication"}, {4017, "State-Response/Indication"}, {4090, "U_Reset.request"},
                       {4711, "Not Address"},      {3330, "untouched"},                 {3333, "untouched"},
                       {4660, "untouched"}});
    char text[260] = "old";
    // 3330 and 3333 have a description although no caption is expected for them above, so the two
    // lookups do not cover the same kinds.
    EXPECT_TRUE(BusIsTrue(i.GetItemDescription(3330, text)));
    EXPECT_STREQ(text, "CMD");
    EXPECT_TRUE(BusIsTrue(i.GetItemDescription(3333, text)));
    EXPECT_STREQ(text, "Address");
    EXPECT_FALSE(BusIsTrue(i.GetItemDescription(4000, text)));

    EXPECT_TRUE(BusIsTrue(i.IsPacketItemShown(4130)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(4660)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(4711)));
    int32_t colour = 0x123456;
    // The return value does not tell whether a colour was written: 4660 answers 1 and leaves the
    // caller's value alone, while 4711 answers 1 and overwrites it.
    EXPECT_EQ(i.GetPacketItemColor(4660, &colour, 0), 1);
    EXPECT_EQ(colour, 0x123456);
    EXPECT_EQ(i.GetPacketItemColor(4711, &colour, 0), 1);
    EXPECT_EQ(colour, 0x9F7FEF);
    EXPECT_EQ(i.GetPacketItemColor(0, &colour, 0), 1);
    EXPECT_EQ(colour, 0x9900CC);
    colour = 0x111111;
    // With 1 as the last argument the colour is stored, with 0 it is read. Storing through 4005
    // and reading through 4610 shows that both kinds share one colour; the local is zeroed in
    // between so that a read that does nothing fails.
    i.GetPacketItemColor(4005, &colour, 1);
    colour = 0;
    i.GetPacketItemColor(4610, &colour, 0);
    EXPECT_EQ(colour, 0x111111);
}

TEST_F(KnxSlots, RadixFormsAndTheirLists)
{
    using Codes = std::vector<uint16_t>;
    auto lists = [&](bool extended) { return testsignals::RadixKindLists(i, extended, 60); };
    CBusCodeQuery q;
    i.GetDisplayRadix(&q);
    EXPECT_EQ(q.m_bOverride, 0);
    EXPECT_EQ(q.m_nCount[2], 0);
    Codes commands;
    for (int row = 17; row <= 50; ++row)
        commands.push_back(static_cast<uint16_t>(m.Items()[row].kind));
    // The lists are compared in order, so 4610 must follow the 34 row kinds, and the nine other
    // codes come after it.
    commands.push_back(4610);
    Codes hex = commands;
    for (uint16_t c : {4300, 4320, 4500, 4400, 4600, 4380, 4560, 4680, 4700})
        hex.push_back(c);
    EXPECT_EQ(lists(false), (std::vector<Codes>{{}, {}, hex, {}}));

    Set(RadixActive, 1);
    Set(CommandRadix, 1);
    Set(DataRadix, 9); // nowhere
    CBusCodeQuery r;
    i.GetDisplayRadix(&r);
    EXPECT_EQ(r.m_bOverride, 1);
    // The 34 row kinds and 4610 make 35 codes, which move together to radix 1. Of the nine others,
    // 4320 drops out with the data radix of 9, leaving eight in radix 2.
    EXPECT_EQ(r.m_nCount[1], 35);
    EXPECT_EQ(r.m_nCount[2], 8);

    CBusCodeQuery x;
    i.GetDisplayRadixEx(&x);
    EXPECT_EQ(x.m_bOverride, 0);
    Set(RadixExField(ExData), 0);
    Set(RadixExField(ExReset), 3);   // counted, listed nowhere
    Set(RadixExField(ExNack), 11);   // becomes 4
    Set(RadixExField(ExError), 11);  // the Error entry is not used
    CBusCodeQuery y;
    i.GetDisplayRadixEx(&y);
    EXPECT_EQ(y.m_bOverride, 1);
    EXPECT_EQ(y.m_nCount[0], 1);
    EXPECT_EQ(y.m_nCount[3], 1);
    // The replacement is visible in the settings themselves, not just in the query's answer, so
    // asking for the radix can change what is saved later.
    EXPECT_EQ(m.Setting(RadixExField(ExNack)), 4);
    EXPECT_EQ(m.Setting(RadixExField(ExError)), 11);
    EXPECT_EQ(lists(true), (std::vector<Codes>{{4320}, {}, {}, {}}));
}

TEST_F(KnxSlots, SetupSheetWithOneChannelAndTheWizard)
{
    // A single channel without edges, one fewer than the module requires.
    testsignals::SignalTrace one{100, 1e6, {{}}};
    testsignals::TraceRecord bus(one);
    i.AttachBusRecord(&i, &bus.Record());
    // Messages recorded earlier would break the count of one expected below.
    RecordedMessages().clear();
    EXPECT_EQ(i.ShowSetupSheet(&i), 0);
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text, "The subitem of Protocol Analyzer must be more than 1!");

    Set(TxChannel, 4);
    Set(RxChannel, 6);
    EXPECT_EQ(i.RunSetupWizard(1), 2);
    BusSignalExchange object{nullptr, nullptr, 0, 0};
    i.ExchangeSignalList(&object);
    ExpectOneSignalGroup(object.signalList, "KNX-TP1(Usart)", {{"TX", 4}, {"RX", 6}});
}

TEST(KnxHost, WrongSizedBlocksLeaveTheDefaults)
{
    const testsignals::SignalTrace t = OneTelegram();
    // The name given here is the internalName from the module's table; channels 0 and 1 carry the
    // Tx and Rx lines.
    HostBus host(KNXMOD_DIR, t.length, t.sampleRate, {{0, t.channels[0]}, {1, t.channels[1]}}, "KNXv10000");
    CBusDataItem& bus = *host.bus;
    ASSERT_TRUE(bus.ReloadModule());
    // One byte short and one byte long of the real 300. The blocks are all zeros, so taking one
    // over, even in part, would replace the bit rate of 9600 with 0.
    for (int n : {299, 301}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> wrong(static_cast<size_t>(n), 0x00);
        bus.SetModuleSettings(wrong.data(), n);
        ASSERT_TRUE(bus.Decode());
        std::vector<std::pair<int, int64_t>> values;
        for (int r = 0; r < bus.GetRecordCount(); ++r)
            if (bus.GetRecordKind(r) >= 4000)
                values.emplace_back(bus.GetRecordKind(r), bus.GetRecordValue(r));
        // Some bytes are split over several records: 0xE1 gives 0xE0 and length 1, and the 0x00
        // after it gives the two zero records 4680 and 4560. Address bytes are joined instead,
        // 0x11 and 0x01 into 0x1101. The checksum is taken over the whole bytes, so it uses 0xE1
        // and not its halves. Kinds below 4000 were filtered out above.
        EXPECT_EQ(values, (std::vector<std::pair<int, int64_t>>{{4600, 0xBC},
                                                                 {4500, 0x1101},
                                                                 {4400, 0x0A01},
                                                                 {4700, 0xE0},
                                                                 {4300, 1},
                                                                 {4680, 0},
                                                                 {4560, 0},
                                                                 {4320, 0x81},
                                                                 {4380, testsignals::KnxChecksum({0xBC, 0x11, 0x01, 0x0A, 0x01, 0xE1, 0x00, 0x81})}}));
        const std::vector<uint8_t>& saved = bus.GetModuleSettings();
        ASSERT_EQ(saved.size(), 300u);
        // 0xB8 is the bit rate's offset in the default block; the size check before it keeps this
        // read in bounds.
        EXPECT_EQ(le::Get32(saved.data(), 0xB8), 9600u);
    }
}
