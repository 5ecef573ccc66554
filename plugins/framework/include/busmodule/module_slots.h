// The slot functions of one module object: plain functions, one set per
// module, each forwarding to the module's handler. Included by module_base.h.
#pragma once

namespace busmodule_detail {
inline void ReservedNoOp() {}
// Shared by the reserved slots that take no arguments and answer an int32_t; the function is
// assigned to them directly, so their signatures must match it exactly.
inline int32_t Zero() { return 0; }
inline intptr_t PassThrough(intptr_t x) { return x; }
} // namespace busmodule_detail

// Get is a template argument, so the lambdas need no capture and convert to plain function
// pointers, and each module gets its own set. Installing only stores pointers; Get runs later, on
// each slot call. A typical slot first passes its number to Observe, then calls the handler; the
// comma operator fixes that order and returns the handler's result.
template <BusModule& (*Get)()>
void InstallBusSlots(BusModuleTable& table)
{
    using namespace busmodule_detail;
    // The one forwarding entry that lies outside the interface block; it reports nothing to
    // Observe.
    table.GetInterface = [] { return &Get().Interface(); };
    BusModuleInterface& i = table.iface;
    i.SetHostIdentity = [](uint16_t code, uint16_t model) { return Get().Observe(13), Get().SetHostIdentity(code, model); };
    // The BusIface pointer is dropped here and in the other slots that receive one, since Get
    // already names the module object.
    i.InitBusModule = [](BusIface*, int32_t g) { return Get().Observe(14), Get().InitBusModule(g); };
    i.ShowSetupSheet = [](BusIface*) { return Get().Observe(15), Get().ShowSetupSheet(); };
    i.AttachBusRecord = [](BusIface*, CBPOParamters* r) { return Get().Observe(16), Get().AttachBusRecord(r); };
    // Shares DecodeSlot with DecodeEx at the end of the list; the flag tells the two apart, false
    // here and true there. The integer argument is ignored by both.
    i.Decode = [](BusIface*, int32_t) { return Get().Observe(17), Get().DecodeSlot(false); };
    i.ClearResults = [](BusIface*) { return Get().Observe(18), Get().ClearResults(); };
    i.ReservedNoOp = ReservedNoOp;
    i.LoadSettingsBlock = [](void* b, int32_t n) { Get().Observe(20), Get().LoadSettingsBlock(b, n); };
    i.GetSettingsBlock = [](int32_t* n) { return Get().Observe(21), Get().GetSettingsBlock(n); };
    // Copies of the pointers stored just above, so these two lines must stay after them. Calls
    // through the second pair are therefore observed as 20 and 21, the same as the first.
    i.LoadSettingsBlock2 = i.LoadSettingsBlock;
    i.GetSettingsBlock2 = i.GetSettingsBlock;
    i.GetPacketItemCount = [] { return Get().Observe(24), Get().GetPacketItemCount(); };
    i.GetPacketItem = [](int32_t x, int32_t* k, int32_t* c, char* n, int32_t* b) {
        Get().Observe(25), Get().GetPacketItem(x, k, c, n, b);
    };
    i.Reserved26 = Zero;
    i.Reserved27 = Zero;
    // Answered straight from the module's identity row, with no handler of its own, so changing
    // the table changes this answer.
    i.GetRequiredChannelCount = [] { return Get().Observe(28), Get().Identity().requiredChannels; };
    i.IsPacketItemShown = [](uint16_t k) { return Get().Observe(29), Get().IsPacketItemShown(k); };
    i.GetPacketItemCaption = [](uint16_t k, char* o) { return Get().Observe(30), Get().GetPacketItemCaption(k, o); };
    i.GetPacketItemColor = [](uint16_t k, int32_t* c, int32_t d) { return Get().Observe(31), Get().GetPacketItemColor(k, c, d); };
    i.IsPacketStart = [](uint16_t k) { return Get().Observe(32), Get().IsPacketStart(k); };
    i.IsPacketEnd = [](uint16_t k) { return Get().Observe(33), Get().IsPacketEnd(k); };
    i.IsDescribeShown = [] { return Get().Observe(34), Get().IsDescribeShown(); };
    i.GetItemDescription = [](uint16_t k, char* o) { return Get().Observe(35), Get().GetItemDescription(k, o); };
    // The five memory kind slots share one handler and differ only in the index: 0 start, 1
    // address, 2 read, 3 write, 4 data. A module's GetMemKind has to keep to this order.
    i.GetMemStartKind = [] { return Get().Observe(36), Get().GetMemKind(0); };
    i.GetMemAddressKind = [] { return Get().Observe(37), Get().GetMemKind(1); };
    i.GetMemReadKind = [] { return Get().Observe(38), Get().GetMemKind(2); };
    i.GetMemWriteKind = [] { return Get().Observe(39), Get().GetMemKind(3); };
    i.GetMemDataKind = [] { return Get().Observe(40), Get().GetMemKind(4); };
    i.GetMemAddressMode = [](int32_t a) { return Get().Observe(41), Get().GetMemAddressMode(a); };
    i.IsDataKind = [](int32_t k) { return Get().Observe(42), Get().IsDataKind(k); };
    // The argument is ignored, so the same listButtons value comes back whichever list is asked
    // about.
    i.GetListColumnCount = [](int32_t) { return Get().Observe(43), Get().Identity().listButtons; };
    i.SupportsMemoryAnalysis = [] { return Get().Observe(44), BusTruth{Get().Identity().memoryAnalysis}; };
    i.SupportsMemoryKindLists = [] { return Get().Observe(45), BusTruth{Get().Identity().memoryKindLists}; };
    i.FillMemoryKindLists = [](CMemKindLists* l) { return Get().Observe(46), Get().FillMemoryKindLists(l); };
    i.ReservedPassThrough = PassThrough;
    i.Reserved48 = Zero;
    // The plain and Ex radix slots reach the same handlers, with false here and true in the Ex
    // pair below.
    i.GetDisplayRadix = [](CBusCodeQuery* q) { return Get().Observe(49), Get().GetDisplayRadix(q, false); };
    i.GetRadixKindLists = [](CBusCodeLists* l) { return Get().Observe(50), Get().GetRadixKindLists(l, false); };
    // This slot holds no function, unlike the reserved ones that answer zero, so a caller must
    // test it before calling.
    i.Null51 = nullptr;
    i.RunSetupWizard = [](int32_t a) { return Get().Observe(52), Get().RunSetupWizard(a); };
    i.ExchangeSignalList = [](BusSignalExchange* o) { return Get().Observe(53), Get().ExchangeSignalList(o); };
    i.Reserved54 = Zero;
    i.Reserved55 = Zero;
    i.GetExtraResultList = [] { return Get().Observe(56), Get().GetExtraResultList(); };
    i.ResetTextList = [] { return Get().Observe(57), Get().ResetTextList(); };
    i.GetPacketItemEx = [](int32_t x, int32_t* k, int32_t* c, char* n, int32_t* b, char* s, char* f) {
        Get().Observe(58), Get().GetPacketItemEx(x, k, c, n, b, s, f);
    };
    i.ReservedQuery = Zero;
    i.HasModuleView = [] { return Get().Observe(60), BusTruth{Get().Identity().moduleView}; };
    i.ShowModuleView = [] { return Get().Observe(61), Get().ShowModuleView(); };
    i.ReservedFlag = [] { return Get().Observe(62), Get().ReservedFlag(); };
    i.ReservedQueryEx = Zero;
    i.GetDisplayRadixEx = [](CBusCodeQuery* q) { return Get().Observe(64), Get().GetDisplayRadix(q, true); };
    i.GetRadixKindListsEx = [](CBusCodeLists* l) { return Get().Observe(65), Get().GetRadixKindLists(l, true); };
    i.DecodeEx = [](BusIface*, int32_t) { return Get().Observe(66), Get().DecodeSlot(true); };
}
