// The capture document: initialisation, sample buffer sizing, the display
// handshake with the capture thread, view refresh, trigger conditions, the
// model check of project files and the old sample blocks.
#include "velmora_doc.h"

#include "doc_host.h"
#include "host_stubs.h"
#include "known_model_host.h"
#include "param_tables.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/message_box.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Serves identity and options by reference from its own public members, so a test can change them
// in place without installing the host again. The channel states are kept in the order they were
// sent.
class FakeHost : public velmora_test::WithoutProgram<> {
public:
    explicit FakeHost(uint16_t model) { identity.SetModelId(model); }
    const CDeviceIdentity& GetIdentity() const override { return identity; }
    const CModelOptions& GetModelOptions() const override { return options; }
    bool IsUnitConnected() const override { return connected; }
    void SetChannelTriggerState(int channel, int condition) override { states.emplace_back(channel, condition); }
    void MarkMainFrameRefresh() override { ++refreshMarks; }

    CDeviceIdentity identity;
    CModelOptions options;
    bool connected = false;
    std::vector<std::pair<int, int>> states;
    int refreshMarks = 0;
};

// A view that records what the document asked of it.
class RecordingView : public CDocView {
public:
    // With the defaults the view only records. Given a document and a key, it also reports each
    // redraw back to that document.
    RecordingView(DocViewKind kind, CVelmoraDoc* doc = nullptr, int eventKey = -1)
        : m_kind(kind), m_doc(doc), m_key(eventKey) {}
    DocViewKind GetViewKind() const override { return m_kind; }
    void OnUpdate(CDocView*, int hint, const CViewHint* detail) override
    {
        calls.push_back("hint " + std::to_string(hint) + (detail ? " row " + std::to_string(detail->m_nRow) : ""));
    }
    void ResetBarLabels() override { calls.push_back("labels"); }
    // Signals after the redraw is recorded, as the capture thread expects from a display that has
    // finished drawing.
    void RedrawAfterData() override
    {
        calls.push_back("redraw");
        if (m_doc && m_key >= 0)
            m_doc->SetViewEvent(m_key, true);
    }
    void ReloadIndexMode() override { calls.push_back("reload"); }
    void SetIndexMode(int mode) override { calls.push_back("mode " + std::to_string(mode)); }
    void InvalidateView() override { calls.push_back("invalidate"); }

    std::vector<std::string> calls;

private:
    DocViewKind m_kind;
    CVelmoraDoc* m_doc;
    int m_key;
};

// A document environment: a host of the given model, a private profile and the model's RAM choices.
class DocTest : public ::testing::Test {
protected:
    void SetUp() override { UseModel(kKnownModelId); }
    // The host, model source, box handler and profile are reached through global settings, so they
    // are taken back here, before the fixture's members go. The profile is let go before its
    // directory is removed.
    void TearDown() override
    {
        SetDocumentHost(nullptr);
        param_tables::SetModelSource(nullptr);
        plat::SetMessageBoxHandler(nullptr);
        plat::CProfile::SetDefault(nullptr);
        std::filesystem::remove_all(m_dir);
    }
    // Builds a new host for the model and points the document code at it and at its identity. A
    // second call destroys the previous host, so pointers or references into it must not be kept
    // across the call.
    void UseModel(uint16_t model)
    {
        m_host = std::make_unique<FakeHost>(model);
        SetDocumentHost(m_host.get());
        velmora_test::UseModelSourceOf(m_host->identity);
        // Done on the first call only, so switching the model within a test keeps the same
        // profile.
        if (m_dir.empty()) {
            m_dir = std::filesystem::temp_directory_path() /
                    ("velmora_doc_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::filesystem::create_directories(m_dir);
            plat::CProfile::SetDefault(std::make_shared<plat::CProfile>(plat::kProfileRoot, plat::kProfileAppKey,
                                                                        m_dir.string()));
        }
    }
    std::unique_ptr<FakeHost> m_host;
    std::filesystem::path m_dir;
};

// Builds an option image that is zero except for one value, written low byte first. The offset
// comes to 4 + 4 + 2 + 32 + 200 + 16 = 258.
std::vector<uint8_t> OptionImage(int32_t rowHeightLimit)
{
    std::vector<uint8_t> image(442, 0);
    const size_t at = 4 + 4 + 2 + 8 * 4 + 50 * 4 + 4 * 4; // second table, value 4
    for (int i = 0; i < 4; ++i)
        image[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(rowHeightLimit) >> (8 * i));
    return image;
}

} // namespace

