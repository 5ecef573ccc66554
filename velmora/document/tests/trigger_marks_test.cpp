// The automatic trigger-page bars on hand-built transition lists, the level
// pattern, the protocol trigger record, bar shortcut ids and the bar keys.
#include "capture_fixture.h"
#include "handshake_wave_view.h"
#include "doc_commands.h"
#include "sim_unit.h"

#include "platform/command_router.h"
#include "platform/ui_call.h"

#include <QCoreApplication>

#include <functional>
#include <random>
#include <set>

using namespace capture_test;

namespace {

// A decoded bus with hand-made records (position, kind, value).
class RecordBus : public IDocBus {
public:
    struct Record {
        uint32_t pos;
        int16_t kind;
        int64_t value;
    };
    explicit RecordBus(int32_t id) : m_id(id) {}
    int32_t GetId() const override { return m_id; }
    void SetGroupRow(CViewItem*) override {}
    void ClearChannels() override {}
    void AddChannel(int) override {}
    int GetChannelCount() const override { return 1; }
    void SetColor(uint32_t) override {}
    void SetValid(bool) override {}
    uint64_t GetTriggerValue() const override { return kNoTriggerValue; }
    void SetTriggerValue(uint64_t) override {}
    bool Decode() override { return true; }
    int GetRecordCount() const override { return static_cast<int>(records.size()); }
    uint32_t GetRecordPos(int i) const override { return records[static_cast<size_t>(i)].pos; }
    // The lookups by position give fixed answers; the tests supply their data through the lookups
    // by record index.
    uint32_t GetRecordStartAtPos(uint32_t) const override { return 0; }
    int FindRecordAtPos(uint32_t) const override { return -1; }
    uint64_t GetValueAtPos(uint32_t) const override { return 0; }
    uint16_t GetKindAtPos(uint32_t) const override { return 0; }
    uint32_t GetRecordColor(int) const override { return 0; }
    bool GetRecordText(int, std::string&) const override { return false; }
    // The index is not checked, so a caller has to stay below GetRecordCount.
    uint32_t ReadRecord(int i, int64_t& value, int16_t& kind) const override
    {
        value = records[static_cast<size_t>(i)].value;
        kind = records[static_cast<size_t>(i)].kind;
        return 1;
    }
    // Both answers are plain fields, so a test can make a bus unusable for the trigger record
    // after it was created.
    bool IsProtocolBus() const override { return protocol; }
    bool HasModule() const override { return module; }

    int32_t m_id;
    std::vector<Record> records;
    bool protocol = true;
    bool module = true;
};

// Records the shortcut registrations and keeps its own name list.
class ShortcutHost : public velmora_test::KnownModelHost {
public:
    // Returns true with the old position for a known name. A new name is appended and false is
    // returned with its new position: "c" then "AA" gives 0 and 1, both false, and a second "c"
    // gives 0 and true.
    bool LookupBarShortcutName(const std::string& name, int& position) override
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) {
                position = static_cast<int>(i);
                return true;
            }
        position = static_cast<int>(names.size());
        names.push_back(name);
        return false;
    }
    // The registered list keeps the whole history while commands holds what counts as present now.
    // A test can erase an id from commands to play a lost command and still see the earlier
    // registration.
    void AddBarAccelerator(uint32_t id, const std::string& name) override
    {
        registered.emplace_back(id, name);
        commands.insert(id);
    }
    bool HasBarAccelerator(uint32_t id) const override { return commands.count(id) != 0; }
    std::vector<std::string> names;
    std::vector<std::pair<uint32_t, std::string>> registered;
    std::set<uint32_t> commands;
};

// The bus row's id and the trigger record's busId both use this value; that match is how the
// record finds its bus.
constexpr int kBusId = 900;
// Serves both as the kind of the hand-made packets and as the record's packet code, so packets of
// this kind are hits.
constexpr int16_t kDataKind = 3001;

