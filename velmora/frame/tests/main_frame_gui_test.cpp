// The main window on a simulated unit: F5 runs a capture to its end, F6 and
// F7 start and stop a repetitive run, closing during a run or an export stops it first,
// the unit poll reports a lost unit, and the window placement round-trips.
#include "frame_fixture.h"
#include "frame_contrast.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "packet_export_thread.h"
#include "platform/ui_call.h"
#include "velmora_doc.h"
#include "wave_export_thread.h"

using namespace velmora;
using frametest::MainFrameTest;

TEST_F(MainFrameTest, StartsWithItsPanesAndCommandStates)
{
    CMainFrame& f = MakeFrame();
    EXPECT_EQ(f.GetPaneText(2), "   End !!!");
    EXPECT_EQ(f.GetPaneText(3), "Connected");
    ASSERT_NE(ActionOf(ID_SINGLE_RUN), nullptr);
    EXPECT_EQ(ActionOf(ID_SINGLE_RUN)->text(), "Single Run\tF5");
    EXPECT_FALSE(ActionOf(ID_SINGLE_RUN)->isEnabled()) << "no document: no run";
    ASSERT_NE(f.NewDocument(), nullptr);
    // The states are brought up to date by hand, so the checks need not wait for the frame to do
    // it.
    f.UpdateCommandStates();
    EXPECT_TRUE(ActionOf(ID_SINGLE_RUN)->isEnabled());
    EXPECT_FALSE(ActionOf(ID_STOP)->isEnabled());
    // WaitPumping handles events until the condition holds or the time in milliseconds is over;
    // without the pumping no timer of the frame could fire.
    EXPECT_TRUE(plat::WaitPumping([&] { return !f.IsVersionTipTimerActive(); }, 2000)) << "timer 2 runs once";
    EXPECT_TRUE(f.IsPollTimerActive());
}

TEST_F(MainFrameTest, F5RunsASingleCaptureToItsEnd)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_GT(doc->GetViewItemCount(), 0);
    EXPECT_FALSE(doc->GetDoc().HasWaveData());

    QTest::keyClick(&f, Qt::Key_F5);
    // This mark tells a run that passed the guard from a refused key press; the sycrun test below
    // expects it to stay unset.
    EXPECT_TRUE(doc->IsSearchRestartSet()) << "F5 went through the run guard";
    EXPECT_TRUE(doc->IsRunning());
    ASSERT_TRUE(WaitIdle(*doc));

    EXPECT_TRUE(doc->GetDoc().HasWaveData());
    EXPECT_FALSE(doc->GetDoc().GetChannelAry(0).empty());
    // The pane starts with the different text "   End !!!", so this text can only come from the
    // finished run.
    EXPECT_EQ(f.GetPaneText(2), "End!");
    EXPECT_EQ(f.GetProgress().GetPosition(), 0);
    f.UpdateCommandStates();
    EXPECT_TRUE(ActionOf(ID_SINGLE_RUN)->isEnabled());
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

TEST_F(MainFrameTest, AnAutoSavedCaptureBecomesThePathNameAndARecentFile)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    // This is a reference into the document, so the changes below are the settings the run uses.
    CAutoSaveSetting& a = doc->GetDoc().GetAutoSave();
    a.enabled = true;
    a.folder = m_dir.path().toStdString() + "/LA Data";
    // The folder is made before the run. It lies in the test's own temporary directory, so
    // numbering starts at LA(1).
    ASSERT_TRUE(CAutoSaveSetting::CreateFolderPath(a.folder));
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    const std::string first = a.folder + "/LA(1).qvc";
    EXPECT_EQ(doc->GetDoc().GetPathName(), first);
    ASSERT_FALSE(f.GetRecentFiles().Entries().empty());
    EXPECT_EQ(f.GetRecentFiles().Entries().front(), first);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

