// The bus-module interface: the contract between Velmora and every decoder
// library. Host, framework and buscore all build from this one header.
//
// Conventions of the boundary: plain C-callable slots; a truth result is read
// from the low byte of the 32-bit result (BusIsTrue); texts are 8-bit ANSI and
// zero-terminated; each side frees only memory it allocated. Pointers are
// native; fields keep their order and widths.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "busmodule/bus_array.h"

// ---------------------------------------------------------------- constants

inline constexpr uint32_t kBusModuleTableVersion = 40000;   // every module of the system
inline constexpr uint32_t kBusTableWithTextList = 40000;    // from here: DecodeEx, columns A-D, text list
inline constexpr uint32_t kBusTableWithViewList = 50000;    // from here: the slot at interface word 66+10
inline constexpr uint16_t kBusHostCode = 3090;              // passed to SetHostIdentity
inline constexpr int32_t kBusHostGeneration = 10100;        // passed to InitBusModule
inline constexpr char kBusModuleExport[] = "QDLAGetBusModule";
inline constexpr int kPacketItemTextSize = 260;             // name, short name and marker fields
inline constexpr int kDecodedTextSize = 128;                // text of a DecodedTextList item

// A slot's truth result: only the low byte counts.
using BusTruth = uint32_t;
inline constexpr bool BusIsTrue(BusTruth r) { return (r & 0xFFu) != 0; }

// ---------------------------------------------------------------- field kinds

// The 16-bit code of a decoded record, the key of a PacketItemRecord.
using FieldKind = uint16_t;

// How the host's displays show a record, by the range its kind lies in.
enum class FieldKindClass {
    DescriptionColour, // 0
    Idle,              // 1, "Unknown"
    Event,             // 3000-3998: name, no value
    Value,             // 4000-4998: value in the display radix
    NamedText,         // 5000-5298: name and text
    Text,              // 5300-5598: text alone
    ValueWithText,     // 5600-5998: value, " . ", text
    Other,             // anything else (shown as a value)
};

// The class of a kind code (only its low 16 bits count).
FieldKindClass FieldKindClassOf(int kind);

// ---------------------------------------------------------------- records

// One field kind a module can produce (796 bytes, fixed).
struct PacketItemRecord {
    int32_t kind;                          // FieldKind widened to 32 bits
    uint32_t colour;                       // COLORREF 0x00BBGGRR
    char name[kPacketItemTextSize];        // "Start", "Data", ...
    int32_t bits;                          // value width, 0 for no value
    char shortName[kPacketItemTextSize];   // "S", "D", ...
    uint8_t shown;                         // 1 in statically defined records
    char marker[kPacketItemTextSize];      // "X" in statically defined records
    uint8_t padding[3];
};
static_assert(std::is_standard_layout_v<PacketItemRecord>);
static_assert(offsetof(PacketItemRecord, colour) == 4);
static_assert(offsetof(PacketItemRecord, name) == 8);
static_assert(offsetof(PacketItemRecord, bits) == 268);
static_assert(offsetof(PacketItemRecord, shortName) == 272);
static_assert(offsetof(PacketItemRecord, shown) == 532);
static_assert(offsetof(PacketItemRecord, marker) == 533);
static_assert(sizeof(PacketItemRecord) == 796);

// A module's persistent settings: one static block per module. The host never
// interprets it; it copies the bytes out and back in, and applies a saved
// copy only when its size equals the size the module reports.
struct SettingsBlock {
    void* data = nullptr;
    int32_t size = 0;
};

// ---------------------------------------------------------------- channel accessor

// Read access to one channel's transition list (ascending sample positions at
// which the level changes). Interval i runs from transition i to the next one
// (the last to the end position); it is high when i is even. A position before
// the first transition lies in interval 0.
class CBPOSubItem {
public:
    CBPOSubItem() = default;
    CBPOSubItem(const CBPOSubItem&) = default;
    CBPOSubItem& operator=(const CBPOSubItem&) = default;
    virtual ~CBPOSubItem();

    // Points the accessor at the owner's transition list (shared, not copied).
    void SetTransitions(const uint32_t* positions, int32_t count);

