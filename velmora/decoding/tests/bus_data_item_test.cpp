// The bus item's plain passes, results, colour rules and names over a
// hand-built capture.
#include <gtest/gtest.h>

#include "bus_data_item.h"
#include "fake_bus_document.h"

namespace {

struct Rec {
    uint32_t pos;
    int64_t value;
    bool operator==(const Rec& o) const { return pos == o.pos && value == o.value; }
};
std::ostream& operator<<(std::ostream& os, const Rec& r) { return os << "{" << r.pos << "," << r.value << "}"; }

std::vector<Rec> Records(const CBusDataItem& bus)
{
    std::vector<Rec> out;
    for (int i = 0; i < bus.GetRecordCount(); ++i)
        out.push_back({bus.GetRecordPos(i), bus.GetRecordValue(i)});
    return out;
}

// The transition list of a level function over n samples (interval i high when i is even).
template <class F>
std::vector<uint32_t> Line(uint32_t n, F level)
{
    std::vector<uint32_t> t;
    bool current = level(0);
    // The list begins with the high interval 0, so a line that starts low gets a second 0, which
    // makes that interval empty. Levels low, low, high give {0, 0, 2}: high over no samples, low
    // from 0 to 2, high from 2.
    t.push_back(0);
    if (!current)
        t.push_back(0);
    for (uint32_t i = 1; i < n; ++i)
        if (level(i) != current) {
            current = !current;
            t.push_back(i);
        }
    return t;
}

class BusItem : public ::testing::Test {
protected:
    static constexpr int32_t kBusId = 100;

    // A counter on channels 0..3 (and a flat channel 9): sample i holds i / step.
    void MakeCounter(uint32_t n, uint32_t step)
    {
        doc.recordLength = doc.sampleCount = n;
        // Four bytes a sample; the counter sits in the low bits of the first one and the others
        // stay zero.
        doc.raw.assign(static_cast<size_t>(n) * 4, 0);
        for (uint32_t i = 0; i < n; ++i)
            doc.raw[static_cast<size_t>(i) * 4] = static_cast<uint8_t>((i / step) & 0x0F);
        // Channel c carries bit c of the same counter, so decoding from transition lists must give
        // the same values as decoding from raw samples.
        for (int c = 0; c < 4; ++c)
            doc.transitions[c] = Line(n, [&](uint32_t i) { return (((i / step) >> c) & 1u) != 0; });
        doc.transitions[9] = Line(n, [](uint32_t) { return false; });
    }

    std::unique_ptr<CBusDataItem> MakeBus(const std::vector<int>& channels)
    {
        doc.AddBus(kBusId, "Bus1", channels);
        // The record length is taken from the document here, so a test that decodes sets up its
        // capture first.
        auto bus = std::make_unique<CBusDataItem>(&doc, doc.recordLength, kBusId);
        bus->SetColor(0x123456);
        for (int c : channels) {
            bus->SetChannel(bus->GetChannelCount(), c);
            bus->AddChannelSlot();
        }
        return bus;
    }

    static std::vector<Rec> CounterExpected(uint32_t n, uint32_t step, uint32_t first = 0)
    {
        // A record is expected at the first sample and at each change of value after it. With n 10
        // and step 3 this gives {0,0}, {3,1}, {6,2}, {9,3}; a start of 10 with step 1 begins at
        // {10,10}.
        std::vector<Rec> out;
        for (uint32_t i = first; i < n; ++i)
            if (out.empty() || out.back().value != ((i / step) & 0xF))
                out.push_back({i, (i / step) & 0xF});
        return out;
    }

    FakeBusDocument doc;
};

} // namespace

// Three settings must lead to the same records. With 200 samples and step 3 there are 67 of them:
// the value wraps to 0 at sample 48 and the last record is {198,2}.
TEST_F(BusItem, PlainBusOverCounterChannelsHoldsTheCounterValues)
{
    MakeCounter(200, 3);
    auto bus = MakeBus({0, 1, 2, 3});
    struct Variant {
        const char* name;
        void (*set)(FakeBusDocument&);
    };
    const Variant variants[] = {
        {"raw samples", [](FakeBusDocument&) {}},
        {"transition lists (noise filter)", [](FakeBusDocument& d) { d.noiseFilter = 1; }},
        {"transition lists (channel stack)", [](FakeBusDocument& d) { d.channelStack = true; }},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        FakeBusDocument saved = doc;
        v.set(doc);
        ASSERT_TRUE(bus->Decode());
        EXPECT_EQ(Records(*bus), CounterExpected(200, 3));
        EXPECT_EQ(bus->GetRecordColor(5), 0x123456u);
        doc = saved;
    }
}