TEST_F(MainFrameTest, RenewalModeThreeEndsOnTheFirstFileDecodedAgain)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CAutoSaveSetting& a = doc->GetDoc().GetAutoSave();
    a.enabled = true;
    a.renewalMode = kRenewOpenFirst;
    a.folder = m_dir.path().toStdString() + "/LA Data";
    ASSERT_TRUE(CAutoSaveSetting::CreateFolderPath(a.folder));
    CParamClass& p = doc->GetDoc().GetParam();
    // The repetitive run is limited to two captures: LA(1) and LA(2) must appear and LA(3) must
    // not. With this renewal mode the document then opens LA(1) again.
    p.m_bRepetitiveStop = 1;
    p.m_nStopByCount = 1;
    p.m_nStopCount = 2;
    const CContrastDocList& contrasted = f.Contrast().DocList();
    ASSERT_GE(contrasted.IndexOf(&doc->GetDoc()), 0) << "a new document joins the data-contrast list";
    QTest::keyClick(&f, Qt::Key_F6);
    const std::string first = a.folder + "/LA(1).qvc";
    ASSERT_TRUE(plat::WaitPumping([&] { return std::filesystem::exists(a.folder + "/LA(2).qvc"); }, 60000));
    ASSERT_TRUE(WaitIdle(*doc));
    // The condition is never true, so this just handles events for 300 ms. The first WaitIdle may
    // return before the replay has begun; without this pause the second one could see the document
    // still idle and the checks would run too early.
    plat::WaitPumping([] { return false; }, 300); // the replay the run's end starts
    ASSERT_TRUE(WaitIdle(*doc));
    // LA(2) was written last, so the first file's name here can only come from opening it again.
    EXPECT_EQ(doc->GetDoc().GetPathName(), first);
    EXPECT_EQ(a.lastPath, first);
    EXPECT_FALSE(doc->GetDoc().TakePendingReplay()) << "the reopened file was decoded";
    EXPECT_FALSE(doc->GetDoc().GetChannelAry(0).empty());
    EXPECT_FALSE(std::filesystem::exists(a.folder + "/LA(3).qvc"));
    EXPECT_EQ(contrasted.IndexOf(&doc->GetDoc()), -1) << "the reopened document left the data-contrast list";
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

TEST_F(MainFrameTest, F6RunsUntilF7)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    QTest::keyClick(&f, Qt::Key_F6);
    ASSERT_TRUE(doc->IsRunning());
    f.UpdateCommandStates();
    EXPECT_FALSE(ActionOf(ID_SINGLE_RUN)->isEnabled());
    EXPECT_FALSE(ActionOf(ID_FILE_NEW)->isEnabled()) << "New is greyed during a run";
    EXPECT_TRUE(ActionOf(ID_STOP)->isEnabled());
    // Let a few passes go by, then stop.
    plat::WaitPumping([] { return false; }, 300);
    // Still running after 300 ms of handled events: the run goes on by itself until F7 ends it.
    EXPECT_TRUE(doc->IsRunning());
    QTest::keyClick(&f, Qt::Key_F7);
    ASSERT_TRUE(WaitIdle(*doc));
    EXPECT_EQ(f.GetPaneText(2), "End!");
}

TEST_F(MainFrameTest, SycrunMarkRefusesF5Silently)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    // The mark is written after the frame was made, so the refusal shows that the profile is read
    // when the key is pressed and not only at start.
    m_profile->WriteInt("setting", "sycrun", 1);
    QTest::keyClick(&f, Qt::Key_F5);
    EXPECT_FALSE(doc->IsRunning());
    EXPECT_FALSE(doc->IsSearchRestartSet());
    EXPECT_TRUE(Boxes().empty());
}

// Quitting while an export writes: the frame stops the export (as Escape does) and waits for it
// before anything is asked or goes.
TEST_F(MainFrameTest, QuitDuringAnExportStopsItFirst)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CVelmoraDoc& d = doc->GetDoc();
    // The hook runs on the export's thread while the test thread reads these flags, hence the
    // atomics.
    std::atomic<bool> writing{false}, stopSeen{false};
    std::atomic<bool>* cancel = &d.m_bExportCancel;
    PacketExportHooks hooks;
    hooks.write = [&, cancel](const void* data, size_t size, FILE* file) {
        writing = true;
        // The write is held here until the cancel mark is set. Closing must therefore set the mark
        // before it waits for the export; in the other order the two would wait for each other for
        // ever.
        while (!cancel->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stopSeen = true;
        // The data is still written and the real count returned, so the export sees a normal write
        // and ends because of the cancel mark, not because of a write error.
        return std::fwrite(data, 1, size, file);
    };
    // The hooks outlive this test unless replaced, and this one refers to its local variables. The
    // former hooks are put back at the end, after the export has stopped.
    const PacketExportHooks previousHooks = SetPacketExportHooks(hooks);
    CExportRequest request;
    request.document = &d;
    request.path = m_dir.path().toStdString() + "/quit.csv";
    request.writeHeader = 1;
    request.fileType = 2;
    ASSERT_TRUE(StartWaveExport(request, false));
    // Closing waits until the hook has been entered, so the export is certainly in the middle of a
    // write when the frame is asked to go.
    ASSERT_TRUE(plat::WaitPumping([&] { return writing.load(); }, 5000));
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(stopSeen.load());
    EXPECT_FALSE(d.IsExportRunning()) << "the frame never goes under a running export";
    SetPacketExportHooks(previousHooks);
}

