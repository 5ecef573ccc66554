// modbusmod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>

#include "busmodule/le_bytes.h"
#include "host_bus.h"
#include "modbus_module.h"
#include "module_test_kit.h"
#include "testsignals/modbus_signal.h"
#include "testsignals/module_rows.h"
#include "testsignals/trace_record.h"

using namespace modbusmod;

namespace {

// Checks the module at its slot interface and then once through the host. The fixture tests work
// on one module seen from two sides: they change settings or item rows through m, call the slots
// through i, and compare tables, bytes and lists with literal values. Attaching a record comes
// before decoding, because attach hands over the capture and refreshes the row colours. The last
// test skips the fixture: it generates a capture, lets a HostBus find the library by its internal
// name, and reads back fields and the saved settings.
class ModbusSlots : public ModuleSlotsTest<ModbusModule> {
protected:
    // The base fixture has to be ready before the colours are synced, since SyncItemColours works
    // on its module. TableRowsAndFixedAnswers then compares the row colours with literals.
    void SetUp() override
    {
        ModuleSlotsTest::SetUp();
        m.SyncItemColours();
    }
    // Writes straight into the live block at m.Settings(), so the next slot call sees the value
    // without any reload.
    void Set(Field f, int64_t v) { kCodec.SetInt(m.Settings(), f, v); }
};

} // namespace

TEST_F(ModbusSlots, TableRowsAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "ModBus MODULE V1.22.00(CN01)");
    EXPECT_STREQ(t.shortName, "ModBus");
    EXPECT_STREQ(t.internalName, "MODv10000");
    EXPECT_EQ(std::strlen(t.iface.identification), 19u);
    EXPECT_EQ(i.GetPacketItemCount(), 19);
    EXPECT_EQ(i.GetRequiredChannelCount(), 1);
    using testsignals::ItemRow;
    // Each row holds kind, name, colour, bit width and short caption. The order counts as well:
    // the vectors are compared element by element, and the loop below relies on Header being row
    // 1.
    const std::vector<ItemRow> rows = {
        {3007, "Start", 0xCCCC66, 0, "S"},       {3003, "Header", 0x2DBE73, 0, "H"},
        {4000, "Address7", 0x1D72F9, 7, "A7"},   {4005, "Address8", 0x1D72F9, 8, "A8"},
        {4001, "Function7", 0x6666FF, 7, "F7"},  {4006, "Function8", 0x6666FF, 8, "F8"},
        {4002, "Data7", 0x33CC33, 7, "D7"},      {4007, "Data8", 0x33CC33, 8, "D8"},
        {4003, "LRC", 0xFF9191, 7, "LRC"},       {4004, "End", 0x0000CC, 7, "E"},
        {4008, "CRC", 0x868686, 8, "CRC"},       {4009, "CRCError", 0x9900CC, 8, "CE"},
        {3000, "Odd Parity", 0xCC3299, 0, "OP"}, {3001, "Even Parity", 0xCC3299, 0, "EP"},
        {3002, "Stop", 0x0000CC, 0, "S"},        {3004, "Error", 0x9900CC, 0, "E"},
        {3006, "Error-1", 0x9900CC, 0, "E1"},    {3005, "Error-0", 0x9900CC, 0, "E0"},
        {1, "Unknown", 0x333333, 0, "U"},
    };
    EXPECT_EQ(testsignals::ServedItemRows(i), rows);
    // Slot 25 reports the header one bit wide, every other row as stored.
    for (int r = 0; r < 19; ++r) {
        // Starts at -1, a width no row expects, so a slot that leaves its output alone fails the
        // comparison.
        int32_t bits25 = -1;
        i.GetPacketItem(r, nullptr, nullptr, nullptr, &bits25);
        // Row 1 is stored with 0 bits but must be reported as 1; Start in row 0, also stored with
        // 0, stays 0.
        EXPECT_EQ(bits25, r == 1 ? 1 : rows[static_cast<size_t>(r)].bits) << r;
    }
    // The slot number is carried along for the failure message, as one loop checks all the
    // answers.
    const struct {
        int slot;
        int32_t got;
        int32_t want;
    } answers[] = {
        {32, BusIsTrue(i.IsPacketStart(3007)), 1}, {32, BusIsTrue(i.IsPacketStart(3000)), 0},
        {33, BusIsTrue(i.IsPacketEnd(3002)), 1},   {33, BusIsTrue(i.IsPacketEnd(1)), 0},
        {34, BusIsTrue(i.IsDescribeShown()), 1},   {36, i.GetMemStartKind(), 0},
        {41, i.GetMemAddressMode(0), 0},           {43, i.GetListColumnCount(1), 0},
        {44, BusIsTrue(i.SupportsMemoryAnalysis()), 0}, {45, BusIsTrue(i.SupportsMemoryKindLists()), 0},
        {60, BusIsTrue(i.HasModuleView()), 0},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.got, a.want) << "slot " << a.slot;
    EXPECT_EQ(i.ShowSetupSheet(&i), 2);
}

