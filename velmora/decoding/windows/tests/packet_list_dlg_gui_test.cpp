// The packet list window offscreen: what it paints, its scrolling, wheel and
// tips, the synch with recording waveform views, and its buttons' states.
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "fake_packet_source.h"
#include "packet_list_dlg.h"
#include "temp_profile.h"

namespace velmora {
namespace {

using namespace testing_packets;

QRgb Rgb(uint32_t colorRef)
{
    return qRgb(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

struct PacketDlgFixture : ::testing::Test {
    TempProfile profile{"velmora_packet_list"};
    FakePacketSource doc;
    FakePacketBus bus;
    RecordingWaveView view;
    std::unique_ptr<CPacketListDlg> dlg;

    // `packets` protocol packets of a start record and `data` data records, every 100 samples.
    void Make(int packets, int data, int width = 800, int height = 28 + 10 * 38 + 2)
    {
        bus.protocol = true;
        bus.starts = {10};
        bus.dataKinds = {11};
        bus.recordLength = doc.recordLength = static_cast<uint32_t>(packets * 100);
        doc.bars[4] = doc.recordLength;
        for (int p = 0; p < packets; ++p) {
            bus.records.push_back({static_cast<uint32_t>(p * 100), 0, 10});
            for (int d = 0; d < data; ++d)
                bus.records.push_back({static_cast<uint32_t>(p * 100 + 1 + d), 0x10 + d, 11});
        }
        doc.buses = {&bus};
        doc.views = {&view};
        dlg = std::make_unique<CPacketListDlg>();
        dlg->resize(width, height);
        dlg->SetSource(&doc);
        dlg->Refresh();
    }
    QImage Grab() { return dlg->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Pixels of exactly one colour in a rectangle.
    static int Count(const QImage& img, const QRect& r, QRgb c)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixel(x, y) == c;
        return n;
    }
};

TEST_F(PacketDlgFixture, PaintsCellsFromXFourWithTheCaptionColourOfTheMode)
{
    Make(3, 2);
    const CPacketRow* row = dlg->Model().ShownRows().GetRow(0);
    ASSERT_NE(row, nullptr);
    const int packetWidth = row->m_packet.m_nWidth;
    QImage img = Grab();
    const int top = 28 + 2;
    // The packet cell's caption half in the packet colour from x = 4; white list area left of it.
    EXPECT_EQ(img.pixel(6, top + 3), Rgb(0x9C4434));
    EXPECT_EQ(img.pixel(4 + packetWidth / 2, top + 1), Rgb(0x9C4434));
    EXPECT_EQ(img.pixel(3, top + 25), qRgb(0x7D, 0x7D, 0x7D));  // the grey line inside the left edge
    EXPECT_EQ(img.pixel(2, top + 25), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(4, top + 25), qRgb(0, 0, 0));  // the outline of the text half
    const QRect caption(5, top + 1, packetWidth - 2, 15);
    const QRgb inverted = Rgb(0x9C4434 ^ 0xFFFFFF);
    EXPECT_GT(Count(img, caption, qRgb(255, 255, 255)), 0);  // mode 1: the fixed text colour
    EXPECT_EQ(Count(img, caption, inverted), 0);

    doc.settings.textColorMode = 2;
    dlg->Refresh();
    img = Grab();
    EXPECT_GT(Count(img, caption, inverted), 0);  // mode 2: the cell colour inverted
    EXPECT_EQ(Count(img, caption, qRgb(255, 255, 255)), 0);
}

TEST_F(PacketDlgFixture, MiddleLineMarkerAndScrollBar)
{
    Make(30, 1);
    const QImage img = Grab();
    const int visible = dlg->Model().GetVisibleLines();
    const int base = (visible / 2 + 1) * 38;
    EXPECT_EQ(img.pixel(5, base + 8), qRgb(255, 0, 0));
    EXPECT_NE(img.pixel(5, base - 5), qRgb(255, 0, 0));
    EXPECT_EQ(dlg->ScrollBar()->maximum(), dlg->Model().GetTotalLines() - 1);
    EXPECT_EQ(dlg->ScrollBar()->pageStep(), visible);
    EXPECT_EQ(dlg->ScrollBar()->geometry().x(), dlg->width() - 20);
}

TEST_F(PacketDlgFixture, NarrowWindowStillCountsLines)
{
    Make(2, 3, 20, 200);
    // Fixed cells on the first line, every data cell on its own line.
    EXPECT_EQ(dlg->Model().GetTotalLines(), 2 * (1 + 4));
}

TEST_F(PacketDlgFixture, WheelMovesOneLinePerNotchAndTheWaveFollows)
{
    Make(30, 1);
    dlg->Model().m_bSyncOn = true;
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(dlg.get(), &e);
    };
    wheel(-360);  // three notches in one message: still one line
    EXPECT_EQ(dlg->Model().m_nFirstVisible, 1);
    ASSERT_FALSE(view.centres.empty());
    EXPECT_EQ(view.centres.back(), 100);  // mode 0: the new top line's first position
    wheel(120);
    EXPECT_EQ(dlg->Model().m_nFirstVisible, 0);
    const size_t moves = view.centres.size();
    wheel(120);  // at the top nothing happens
    EXPECT_EQ(dlg->Model().m_nFirstVisible, 0);
    EXPECT_EQ(view.centres.size(), moves);
    EXPECT_EQ(dlg->ScrollBar()->value(), 0);
}

TEST_F(PacketDlgFixture, ScrollCodesAndSynchModes)
{
    Make(30, 1);
    dlg->SetSynchDialogRunner([](bool& on, bool& top, bool& middle) {
        on = true;
        top = false;
        middle = false;
        return true;
    });
    ASSERT_TRUE(dlg->OnSynchParameter());
    EXPECT_EQ(dlg->Model().GetSyncMode(), 3);
    view.centres.clear();
    dlg->OnVScroll(kPacketLineDown);
    // Mode 3: the new middle line's position stands at the waveform's left edge.
    const int middle = 1 + dlg->Model().GetVisibleLines() / 2;
    ASSERT_EQ(view.centres.size(), 1u);
    EXPECT_EQ(view.centres[0], middle * 100 + view.half);
    dlg->OnVScroll(kPacketPageDown);
    EXPECT_EQ(dlg->Model().m_nFirstVisible, 1 + dlg->Model().GetVisibleLines());
    dlg->OnVScroll(kPacketThumbTrack, 1000);
    EXPECT_EQ(dlg->Model().m_nFirstVisible, 29);
    // The waveform drives the list: p minus half a screen, centred.
    dlg->SyncToPosition(1550 + view.half);
    EXPECT_EQ(dlg->Model().m_nFirstVisible, 15 - dlg->Model().GetVisibleLines() / 2);
    // While the document runs scrolling is ignored.
    doc.running = true;
    dlg->OnVScroll(kPacketLineDown);
    EXPECT_EQ(dlg->Model().m_nFirstVisible, 15 - dlg->Model().GetVisibleLines() / 2);
}

TEST_F(PacketDlgFixture, SerialNumberTipOverDataCells)
{
    Make(2, 5);
    QRect third;
    int place = 0;
    dlg->Model().WalkRow(0, 0, [&](const PacketCellPlace& c) {
        if (c.field && c.field->GetFlag() && ++place == 3)
            third = QRect(c.x, 30, c.width, 35);
    });
    ASSERT_FALSE(third.isNull());
    EXPECT_EQ(dlg->TipAt(third.center()), "Serial Number:3");
    EXPECT_EQ(dlg->TipAt(QPoint(third.right(), third.bottom())), "Serial Number:3");  // edges included
    EXPECT_EQ(dlg->TipAt(QPoint(8, 40)), "");  // the packet cell
    profile.profile->WriteInt("WaveTooltip", "show", 0);
    EXPECT_EQ(dlg->TipAt(third.center()), "");
}

TEST_F(PacketDlgFixture, ButtonsFollowTheDocumentAndClearingEmptiesTheList)
{
    Make(5, 1);
    ASSERT_NE(dlg->Button(CPacketListDlg::kIdRefresh), nullptr);
    dlg->UpdateButtons();
    EXPECT_TRUE(dlg->Button(CPacketListDlg::kIdRefresh)->isEnabled());
    doc.decoding = true;
    dlg->UpdateButtons();
    for (int id : {CPacketListDlg::kIdSetting, CPacketListDlg::kIdRefresh, CPacketListDlg::kIdExport,
                   CPacketListDlg::kIdSynch})
        EXPECT_FALSE(dlg->Button(id)->isEnabled()) << id;
    // A rebuild during decoding leaves the rows.
    dlg->Refresh();
    EXPECT_EQ(dlg->Model().GetRowCount(), 5);
    doc.decoding = false;
    doc.running = true;
    dlg->UpdateButtons();
    EXPECT_FALSE(dlg->Button(CPacketListDlg::kIdSynch)->isEnabled());
    dlg->ClearPackets();
    EXPECT_EQ(dlg->Model().GetRowCount(), 0);
    EXPECT_EQ(dlg->Model().GetTotalLines(), 0);
}

}  // namespace
}  // namespace velmora
