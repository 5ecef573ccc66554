// A small decoder library for the host's tests. TEST_MODULE_VARIANT picks:
// 0 good module, 1 same internal name as 0, 2 empty description,
// 3 another version word, 4 no export, 5 null table, 6 a module of its own
// names that needs three channels.
#include <cstdio>
#include <cstring>
#include <new>

#include "busmodule/module_base.h"
#include "test_module_control.h"

#ifndef TEST_MODULE_VARIANT
#define TEST_MODULE_VARIANT 0
#endif

namespace {

TestModuleControl g_control;

// Slot names as the log shows them.
const char* SlotName(int slot)
{
    switch (slot) {
    case 13: return "SetHostIdentity";
    case 14: return "InitBusModule";
    case 16: return "AttachBusRecord";
    case 17: return "Decode";
    case 18: return "ClearResults";
    case 21: return "GetSettingsBlock";
    case 24: return "GetPacketItemCount";
    case 25: return "GetPacketItem";
    case 49: return "GetDisplayRadix";
    case 50: return "GetRadixKindLists";
    case 56: return "GetExtraResultList";
    case 57: return "ResetTextList";
    case 66: return "DecodeEx";
    default: return nullptr;
    }
}

void Log(int slot)
{
    if (!g_control.logging)
        return;
    char other[8];
    const char* name = SlotName(slot);
    if (!name) {
        std::snprintf(other, sizeof other, "%d", slot);
        name = other;
    }
    std::strncat(g_control.log, name, sizeof g_control.log - std::strlen(g_control.log) - 2);
    std::strncat(g_control.log, ";", sizeof g_control.log - std::strlen(g_control.log) - 1);
}

// Settings: a marker word, the edge to record (0 rising, 1 falling), spare bytes.
enum Field { Marker, Edge, Spare, kFields };
constexpr SettingField kFieldTable[kFields] = {
    NumberField(0, SettingType::U32, 0xA5A5A5A5u), RangeField(4, SettingType::I32, 0, 0, 1),
    NumberField(8, SettingType::U32, 0)};
constexpr SettingsCodec kCodec{kFieldTable, 16};
static_assert(SettingsTableFits(kFieldTable, 16));

#if TEST_MODULE_VARIANT == 6
constexpr BusModuleIdentity kIdentity = {
    "threemod", "THREE WIRE MODULE V1.00.00(CN01)", "THREE", "threev10000", 16, 2, 3, 0, false, false,
    DescribeAnswer::ByPage, false};
#else
constexpr BusModuleIdentity kIdentity = {
    "testmod", TEST_MODULE_VARIANT == 1 ? "TEST MODULE DUPLICATE" : TEST_MODULE_VARIANT == 2 ? "" : "TEST MODULE V1.00.00(CN01)",
    "TEST", "testv10000", 16, 2, 1, 0, false, false, DescribeAnswer::ByPage, false};
#endif
constexpr PacketItemRow kRows[] = {{4000, "Data", "D", 0x00FF00, 8}, {1, "Unknown", "U", 0x0000FF, 0}};

// One data record per edge of the chosen kind on channel 0, then an idle record past the end.
class TestModule : public BusModuleStorage<2, 16>, public BusModuleOf<TestModule> {
public:
    TestModule()
        : BusModuleOf({&kIdentity, "BUS MODULE V4.00.00", image.items, 2, settingsBlock, &kCodec, {}}, image.table)
    {
        FillPacketItems(kRows, image.items);
        kCodec.Reset(settingsBlock);
        if (TEST_MODULE_VARIANT == 3)
            image.table.version = 39000;
        SetSlotObserver(Log);
    }
    BusTruth SetHostIdentity(uint16_t code, uint16_t model) override
    {
        g_control.hostCode = code;
        g_control.modelId = model;
        return BusModule::SetHostIdentity(code, model);
    }
    BusTruth InitBusModule(int32_t generation) override
    {
        g_control.generation = generation;
        ++g_control.inits;
        // Only the low byte counts: 0x100 is false.
        return BusIsTrue(BusModule::InitBusModule(generation)) && g_control.initAnswer ? 1 : 0x100;
    }
    int32_t AttachBusRecord(CBPOParamters* record) override
    {
        if (g_control.throwOnAttach && record)
            throw std::bad_alloc();
        return BusModule::AttachBusRecord(record);
    }

protected:
    void DecodeRecord(CBPOParamters& record) override
    {
        const CBPOSubItem* ch = record.GetChannel(0);
        const int edge = static_cast<int>(kCodec.IntOrDefault(settingsBlock, Edge));
        for (int i = 0; i < ch->GetAryCount(); ++i) {
            const uint32_t p = ch->GetPosByAryIndex(i);
            if (p < DecodeEnd() && ch->GetEdgeType(p) == edge)
                AddBusRecordText(p, i, 4000, 0x00FF00, 1, 2, "edge");
        }
        AddBusRecord(static_cast<int64_t>(DecodeEnd()) + 100, 0, 1, 0x0000FF); // clipped to the decode end
        if (g_control.failGrowth)
            MainStore().m_positions.Reserve(int64_t{1} << 40);
    }
};

} // namespace

BUS_MODULE_EXPORT TestModuleControl* TestModuleGetControl()
{
    return &g_control;
}

#if TEST_MODULE_VARIANT == 4
BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModuleOther()
{
    return &TestModule::Instance().Table();
}
#elif TEST_MODULE_VARIANT == 5
BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return nullptr;
}
#else
BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &TestModule::Instance().Table();
}
#endif
