// One bus of a capture document: a plain channel group whose value is the
// binary number of its channels' levels, or a protocol bus decoded by a
// decoder module. Either way its results are records in its own store.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "busmodule/bus_data_array.h"
#include "busmodule/bus_lists.h"
#include "busmodule/bus_module.h"
#include "bus_item_document.h"
#include "bus_item_units.h"
#include "doc_bus.h"
#include "platform/archive.h"

class CBusDataItem : public plat::CObject, public velmora::IDocBus {
    PLAT_DECLARE_SERIAL(CBusDataItem)
public:
    static constexpr int32_t kRecordVersion = 30601;
    static constexpr int kMaxChannels = 128;

    CBusDataItem();
    CBusDataItem(IBusItemDocument* doc, int32_t recordLength, int32_t busId);
    ~CBusDataItem() override;
    CBusDataItem(const CBusDataItem&) = delete;
    CBusDataItem& operator=(const CBusDataItem&) = delete;

    // ---- construction and binding
    // Sets the owning document (after a project read); true.
    bool SetDocument(IBusItemDocument* doc);
    // Sets a document view that the bus owns from now on (the capture document's adapter); true.
    bool AdoptDocument(std::unique_ptr<IBusItemDocument> doc);
    int32_t GetId() const override { return m_nBusId; }
    // The bus row (not owned).
    void SetGroupRow(velmora::CViewItem* row) override { m_pGroupRow = row; }
    velmora::CViewItem* GetGroupRow() const { return m_pGroupRow; }
    // Appends a member channel: its mask bit, the next slot and the slot count.
    void AddChannel(int dataChannel) override;
    int32_t GetBusId() const { return m_nBusId; }
    int32_t GetVersion() const { return m_nVersion; }
    // Channel slots, filled in row order; clearing also empties the mask.
    void ClearChannels() override
    {
        m_nChannelCount = 0;
        m_dwChannelMask = 0;
    }
    int AddChannelSlot();
    bool SetChannel(int slot, int channelIndex);
    int GetChannel(int slot) const;
    int GetChannelCount() const override { return m_nChannelCount; }
    // Sets bit (channel mod 32) of the channel mask; true.
    bool SetChannelBit(int channelIndex);
    uint32_t GetChannelMask() const { return m_dwChannelMask; }

    bool SetModuleTable(BusModuleTable* table) { m_pTable = table; return true; }
    BusModuleTable* GetModuleTable() const { return m_pTable; }
    bool SetModuleInterface(BusModuleInterface* iface) { m_pInterface = iface; return true; }
    BusModuleInterface* GetModuleInterface() const { return m_pInterface; }
    bool SetHasModule(bool on) { m_bHasModule = on; return true; }
    bool HasModule() const override { return m_bHasModule; }
    bool SetProtocolBus(bool on) { m_bProtocolBus = on; return true; }
    bool IsProtocolBus() const override { return m_bProtocolBus; }
    bool SetModuleName(const std::string& name) { m_strModuleName = name; return true; }
    std::string GetModuleName() const override { return m_strModuleName; }
    // Binds the saved module by name after a project read; false when it cannot.
    bool ReloadModule();
    // Gives up the module load; true when nothing was bound or it was released.
    bool UnloadModule();