TEST_F(MainFrameTest, CloseDuringARunStopsItFirst)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    // A repetitive run would not end by itself, so an idle document after the close shows that
    // closing stopped it.
    QTest::keyClick(&f, Qt::Key_F6);
    ASSERT_TRUE(doc->IsRunning());
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(doc->IsRunning());
    EXPECT_FALSE(doc->GetDoc().IsCaptureThreadAlive()) << "the frame never goes under a running thread";
    EXPECT_FALSE(f.isVisible());
}

TEST_F(MainFrameTest, LostUnitIsReportedOnceAndThePollEnds)
{
    CMainFrame& f = MakeFrame();
    ASSERT_NE(f.NewDocument(), nullptr);
    // From here the simulated unit's busy query fails. The poll is then called directly as timer
    // 1, which avoids waiting for the real tick.
    hwproc::SimSetFailure(hwproc::SimOp::Busy, -1);
    f.OnTimer(1);
    EXPECT_EQ(f.GetPaneText(2), "End!") << "the document's report ends with code 0";
    EXPECT_EQ(f.GetPaneText(3), "End!");
    EXPECT_FALSE(f.IsPollTimerActive());
    EXPECT_TRUE(m_io.IsLinkLost());
    // The lost link raises a single message. The timer has ended as well, so later ticks cannot
    // repeat it.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("The USB cable has been disconnected", 0), 0u);
}

TEST_F(MainFrameTest, PollDoesNothingWithoutAnActiveDocument)
{
    CMainFrame& f = MakeFrame();
    ASSERT_NE(f.NewDocument(), nullptr);
    // Without an active document the poll does nothing at all.
    f.GetMdiArea()->closeAllSubWindows();
    // The unit's status query would now fail. With no document active, the poll must return before
    // asking the unit, so the timer goes on and no message appears.
    hwproc::SimSetFailure(hwproc::SimOp::Status, -1);
    f.OnTimer(1);
    EXPECT_TRUE(f.IsPollTimerActive());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MainFrameTest, WindowPlacementRoundTrips)
{
    struct Case {
        int left, top, width, height;
        QRect available;
        QRect expected;
    };
    const QRect wide(0, 0, 1600, 1000), small(0, 0, 1024, 768), belowPanel(0, 30, 1600, 970);
    // A size below 100 either way is not believed: the window gets 85 percent of the free area,
    // rounded down and centred. For 1600 x 1000 that is 1360 x 850 at 120, 75; with 30 pixels
    // taken by a panel it is 824 high and starts at 30 + 73. Other windows keep their size if it
    // fits and are only moved inside: a width of 640 on a 1024 screen puts the left edge at 384 at
    // most.
    const Case cases[] = {
        {40, 30, 900, 700, wide, QRect(40, 30, 900, 700)},
        {-32000, -32000, 160, 28, wide, QRect(120, 75, 1360, 850)},  // left behind by a minimised window
        {-32000, -32000, 160, 28, small, QRect(77, 58, 870, 652)},
        {0, 0, 99, 600, belowPanel, QRect(120, 103, 1360, 824)},
        {-10, -10, 100, 100, wide, QRect(0, 0, 100, 100)},            // the title bar back on the screen
        {0, 0, 800, 600, belowPanel, QRect(0, 30, 800, 600)},          // not under the panel
        {1385, 600, 640, 500, small, QRect(384, 268, 640, 500)},       // moved in from the right and bottom
        {0, 0, 1920, 1200, small, small},                              // made to fit
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestoredWindowRect(c.left, c.top, c.width, c.height, c.available), c.expected)
            << c.left << "," << c.top << " " << c.width << "x" << c.height;

    // The profile is filled before MakeFrame because the new window takes its place from it.
    m_profile->WriteInt(kWindowSizeSection, "Left", 40);
    m_profile->WriteInt(kWindowSizeSection, "Top", 30);
    m_profile->WriteInt(kWindowSizeSection, "Width", 700);
    m_profile->WriteInt(kWindowSizeSection, "Height", 500);
    CMainFrame& f = MakeFrame();
    EXPECT_EQ(f.geometry().size(), QSize(700, 500));
    EXPECT_EQ(f.pos(), QPoint(40, 30));
    f.setGeometry(60, 50, 720, 520);
    // Closing stores the geometry, so the changed size must be back in the profile afterwards.
    ASSERT_TRUE(f.close());
    EXPECT_EQ(m_profile->GetInt(kWindowSizeSection, "Width", 0), 720);
    EXPECT_EQ(m_profile->GetInt(kWindowSizeSection, "Height", 0), 520);
}