TEST_F(DocTest, NewDocumentHasDefaultRowsBarsAndBuffer)
{
    CVelmoraDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetChannelCount(), 16);
    EXPECT_EQ(doc.GetModelId(), kKnownModelId);
    EXPECT_EQ(doc.GetFileVersion(), 31100);
    EXPECT_EQ(doc.GetRecordLength(), 2048u);
    EXPECT_EQ(doc.GetMemoryDepth(), 2048u);
    EXPECT_TRUE(doc.IsDemoData()); // no unit connected
    EXPECT_EQ(doc.GetSelectedRow(), 0);
    EXPECT_EQ(doc.GetDocModeWord(), 1);
    ASSERT_EQ(doc.GetViewItemCount(), 16);
    EXPECT_EQ(doc.GetViewItem(0)->GetId(), 1);
    EXPECT_STREQ(doc.GetViewItem(15)->GetName(), "B7");

    const CBarList& bars = doc.GetBars();
    ASSERT_EQ(bars.GetBarCount(), 5);
    // The trigger bar is at half of the 2048 samples less one, and bars A and B lie 15 samples to
    // either side of it.
    EXPECT_EQ(bars.GetBarPosition(CBarList::kTriggerBar), 1023.0);
    EXPECT_EQ(bars.GetBarPosition(CBarList::kBarA), 1008.0);
    EXPECT_EQ(bars.GetBarPosition(CBarList::kBarB), 1038.0);
    EXPECT_EQ(bars.GetBarPosition(CBarList::kDataStartBar), 0.0);
    EXPECT_EQ(bars.GetBarPosition(CBarList::kDataStopBar), 2048.0);
    EXPECT_EQ(doc.GetParam().GetTriggerBarPos(), 1023);
    EXPECT_EQ(doc.GetParam().GetTriggerPercent(), 50);

    // 2048 samples take 256 bytes a channel, and 32 channels are reserved although the model has
    // 16: 8192 bytes.
    EXPECT_EQ(doc.GetBufferSize(), 2048u / 8 * 32);
    ASSERT_NE(doc.GetSampleBuffer(), nullptr);
    // Reading the last byte shows that the block really reaches its stated size and is cleared.
    EXPECT_EQ(doc.GetSampleBuffer()[doc.GetBufferSize() - 1], 0);

    m_host->connected = true;
    CVelmoraDoc live;
    live.OnNewDocument();
    EXPECT_FALSE(live.IsDemoData());
    // The first document already used ids 1 to 16, so a new document has to start the count
    // afresh.
    EXPECT_EQ(live.GetViewItem(0)->GetId(), 1);

    // the next document starts its ids again; a loaded document continues after its highest id
    CViewItem::SetLastId(live.GetMaxViewItemId());
    // The highest id in use is 16, so the next row gets 17 and cannot clash with a loaded one.
    EXPECT_EQ(CViewItem().GetId(), 17);
}

