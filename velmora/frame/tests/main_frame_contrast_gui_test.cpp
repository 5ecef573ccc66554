// "Data Contrast..." through the real main frame without a header module beside the
// program: the built-in window over the frame's documents, the command's enabling,
// and the document list following the documents.
#include "frame_contrast.h"
#include "frame_fixture.h"

#include <QComboBox>

using namespace velmora;
using frametest::MainFrameTest;

TEST_F(MainFrameTest, DataContrastShowsTheBuiltInWindowOverTheFramesDocuments)
{
    CMainFrame& f = MakeFrame();
    EXPECT_FALSE(f.Contrast().HasLibrary()) << "no GUI.so beside the program";
    EXPECT_FALSE(f.UpdateCommand(33158).IsEnabled()) << "no document";
    CFrameDocument* first = f.NewDocument();
    CFrameDocument* second = f.NewDocument();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(f.Contrast().DocList().GetDocCount(), 2);
    EXPECT_EQ(f.GetContrast(), &f.Contrast().Engine());
    EXPECT_TRUE(f.IsContrastIdle());
    ASSERT_TRUE(f.UpdateCommand(33158).IsEnabled());
    ASSERT_TRUE(f.ExecuteCommand(33158));
    CDataContrastDlg* dlg = f.GetDataContrastDlg();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    auto* basic = qobject_cast<QComboBox*>(dlg->Control(CDataContrastDlg::IDC_BASIC_FILE));
    ASSERT_EQ(basic->count(), 2);
    EXPECT_EQ(basic->itemText(0).toStdString(), first->GetTitle());
    EXPECT_EQ(basic->itemText(1).toStdString(), second->GetTitle());
    EXPECT_FALSE(f.UpdateCommand(33158).IsEnabled()) << "while the window is shown";
    // Close hides it (and asks a running comparison to stop); the command shows it again.
    dlg->OnCancel();
    EXPECT_TRUE(f.Contrast().IsContrastStopRequested());
    EXPECT_TRUE(f.UpdateCommand(33158).IsEnabled());
    ASSERT_TRUE(f.ExecuteCommand(33158));
    EXPECT_EQ(f.GetDataContrastDlg(), dlg);
    EXPECT_FALSE(f.Contrast().IsContrastStopRequested()) << "the refresh clears the stop request";
    EXPECT_TRUE(Boxes().empty());
}