TEST_F(BusItem, SteadyChannelsGiveOneRecordAndUnknownSamplesMoveTheStart)
{
    MakeCounter(50, 1);
    auto flat = MakeBus({9});
    ASSERT_TRUE(flat->Decode());
    EXPECT_EQ(Records(*flat), (std::vector<Rec>{{0, 0}}));

    auto bus = MakeBus({0, 1, 2, 3});
    doc.hasUnknown = true;
    // The first ten samples are skipped, so the first record is {10,10} instead of {0,0}.
    doc.unknownSize = 10;
    ASSERT_TRUE(bus->Decode());
    EXPECT_EQ(Records(*bus), CounterExpected(50, 1, 10));
    doc.unknownSize = 50; // not below the end: the pass starts at 0
    ASSERT_TRUE(bus->Decode());
    EXPECT_EQ(Records(*bus), CounterExpected(50, 1, 0));
}

TEST_F(BusItem, CompressionType1CountsRepeatsAndLimitsChannels)
{
    // Four samples: values 1, 2, 3, 1; the port D byte of sample i+1 repeats sample i.
    doc.recordLength = doc.sampleCount = 4;
    doc.raw = {1, 0, 0, 0, 2, 0, 0, 4, 3, 0, 0, 0, 1, 0, 0, 9};
    doc.compression = true;
    doc.compressionType = 1;
    auto bus = MakeBus({0, 1});
    ASSERT_TRUE(bus->Decode());
    // Each sample lasts one position plus its repeats: 0 + 1 + 4 = 5, 5 + 1 + 0 = 6 and 6 + 1 + 9
    // = 16.
    EXPECT_EQ(Records(*bus), (std::vector<Rec>{{0, 1}, {5, 2}, {6, 3}, {16, 1}}));

    // Channel 23 is the top bit of the third byte, just below the repeat count, and still decodes.
    // Channel 56 makes the decode fail, marks the bus invalid and leaves the row's chart flag
    // unset.
    auto wide = MakeBus({23});
    EXPECT_TRUE(wide->Decode());
    auto tooWide = MakeBus({24 + 32});
    EXPECT_FALSE(tooWide->Decode());
    EXPECT_FALSE(tooWide->IsValid());
    EXPECT_FALSE(doc.rows[kBusId].chart);
}

TEST_F(BusItem, CompressionType2ReadsTwoBytesASample)
{
    doc.recordLength = doc.sampleCount = 3;
    // Channel 8 is the lowest bit of the second byte, so the three samples read 1, 1, 0 and the
    // value changes at sample 2.
    doc.raw = {0, 1, 0, 1, 0, 0};
    doc.compression = true;
    doc.compressionType = 2;
    auto bus = MakeBus({8});
    ASSERT_TRUE(bus->Decode());
    EXPECT_EQ(Records(*bus), (std::vector<Rec>{{0, 1}, {2, 0}}));
}

TEST_F(BusItem, FilteredPassInsertsGapRecords)
{
    MakeCounter(10, 100); // all zero
    doc.filterOn = doc.filterBarShown = true;
    // The key is the sample where the gap begins and the value its length, so the next record lies
    // at 4 + 20 = 24.
    doc.markers[4] = 20;
    auto bus = MakeBus({0});
    ASSERT_TRUE(bus->Decode());
    // Samples 0..3 at 0..3, the gap at 4, then 20 samples on; samples 4 and 5 skipped.
    EXPECT_EQ(Records(*bus), (std::vector<Rec>{{0, 0}, {4, -1}, {24, 0}}));
    // With this bar style the gap takes the bar width instead of the marker's length: 4 + 7 = 11.
    doc.filterBarStyle = 1;
    doc.filterBarWidth = 7;
    ASSERT_TRUE(bus->Decode());
    EXPECT_EQ(Records(*bus), (std::vector<Rec>{{0, 0}, {4, -1}, {11, 0}}));
}

