// segmod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "busmodule/le_bytes.h"
#include "host_bus.h"
#include "module_test_kit.h"
#include "segment_module.h"
#include "testsignals/module_rows.h"
#include "testsignals/segment_signal.h"
#include "testsignals/trace_record.h"

using namespace segmod;

namespace {

// Checks the module's answers to its host at two levels. The fixture tests call the interface
// slots directly and compare the item rows, fixed answers, descriptions, signal list and the exact
// bytes of the 912-byte settings block. The last test loads the built module through a host bus,
// where a written block takes effect by way of a reload followed by a decode. Colours live in the
// block and are published to the item rows, so the fixture has to bring both back after each test.
class SegmentSlots : public ModuleSlotsTest<SegmentModule> {
protected:
    // The base class goes first and the colours are synchronised after it, because the rows hold
    // published copies. Synchronising before the block is back at its defaults would publish a
    // test's colours again.
    void TearDown() override
    {
        ModuleSlotsTest::TearDown();
        m.SyncItemColours();
    }
    void RestoreSettings() override { m.ResetSettings(); }
};

} // namespace

TEST_F(SegmentSlots, TableRowsAndPublishedColours)
{
    EXPECT_EQ(m.Table().version, 40000u);
    EXPECT_STREQ(m.Table().description, "7-SEGMENT LED MODULE V1.08.00(CN01)");
    EXPECT_STREQ(m.Table().shortName, "7-SEGMENT LED");
    EXPECT_STREQ(m.Table().internalName, "segmentv10000");
    EXPECT_STREQ(m.Table().extraText1, "");
    // Compares the two pointers, not just their contents.
    EXPECT_EQ(m.Table().extraText1, m.Table().extraText2);
    EXPECT_EQ(std::strlen(i.identification), 19u);
    const auto rows = testsignals::ServedItemRows(i);
    ASSERT_EQ(rows.size(), 47u);
    const char* letters[] = {"A", "b", "C", "d", "E", "F", "H", "L", "P", "U", "y"};
    // The first 42 rows are 21 characters twice, plain and then with the point, and the kind is
    // 5300 + row. Row 24 is character 24 - 21 = 3 and reads "3.", and row 41 is character 20, the
    // last letter, and reads "y.".
    for (int r = 0; r < 42; ++r) {
        const bool digit = r < 10 || (r >= 21 && r < 31);
        const int c = r < 21 ? r : r - 21;
        const std::string name = digit ? std::to_string(c) : letters[c - 10];
        // Each decimal digit has its own default colour, while the letters share one.
        const uint32_t colour = digit ? kDefaultColours[c] : 0xB77B41;
        EXPECT_EQ(rows[static_cast<size_t>(r)],
                  (testsignals::ItemRow{5300 + r, r < 21 ? name : name + ".", colour, 0, "D"}))
            << r;
    }
    const std::vector<testsignals::ItemRow> tail = {{4000, "Error", 0x0000FF, 7, "Err"},
                                                    {1, "Unknown", 0x333333, 0, "U"},
                                                    {3000, "Data Error", 0x0000FF, 0, "DE"},
                                                    {3001, "Scan Error", 0x0000FF, 0, "SE"},
                                                    {3002, "Concurrent Error", 0x0000FF, 0, "CE"}};
    // The five rows after the characters have fixed names and colours, and their kinds do not
    // follow the row number.
    EXPECT_EQ(std::vector<testsignals::ItemRow>(rows.begin() + 42, rows.end()), tail);

    // The block's colours reach the rows when a bus record is attached.
    for (int c = 0; c < kColours; ++c)
        m.SetSetting(Colour + c, 0x010101 * (c + 1));
    // An empty record will do, since attaching alone publishes the colours and nothing is decoded.
    CBPOParamters record;
    i.AttachBusRecord(&i, &record);
    int32_t kind = 0, colour = 0, bits = 0;
    char name[260];
    // The first argument is a row number and not a kind. Rows 3 and 24 are the same digit without
    // and with the point and must share a colour.
    i.GetPacketItem(3, &kind, &colour, name, &bits);
    EXPECT_EQ(colour, 0x040404);
    i.GetPacketItem(24, &kind, &colour, name, &bits);
    EXPECT_STREQ(name, "3.");
    EXPECT_EQ(colour, 0x040404);
    i.GetPacketItem(15, &kind, &colour, name, &bits);
    EXPECT_EQ(colour, 0x0B0B0B);
    i.GetPacketItem(44, &kind, &colour, name, &bits);
    // Row 44 is an error row, which does not follow the colours of the block.
    EXPECT_EQ(colour, 0x0000FF);
    // This lookup goes by kind: 5336 is F with the point and takes the letters' colour, and an
    // unknown kind gives 0.
    EXPECT_EQ(m.GetFieldKindColour(5336), 0x0B0B0Bu);
    EXPECT_EQ(m.GetFieldKindColour(9999), 0u);
}