TEST_F(ModbusSlots, SettingsBlockLayoutAndSizeChecks)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    // A fatal check, because the reads below reach up to offset 447 of the block.
    ASSERT_EQ(size, 448);
    // The slot hands out the live block itself, not a copy, so both pointers must be equal.
    ASSERT_EQ(block, m.Settings());
    // Offsets are bytes from the start of the block. The group flags are one byte wide and are
    // read singly, since a four-byte read at 436 would take in the flags behind it, such as Data's
    // at 439.
    const struct {
        const char* field;
        size_t offset;
        int width;
        uint32_t value;
    } layout[] = {
        {"ModbusChannel", 0, 4, 0},       {"TransmissionMode", 4, 4, 0}, {"BaudRate", 8, 4, 19200},
        {"InvertedLine", 12, 4, 0},       {"ParityMode", 16, 4, 0},      {"FixedEndFormat", 20, 4, 1},
        {"LrcCheck", 24, 4, 1},           {"CrcCheck", 28, 4, 1},        {"Start colour", 32, 4, 0xCCCC66},
        {"Parity colour", 36, 4, 0xCC3299}, {"Stop colour", 40, 4, 0x0000CC}, {"Header colour", 44, 4, 0x2DBE73},
        {"Address colour", 48, 4, 0x1D72F9}, {"Function colour", 52, 4, 0x6666FF},
        {"Data colour", 56, 4, 0x33CC33}, {"LRC colour", 60, 4, 0xFF9191}, {"CRC colour", 64, 4, 0x868686},
        {"End colour", 68, 4, 0x0000CC},  {"AutoBaud", 100, 4, 0},       {"DetectedBaudRate", 400, 4, 0},
        {"CustomFormat", 404, 4, 0},      {"Address radix", 408, 4, 2},  {"Function radix", 412, 4, 2},
        {"Data radix", 416, 4, 2},        {"LRC radix", 420, 4, 2},      {"End radix", 424, 4, 2},
        {"CRC radix", 428, 4, 2},         {"GroupFormatSet LRC", 436, 1, 0}, {"GroupFormatSet Address", 441, 1, 0},
        {"TwoStopBits", 444, 4, 1},
    };
    for (const auto& f : layout) {
        const uint32_t got = f.width == 1 ? block[f.offset] : le::Get32(block, f.offset);
        EXPECT_EQ(got, f.value) << f.field;
    }
    // Samples of the gaps between named fields, which must stay zero: 72 and 96 lie between the
    // End colour (68 to 71) and AutoBaud at 100, 104 and 396 between AutoBaud and offset 400, 442
    // and 443 just before TwoStopBits at 444.
    for (size_t at : {72u, 96u, 104u, 396u, 442u, 443u})
        EXPECT_EQ(block[at], 0) << at;

    // Only the module's own size is copied out.
    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));

    // InitBusModule: defaults again, the wizard's argument kept; refused without identification.
    Set(BaudRate, 1200);
    Set(WizardMode, 1);
    ASSERT_TRUE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
    // The rate was moved to 1200 beforehand, so finding 19200 proves that the defaults were really
    // written again.
    EXPECT_EQ(m.Setting(BaudRate), 19200);
    EXPECT_EQ(m.Setting(WizardMode), 1);
}