    // Number of transitions.
    int GetAryCount() const;
    // Index i with t[i] <= position < t[i+1] between low and high, never past last.
    int BinarySearch(uint32_t position, int low, int high, int last) const;
    // The interval holding position; -1 without transitions.
    int GetAryIndexByPos(uint32_t position) const;
    // The level at position; false without transitions.
    bool GetPerData(uint32_t position, bool& level) const;
    // The level (0 or 1) at position; 0 without transitions.
    int GetPerSignal(uint32_t position) const;
    // Transition index's position; 0 below, the end position at or past the count.
    uint32_t GetPosByAryIndex(int index) const;
    // Whether the level rises from position-1 to position.
    bool RaisingEdge(uint32_t position) const;
    // Whether the level falls from position-1 to position.
    bool FallingEdge(uint32_t position) const;
    // 0 rising, 1 falling, -1 no edge at position.
    int GetEdgeType(uint32_t position) const;
    // Length and level of the interval that ends at transition index.
    uint32_t GetPreData(int index, bool& level) const;
    // Length and level of interval index.
    uint32_t GetCurData(int index, bool& level) const;
    // Length and level of interval index+1 (the last one measured to end-1).
    uint32_t GetNextData(int index, bool& level) const;
    // Samples from position to the end of its interval, with the interval's index, level and length.
    uint32_t GetFirstData(uint32_t position, int& index, bool& level, uint32_t& length) const;
    // Position of the transition opening the interval that holds position.
    uint32_t GetPosByPos(uint32_t position) const;

    // Cursor forms of GetAryIndexByPos, GetPerSignal and GetEdgeType, with the
    // same answers, for a caller whose positions mostly grow: cursor is an
    // interval index the caller keeps between calls (0 to begin with) and
    // gets back as the interval of the position asked for. A later position
    // is found by stepping forward from it (widening the step on long jumps),
    // one interval back by a single compare, anything earlier by BinarySearch.
    int GetAryIndexByPosFrom(uint32_t position, int& cursor) const;
    int GetPerSignalFrom(uint32_t position, int& cursor) const;
    int GetEdgeTypeFrom(uint32_t position, int& cursor) const;

    std::string m_strName;                 // channel name
    int32_t m_nChannel = 0;                // channel number in the capture
    uint32_t m_nEnd = 0;                   // sample count; closes the last interval
    // Plain stand-in for the pointer to the owner's transition array object:
    // its element pointer and count, owned by the capture document.
    const uint32_t* m_pTransitions = nullptr;
    int32_t m_nTransitions = 0;
    // Members copied but read by no decoder.
    uint8_t m_reserved[48] = {};
    uint8_t m_flags[4] = {};
    int64_t m_reserved64 = 0;
    uint8_t m_reserved2[8] = {};
    std::string m_strExtra1;
    std::string m_strExtra2;
};

// ---------------------------------------------------------------- bus record

class CBusDataArray;

// The bus parameter record the host fills before each module call and the
// module publishes its result columns into. Fields in the record's order;
// the host's object strings and arrays are replaced by std::string and
// BusArray (plain equivalents of the objects the modules read in place).
class CBPOParamters {
public:
    CBPOParamters() = default;
    CBPOParamters(const CBPOParamters&) = default;
    CBPOParamters& operator=(const CBPOParamters&) = default;
    virtual ~CBPOParamters();

    // Leading unknown samples when the flag is set, else 0.
    int GetUnknowSize() const;
    // Clears the main column pointers and extra columns 1 to 3 (frees nothing).
    void FreeArray();

    // Channels a module may use: the smaller of the count field and the list's size.
    int GetChannelCount() const;
    // Channel i of the list, or nullptr when i or the list is out of range.
    const CBPOSubItem* GetChannel(int i) const;
    // First sample a decoder may use.
    uint32_t GetDecodeStart() const;
    // Sample that ends decoding (the Dp bar with the range flag, else the sample count).
    uint32_t GetDecodeEnd() const;

    // Points the four main column fields at a store's columns.
    void SetMainColumns(CBusDataArray& store);
    // Points extra columns A, B, C (and D when withD) at a store's columns.
    void SetMainExtraColumns(CBusDataArray& store, bool withD);
    // Points the second store's seven (eight with D) column fields at a store.
    void SetSecondColumns(CBusDataArray& store, bool withD);

