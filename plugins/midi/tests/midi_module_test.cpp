// midimod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>

#include "busmodule/le_bytes.h"
#include "host_bus.h"
#include "message_hook.h"
#include "midi_module.h"
#include "module_test_kit.h"
#include "testsignals/midi_signal.h"
#include "testsignals/module_rows.h"
#include "testsignals/trace_record.h"

using namespace midimod;

namespace {

// Fixture for the midimod tests: m is the module itself, i the interface the host calls, and both
// reach the same settings block. SetUp syncs the item colours so that a test can read the item
// table without attaching a record first.
class MidiSlots : public ModuleSlotsTest<MidiModule> {
protected:
    void SetUp() override
    {
        ModuleSlotsTest::SetUp();
        m.SyncItemColours();
    }
    void RestoreSettings() override { m.ResetSettings(); }
    // Writes through the codec straight into the settings block, so a test can plant values the
    // setup windows would not offer, such as the 9 and -3 in DisplayRadixGroups.
    void Set(int f, int64_t v) { kCodec.SetInt(m.Settings(), f, v); }
};

// The fifteen kinds that share one Data entry for colour, visibility and radix. Together with 4030
// they make the 16 counted in DisplayRadixGroups.
const std::vector<uint16_t> kData = {4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008,
                                     4009, 4010, 4011, 4012, 4013, 4014, 4015};

} // namespace

TEST_F(MidiSlots, TableRowsAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "MIDI MODULE V1.00.00(CN01)");
    EXPECT_STREQ(t.shortName, "MIDI");
    EXPECT_STREQ(t.internalName, "MIDIv10000");
    // Row 0 is kind 1, rows 1 to 15 are 4001 to 4015, row 16 is 4016, rows 17 and 18 are 4030 and
    // 4031, and rows 19 to 42 are 5001 to 5024: 1 + 15 + 1 + 2 + 24 = 43.
    EXPECT_EQ(i.GetPacketItemCount(), 43);
    using testsignals::ItemRow;
    // Each pair is a row index and the row expected there. For messages the row is kind - 5001 +
    // 19, so 5010 stands at 28; inserting a kind shifts the rows after it.
    const std::pair<size_t, ItemRow> rows[] = {
        {0, {1, "Unknown", 0x333333, 0, "U"}},
        {1, {4001, "Pitch", 0x33CC33, 8, "P"}},
        {4, {4004, "Parameter Number", 0x33CC33, 8, "PN"}},
        {8, {4008, "Data", 0x33CC33, 8, "DTA"}},
        {12, {4012, "Omni Mode On", 0x33CC33, 8, "OMO"}},
        {15, {4015, "Song Number", 0x33CC33, 8, "SN"}},
        {16, {4016, "Channel", 0x8E80FF, 4, "CH"}},
        {17, {4030, "Reserved", 0xC26DEB, 8, "RD"}},
        {18, {4031, "Error", 0x9900CC, 8, "Err"}},
        {19, {5001, "Note Off", 0xCCCC66, 8, "Note Off"}},
        {20, {5002, "Note On", 0x0000CC, 8, "Note On"}},
        {26, {5008, "Local control", 0x02ADED, 8, "Local control"}},
        {28, {5010, "Omni on", 0xEE687B, 8, "Omni on"}},
        {36, {5018, "MIDI Clock", 0xB49892, 8, "MIDI Clock"}},
        {42, {5024, "System Exclusive", 0x686342, 8, "System Exclusive"}},
    };
    const std::vector<ItemRow> served = testsignals::ServedItemRows(i);
    // Fatal on purpose: the loop below indexes up to row 42 without checking.
    ASSERT_EQ(served.size(), 43u);
    for (const auto& [row, want] : rows)
        EXPECT_EQ(served[row], want) << row;
    // The packet start is the framing kind 5; a message kind such as 5002 does not open a packet,
    // although a status byte begins the message.
    EXPECT_TRUE(BusIsTrue(i.IsPacketStart(5)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketStart(5002)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketEnd(2)));
    EXPECT_TRUE(BusIsTrue(i.IsDataKind(4008)));
    EXPECT_FALSE(BusIsTrue(i.IsDataKind(4001)));
    char text[260] = "";
    EXPECT_TRUE(BusIsTrue(i.GetItemDescription(4031, text)));
    EXPECT_STREQ(text, "FORMAT ERROR");
    EXPECT_FALSE(BusIsTrue(i.GetItemDescription(4030, text)));
}