TEST_F(ModbusSlots, PacketListCaptionsAndDescriptions)
{
    // The packet page hides Data: both data kinds, nothing else.
    m.ListPage().ShownOf(4) = 0;
    // Kinds 1 and 3004 are expected hidden too, although just the Data entry was switched off
    // here. 9999 has no item row and counts as shown.
    const struct {
        uint16_t kind;
        int shown;
    } shown[] = {{4002, 0}, {4007, 0}, {4003, 1}, {1, 0}, {3004, 0}, {3005, 1}, {4009, 1}, {9999, 1}};
    for (const auto& s : shown)
        EXPECT_EQ(BusIsTrue(i.IsPacketItemShown(s.kind)), s.shown != 0) << s.kind;

    // "untouched" stands for a kind whose caption must not be written. Kind 1 belongs to that
    // group even though the item table names it "Unknown".
    ExpectCaptions(i, {{3007, "Start"}, {4005, "Address8"}, {4009, "CRCError"}, {3006, "Error-1"},
                       {1, "untouched"}, {7777, "untouched"}});
    for (uint16_t k : {3004, 3005, 3006}) {
        // A fresh buffer for each kind, so the text of the previous pass can't satisfy the
        // comparison.
        char text[260] = "";
        EXPECT_TRUE(BusIsTrue(i.GetItemDescription(k, text)));
        EXPECT_STREQ(text, "Unsatisfied Format");
    }
    char text[260] = "untouched";
    EXPECT_FALSE(BusIsTrue(i.GetItemDescription(4002, text)));
    EXPECT_STREQ(text, "untouched");

    // Colours of the list entries: kind 0 is the description line; kinds without an entry stay alone.
    int32_t colour = 0;
    // The last argument picks the direction: 0 reads the colour into the variable, 1 stores the
    // variable's value.
    i.GetPacketItemColor(0, &colour, 0);
    EXPECT_EQ(colour, 0xFF0505);
    colour = 0x123456;
    // Stored through Address8 and read back through Address7: both kinds share one list entry. The
    // variable is cleared in between, so 0x123456 can come from the list alone.
    i.GetPacketItemColor(4005, &colour, 1);
    colour = 0;
    i.GetPacketItemColor(4000, &colour, 0);
    EXPECT_EQ(colour, 0x123456);
    colour = 42;
    // The call succeeds for a kind without an entry, yet the 42 must survive.
    EXPECT_TRUE(BusIsTrue(i.GetPacketItemColor(1, &colour, 0)));
    EXPECT_EQ(colour, 42);
}

TEST_F(ModbusSlots, AttachCopiesTheSettingsColours)
{
    Set(AddressColor, 0x010203);
    Set(ParityColor, 0x040506);
    // A tiny capture is enough, as this test attaches the record but decodes nothing.
    testsignals::TraceRecord bus({100, 1e6, {{0}}});
    i.AttachBusRecord(&i, &bus.Record());
    EXPECT_EQ(m.Items()[kAddress7Row].colour, 0x010203u);
    EXPECT_EQ(m.Items()[kAddress8Row].colour, 0x010203u);
    EXPECT_EQ(m.Items()[kOddParityRow].colour, 0x040506u);
    EXPECT_EQ(m.Items()[kEvenParityRow].colour, 0x040506u);
    // The settings block has no colour for CRCError, so its row keeps the table's value after the
    // attach.
    EXPECT_EQ(m.Items()[kCrcErrorRow].colour, 0x9900CCu);
    Set(AddressColor, 0x1D72F9);
    Set(ParityColor, 0xCC3299);
    // The rows hold copies, so restoring the two settings needs another attach to carry the
    // colours back.
    i.AttachBusRecord(&i, &bus.Record());
}

TEST_F(ModbusSlots, DisplayRadixGroups)
{
    auto lists = [&](bool extended) { return testsignals::RadixKindLists(i, extended); };
    using L = std::vector<std::vector<uint16_t>>;
    // The inner lists are indexed by radix: 0 binary, 2 hexadecimal, 3 ASCII. With CustomFormat at
    // 0 they are all empty.
    EXPECT_EQ(lists(false), (L{{}, {}, {}, {}}));
    Set(CustomFormat, 1);
    EXPECT_EQ(lists(false), (L{{}, {}, {4000, 4005, 4008, 4009, 4002, 4007, 4004, 4001, 4006, 4003}, {}}));
    CBusCodeQuery q;
    i.GetDisplayRadix(&q);
    EXPECT_EQ(q.m_bOverride, 1);
    EXPECT_EQ(q.m_nCount[2], 10);

    // Data in binary, End in ASCII, the LRC radix damaged (its default, hexadecimal).
    Set(DataRadix, 0);
    Set(EndRadix, 3);
    // 9 fits none of the four lists, so LRC (4003) must stay in the hexadecimal one.
    Set(LrcRadix, 9);
    EXPECT_EQ(lists(false), (L{{4002, 4007}, {}, {4000, 4005, 4008, 4009, 4001, 4006, 4003}, {4004}}));

    // The second form: the flag always set, only the groups the dialog chose.
    Set(CustomFormat, 0);
    EXPECT_EQ(lists(true), (L{{}, {}, {}, {}}));
    m.Settings()[439] = 1; // Data
    m.Settings()[436] = 1; // LRC
    // The flags choose which groups appear, the radix settings still choose the list: Data goes to
    // list 0 through its radix 0, LRC to list 2 because its radix 9 counts as hexadecimal.
    EXPECT_EQ(lists(true), (L{{4002, 4007}, {}, {4003}, {}}));
    CBusCodeQuery qx;
    i.GetDisplayRadixEx(&qx);
    EXPECT_EQ(qx.m_bOverride, 1);
    EXPECT_EQ(qx.m_nCount[0], 2);
    EXPECT_EQ(qx.m_nCount[2], 1);
}

