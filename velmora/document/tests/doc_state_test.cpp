// The document's modified state through its life (new, captured, saved,
// loaded, edited), and user bars added and deleted through the program's
// Add Bar dialog.
#include "capture_fixture.h"
#include "doc_dialogs.h"

#include "platform/ui_call.h"

#include <QCoreApplication>

#include <array>
#include <deque>
#include <functional>

using namespace capture_test;

namespace {

// Upper bound for the wait on one capture run, so a run that never ends fails its test after a
// minute instead of hanging the suite.
constexpr int kRunTimeoutMs = 60000;

// The program's dialogs, scripted: each Add Bar answer is taken in turn.
class ScriptedDialogs : public IDocumentDialogs {
public:
    // With ok false the data part is not used, so a scripted Cancel can leave it default-built.
    struct Answer {
        bool ok;
        CAddBarData data; // the fields the dialog gives back on OK
    };
    // Both proposal texts are recorded before the script is looked at, so a call that finds no
    // answer left is still counted. An empty script answers Cancel, which ends a caller's loop
    // that keeps asking.
    bool RunAddBarDialog(CVelmoraDoc&, CAddBarData& data) override
    {
        proposals.push_back(data.positionText);
        keys.push_back(data.keyText);
        if (answers.empty())
            return false;
        Answer a = answers.front();
        answers.pop_front();
        // After Cancel the caller's fields stay as it filled them in; nothing from the scripted
        // answer leaks out.
        if (a.ok)
            data = a.data;
        return a.ok;
    }
    void DeleteBarShortcut(uint32_t commandId) override { deletedShortcuts.push_back(commandId); }
    bool RunColorDialog(uint32_t& color, std::array<uint32_t, 16>& custom) override
    {
        // The palette is copied as it came in, before slot 3 is changed below, so it shows what
        // the document read from the profile and not what the dialog did.
        shownCustom = custom;
        if (!colorOk)
            return false;
        color = chosenColor;
        // A change in one custom slot lets a test follow the palette back to the profile key clr3.
        custom[3] = 0x123456;
        return true;
    }