TEST_F(SegmentSlots, SlotAnswers)
{
    struct Slot {
        const char* name;
        // Widened to 64 bits so that counts, flags and comparisons fit in one table.
        std::function<int64_t()> call;
        int64_t want;
    };
    // Filled beforehand, so the check after the loop can show that a refused description leaves
    // the caller's buffer as it was.
    char out[260] = "untouched";
    const Slot answers[] = {
        {"GetPacketItemCount", [&] { return i.GetPacketItemCount(); }, 47},
        {"GetRequiredChannelCount", [&] { return i.GetRequiredChannelCount(); }, 7},
        {"IsPacketItemShown(1)", [&] { return BusIsTrue(i.IsPacketItemShown(1)); }, 0},
        {"IsPacketItemShown(2000)", [&] { return BusIsTrue(i.IsPacketItemShown(2000)); }, 1},
        {"IsPacketItemShown(5341)", [&] { return BusIsTrue(i.IsPacketItemShown(5341)); }, 1},
        {"IsPacketStart(3002)", [&] { return BusIsTrue(i.IsPacketStart(3002)); }, 1},
        {"IsPacketStart(4000)", [&] { return BusIsTrue(i.IsPacketStart(4000)); }, 1},
        {"IsPacketStart(5341)", [&] { return BusIsTrue(i.IsPacketStart(5341)); }, 1},
        {"IsPacketStart(5342)", [&] { return BusIsTrue(i.IsPacketStart(5342)); }, 0},
        {"IsPacketStart(1)", [&] { return BusIsTrue(i.IsPacketStart(1)); }, 0},
        {"IsPacketEnd(1)", [&] { return BusIsTrue(i.IsPacketEnd(1)); }, 1},
        {"IsPacketEnd(3000)", [&] { return BusIsTrue(i.IsPacketEnd(3000)); }, 0},
        {"IsDescribeShown", [&] { return BusIsTrue(i.IsDescribeShown()); }, 1},
        {"GetItemDescription(5300)", [&] { return BusIsTrue(i.GetItemDescription(5300, out)); }, 0},
        {"GetMemStartKind", [&] { return i.GetMemStartKind(); }, 0},
        {"IsDataKind(5300)", [&] { return BusIsTrue(i.IsDataKind(5300)); }, 0},
        {"GetListColumnCount", [&] { return i.GetListColumnCount(1); }, 0},
        {"SupportsMemoryAnalysis", [&] { return BusIsTrue(i.SupportsMemoryAnalysis()); }, 0},
        {"SupportsMemoryKindLists", [&] { return BusIsTrue(i.SupportsMemoryKindLists()); }, 0},
        {"HasModuleView", [&] { return BusIsTrue(i.HasModuleView()); }, 1},
        {"ShowModuleView", [&] { return i.ShowModuleView(); }, 0},
        {"Null51", [&] { return i.Null51 == nullptr; }, 1},
    };
    for (const Slot& s : answers)
        EXPECT_EQ(s.call(), s.want) << s.name;
    EXPECT_STREQ(out, "untouched");
    const struct {
        uint16_t kind;
        const char* text;
    } descriptions[] = {{3000, "Data Discrepancy"},
                        {3001, "Common Terminal Conflict"},
                        {3002, "Data Discrepancy and Common Terminal Conflict"},
                        {4000, "SPECIAL DATA"}};
    for (const auto& d : descriptions) {
        char text[260] = "";
        EXPECT_TRUE(BusIsTrue(i.GetItemDescription(d.kind, text)));
        EXPECT_STREQ(text, d.text);
    }
    // A kind of 1 gets no caption and the buffer stays as it was, while the other kinds tried,
    // even 0, are captioned "Data".
    ExpectCaptions(i, {{1, "untouched"}, {5300, "Data"}, {3001, "Data"}, {0, "Data"}});
    // The packet page's options: digits and descriptions shown, their colours.
    m.ListPage().ShownOf(0) = 0;
    // With both options off, the digit, unstable and error kinds are hidden together, yet kinds 0
    // and 2 still count as shown.
    m.ListPage().ShownOf(1) = 0;
    m.ListPage().ColourOf(0) = 0x111111;
    m.ListPage().ColourOf(1) = 0x222222;
    EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(5310)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(3000)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(4000)));
    EXPECT_TRUE(BusIsTrue(i.IsPacketItemShown(2)));
    EXPECT_TRUE(BusIsTrue(i.IsPacketItemShown(0)));
    EXPECT_FALSE(BusIsTrue(i.IsDescribeShown()));
    int32_t c = 0;
    // The two calls differ in the kind and in the last argument, and each must return the colour
    // of a different option.
    i.GetPacketItemColor(0, &c, 0);
    EXPECT_EQ(c, 0x222222);
    i.GetPacketItemColor(3000, &c, 1);
    EXPECT_EQ(c, 0x111111);
    // The radix slots hand their argument back untouched.
    CBusCodeQuery q{};
    // A value other than zero, so that a slot which cleared or rewrote the query would be noticed.
    q.m_nCount[2] = 5;
    EXPECT_EQ(i.GetDisplayRadix(&q), &q);
    EXPECT_EQ(i.GetDisplayRadixEx(&q), &q);
    EXPECT_EQ(q.m_nCount[2], 5);
    EXPECT_EQ(q.m_bOverride, 0);
}

