// The packet list's layout walk, line table and synch with recording waveform views.
#include <gtest/gtest.h>

#include "fake_packet_source.h"
#include "packet_list_model.h"

namespace velmora {
namespace {

using namespace testing_packets;

// Packets of one start record (kind 10) and `data` data records (kind 11), every 100 samples.
struct LayoutFixture : ::testing::Test {
    FakePacketSource doc;
    FakePacketBus bus;
    CPacketListModel model;
    RecordingWaveView view;

    void Build(int packets, int data, bool plain = false)
    {
        bus = FakePacketBus();
        bus.recordLength = doc.recordLength = static_cast<uint32_t>(packets * 100);
        doc.bars[4] = doc.recordLength;
        if (plain) {
            FillSteps(bus, 10, bus.recordLength);
            doc.settings.packetLength = 100;
        } else {
            bus.protocol = true;
            bus.starts = {10};
            bus.dataKinds = {11};
            for (int p = 0; p < packets; ++p) {
                bus.records.push_back({static_cast<uint32_t>(p * 100), 0, 10});
                for (int d = 0; d < data; ++d)
                    bus.records.push_back({static_cast<uint32_t>(p * 100 + 1 + d), 0x10 + d, 11});
            }
        }
        doc.buses = {&bus};
        doc.views = {&view};
        model.SetDocument(&doc);
        model.BuildPackets();
    }
    std::vector<PacketCellPlace> Cells(int row)
    {
        std::vector<PacketCellPlace> out;
        model.WalkRow(row, 0, [&](const PacketCellPlace& c) { out.push_back(c); });
        return out;
    }
};

TEST_F(LayoutFixture, NarrowClientWrapsEveryCell)
{
    Build(1, 0, true);  // a plain row: ten data cells and a length cell
    model.SetClientSize(20, 400);
    model.Relayout();
    // Fixed cells on line 0, each data cell on its own line, then the length cell.
    EXPECT_EQ(model.GetTotalLines(), 1 + 10 + 1);
    const auto cells = Cells(0);
    EXPECT_EQ(cells[3].line, 1);
    EXPECT_EQ(cells[3].x, CPacketListModel::kContinuationX);
    EXPECT_EQ(cells.back().kind, PacketCellPlace::Length);
    EXPECT_EQ(model.LineTable().back(), std::make_pair(-1, -1));
    EXPECT_EQ(model.LineTable()[0], std::make_pair(0, -1));  // the line ends before field 0
}

TEST_F(LayoutFixture, FirstCellAtFourAndContinuationAtFifty)
{
    Build(2, 12);
    model.SetClientSize(300, 400);
    model.Relayout();
    const auto cells = Cells(0);
    EXPECT_EQ(cells[0].x, 4);
    // Fixed cells, gap of 3, then the fields; the first field past 280 opens a line at 50.
    const int fixedEnd = 4 + cells[0].width + cells[1].width + cells[2].width + 3;
    EXPECT_EQ(cells[3].x, fixedEnd);
    int wraps = 0;
    for (size_t i = 4; i < cells.size(); ++i)
        if (cells[i].line != cells[i - 1].line) {
            ++wraps;
            EXPECT_EQ(cells[i].x, 50);
            EXPECT_GT(cells[i - 1].x + cells[i - 1].width + cells[i].width, 280);
        }
    EXPECT_GT(wraps, 0);
    EXPECT_EQ(model.GetTotalLines(), 2 * (1 + wraps));
    // One table entry per line: first and last positions of the cells on it.
    ASSERT_EQ(static_cast<int>(model.LineTable().size()), model.GetTotalLines());
    EXPECT_EQ(model.LineTable()[0].first, 0);
    EXPECT_EQ(model.LineTable()[1].first, cells[3].field->GetPosition() + 0 * 0 + [&] {
        for (const auto& c : cells)
            if (c.line == 1)
                return c.field->GetPosition() - cells[3].field->GetPosition();
        return -1000;
    }());
    int row = 0, where = 0;
    ASSERT_TRUE(model.FindLineStart(1, row, where));
    EXPECT_EQ(row, 0);
    EXPECT_GT(where, 0);
    ASSERT_TRUE(model.FindLineStart(model.GetTotalLines() / 2, row, where));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(where, -1);
    EXPECT_FALSE(model.FindLineStart(model.GetTotalLines(), row, where));
}

TEST_F(LayoutFixture, DataRunPlacesCountAcrossWraps)
{
    Build(1, 12);
    model.SetClientSize(300, 400);
    model.Relayout();
    int place = 0;
    for (const auto& c : Cells(0))
        if (c.field && c.field->GetFlag()) {
            EXPECT_EQ(c.runPlace, ++place);
        }
    EXPECT_EQ(place, 12);
}

TEST_F(LayoutFixture, LengthCellOnItsOwnLine)
{
    Build(1, 0, true);
    // Wide enough for the ten data cells but not for the length cell after them.
    int dataEnd = 0;
    model.SetClientSize(100000, 400);
    model.Relayout();
    for (const auto& c : Cells(0))
        if (c.kind == PacketCellPlace::Field)
            dataEnd = c.x + c.width;
    const int lengthWidth = model.ShownRows().GetRow(0)->m_length.m_nWidth;
    model.SetClientSize(dataEnd + 3 + lengthWidth - 1, 400);
    model.Relayout();
    if (dataEnd + 20 > model.GetClientWidth())
        GTEST_SKIP() << "the data cells wrap at this width";
    ASSERT_EQ(model.GetTotalLines(), 2);
    EXPECT_EQ(model.LineTable()[1], std::make_pair(-1, -1));
    int row = 0, where = 0;
    ASSERT_TRUE(model.FindLineStart(1, row, where));
    EXPECT_EQ(where, -2);
    // Synchronising to that line does nothing: the waveform is not moved.
    model.m_bSyncOn = true;
    model.m_nFirstVisible = 1;
    model.WaveFollowList();
    EXPECT_TRUE(view.centres.empty());
}

TEST_F(LayoutFixture, WaveFollowsListByMode)
{
    Build(40, 1);  // one line per packet, first positions 0, 100, 200...
    model.SetClientSize(2000, 10 * 38);
    model.Relayout();
    ASSERT_EQ(model.GetTotalLines(), 40);
    model.m_nFirstVisible = 3;
    model.WaveFollowList();
    EXPECT_TRUE(view.centres.empty());  // synch off
    model.m_bSyncOn = true;
    struct Case {
        bool top, middle;
        double centre;
    } cases[] = {{true, true, 300}, {true, false, 300 + 100}, {false, true, 800}, {false, false, 800 + 100}};
    for (const Case& c : cases) {
        model.m_bListTop = c.top;
        model.m_bWaveMiddle = c.middle;
        view.centres.clear();
        model.WaveFollowList();
        ASSERT_EQ(view.centres.size(), 1u);
        EXPECT_EQ(view.centres[0], c.centre) << model.GetSyncMode();
    }
}

TEST_F(LayoutFixture, ListFollowsWave)
{
    Build(40, 1);
    model.SetClientSize(2000, 10 * 38);
    model.Relayout();
    model.m_bSyncOn = true;
    // Mode 0: the line of the position comes to the top.
    EXPECT_TRUE(model.SyncToPosition(1250));
    EXPECT_EQ(model.m_nFirstVisible, 12);
    EXPECT_FALSE(model.SyncToPosition(1260));  // unchanged
    // Mode 3: p minus half a screen, centred in the list.
    model.m_bListTop = false;
    model.m_bWaveMiddle = false;
    view.half = 500;
    EXPECT_TRUE(model.SyncToPosition(2550));
    EXPECT_EQ(model.m_nFirstVisible, 20 - 5);
    // Past the last packet: the last line; before the first: line 0.
    model.m_bListTop = true;
    model.m_bWaveMiddle = true;
    model.SyncToPosition(100000);
    EXPECT_EQ(model.m_nFirstVisible, 39);
    model.ShowPosition(-5);
    EXPECT_EQ(model.m_nFirstVisible, 0);
    EXPECT_EQ(model.GetMiddleLine(38), 39);
}

}  // namespace
}  // namespace velmora
