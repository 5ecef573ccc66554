// What every decoder library is built on: the module object that owns the
// library's state (record, stores, lists, settings, strings), answers the
// slots with the framework's behaviour and the fixed answers of its identity,
// drives the decode slots and appends records. A decoder derives from
// BusModuleOf<itself>, gives its tables and overrides the slots that are its
// own. All state lives in the module object, so several decoders link into
// one program.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "busmodule/bus_data_array.h"
#include "busmodule/bus_lists.h"
#include "busmodule/bus_module.h"
#include "busmodule/module_identity.h"
#include "busmodule/packet_page.h"
#include "busmodule/plugin_app.h"
#include "busmodule/settings_codec.h"

// One row of a module's field-kind table as the module defines it.
struct PacketItemRow {
    int kind;
    const char* name;
    const char* shortName;
    uint32_t colour;
    int bits;
};

// Copies a text into a caller's 260-byte text field (cut, always terminated; nothing for a null field).
void CopyPacketText(char* out, const std::string& text);

// Index of the record's channel whose number is `number` (the last that matches), or -1.
int FindChannelIndex(const CBPOParamters& record, int64_t number);

// Fills records from rows (shown flag 1, marker "X", the rest zero).
void FillPacketItems(std::span<const PacketItemRow> rows, PacketItemRecord* records);

// What a decoder gives the framework.
struct BusModuleDescription {
    const BusModuleIdentity* identity;       // texts, sizes and fixed answers
    const char* identification;              // fixed text at interface + 0
    PacketItemRecord* items;                 // the field-kind table behind the module table
    int servedItems;                         // GetPacketItemCount
    uint8_t* settings;                       // the SettingsBlock
    const SettingsCodec* codec;              // its layout
    std::span<const BusStringEntry> strings; // id n English, n+1, n+2 translations
    bool zeroExtraColumns = false;           // AddBusRecord writes A = 0 instead of 8
};

// The storage a module's table and settings block need; a decoder lists it
// as its first base so that it exists before the module object uses it.
template <int Items, int SettingsSize>
struct BusModuleStorage {
    BusModuleImage<Items> image{};
    uint8_t settingsBlock[SettingsSize] = {};
};

class BusModule {
public:
    BusModule(const BusModuleDescription& desc, BusModuleTable& table);
    BusModule(const BusModule&) = delete;
    BusModule& operator=(const BusModule&) = delete;
    virtual ~BusModule();

    BusModuleTable& Table() { return m_table; }
    BusModuleInterface& Interface() { return m_table.iface; }
    const BusModuleIdentity& Identity() const { return *m_desc.identity; }
    const CBusPlugInApp& App() const { return m_app; }

    // ---- state a decoder reads and writes
    CBPOParamters* Record() const { return m_record; }
    CBusDataArray& MainStore() { return m_main; }
    CBusDataArray& SecondStore() { return m_second; }
    DecodedTextList& Texts() { return m_texts; }
    BusSignalList& Signals() { return m_signals; }
    PacketItemRecord* Items() { return m_desc.items; }
    uint8_t* Settings() { return m_desc.settings; }
    const SettingsCodec& Codec() const { return *m_desc.codec; }
    uint16_t HostCode() const { return m_hostCode; }
    uint16_t ModelId() const { return m_modelId; }
    // The words kept from the last ExchangeSignalList.
    int32_t KeptWord(int i) const { return m_kept[i & 1]; }