TEST_F(ModbusSlots, SetupWizardRebuildsTheSignalList)
{
    Set(Channel, 6);
    EXPECT_EQ(i.RunSetupWizard(1), 2);
    // The argument of the wizard call must remain in the settings afterwards.
    EXPECT_EQ(m.Setting(WizardMode), 1);
    BusSignalExchange object{nullptr, nullptr, 8, 12};
    i.ExchangeSignalList(&object);
    ExpectOneSignalGroup(object.signalList, "ModBus", {{"ModBus", 6}});
}

TEST_F(ModbusSlots, DecodeExPublishesTheColumns)
{
    testsignals::ModbusSignal g({1.92e6, 19200, true, 2, true, false});
    g.IdleBits(20);
    g.RtuFrame({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
    g.IdleBits(40);
    testsignals::TraceRecord bus(g.Finish(g.Position()));
    bus.Record().m_nRangeEnd = bus.Trace().length;
    Set(TransmissionMode, 1);
    // Mode and parity have to match the generated line, RTU without parity. The two stop bits are
    // the default already.
    Set(ParityMode, 2);
    i.AttachBusRecord(&i, &bus.Record());
    EXPECT_TRUE(BusIsTrue(i.DecodeEx(&i, 0)));
    const CBPOParamters& r = bus.Record();
    ASSERT_NE(r.m_pPositions, nullptr);
    // Six bytes plus two CRC bytes make 8 characters of 4 records each, behind one leading record:
    // 33 in all.
    ASSERT_EQ(r.m_pPositions->GetSize(), 1 + 8 * 4);
    EXPECT_EQ((*r.m_pKinds)[2], 4005);
    // Character n, counted from 0, starts at record 1 + 4n and has its field record one further
    // on. The last CRC byte is character 7, so 1 + 28 + 1 = 30; index 2 is the address in the same
    // way.
    EXPECT_EQ((*r.m_pKinds)[30], 4008);
    EXPECT_EQ((*r.m_pData)[30], 0x0A);
    EXPECT_NE(r.m_pMainA, nullptr);
    // The second store is published as well, but it has to be empty.
    ASSERT_NE(r.m_pSecondPositions, nullptr);
    EXPECT_EQ(r.m_pSecondPositions->GetSize(), 0);
    i.ClearResults(&i);
    EXPECT_EQ(m.MainStore().GetAryCount(), 0);
}

TEST(ModbusHost, FoundBoundAndDecodedThroughTheHost)
{
    testsignals::ModbusSignal g({1.92e6, 19200, false, 0, false, false});
    g.IdleBits(20);
    const auto starts = g.AsciiFrame({0x11, 0x03});
    g.IdleBits(40);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    HostBus host(MODBUSMOD_DIR, t.length, t.sampleRate, {{3, t.channels[0]}}, "MODv10000");
    host.doc.bars[4] = t.length; // the Dp bar at the capture's end
    // A saved block of another size is not applied.
    const std::vector<uint8_t> wrong(447, 0xFF);
    host.bus->SetModuleSettings(wrong.data(), static_cast<int>(wrong.size()));
    ASSERT_TRUE(host.bus->ReloadModule());
    ASSERT_TRUE(host.bus->Decode());
    // An ASCII frame sends each byte as two hex digits. 0x11 + 0x03 = 0x14, whose two's complement
    // is 0xEC, hence the LRC characters 'E' and 'C', followed by 13 and 10.
    const std::vector<std::pair<int16_t, int64_t>> want = {
        {4000, '1'}, {4000, '1'}, {4001, '0'}, {4001, '3'}, {4003, 'E'}, {4003, 'C'}, {4004, 13}, {4004, 10}};
    // The filter drops the kinds below 4000, such as start, header, parity and stop.
    EXPECT_EQ(host.Fields([](int16_t k) { return k >= 4000; }), want);
    EXPECT_EQ(host.bus->GetRecordPos(1), starts[0]);
    const std::vector<uint8_t>& saved = host.bus->GetModuleSettings();
    ASSERT_EQ(saved.size(), 448u);
    EXPECT_EQ(le::Get32(saved.data(), 0), 3u);   // the bus's channel, written back
    EXPECT_EQ(le::Get32(saved.data(), 8), 19200u);
}