    // ---- settings of the bus
    bool SetLatchMode(int mode) { m_nLatchMode = mode; return true; }
    int GetLatchMode() const { return m_nLatchMode; }
    bool SetLatchClockRow(int32_t rowId) { m_nLatchClockRowId = rowId; m_bLatchRowKnown = true; return true; }
    int32_t GetLatchClockRow() const { return m_nLatchClockRowId; }
    bool SetLatchEdge(int edge) { m_nLatchEdge = edge; return true; }
    int GetLatchEdge() const { return m_nLatchEdge; }
    bool IsValid() const { return m_bValid; }
    void SetValid(bool on) override { m_bValid = on; }
    bool IsInPacketList() const { return m_bInPacketList; }
    bool SetInPacketList(bool on) { m_bInPacketList = on; return true; }
    int GetFilterMode() const { return m_nFilterMode; }
    bool SetFilterMode(int mode) { m_nFilterMode = mode; return true; }
    int64_t GetFilterValue() const { return m_nFilterValue; }
    bool SetFilterValue(int64_t v) { m_nFilterValue = v; return true; }
    // What the trigger value stands for: a level pattern, or one of the two markers.
    enum TriggerKind { kTriggerPattern = 0, kTriggerAllDontCare = 1, kTriggerMixed = 2 };
    uint64_t GetTriggerValue() const override { return static_cast<uint64_t>(m_nTriggerValue); }
    // A stored -1 reads as "all don't care" and -2 as "mixed"; use SetTrigger for a pattern of those bits.
    void SetTriggerValue(uint64_t v) override;
    // Stores a kind with its pattern: a pattern keeps all 64 bits, so a bus of 64 high members is not
    // taken for "all don't care"; the markers store -1 and -2 as the value.
    void SetTrigger(TriggerKind kind, uint64_t pattern = 0);
    TriggerKind GetTriggerKind() const { return m_nTriggerKind; }
    uint32_t GetColor() const { return m_crColor; }
    void SetColor(uint32_t c) override { m_crColor = c; }
    int GetTriggerFormat() const { return m_nTriggerFormat; }
    int GetProtocolTriggerFormat() const { return m_nProtocolTriggerFormat; }
    int GetFilterFormat() const { return m_nFilterFormat; }
    void SetValueFormats(int trigger, int protocol, int filter);

    // ---- the saved module settings block
    bool AllocModuleSettings(int bytes);
    bool FreeModuleSettings();
    bool SetModuleSettings(const void* data, int bytes);
    const std::vector<uint8_t>& GetModuleSettings() const { return m_settings; }
    // Copies the bound module's block into the bus.
    bool SaveModuleSettings();
    // Copies the bus's block into the bound module when the sizes match.
    bool RestoreModuleSettings();

    // ---- decoding (the caller holds the module's lock around a protocol decode)
    bool Decode() override;
    bool TryDecode() override;
    CBPOParamters& GetBusRecord() { return m_record; }
    bool FillBusRecord();
    bool BindExtendedColumns();
    void BuildChannelList();
    void ClearChannelList();
    void CopyResults();
    void CopyExtraLists();
    void LoadPacketItems();
    void ApplyKindColors();
    bool LoadDisplayRadix(BusModuleInterface* iface);
    bool CheckChannels();
    bool CheckChannelLimit();
    bool CheckChannelsBelow(int limit);
    bool DecodePlainBus();
    void DecodeLatchedBus();
    void ApplyWidthFilter();

    // ---- what the document's display-mode commands ask
    bool AreChannelsBelow(int limit) override { return CheckChannelsBelow(limit); }
    bool GetCodeRadix(uint16_t code, int& base) const override { return GetKindRadix(code, base); }
    // A protocol bus whose module (table version 40000 or later) answers HasModuleView.
    bool HasModuleView() const override;
    // Image Encode: the record with the view range handed to the module, then its view between
    // the bus's settings restored and saved back; false when the module has no view.
    bool ShowModuleView(uint32_t viewStart, uint32_t viewEnd, void* mainWindow) override;