class TriggerMarksTest : public CaptureFixture {
protected:
    // The application object comes first and the document last, after the host and the bus factory
    // are in place. QCoreApplication keeps references to argc and argv, so they are static and
    // outlive it.
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "trigger_marks_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
        velmora_test::ClearSimulatorEnvironment();
        velmora_test::ResetSimulatedUnit();
        CaptureFixture::SetUp();
        SetDocumentHost(&m_shortcuts);
        // The document receives ownership of the bus; m_bus is a plain pointer to the one made
        // last and is valid only while the document keeps that bus.
        SetDocBusFactory([this](CVelmoraDoc&, uint32_t, int32_t id) {
            auto bus = std::make_unique<RecordBus>(id);
            m_bus = bus.get();
            return bus;
        });
        m_doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(m_doc->OnNewDocument());
        // Removes the rows of the new document, so a test has just the rows it adds itself.
        m_doc->ClearViewItems();
    }
    // The document goes first, while the factory, the unit and the application still exist. The
    // factory captures this fixture, so it is cleared before the fixture ends.
    void TearDown() override
    {
        m_doc.reset();
        SetDocBusFactory(nullptr);
        m_io.reset();
        hwproc::SimReset();
        CaptureFixture::TearDown();
        m_app.reset();
    }
    // m_io owns the unit and the host gets a plain pointer. A test that skips this call runs
    // without a unit, and one that sets m_host.io to null later takes the unit away without
    // destroying it.
    void UseUnit()
    {
        m_io = std::make_unique<CIoControl>();
        ASSERT_NO_FATAL_FAILURE(velmora_test::OpenSimulatedUnit(*m_io));
        m_host.io = m_io.get();
    }
    // The conditions used here are 0 for none, 1 high, 2 low, 3 rising, 4 falling and 5 either
    // edge. The same number serves as the row's channel and its data channel; a busId makes the
    // row a member of that bus.
    void AddChannelRow(int channel, int condition, int32_t busId = -1)
    {
        auto row = std::make_unique<CViewItem>("ch");
        row->SetChannel(channel);
        row->SetDataChannel(channel);
        row->SetTriggerCondition(condition);
        row->SetBusId(busId);
        m_doc->AppendViewItem(std::move(row));
    }
    // A protocol bus row (id kBusId) over channel 8, its bus made by the factory.
    void AddProtocolBus()
    {
        // The asserts leave just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        // Without that a test would go on with a null m_bus.
        auto group = std::make_unique<CViewItem>("UART");
        group->SetIsBus(1);
        group->SetId(kBusId);
        m_doc->AppendViewItem(std::move(group));
        AddChannelRow(8, 0, kBusId);
        ASSERT_TRUE(m_doc->CreateBusesFromRows());
        ASSERT_NE(m_bus, nullptr);
    }
    // Builds a fresh record each time, so fields not passed return to their defaults. With compare
    // off the value plays no part in a hit.
    void SetRecord(bool on, int16_t code = kDataKind, bool compare = false, int64_t value = 0)
    {
        CProtocolTriggerRecord r;
        r.on = on;
        r.kind = 1;
        r.packetCode = code;
        r.compareValue = compare;
        r.value = value;
        r.busId = kBusId;
        m_doc->SetProtocolTrigger(r);
    }
    // The automatic bars in list order as (name, position).
    std::vector<std::pair<std::string, double>> AutoBars() const
    {
        std::vector<std::pair<std::string, double>> out;
        // Held for the whole walk, since the bar list is shared with code that can run on the
        // capture thread.
        const auto lock = m_doc->LockBars();
        for (const auto& bar : m_doc->GetBars().Items())
            if (bar->IsAutoBar())
                out.emplace_back(bar->GetName(), bar->GetPosition());
        return out;
    }
    std::vector<double> AutoPositions() const
    {
        std::vector<double> out;
        for (const auto& [name, pos] : AutoBars())
            out.push_back(pos);
        return out;
    }

    std::unique_ptr<QCoreApplication> m_app;
    ShortcutHost m_shortcuts;
    std::unique_ptr<CIoControl> m_io;
    std::unique_ptr<CVelmoraDoc> m_doc;
    // Not owned: the document holds the bus, and this pointer lets a test change its records and
    // flags.
    RecordBus* m_bus = nullptr;
};

} // namespace