    std::deque<Answer> answers;
    std::vector<std::string> proposals;
    std::vector<std::string> keys;
    std::vector<uint32_t> deletedShortcuts;
    bool colorOk = true;
    uint32_t chosenColor = 0;
    std::array<uint32_t, 16> shownCustom{};
};

// A waveform view whose centre is a fixed sample and that counts label rebuilds.
class CentredWaveView : public HandshakeWaveView {
public:
    using HandshakeWaveView::HandshakeWaveView;
    // An absolute sample position, not an offset from the trigger bar: the test below sets it to t
    // + 12.5 to get the offset 12.5.
    double GetCenterPosition() const override { return centre; }
    void RebuildBarLabels() override { ++rebuilds; }
    double centre = 0;
    int rebuilds = 0;
};

class DocStateTest : public CaptureFixture {
protected:
    void SetUp() override
    {
        // QCoreApplication takes argc by reference and keeps using argv, so both must outlive it;
        // static storage ensures that for each test of the fixture.
        static int argc = 1;
        static char name[] = "doc_state_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
        CaptureFixture::SetUp();
        // Installed last, once the base fixture is set up; TearDown takes it away first.
        SetDocumentDialogs(&m_dialogs);
    }
    void TearDown() override
    {
        // The pointer leads to a member of this fixture, so it is withdrawn before the fixture
        // goes away. The application object is released last because it was made first.
        SetDocumentDialogs(nullptr);
        CaptureFixture::TearDown();
        m_app.reset();
    }
    // The argument is the total of run ends since the test began, not the number still to come,
    // which is why callers pass ++ends. The ASSERT leaves just this helper, so a caller has to
    // check for a fatal failure itself.
    void WaitRunEnd(CVelmoraDoc& doc, int ends)
    {
        // The count and the thread are both checked, because an announced end does not by itself
        // show that the capture thread is gone before the next step uses the document.
        ASSERT_TRUE(plat::WaitPumping(
            [&] { return m_host.runEnds.load() >= ends && !doc.IsCaptureThreadAlive(); }, kRunTimeoutMs));
    }
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    std::unique_ptr<QCoreApplication> m_app;
    ScriptedDialogs m_dialogs;
};

TEST_F(DocStateTest, ModifiedUntilSaved)
{
    // The views are built on a document and declared after it, so they are destroyed before it.
    // The steps capture all of these by reference.
    auto doc = std::make_unique<CVelmoraDoc>();
    HandshakeWaveView view(*doc);
    int ends = 0;
    std::unique_ptr<CVelmoraDoc> loaded;
    std::unique_ptr<HandshakeWaveView> loadedView;
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<bool()> modified; // the document the step looks at
        bool expected;
    };
    auto mainDoc = [&] { return doc->IsModified(); };
    // Valid from the "loaded" step on; until then the pointer is null.
    auto loadedDoc = [&] { return loaded->IsModified(); };
    // The rows run in order and each starts from the state the last one left. The two failing
    // saves show that a failed save leaves the flag alone both ways: false stays false after
    // "saved again", and true stays true after "row inserted". The "removal of no row" step saves
    // first, to start from a clear flag.
    const Step steps[] = {
        {"new", [&] { ASSERT_TRUE(doc->OnNewDocument()); doc->AddView(&view); }, mainDoc, false},
        {"captured", [&] { ASSERT_TRUE(doc->StartSingleRun()); }, mainDoc, true},
        {"capture ended", [&] { WaitRunEnd(*doc, ++ends); }, mainDoc, true},
        {"saved", [&] { ASSERT_TRUE(doc->OnSaveDocument(PathOf("a.qvs"))); }, mainDoc, false},
        {"row removed", [&] { ASSERT_NE(doc->RemoveViewItem(3), nullptr); }, mainDoc, true},
        {"saved again", [&] { ASSERT_TRUE(doc->OnSaveDocument(PathOf("a.qvs"))); }, mainDoc, false},
        {"save that fails", [&] { EXPECT_FALSE(doc->OnSaveDocument(PathOf("no/such/folder/a.qvs"))); },
         mainDoc, false},
        {"row inserted", [&] { ASSERT_TRUE(doc->InsertViewItem(0, std::make_unique<CViewItem>("NEW"))); }, mainDoc,
         true},
        {"save that fails keeps it", [&] { EXPECT_FALSE(doc->OnSaveDocument(PathOf("no/such/folder/a.qvs"))); },
         mainDoc, true},
        {"removal of no row", [&] { doc->OnSaveDocument(PathOf("a.qvs")); EXPECT_EQ(doc->RemoveViewItem(99), nullptr); },
         mainDoc, false},
        {"loaded", [&] {
             loaded = std::make_unique<CVelmoraDoc>();
             ASSERT_TRUE(loaded->OnOpenDocument(PathOf("a.qvs")));
             loadedView = std::make_unique<HandshakeWaveView>(*loaded);
             loaded->AddView(loadedView.get());
         }, loadedDoc, false},
        {"replay that decodes the load", [&] {
             // The load leaves a replay pending. It is taken before the run starts, and that run
             // decodes the loaded samples without marking the document; the following run, with no
             // replay taken, does mark it.
             ASSERT_TRUE(loaded->TakePendingReplay());
             ASSERT_TRUE(loaded->StartSingleRun());
             WaitRunEnd(*loaded, ++ends);
         }, loadedDoc, false},
        {"second run of the loaded file", [&] {
             ASSERT_TRUE(loaded->StartSingleRun());
             WaitRunEnd(*loaded, ++ends);
         }, loadedDoc, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        // An ASSERT inside a step ends that lambda but not this loop. Going on would run later
        // steps on a state that was not reached, such as a null loaded document.
        if (HasFatalFailure())
            break;
        EXPECT_EQ(s.modified(), s.expected);
    }
    // The loop may have stopped before the load, so the second document may not exist. Views are
    // detached while both sides are still alive.
    if (loaded)
        loaded->RemoveView(loadedView.get());
    doc->RemoveView(&view);
}

TEST_F(DocStateTest, AddUserBarAppendsAtAnyCountAndAsksAgainForAName)
{
    // The two counts place the new bar at index 127 and at index 128, on both sides of that
    // boundary.
    for (int count : {127, 128}) {
        SCOPED_TRACE(count);
        m_boxes.clear();
        // The object is assigned over, not replaced, so the pointer installed in SetUp still leads
        // to it.
        m_dialogs = ScriptedDialogs{};
        CVelmoraDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        const double t = doc.GetBarPos(CBarList::kTriggerBar);
        // Starts after the bars a new document already has: with five of them and a count of 127,
        // i runs from 5 to 126 and adds 122 bars.
        for (int i = doc.GetBars().GetBarCount(); i < count; ++i) {
            auto bar = CBarList::NewBar();
            bar->SetName("U" + std::to_string(i));
            doc.GetBars().AppendBar(std::move(bar));
        }
        ASSERT_EQ(doc.GetBars().GetBarCount(), count);
        // Clears what the setup may have set, so the flag checked at the end comes from
        // AddUserBar.
        doc.SetModifiedFlag(false);

        // OK with an empty name. Its offset 5 must not end up in the bar, which takes -20 from the
        // second answer.
        CAddBarData unnamed;
        unnamed.positionText = "5";
        CAddBarData named;
        named.name = "Q";
        named.color = 0x00AA55;
        named.positionText = "-20"; // samples from the trigger point (index mode 2)
        named.keyText = "7";
        named.commandId = 61670;
        m_dialogs.answers = {{true, unnamed}, {true, named}};
        ASSERT_TRUE(doc.AddUserBar());

        EXPECT_EQ(Boxes(), (std::vector<std::string>{"The name can't empty!"}));
        ASSERT_EQ(m_dialogs.proposals.size(), 2u); // asked again after the empty name
        EXPECT_EQ(m_dialogs.proposals[0], "0");    // without a waveform view: the T bar, offset 0
        EXPECT_EQ(m_dialogs.keys, (std::vector<std::string>{"0", "0"}));
        ASSERT_EQ(doc.GetBars().GetBarCount(), count + 1);
        // Held to the end of the pass, because the bar pointer fetched next refers into the list.
        const auto lock = doc.LockBars();
        // An appended bar takes the old count as its index, so the last valid index is now count.
        const CBarItem* bar = doc.GetBars().GetBar(count);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetName(), "Q");
        EXPECT_EQ(bar->GetColor(), 0x00AA55u);
        EXPECT_DOUBLE_EQ(bar->GetPosition(), t - 20);
        EXPECT_EQ(bar->GetKey(), 7);
        EXPECT_EQ(bar->m_nCommandId, 61670u);
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST_F(DocStateTest, AddUserBarProposesTheViewCentreAndCancelAddsNothing)
{
    CVelmoraDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CentredWaveView view(doc);
    doc.AddView(&view);
    const double t = doc.GetBarPos(CBarList::kTriggerBar);
    view.centre = t + 12.5;
    doc.SetModifiedFlag(false);

    // A single Cancel: the proposal is recorded, while the list, the flag and the labels stay
    // untouched.
    m_dialogs.answers = {{false, {}}};
    EXPECT_FALSE(doc.AddUserBar());
    EXPECT_EQ(m_dialogs.proposals, (std::vector<std::string>{"12.5"}));
    EXPECT_EQ(doc.GetBars().GetBarCount(), 5);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view.rebuilds, 0);

    // a position text that is no valid time (time mode) leaves the bar at the proposed position,
    // on the whole sample under it
    plat::CProfile::Default()->WriteInt("AreaDataMode", "IndexMode", 1);
    CAddBarData named;
    named.name = "W";
    named.positionText = "1e3ms";
    m_dialogs.answers = {{true, named}};
    ASSERT_TRUE(doc.AddUserBar());
    // Index 5 is the first place after the five bars of a new document. The proposed offset 12.5
    // goes down to the whole sample 12.
    EXPECT_DOUBLE_EQ(doc.GetBars().GetBarPosition(5), t + 12);
    EXPECT_EQ(view.rebuilds, 1);
    doc.RemoveView(&view);
}

TEST_F(DocStateTest, DeleteBarRemovesItsShortcut)
{
    CVelmoraDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // A lands at index 5 and B at index 6, giving seven bars.
    for (uint32_t id : {61655u, 61656u}) {
        auto bar = CBarList::NewBar();
        bar->SetName(id == 61655u ? "A" : "B");
        bar->m_nCommandId = id;
        doc.GetBars().AppendBar(std::move(bar));
    }
    doc.SetModifiedFlag(false);
    // Deleting index 5 hands over A's command id and moves B down to 5. Six bars remain, so index
    // 6 is then just past the end.
    ASSERT_TRUE(doc.DeleteBar(5));
    EXPECT_EQ(m_dialogs.deletedShortcuts, (std::vector<uint32_t>{61655u}));
    EXPECT_EQ(doc.GetBars().GetBarCount(), 6);
    EXPECT_EQ(doc.GetBars().GetBarName(5), "B");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.DeleteBar(6)); // past the end: nothing happens
    EXPECT_EQ(doc.GetBars().GetBarCount(), 6);
}