    uint32_t m_reserved04 = 0;
    BusArray<CBPOSubItem*>* m_pChannels = nullptr;   // host's channel list
    int32_t m_nChannels = 0;                          // channels in the bus
    std::string m_strBusName;                         // bus row name
    BusArray<uint32_t>* m_pPositions = nullptr;       // main store columns
    BusArray<int64_t>* m_pData = nullptr;
    BusArray<int16_t>* m_pKinds = nullptr;
    BusArray<uint32_t>* m_pColours = nullptr;
    int32_t m_nRecordLength = 0;                      // samples of the capture
    double m_dSampleFreq = 0.0;                       // Hz
    bool m_bHasUnknown = false;                       // capture starts with unknown samples
    int32_t m_nUnknownSize = 0;                       // how many
    int32_t m_nLanguage = 0;                          // 1 Simplified, 2 Traditional, else English
    int32_t m_nFileVersion = 0;                       // capture document's file version
    bool m_bDecodeRange = false;                      // decode only between bars Ds and Dp
    uint32_t m_nRangeStart = 0;                       // bar Ds
    uint32_t m_nRangeEnd = 0;                         // bar Dp
    int32_t m_nModuleValue = 0;                       // written by some modules
    uint8_t m_reserved80[20] = {};
    uint32_t m_nViewStart = 0;                        // bar Ds, set before a module view
    uint32_t m_nViewEnd = 0;                          // bar Dp, set before a module view
    uint8_t m_reserved108[16] = {};
    uint8_t m_bModuleFlag = 0;                        // written by some modules
    uint8_t m_reserved125[19] = {};
    std::string m_strSpare1;
    std::string m_strSpare2;
    // Extended fields (the host presets them for tables 40000-49999).
    BusArray<int16_t>* m_pMainA = nullptr;
    BusArray<int16_t>* m_pMainB = nullptr;
    BusArray<uint32_t>* m_pMainC = nullptr;
    BusArray<uint32_t>* m_pMainD = nullptr;
    BusArray<uint32_t>* m_pSecondPositions = nullptr;
    BusArray<int64_t>* m_pSecondData = nullptr;
    BusArray<int16_t>* m_pSecondKinds = nullptr;
    BusArray<uint32_t>* m_pSecondColours = nullptr;
    BusArray<int16_t>* m_pSecondA = nullptr;
    BusArray<int16_t>* m_pSecondB = nullptr;
    BusArray<uint32_t>* m_pSecondC = nullptr;
    BusArray<uint32_t>* m_pSecondD = nullptr;
};

// ---------------------------------------------------------------- text list

// One text of a module's DecodedTextList (at most 127 characters). The item's
// table pointer is dropped: items are plain and owned by their list.
struct DecodedTextItem {
    char m_szText[kDecodedTextSize];
};
static_assert(sizeof(DecodedTextItem) == 128);

// The texts that decoded records point to through their C column.
class DecodedTextList {
public:
    DecodedTextList() = default;
    DecodedTextList(const DecodedTextList&) = delete;
    DecodedTextList& operator=(const DecodedTextList&) = delete;
    virtual ~DecodedTextList();

    // Appends a copy of text (cut at 127 characters); returns its index.
    int AddText(const char* text);
    // Text of item index; empty outside the list.
    std::string GetText(int index) const;
    // Text of item index into out; true.
    bool GetText(int index, std::string& out) const;
    // Item index, or nullptr outside the list.
    const DecodedTextItem* GetAt(int index) const;
    // Number of texts.
    int GetCount() const;
    // Deletes every item.
    void RemoveAll();
    // Appends a copy of every item of another list, in order; true.
    bool CopyFrom(const DecodedTextList& other);

    BusArray<DecodedTextItem*> m_items;
};

// ---------------------------------------------------------------- radix and memory kinds

// A module's announcement of display-radix overrides.
class CBusCodeQuery {
public:
    CBusCodeQuery() = default;
    virtual ~CBusCodeQuery();
    // Override flag 0 and the four counts 0.
    void Clear();

    uint32_t m_reserved04 = 0;
    uint8_t m_bOverride = 0;            // the module overrides some kinds' radix
    uint8_t m_reserved09[3] = {};
    int32_t m_nCount[4] = {};           // codes for list 1..4
};