// One document runs through all the cases, each of which sets its own rows, lists, record, bar T
// and page count. The expected marks are positions in list order.
TEST_F(TriggerMarksTest, MarkingTableOnHandBuiltLists)
{
    struct Row {
        int channel, condition;
    };
    struct Case {
        const char* what;
        std::vector<Row> rows;
        // Each entry of a list flips the level and the first 0 makes it high. So {0, 35} is high
        // up to 35 and low after it, while {0, 0, 35} is low up to 35 and high after it.
        std::vector<std::vector<uint32_t>> lists; // lists of channels 0, 1, ...
        uint32_t length;
        double t;
        int pages;
        int count;
        bool protocol;
        std::vector<RecordBus::Record> records;
        std::vector<double> marks;
    };
    // Channel 0: high [0,10), low [10,20), high [20,30) ...: rising edges 20, 40, 60, falling 10, 30, 50.
    const std::vector<uint32_t> clock = {0, 10, 20, 30, 40, 50, 60};
    // The record does not compare values here, so the kind alone decides: six packets are hits and
    // the one at 12, of kind 7, is not.
    const std::vector<RecordBus::Record> packets = {
        {5, kDataKind, 0x41}, {12, 7, 0}, {20, kDataKind, 0x42}, {31, kDataKind, 0x41}, {44, kDataKind, 0x43},
        {52, kDataKind, 0x41}, {66, kDataKind, 0x44}};
    // Level example: channel 0 is high in [0,10), [20,30) and from 40, channel 1 is low in
    // [25,45). Both hold in [25,30) and [40,45), so with T at 5 the bars stand at 25 and 40. For
    // the protocol rows with count 3, the first bar is at 44 on one page, where the hit at T is
    // passed over, and at 31 on two pages.
    const Case cases[] = {
        {"rising edge from a rising T steps two", {{0, 3}}, {clock}, 70, 20, 1, 1, false, {}, {40, 60}},
        {"either edge steps one", {{0, 5}}, {clock}, 70, 20, 1, 1, false, {}, {30, 40, 50, 60}},
        {"falling edge from a falling T", {{0, 4}}, {clock}, 70, 30, 1, 1, false, {}, {50}},
        {"an edge gated by a high level", {{0, 3}, {1, 1}}, {clock, {0, 0, 35}}, 70, 20, 1, 1, false, {}, {40, 60}},
        {"an edge the level refuses", {{0, 3}, {1, 1}}, {clock, {0, 35}}, 70, 20, 1, 1, false, {}, {}},
        {"the edge row after a level row decides", {{1, 2}, {0, 5}}, {clock, {0, 45}}, 70, 20, 1, 1, false, {}, {50, 60}},
        {"level runs get a bar at their first sample", {{0, 1}, {1, 2}}, {{0, 10, 20, 30, 40}, {0, 25, 45}}, 60, 5, 1,
         1, false, {}, {25, 40}},
        {"the run that holds T gets none", {{0, 1}, {1, 2}}, {{0, 10, 20, 30, 40}, {0, 25, 45}}, 60, 27, 1, 1, false,
         {}, {40}},
        {"the run that starts at T gets none", {{0, 1}, {1, 2}}, {{0, 10, 20, 30, 40}, {0, 25, 45}}, 60, 25, 1, 1,
         false, {}, {40}},
        {"two pages: no edge marks", {{0, 3}}, {clock}, 70, 20, 2, 1, false, {}, {}},
        {"two pages: no level marks", {{0, 1}}, {{0, 10, 20, 30}}, 60, 5, 2, 1, false, {}, {}},
        {"no condition: no marks", {{0, 0}}, {clock}, 70, 20, 1, 1, false, {}, {}},
        {"protocol, count 1: the hit at T is skipped", {}, {}, 70, 20, 1, 1, true, packets, {5, 31, 44, 52, 66}},
        {"protocol, count 3: hits 1 and 2 get none", {}, {}, 70, 20, 1, 3, true, packets, {44, 52, 66}},
        {"protocol, two pages: counted from 0", {}, {}, 70, 20, 2, 3, true, packets, {31, 44, 52, 66}},
    };
    UseUnit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows and lists of the case before would otherwise take part in this one.
        m_doc->ClearViewItems();
        m_doc->ClearAllChannelAry();
        for (size_t i = 0; i < c.lists.size(); ++i)
            m_doc->GetChannelAry(static_cast<int>(i)) = c.lists[i];
        for (const Row& r : c.rows)
            AddChannelRow(r.channel, r.condition);
        // Starts each case with the record off; a record left on would make the marking look for
        // packets instead of the rows' conditions.
        SetRecord(false);
        if (c.protocol) {
            ASSERT_NO_FATAL_FAILURE(AddProtocolBus());
            m_bus->records = c.records;
            SetRecord(true);
        }
        m_doc->SetRecordLength(c.length);
        m_doc->SetBarPos(CBarList::kTriggerBar, c.t);
        ASSERT_TRUE(m_doc->GetParam().SetTriggerPage(c.pages));
        m_doc->GetParam().SetTriggerCount(c.count);
        m_doc->m_bTriggerMark = true;
        // true when marks were added, and when no row has a condition (nothing to mark)
        bool anyCondition = c.protocol;
        for (const Row& r : c.rows)
            anyCondition = anyCondition || r.condition > 0;
        // The row with condition 0 gives true and no bars, while an edge that the level refuses
        // gives false, because a condition was there and nothing matched.
        EXPECT_EQ(m_doc->MarkTriggerPages(), !anyCondition || !c.marks.empty());
        EXPECT_EQ(AutoPositions(), c.marks);
        // The names count from T1 without gaps, whichever edges or packets were passed over.
        const auto bars = AutoBars();
        for (size_t i = 0; i < bars.size(); ++i)
            EXPECT_EQ(bars[i].first, "T" + std::to_string(i + 1));
    }
}

// Follows one document through marking, marking again, switching off, and losing its unit, with a
// user bar in the list that has to survive each step.
TEST_F(TriggerMarksTest, MarkingStopsAtT128AndAClearedFlagOnlyRemoves)
{
    UseUnit();
    std::vector<uint32_t> list;
    // 800 transitions, one every 5 samples, which is far more than the 128 bars allowed. With T at
    // 0 the first bar falls on 5 and the last on 128 * 5 = 640.
    for (uint32_t p = 0; p < 4000; p += 5)
        list.push_back(p);
    m_doc->GetChannelAry(0) = list;
    AddChannelRow(0, 5);
    m_doc->SetRecordLength(4000);
    m_doc->SetBarPos(CBarList::kTriggerBar, 0);
    // a user bar stays through every marking
    auto user = CBarList::NewBar();
    user->SetName("C");
    m_doc->GetBars().AppendBar(std::move(user));
    m_doc->m_bTriggerMark = true;
    ASSERT_TRUE(m_doc->MarkTriggerPages());
    auto bars = AutoBars();
    ASSERT_EQ(bars.size(), 128u);
    EXPECT_EQ(bars.back(), (std::pair<std::string, double>{"T128", 640}));
    // The automatic bars are added at the end of the list, behind the user bar, so the last entry
    // is T128.
    const CBarItem* t128 = m_doc->GetBars().GetBar(m_doc->GetBars().GetBarCount() - 1);
    EXPECT_EQ(t128->GetColor(), 0x0000FFu);
    // An automatic bar takes no shortcut id, so marking does not use up the limited range that
    // user bars draw on.
    EXPECT_EQ(t128->m_nCommandId, 0u);

    // a second marking replaces the first one's bars, it does not add to them
    ASSERT_TRUE(m_doc->MarkTriggerPages());
    EXPECT_EQ(AutoBars().size(), 128u);

    // The command flips the flag, which was set by hand above, so this call turns it off. The bars
    // are still there until the next MarkTriggerPages removes them.
    m_doc->OnTriggerMark();
    EXPECT_FALSE(m_doc->IsTriggerMarkOn());
    EXPECT_FALSE(m_doc->MarkTriggerPages());
    EXPECT_TRUE(AutoBars().empty());
    // Five standing bars and the user bar C at index 5 are left.
    EXPECT_EQ(m_doc->GetBars().GetBarCount(), 6);
    EXPECT_EQ(m_doc->GetBars().GetBarName(5), "C");

    // without a unit the old marks go and none come
    m_doc->OnTriggerMark();
    ASSERT_TRUE(m_doc->MarkTriggerPages());
    // The flag is still on here, so the result comes from the missing unit alone.
    m_host.io = nullptr;
    EXPECT_FALSE(m_doc->MarkTriggerPages());
    EXPECT_TRUE(AutoBars().empty());
}

