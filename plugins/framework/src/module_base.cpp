// Common slots of a decoder library's interface block.
#include "busmodule/module_base.h"

#include <cstring>

namespace {

BusModuleState& S() { return ModuleState(); }

const PacketItemRecord* ItemAt(int index)
{
    const BusModuleSpec* desc = S().desc;
    if (!desc || !desc->items || index < 0 || index >= desc->itemCount)
        return nullptr;
    return &desc->items[index];
}

const PacketItemRecord* ItemOfKind(uint16_t kind)
{
    const BusModuleSpec* desc = S().desc;
    for (int i = 0; desc && desc->items && i < desc->itemCount; ++i)
        if (static_cast<uint16_t>(desc->items[i].kind) == kind)
            return &desc->items[i];
    return nullptr;
}

void CopyText(char* out, const char* text)
{
    if (!out)
        return;
    std::strncpy(out, text, kPacketItemTextSize - 1);
    out[kPacketItemTextSize - 1] = 0;
}

BusTruth SetHostIdentity(uint16_t hostCode, uint16_t modelId)
{
    S().hostCode = hostCode;
    S().modelId = modelId;
    return 1;
}

BusTruth InitBusModule(BusIface*, int32_t)
{
    if (S().hostCode == 0)
        return 0;
    if (S().desc && S().desc->resetSettings)
        S().desc->resetSettings();
    return 1;
}

int32_t ShowSetupSheet(BusIface*) { return 0; }

int32_t AttachBusRecord(BusIface*, CBPOParamters* record)
{
    S().record = record;
    if (record && S().desc && S().desc->attach)
        S().desc->attach(*record);
    return 0;
}

// Runs the decoder and publishes the main columns (and, extended, the rest).
BusTruth RunDecode(bool extended)
{
    BusModuleState& s = S();
    s.mainStore.Clear();
    CBPOParamters* record = s.record;
    if (!record)
        return 0;
    bool ok = true;
    if (s.desc && record->GetChannelCount() < s.desc->requiredChannels) {
        ok = false;
    } else if (s.desc && s.desc->decode) {
        s.decodeEnd = record->GetDecodeEnd();
        s.desc->decode(*record, record->GetDecodeStart(), s.decodeEnd);
    }
    record->SetMainColumns(s.mainStore);
    if (extended) {
        record->SetMainExtraColumns(s.mainStore, false);
        record->SetSecondColumns(s.secondStore, false);
    }
    return ok ? 1 : 0;
}

BusTruth Decode(BusIface*, int32_t) { return RunDecode(false); }
BusTruth DecodeEx(BusIface*, int32_t) { return RunDecode(true); }

int32_t ClearResults(BusIface*)
{
    S().mainStore.Clear();
    return 0;
}

void ReservedNoOp() {}

void LoadSettingsBlock(void* buffer, int32_t size)
{
    const BusModuleSpec* desc = S().desc;
    if (buffer && desc && desc->settings && size == desc->settingsSize)
        std::memcpy(buffer, desc->settings, static_cast<size_t>(size));
}

void* GetSettingsBlock(int32_t* size)
{
    const BusModuleSpec* desc = S().desc;
    if (size)
        *size = desc ? desc->settingsSize : 0;
    return desc ? desc->settings : nullptr;
}

int32_t GetPacketItemCount() { return S().desc ? S().desc->itemCount : 0; }

void GetPacketItemEx(int32_t index, int32_t* kind, int32_t* colour, char* name, int32_t* bits, char* shortName, char* flag)
{
    static const PacketItemRecord kEmpty{};
    const PacketItemRecord* item = ItemAt(index);
    if (!item)
        item = &kEmpty;
    if (kind)
        *kind = item->kind;
    if (colour)
        *colour = static_cast<int32_t>(item->colour);
    CopyText(name, item->name);
    if (bits)
        *bits = item->bits;
    CopyText(shortName, item->shortName);
    if (flag)
        *flag = static_cast<char>(item->shown);
}

void GetPacketItem(int32_t index, int32_t* kind, int32_t* colour, char* name, int32_t* bits)
{
    GetPacketItemEx(index, kind, colour, name, bits, nullptr, nullptr);
}

int32_t Zero() { return 0; }
BusTruth False() { return 0; }
BusTruth KindFalse(uint16_t) { return 0; }
BusTruth KindTrue(uint16_t) { return 1; }
int32_t IntArgZero(int32_t) { return 0; }
BusTruth IntKindFalse(int32_t) { return 0; }
int32_t RequiredChannels() { return S().desc ? S().desc->requiredChannels : 0; }

BusTruth Caption(uint16_t kind, char* out)
{
    if (const PacketItemRecord* item = ItemOfKind(kind))
        CopyText(out, item->name);
    return 1;
}

BusTruth ItemColour(uint16_t kind, int32_t* colour, int32_t direction)
{
    const PacketItemRecord* item = ItemOfKind(kind);
    if (direction == 0 && item && colour)
        *colour = static_cast<int32_t>(item->colour);
    return 1;
}

BusTruth NoDescription(uint16_t, char*) { return 0; }
CMemKindLists* KindListsAsIs(CMemKindLists* lists) { return lists; }
intptr_t PassThrough(intptr_t x) { return x; }
CBusCodeQuery* RadixAsIs(CBusCodeQuery* query) { return query; }
CBusCodeLists* RadixListsAsIs(CBusCodeLists* lists) { return lists; }
int32_t NoExchange(void*) { return 0; }
CBusItemList* NoExtraList() { return nullptr; }

DecodedTextList* ResetTextList()
{
    S().texts.RemoveAll();
    return &S().texts;
}

} // namespace

