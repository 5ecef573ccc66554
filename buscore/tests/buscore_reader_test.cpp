// An outside program against libbuscore: reads a channel and a store, decodes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "busmodule/bus_data_array.h"
#include "busmodule/bus_module.h"

extern "C" int BusCoreVersion();

TEST(Buscore, ReadsAChannelThroughTheExportedClasses)
{
    EXPECT_EQ(BusCoreVersion(), 40000);
    const std::vector<uint32_t> t = {10, 20, 30};
    CBPOSubItem channel;
    channel.SetTransitions(t.data(), 3);
    channel.m_nEnd = 100;
    int index = 0;
    bool level = true;
    uint32_t length = 0;
    EXPECT_EQ(channel.GetFirstData(25, index, level, length), 5u);
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(level);
    EXPECT_EQ(channel.GetPerSignal(35), 1); // interval 2: high
    EXPECT_EQ(channel.GetEdgeType(20), 1); // falling into interval 1
    EXPECT_EQ(channel.GetEdgeType(30), 0);

    CBPOParamters record;
    record.m_bHasUnknown = true;
    record.m_nUnknownSize = 12;
    EXPECT_EQ(record.GetUnknowSize(), 12);
    CBusDataArray store;
    record.SetMainColumns(store);
    store.Add(100, 1, 4000, 0);
    EXPECT_EQ(record.m_pPositions->GetSize(), 1);
    record.FreeArray();
    EXPECT_EQ(record.m_pPositions, nullptr);
    EXPECT_EQ(store.GetAryCount(), 1); // the columns are left alone
}
