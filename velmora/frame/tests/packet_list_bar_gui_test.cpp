// The main frame's bus packet list after F5 on the simulated unit: the bar,
// its counter packets, the synch with the waveform both ways, the refresh
// after a capture and the list cleared when its document goes.
#include "frame_fixture.h"

#include <QDockWidget>
#include <QMdiSubWindow>

#include "packet_list_dlg.h"
#include "wave_view.h"

namespace frametest {
namespace {

TEST_F(MainFrameTest, BusPacketListShowsTheCounterBusAndFollowsTheWaveform)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CVelmoraDoc& d = doc->GetDoc();
    // A plain bus over the counter channels 0-7 on top.
    ASSERT_NO_FATAL_FAILURE(AddPlainBus(d, "CNT", 8));
    ASSERT_EQ(d.GetBusCount(), 1);
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));

    QAction* item = ActionOf(ID_BUS_PACKET_LIST);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Bus Packet List...");
    ASSERT_TRUE(f.ExecuteCommand(ID_BUS_PACKET_LIST));
    ASSERT_TRUE(f.IsPacketListVisible());
    CPacketListDlg* list = f.GetPacketList();
    ASSERT_NE(list, nullptr);
    const CPacketListModel& model = list->Model();
    ASSERT_GT(model.GetRowCount(), 10);
    for (int r = 0; r < 10; ++r) {
        const CPacketRow* row = model.ShownRows().GetRow(r);
        EXPECT_EQ(std::string(row->m_packet.GetText()), std::to_string(r + 1));
        EXPECT_EQ(std::string(row->m_name.GetText()), "CNT(Bus)");
        ASSERT_GT(row->GetFieldCount(), 0);
        EXPECT_STREQ(row->GetField(0)->GetTitle(), "Data");
    }
    EXPECT_GT(list->Model().GetTotalLines(), 0);

    // With synch on, a line down moves the waveform's centre to the new top line's position.
    CWaveView* v = f.FindDocumentWindow(doc)->WaveView();
    list->SetSynchDialogRunner([](bool& on, bool& top, bool& middle) {
        on = top = middle = true;
        return true;
    });
    ASSERT_TRUE(list->OnSynchParameter());
    list->OnVScroll(kPacketLineDown);
    const int first = list->Model().LineTable()[1].first;
    EXPECT_DOUBLE_EQ(v->GetCenterPosition(), first);
    // The waveform moves the list: a wheel step far to the right puts a later line at the top.
    for (int i = 0; i < 5; ++i)
        v->OnMouseWheel(-120 * 40);
    EXPECT_GT(list->Model().m_nFirstVisible, 1);

    // A second F5 refreshes the shown list.
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    EXPECT_GT(list->Model().GetRowCount(), 10);

    // The command hides the bar again; closing the document clears the list.
    ASSERT_TRUE(f.ExecuteCommand(ID_BUS_PACKET_LIST));
    EXPECT_FALSE(f.IsPacketListVisible());
    ASSERT_TRUE(f.ExecuteCommand(ID_BUS_PACKET_LIST));
    ASSERT_TRUE(f.IsPacketListVisible());
    d.SetModifiedFlag(false);
    ASSERT_TRUE(f.FindDocumentWindow(doc)->close());
    ASSERT_TRUE(plat::WaitPumping([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return f.GetDocumentCount() == 0;
    }, kRunTimeoutMs));
    EXPECT_EQ(list->Model().GetRowCount(), 0);
    EXPECT_EQ(list->GetDocument(), nullptr);
    EXPECT_FALSE(f.IsPacketListVisible());
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

}  // namespace
}  // namespace frametest