TEST_F(DocStateTest, NewDocumentNeedsElevenMegabytesOfFreeMemory)
{
    struct Case {
        uint64_t freeBytes;
        bool made;
    };
    // 0xB00000 is 11 * 1024 * 1024 = 11534336 bytes. One byte less is refused and the exact amount
    // is enough. A reading of 0 does not refuse the document.
    const Case cases[] = {{0, true}, {0xB00000 - 1, false}, {0xB00000, true}, {uint64_t{1} << 33, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freeBytes);
        m_boxes.clear();
        m_docHost.freeMemory = c.freeBytes;
        CVelmoraDoc doc;
        EXPECT_EQ(doc.OnNewDocument(), c.made);
        if (c.made) {
            EXPECT_TRUE(Boxes().empty());
            EXPECT_EQ(doc.GetViewItemCount(), 16);
        } else {
            EXPECT_EQ(Boxes(), (std::vector<std::string>{"Your Computer have not enough memory to create file !"}));
            // A refused document is left without rows, where a made one has 16.
            EXPECT_EQ(doc.GetViewItemCount(), 0);
        }
    }
}

TEST_F(DocStateTest, RowColourAndCustomColoursThroughTheProfile)
{
    CVelmoraDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    plat::CProfile& profile = *plat::CProfile::Default();
    // Just slot 0 is stored, so slot 1 shows the default.
    profile.WriteInt("CustomColor", "clr0", 0x0000FF);
    m_dialogs.chosenColor = 0x00FF00;
    doc.SetSelectedRow(2);
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(doc.ChooseRowColor());
    EXPECT_EQ(m_dialogs.shownCustom[0], 0x0000FFu);
    EXPECT_EQ(m_dialogs.shownCustom[1], 0xFFFFFFu); // white where the profile has none
    EXPECT_EQ(profile.GetInt("CustomColor", "clr3", 0), 0x123456);
    EXPECT_EQ(doc.GetViewItem(2)->GetColor(), 0x00FF00u);
    EXPECT_TRUE(doc.IsModified());
    // without a selected row the custom colours are still kept, and the result is false
    profile.WriteInt("CustomColor", "clr3", 0);
    doc.SetSelectedRow(-1);
    EXPECT_FALSE(doc.ChooseRowColor());
    EXPECT_EQ(profile.GetInt("CustomColor", "clr3", 0), 0x123456);
    // Cancel changes nothing
    m_dialogs.colorOk = false;
    // A colour unlike the row's present one, so a Cancel taken as OK would show in row 2.
    m_dialogs.chosenColor = 0x000001;
    doc.SetSelectedRow(2);
    EXPECT_FALSE(doc.ChooseRowColor());
    EXPECT_EQ(doc.GetViewItem(2)->GetColor(), 0x00FF00u);
}

TEST_F(DocStateTest, ZoomStepsTellTheContrastPartner)
{
    CVelmoraDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CParamClass& p = doc.GetParam();
    // A step in halves the scale: 0.002 gives 0.001, which is still accepted.
    p.SetZoomScale(0.002);
    ASSERT_TRUE(doc.ZoomIn());
    EXPECT_DOUBLE_EQ(p.GetZoomScale(), 0.001);
    EXPECT_EQ(m_host.partnerSyncs.load(), 1);
    EXPECT_FALSE(doc.ZoomIn()); // 0.0005 is below the limit
    // A refused step is not passed to the partner, so the count stays at 1.
    EXPECT_EQ(m_host.partnerSyncs.load(), 1);
    // A step out doubles the scale: 5e8 gives 1e9, and the next step to 2e9 is refused. The count
    // therefore rises by one, to 2.
    p.SetZoomScale(5e8);
    ASSERT_TRUE(doc.ZoomOut());
    EXPECT_DOUBLE_EQ(p.GetZoomScale(), 1e9);
    EXPECT_FALSE(doc.ZoomOut());
    EXPECT_EQ(m_host.partnerSyncs.load(), 2);
}

} // namespace