TEST_F(BusItem, LatchedPassTakesEveryChosenEdge)
{
    // Low data throughout shows that records come from clock edges and not from changes of value.
    MakeCounter(40, 100); // data channels all low
    doc.transitions[5] = {0, 10, 20, 30};  // clock: high, falls at 10, rises 20, falls 30
    doc.rows[500] = FakeBusDocument::Row{"CLK", 5, {}, true};
    auto bus = MakeBus({0, 1});
    bus->SetLatchMode(2);
    bus->SetLatchClockRow(500);
    struct Case {
        int edge;
        std::vector<Rec> expected;
    };
    // Edge 0 takes the rise at 20, edge 1 the falls at 10 and 30, edge 2 all three, and 7 matches
    // none. The record at 0 is there in every case.
    const Case cases[] = {
        {0, {{0, 0}, {20, 0}}},
        {1, {{0, 0}, {10, 0}, {30, 0}}},
        {2, {{0, 0}, {10, 0}, {20, 0}, {30, 0}}},
        {7, {{0, 0}}},
    };
    for (const Case& c : cases) {
        bus->SetLatchEdge(c.edge);
        ASSERT_TRUE(bus->Decode());
        EXPECT_EQ(Records(*bus), c.expected) << c.edge;
    }
    doc.transitions[5] = {};
    bus->SetLatchEdge(2);
    ASSERT_TRUE(bus->Decode());
    EXPECT_EQ(Records(*bus), (std::vector<Rec>{{0, 0}}));
    bus->SetLatchClockRow(999); // no such row: no records
    ASSERT_TRUE(bus->Decode());
    EXPECT_EQ(bus->GetRecordCount(), 0);
}

TEST_F(BusItem, WidthFilterRemovesShortRecords)
{
    // Values change at 0, 5, 7, 20; record length 24.
    doc.recordLength = doc.sampleCount = 24;
    doc.raw.assign(24 * 4, 0);
    for (uint32_t i = 0; i < 24; ++i)
        doc.raw[i * 4] = i < 5 ? 0 : (i < 7 ? 1 : (i < 20 ? 0 : 1));
    doc.widthFilter = true;
    // Records at 0 and 7 span 5 and 13 samples, more than 4, so they stay. They are not joined,
    // although both hold 0 once the one between them is gone.
    doc.widthFilterSamples = 4;
    auto bus = MakeBus({0});
    ASSERT_TRUE(bus->Decode());
    // 5..7 spans 2 samples: removed; 20..24 spans 4 (exactly w) at the end: removed.
    EXPECT_EQ(Records(*bus), (std::vector<Rec>{{0, 0}, {7, 0}}));
    doc.widthFilterSamples = 100;
    ASSERT_TRUE(bus->Decode());
    EXPECT_EQ(bus->GetRecordCount(), 1); // a single remaining record stays
}

TEST_F(BusItem, TriggerModuleChannelMakesTheBusInvalid)
{
    MakeCounter(10, 1);
    auto bus = MakeBus({0, 1});
    doc.triggerModule = true;
    doc.triggerModuleIn = 1;
    EXPECT_FALSE(bus->Decode());
    EXPECT_FALSE(bus->IsValid());
}

TEST_F(BusItem, RecordQueriesByIndexAndPosition)
{
    MakeCounter(30, 10); // records at 0, 10, 20
    auto bus = MakeBus({0, 1});
    ASSERT_TRUE(bus->Decode());
    // The last record runs to the record length, 30 - 20 = 10; an index past the end spans 0.
    EXPECT_EQ(bus->GetRecordSpan(2), 10u);
    EXPECT_EQ(bus->GetRecordSpan(3), 0u);
    EXPECT_EQ(bus->FindRecordAtPos(15), 1);
    EXPECT_EQ(bus->FindRecordAtPos(1000), 2);
    EXPECT_EQ(bus->GetValueAtPos(25), 2);
    int index = 0;
    int64_t value = 0;
    int16_t kind = 0;
    // Returns the samples left in the record from this position, 20 - 13 = 7, and not its whole
    // span.
    EXPECT_EQ(bus->ReadRecordAtPos(13, index, value, kind), 7u);
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(bus->SetRecordPos(3, 1));
    EXPECT_TRUE(bus->DeleteRecord(0));
    EXPECT_EQ(bus->GetRecordCount(), 2);

    CBusDataItem empty(&doc, 0, 1);
    EXPECT_EQ(empty.FindRecordAtPos(5), -1);
    EXPECT_EQ(empty.ReadRecordAtPos(5, index, value, kind), 0u);
    EXPECT_EQ(index, -1);
    std::string text;
    EXPECT_FALSE(empty.GetRecordText(0, text));
}