    // ---- record appenders
    // The decode end: the sample count when a decode starts; a decoder may move it.
    uint32_t DecodeEnd() const { return m_decodeEnd; }
    void SetDecodeEnd(uint32_t end) { m_decodeEnd = end; }
    // Appends to the main store, the position clipped to the decode end; 0.
    int AddBusRecord(int64_t position, int64_t data, int16_t kind, uint32_t colour);
    // The same in the colour of kind.
    int AddKindRecord(int64_t position, int16_t kind, int64_t data) { return AddBusRecord(position, data, kind, GetFieldKindColour(kind)); }
    // Appends with A, B and a text (C = the text's index), clipped to the sample count; 0.
    int AddBusRecordText(int64_t position, int64_t data, int16_t kind, uint32_t colour, int16_t a, int16_t b,
                         const char* text);
    // Appends only when the position does not pass the decode end; the new index, else 0.
    int AddBusRecordWithinLimit(int64_t position, int64_t data, int16_t kind, uint32_t colour);
    // Colour of the first served field-kind row with kind; 0 when none has it.
    uint32_t GetFieldKindColour(int kind) const;
    // The first served row with kind, or nullptr.
    PacketItemRecord* ItemOfKind(int kind);

    // ---- services
    // Text of id in the attached record's language (English before any).
    std::string LoadStringById(int id) const;
    // Shows a message through the host's message hook, titled with the module's name
    // (on standard error where no host provides the hook).
    void ShowMessage(const std::string& text) const;
    // The bus channel whose number settings field `field` holds (FindChannelIndex);
    // else the channel at index `fallback`, whose number the field then takes
    // (nullptr when the bus has neither).
    const CBPOSubItem* BindChannel(const CBPOParamters& record, int field, int fallback);
    // The caption slot from the field-kind table: the name of kind's served
    // row into out (260 bytes); the idle kind and kinds without a row leave out alone; true.
    BusTruth CaptionFromRows(uint16_t kind, char* out, uint16_t idleKind);
    // Empties the signal list and adds one group with one signal; true.
    bool BuildBusSignalList(const char* group, const char* signal, int channel);
    // Calls observer(slot) on entry to every slot (tests log the order).
    void SetSlotObserver(void (*observer)(int slot)) { m_observer = observer; }
    void Observe(int slot) const
    {
        if (m_observer)
            m_observer(slot);
    }

    // ---- slots with the framework's behaviour
    virtual BusTruth SetHostIdentity(uint16_t hostCode, uint16_t modelId);     // 13
    virtual BusTruth InitBusModule(int32_t generation);                        // 14
    virtual int32_t ShowSetupSheet() { return 0; }                             // 15
    virtual int32_t AttachBusRecord(CBPOParamters* record);                    // 16
    BusTruth DecodeSlot(bool extended);                                        // 17, 66
    virtual int32_t ClearResults();                                            // 18
    void LoadSettingsBlock(void* buffer, int32_t size) const;                  // 20, 22
    void* GetSettingsBlock(int32_t* size);                                     // 21, 23
    int32_t GetPacketItemCount() const { return m_desc.servedItems; }          // 24
    virtual void GetPacketItem(int32_t index, int32_t* kind, int32_t* colour, char* name, int32_t* bits) const
    {
        GetPacketItemEx(index, kind, colour, name, bits, nullptr, nullptr);
    }                                                                          // 25
    virtual void GetPacketItemEx(int32_t index, int32_t* kind, int32_t* colour, char* name, int32_t* bits,
                                 char* shortName, char* flag) const;           // 58 (and 25)
    virtual BusTruth IsPacketItemShown(uint16_t kind);                         // 29
    virtual BusTruth GetPacketItemCaption(uint16_t kind, char* out);           // 30
    virtual BusTruth GetPacketItemColor(uint16_t kind, int32_t* colour, int32_t direction); // 31
    virtual BusTruth IsPacketStart(uint16_t) { return 0; }                     // 32
    virtual BusTruth IsPacketEnd(uint16_t) { return 0; }                       // 33
    BusTruth IsDescribeShown();                                                // 34
    virtual BusTruth GetItemDescription(uint16_t, char*) { return 0; }         // 35
    virtual int32_t GetMemKind(int) { return 0; }                              // 36-40 (0 start .. 4 data)
    virtual int32_t GetMemAddressMode(int32_t) { return 0; }                   // 41
    virtual BusTruth IsDataKind(int32_t) { return 0; }                         // 42
    virtual CMemKindLists* FillMemoryKindLists(CMemKindLists* lists) { return lists; } // 46
    // extended: the second-form slots (64, 65).
    virtual CBusCodeQuery* GetDisplayRadix(CBusCodeQuery* query, bool extended); // 49, 64
    virtual CBusCodeLists* GetRadixKindLists(CBusCodeLists* lists, bool extended); // 50, 65
    virtual int32_t RunSetupWizard(int32_t) { return 0; }                      // 52
    int32_t ExchangeSignalList(BusSignalExchange* object);                     // 53
    virtual CBusItemList* GetExtraResultList() { return nullptr; }             // 56
    DecodedTextList* ResetTextList();                                          // 57
    virtual int32_t ShowModuleView() { return 0; }                             // 61
    virtual int32_t ReservedFlag() { return 0; }                               // 62