TEST_F(SegmentSlots, SettingsBlockGoldenBytesAndSizes)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    ASSERT_EQ(size, 912);
    ASSERT_EQ(block, m.settingsBlock);
    std::vector<uint8_t> want(912, 0);
    // Nine channel numbers, at 0x00 to 0x20, start at -1 for not assigned.
    for (size_t at = 0; at <= 0x20; at += 4)
        le::PutI32(want.data(), at, -1);
    // The use flags of DP and COM0 are on by default, although their channels are still
    // unassigned.
    want[0x26] = 1;
    want[0x27] = 1;
    // Eleven colours of four bytes, from 0x28 up to 0x54, where a reserved stretch begins.
    for (int c = 0; c < kColours; ++c)
        le::Put32(want.data(), 0x28 + 4 * static_cast<size_t>(c), kDefaultColours[c]);
    le::PutI32(want.data(), 0x6C, 1);
    le::PutI32(want.data(), 0x1A0, 4);
    // The channels of COM1 to COM7 are kept apart from that of COM0 and also start at -1.
    for (int k = 0; k < 7; ++k)
        le::PutI32(want.data(), 0x1A4 + 4 * static_cast<size_t>(k), -1);
    // 16 characters of 7 segments. -1 differs from both valid entries, 0 and 1, and so marks a
    // table that has not been filled.
    for (int e = 0; e < 112; ++e)
        le::PutI32(want.data(), 0x1C8 + 4 * static_cast<size_t>(e), -1);
    // As at the library's load: reserved bytes zero, the fields their defaults.
    std::memset(block, 0, 912);
    m.ResetSettings();
    EXPECT_EQ(std::vector<uint8_t>(block, block + 912), want);
    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));

    // Reserved bytes survive the reset; the listed fields take their defaults.
    const size_t reserved[] = {0x054, 0x06B, 0x070, 0x19F, 0x1C7, 0x38C, 0x38F};
    for (size_t at : reserved)
        block[at] = 0xA5;
    // Two listed fields are changed along with the reserved bytes, to show that the reset does act
    // on the fields between them.
    le::PutI32(block, 0x388, 3);
    le::Put16(block, 0x024, 1);
    m.ResetSettings();
    for (size_t at : reserved)
        EXPECT_EQ(block[at], 0xA5) << at;
    EXPECT_EQ(le::GetI32(block, 0x388), 0);
    EXPECT_EQ(le::Get16(block, 0x024), 0);

    // The default table: level 0 the lit segments, level 1 inverted.
    m.FillDefaultTable(0);
    EXPECT_EQ(le::GetI32(block, 0x1C8 + 4 * (7 * 1 + 1)), 1); // "1": B lit
    EXPECT_EQ(le::GetI32(block, 0x1C8 + 4 * (7 * 1 + 0)), 0); // "1": A dark
    m.FillDefaultTable(1);
    EXPECT_EQ(le::GetI32(block, 0x1C8 + 4 * (7 * 1 + 1)), 0);
    uint8_t codes[kCharacters];
    m.SetSetting(CommonLevel, 1);
    m.PatternCodes(codes);
    // The mask drops bit 7, which the complement sets although there are only seven segments: 0x7E
    // for character 0 becomes 0x01.
    for (int c = 0; c < kCharacters; ++c)
        EXPECT_EQ(codes[c], static_cast<uint8_t>(~kDefaultCodes[c] & 0x7F)) << c;
}

