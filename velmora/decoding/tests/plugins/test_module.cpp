// A small decoder library for the host's tests. TEST_MODULE_VARIANT picks:
// 0 good module, 1 same internal name as 0, 2 empty description,
// 3 another version word, 4 no export, 5 null table.
#include <cstring>

#include "busmodule/module_base.h"
#include "test_module_control.h"

#ifndef TEST_MODULE_VARIANT
#define TEST_MODULE_VARIANT 0
#endif

namespace {

TestModuleControl g_control;

void Log(const char* slot)
{
    std::strncat(g_control.log, slot, sizeof g_control.log - std::strlen(g_control.log) - 2);
    std::strncat(g_control.log, ";", sizeof g_control.log - std::strlen(g_control.log) - 1);
}

struct Settings {
    uint32_t marker;
    uint8_t bytes[12];
};
Settings g_settings;

void ResetSettings()
{
    g_settings = Settings{0xA5A5A5A5u, {}};
}

// One data record per rising edge of channel 0, then an idle record at the end.
void DecodeRisingEdges(const CBPOParamters& record, uint32_t start, uint32_t end)
{
    const CBPOSubItem* ch = record.GetChannel(0);
    if (!ch)
        return;
    for (int i = 0; i < ch->GetAryCount(); ++i) {
        const uint32_t p = ch->GetPosByAryIndex(i);
        if (p >= start && p < end && ch->RaisingEdge(p))
            AddBusRecordText(p, i, 4000, 0x00FF00, 1, 2, "edge");
    }
    AddBusRecord(end + 100, 0, 1, 0x0000FF); // clipped to the decode end
}

PacketItemRecord MakeItem(int kind, uint32_t colour, const char* name, int bits)
{
    PacketItemRecord r{};
    r.kind = kind;
    r.colour = colour;
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.bits = bits;
    r.shown = 1;
    r.marker[0] = 'X';
    return r;
}

BusModuleImage<2> g_image;

BusModuleInterface* GetInterface()
{
    return &g_image.table.iface;
}

const char* kDescription = TEST_MODULE_VARIANT == 1 ? "TEST MODULE DUPLICATE"
                         : TEST_MODULE_VARIANT == 2 ? ""
                                                    : "TEST MODULE V1.00.00(CN01)";

const BusModuleSpec kSpec = {
    kDescription, "TEST", "testv10000", "BUS MODULE V4.00.00",
    g_image.items, 2, &g_settings, static_cast<int>(sizeof(Settings)), ResetSettings, 1,
    DecodeRisingEdges, nullptr,
};

InitBusModuleFn g_baseInit;
SetHostIdentityFn g_baseIdentity;
AttachBusRecordFn g_baseAttach;
DecodeFn g_baseDecodeEx;

BusTruth LoggedIdentity(uint16_t code, uint16_t model)
{
    Log("SetHostIdentity");
    g_control.hostCode = code;
    g_control.modelId = model;
    return g_baseIdentity(code, model);
}

BusTruth LoggedInit(BusIface* iface, int32_t generation)
{
    Log("InitBusModule");
    g_control.generation = generation;
    const BusTruth r = g_baseInit(iface, generation);
    // Only the low byte counts: 0x100 is false.
    return BusIsTrue(r) && g_control.initAnswer ? 1 : 0x100;
}

int32_t LoggedAttach(BusIface* iface, CBPOParamters* record)
{
    Log("AttachBusRecord");
    return g_baseAttach(iface, record);
}

BusTruth LoggedDecodeEx(BusIface* iface, int32_t zero)
{
    Log("DecodeEx");
    return g_baseDecodeEx(iface, zero);
}

struct Setup {
    Setup()
    {
        g_image.items[0] = MakeItem(4000, 0x00FF00, "Data", 8);
        g_image.items[1] = MakeItem(1, 0x0000FF, "Unknown", 0);
        InitBusModuleTable(g_image.table, kSpec, GetInterface);
        if (TEST_MODULE_VARIANT == 3)
            g_image.table.version = 39000;
        BusModuleInterface& i = g_image.table.iface;
        g_baseIdentity = i.SetHostIdentity;
        g_baseInit = i.InitBusModule;
        g_baseAttach = i.AttachBusRecord;
        g_baseDecodeEx = i.DecodeEx;
        i.SetHostIdentity = LoggedIdentity;
        i.InitBusModule = LoggedInit;
        i.AttachBusRecord = LoggedAttach;
        i.DecodeEx = LoggedDecodeEx;
        ResetSettings();
    }
} g_setup;

} // namespace

BUS_MODULE_EXPORT TestModuleControl* TestModuleGetControl()
{
    return &g_control;
}

#if TEST_MODULE_VARIANT == 4
BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModuleOther()
{
    return &g_image.table;
}
#elif TEST_MODULE_VARIANT == 5
BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return nullptr;
}
#else
BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &g_image.table;
}
#endif