BusModuleState& ModuleState()
{
    static BusModuleState state;
    return state;
}

void InitBusModuleTable(BusModuleTable& t, const BusModuleSpec& desc, BusModuleInterface* (*getter)())
{
    S().desc = &desc;
    t.version = kBusModuleTableVersion;
    t.description = desc.description;
    t.shortName = desc.shortName;
    t.internalName = desc.internalName;
    t.reserved10 = t.reserved14 = t.reserved18 = 0;
    t.extraText1 = "";
    t.extraText2 = "";
    t.GetInterface = getter;
    t.reserved10C = 0;

    BusModuleInterface& i = t.iface;
    i.identification = desc.identification ? desc.identification : "";
    i.hwndMain = nullptr;
    i.hInstance = nullptr;
    i.SetHostIdentity = SetHostIdentity;
    i.InitBusModule = InitBusModule;
    i.ShowSetupSheet = ShowSetupSheet;
    i.AttachBusRecord = AttachBusRecord;
    i.Decode = Decode;
    i.ClearResults = ClearResults;
    i.ReservedNoOp = ReservedNoOp;
    i.LoadSettingsBlock = LoadSettingsBlock;
    i.GetSettingsBlock = GetSettingsBlock;
    i.LoadSettingsBlock2 = LoadSettingsBlock;
    i.GetSettingsBlock2 = GetSettingsBlock;
    i.GetPacketItemCount = GetPacketItemCount;
    i.GetPacketItem = GetPacketItem;
    i.Reserved26 = Zero;
    i.Reserved27 = Zero;
    i.GetRequiredChannelCount = RequiredChannels;
    i.IsPacketItemShown = KindTrue;
    i.GetPacketItemCaption = Caption;
    i.GetPacketItemColor = ItemColour;
    i.IsPacketStart = KindFalse;
    i.IsPacketEnd = KindFalse;
    i.IsDescribeShown = False;
    i.GetItemDescription = NoDescription;
    i.GetMemStartKind = Zero;
    i.GetMemAddressKind = Zero;
    i.GetMemReadKind = Zero;
    i.GetMemWriteKind = Zero;
    i.GetMemDataKind = Zero;
    i.GetMemAddressMode = IntArgZero;
    i.IsDataKind = IntKindFalse;
    i.GetListColumnCount = IntArgZero;
    i.SupportsMemoryAnalysis = False;
    i.SupportsMemoryKindLists = False;
    i.FillMemoryKindLists = KindListsAsIs;
    i.ReservedPassThrough = PassThrough;
    i.Reserved48 = Zero;
    i.GetDisplayRadix = RadixAsIs;
    i.GetRadixKindLists = RadixListsAsIs;
    i.Null51 = nullptr;
    i.RunSetupWizard = IntArgZero;
    i.ExchangeSignalList = NoExchange;
    i.Reserved54 = Zero;
    i.Reserved55 = Zero;
    i.GetExtraResultList = NoExtraList;
    i.ResetTextList = ResetTextList;
    i.GetPacketItemEx = GetPacketItemEx;
    i.ReservedQuery = Zero;
    i.HasModuleView = False;
    i.ShowModuleView = Zero;
    i.ReservedFlag = Zero;
    i.ReservedQueryEx = Zero;
    i.GetDisplayRadixEx = RadixAsIs;
    i.GetRadixKindListsEx = RadixListsAsIs;
    i.DecodeEx = DecodeEx;
}

int AddBusRecord(uint32_t position, int64_t data, int16_t kind, uint32_t colour)
{
    BusModuleState& s = S();
    s.mainStore.Add(position < s.decodeEnd ? position : s.decodeEnd, data, kind, colour);
    return 0;
}

int AddBusRecordText(uint32_t position, int64_t data, int16_t kind, uint32_t colour,
                     int16_t a, int16_t b, const char* text)
{
    BusModuleState& s = S();
    const uint32_t length = (s.record && s.record->m_nRecordLength > 0) ? static_cast<uint32_t>(s.record->m_nRecordLength) : 0;
    const int index = s.texts.AddText(text);
    s.mainStore.AddEx(position < length ? position : length, data, kind, colour, a, b, static_cast<uint32_t>(index));
    return 0;
}