TEST_F(MidiSlots, SettingsBlockLayoutAndSizeChecks)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    ASSERT_EQ(size, 528);
    // Saved settings depend on these offsets. The colours are four-byte words from offset 8, so
    // the Data colour at 64 is word (64 - 8) / 4 = 14, and the last one ends at 116. The one-byte
    // flag there is followed by three bytes of padding before 120.
    const struct {
        const char* field;
        size_t offset;
        int width;
        uint32_t value;
    } layout[] = {
        {"MidiChannel", 0, 4, 0},            {"MidiSamplePoint", 4, 4, 1},       {"Channel colour", 8, 4, 0x8E80FF},
        {"Note Off colour", 12, 4, 0xCCCC66}, {"Data colour", 64, 4, 0x33CC33},  {"Note On colour", 68, 4, 0x0000CC},
        {"System Exclusive colour", 112, 4, 0x686342}, {"MidiRadixActive", 116, 1, 0},
        {"MidiDataRadix", 120, 4, 2},        {"MidiChannelRadix", 124, 4, 1},    {"MidiReservedRadix", 128, 4, 2},
        {"MidiChannelRadixEx", 132, 4, 1},   {"MidiReservedRadixEx", 136, 4, 4}, {"MidiDataRadixEx", 140, 4, 4},
    };
    // The flag is read as a single byte, since a 32-bit read at 116 would take in the padding as
    // well.
    for (const auto& f : layout)
        EXPECT_EQ(f.width == 1 ? block[f.offset] : le::Get32(block, f.offset), f.value) << f.field;
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 472), "BUS");
    // Samples of the bytes that belong to no field: the padding after the flag, the gap between
    // the last radix field and the "BUS" text at 472, and the block's last byte.
    for (size_t at : {117u, 144u, 300u, 471u, 527u})
        EXPECT_EQ(block[at], 0) << at;
    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
    // With this identity set, InitBusModule has to refuse even though the generation passed is the
    // expected one.
    i.SetHostIdentity(0, 0x1234);
    EXPECT_FALSE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
}

TEST_F(MidiSlots, PacketListCaptionsAndColours)
{
    m.ListPage().ShownOf(14) = 0; // the Data entry
    const struct {
        // Hiding entry 14 hides 4001 and 4015 together, while 4016 has an entry of its own and
        // stays visible. Of the framing kinds listed, only 7 is shown.
        uint16_t kind;
        int shown;
    } shown[] = {{4001, 0}, {4015, 0}, {4016, 1}, {1, 0}, {2, 0}, {5, 0}, {6, 0}, {4031, 1}, {5024, 1}, {7, 1}};
    for (const auto& s : shown)
        EXPECT_EQ(BusIsTrue(i.IsPacketItemShown(s.kind)), s.shown != 0) << s.kind;
    // 4010 and 5009 differ only in letter case, which tells the data kind from the message kind.
    // For kinds 1 and 2 the caption buffer must come back as it was.
    ExpectCaptions(i, {{4031, "Error"}, {4010, "All Notes Off"}, {5009, "All notes off"}, {4016, "Channel"},
                       {1, "untouched"}, {2, "untouched"}});
    // The data kinds share one entry; 0 is the description line.
    int32_t colour = 0x123456;
    // A last argument of 1 stores the colour and 0 fetches it. The variable is cleared in between,
    // so the value read through 4012 can only come from the entry written through 4003.
    i.GetPacketItemColor(4003, &colour, 1);
    colour = 0;
    i.GetPacketItemColor(4012, &colour, 0);
    EXPECT_EQ(colour, 0x123456);
    i.GetPacketItemColor(0, &colour, 0);
    EXPECT_EQ(colour, 0xFF0505);
    i.GetPacketItemColor(5021, &colour, 0);
    EXPECT_EQ(colour, 0x0000FF);
    EXPECT_TRUE(BusIsTrue(i.IsDescribeShown()));

    // Colours follow the settings at attach.
    Set(ColourField(cData), 0x010203);
    // The settings change alone is not enough; the item table takes the new colours when the
    // record is attached. Row 7 is a data kind and follows the shared Data colour, row 20 is Note
    // On, and row 18 (Error) keeps its own.
    Set(ColourField(cNoteOn), 0x040506);
    testsignals::TraceRecord bus({100, 1e6, {{0}}});
    i.AttachBusRecord(&i, &bus.Record());
    EXPECT_EQ(m.Items()[7].colour, 0x010203u);
    EXPECT_EQ(m.Items()[20].colour, 0x040506u);
    EXPECT_EQ(m.Items()[18].colour, 0x9900CCu);
}