TEST_F(BusItem, ColourRulesAndDataMarks)
{
    EXPECT_TRUE(CBusDataItem::MatchFlagCondition(2, 5, 5, 5));
    EXPECT_FALSE(CBusDataItem::MatchFlagCondition(2, 6, 5, 5));
    EXPECT_TRUE(CBusDataItem::MatchFlagCondition(3, 5, 9, 1)); // A > B: everything is outside
    EXPECT_FALSE(CBusDataItem::MatchFlagCondition(4, 5, 5, 5));

    MakeCounter(60, 10); // values 0..5
    auto bus = MakeBus({0, 1, 2});
    bus->AddFlagRule(2, 1, 3, 0xAA);   // 1..3
    bus->AddFlagRule(0, 3, 0, 0xBB);   // = 3, wins over the first
    // Marks are applied in the order added, and the one at 10 stops the walk, so the mark on
    // record 0 has no effect and that record keeps the bus colour. Record 5 lies outside both
    // rules and gets its colour from the mark alone.
    bus->AddDataMark(5, 0xCC);
    bus->AddDataMark(10, 0xDD);        // past the records: ends the marks
    bus->AddDataMark(0, 0xEE);
    ASSERT_TRUE(bus->Decode());
    const std::vector<uint32_t> colours = {0x123456, 0xAA, 0xAA, 0xBB, 0x123456, 0xCC};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bus->GetRecordColor(i), colours[static_cast<size_t>(i)]) << i;
    EXPECT_FALSE(bus->MarkRecord(6, 1));
    EXPECT_TRUE(bus->MarkRecord(4, 0x11));
    EXPECT_EQ(bus->GetRecordColor(4), 0x11u);
}

TEST_F(BusItem, SignedDecimalRulesReadSignMagnitude)
{
    // 8 channels, value 0x81 is -1 in sign and magnitude.
    doc.recordLength = doc.sampleCount = 2;
    doc.raw = {0x81, 0, 0, 0, 0x01, 0, 0, 0};
    doc.valueFormat = 5;
    auto bus = MakeBus({0, 1, 2, 3, 4, 5, 6, 7});
    // The top of the eight channels is the sign: 0x81 is -1 and meets the rule, 0x01 is +1 and
    // does not. Read as two's complement, 0x81 would be -127 and nothing would match.
    bus->AddFlagRule(0, -1, 0, 0x77);
    ASSERT_TRUE(bus->Decode());
    EXPECT_EQ(bus->GetRecordColor(0), 0x77u);
    EXPECT_NE(bus->GetRecordColor(1), 0x77u);
}

TEST_F(BusItem, DisplayNames)
{
    auto bus = MakeBus({0});
    EXPECT_EQ(bus->GetDisplayName(true), "Bus1(Bus)");
    EXPECT_EQ(bus->GetModuleSuffix(), "");
    BusModuleTable table{};
    table.shortName = "UART";
    bus->SetProtocolBus(true);
    EXPECT_EQ(bus->GetDisplayName(true), "Bus1");
    bus->SetModuleTable(&table);
    EXPECT_EQ(bus->GetDisplayName(true), "Bus1(UART)");
    EXPECT_EQ(bus->GetDisplayName(false), "(UART)");
    // The table is declared after the bus and so is destroyed first; clearing the pointer keeps
    // the bus from outliving a table it still refers to.
    bus->SetModuleTable(nullptr);
    bus->SetProtocolBus(false);
}

TEST_F(BusItem, ProtocolBusWithoutModuleIsNotDecoded)
{
    MakeCounter(10, 1);
    auto bus = MakeBus({0});
    bus->SetProtocolBus(true);
    EXPECT_FALSE(bus->Decode());
    bus->SetProtocolBus(false);
}