    // ---- records (a record covers the samples up to the next one's position)
    int GetRecordCount() const override { return m_store.GetAryCount(); }
    uint32_t GetRecordPos(int i) const override { return m_store.GetBusPosByAry(i); }
    int64_t GetRecordValue(int i) const { return m_store.GetBusDataByAry(i); }
    int16_t GetRecordKind(int i) const { return m_store.GetBusFlagByAry(i); }
    uint32_t GetRecordColor(int i) const override { return m_store.GetBusClrByAry(i); }
    uint32_t GetRecordSpan(int i) const;
    uint32_t ReadRecord(int i, int64_t& value, int16_t& kind) const override;
    bool SetRecordPos(int i, uint32_t p) { return m_store.SetBusAryPos(i, p); }
    bool SetRecordValue(int i, int64_t v) { return m_store.SetBusAryData(i, v); }
    bool SetRecordKind(int i, int16_t k) { return m_store.SetBusAryFlag(i, k); }
    bool SetRecordColor(int i, uint32_t c) { return m_store.SetBusAryClr(i, c); }
    bool DeleteRecord(int i);
    bool GetRecordText(int i, std::string& text) const override;
    int FindRecordAtPos(uint32_t p) const override { return m_store.GetBusAryByPos(p); }
    uint32_t GetRecordPosAtPos(uint32_t p) const;
    uint32_t GetRecordStartAtPos(uint32_t p) const override { return GetRecordPosAtPos(p); }
    uint64_t GetValueAtPos(uint32_t p) const override;
    uint16_t GetKindAtPos(uint32_t p) const override;
    uint32_t ReadRecordAtPos(uint32_t p, int& index, int64_t& value, int16_t& kind) const override;
    const CBusDataArray& Store() const { return m_store; }
    bool GetRecordColumns(RecordColumns& out) const override
    {
        out.count = m_store.GetAryCount();
        if (out.count <= 0 || m_store.GetBusDataArySize() < out.count || m_store.GetBusFlagArySize() < out.count)
            return false;
        out.positions = &m_store.m_positions[0];
        out.values = &m_store.m_data[0];
        out.kinds = &m_store.m_kinds[0];
        return true;
    }
    const CBusDataArray& SecondStore() const { return m_second; }
    const DecodedTextList& Texts() const { return m_texts; }

    // ---- field kinds
    int GetPacketItemCount() const override { return static_cast<int>(m_items.size()); }
    bool GetPacketItem(int i, int& kind, uint32_t& colour, std::string& name, int& width) const override;
    // The same with the short name (empty in copies the decode pass loaded).
    bool GetPacketItemEx(int i, int& kind, uint32_t& colour, std::string& name, int& width,
                         std::string& shortName) const;
    bool AddPacketItem(int kind, uint32_t colour, const std::string& name, int width);
    void ClearPacketItems() { m_items.clear(); }
    bool FindPacketItem(int kind, uint32_t& colour, std::string& name, int& width) const override;
    bool FindPacketItemText(int kind, uint32_t& colour, std::string& name, int& width, std::string& shortName) const;
    bool GetKindColor(int kind, uint32_t& colour) const;
    bool GetKindWidth(int kind, int& width) const;
    bool GetKindName(int kind, std::string& name) const;
    bool GetKindRadix(int kind, int& base) const;
    // Whether the module overrides the display radix of some kinds.
    bool OverridesRadix() const { return m_codeQuery.m_bOverride != 0; }

    // ---- colour rules and data marks
    bool AddFlagRule(int condition, int64_t a, int64_t b, uint32_t colour);
    bool GetFlagRule(int i, int& condition, int64_t& a, int64_t& b, uint32_t& colour) const;
    int GetFlagRuleCount() const { return static_cast<int>(m_rules.size()); }
    bool AddDataMark(int index, uint32_t colour);
    bool GetDataMark(int i, int& index, uint32_t& colour) const;
    int GetDataMarkCount() const { return static_cast<int>(m_marks.size()); }
    void ApplyFlagRules();
    void ApplyFlagRule(int condition, int64_t a, int64_t b, uint32_t colour);
    static bool MatchFlagCondition(int condition, int64_t value, int64_t a, int64_t b);
    void ApplyDataMarks();
    bool MarkRecord(int i, uint32_t colour);

    // ---- names
    std::string GetDisplayName(bool withName) const;
    std::string GetModuleSuffix() const;

