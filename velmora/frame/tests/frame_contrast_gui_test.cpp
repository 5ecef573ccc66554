// The frame's part of the data contrast with the optional header module: the
// binding of a stand-in "GUI.so" and its refusals, the module's requests over
// two in-memory captures (messages, engine runs, result lines, stepping, bar
// names), and calls that start on other threads reaching the module on the UI
// thread.
#include <QCoreApplication>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture_host.h"
#include "doc_view.h"
#include "frame_contrast.h"
#include "param_class.h"
#include "platform/message_box.h"
#include "platform/ui_call.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora {
namespace {

struct Ops : IFrameContrastOps {
    std::map<const CVelmoraDoc*, std::string> titles;
    bool pending = false;
    int tiles = 0;
    std::vector<CVelmoraDoc*> brought, saved, tiledFor;
    std::string GetDocTitle(const CVelmoraDoc& d) const override
    {
        // A document without an entry gives "?", so an unexpected one shows up in a compared title
        // list.
        const auto it = titles.find(&d);
        return it == titles.end() ? "?" : it->second;
    }
    bool IsSingleRunPending() const override { return pending; }
    void SetSingleRunPending() override { pending = true; }
    void TileHorizontally() override { ++tiles; }
    void PostShowLoading(int, int) override {}
    void PostEndLoading() override {}
    bool NotifyFrameRunState(int) override { return false; }
    void BringForward(CVelmoraDoc& d) override { brought.push_back(&d); }
    void SaveInProjectFolder(CVelmoraDoc& d) override { saved.push_back(&d); }
    void TileForContrast(CVelmoraDoc& d) override { tiledFor.push_back(&d); }
};

// Keeps the last position it was scrolled to. A test sets centre to choose where a search begins
// and reads it back to see where stepping led.
class CentreView : public CDocView, public IWaveViewOps {
public:
    DocViewKind GetViewKind() const override { return DocViewKind::WaveView; }
    void OnUpdate(CDocView*, int, const CViewHint*) override {}
    void ScrollToPosition(double position, int) override { centre = position; }
    double GetCenterPosition() const override { return centre; }
    double centre = 0;
};

// Two captures of 1000 samples with channel rows S0..Sn-1.
struct Captures {
    CVelmoraDoc basic, contrast;
    CentreView basicView, contrastView;
    explicit Captures(int channels = 3)
    {
        for (CVelmoraDoc* d : {&basic, &contrast}) {
            d->GetBars().CreateDefaultBars();
            d->SetRecordLength(1000);
            d->SetChannelCount(channels);
            d->SetBarPos(CBarList::kDataStartBar, 0);
            d->SetBarPos(CBarList::kDataStopBar, 1000);
            for (int c = 0; c < channels; ++c) {
                auto row = std::make_unique<CViewItem>(("S" + std::to_string(c)).c_str());
                // The channel stays within 0 to 31 while the data channel counts on: row 40 would
                // get channel 8 and data channel 40. With the three or four rows used here both
                // are equal.
                row->SetChannel(c % 32);
                row->SetDataChannel(c);
                d->AppendViewItem(std::move(row));
                // A single entry at 0 gives a signal that does not change. Tests make a difference
                // by giving the contrast side more entries: each further one flips the level, so
                // {0, 100, 200} differs from {0} between 100 and 200.
                d->GetChannelAry(c).assign(1, 0);
            }
            d->SetHasData(true);
        }
        basic.AddView(&basicView);
        contrast.AddView(&contrastView);
    }
    // Detaches the views in the destructor body, while all four members still exist. Members are
    // destroyed in reverse order, so the views go before the documents they were added to.
    ~Captures()
    {
        basic.RemoveView(&basicView);
        contrast.RemoveView(&contrastView);
    }
};

// The stand-in's own functions, looked up in the library the frame opened.
struct FakeModule {
    void* handle = nullptr;
    const char* (*log)() = nullptr;
    void (*clear)() = nullptr;
    int (*offThread)() = nullptr;
    void (*indices)(int, int) = nullptr;
    void (*post)(uint32_t, intptr_t) = nullptr;
    explicit FakeModule(const std::string& path)
    {
        // RTLD_NOLOAD loads nothing: it yields a handle if the library is already in the process
        // and null otherwise. With null, the function pointers all stay null.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle)
            return;
        log = reinterpret_cast<const char* (*)()>(dlsym(handle, "FakeHeaderLog"));
        clear = reinterpret_cast<void (*)()>(dlsym(handle, "FakeHeaderClearLog"));
        offThread = reinterpret_cast<int (*)()>(dlsym(handle, "FakeHeaderCalledOffThread"));
        indices = reinterpret_cast<void (*)(int, int)>(dlsym(handle, "FakeHeaderSetIndices"));
        post = reinterpret_cast<void (*)(uint32_t, intptr_t)>(dlsym(handle, "FakeHeaderPost"));
    }
    // The successful dlopen added a reference of its own. Without this dlclose the library would
    // stay loaded after the frame has let go of it, and the check that it is closed would fail.
    ~FakeModule()
    {
        if (handle)
            dlclose(handle);
    }
    // Without a library or its log function the answer is an empty string, the same as for an
    // empty log.
    std::string Log() const { return log ? log() : ""; }
};

std::string Folder(const std::string& variant)
{
    return std::string(FAKE_GUI_DIR).append("/").append(variant);
}

class FrameContrastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler answers IDOK at once, so no box waits for a person. It can be entered from
        // whichever thread shows a box, hence the lock; the previous handler is kept for TearDown.
        m_old = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_boxes.push_back(r.text);
            // Stays true once a box has come from another thread, so a later box on the UI thread
            // cannot hide it.
            m_boxOffThread = m_boxOffThread || !plat::UiCall::IsUiThread();
            return plat::IDOK;
        });
    }
    void TearDown() override { plat::SetMessageBoxHandler(m_old); }
    // The frame with the working stand-in over two captures (basic 0, contrast 1).
    void Bind(Captures& c)
    {
        // A test may call Bind repeatedly; the new frame is built before the assignment destroys
        // the old one.
        m_frame = std::make_unique<CFrameContrast>(m_ops);
        ASSERT_TRUE(m_frame->LoadHeaderModule(Folder("ok"), 3));
        ASSERT_TRUE(m_frame->HasModule());
        m_fake = std::make_unique<FakeModule>(Folder("ok") + "/GUI.so");
        ASSERT_TRUE(m_fake->post);
        // The library can still be loaded from an earlier Bind, held by the previous FakeModule,
        // so its indices and log are set afresh here. Clearing also drops the entries made while
        // attaching.
        m_fake->indices(0, 1);
        m_fake->clear();
        // The order of adding gives the list positions that the indices 0 and 1 refer to.
        m_frame->DocList().AddDoc(&c.basic);
        m_frame->DocList().AddDoc(&c.contrast);
        m_ops.titles = {{&c.basic, "one"}, {&c.contrast, "two"}};
        m_boxes.clear();
    }
    // Posts a request through the module's post function and lets the UI thread carry it out.
    void Request(uint32_t message, intptr_t wParam = 0)
    {
        // Posting alone does not carry the request out; the events processed next do. A start
        // request may return with the engine still running, so callers follow it with WaitIdle.
        m_fake->post(message, wParam);
        QCoreApplication::processEvents();
    }
    // Pumps events while waiting, so work sent to the UI thread can proceed. Returns false if the
    // engine is still busy after 10 seconds.
    bool WaitIdle() { return plat::WaitPumping([this] { return m_frame->Engine().IsIdle(); }, 10000); }
    // Returns a copy made under the lock, so the caller can compare it while another thread adds a
    // box.
    std::vector<std::string> Boxes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_boxes;
    }
    static std::vector<std::string> Texts(const VmStringList& l)
    {
        std::vector<std::string> out;
        for (int i = 0; i < l.count; ++i)
            out.push_back(l.items[i]);
        return out;
    }

    Ops m_ops;
    std::unique_ptr<CFrameContrast> m_frame;
    std::unique_ptr<FakeModule> m_fake;
    std::mutex m_mutex;
    std::vector<std::string> m_boxes;
    bool m_boxOffThread = false;
    plat::MessageBoxHandler m_old;
};

