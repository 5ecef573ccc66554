// The main frame's navigator after F5 on the simulated unit: the bar shown by
// the view's first paint, the first four rows drawn, the "Navigator" command,
// the document followed as windows switch, and the strip emptied on close.
#include "frame_fixture.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "navigator_dlg.h"
#include "wave_split_frame.h"

namespace frametest {
namespace {

// Pixels of the strip's plot that differ from its background.
int DrawnPixels(const QImage& img)
{
    const QRgb back = img.pixel(img.width() / 2, img.height() - 1);
    int n = 0;
    for (int y = kNavigatorBand + 3; y < img.height() - 3; ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != back;
    return n;
}

TEST_F(MainFrameTest, NavigatorShowsTheCaptureAndFollowsTheWindows)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* first = f.NewDocument();
    ASSERT_NE(first, nullptr);
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*first));
    QCoreApplication::processEvents();
    CNavigatorDlg* nav = f.GetNavigator();
    ASSERT_NE(nav, nullptr);
    EXPECT_TRUE(f.IsNavigatorVisible()) << "shown by the view's first paint";
    EXPECT_EQ(nav->GetDocument(), &first->GetDoc());
    EXPECT_EQ(nav->GetWaveView(), f.FindDocumentWindow(first)->WaveView());
    nav->resize(400, 80);
    const QImage strip = nav->Render();
    EXPECT_GT(DrawnPixels(strip), 400) << "the lanes of the capture";
    CVelmoraDoc& d = first->GetDoc();
    for (int i = 0; i < d.GetViewItemCount(); ++i)
        EXPECT_EQ(d.GetViewItem(i)->IsInNavigator(), i < 4) << i;

    QAction* item = ActionOf(ID_NAVIGATOR);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Navigator");
    ASSERT_TRUE(f.ExecuteCommand(ID_NAVIGATOR));
    EXPECT_FALSE(f.IsNavigatorVisible());
    ASSERT_TRUE(f.ExecuteCommand(ID_NAVIGATOR));
    EXPECT_TRUE(f.IsNavigatorVisible());

    // A second window shows its own document; going back shows the first again.
    CFrameDocument* second = f.NewDocument();
    ASSERT_NE(second, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->GetDocument(), &second->GetDoc());
    f.GetMdiArea()->setActiveSubWindow(f.FindDocumentWindow(first));
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->GetDocument(), &first->GetDoc());

    // Closing the shown window (the second, without changes to save) forgets its document.
    QPointer<CWaveSplitFrame> w = f.FindDocumentWindow(second);
    f.GetMdiArea()->setActiveSubWindow(w);
    QCoreApplication::processEvents();
    ASSERT_EQ(nav->GetDocument(), &second->GetDoc());
    const CVelmoraDoc* gone = &second->GetDoc();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(plat::WaitPumping([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !w && f.GetDocumentCount() == 1;
    }, 2000));
    EXPECT_NE(nav->GetDocument(), gone) << "the closed document is forgotten";
    EXPECT_EQ(nav->GetDocument(), &d) << "the window left in front is shown";
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

}  // namespace
}  // namespace frametest