// The term of place i is bit i % 32 read as a signed 32-bit number, which is why place 31 is
// negative and place 32 is 1 again. A pattern is put together from the terms of the channels that
// are high.
TEST_F(TriggerMarksTest, LevelTermsRepeatEveryThirtyTwoPlaces)
{
    EXPECT_EQ(CVelmoraDoc::LevelTerm(0), 1);
    EXPECT_EQ(CVelmoraDoc::LevelTerm(30), int64_t{1} << 30);
    EXPECT_EQ(CVelmoraDoc::LevelTerm(31), -(int64_t{1} << 31));
    EXPECT_EQ(CVelmoraDoc::LevelTerm(32), 1);
    EXPECT_EQ(CVelmoraDoc::LevelTerm(63), -(int64_t{1} << 31));

    // 33 level rows: places 0 and 32 share a term, so their channels can stand for one another
    for (int i = 0; i < 33; ++i) {
        // Rows 0 to 31 ask for high and row 32 for low, and each channel's list already holds the
        // level its row asks for.
        AddChannelRow(i, i == 32 ? 2 : 1);
        m_doc->GetChannelAry(i) = i == 32 ? std::vector<uint32_t>{0, 0} : std::vector<uint32_t>{0};
    }
    m_doc->SetRecordLength(10);
    int64_t want = 0;
    ASSERT_TRUE(m_doc->BuildLevelPattern(want));
    EXPECT_EQ(m_doc->GetLevelTriggerChannels().size(), 33u);
    int64_t allButLast = 0;
    // The terms of places 0 to 30 add up to 2^31 - 1 and place 31 brings -2^31, so the total is
    // -1. Row 32 asks for low and adds nothing to the wanted pattern.
    for (size_t i = 0; i < 32; ++i)
        allButLast += CVelmoraDoc::LevelTerm(i);
    EXPECT_EQ(want, allButLast);
    EXPECT_EQ(m_doc->GetLevelPatternAt(3), want) << "every high row high, the low row low";
    m_doc->GetChannelAry(0) = {0, 0};  // channel 0 low ...
    m_doc->GetChannelAry(32) = {0};    // ... and channel 32 high instead
    // Channel 0 loses its term of 1 and channel 32 brings the same 1, so the pattern is again -1
    // although neither channel has the level its row asks for.
    EXPECT_EQ(m_doc->GetLevelPatternAt(3), want);
    m_doc->GetChannelAry(32) = {0, 0};
    // With both channels low nothing supplies that 1 and the pattern is -2, which no longer
    // matches.
    EXPECT_NE(m_doc->GetLevelPatternAt(3), want);
}

// The walk over transitions gives the bars that testing every sample gives.
TEST_F(TriggerMarksTest, LevelMarksMatchASampleBySampleScanOnRandomLists)
{
    UseUnit();
    // The fixed seed gives the same lists in each run, so a failing round can be repeated by its
    // number.
    std::mt19937 rng(56);
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE(round);
        m_doc->ClearViewItems();
        m_doc->ClearAllChannelAry();
        // Odd rounds have 200 to 599 samples, even ones 200 to 6199. The rounds with many channels
        // are all odd and so stay short.
        const uint32_t length = 200 + rng() % (round % 2 ? 400 : 6000);
        // every fourth round more than 32 places, whose terms repeat: most of those channels hold
        // their level, channels 0, 1 and 32 change
        const bool many = round % 4 == 3;
        const int channels = many ? 33 + static_cast<int>(rng() % 4) : 1 + static_cast<int>(rng() % 5);
        for (int c = 0; c < channels; ++c) {
            const int condition = 1 + static_cast<int>(rng() % 2);
            AddChannelRow(c, condition);
            std::vector<uint32_t> list{0};
            // These channels meet their condition over the whole record: {0} is high throughout
            // and {0, 0} low throughout. If they changed at random, more than thirty levels would
            // hardly ever hold together and there would be nothing to compare.
            if (many && c > 1 && c != 32) {
                if (condition == 2)
                    list.push_back(0);
                m_doc->GetChannelAry(c) = list;
                continue;
            }
            if (rng() % 4 == 0)
                list.push_back(0); // low from the start
            // The gap is 2, 22 or 42 samples on average between transitions, by c % 3.
            const uint32_t gap = 2 + static_cast<uint32_t>(c % 3) * 20; // dense and sparse channels
            for (uint32_t p = 1; p < length; ++p)
                if (rng() % gap == 0) {
                    list.push_back(p);
                    if (rng() % 10 == 0)
                        list.push_back(p); // a pair at one place changes nothing
                }
            m_doc->GetChannelAry(c) = list;
        }
        const uint32_t t = rng() % length;
        m_doc->SetRecordLength(length);
        // The half sample checks that the marking drops the fraction of bar T, as the scan below
        // starts from the whole number t.
        m_doc->SetBarPos(CBarList::kTriggerBar, t + 0.5);
        int64_t want = 0;
        m_doc->BuildLevelPattern(want);
        std::vector<double> expect;
        // The last sample that matched. A match at j begins a new run unless j is previous + 1.
        // With T at 10 and matches at 10 to 12 and at 20, sample 10 is left out as T itself, 11
        // and 12 continue its run, and 20 differs from 13 and gets a bar. Starting at -1 does no
        // harm, since the only sample it could hide is 0, which can only be T.
        int64_t previous = -1;
        // Stops at the same 128 bars as the marking.
        for (uint32_t j = t; j < length && expect.size() < 128; ++j) {
            if (m_doc->GetLevelPatternAt(j) != want)
                continue;
            if (static_cast<int64_t>(j) != previous + 1 && j != t)
                expect.push_back(j);
            previous = j;
        }
        m_doc->m_bTriggerMark = true;
        // The result is not checked, because a round without a later run rightly adds no bars; the
        // comparison of positions covers that too.
        m_doc->MarkTriggerPages();
        EXPECT_EQ(AutoPositions(), expect);
    }
}