TEST_F(DocTest, RowHeightFromProfileAndModelLimit)
{
    struct Case { int profileHeight; bool optionsLoaded; int32_t limit; int want; };
    // The limit counts only once the options are loaded and only when it is below the height. A
    // height of 30 against a limit of 20 gives 18, while a height equal to the limit stays as it
    // is.
    const Case cases[] = {
        {-1, false, 0, 26},  // no profile value
        {30, false, 0, 30},
        {30, true, 20, 18},  // the model's limit is below the height
        {30, true, 40, 30},
        {20, true, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profileHeight);
        auto profile = plat::CProfile::Default();
        // Deleted and not just left alone, so a value from another case cannot take the place of
        // the missing one.
        if (c.profileHeight < 0)
            profile->DeleteValue("Setting", "ItemHeight");
        else
            profile->WriteInt("Setting", "ItemHeight", c.profileHeight);
        m_host->options = CModelOptions();
        if (c.optionsLoaded) {
            const std::vector<uint8_t> image = OptionImage(c.limit);
            ASSERT_TRUE(m_host->options.ReadImage(image.data(), image.size()));
            m_host->options.SetLoaded(true);
            // Confirms that the offset in OptionImage really hits the option the row height
            // depends on.
            ASSERT_EQ(m_host->options.GetOption2(4), c.limit);
        }
        CVelmoraDoc doc;
        doc.OnNewDocument();
        EXPECT_EQ(doc.GetRowHeight(), c.want);
        EXPECT_EQ(doc.GetFontSize(), 12);
    }
}

TEST(SampleBuffer, HalfDepthPairsAreTheTopRamSizes)
{
    struct Case { int family; int index; bool half; };
    // The index that halves differs by family: 5 does so for families 1 and 3 but not for 2, where
    // it is 8. For family 7 it is 3, and 4 above it is not halved, so the match is exact and not a
    // lower bound.
    const Case cases[] = {
        {1, 5, true}, {3, 5, true}, {2, 8, true}, {6, 9, true}, {8, 9, true}, {4, 4, true}, {5, 4, true},
        {7, 3, true}, {3, 4, false}, {1, 4, false}, {2, 5, false}, {6, 8, false}, {7, 4, false}, {0, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVelmoraDoc::IsHalfDepthPair(c.family, c.index), c.half) << c.family << "/" << c.index;
}

TEST(SampleBuffer, SizeIsAnEighthOfTheSamplesTimesAtLeast32Channels)
{
    struct Case { uint32_t samples; int channels; uint32_t bytes; };
    // The samples are divided by eight first and the rest is dropped: 13 samples give one byte a
    // channel and 32 in total, and 7 give none. Fewer than 32 channels count as 32, more count as
    // they are.
    const Case cases[] = {
        {2048, 16, 8192}, {2048, 32, 8192}, {2048, 64, 16384}, {2048, 0, 8192},
        {13, 16, 32}, {7, 16, 0}, {4194304, 128, 67108864},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVelmoraDoc::SampleBufferSize(c.samples, c.channels), c.bytes) << c.samples << "x" << c.channels;
}

TEST_F(DocTest, AllocationFollowsTheRamSizeAndHalvesTheTopOne)
{
    struct Case { int ramIndex; uint32_t samples; bool half; };
    const Case cases[] = {
        {0, 2048, false}, {1, 16384, false}, {4, 131072, false}, {5, 262144, true},
    };
    CVelmoraDoc doc;
    doc.OnNewDocument();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ramIndex);
        doc.GetParam().SetRamSizeIndex(c.ramIndex);
        // The allocation goes by the memory depth, so the depth must follow the new RAM index
        // before the call.
        doc.SetMemoryDepth(static_cast<uint32_t>(doc.GetParam().GetRecordDepth()));
        ASSERT_EQ(doc.GetMemoryDepth(), c.samples);
        // Cleared first, so the check below sees the flag set by this allocation and not by an
        // earlier one.
        doc.m_bBufferRenewed = false;
        ASSERT_TRUE(doc.AllocSampleBuffer());
        // For index 5 the full size is 262144 / 8 * 32 = 1048576 bytes, of which half is
        // allocated.
        const uint32_t full = c.samples / 8 * 32;
        EXPECT_EQ(doc.GetBufferSize(), c.half ? full / 2 : full);
        EXPECT_EQ(doc.GetAllocatedSize(), doc.GetBufferSize());
        EXPECT_EQ(doc.GetParam().IsHalfDepth(), c.half);
        EXPECT_TRUE(doc.m_bBufferRenewed);
    }
    doc.FreeSampleBuffer();
    EXPECT_EQ(doc.GetSampleBuffer(), nullptr);
    // Without a block the accessor answers 0 and reads nothing.
    EXPECT_EQ(doc.GetRawPortDByte(0), 0);
}

