// Interface layout, the framework's common slots and the three-language strings.
#include <gtest/gtest.h>

#include <cstring>

#include "busmodule/module_base.h"
#include "busmodule/plugin_app.h"

namespace {

const BusStringEntry kStrings[] = {
    {87, "Already the first frame!"}, {88, "zh-CN first frame"}, {89, "zh-TW first frame"},
    {96, "Data Discrepancy"}, // no translations: English for every language
};
CBusPlugInApp g_app("testmod", kStrings, sizeof kStrings / sizeof kStrings[0]);

uint8_t g_settings[24];
void Defaults() { std::memset(g_settings, 0x11, sizeof g_settings); }
const PacketItemRecord kItems[1] = {{4000, 0xFF, "Data", 8, "D", 1, "X", {}}};
BusModuleImage<1> g_image;
BusModuleInterface* Getter() { return &g_image.table.iface; }
const BusModuleSpec kSpec = {"DESC", "SHORT", "internal", "BUS MODULE V4.00.00", kItems, 1,
                             g_settings, static_cast<int>(sizeof g_settings), Defaults, 2, nullptr, nullptr};

} // namespace

TEST(BusModuleLayout, SlotsLieInTheirOrder)
{
    // Slot n at interface word n - 10, the last (DecodeEx) at word 56.
    struct Slot {
        size_t offset;
        int slot;
    } slots[] = {
        {offsetof(BusModuleInterface, SetHostIdentity), 13}, {offsetof(BusModuleInterface, InitBusModule), 14},
        {offsetof(BusModuleInterface, Decode), 17}, {offsetof(BusModuleInterface, ClearResults), 18},
        {offsetof(BusModuleInterface, LoadSettingsBlock2), 22}, {offsetof(BusModuleInterface, GetPacketItemCount), 24},
        {offsetof(BusModuleInterface, IsPacketItemShown), 29}, {offsetof(BusModuleInterface, IsDescribeShown), 34},
        {offsetof(BusModuleInterface, GetMemAddressMode), 41}, {offsetof(BusModuleInterface, FillMemoryKindLists), 46},
        {offsetof(BusModuleInterface, Null51), 51}, {offsetof(BusModuleInterface, ResetTextList), 57},
        {offsetof(BusModuleInterface, ShowModuleView), 61}, {offsetof(BusModuleInterface, GetRadixKindListsEx), 65},
        {offsetof(BusModuleInterface, DecodeEx), 66},
    };
    for (const Slot& s : slots)
        EXPECT_EQ(s.offset, static_cast<size_t>(s.slot - 10) * sizeof(void*)) << s.slot;
    EXPECT_EQ(sizeof(PacketItemRecord), 796u);
}

TEST(BusModuleLayout, PacketItemRecordFromBytes)
{
    // A record laid out by the field table: kind, colour, name at 8, bits at 268,
    // short name at 272, shown at 532, marker at 533.
    uint8_t bytes[796] = {};
    const uint8_t kind[] = {0xA0, 0x0F, 0, 0};        // 4000
    const uint8_t colour[] = {0x00, 0x80, 0xFF, 0x00}; // 0x00FF8000
    std::memcpy(bytes + 0, kind, 4);
    std::memcpy(bytes + 4, colour, 4);
    std::memcpy(bytes + 8, "Data", 5);
    bytes[268] = 8;
    std::memcpy(bytes + 272, "D", 2);
    bytes[532] = 1;
    bytes[533] = 'X';
    PacketItemRecord r;
    std::memcpy(&r, bytes, sizeof r);
    EXPECT_EQ(r.kind, 4000);
    EXPECT_EQ(r.colour, 0x00FF8000u);
    EXPECT_STREQ(r.name, "Data");
    EXPECT_EQ(r.bits, 8);
    EXPECT_STREQ(r.shortName, "D");
    EXPECT_EQ(r.shown, 1);
    EXPECT_EQ(r.marker[0], 'X');
}

