// An outside program against libbuscore: reads a channel and a store, decodes nothing.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <vector>

#include "busmodule/bus_data_array.h"
#include "busmodule/bus_module.h"

TEST(Buscore, ReadsAChannelThroughTheExportedClasses)
{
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

TEST(Buscore, ExportsTheThreeClassesAndNothingElse)
{
    void* h = dlopen(BUSCORE_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(h, nullptr) << dlerror();
    const char* exported[] = {
        "_ZNK11CBPOSubItem11GetAryCountEv",          // CBPOSubItem::GetAryCount
        "_ZNK11CBPOSubItem10GetPreDataEiRb",         // CBPOSubItem::GetPreData
        "_ZNK11CBPOSubItem12GetFirstDataEjRiRbRj",   // CBPOSubItem::GetFirstData
        "_ZNK11CBPOSubItem11GetPosByPosEj",          // CBPOSubItem::GetPosByPos
        "_ZNK13CBPOParamters13GetUnknowSizeEv",      // CBPOParamters::GetUnknowSize
        "_ZN13CBPOParamters9FreeArrayEv",            // CBPOParamters::FreeArray
        "_ZN13CBusDataArray3AddEjlsj",               // CBusDataArray::Add
        "_ZNK13CBusDataArray14GetBusAryByPosEj",     // CBusDataArray::GetBusAryByPos
        "_ZNK13CBusDataArray16GetBusPosArySizeEv",   // the four size getters
        "_ZNK13CBusDataArray17GetBusDataArySizeEv",
        "_ZNK13CBusDataArray17GetBusFlagArySizeEv",
        "_ZNK13CBusDataArray16GetBusClrArySizeEv",
        "_ZNK13CBusDataArray11GetAryCountEv",
        "_ZNK13CBusDataArray8OverflowEv",            // private members belong to the declaration
        "_ZTV11CBPOSubItem", "_ZTV13CBPOParamters", "_ZTV13CBusDataArray",
    };
    for (const char* name : exported)
        EXPECT_NE(dlsym(h, name), nullptr) << name;
    // GetAryCount is GetBusPosArySize under a second name.
    EXPECT_EQ(dlsym(h, "_ZNK13CBusDataArray11GetAryCountEv"), dlsym(h, "_ZNK13CBusDataArray16GetBusPosArySizeEv"));
    // The rest of the framework stays inside.
    const char* hidden[] = {
        "_Z16FieldKindClassOfi",                     // FieldKindClassOf
        "_ZN15DecodedTextList7AddTextEPKc",          // DecodedTextList::AddText
        "_ZN9BusModule12AddBusRecordEllsj",          // BusModule::AddBusRecord
        "_Z19FormatFrequencyTextB5cxx11d",           // FormatFrequencyText
        "BusCoreVersion",
    };
    for (const char* name : hidden)
        EXPECT_EQ(dlsym(h, name), nullptr) << name;
    dlclose(h);
}