TEST_F(DocTest, ViewEventsSignalTheKeyAndEveryMissingDisplay)
{
    struct Case { bool wave; bool list; int key; bool set; bool want0; bool want1; };
    // An event whose display is not open is signalled together with the requested one. No view
    // would ever draw for it, and a capture thread waiting for both events would not get on.
    const Case cases[] = {
        {false, false, 0, true, true, true},   // no listing view: both events
        {true, true, 0, true, true, false},    // with a listing view only event 0
        {true, true, 1, true, false, true},
        {true, false, 1, true, false, true},   // waveform open: event 0 waits for it
        {false, true, 1, true, true, true},
        {true, true, 0, false, false, false},  // reset from signalled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wave << c.list << c.key << c.set);
        CVelmoraDoc doc;
        RecordingView wave(DocViewKind::WaveView), list(DocViewKind::ListDataView);
        if (c.wave)
            doc.AddView(&wave);
        if (c.list)
            doc.AddView(&list);
        doc.SetViewEvent(c.key, c.set); // no run yet: nothing to signal, no crash
        // The events start in the opposite state of the one being set, so an event that already
        // has the wanted state shows no false success.
        doc.GetRunBlock().m_pEvents = std::make_shared<CDisplayEvents>(!c.set);
        // In the reset case event 1 starts cleared, so both events can be expected to be off at
        // the end.
        if (!c.set)
            doc.GetRunBlock().m_pEvents->Reset(1);
        doc.SetViewEvent(c.key, c.set);
        EXPECT_EQ(doc.GetRunBlock().m_pEvents->IsSet(0), c.want0);
        EXPECT_EQ(doc.GetRunBlock().m_pEvents->IsSet(1), c.want1);
    }
}

