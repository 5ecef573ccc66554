// The bus list kept in step with the group rows, and the Channels Setup result.
#include "capture_fixture.h"
#include "fake_doc_bus.h"

using namespace capture_test;

namespace {

using velmora_test::FakeBus;

// Every test here runs on a fresh document whose buses are all FakeBus objects, so it can read
// back the mask, channels and decode count that the document handed to a bus.
class BusTest : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        // The factory passes only the id on. Bus() casts to FakeBus without a check and relies on
        // this factory having made the bus.
        SetDocBusFactory([](CVelmoraDoc&, uint32_t, int32_t id) { return std::make_unique<FakeBus>(id); });
        doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(doc->OnNewDocument());
        // Starting from no rows lets the tests use fixed row indexes and counts for the rows they
        // add themselves.
        doc->ClearViewItems();
    }
    void TearDown() override
    {
        // The document goes first, while the factory and the base fixture it was made under are
        // still in place.
        doc.reset();
        SetDocBusFactory(nullptr);
        CaptureFixture::TearDown();
    }
    CViewItem* AddGroup(const char* name)
    {
        auto row = std::make_unique<CViewItem>(name);
        row->SetIsBus(1);
        CViewItem* p = row.get();
        doc->AppendViewItem(std::move(row));
        // The document owns the row after the move; the returned pointer is good only until that
        // row is taken out or the rows are cleared.
        return p;
    }
    // A null group gives bus id -1, which makes a free row. The channel wraps at 32 while the data
    // channel does not: d = 35 gives channel 3 and data channel 35.
    CViewItem* AddMember(CViewItem* group, int d, int trigger = 0)
    {
        auto row = std::make_unique<CViewItem>("m");
        row->SetChannel(d % 32);
        row->SetDataChannel(d);
        row->SetBusId(group ? group->GetId() : -1);
        row->SetTriggerCondition(trigger);
        CViewItem* p = row.get();
        doc->AppendViewItem(std::move(row));
        return p;
    }
    FakeBus* Bus(const CViewItem* group) { return static_cast<FakeBus*>(doc->GetBusById(group->GetId())); }
    std::unique_ptr<CVelmoraDoc> doc;
};

} // namespace

TEST_F(BusTest, MembersOnChannels3And35ShareMaskBit3)
{
    CViewItem* g = AddGroup("G");
    AddMember(g, 3);
    AddMember(g, 35);
    ASSERT_TRUE(doc->CreateBusesFromRows());
    ASSERT_EQ(doc->GetBusCount(), 1);
    FakeBus* bus = Bus(g);
    // 3 % 32 and 35 % 32 are both 3, so the two members set the same bit and the mask is 8. The
    // channel list still tells them apart.
    EXPECT_EQ(bus->mask, 1u << 3);
    EXPECT_EQ(bus->channels, (std::vector<int>{3, 35}));
    EXPECT_EQ(bus->groupRow, g);
    EXPECT_EQ(bus->decodes, 0); // no wave data yet
    EXPECT_EQ(doc->GetBusById(9999), nullptr);
    EXPECT_EQ(doc->GetBusAt(1), nullptr);
    EXPECT_EQ(doc->GetBusAt(-1), nullptr);
}

TEST_F(BusTest, TriggerConditionsOfMembersAndTheBusTriggerValue)
{
    struct Case {
        int condition;
        bool cleared;
    };
    // Conditions 1 to 3 on a member leave the bus without a trigger value; 0, 4 and 5 do not.
    for (Case k : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, true}, Case{4, false}, Case{5, false}}) {
        doc->ClearViewItems();
        CViewItem* g = AddGroup("G");
        AddMember(g, 1, k.condition);
        ASSERT_TRUE(doc->CreateBusesFromRows());
        EXPECT_EQ(Bus(g)->trigger == IDocBus::kNoTriggerValue, k.cleared) << k.condition;
    }
}

TEST_F(BusTest, RebuildDropsEmptyBusesAndSyncDetachesTheirRows)
{
    CViewItem* g1 = AddGroup("G1");
    AddMember(g1, 0);
    CViewItem* g2 = AddGroup("G2");
    AddMember(g2, 4);
    ASSERT_TRUE(doc->CreateBusesFromRows());
    ASSERT_EQ(doc->GetBusCount(), 2);
    // Kept as a number because the sync below removes this row, after which g2 must not be used.
    const int32_t id2 = g2->GetId();

    // the member of G2 leaves its group
    doc->GetViewItem(3)->SetBusId(-1);
    // With data present the rebuild also decodes, hence the one decode expected below; without
    // data the count stays 0.
    doc->SetHasData(true);
    ASSERT_TRUE(doc->RebuildBuses(false));
    EXPECT_EQ(doc->GetBusCount(), 1);
    EXPECT_FALSE(doc->HasBusWithId(id2));
    EXPECT_EQ(Bus(g1)->decodes, 1);
    EXPECT_TRUE(Bus(g1)->valid);

    // sync makes a bus again for G2, finds it empty and takes the group row out
    ASSERT_TRUE(doc->SyncBusesWithRows());
    EXPECT_EQ(doc->FindViewItemIndex(id2), -1);
    // Four rows less the group row of G2: its former member stays as a free row.
    EXPECT_EQ(doc->GetViewItemCount(), 3);

    // a bus whose row is gone is an orphan
    doc->ClearViewItems();
    ASSERT_TRUE(doc->RemoveOrphanBuses());
    EXPECT_EQ(doc->GetBusCount(), 0);
}