// The list takes a signal when its use flag is on. DP and COM0 are on by default, COM3 is switched
// on here, and COM1 and COM2 must not appear.
TEST_F(SegmentSlots, WizardRebuildsTheSignalList)
{
    for (int j = 0; j < kSegments; ++j)
        m.SetSetting(SegmentChannel + j, 10 + j);
    m.SetSetting(DpChannel, 17);
    m.SetSetting(Com0Channel, 18);
    // The array starts at COM1, so index 2 is COM3.
    m.SetSetting(ComChannel + 2, 21); // COM3
    m.SetSetting(ComUsed + 2, 1);
    EXPECT_EQ(i.RunSetupWizard(0), 2);
    BusSignalExchange x{nullptr, nullptr, 8, 12};
    EXPECT_EQ(i.ExchangeSignalList(&x), 0);
    // A fatal failure inside the helper ends just the helper, so the wrapper is needed to stop the
    // test here as well.
    ASSERT_NO_FATAL_FAILURE(ExpectOneSignalGroup(
        x.signalList, "7-Sengment",
        {{"A", 10}, {"B", 11}, {"C", 12}, {"D", 13}, {"E", 14}, {"F", 15}, {"G", 16}, {"DP", 17}, {"COM0", 18},
         {"COM3", 21}}));
    // Clears the flags and keeps the channel numbers, so the shorter list below shows that the
    // flag decides and not an assigned channel.
    m.SetSetting(DpUsed, 0);
    m.SetSetting(Com0Used, 0);
    m.SetSetting(ComUsed + 2, 0);
    // The list is not exchanged again: the pointer obtained earlier must show what this second run
    // has rebuilt.
    i.RunSetupWizard(1);
    ASSERT_NO_FATAL_FAILURE(ExpectOneSignalGroup(
        x.signalList, "7-Sengment", {{"A", 10}, {"B", 11}, {"C", 12}, {"D", 13}, {"E", 14}, {"F", 15}, {"G", 16}}));
}