// Plays both sides of the handshake: the capture thread waits for two events, and each view
// signals its own once it has drawn.
TEST_F(DocTest, CaptureThreadWaitsUntilBothDisplaysHaveDrawn)
{
    // Shared by all documents because it is static, so the test sets it back to 100 when it is
    // done.
    CVelmoraDoc::s_waveRefreshDelayMs = 0;
    CVelmoraDoc doc;
    RecordingView wave(DocViewKind::WaveView, &doc, 0);
    RecordingView list(DocViewKind::ListDataView, &doc, 1);
    doc.AddView(&wave);
    doc.AddView(&list);
    auto events = std::make_shared<CDisplayEvents>(true);
    doc.GetRunBlock().m_pEvents = events;

    // The events start signalled, so the first pass does not wait; the wait consumes both.
    ASSERT_TRUE(events->WaitAll(std::chrono::milliseconds(0)));
    EXPECT_FALSE(events->WaitAll(std::chrono::milliseconds(30)));

    // One display drawing is not enough.
    doc.SetViewEvent(0, true);
    EXPECT_FALSE(events->WaitAll(std::chrono::milliseconds(30)));
    // A wait that runs out takes nothing: the one event that was set is still set.
    EXPECT_TRUE(events->IsSet(0));
    // Cleared by hand, so the wait on the other thread starts with neither event set.
    doc.SetViewEvent(0, false);

    // The ten seconds are a way out: if a signal gets lost, the wait returns false and the test
    // fails instead of hanging.
    auto pass = std::async(std::launch::async, [&] { return events->WaitAll(std::chrono::seconds(10)); });
    // Still waiting after 30 ms, so the pass that follows is owed to the refresh.
    EXPECT_EQ(pass.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
    doc.RefreshAllViews(); // both views redraw and signal
    EXPECT_TRUE(pass.get());
    EXPECT_FALSE(events->IsSet(0)); // auto-reset
    EXPECT_FALSE(events->IsSet(1));
    CVelmoraDoc::s_waveRefreshDelayMs = 100;
}

TEST_F(DocTest, RefreshAndHintsReachEachViewKind)
{
    CVelmoraDoc::s_waveRefreshDelayMs = 0;
    CVelmoraDoc doc;
    RecordingView wave(DocViewKind::WaveView), data(DocViewKind::ListDataView), pos(DocViewKind::ListPosView),
        button(DocViewKind::ButtonView), enable(DocViewKind::ButtonEnableView), top(DocViewKind::TopPane),
        listTop(DocViewKind::ListTopPane), tree(DocViewKind::TreeForm);
    for (RecordingView* v : {&wave, &data, &pos, &button, &enable, &top, &listTop, &tree})
        doc.AddView(v);
    // A value of its own in the profile, so the "mode 1" seen by the two panes can be traced to
    // it.
    plat::CProfile::Default()->WriteInt("AreaDataMode", "IndexMode", 1);
    doc.RefreshAllViews();
    using V = std::vector<std::string>;
    // The order counts: the bar labels are reset before the redraw uses them.
    EXPECT_EQ(wave.calls, (V{"labels", "redraw"}));
    EXPECT_EQ(data.calls, (V{"redraw"}));
    EXPECT_EQ(pos.calls, (V{"reload"}));
    EXPECT_EQ(button.calls, (V{"invalidate"}));
    EXPECT_EQ(enable.calls, (V{"invalidate"}));
    EXPECT_EQ(top.calls, (V{"mode 1"}));
    EXPECT_EQ(listTop.calls, (V{"mode 1"}));
    EXPECT_TRUE(tree.calls.empty()); // no update hint on the road after a capture

    const CViewHint hint{3, 0.0};
    // The hint number and the row both happen to be 3; the recorded text "hint 3 row 3" shows that
    // the number and the detail arrive separately.
    doc.UpdateAllViews(&wave, HintBusExpanded, &hint);
    EXPECT_EQ(tree.calls, (V{"hint 3 row 3"}));
    EXPECT_EQ(wave.calls.size(), 2u); // the sender is skipped
    doc.RemoveView(&tree);
    // No sender is named, so no view is left out. The removed tree view stays at its one call
    // while the waveform view gets the new hint.
    doc.UpdateAllViews(nullptr, HintRowsChanged);
    EXPECT_EQ(tree.calls.size(), 1u);
    EXPECT_EQ(wave.calls.back(), "hint 1");
    CVelmoraDoc::s_waveRefreshDelayMs = 100;
}

TEST_F(DocTest, OneEdgeConditionAtATime)
{
    CVelmoraDoc doc;
    doc.OnNewDocument();
    ASSERT_TRUE(doc.SetChannelTriggerCondition(5, CViewItem::TrigRising));
    // A second edge on another channel takes the place of the first: channel 5 falls back to 0.
    ASSERT_TRUE(doc.SetChannelTriggerCondition(3, CViewItem::TrigFalling));
    EXPECT_EQ(doc.GetChannelTriggerCondition(5), 0);
    EXPECT_EQ(doc.GetChannelTriggerCondition(3), CViewItem::TrigFalling);
    m_host->states.clear();
    // A level condition can stand beside the edge, so channel 3 keeps its falling edge.
    ASSERT_TRUE(doc.SetChannelTriggerCondition(4, CViewItem::TrigHigh));
    EXPECT_EQ(doc.GetChannelTriggerCondition(3), CViewItem::TrigFalling);
    EXPECT_EQ(doc.GetChannelTriggerCondition(4), CViewItem::TrigHigh);

    // every unit channel is sent, in order
    ASSERT_EQ(m_host->states.size(), 16u);
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(m_host->states[static_cast<size_t>(c)].first, c);
        const int want = c == 3 ? CViewItem::TrigFalling : c == 4 ? CViewItem::TrigHigh : 0;
        EXPECT_EQ(m_host->states[static_cast<size_t>(c)].second, want);
    }

    // outside the channels: refused, nothing changes
    m_host->states.clear();
    EXPECT_FALSE(doc.SetChannelTriggerCondition(16, CViewItem::TrigRising));
    EXPECT_FALSE(doc.SetChannelTriggerCondition(-1, CViewItem::TrigRising));
    EXPECT_TRUE(m_host->states.empty());
    EXPECT_EQ(doc.GetChannelTriggerCondition(3), CViewItem::TrigFalling);
    EXPECT_EQ(doc.GetChannelTriggerCondition(16), -1);
    EXPECT_EQ(doc.GetChannelTriggerCondition(-1), -1);

    // a channel without a row
    doc.RemoveViewItem(7);
    EXPECT_EQ(doc.GetChannelTriggerCondition(7), -1);
    m_host->states.clear();
    doc.SetChannelTriggerCondition(0, CViewItem::TrigLow);
    // The channel keeps its place in the sequence and is sent as 0, although it has no row to ask.
    EXPECT_EQ(m_host->states[7].second, 0);

    SetDocumentHost(nullptr); // no application: refused
    EXPECT_FALSE(doc.SetChannelTriggerCondition(2, CViewItem::TrigHigh));
}

