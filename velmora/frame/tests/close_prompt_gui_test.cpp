// A modified capture asks before its window or the program closes, and the
// document's own commands reach it through the main window's routing.
#include <QFile>
#include <QMdiSubWindow>

#include "doc_commands.h"
#include "frame_fixture.h"

using namespace velmora;
using frametest::MainFrameTest;

namespace {

// Drives the real main frame and answers its message boxes and save dialog through injected
// handlers, so no real dialog opens. The handlers read local variables by reference, which lets a
// test change the next answer between two closing attempts. The first test closes one capture by
// command, the second closes the whole frame, and the third sends a command through the frame to
// see which open document receives it.
constexpr const char* kFileChangedText = "The file has changed!\r\nDo you want to save it before exiting?";

TEST_F(MainFrameTest, ClosingAModifiedCaptureAsksAndKeepsItUnlessSavedOrDiscarded)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    doc->GetDoc().SetModifiedFlag(true);

    std::vector<std::string> asked;
    int answer = plat::IDCANCEL;
    // Reads answer when a box appears, so each step below can set a new reply without installing
    // another handler. Boxes with other text get OK but are still recorded, and make the
    // comparison of asked fail.
    plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
        asked.push_back(r.text);
        return r.text == kFileChangedText ? answer : plat::IDOK;
    });
    bool dialogOk = false;
    int dialogs = 0;
    const QString base = m_dir.filePath("closed");
    FrameFileDialogs files;
    files.runSaveDialog = [&](CSaveProjectDlgData& data) {
        ++dialogs;
        data.chosenPath = base.toStdString();
        return dialogOk;
    };
    f.SetFileDialogs(files);

    struct Step {
        const char* what;
        int answer;
        bool dialogOk;
        int dialogs;   // save dialogs shown so far
        bool stays;
    };
    // The steps share one document and one dialog counter: a step runs only because the one before
    // left the capture open, so the step that closes it must be last. The counts are running
    // totals 0, 1, 2, since cancelling the question shows no save dialog.
    const Step steps[] = {
        {"cancel", plat::IDCANCEL, false, 0, true},
        {"yes, save dialog cancelled", plat::IDYES, false, 1, true},
        {"yes, saved", plat::IDYES, true, 2, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        answer = s.answer;
        dialogOk = s.dialogOk;
        asked.clear();
        ASSERT_TRUE(f.ExecuteCommand(ID_FILE_CLOSE));
        QCoreApplication::processEvents();
        EXPECT_EQ(asked, std::vector<std::string>{kFileChangedText});
        EXPECT_EQ(dialogs, s.dialogs);
        EXPECT_EQ(f.GetMdiArea()->subWindowList().size(), s.stays ? 1 : 0);
    }
    EXPECT_TRUE(QFile::exists(base + ".qvs"));
}

TEST_F(MainFrameTest, ProgramExitAsksForEachModifiedCapture)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    doc->GetDoc().SetModifiedFlag(true);
    int answer = plat::IDCANCEL;
    int asked = 0;
    plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
        // The comparison adds 1 for the file question and 0 for any other box, so the total runs
        // over both close attempts: 1 after Cancel, 2 after No.
        asked += r.text == kFileChangedText;
        return answer;
    });
    EXPECT_FALSE(f.close()); // Cancel keeps the program open
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(f.isVisible());
    answer = plat::IDNO;
    EXPECT_TRUE(f.close());
    EXPECT_EQ(asked, 2);
}

TEST_F(MainFrameTest, DocumentCommandsRouteToTheActiveCapture)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* first = f.NewDocument();
    CFrameDocument* second = f.NewDocument();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(f.GetActiveDocument(), second);
    ASSERT_TRUE(f.ExecuteCommand(ID_SELECT_ANALYTIC_RANGE));
    EXPECT_TRUE(second->GetDoc().IsAnalyticRange());
    EXPECT_FALSE(first->GetDoc().IsAnalyticRange());
}

} // namespace
