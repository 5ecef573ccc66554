// uartmod: the module table and the slots that are the UART module's own.
#include <cstring>

#include "busmodule/module_base.h"
#include "busmodule/plugin_app.h"
#include "uart_decoder.h"
#include "uart_settings.h"

const CBusPlugInApp* UartApp();

namespace {

BusModuleImage<kUartItemCount> g_image;

// Packet-list options (module memory only; every load starts from these).
struct PacketListItem {
    uint8_t shown;
    uint32_t colour;
};
PacketListItem g_listData{1, 0x33CC33};
PacketListItem g_listParity{1, 0xCC3299};
PacketListItem g_listDescribe{1, 0xFF0505};

constexpr int kDescriptionLow = 44;
constexpr int kDescriptionHigh = 47;

BusModuleInterface* GetInterface() { return &g_image.table.iface; }
PacketItemRecord* Items() { return g_image.items; }

bool IsParityKind(uint16_t kind)
{
    return kind == uart_kind::EvenParity || kind == uart_kind::OddParity || kind == uart_kind::Error0 ||
           kind == uart_kind::Error1;
}

void ResetSettings() { ResetUartSettings(); }

BusTruth UartInitBusModule(BusIface*, int32_t)
{
    const BusModuleState& s = ModuleState();
    if (s.hostCode == 0 || s.modelId == 0)
        return 0;
    ResetUartSettings();
    return 1;
}

int32_t UartAttachBusRecord(BusIface*, CBPOParamters* record)
{
    ModuleState().record = record;
    const UartSettings s = ReadUartSettings(UartSettingsBlock());
    Items()[1].colour = s.startColor;
    Items()[3].colour = s.parityColor;
    Items()[2].colour = s.dataColor;
    Items()[4].colour = s.stopColor;
    return 0;
}

BusTruth RunUartDecode(bool extended)
{
    BusModuleState& st = ModuleState();
    CBPOParamters* record = st.record;
    if (!record)
        return 1;
    uint8_t* block = UartSettingsBlock();
    const int64_t bits = UartDataBitCount(ReadUartSettings(block));
    ApplyUartSettingsToItems(block, Items(), bits);
    st.decodeEnd = record->m_nRecordLength > 0 ? static_cast<uint32_t>(record->m_nRecordLength) : 0;
    DecodeUart(*record, block, st.mainStore, Items(), bits);
    const UartSettings s = ReadUartSettings(block);
    if (s.packetMode == 1)
        BuildUartPackets(st.mainStore, s.idleTime, record->m_dSampleFreq);
    record->SetMainColumns(st.mainStore);
    if (extended) {
        record->SetMainExtraColumns(st.mainStore, false);
        record->SetSecondColumns(st.secondStore, false);
    }
    return 1;
}

BusTruth UartDecode(BusIface*, int32_t) { return RunUartDecode(false); }
BusTruth UartDecodeEx(BusIface*, int32_t) { return RunUartDecode(true); }

int32_t UartPacketItemCount() { return kUartServedItems; }

BusTruth UartIsPacketItemShown(uint16_t kind)
{
    switch (kind) {
    case 0: return g_listDescribe.shown;
    case uart_kind::Unknown: case uart_kind::PacketStart: case uart_kind::PacketGap:
    case uart_kind::Start: case uart_kind::Stop: case uart_kind::PacketEnd: return 0;
    case uart_kind::Data: return g_listData.shown;
    default: return IsParityKind(kind) ? g_listParity.shown : 1;
    }
}

BusTruth UartPacketItemCaption(uint16_t kind, char* out)
{
    if (out && IsParityKind(kind))
        std::strcpy(out, "Parity");
    else if (out && kind == uart_kind::Data)
        std::strcpy(out, "Data");
    return 1;
}

BusTruth UartPacketItemColor(uint16_t kind, int32_t* colour, int32_t direction)
{
    PacketListItem* item = kind == 0 ? &g_listDescribe
                           : IsParityKind(kind) ? &g_listParity
                           : kind == uart_kind::Data ? &g_listData : nullptr;
    if (item && colour) {
        if (direction == 1)
            item->colour = static_cast<uint32_t>(*colour);
        else
            *colour = static_cast<int32_t>(item->colour);
    }
    return 1;
}

BusTruth UartIsPacketStart(uint16_t kind) { return kind == uart_kind::PacketStart; }
BusTruth UartIsPacketEnd(uint16_t kind) { return kind == uart_kind::Unknown || kind == uart_kind::PacketEnd; }
BusTruth UartIsDescribeShown() { return g_listDescribe.shown; }

BusTruth UartItemDescription(uint16_t kind, char* out)
{
    const int id = kind == uart_kind::Error0 ? kDescriptionLow : kind == uart_kind::Error1 ? kDescriptionHigh : 0;
    if (id == 0)
        return 0;
    if (out) {
        const std::string text = UartString(id);
        std::strncpy(out, text.c_str(), kPacketItemTextSize - 1);
        out[kPacketItemTextSize - 1] = 0;
    }
    return 1;
}

CBusCodeQuery* UartDisplayRadix(CBusCodeQuery* query)
{
    if (!query)
        return query;
    const UartSettings s = ReadUartSettings(UartSettingsBlock());
    query->m_bOverride = s.radixActive;
    if (s.radixActive && s.radix >= 0 && s.radix < 4)
        query->m_nCount[s.radix] += 1;
    return query;
}

CBusCodeLists* UartRadixKindLists(CBusCodeLists* lists)
{
    if (!lists)
        return lists;
    const UartSettings s = ReadUartSettings(UartSettingsBlock());
    BusKindArray<uint16_t>* byBase[4] = {&lists->m_list1, &lists->m_list2, &lists->m_list3, &lists->m_list4};
    for (int base = 0; base < 4; ++base) {
        BusKindArray<uint16_t>& list = *byBase[base];
        const bool chosen = s.radixActive && s.radix == base;
        // The host sized the list; the module writes in place and only shortens it.
        if (chosen && list.Size() >= 1) {
            list.m_pFirst[0] = static_cast<uint16_t>(uart_kind::Data);
            list.m_pLast = list.m_pFirst + 1;
        } else if (list.m_pFirst) {
            list.m_pLast = list.m_pFirst;
        }
    }
    return lists;
}

int32_t UartRunSetupWizard(int32_t arg)
{
    uint8_t* b = UartSettingsBlock();
    for (int i = 0; i < 4; ++i)
        b[uart_offset::WizardArg + i] = static_cast<uint8_t>(static_cast<uint32_t>(arg) >> (8 * i));
    return 2; // the setup dialog is not part of this library yet: closed without OK
}

BusSignalList& SignalList() { return ModuleState().signalList; }

const BusModuleSpec kSpec = {
    "UART MODULE V2.13.03(CN01)",
    "UART",
    "uartv10000",
    "UART MODULE V2.13.03",
    g_image.items,
    kUartServedItems,
    UartSettingsBlock(),
    kUartSettingsSize,
    ResetSettings,
    1,
    nullptr,
    nullptr,
};

// Builds the table once, when the library is loaded.
struct TableSetup {
    TableSetup()
    {
        FillUartItems(g_image.items);
        InitUartSettings();
        InitBusModuleTable(g_image.table, kSpec, GetInterface);
        BusModuleInterface& i = g_image.table.iface;
        i.InitBusModule = UartInitBusModule;
        i.AttachBusRecord = UartAttachBusRecord;
        i.Decode = UartDecode;
        i.DecodeEx = UartDecodeEx;
        i.GetPacketItemCount = UartPacketItemCount;
        i.IsPacketItemShown = UartIsPacketItemShown;
        i.GetPacketItemCaption = UartPacketItemCaption;
        i.GetPacketItemColor = UartPacketItemColor;
        i.IsPacketStart = UartIsPacketStart;
        i.IsPacketEnd = UartIsPacketEnd;
        i.IsDescribeShown = UartIsDescribeShown;
        i.GetItemDescription = UartItemDescription;
        i.GetDisplayRadix = UartDisplayRadix;
        i.GetDisplayRadixEx = UartDisplayRadix;
        i.GetRadixKindLists = UartRadixKindLists;
        i.GetRadixKindListsEx = UartRadixKindLists;
        i.RunSetupWizard = UartRunSetupWizard;
        (void)UartApp();
        (void)SignalList;
    }
} g_setup;

} // namespace

// The library's one export: the static module table.
BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule() { return &g_image.table; }