TEST_F(DocTest, FilterConditionsOfChannelsWithoutRowsAreCleared)
{
    CVelmoraDoc doc;
    doc.OnNewDocument();
    CParamClass& p = doc.GetParam();
    p.SetFilterOn(true);
    p.SetFilterCondition(2, 1);
    p.SetFilterCondition(3, 2);
    // Channel 20 lies beyond the sixteen rows of this model, so its condition is unused from the
    // start.
    p.SetFilterCondition(20, 1);
    doc.RemoveViewItem(2); // row of channel 2
    doc.ClearUnusedFilterConditions();
    EXPECT_EQ(p.GetFilterCondition(2), 0);
    EXPECT_EQ(p.GetFilterCondition(3), 2);
    EXPECT_EQ(p.GetFilterCondition(20), 0);
    // Channel 3 still has a row and a condition, which is enough to keep the filter on.
    EXPECT_TRUE(p.IsFilterOn());
    // After the first removal the row of channel 3 has moved up to index 2. It is looked up
    // through its id to use the same index the document would.
    doc.RemoveViewItem(doc.FindViewItemIndex(doc.GetViewItem(2)->GetId())); // now channel 3's row
    doc.ClearUnusedFilterConditions();
    EXPECT_EQ(p.GetFilterCondition(3), 0);
    // With the last condition gone there is nothing to filter by, and the filter goes off by
    // itself.
    EXPECT_FALSE(p.IsFilterOn());
}

TEST_F(DocTest, ChannelColourAndDeleteAllRows)
{
    CVelmoraDoc doc;
    doc.OnNewDocument();
    // A channel without a row is refused, and the result says so.
    EXPECT_FALSE(doc.SetChannelColor(-1, 0x123456));
    EXPECT_TRUE(doc.SetChannelColor(9, 0x123456));
    EXPECT_EQ(doc.GetViewItem(9)->GetColor(), 0x123456u);
    EXPECT_NE(doc.GetViewItem(8)->GetColor(), 0x123456u);
    EXPECT_TRUE(doc.DeleteAllViewItems());
    EXPECT_EQ(doc.GetViewItemCount(), 0);
    // One mark for the whole deletion, not one for each of the sixteen rows.
    EXPECT_EQ(m_host->refreshMarks, 1);
}

