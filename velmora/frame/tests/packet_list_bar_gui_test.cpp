// The main frame's bus packet list after F5 on the simulated unit: the bar,
// its counter packets, the synch with the waveform both ways, the refresh
// after a capture and the list cleared when its document goes.
#include "frame_fixture.h"

#include <QDockWidget>
#include <QMdiSubWindow>

#include "bus_data_item.h"
#include "doc_bus_binding.h"
#include "packet_list_dlg.h"
#include "wave_view.h"

#include <cstring>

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
    // Lines down to the first one that starts with a field (a packet may take more than one
    // line, depending on the list's width).
    size_t top = 0;
    do {
        list->OnVScroll(kPacketLineDown);
        ++top;
    } while (top < 10 && top < list->Model().LineTable().size() && list->Model().LineTable()[top].first < 0);
    ASSERT_LT(top, list->Model().LineTable().size());
    const int first = list->Model().LineTable()[top].first;
    EXPECT_GE(first, 0);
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

// F5 with a UART bus on channel 8 (uartmod) and the counter bus: the merged list holds both.
TEST_F(MainFrameTest, BusPacketListMergesUartAndCounterPackets)
{
    UninstallDecodingHost();
    InstallDecodingHost(VELMORA_BIN_DIR, [this] { return m_io.GetModelId(); });
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CVelmoraDoc& d = doc->GetDoc();
    ASSERT_NO_FATAL_FAILURE(AddPlainBus(d, "CNT", 8));
    ASSERT_NO_FATAL_FAILURE(AddPlainBus(d, "UART", 1, hwproc::SimSignalPlan::kUartChannel));
    CBusDataItem* uart = nullptr;
    for (int i = 0; i < d.GetBusCount(); ++i) {
        CBusDataItem* bus = AsBusItem(d.GetBusAt(i));
        const CViewItem* row = bus ? d.FindViewItemById(bus->GetId()) : nullptr;
        if (row && std::strcmp(row->GetName(), "UART") == 0)
            uart = bus;
    }
    ASSERT_NE(uart, nullptr);
    // Bound as the Bus Property dialog binds it: 8N1 at 115200 baud on channel 8.
    uart->SetHasModule(true);
    uart->SetProtocolBus(true);
    uart->SetModuleName(kLegacyUartModule);
    ASSERT_TRUE(uart->ReloadModule());
    ASSERT_TRUE(uart->SaveModuleSettings());
    std::vector<uint8_t> block = uart->GetModuleSettings();
    ASSERT_EQ(block.size(), 496u);
    auto put32 = [&block](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            block[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(20, hwproc::SimSignalPlan::kUartChannel);
    put32(48, hwproc::SimSignalPlan::kUartBaud);
    ASSERT_TRUE(uart->SetModuleSettings(block.data(), 496));
    // 64K samples at 10 MHz hold a few dozen characters.
    d.GetParam().SetRamSizeIndex(3);
    d.GetParam().SetFrequencyIndex(8);  // 400 kHz for the 9600-baud line
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));

    ASSERT_TRUE(f.ExecuteCommand(ID_BUS_PACKET_LIST));
    const CPacketListModel& model = f.GetPacketList()->Model();
    int uartRows = 0, counterRows = 0;
    for (int r = 0; r < model.GetRowCount(); ++r) {
        const CPacketRow* row = model.ShownRows().GetRow(r);
        EXPECT_EQ(std::string(row->m_packet.GetText()), std::to_string(r + 1));
        const std::string name = row->m_name.GetText();
        if (name.rfind("UART", 0) == 0) {
            ++uartRows;
            EXPECT_STREQ(row->m_packet.GetTitle(), "Packet #");
            EXPECT_STREQ(row->m_timeStamp.GetTitle(), "TimeStamp");
            EXPECT_STREQ(row->m_length.GetText(), "");
            ASSERT_GT(row->GetFieldCount(), 0);
            for (int i = 0; i < row->GetFieldCount(); ++i)
                EXPECT_STRNE(row->GetField(i)->GetTitle(), "Title") << "the module gives every caption";
        } else if (name == "CNT(Bus)") {
            ++counterRows;
            EXPECT_STREQ(row->m_length.GetTitle(), "Length");
            ASSERT_GT(row->GetFieldCount(), 0);
            EXPECT_STREQ(row->GetField(0)->GetTitle(), "Data");
        }
        if (r > 0) {
            EXPECT_LE(model.ShownRows().GetRow(r - 1)->m_nStart, row->m_nStart) << r;
        }
    }
    EXPECT_GT(uartRows, 10);
    EXPECT_GT(counterRows, 10);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

}  // namespace
}  // namespace frametest