TEST_F(BusTest, SyncKeepsTheBusesThatStillHaveARow)
{
    CViewItem* g = AddGroup("G");
    AddMember(g, 2);
    ASSERT_TRUE(doc->SyncBusesWithRows());
    // Comparing the pointer, not the id, shows that the bus object itself survives the second
    // sync.
    IDocBus* before = doc->GetBusById(g->GetId());
    CViewItem* g2 = AddGroup("H");
    AddMember(g2, 6);
    ASSERT_TRUE(doc->SyncBusesWithRows());
    EXPECT_EQ(doc->GetBusById(g->GetId()), before);
    EXPECT_EQ(doc->GetBusCount(), 2);
    EXPECT_EQ(Bus(g)->channels, (std::vector<int>{2}));
}

TEST_F(BusTest, WithoutAFactoryNoBusCanBeMade)
{
    SetDocBusFactory(nullptr);
    AddMember(AddGroup("G"), 1);
    EXPECT_FALSE(doc->CreateBusesFromRows());
}

TEST_F(BusTest, ChannelSetupBuildsRowsFromThePage)
{
    CViewItem* oldRow = AddMember(nullptr, 5);
    const int32_t oldId = oldRow->GetId();
    AddMember(nullptr, 6); // not reused: deleted
    CChannelSetupPage page;
    CChannelSetupPage::Group bus;
    bus.name = "DATA";
    // Two members make a group row followed by its member rows. One member without the group flag,
    // as in CLK, makes a plain row that carries the group's name.
    bus.members[3] = bus.members[20] = true;
    page.groups.push_back(bus);
    CChannelSetupPage::Group single;
    single.name = "CLK";
    single.members[5] = true;
    page.groups.push_back(single);
    CChannelSetupPage::Group one;
    one.name = "ONE";
    one.groupFlag = true;
    one.members[7] = true;
    page.groups.push_back(one);
    // Tying channel 5 to the existing row is what lets that row keep its id.
    page.channels[5].row = oldRow;
    page.channels[3].name = "D3";
    page.channels[3].triggerCondition = 4;

    ASSERT_TRUE(doc->ApplyChannelSetup(&page));
    // DATA gives three rows, CLK one and ONE two, which makes 6.
    ASSERT_EQ(doc->GetViewItemCount(), 6);
    const CViewItem* g = doc->GetViewItem(0);
    EXPECT_TRUE(g->IsBus());
    EXPECT_STREQ(g->GetName(), "DATA");
    EXPECT_EQ(doc->GetViewItem(1)->GetDataChannel(), 3);
    EXPECT_STREQ(doc->GetViewItem(1)->GetName(), "D3");
    EXPECT_EQ(doc->GetViewItem(1)->GetTriggerCondition(), 4);
    EXPECT_EQ(doc->GetViewItem(1)->GetBusId(), g->GetId());
    EXPECT_EQ(doc->GetViewItem(2)->GetDataChannel(), 20);
    EXPECT_EQ(doc->GetViewItem(3)->GetId(), oldId); // the reused free row, named after its group
    EXPECT_STREQ(doc->GetViewItem(3)->GetName(), "CLK");
    EXPECT_TRUE(doc->GetViewItem(4)->IsBus()); // a group with the group flag and one member
    EXPECT_EQ(doc->GetBusCount(), 2);
    EXPECT_EQ(doc->GetCurrentRow(), 0);
    EXPECT_FALSE(doc->ApplyChannelSetup(nullptr));

    // with compression type 2 only channels below 16 stay; group rows stay
    doc->GetParam().SetCompression(1);
    doc->GetParam().SetCompressionType(2);
    // The same page is applied again, so what changes comes from the compression settings: channel
    // 20 of DATA has to go.
    ASSERT_TRUE(doc->ApplyChannelSetup(&page));
    for (int i = 0; i < doc->GetViewItemCount(); ++i)
        EXPECT_LT(doc->GetViewItem(i)->GetChannel(), 16);
    EXPECT_TRUE(doc->GetViewItem(0)->IsBus());
}

TEST_F(BusTest, BusRowsAddValueStartsToTheChangedDotsInDataModeOnly)
{
    CViewItem* g = AddGroup("G");
    AddMember(g, 0);
    ASSERT_TRUE(doc->CreateBusesFromRows());
    Bus(g)->starts = {0, 15, 40};
    // Each list gets only the start point, so that later dots can come only from channel 0 and
    // from the bus.
    for (auto& list : doc->m_transitions)
        list = {0};
    doc->GetChannelAry(0) = {0, 30};
    doc->SetRecordLength(100);
    doc->SetHasData(true);
    doc->SetListDataMode(1);
    ASSERT_TRUE(doc->BuildChangedDots());
    // The dots of the channels plus the record length at the end. In mode 2 the value starts 15
    // and 40 join them, and the shared 0 appears once.
    EXPECT_EQ(doc->m_changedDots, (std::vector<uint32_t>{0, 30, 100}));
    doc->SetListDataMode(2);
    ASSERT_TRUE(doc->BuildChangedDots());
    EXPECT_EQ(doc->m_changedDots, (std::vector<uint32_t>{0, 15, 30, 40, 100}));
}