    // ---- value groups (memory analyzer): runs of `size` values of the listed kinds
    // Collects the distinct groups in record order; returns their number (0 for a plain bus).
    int CollectValueGroups(std::span<const uint16_t> kinds, int size);
    // ":" and the values of group n as "0X%X", without separators; empty past the groups.
    std::string GetValueGroupText(int n, int size) const;
    // Whether the current group equals one already collected.
    bool IsGroupKnown();
    // Equal lengths and equal values.
    static bool IsGroupEqual(const std::vector<int64_t>& a, const std::vector<int64_t>& b);

    // ---- project file
    void Serialize(plat::CArchive& ar) override;

private:
    // ShowModuleView inside the module's gate.
    bool ShowModuleViewInGate(uint32_t viewStart, uint32_t viewEnd, void* mainWindow);
    struct PacketItemCopy {
        int kind;
        uint32_t colour;
        std::string name;
        int width;
        std::string shortName;
    };

    void Init();
    // Decode without the guard against a store that cannot grow.
    bool DecodeUnguarded();
    // A failed decode leaves no records behind.
    void DropResults();
    void SerializeFields(plat::CArchive& ar, int upTo);
    void ReadModuleSettings(plat::CArchive& ar, int32_t size);
    uint32_t FirstStep(uint64_t end) const;
    void AddValueRecord(uint64_t position, int64_t value);
    bool RawLevel(uint64_t offset, int channel) const;
    void DecodeFromTransitions();
    void DecodeRaw(int bytesPerSample, bool repeatCounts);
    void DecodeFiltered();
    uint32_t TableVersion() const { return m_pTable ? m_pTable->version : 0; }

    int32_t m_nVersion = kRecordVersion;
    int32_t m_nBusId = 0;
    int32_t m_nFilterMode = 1;
    int32_t m_nRecordLengthAtCreation = 0;
    int32_t m_nChannelCount = 0;
    int64_t m_nTriggerValue = 0;
    TriggerKind m_nTriggerKind = kTriggerPattern;
    int64_t m_nFilterValue = 0;
    int32_t m_nChannels[kMaxChannels] = {};
    uint32_t m_dwChannelMask = 0;
    uint32_t m_crColor = 0;
    IBusItemDocument* m_pDoc = nullptr;
    std::unique_ptr<IBusItemDocument> m_ownedDoc;
    velmora::CViewItem* m_pGroupRow = nullptr;
    int32_t m_nLatchMode = 1;
    int32_t m_nLatchEdge = 0;
    int32_t m_nLatchClockRowId = -1;
    bool m_bLatchRowKnown = false;
    bool m_bInPacketList = true;
    bool m_bValid = true;
    std::vector<uint8_t> m_settings;
    CBPOParamters m_record;
    std::vector<std::unique_ptr<CBPOSubItem>> m_channelEntries;
    BusArray<CBPOSubItem*> m_channelList;
    std::vector<PacketItemCopy> m_items;
    BusModuleTable* m_pTable = nullptr;
    BusModuleInterface* m_pInterface = nullptr;
    bool m_bHasModule = false;
    bool m_bProtocolBus = false;
    std::string m_strModuleName;
    std::vector<std::unique_ptr<CFlagUnit>> m_rules;
    std::vector<std::unique_ptr<CDataUnit>> m_marks;
    int64_t m_nRunningValue = 0;
    int64_t m_nPreviousValue = -1;
    int32_t m_nTriggerFormat = 1;
    int32_t m_nProtocolTriggerFormat = 1;
    int32_t m_nFilterFormat = 1;
    CBusDataArray m_store;
    CBusDataArray m_second;
    CBusItemList* m_pModuleExtraList = nullptr;
    CBusItemList m_extraList;
    DecodedTextList* m_pModuleTexts = nullptr;
    DecodedTextList m_texts;
    CBusCodeLists m_codeLists;
    CBusCodeQuery m_codeQuery;
    std::vector<int64_t> m_groupValues;   // collected groups, `size` values each
    std::vector<int64_t> m_group;         // the group being assembled
    std::vector<int64_t> m_groupCompare;  // comparison buffer
    int32_t m_nGroups = -1;
};