// The four radix override lists of a bus (1 binary, 2 decimal, 3 hexadecimal, 4 ASCII).
class CBusCodeLists {
public:
    CBusCodeLists() = default;
    virtual ~CBusCodeLists();
    // Empties the four lists and the value list.
    void Clear();
    // Resizes list (1..4) to n codes, new ones 0.
    void SetListSize(int list, int n);
    void SetList1Size(int n) { SetListSize(1, n); }
    void SetList2Size(int n) { SetListSize(2, n); }
    void SetList3Size(int n) { SetListSize(3, n); }
    void SetList4Size(int n) { SetListSize(4, n); }
    // Whether code stands in list (1..4).
    bool ContainsInList(int list, uint16_t code) const;
    bool ContainsInList1(uint16_t code) const { return ContainsInList(1, code); }
    bool ContainsInList2(uint16_t code) const { return ContainsInList(2, code); }
    bool ContainsInList3(uint16_t code) const { return ContainsInList(3, code); }
    bool ContainsInList4(uint16_t code) const { return ContainsInList(4, code); }
    // List 1..4, or nullptr for another number.
    BusKindArray<uint16_t>* List(int list);

    uint8_t m_reserved04[8] = {};
    BusKindArray<uint16_t> m_list1;
    BusKindArray<uint16_t> m_list2;
    BusKindArray<uint16_t> m_list3;
    BusKindArray<uint16_t> m_list4;
    BusKindArray<uint32_t> m_values;    // cleared with the others, never filled
};

// The memory-analysis kind lists of one bus, sized by the host and filled by a module.
class CMemKindLists {
public:
    CMemKindLists() = default;
    virtual ~CMemKindLists();
    void SetStartKindCount(int n) { m_start.Resize(n); }
    void SetAddressKindCount(int n) { m_address.Resize(n); }
    void SetReadKindCount(int n) { m_read.Resize(n); }
    void SetWriteKindCount(int n) { m_write.Resize(n); }
    void SetDataKindCount(int n) { m_data.Resize(n); }
    // Whether code stands among the first n address kinds.
    bool IsAddressKind(uint32_t code, int n) const;
    // Empties all eight lists.
    void Clear();

    uint32_t m_reserved04 = 0;
    BusKindArray<uint32_t> m_start;
    BusKindArray<uint32_t> m_address;
    BusKindArray<uint32_t> m_read;
    BusKindArray<uint32_t> m_write;
    BusKindArray<uint32_t> m_data;
    BusKindArray<uint32_t> m_sixth;
    uint32_t m_reserved104 = 0;
    BusKindArray<uint32_t> m_seventh;
    uint32_t m_reserved124 = 0;
    BusKindArray<uint32_t> m_eighth;
    uint32_t m_nModuleValue1 = 0;       // written by the module
    uint32_t m_nModuleValue2 = 0;
    uint8_t m_reserved152[32] = {};
    std::string m_strText1;
    std::string m_strText2;
};

class CBusItemList;
class BusSignalList;

// The host object handed to ExchangeSignalList: the module writes its signal
// list into the pointer field and keeps one or both of the two words.
struct BusSignalExchange {
    void* reserved;                     // the object's class table
    BusSignalList* signalList;          // written by the module
    int32_t word8;
    int32_t word12;
};

// ---------------------------------------------------------------- message hook

// The host's message box for modules: a C function of this name in the host
// program, found by the module at run time (tools and tests may provide
// their own). Returns the button pressed.
inline constexpr char kPlugInMessageHook[] = "VelmoraPlugInMessageBox";
using PlugInMessageHookFn = int (*)(const char* text, const char* caption, unsigned flags);
extern "C" int VelmoraPlugInMessageBox(const char* text, const char* caption, unsigned flags);

// ---------------------------------------------------------------- interface

struct BusModuleInterface;
using BusIface = BusModuleInterface;