TEST_F(DocTest, CheckFileModelTexts)
{
    struct Case { uint16_t current; int32_t fileModel; int32_t version; bool opens; const char* text; };
    const char* otherSeries = "The Software can't open the file of the  other Series!";
    // 28944 + 65536 has the same low 16 bits as the known model and must still be refused, so the
    // file's number may not be cut to 16 bits before it is compared. Two models that are both
    // unknown by name do open, as the row with 28945 shows.
    const Case cases[] = {
        {kKnownModelId, 28944, 30800, true, ""},
        {kKnownModelId, 28944, 31100, true, ""},
        {kKnownModelId, 28945, 20200, false, otherSeries},
        {kKnownModelId, 28945, 31100, false, otherSeries},
        {kKnownModelId, 28944 + 65536, 31100, false, otherSeries},
        {0x7000, 28944, 31100, false, "Unknown Can not Open KV2900-PC File!\nPlease Use KV2900-PC Open File!"},
        {0x7000, 28945, 31100, true, ""},  // both names are "Unknown"
        {0x7000, 0, 30800, true, ""},
        {0x7000, 28944, 30800, false, "Unknown Can not Open KV2900-PC File!\nPlease Use KV2900-PC Open File!"},
        {28685, 4611, 30800, true, ""},    // an older model's hardware type code
        {28685, 4610, 30800, false, otherSeries},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " " << c.fileModel << " " << c.version);
        UseModel(c.current);
        std::vector<plat::MessageBoxRequest> shown;
        // Refers to this case's own list, so it is installed anew for each case.
        plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) { shown.push_back(r); return plat::IDOK; });
        CVelmoraBaseDoc doc;
        EXPECT_EQ(doc.CheckFileModel(c.fileModel, c.version, "/tmp/x.qvs", -1), c.opens);
        if (c.opens) {
            EXPECT_TRUE(shown.empty());
        } else {
            // Exactly one box, and this also protects the access to shown[0].
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, c.text);
            EXPECT_EQ(shown[0].caption, "Vexora Logic Analyzer");
        }
    }
}

namespace {
// The archives below work on the raw pointer, so the caller has to keep the returned object for as
// long as it uses the archive.
std::unique_ptr<plat::CMemFile> FileOf(const std::vector<uint8_t>& bytes)
{
    return std::make_unique<plat::CMemFile>(bytes);
}
} // namespace

TEST_F(DocTest, OldChannelMajorSampleBlock)
{
    CVelmoraDoc doc;
    doc.SetMemoryDepth(16);           // 2 bytes per channel
    doc.SetBufferSize(12345);         // as the file stated
    // The file stores two bytes for each channel in turn. The byte is sample / 8 and the bit is
    // sample % 8, so sample 9 is bit 1 of the second byte, 0x02.
    std::vector<uint8_t> planes(16 * 2, 0);
    planes[9 * 2 + 0] = 0x01;          // channel 9 high at sample 0
    planes[0 * 2 + 1] = 0x02;          // channel 0 high at sample 9
    planes[15 * 2 + 1] = 0x80;         // channel 15 high at sample 15
    auto file = FileOf(planes);
    plat::CArchive ar(file.get(), plat::CArchive::load);
    ASSERT_TRUE(doc.ReadOldSampleBlock(ar));
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(doc.GetAllocatedSize(), 16u / 8 * 32);
    // Loading sizes the block by the samples, 64 bytes, and leaves the size stated by the file
    // alone. The two may differ from here on, and the write below has to cope with that.
    EXPECT_EQ(doc.GetBufferSize(), 12345u);
    // In memory the channels lie 4 bytes apart and not 2: channel 9 moves from offset 18 to 36,
    // and the second byte of channel 15 from 31 to 61.
    std::vector<uint8_t> want(64, 0);
    want[4 * 0 + 1] = 0x02;
    want[4 * 9 + 0] = 0x01;
    want[4 * 15 + 1] = 0x80;
    EXPECT_EQ(std::vector<uint8_t>(doc.GetSampleBuffer(), doc.GetSampleBuffer() + 64), want);
    EXPECT_EQ(doc.GetActiveChannelCount(), 16);

    // writing goes by the stated size without reading past the block
    plat::CMemFile out;
    {
        // The inner scope ends the archive before the written bytes are looked at, so nothing is
        // left in its buffer.
        plat::CArchive w(&out, plat::CArchive::store);
        doc.WriteRawSampleBlock(w);
    }
    ASSERT_EQ(out.Data().size(), 12345u);
    EXPECT_EQ(std::vector<uint8_t>(out.Data().begin(), out.Data().begin() + 64), want);

    // a block shorter than the stated samples fails before anything changes
    CVelmoraDoc shortDoc;
    shortDoc.SetMemoryDepth(16);
    // 16 channels of 2 bytes need 32, so this file is one byte short.
    auto cut = FileOf(std::vector<uint8_t>(31, 0));
    plat::CArchive ar2(cut.get(), plat::CArchive::load);
    EXPECT_THROW(shortDoc.ReadOldSampleBlock(ar2), plat::CArchiveException);
    EXPECT_EQ(shortDoc.GetSampleBuffer(), nullptr);
}