TEST_F(MidiSlots, DisplayRadixGroups)
{
    using L = std::vector<std::vector<uint16_t>>;
    // The lists are filled even while "Activate" is off; the counters only with it.
    std::vector<uint16_t> hex = kData;
    hex.push_back(4030);
    // The outer index is the radix setting. By default data and reserved are 2 and channel is 1,
    // so 4030 joins the data kinds in list 2 and 4016 stands alone in list 1.
    EXPECT_EQ(testsignals::RadixKindLists(i, false), (L{{}, {4016}, hex, {}}));
    CBusCodeQuery q;
    // Preset to 1 so that the 0 checked below is known to be written by the call.
    q.m_bOverride = 1;
    i.GetDisplayRadix(&q);
    EXPECT_EQ(q.m_bOverride, 0);
    EXPECT_EQ(q.m_nCount[2], 0);
    Set(RadixActive, 1);
    CBusCodeQuery q1;
    i.GetDisplayRadix(&q1);
    EXPECT_EQ(q1.m_bOverride, 1);
    EXPECT_EQ(q1.m_nCount[2], 16);
    EXPECT_EQ(q1.m_nCount[1], 1);

    // The second form: only chosen bases (4: none); damaged fields repaired first.
    EXPECT_EQ(testsignals::RadixKindLists(i, true), (L{{}, {4016}, {}, {}}));
    // 9 and -3 are out of range and go back to the defaults 4 and 1. The 0 is a valid base and
    // must survive the repair, which puts 4030 in list 0.
    Set(DataRadixEx, 9);
    Set(ReservedRadixEx, 0);
    Set(ChannelRadixEx, -3);
    CBusCodeQuery qx;
    i.GetDisplayRadixEx(&qx);
    EXPECT_EQ(m.Setting(DataRadixEx), 4);
    EXPECT_EQ(m.Setting(ChannelRadixEx), 1);
    EXPECT_EQ(qx.m_bOverride, 1);
    EXPECT_EQ(qx.m_nCount[0], 1);
    EXPECT_EQ(qx.m_nCount[1], 1);
    EXPECT_EQ(testsignals::RadixKindLists(i, true), (L{{4030}, {4016}, {}, {}}));
    // The data field was already repaired to 4, so now none of the three groups has a base and the
    // override is switched off.
    Set(ChannelRadixEx, 4);
    Set(ReservedRadixEx, 4);
    CBusCodeQuery qn;
    i.GetDisplayRadixEx(&qn);
    EXPECT_EQ(qn.m_bOverride, 0);
}

TEST_F(MidiSlots, SetupSheetNeedsAChannelAndTheWizardRebuildsTheList)
{
    testsignals::TraceRecord none({100, 1e6, {}});
    i.AttachBusRecord(&i, &none.Record());
    i.ShowSetupSheet(&i);
    // Fatal, because the next lines read element 0. The record has no channels, so the sheet gives
    // way to this message.
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text, "The subitem of Protocol Analyzer must be more than 1!");
    EXPECT_EQ(RecordedMessages()[0].caption, "midimod");
    testsignals::TraceRecord one({100, 1e6, {{0}}});
    i.AttachBusRecord(&i, &one.Record());
    EXPECT_EQ(i.ShowSetupSheet(&i), 2);
    // Still one message: with a channel in the record the second call added none.
    EXPECT_EQ(RecordedMessages().size(), 1u);

    // The signal list must name channel 3, taken from the setting after the wizard has run,
    // although the wizard itself answers 2.
    Set(MidiChannel, 3);
    EXPECT_EQ(i.RunSetupWizard(1), 2);
    BusSignalExchange object{nullptr, nullptr, 8, 12};
    i.ExchangeSignalList(&object);
    ExpectOneSignalGroup(object.signalList, "MIDI", {{"MIDI", 3}});
}

TEST(MidiHost, FoundBoundAndDecodedThroughTheHost)
{
    testsignals::UartSignal g(testsignals::MidiUartLine(1e6));
    g.Idle(300);
    // 0x91 is Note On with channel nibble 1, 0x40 the note and 0x7F the velocity. This gives the
    // fields 5002, 4016 = 1, 4001 = 0x40 and 4002 = 0x7F expected below.
    testsignals::MidiBytes(g, {0x91, 0x40, 0x7F});
    g.Idle(300);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    HostBus host(MIDIMOD_DIR, t.length, t.sampleRate, {{6, t.channels[0]}}, "MIDIv10000");
    host.doc.bars[4] = t.length; // the Dp bar at the capture's end
    // One byte longer than the 528-byte block and filled with 0xFF, so a block taken by mistake
    // would show up in the saved fields.
    const std::vector<uint8_t> wrong(529, 0xFF);
    host.bus->SetModuleSettings(wrong.data(), static_cast<int>(wrong.size()));
    ASSERT_TRUE(host.bus->ReloadModule());
    ASSERT_TRUE(host.bus->Decode());
    // The filter drops the framing kinds below 4000 and leaves the message with its values.
    EXPECT_EQ(host.Fields([](int16_t k) { return k >= 4000; }),
              (std::vector<std::pair<int16_t, int64_t>>{{5002, 0}, {4016, 1}, {4001, 0x40}, {4002, 0x7F}}));
    const std::vector<uint8_t>& saved = host.bus->GetModuleSettings();
    ASSERT_EQ(saved.size(), 528u);
    // The signal was bound on host channel 6, while the default is 0. The sample point still being
    // 1 shows that the oversized block was not taken.
    EXPECT_EQ(le::Get32(saved.data(), 0), 6u);
    EXPECT_EQ(le::Get32(saved.data(), 4), 1u);
}
