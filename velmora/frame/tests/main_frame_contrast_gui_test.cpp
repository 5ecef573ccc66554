// "Data Contrast..." through the real main frame without a header module beside the
// program: the built-in window over the frame's documents, the command's enabling,
// the document list following the documents, and the waveform window's steps and
// moved bars reaching the window.
#include "frame_contrast.h"
#include "frame_fixture.h"

#include <QComboBox>

#include <algorithm>
#include <map>

#include "wave_split_frame.h"
#include "wave_view.h"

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

// Without a module the waveform window's Next and Up follow the built-in window, and bars moved in
// a view refill the window's start and end bar lists from the basic document.
TEST_F(MainFrameTest, WithoutAModuleStepsAndMovedBarsGoToTheBuiltInWindow)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* first = f.NewDocument();
    ASSERT_TRUE(first && f.NewDocument());
    EXPECT_FALSE(f.UpdateCommand(33160).IsEnabled()) << "neither window nor module";
    ASSERT_TRUE(f.ExecuteCommand(33158));
    CDataContrastDlg* dlg = f.GetDataContrastDlg();
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->IsDiffNavigationEnabled());
    EXPECT_FALSE(f.UpdateCommand(33160).IsEnabled()) << "the window allows no step yet";
    EXPECT_FALSE(f.UpdateCommand(33159).IsEnabled());

    auto* begin = qobject_cast<QComboBox*>(dlg->Control(CDataContrastDlg::IDC_BEGIN_POINT));
    ASSERT_NE(begin, nullptr);
    auto items = [begin] {
        std::vector<std::string> out;
        for (int i = 0; i < begin->count(); ++i)
            out.push_back(begin->itemText(i).toStdString());
        return out;
    };
    ASSERT_EQ(f.Contrast().DocList().GetBasicDoc(), &first->GetDoc());
    CBarList& bars = first->GetDoc().GetBars();
    bars.SetBarPosition(CBarList::kDataStartBar, 0);
    bars.SetBarPosition(CBarList::kDataStopBar, 1000);
    bars.SetBarPosition(CBarList::kBarA, 500);
    bars.SetBarPosition(CBarList::kBarB, 5000);
    auto has = [](const std::vector<std::string>& v, const char* name) {
        return std::find(v.begin(), v.end(), name) != v.end();
    };
    ASSERT_TRUE(has(items(), "B")) << "filled when the window opened";
    // The trigger bar's tag moves (its position stays): the lists now leave B, past Dp, out.
    f.FindDocumentWindow(first)->WaveView()->MoveBarToPixel(CBarList::kTriggerBar, 10);
    const std::vector<std::string> after = items();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), "Ds");
    EXPECT_TRUE(has(after, "A"));
    EXPECT_FALSE(has(after, "B"));
    EXPECT_TRUE(dlg->isVisible());
}

// Bars added or deleted in a document reach an open Data Contrast window: deleting a user
// bar of the basic document takes it out of the start and end bar lists.
TEST_F(MainFrameTest, ADeletedUserBarLeavesTheContrastWindowsBarLists)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* first = f.NewDocument();
    ASSERT_TRUE(first && f.NewDocument());
    CVelmoraDoc& doc = first->GetDoc();
    CBarList& bars = doc.GetBars();
    bars.SetBarPosition(CBarList::kDataStartBar, 0);
    bars.SetBarPosition(CBarList::kDataStopBar, 1000);
    {
        std::unique_ptr<CBarItem> bar = CBarList::NewBar();
        bar->SetName("Q");
        bar->SetPosition(400);
        const auto lock = doc.LockBars();
        bars.AppendBar(std::move(bar));
    }
    const int q = bars.GetBarCount() - 1;
    ASSERT_TRUE(f.ExecuteCommand(33158));
    CDataContrastDlg* dlg = f.GetDataContrastDlg();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(f.Contrast().DocList().GetBasicDoc(), &doc);
    auto holds = [dlg](int control, const char* name) {
        auto* combo = qobject_cast<QComboBox*>(dlg->Control(control));
        return combo && combo->findText(QString::fromUtf8(name)) >= 0;
    };
    auto count = [dlg](int control) { return qobject_cast<QComboBox*>(dlg->Control(control))->count(); };
    const int lists[] = {CDataContrastDlg::IDC_BEGIN_POINT, CDataContrastDlg::IDC_END_POINT};
    std::map<int, int> before;
    for (int control : lists) {
        ASSERT_TRUE(holds(control, "Q")) << control;
        before[control] = count(control);
    }
    ASSERT_TRUE(doc.DeleteBar(q));
    for (int control : lists) {
        EXPECT_FALSE(holds(control, "Q")) << control;
        EXPECT_EQ(count(control), before[control] - 1) << "only Q left the list " << control;
    }
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}