TEST_F(DocTest, RawSampleBlockRoundTripAndOversizedLength)
{
    CVelmoraDoc doc;
    doc.SetBufferSize(8);
    auto file = FileOf({1, 2, 3, 4, 5, 6, 7, 8, 9});
    plat::CArchive ar(file.get(), plat::CArchive::load);
    ASSERT_TRUE(doc.ReadRawSampleBlock(ar));
    // Exactly the stated 8 bytes are taken, and the ninth is left for whatever follows in the
    // file.
    EXPECT_EQ(ar.Remaining(), 1u);
    // Index 4 gives the byte at offset 7, so the accessor reads three bytes beyond its index.
    // Index 5 would need offset 8, which is outside the block, and gives 0.
    EXPECT_EQ(doc.GetRawPortDByte(4), 8);
    EXPECT_EQ(doc.GetRawPortDByte(5), 0); // past the block

    CVelmoraDoc big;
    // Nearly 4 GB are stated and 3 bytes are there. The read has to fail with the archive's own
    // exception and leave no buffer behind.
    big.SetBufferSize(0xFFFFFFF0u);
    auto small = FileOf({1, 2, 3});
    plat::CArchive ar2(small.get(), plat::CArchive::load);
    EXPECT_THROW(big.ReadRawSampleBlock(ar2), plat::CArchiveException);
    EXPECT_EQ(big.GetSampleBuffer(), nullptr);
}

TEST_F(DocTest, HeaderTextsAreCutAtTheirFieldAndZeroPadded)
{
    CVelmoraDoc doc;
    EXPECT_EQ(doc.GetFrameId(0), 0);
    // Kinds 0 and 1 exist. Asking for another gives -1, and setting another has no effect.
    EXPECT_EQ(doc.GetFrameId(2), -1);
    doc.SetFrameId(1, 1);
    doc.SetFrameId(5, 1); // other kinds are ignored
    EXPECT_EQ(doc.GetFrameId(1), 1);

    doc.SetHeaderTitle(std::string(80, 'T').c_str());
    // The field holds 50 bytes, and the last one is kept for the terminator.
    EXPECT_EQ(std::string(doc.GetHeaderTitle()), std::string(49, 'T'));
    doc.SetHeaderTime("12:34:56:78:90"); // 10-byte field
    // Nine characters fit beside the terminator, so the cut falls right after the third colon.
    EXPECT_STREQ(doc.GetHeaderTime(), "12:34:56:");
    doc.SetHeaderTitle("Short");
    const char* title = doc.GetHeaderTitle();
    for (size_t i = 5; i < CVelmoraBaseDoc::kTitleSize; ++i)
        EXPECT_EQ(title[i], 0) << i; // nothing of the longer text stays behind the terminator
    doc.SetHeaderMemo(nullptr);
    // Null is accepted and gives an empty text.
    EXPECT_STREQ(doc.GetHeaderMemo(), "");

    doc.SetPositionMode(0);
    // A mode of 0 is not kept and becomes 1.
    EXPECT_EQ(doc.GetPositionMode(), 1);
    // The low byte of 0x100 is 0, so the document does not count as demo data.
    doc.SetDemoData(0x100); // the setters keep the low byte
    EXPECT_FALSE(doc.IsDemoData());
}