TEST_F(BusItem, ValueGroupsOfTheListedKinds)
{
    // Groups of the given size are cut from the values one after another, and equal groups count
    // once. {5,7,5,9} in twos gives 5,7 and 5,9, while {5,7,5,7} gives one group.
    struct Case {
        std::vector<int> values; // one record each, kind 0
        int size;
        int groups;
        std::vector<std::string> texts; // groups 0, 1, ... and one past them
    } cases[] = {
        {{5, 7, 5, 9}, 1, 3, {":0X5", ":0X7", ":0X9", ""}},
        {{5, 7, 5, 9}, 2, 2, {":0X50X7", ":0X50X9", ""}},
        {{5, 7, 5, 7}, 2, 1, {":0X50X7", ""}},
        {{5, 7, 5}, 2, 1, {":0X50X7", ""}}, // the trailing incomplete group is dropped
        {{12, 3, 12, 3, 12, 3}, 3, 2, {":0XC0X30XC", ":0X30XC0X3", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.size() * 10 + c.size);
        // Ten samples a value; neighbouring values differ, so each one becomes a record of its
        // own.
        const uint32_t n = static_cast<uint32_t>(c.values.size()) * 10;
        doc.recordLength = doc.sampleCount = n;
        doc.raw.assign(static_cast<size_t>(n) * 4, 0);
        for (uint32_t i = 0; i < n; ++i)
            doc.raw[static_cast<size_t>(i) * 4] = static_cast<uint8_t>(c.values[i / 10]);
        auto bus = MakeBus({0, 1, 2, 3});
        ASSERT_TRUE(bus->Decode());
        ASSERT_EQ(bus->GetRecordCount(), static_cast<int>(c.values.size()));
        const uint16_t kinds[] = {0, 4000};
        EXPECT_EQ(bus->CollectValueGroups(kinds, c.size), 0); // a plain bus has none
        // Set only after decoding, because a protocol bus without a module refuses to decode.
        bus->SetProtocolBus(true);
        EXPECT_EQ(bus->CollectValueGroups(kinds, c.size), c.groups);
        for (size_t g = 0; g < c.texts.size(); ++g)
            EXPECT_EQ(bus->GetValueGroupText(static_cast<int>(g), c.size), c.texts[g]) << g;
        // Only the first size entries of the list count: here kind 0 stands second.
        if (c.size == 1) {
            const uint16_t later[] = {4000, 0};
            EXPECT_EQ(bus->CollectValueGroups(later, 1), 0);
        }
        bus->SetProtocolBus(false);
    }
}

TEST(CBusDataItem, TriggerMarkersStayApartFromPatterns)
{
    CBusDataItem bus;
    // Marker and pattern can share the same stored bits: all ones is a 64-member pattern in the
    // first case and the don't-care marker in the third, so the kind has to be kept apart from the
    // value.
    struct Case {
        CBusDataItem::TriggerKind kind;
        uint64_t pattern;
        uint64_t stored;
    } cases[] = {
        {CBusDataItem::kTriggerPattern, ~uint64_t{0}, ~uint64_t{0}},  // 64 members, all high
        {CBusDataItem::kTriggerPattern, ~uint64_t{1}, ~uint64_t{1}},  // all high but member 0
        {CBusDataItem::kTriggerAllDontCare, 0, ~uint64_t{0}},
        {CBusDataItem::kTriggerMixed, 0, ~uint64_t{1}},
        {CBusDataItem::kTriggerPattern, 0x5, 0x5},
    };
    for (const Case& c : cases) {
        bus.SetTrigger(c.kind, c.pattern);
        EXPECT_EQ(bus.GetTriggerKind(), c.kind) << c.pattern;
        EXPECT_EQ(bus.GetTriggerValue(), c.stored) << c.pattern;
    }
    // A plain value of -1 or -2 (the markers' stored form) reads as the marker.
    bus.SetTriggerValue(~uint64_t{0});
    EXPECT_EQ(bus.GetTriggerKind(), CBusDataItem::kTriggerAllDontCare);
    bus.SetTriggerValue(~uint64_t{1});
    EXPECT_EQ(bus.GetTriggerKind(), CBusDataItem::kTriggerMixed);
    bus.SetTriggerValue(9);
    EXPECT_EQ(bus.GetTriggerKind(), CBusDataItem::kTriggerPattern);
}