TEST_F(FrameContrastTest, BindingRefusesBrokenModulesSilently)
{
    // library tells whether a library could be opened, which is also what LoadHeaderModule
    // returns. Four variants open but are refused as modules, so a true result does not mean that
    // HasModule is true.
    const struct {
        const char* variant;
        bool library;
    } cases[] = {{"missing", false}, {"NO_EXPORT", true}, {"NULL_TABLE", true}, {"NULL_ENTRY8", true}, {"NULL_SLOT", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.variant);
        CFrameContrast frame(m_ops);
        EXPECT_EQ(frame.LoadHeaderModule(Folder(k.variant), 3), k.library);
        EXPECT_EQ(frame.HasLibrary(), k.library);
        EXPECT_FALSE(frame.HasModule());
        // Made while the frame still holds the library, since RTLD_NOLOAD would find nothing after
        // the unload.
        FakeModule fake(Folder(k.variant) + "/GUI.so");
        EXPECT_EQ(fake.Log(), "") << "no module entry is called";
        EXPECT_FALSE(frame.ShowModule());
        frame.UnloadHeaderModule();
        EXPECT_FALSE(frame.HasLibrary());
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FrameContrastTest, BindingAttachesHandsTheRecordsAndReleasesAtTheEnd)
{
    const std::string path = Folder("ok") + "/GUI.so";
    {
        CFrameContrast frame(m_ops);
        ASSERT_TRUE(frame.LoadHeaderModule(Folder("ok"), 2));
        FakeModule fake(path);
        ASSERT_TRUE(fake.log);
        // rfind with position 0 tests for a prefix, so entries after these two do not matter. The
        // 2 passed to LoadHeaderModule comes back as the language.
        EXPECT_EQ(fake.Log().rfind("Attach;SetRecords language 2;", 0), 0u) << fake.Log();
        EXPECT_EQ(frame.Setup().language, 2);
        EXPECT_EQ(frame.Setup().beginAtTBar, 1);
        EXPECT_EQ(frame.Setup().rerunAfterCapture, 1);
        EXPECT_STREQ(frame.Setup().startBarName, "Ds");
        EXPECT_STREQ(frame.Setup().endBarName, "Dp");
        fake.clear();
        frame.UnloadHeaderModule();
        // The log is still readable after the unload because fake holds its own reference to the
        // library.
        EXPECT_EQ(fake.Log(), "Release;");
    }
    // Both references ended with the inner block, so a null handle here means that nothing keeps
    // the library loaded.
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library is closed";
}

TEST_F(FrameContrastTest, DataContrastFillsTitlesAndBarNamesBeforeShow)
{
    Captures c;
    // The range 100 to 800 decides which bars are listed: T at 100 and B at 500 are in, A at 801
    // is out. The names follow the bar list and not the positions, so B at 500 comes before Ds at
    // 100.
    c.basic.SetBarPos(CBarList::kDataStartBar, 100);
    c.basic.SetBarPos(CBarList::kDataStopBar, 800);
    c.basic.SetBarPos(CBarList::kTriggerBar, 100);  // on a bound: listed
    c.basic.SetBarPos(CBarList::kBarA, 801);
    c.basic.SetBarPos(CBarList::kBarB, 500);
    Bind(c);
    // Set beforehand so that the check after ShowModule proves that showing the module clears an
    // old stop request.
    m_frame->SetContrastStopRequest(true);
    ASSERT_TRUE(m_frame->ShowModule());
    EXPECT_EQ(m_fake->Log(), "Show(1) titles one,two bars T,B,Ds,Dp;");
    EXPECT_FALSE(m_frame->IsContrastStopRequested());
    EXPECT_TRUE(m_frame->IsModuleShown());
    // Ds after Dp: no bar names.
    c.basic.SetBarPos(CBarList::kDataStartBar, 900);
    m_fake->clear();
    // Ds at 900 now lies after Dp at 800, so the refreshed list is empty, though T, B and the
    // others still have positions.
    Request(VM_REQ_REFRESH_BARS);
    EXPECT_EQ(Texts(m_frame->Setup().barNames), std::vector<std::string>{});
    EXPECT_EQ(m_fake->Log(), "Refresh;");
    // A bar moved in the basic document tells the module; in another document it does not.
    m_fake->clear();
    m_frame->OnBarMoved(&c.contrast);
    EXPECT_EQ(m_fake->Log(), "");
    m_frame->OnBarMoved(&c.basic);
    EXPECT_EQ(m_fake->Log(), "OnBarsChanged;");
    // Forced refresh and the last document gone: option off, results empty, Refresh, Show(0).
    m_frame->Setup().active = 1;
    m_frame->DocList().RemoveDoc(&c.basic);
    m_frame->DocList().RemoveDoc(&c.contrast);
    // Cleared after the removals, so the compared log holds just what the refresh itself causes.
    // With no documents both lists are empty, which leaves two spaces after "titles".
    m_fake->clear();
    m_frame->RefreshHeaderModule(false);
    EXPECT_EQ(m_frame->Setup().active, 0);
    EXPECT_EQ(m_fake->Log(), "Refresh;Show(0) titles  bars ;");
}

TEST_F(FrameContrastTest, StartRequestRefusalsAndAFinishedRun)
{
    // Each case spoils one condition of an otherwise startable pair. The last puts Ds on Dp at
    // 1000: equal positions are refused too, but synchronised scrolling stays on.
    const struct {
        const char* name;
        int basic, contrast;
        std::function<void(Captures&)> spoil;
        std::string box;
        bool refused;  // synchronised scrolling off, results emptied
    } cases[] = {
        {"same document", 0, 0, [](Captures&) {}, "Please select the different files to contrast", true},
        {"basic without data", 0, 1, [](Captures& k) { k.basic.SetHasData(false); }, "The basic file has no Waveform data!", true},
        {"contrast without data", 0, 1, [](Captures& k) { k.contrast.SetHasData(false); },
         "The contrast file has no Waveform data!", true},
        {"no marked channel", 0, 1,
         [](Captures& k) {
             for (int i = 0; i < k.basic.GetViewItemCount(); ++i)
                 k.basic.GetViewItem(i)->m_bContrast = 0;
         },
         "Please assign the contrast channel!", true},
        {"Ds and Dp together", 0, 1, [](Captures& k) { k.basic.SetBarPos(CBarList::kDataStartBar, 1000); },
         "The start point can't be greater then the end point!", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Captures c;
        k.spoil(c);
        Bind(c);
        // Comes after Bind, which sets the indices back to 0 and 1.
        m_fake->indices(k.basic, k.contrast);
        // Switched on first, so that a refusal switching it off can be seen.
        m_frame->DocList().SetSyncScroll(true);
        Request(VM_REQ_START);
        EXPECT_EQ(Boxes(), std::vector<std::string>{k.box});
        EXPECT_EQ(m_frame->DocList().IsSyncScroll(), !k.refused);
        EXPECT_TRUE(m_frame->Engine().IsIdle());
        // Idle and not done together show that no run took place, as a finished run would also be
        // idle.
        EXPECT_FALSE(m_frame->Engine().IsDone());
    }
    // A run: 0x778 builds the lines (data channels), then OnContrastDone.
    Captures c(4);
    // Against the flat basic signal this differs once, from 100 to 200. The next row differs from
    // 100 to 200 and from 300 to 400, so the counts are 1 and 2. A passing row has an empty count,
    // not 0.
    c.contrast.GetChannelAry(1) = {0, 100, 200};
    c.contrast.GetChannelAry(2) = {0, 100, 200, 300, 400};
    c.basic.SetChannelCount(3);  // channel 3's row gets no line
    c.contrast.SetChannelCount(4);
    Bind(c);
    Request(VM_REQ_START);
    ASSERT_TRUE(WaitIdle());
    // Lets the UI thread carry out what the finished run has left for it before the records and
    // the log are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Texts(m_frame->Results().results),
              (std::vector<std::string>{"S0[A0] ............ PASS", "S1[A1] ............ FAIL", "S2[A2] ............ FAIL"}));
    EXPECT_EQ(Texts(m_frame->Results().counts), (std::vector<std::string>{"", "1", "2"}));
    // The log writes each line as text, a bar, the count and a slash, so the passing row ends in
    // "|/".
    EXPECT_EQ(m_fake->Log(),
              "SetResultsReady(1) S0[A0] ............ PASS|/S1[A1] ............ FAIL|1/S2[A2] ............ FAIL|2/;"
              "OnContrastDone;");
    EXPECT_EQ(m_frame->Engine().GetNotifyMode(), kNotifyModulePerform);
}

TEST_F(FrameContrastTest, ChannelListsAndStoredFlagsFollowTheListedRows)
{
    Captures c(3);
    // A first-unit row without a partner, and a stacked-unit row (data channel 40).
    auto lonely = std::make_unique<CViewItem>("LONE");
    lonely->SetChannel(2);
    lonely->SetDataChannel(2);
    // Index 2 is still S2 here, because FAR is appended later. Without it the contrast side has no
    // row for data channel 2, so neither LONE nor S2 of the basic document is listed.
    c.contrast.RemoveViewItem(2);
    for (CVelmoraDoc* d : {&c.basic, &c.contrast}) {
        d->SetChannelCount(64);
        auto far = std::make_unique<CViewItem>("FAR");
        far->SetChannel(8);
        // The listed name follows the data channel in groups of eight: 40 is 5 times 8 with 0
        // left, which gives F0, while the channel number 8 is not used for it.
        far->SetDataChannel(40);
        d->AppendViewItem(std::move(far));
    }
    c.basic.InsertViewItem(0, std::move(lonely));
    Bind(c);
    Request(VM_REQ_FILL_CHANNELS);
    EXPECT_EQ(Texts(m_frame->Setup().channelNames), (std::vector<std::string>{"S0[A0]", "S1[A1]", "FAR[F0]"}));
    ASSERT_EQ(m_frame->Setup().channelFlags.count, 3);
    // The module unticks the second and third listed channels: the flags reach those rows.
    m_frame->Setup().channelFlags.items[1] = 0;
    m_frame->Setup().channelFlags.items[2] = 0;
    Request(VM_REQ_STORE_FLAGS);
    // The basic rows are now LONE, S0, S1, S2 and FAR, while the list holds S0, S1 and FAR. List
    // entries 1 and 2 therefore belong to rows 2 and 4, and the flags must be matched by channel,
    // not by index.
    EXPECT_EQ(c.basic.GetViewItem(0)->m_bContrast, 1) << "the unlisted row keeps its flag";
    EXPECT_EQ(c.basic.GetViewItem(1)->m_bContrast, 1);
    EXPECT_EQ(c.basic.GetViewItem(2)->m_bContrast, 0);
    EXPECT_EQ(c.basic.GetViewItem(4)->m_bContrast, 0);
}

TEST_F(FrameContrastTest, ViewStopCaptureAgainAndArrangeRequests)
{
    Captures c;
    Bind(c);
    // The test writes the setup record in the module's place; the frame acts on it when the
    // request arrives.
    m_frame->Setup().tileHorizontal = 1;
    m_frame->Setup().syncScroll = 1;
    Request(VM_REQ_VIEW_OPTIONS);
    EXPECT_EQ(m_ops.tiles, 1);
    EXPECT_TRUE(m_frame->DocList().IsSyncScroll());
    // Arrange with the contrast option on: windows up, paired, differences shown on the contrast side.
    m_frame->Setup().active = 1;
    m_frame->Setup().showDifferences = 1;
    Request(VM_REQ_ARRANGE, 0);
    EXPECT_EQ(m_ops.brought, (std::vector<CVelmoraDoc*>{&c.basic, &c.contrast}));
    EXPECT_EQ(m_ops.tiledFor, std::vector<CVelmoraDoc*>{&c.contrast});
    EXPECT_EQ(m_frame->DocList().GetBasicDoc(), &c.basic);
    EXPECT_TRUE(c.contrast.IsContrastShown());
    EXPECT_FALSE(c.basic.IsContrastShown());
    Request(VM_REQ_ARRANGE, 1);
    EXPECT_EQ(m_ops.brought.size(), 2u) << "wParam 1 brings no windows up";
    // Stop with the option on: only the stop flag; with it off the pairing goes too.
    Request(VM_REQ_STOP);
    EXPECT_TRUE(m_frame->IsContrastStopRequested());
    EXPECT_EQ(m_frame->DocList().GetBasicDoc(), &c.basic);
    // The same stop request now finds the option off, which is what makes it undo the pairing.
    m_frame->Setup().active = 0;
    Request(VM_REQ_STOP);
    EXPECT_EQ(m_frame->DocList().GetBasicDoc(), nullptr);
    EXPECT_FALSE(c.contrast.IsContrastShown());
    // Capture again: basic saved, paired, a Single Run pending.
    Request(VM_REQ_CAPTURE_AGAIN);
    EXPECT_EQ(m_ops.saved, std::vector<CVelmoraDoc*>{&c.basic});
    // The last stop had removed the pairing, so a contrast document here means that the request
    // paired the two again.
    EXPECT_EQ(m_frame->DocList().GetContrastDoc(), &c.contrast);
    EXPECT_TRUE(m_ops.pending);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FrameContrastTest, StepsThroughTheDifferencesOfTheSelectedRow)
{
    Captures c;
    c.contrast.GetChannelAry(1) = {0, 100, 200, 300, 400};
    Bind(c);
    // Stepping needs the differences that a run finds, so the run is completed first.
    Request(VM_REQ_START);
    ASSERT_TRUE(WaitIdle());
    QCoreApplication::processEvents();
    m_frame->DocList().SetBasicDoc(&c.basic);
    m_frame->DocList().SetContrastDoc(&c.contrast);
    c.contrast.SetSelectedRow(1);
    // 150 lies inside the first differing stretch, 100 to 200. Next goes to the start of the
    // second at 300, and Previous from there to 100.
    c.contrastView.centre = 150;
    Request(VM_REQ_NEXT);
    EXPECT_EQ(c.contrastView.centre, 300);
    EXPECT_EQ(c.basicView.centre, 300) << "moved with synchronised scrolling off";
    Request(VM_REQ_PREVIOUS);
    EXPECT_EQ(c.contrastView.centre, 100);
    Request(VM_REQ_NEXT);
    Request(VM_REQ_NEXT);  // at the last stretch
    EXPECT_EQ(Boxes(), std::vector<std::string>{"S1:The search is failed!"});
    // A failed search leaves the view where it was.
    EXPECT_EQ(c.contrastView.centre, 300);
    auto bus = std::make_unique<CViewItem>("BUS");
    bus->SetIsBus(1);
    c.contrast.AppendViewItem(std::move(bus));
    // The bus was appended last, so this selects it. It is refused for its kind, with a message
    // other than that of a failed search.
    c.contrast.SetSelectedRow(c.contrast.GetViewItemCount() - 1);
    Request(VM_REQ_NEXT);
    EXPECT_EQ(Boxes().back(), "Bus channels cannot be found!");
}

TEST_F(FrameContrastTest, CallsFromOtherThreadsReachTheModuleOnTheUiThread)
{
    Captures c;
    c.contrast.GetChannelAry(0) = {0, 10, 20};
    Bind(c);
    m_frame->Setup().active = 1;
    m_frame->SetCaptureDoc(&c.contrast);
    // The capture thread's run states and its automatic contrast.
    std::atomic<bool> started{false};
    // The calls run on a second thread while the UI thread pumps events below; joining at once
    // would keep it from carrying out the calls sent to it.
    std::thread capture([&] {
        m_frame->NotifyRunState(0);
        started = m_frame->AutoContrast(false);
        m_frame->NotifyRunState(1);
    });
    // The second condition ends the wait when AutoContrast has returned false, so the test fails
    // on the started check instead of running out the 10 seconds.
    ASSERT_TRUE(plat::WaitPumping([&] { return started || m_fake->Log().find("OnRunState(1)") != std::string::npos; }, 10000));
    capture.join();
    ASSERT_TRUE(started);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(plat::WaitPumping([&] { return m_fake->Log().find("OnContrastDone") != std::string::npos; }, 5000));
    // An automatic contrast leaves the rerun mode, where a start request from the module leaves
    // kNotifyModulePerform.
    EXPECT_EQ(m_frame->Engine().GetNotifyMode(), kNotifyModuleRerun);
    EXPECT_NE(m_fake->Log().find("OnRunState(0)"), std::string::npos) << m_fake->Log();
    EXPECT_EQ(m_fake->offThread(), 0) << "every module call on the UI thread: " << m_fake->Log();
    // A refusal of the automatic contrast shows its box on the UI thread too.
    c.basic.SetHasData(false);
    std::thread again([&] { m_frame->AutoContrast(false); });
    ASSERT_TRUE(plat::WaitPumping([&] { return !Boxes().empty(); }, 5000));
    again.join();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The basic file has no Waveform data!"});
    EXPECT_FALSE(m_boxOffThread);
    // A pending Single Run or a capture of another document starts nothing.
    c.basic.SetHasData(true);
    m_ops.pending = true;
    EXPECT_FALSE(m_frame->AutoContrast(true));
    m_ops.pending = false;
    // This document is in no list and is neither side of the pair, so its capture must not start a
    // contrast.
    CVelmoraDoc other;
    m_frame->SetCaptureDoc(&other);
    EXPECT_FALSE(m_frame->AutoContrast(true));
}

}  // namespace
}  // namespace velmora
