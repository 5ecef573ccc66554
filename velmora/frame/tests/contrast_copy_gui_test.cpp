// A capture kept in a second waveform window before the next capture (the
// data contrast's copy) through the real main frame, and the Tools menu's
// stacking and display-mode items.
#include "frame_fixture.h"

#include <QDir>
#include <QMdiArea>

#include <filesystem>

using namespace velmora;
using frametest::MainFrameTest;

TEST_F(MainFrameTest, TheCopyOfACaptureOpensInASecondWaveformWindow)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetTitle(), "LaDoc1");
    CVelmoraDoc& d = doc->GetDoc();
    const std::string folder = m_dir.filePath("LA Data").toStdString();
    d.GetAutoSave().folder = folder;
    ASSERT_FALSE(f.IsRunPending());

    ASSERT_TRUE(d.OpenCopyInNewWindow());
    ASSERT_EQ(f.GetDocumentCount(), 2);
    CFrameDocument* copy = f.GetActiveDocument();
    ASSERT_NE(copy, doc);
    EXPECT_EQ(copy->GetTitle(), "None_LaDoc2");
    CWaveSplitFrame* window = f.FindDocumentWindow(copy);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), "None_LaDoc2");
    EXPECT_EQ(copy->GetDoc().GetViewItemCount(), d.GetViewItemCount());
    EXPECT_FALSE(std::filesystem::exists(folder + "/None_LaDoc2")); // the temporary file is gone
    EXPECT_TRUE(f.IsRunPending());                                  // the next run end starts a Single Run
    EXPECT_TRUE(d.IsModified());
    const std::string renamed = QDir::current().absoluteFilePath("LaDoc1").toStdString();
    EXPECT_EQ(d.GetPathName(), renamed);
    // the renamed capture goes to the recent files, then the copy as every opened file does
    const std::vector<std::string> recent = f.GetRecentFiles().Entries();
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0], folder + "/None_LaDoc2");
    EXPECT_EQ(recent[1], renamed);
    EXPECT_TRUE(Boxes().empty());

    // The next copy takes the next number.
    ASSERT_TRUE(d.OpenCopyInNewWindow());
    ASSERT_EQ(f.GetDocumentCount(), 3);
    EXPECT_EQ(f.GetActiveDocument()->GetTitle(), "None_LaDoc3");
}

TEST_F(MainFrameTest, ToolsMenuCarriesTheStackingAndModeCommands)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    const struct {
        unsigned id;
        const char* text;
    } items[] = {
        {ID_DSO_STACKED_MENU, "DSO-stacked Settings..."},
        {ID_LOGIC_MODE_WINDOW, "Logic Mode ..."},
        {ID_FREQUENCY_MODE_WINDOW, "Frequency Mode ..."},
        {ID_BUS_WIDTH_FILTER_DIALOG, "Bus Width Filter..."},
    };
    f.UpdateCommandStates();
    for (const auto& item : items) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(f.MenuItemText(item.id), item.text);
        QAction* action = ActionOf(item.id);
        ASSERT_NE(action, nullptr);
    }
    // The default rows hold no bus: the filter is greyed; the others are there to use.
    EXPECT_FALSE(ActionOf(ID_BUS_WIDTH_FILTER_DIALOG)->isEnabled());
    EXPECT_TRUE(ActionOf(ID_LOGIC_MODE_WINDOW)->isEnabled());
    EXPECT_TRUE(ActionOf(ID_DSO_STACKED_MENU)->isEnabled());
    // The menu never offers the multi-stacked settings.
    EXPECT_EQ(ActionOf(ID_MULTI_STACKED_SETTINGS), nullptr);
}