// Covers two uses of the record: FindTriggerMarkPacket moves bar T to the packet that the count
// picks, and GetTriggerMarkChannel names the channel the unit has to trigger on.
TEST_F(TriggerMarksTest, ProtocolPacketMovesBarTAndTheTriggerChannel)
{
    UseUnit();
    AddChannelRow(0, 3);
    ASSERT_NO_FATAL_FAILURE(AddProtocolBus());
    m_bus->records = {{5, kDataKind, 0x41}, {9, kDataKind, 0x42}, {31, kDataKind, 0x41}, {44, kDataKind, 0x41}};
    m_doc->SetRecordLength(100);

    struct Case {
        int count;
        bool compare;
        bool found;
        double t;
    };
    // The count picks the n-th hit from the start of the record. With compare on, the value 0x41
    // is at 5, 31 and 44, so count 2 gives 31 and count 4 finds nothing. With compare off all four
    // packets count, so 2 gives 9 and 5 finds nothing.
    const Case cases[] = {{1, false, true, 5}, {2, false, true, 9}, {2, true, true, 31}, {3, true, true, 44},
                          {4, true, false, 50}, {5, false, false, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Put back to 50 for each case, so a search that fails shows as a bar that did not move.
        m_doc->SetBarPos(CBarList::kTriggerBar, 50);
        m_doc->GetParam().SetTriggerCount(c.count);
        SetRecord(true, kDataKind, c.compare, 0x41);
        EXPECT_EQ(m_doc->FindTriggerMarkPacket(), c.found);
        EXPECT_EQ(m_doc->GetBarPos(CBarList::kTriggerBar), c.t);
    }

    // the unit triggers on the bus's channel, and only there, on either edge
    int channel = -1;
    ASSERT_TRUE(m_doc->GetTriggerMarkChannel(channel));
    EXPECT_EQ(channel, 8);
    EXPECT_EQ(CVelmoraDoc::GetMarkTriggerState(8, channel), 5);
    // Channel 0 has a rising-edge row of its own, yet gets no trigger while the record names
    // channel 8.
    EXPECT_EQ(CVelmoraDoc::GetMarkTriggerState(0, channel), 0);
    m_doc->SetReplay(true);
    EXPECT_FALSE(m_doc->GetTriggerMarkChannel(channel)) << "a replay triggers nothing";
    m_doc->SetReplay(false);

    // a bus that lost its module switches the record off
    m_bus->module = false;
    EXPECT_FALSE(m_doc->GetTriggerMarkChannel(channel));
    EXPECT_FALSE(m_doc->GetProtocolTrigger().on);
    m_bus->module = true;
    // The failed call above switched the record off, so it has to be on again to show that the
    // protocol flag alone does the same.
    SetRecord(true);
    m_bus->protocol = false;
    EXPECT_FALSE(m_doc->GetTriggerMarkChannel(channel));
    EXPECT_FALSE(m_doc->GetProtocolTrigger().on);
    m_bus->protocol = true;

    // without a unit nothing is searched
    SetRecord(true);
    m_host.io = nullptr;
    EXPECT_FALSE(m_doc->FindTriggerMarkPacket());
    EXPECT_FALSE(m_doc->GetTriggerMarkChannel(channel));
    // A missing unit is a passing state and leaves the record on, unlike a bus that can no longer
    // be used.
    EXPECT_TRUE(m_doc->GetProtocolTrigger().on);
}

// Tells two failures apart: a bus without a member row yields no channel but keeps the record on,
// and a record whose bus is gone is switched off.
TEST_F(TriggerMarksTest, TriggerChannelNeedsAMemberRowOfTheBus)
{
    UseUnit();
    // channel rows, then a bus row whose bus has no member row
    AddChannelRow(0, 0);
    AddChannelRow(1, 0);
    auto group = std::make_unique<CViewItem>("UART");
    group->SetIsBus(1);
    group->SetId(kBusId);
    // The bus row carries its own bus id here, so a search by bus id alone would find this row. It
    // has to be passed over as it is not a channel row.
    group->SetBusId(kBusId);
    m_doc->AppendViewItem(std::move(group));
    ASSERT_TRUE(m_doc->CreateBusesFromRows());
    ASSERT_NE(m_doc->GetBusById(kBusId), nullptr);
    SetRecord(true);
    int channel = -1;
    EXPECT_FALSE(m_doc->GetTriggerMarkChannel(channel));
    // The caller's variable is left as it was when no channel is found.
    EXPECT_EQ(channel, -1);
    EXPECT_TRUE(m_doc->GetProtocolTrigger().on) << "the bus is still a protocol bus";
    // a record whose bus is gone is switched off
    m_doc->ClearViewItems();
    m_doc->DeleteAllBuses();
    EXPECT_FALSE(m_doc->GetTriggerMarkChannel(channel));
    EXPECT_FALSE(m_doc->GetProtocolTrigger().on);
}

TEST_F(TriggerMarksTest, ProtocolRecordReadFromItsThirtyTwoBytes)
{
    // on, kind 2, two page words, value 0x0102030405060708, code 3001 (0x0BB9), compare, bus 0x12345678
    const CProtocolTriggerRecord::Bytes raw = {
        0x01, 0xAA, 0xBB, 0xCC, 0x02, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF,
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0xB9, 0x0B, 0x01, 0xDD, 0x78, 0x56, 0x34, 0x12};
    // The fields are little-endian at fixed offsets: on at 0, kind at 4, the page words at 8 and
    // 12, value at 16, code at 24, compare at 26 and bus at 28. Bytes 1 to 3 and 27 are padding,
    // filled with odd values so that a change to them shows.
    const CProtocolTriggerRecord r = CProtocolTriggerRecord::FromBytes(raw);
    EXPECT_TRUE(r.on);
    EXPECT_EQ(r.kind, 2);
    EXPECT_EQ(r.pageWordA, 16);
    EXPECT_EQ(r.pageWordB, -2);
    EXPECT_EQ(r.value, 0x0102030405060708);
    EXPECT_EQ(r.packetCode, 3001);
    EXPECT_TRUE(r.compareValue);
    EXPECT_EQ(r.busId, 0x12345678);
    EXPECT_TRUE(r.IsHit(3001, 0x0102030405060708));
    // With compareValue set, the code and the value both have to match for a hit.
    EXPECT_FALSE(r.IsHit(3001, 1));
    EXPECT_FALSE(r.IsHit(3002, 0x0102030405060708));

    // written back over the same block, the padding stays as it was
    CProtocolTriggerRecord::Bytes again = raw;
    r.WriteTo(again);
    EXPECT_EQ(again, raw);
    // the document keeps it in the project block
    m_doc->m_project.m_protocolTrigger = raw;
    // Two fields are changed in a copy and stored again. Just byte 0 and bytes 16 to 23 may differ
    // afterwards, the latter all 0xFF for -1, which shows that SetProtocolTrigger writes over the
    // old block and keeps its padding.
    CProtocolTriggerRecord off = m_doc->GetProtocolTrigger();
    off.on = false;
    off.value = -1;
    m_doc->SetProtocolTrigger(off);
    CProtocolTriggerRecord::Bytes expect = raw;
    expect[0] = 0;
    for (size_t i = 16; i < 24; ++i)
        expect[i] = 0xFF;
    EXPECT_EQ(m_doc->m_project.m_protocolTrigger, expect);
}

// Two ranges are tested. The capital letters C and Z lie 23 apart, as do their ids 61656 and
// 61679. Other names get 61681 plus their position in the host's name list, so "c" at 0 gives
// 61681 and "AA" at 1 gives 61682.
TEST_F(TriggerMarksTest, ShortcutIdsOfBarNames)
{
    // Adds a bar and returns the id it was given, read from the end of the list where the new bar
    // stands.
    auto add = [this](const std::string& name) {
        auto bar = CBarList::NewBar();
        bar->SetName(name);
        EXPECT_TRUE(m_doc->AddBarShortcut(std::move(bar)));
        const auto lock = m_doc->LockBars();
        return m_doc->GetBars().GetBar(m_doc->GetBars().GetBarCount() - 1)->m_nCommandId;
    };
    EXPECT_EQ(add("C"), 61656u);
    EXPECT_EQ(add("Z"), 61679u);
    EXPECT_EQ(add("c"), 61681u) << "a small letter goes through the name list";
    EXPECT_EQ(add("AA"), 61682u);
    EXPECT_EQ(m_shortcuts.registered,
              (std::vector<std::pair<uint32_t, std::string>>{{61656, "C"}, {61679, "Z"}, {61681, "c"}, {61682, "AA"}}));
    // The capital letters did not enter the name list, so they take none of its places.
    EXPECT_EQ(m_shortcuts.names, (std::vector<std::string>{"c", "AA"}));

    // a known name keeps its id; its command is registered again only when it went with its bar
    EXPECT_EQ(add("c"), 61681u);
    EXPECT_EQ(m_shortcuts.registered.size(), 4u);
    // Plays a command that was removed with its bar while the name stays known; adding the name
    // again has to register the same id once more.
    m_shortcuts.commands.erase(61681);
    EXPECT_EQ(add("c"), 61681u);
    EXPECT_EQ(m_shortcuts.registered.back(), (std::pair<uint32_t, std::string>{61681, "c"}));

    // 47 names fit 61681..61727; the 48th is refused with the message but its bar is added
    for (int i = 2; i < 47; ++i)
        EXPECT_EQ(add("bar_" + std::to_string(i)), 61681u + i);
    ASSERT_TRUE(Boxes().empty());
    const int count = m_doc->GetBars().GetBarCount();
    // Place 47 would need 61728, beyond the range, so the bar is left with id 0, meaning no
    // shortcut.
    EXPECT_EQ(add("bar_47"), 0u);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Because the bar too much,so do't service shortcut!"}));
    EXPECT_EQ(m_doc->GetBars().GetBarCount(), count + 1);
    EXPECT_EQ(m_doc->GetBars().GetBarName(count), "bar_47");
}

// Shows how an index out of range is treated: below zero there is no bar and the answer is 0 or
// false, while at or past the end bar T at index 0 is used.
TEST_F(TriggerMarksTest, BarKeysVisitedMarksAndPositionsByName)
{
    CBarList& bars = m_doc->GetBars();
    bars.GetBar(0)->SetKey(7);
    bars.GetBar(3)->SetPosition(12.5);
    EXPECT_EQ(m_doc->GetBarKey(-1), 0);
    EXPECT_EQ(m_doc->GetBarKey(bars.GetBarCount()), 7) << "past the end reads bar T";
    EXPECT_EQ(m_doc->GetBarKey(0), 7);
    EXPECT_FALSE(m_doc->SetBarVisited(-1, 1));
    // An index three past the end marks bar T, which the next line reads back at index 0.
    EXPECT_TRUE(m_doc->SetBarVisited(bars.GetBarCount() + 3, 1));
    EXPECT_EQ(m_doc->IsBarVisited(0), 1);
    EXPECT_EQ(m_doc->IsBarVisited(1), 0);
    EXPECT_EQ(m_doc->IsBarVisited(-4), 0);
    EXPECT_EQ(m_doc->GetBarPositionByName("ds"), 12.5);
    // Names are compared without regard to case; an unknown name gives -1.
    EXPECT_EQ(m_doc->GetBarPositionByName("DS"), 12.5);
    EXPECT_EQ(m_doc->GetBarPositionByName("nope"), -1.0);

    // This document never ran OnNewDocument and has no bars, so even the fallback to bar T has
    // nothing to read.
    CVelmoraDoc empty;
    EXPECT_EQ(empty.GetBarKey(0), 0);
    EXPECT_EQ(empty.IsBarVisited(0), 0);
    EXPECT_FALSE(empty.SetBarVisited(0, 1));
}

TEST_F(TriggerMarksTest, TriggerMarkCommandSwitchesAndIsGreyedWhileRunningOrWithoutRows)
{
    plat::CCommandTarget target;
    m_doc->RegisterCommands(target);
    // Gives the command's state as (enabled, checked), asked from the document anew at each call.
    auto state = [this] {
        plat::CCmdUI ui(ID_TRIGGER_MARK);
        m_doc->UpdateCommandUI(ui);
        return std::make_pair(ui.IsEnabled(), ui.IsChecked());
    };
    EXPECT_EQ(state(), std::make_pair(false, false)) << "no rows";
    AddChannelRow(0, 0);
    EXPECT_EQ(state(), std::make_pair(true, false));
    ASSERT_TRUE(target.Execute(ID_TRIGGER_MARK));
    EXPECT_EQ(state(), std::make_pair(true, true));
    m_doc->m_bRunning = true;
    // Running greys the command but leaves its check mark, so the user still sees that marking is
    // on.
    EXPECT_EQ(state(), std::make_pair(false, true));
    m_doc->m_bRunning = false;
    ASSERT_TRUE(target.Execute(ID_TRIGGER_MARK));
    EXPECT_FALSE(m_doc->IsTriggerMarkOn());
}

// A Single Run on the simulated unit: 64K samples at 10 MHz with the trigger-mark flag on.
class TriggerMarksCapture : public TriggerMarksTest {
protected:
    // Replaces the base fixture's document by one whose rows are not cleared, so that conditions
    // can be set on its channels. The view is added before the run is prepared.
    void SetUp() override
    {
        TriggerMarksTest::SetUp();
        m_doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(m_doc->OnNewDocument());
        m_view = std::make_unique<velmora_test::HandshakeWaveView>(*m_doc);
        m_doc->AddView(m_view.get());
        UseUnit();
        CParamClass& p = m_doc->GetParam();
        p.SetRamSizeIndex(3);
        p.SetFrequencyIndex(11);
        // Half the depth leaves samples on both sides of bar T: the tests read the one before it
        // and need many later runs after it.
        p.SetTriggerBarPos(p.GetRecordDepth() / 2);
        ASSERT_TRUE(m_doc->PrepareRun());
        // The flag is off in a new document, so one call turns marking on.
        m_doc->OnTriggerMark();
    }
    // The view is taken off the document before the base class destroys that document; m_view
    // itself lives until the fixture ends.
    void TearDown() override
    {
        if (m_doc)
            m_doc->RemoveView(m_view.get());
        TriggerMarksTest::TearDown();
    }
    void Run()
    {
        // Read before the start, so a run that ends at once is still seen as a new end.
        const int before = m_host.runEnds.load();
        ASSERT_TRUE(m_doc->StartSingleRun());
        // Waits for the end report and for the thread to be gone, as the tests then read bars and
        // levels without a capture beside them. Events are pumped during the wait because the
        // capture thread may need calls carried out on this one.
        ASSERT_TRUE(plat::WaitPumping(
            [&] { return m_host.runEnds.load() > before && !m_doc->IsCaptureThreadAlive(); }, 60000));
        ASSERT_TRUE(Boxes().empty()) << Boxes()[0];
    }
    // Stays at -1 when no level is written, which matches neither high nor low.
    int Level(int channel, uint32_t pos) const
    {
        int level = -1;
        m_doc->GetChannelLevelAt(channel, pos, level);
        return level;
    }
    // The samples after bar T where the condition starts to hold, sample by sample, at most 128.
    std::vector<double> Starts(const std::function<bool(uint32_t)>& holds) const
    {
        std::vector<double> out;
        const uint32_t t = static_cast<uint32_t>(m_doc->GetBarPos(CBarList::kTriggerBar));
        // Starts one past T, so j - 1 is never below zero and a run that already holds at T gets
        // no entry.
        for (uint32_t j = t + 1; j < m_doc->GetRecordLength() && out.size() < 128; ++j)
            if (holds(j) && !holds(j - 1))
                out.push_back(j);
        return out;
    }
    std::unique_ptr<velmora_test::HandshakeWaveView> m_view;
};

// The expected bars come from reading the captured levels sample by sample, a different way from
// the walk over transitions that the marking uses.
TEST_F(TriggerMarksCapture, RisingEdgeOnTheClockMarksEveryLaterRisingEdge)
{
    ASSERT_TRUE(m_doc->SetChannelTriggerCondition(15, CViewItem::TrigRising));
    Run();
    const uint32_t t = static_cast<uint32_t>(m_doc->GetBarPos(CBarList::kTriggerBar));
    // Needed for the t - 1 below, which would wrap around for an unsigned zero.
    ASSERT_GT(t, 0u);
    EXPECT_EQ(Level(15, t), 1);
    EXPECT_EQ(Level(15, t - 1), 0) << "the unit triggered at a rising edge";
    const std::vector<double> want = Starts([this](uint32_t j) { return Level(15, j) == 1; });
    // The clock has more rising edges than bars are allowed, so this run also reaches the limit of
    // 128.
    ASSERT_EQ(want.size(), 128u);
    EXPECT_EQ(AutoPositions(), want);
    EXPECT_EQ(AutoBars().back().first, "T128");

    // the next capture replaces them; with the flag off it only removes them
    m_doc->OnTriggerMark();
    Run();
    EXPECT_TRUE(AutoBars().empty());
}

TEST_F(TriggerMarksCapture, LevelConditionMarksTheFirstSampleOfEachLaterRun)
{
    // channel 15 high and counter bit 2 low
    ASSERT_TRUE(m_doc->SetChannelTriggerCondition(15, CViewItem::TrigHigh));
    ASSERT_TRUE(m_doc->SetChannelTriggerCondition(2, CViewItem::TrigLow));
    Run();
    const uint32_t t = static_cast<uint32_t>(m_doc->GetBarPos(CBarList::kTriggerBar));
    EXPECT_EQ(Level(15, t), 1);
    EXPECT_EQ(Level(2, t), 0) << "the unit triggered where the levels hold";
    const std::vector<double> want = Starts([this](uint32_t j) { return Level(15, j) == 1 && Level(2, j) == 0; });
    // Makes sure the comparison below has real runs to work on and does not pass with two nearly
    // empty lists.
    ASSERT_GT(want.size(), 10u);
    EXPECT_EQ(AutoPositions(), want);
}

// Without a unit (the demonstration pattern) every pass still applies the protocol
// trigger record: an unusable one is switched off and ends the run; a usable one
// keeps the run going, since no packet search can succeed without a unit.
TEST_F(TriggerMarksTest, DemoPassAppliesTheProtocolRecord)
{
    // The view lives on this test's stack, so it is removed from the document at the end, before
    // it goes out of scope.
    velmora_test::HandshakeWaveView view(*m_doc);
    m_doc->AddView(&view);
    AddChannelRow(0, 0);
    ASSERT_NO_FATAL_FAILURE(AddProtocolBus());
    ASSERT_EQ(m_doc->GetIoControl(), nullptr) << "demonstration";
    // Counts the drawing reports sent to the host so far, which stand for the passes made.
    auto drawnPasses = [this] {
        const std::vector<int> codes = m_host.Codes();
        return std::count(codes.begin(), codes.end(), kProgressDrawing);
    };

    // the bus is no longer a protocol bus: the record goes off, the Single Run ends after one pass
    m_bus->protocol = false;
    SetRecord(true);
    ASSERT_TRUE(m_doc->StartSingleRun());
    ASSERT_TRUE(plat::WaitPumping([&] { return m_host.runEnds.load() > 0 && !m_doc->IsCaptureThreadAlive(); },
                                  20000));
    EXPECT_FALSE(m_doc->GetProtocolTrigger().on);
    EXPECT_EQ(drawnPasses(), 1);

    // a usable bus: the Single Run goes on pass after pass until it is stopped, bar T where the pass put it
    m_bus->protocol = true;
    m_bus->records = {{5, kDataKind, 0x41}};
    SetRecord(true);
    // Both counters go on from the first run, so the second run is measured against their values
    // here.
    const int ends = m_host.runEnds.load();
    const auto before = drawnPasses();
    ASSERT_TRUE(m_doc->StartSingleRun());
    // Three more drawn passes from one Single Run show that it repeats; the first run above
    // stopped after one.
    EXPECT_TRUE(plat::WaitPumping([&] { return drawnPasses() >= before + 3; }, 20000)) << "the run repeats";
    const double t = m_doc->GetBarPos(CBarList::kTriggerBar);
    m_doc->StopRun();
    ASSERT_TRUE(plat::WaitPumping([&] { return m_host.runEnds.load() > ends && !m_doc->IsCaptureThreadAlive(); },
                                  20000));
    EXPECT_TRUE(m_doc->GetProtocolTrigger().on);
    // The one packet lies at 5, so a search that succeeded would have put bar T there.
    EXPECT_NE(t, 5.0) << "no packet search without a unit";
    m_doc->RemoveView(&view);
}