// Slot signatures, in slot order.
using SetHostIdentityFn = BusTruth (*)(uint16_t hostCode, uint16_t modelId);          // 13
using InitBusModuleFn = BusTruth (*)(BusIface* iface, int32_t generation);           // 14
using ShowSetupSheetFn = int32_t (*)(BusIface* iface);                               // 15
using AttachBusRecordFn = int32_t (*)(BusIface* iface, CBPOParamters* record);        // 16
using DecodeFn = BusTruth (*)(BusIface* iface, int32_t zero);                        // 17, 66
using ClearResultsFn = int32_t (*)(BusIface* iface);                                 // 18
using ReservedNoOpFn = void (*)();                                                   // 19
using LoadSettingsBlockFn = void (*)(void* buffer, int32_t size);                    // 20, 22
using GetSettingsBlockFn = void* (*)(int32_t* size);                                 // 21, 23
using IntQueryFn = int32_t (*)();                                                    // 24, 26-28, 36-40, ...
using GetPacketItemFn = void (*)(int32_t index, int32_t* kind, int32_t* colour, char* name, int32_t* bits); // 25
using KindTruthFn = BusTruth (*)(uint16_t kind);                                     // 29, 32, 33
using KindTextFn = BusTruth (*)(uint16_t kind, char* out);                           // 30, 35
using GetPacketItemColorFn = BusTruth (*)(uint16_t kind, int32_t* colour, int32_t direction); // 31
using TruthQueryFn = BusTruth (*)();                                                 // 34, 44, 45, 60
using IntArgFn = int32_t (*)(int32_t arg);                                           // 41, 43, 52
using IntKindTruthFn = BusTruth (*)(int32_t kind);                                   // 42
using FillMemoryKindListsFn = CMemKindLists* (*)(CMemKindLists* lists);              // 46
using PassThroughFn = intptr_t (*)(intptr_t x);                                      // 47
using GetDisplayRadixFn = CBusCodeQuery* (*)(CBusCodeQuery* query);                  // 49, 64
using GetRadixKindListsFn = CBusCodeLists* (*)(CBusCodeLists* lists);                // 50, 65
using NullSlotFn = void (*)();                                                       // 51
using ExchangeSignalListFn = int32_t (*)(BusSignalExchange* object);                              // 53
using GetExtraResultListFn = CBusItemList* (*)();                                    // 56
using ResetTextListFn = DecodedTextList* (*)();                                      // 57
using GetPacketItemExFn = void (*)(int32_t index, int32_t* kind, int32_t* colour, char* name,
                                   int32_t* bits, char* shortName, char* flag);      // 58
using ViewTextListFn = void (*)(DecodedTextList* list);                              // 76 (tables >= 50000)

// The interface block: identification text, two handles written by the host,
// then slots 13 to 66 in this order.
struct BusModuleInterface {
    const char* identification;                 // fixed text of the interface generation
    void* hwndMain;                             // host main window, written before a module window opens
    void* hInstance;                            // the library's handle, written by the host after loading
    SetHostIdentityFn SetHostIdentity;          // 13
    InitBusModuleFn InitBusModule;              // 14
    ShowSetupSheetFn ShowSetupSheet;            // 15
    AttachBusRecordFn AttachBusRecord;          // 16
    DecodeFn Decode;                            // 17
    ClearResultsFn ClearResults;                // 18
    ReservedNoOpFn ReservedNoOp;                // 19
    LoadSettingsBlockFn LoadSettingsBlock;      // 20
    GetSettingsBlockFn GetSettingsBlock;        // 21
    LoadSettingsBlockFn LoadSettingsBlock2;     // 22, same function as 20
    GetSettingsBlockFn GetSettingsBlock2;       // 23, same function as 21
    IntQueryFn GetPacketItemCount;              // 24
    GetPacketItemFn GetPacketItem;              // 25
    IntQueryFn Reserved26;                      // 26, returns 0
    IntQueryFn Reserved27;                      // 27, returns 0
    IntQueryFn GetRequiredChannelCount;         // 28
    KindTruthFn IsPacketItemShown;              // 29
    KindTextFn GetPacketItemCaption;            // 30
    GetPacketItemColorFn GetPacketItemColor;    // 31
    KindTruthFn IsPacketStart;                  // 32
    KindTruthFn IsPacketEnd;                    // 33
    TruthQueryFn IsDescribeShown;               // 34
    KindTextFn GetItemDescription;              // 35
    IntQueryFn GetMemStartKind;                 // 36
    IntQueryFn GetMemAddressKind;               // 37
    IntQueryFn GetMemReadKind;                  // 38
    IntQueryFn GetMemWriteKind;                 // 39
    IntQueryFn GetMemDataKind;                  // 40
    IntArgFn GetMemAddressMode;                 // 41
    IntKindTruthFn IsDataKind;                  // 42
    IntArgFn GetListColumnCount;                // 43
    TruthQueryFn SupportsMemoryAnalysis;        // 44
    TruthQueryFn SupportsMemoryKindLists;       // 45
    FillMemoryKindListsFn FillMemoryKindLists;  // 46
    PassThroughFn ReservedPassThrough;          // 47
    IntQueryFn Reserved48;                      // 48, returns 0
    GetDisplayRadixFn GetDisplayRadix;          // 49
    GetRadixKindListsFn GetRadixKindLists;      // 50
    NullSlotFn Null51;                          // 51, null
    IntArgFn RunSetupWizard;                    // 52
    ExchangeSignalListFn ExchangeSignalList;    // 53
    IntQueryFn Reserved54;                      // 54, returns 0
    IntQueryFn Reserved55;                      // 55, returns 0
    GetExtraResultListFn GetExtraResultList;    // 56
    ResetTextListFn ResetTextList;              // 57
    GetPacketItemExFn GetPacketItemEx;          // 58
    IntQueryFn ReservedQuery;                   // 59, returns 0
    TruthQueryFn HasModuleView;                 // 60
    IntQueryFn ShowModuleView;                  // 61
    IntQueryFn ReservedFlag;                    // 62
    IntQueryFn ReservedQueryEx;                 // 63, returns 0
    GetDisplayRadixFn GetDisplayRadixEx;        // 64
    GetRadixKindListsFn GetRadixKindListsEx;    // 65
    DecodeFn DecodeEx;                          // 66
};