    // Every field of the settings block back to its default.
    virtual void ResetSettings();
    // Copies what the settings say of the field kinds (colours, widths) into
    // the field-kind table; the framework's AttachBusRecord calls it.
    virtual void SyncItemColours() {}

protected:
    // Whether the running decode came through DecodeEx (slot 66).
    bool DecodingExtended() const { return m_extended; }
    // The decode: before, the decoder itself, after; the driver then publishes the columns.
    virtual void BeforeDecode(CBPOParamters&) {}
    virtual void DecodeRecord(CBPOParamters& record) = 0;
    virtual void AfterDecode(CBPOParamters&) {}
    // The module's packet-list page, or nullptr (every kind shown, captions and
    // colours from the field-kind table).
    virtual PacketPage* Page() { return nullptr; }
    // The module's display-radix override (none by default).
    virtual RadixChoice Radix() { return {}; }
    // Display bases by groups of kinds, for a module whose kinds take bases
    // of their own: whether the counters and the lists are answered, and the
    // groups in list order.
    struct RadixGroups {
        bool countsActive = false;
        bool listsActive = false;
        int count = 0;
        RadixGroup groups[8];
    };
    // Fills groups for the slot's form and returns true; false (the default)
    // answers the radix slots from Radix().
    virtual bool GroupedRadix(bool /*extended*/, RadixGroups& /*groups*/) { return false; }
    // Which words of the exchange object the module keeps (both: the word at +12).
    virtual void KeepExchangeWords(const BusSignalExchange& object);

    int32_t m_kept[2] = {};

private:
    const PacketItemRecord* ServedItem(int index) const;

    BusModuleDescription m_desc;
    BusModuleTable& m_table;
    CBusPlugInApp m_app;
    uint16_t m_hostCode = 0;
    uint16_t m_modelId = 0;
    CBPOParamters* m_record = nullptr;
    uint32_t m_decodeEnd = 0;
    bool m_extended = false;
    CBusDataArray m_main;
    CBusDataArray m_second;
    DecodedTextList m_texts;
    BusSignalList m_signals;
    void (*m_observer)(int) = nullptr;
};

// The colours of a module's served field kinds, taken once a decode so that
// appending a record looks its colour up without walking the table.
class KindColours {
public:
    explicit KindColours(const BusModule& module);
    // The colour of the first served row with kind; 0 when none has it.
    uint32_t operator()(int kind) const;

private:
    struct Entry {
        uint16_t kind;
        uint16_t order; // row order among equal kinds
        uint32_t colour;
    };
    std::vector<Entry> m_entries; // by kind, then row
};

// Points the table's interface getter and every slot of its interface at
// Get()'s handlers (slot 51 null, the reserved slots at functions answering 0
// or their argument).
template <BusModule& (*Get)()>
void InstallBusSlots(BusModuleTable& table);

// The base of a decoder M: the one module object of the library and its slots.
template <class M>
class BusModuleOf : public BusModule {
public:
    static M& Instance()
    {
        static M module;
        return module;
    }

protected:
    BusModuleOf(const BusModuleDescription& desc, BusModuleTable& table) : BusModule(desc, table)
    {
        InstallBusSlots<&BusModuleOf::Base>(table);
    }

private:
    static BusModule& Base() { return Instance(); }
};

#include "busmodule/module_slots.h"