TEST(BusModuleBase, CommonSlots)
{
    InitBusModuleTable(g_image.table, kSpec, Getter);
    BusModuleTable& t = g_image.table;
    BusModuleInterface* i = t.GetInterface();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.internalName, "internal");
    EXPECT_STREQ(t.extraText1, "");
    EXPECT_EQ(i->LoadSettingsBlock, i->LoadSettingsBlock2);
    EXPECT_EQ(i->GetSettingsBlock, i->GetSettingsBlock2);
    EXPECT_EQ(i->Null51, nullptr);

    // No host identity yet: InitBusModule refuses.
    ModuleState().hostCode = 0;
    EXPECT_FALSE(BusIsTrue(i->InitBusModule(i, kBusHostGeneration)));
    EXPECT_TRUE(BusIsTrue(i->SetHostIdentity(kBusHostCode, 7)));
    std::memset(g_settings, 0, sizeof g_settings);
    EXPECT_TRUE(BusIsTrue(i->InitBusModule(i, kBusHostGeneration)));
    EXPECT_EQ(g_settings[5], 0x11); // defaults applied

    uint8_t copy[24] = {};
    i->LoadSettingsBlock(copy, 23); // another size: nothing copied
    EXPECT_EQ(copy[0], 0);
    i->LoadSettingsBlock(copy, 24);
    EXPECT_EQ(copy[23], 0x11);

    int32_t kind = 0, colour = 0, bits = 0;
    char name[kPacketItemTextSize] = "junk";
    i->GetPacketItem(5, &kind, &colour, name, &bits); // outside the table: an empty record
    EXPECT_EQ(kind, 0);
    EXPECT_STREQ(name, "");
    EXPECT_TRUE(BusIsTrue(i->GetPacketItemColor(4000, &colour, 0)));
    EXPECT_EQ(colour, 0xFF);

    // Decode with fewer channels than required: false, empty columns published.
    CBPOParamters record;
    BusArray<CBPOSubItem*> channels;
    CBPOSubItem ch;
    channels.Add(&ch);
    record.m_pChannels = &channels;
    record.m_nChannels = 5; // more than the list holds: only one counts
    i->AttachBusRecord(i, &record);
    EXPECT_FALSE(BusIsTrue(i->Decode(i, 0)));
    ASSERT_NE(record.m_pPositions, nullptr);
    EXPECT_EQ(record.m_pPositions->GetSize(), 0);
    EXPECT_EQ(record.GetChannel(1), nullptr);
    record.m_bDecodeRange = true;
    record.m_nRangeStart = 50;
    record.m_nRangeEnd = 70;
    record.m_nUnknownSize = 80;
    record.m_bHasUnknown = true;
    EXPECT_EQ(record.GetDecodeStart(), 80u);
    EXPECT_EQ(record.GetDecodeEnd(), 70u);
}

TEST(BusPlugInApp, StringsByLanguageWithEnglishFallback)
{
    struct Case {
        int language;
        int id;
        const char* text;
    } cases[] = {
        {0, 87, "Already the first frame!"}, {1, 87, "zh-CN first frame"}, {2, 87, "zh-TW first frame"},
        {3, 87, "Already the first frame!"}, {-1, 87, "Already the first frame!"},
        {1, 96, "Data Discrepancy"}, {2, 96, "Data Discrepancy"}, {0, 500, ""},
    };
    CBPOParamters record;
    ModuleState().record = nullptr;
    EXPECT_EQ(LoadStringById(87), "Already the first frame!"); // before any attach: English
    ModuleState().record = &record;
    for (const Case& c : cases) {
        record.m_nLanguage = c.language;
        EXPECT_EQ(LoadStringById(c.id), c.text) << c.language << " " << c.id;
    }
    ModuleState().record = nullptr;
    EXPECT_EQ(CBusPlugInApp::Instance()->GetAppName(), "testmod");
}