// Slot n lies at interface word n - 10.
template <int N>
constexpr size_t BusSlotOffset() { return static_cast<size_t>(N - 10) * sizeof(void*); }
static_assert(std::is_standard_layout_v<BusModuleInterface>);
static_assert(offsetof(BusModuleInterface, hInstance) == 2 * sizeof(void*));
static_assert(offsetof(BusModuleInterface, SetHostIdentity) == BusSlotOffset<13>());
static_assert(offsetof(BusModuleInterface, AttachBusRecord) == BusSlotOffset<16>());
static_assert(offsetof(BusModuleInterface, GetSettingsBlock) == BusSlotOffset<21>());
static_assert(offsetof(BusModuleInterface, GetPacketItem) == BusSlotOffset<25>());
static_assert(offsetof(BusModuleInterface, GetRequiredChannelCount) == BusSlotOffset<28>());
static_assert(offsetof(BusModuleInterface, IsDataKind) == BusSlotOffset<42>());
static_assert(offsetof(BusModuleInterface, GetDisplayRadix) == BusSlotOffset<49>());
static_assert(offsetof(BusModuleInterface, GetExtraResultList) == BusSlotOffset<56>());
static_assert(offsetof(BusModuleInterface, HasModuleView) == BusSlotOffset<60>());
static_assert(offsetof(BusModuleInterface, DecodeEx) == BusSlotOffset<66>());
static_assert(sizeof(BusModuleInterface) == BusSlotOffset<67>(), "54 slots, 13 to 66");

// Interface of a table of version 50000 and above: slots up to 76; slot 76
// receives the bus's own text list before ShowModuleView.
struct BusModuleInterfaceV5 {
    BusModuleInterface base;
    void* reserved67to75[9];
    ViewTextListFn SetViewTextList;             // 76
};
static_assert(offsetof(BusModuleInterfaceV5, SetViewTextList) == BusSlotOffset<76>());

// The module table a library returns from QDLAGetBusModule; its field-kind
// table follows it directly (see BusModuleImage).
struct BusModuleTable {
    uint32_t version;                           // 40000
    const char* description;                    // shown in module lists
    const char* shortName;                      // "UART"
    const char* internalName;                   // binding key, saved in projects
    uint32_t reserved10;
    uint32_t reserved14;
    uint32_t reserved18;
    const char* extraText1;                     // ""
    const char* extraText2;                     // ""
    BusModuleInterface* (*GetInterface)();      // returns &iface
    BusModuleInterface iface;
    uint32_t reserved10C;
};
static_assert(std::is_standard_layout_v<BusModuleTable>);
static_assert(offsetof(BusModuleTable, description) < offsetof(BusModuleTable, internalName));
static_assert(offsetof(BusModuleTable, GetInterface) < offsetof(BusModuleTable, iface));

// A module's static table with its n field-kind records behind it.
template <int N>
struct BusModuleImage {
    BusModuleTable table;
    PacketItemRecord items[N];
};

// The library's one export.
extern "C" {
using QDLAGetBusModuleFn = BusModuleTable* (*)();
}

// Marks a decoder library's one export.
#define BUS_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