// Takes one trace through a series of saved blocks. After each SetModuleSettings the module has to
// be reloaded and the trace decoded again before the new result is read.
TEST(SegmentHost, BlockWrittenThroughTheHostChangesTheNextDecode)
{
    const testsignals::SegmentLine line{1e6, 0, true};
    testsignals::SegmentSignal g(line);
    g.Show(0, 8, true);
    g.Show(100, 2);
    const auto t = g.Finish(200);
    HostBus::Channels channels;
    // Channel numbers start at 4, so they differ from the positions in the list.
    for (size_t c = 0; c < t.channels.size(); ++c)
        channels.emplace_back(static_cast<int>(c) + 4, t.channels[c]);
    HostBus host(SEGMOD_DIR, t.length, t.sampleRate, channels, "segmentv10000");
    // One byte too short and one too long. The reload must still succeed and the module must go on
    // to decode.
    for (size_t wrong : {911u, 913u}) {
        const std::vector<uint8_t> bytes(wrong, 0x55);
        host.bus->SetModuleSettings(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_TRUE(host.bus->ReloadModule());
    }
    ASSERT_TRUE(host.bus->Decode());
    // The default binding on nine channels: DP and COM0 in use, COM0 never active.
    auto digits = [&] { return host.Fields([](int16_t k) { return k >= 5300 || k == 4000; }); };
    // Taken under the default settings, and it must not be empty, so the later comparisons start
    // from a working decode.
    const auto first = digits();
    ASSERT_FALSE(first.empty());
    // Common level 1 through a saved block: the same lines read otherwise.
    std::vector<uint8_t> block = host.bus->GetModuleSettings();
    ASSERT_EQ(block.size(), 912u);
    // With COM0 out of use the segments are read directly, giving 8 with the point as 5321 + 8 =
    // 5329 and then 2 as 5302.
    block[0x027] = 0; // COM0 off: a static display
    le::Put16(block.data(), 0x024, 0);
    block[0x38D] = 0x5A; // a reserved byte
    host.bus->SetModuleSettings(block.data(), 912);
    ASSERT_TRUE(host.bus->ReloadModule());
    ASSERT_TRUE(host.bus->Decode());
    EXPECT_EQ(digits(), (std::vector<std::pair<int16_t, int64_t>>{{5329, 0}, {5302, 0}}));
    // Reads the block back from the host, so the reserved byte has to survive the reload and the
    // decode.
    EXPECT_EQ(host.bus->GetModuleSettings()[0x38D], 0x5A);
    // The host reads the 47 rows with the block's colours.
    le::Put32(block.data(), 0x028 + 4 * 3, 0x0A0B0C);
    // Colour 10 is shared by the letters, so it must appear both on F in row 15 and on the last
    // letter with its point in row 41.
    le::Put32(block.data(), 0x028 + 4 * 10, 0x0D0E0F);
    host.bus->SetModuleSettings(block.data(), 912);
    ASSERT_TRUE(host.bus->ReloadModule());
    ASSERT_TRUE(host.bus->Decode());
    ASSERT_EQ(host.bus->GetPacketItemCount(), 47);
    // Besides the rows of the two changed colours, row 8 must keep its default and the error row
    // its fixed colour.
    const struct {
        int row;
        const char* name;
        uint32_t colour;
    } rows[] = {{3, "3", 0x0A0B0C}, {24, "3.", 0x0A0B0C}, {15, "F", 0x0D0E0F}, {41, "y.", 0x0D0E0F},
                {42, "Error", 0x0000FF}, {8, "8", kDefaultColours[8]}};
    for (const auto& r : rows) {
        int kind = 0, width = 0;
        uint32_t colour = 0;
        std::string name;
        ASSERT_TRUE(host.bus->GetPacketItem(r.row, kind, colour, name, width));
        EXPECT_EQ(name, r.name);
        EXPECT_EQ(colour, r.colour) << r.row;
    }
    // The lines stay the same and the common level alone changes, so the inverted reading must
    // differ from the 8 with point and 2 found above.
    le::Put16(block.data(), 0x024, 1);
    host.bus->SetModuleSettings(block.data(), 912);
    ASSERT_TRUE(host.bus->ReloadModule());
    ASSERT_TRUE(host.bus->Decode());
    EXPECT_NE(digits(), (std::vector<std::pair<int16_t, int64_t>>{{5329, 0}, {5302, 0}}));
}
