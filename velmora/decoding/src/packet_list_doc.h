// The capture document and its bus items as the packet list reads them.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "bus_module_gate.h"
#include "packet_list_model.h"

// Declared at global scope on purpose of lookup: inside the namespace below it would name a
// different class.
class CBusDataItem;

namespace velmora {

class CVelmoraDoc;

// One bus item with its module's packet answers (taken under the module's lock).
class CBusItemPacketBus : public IPacketBus {
public:
    // Keeps a reference only, so the bus item must outlive the adapter.
    explicit CBusItemPacketBus(CBusDataItem& bus) : m_bus(bus) {}
    bool IsValid() const override;
    bool IsInPacketList() const override;
    bool IsProtocolBus() const override;
    int GetRecordCount() const override;
    int FindRecordAtPos(uint32_t p) const override;
    uint32_t GetRecordPos(int i) const override;
    int64_t GetRecordValue(int i) const override;
    uint16_t GetRecordKind(int i) const override;
    uint32_t GetRecordSpan(int i) const override;
    int GetChannelCount() const override;
    std::string GetDisplayName() const override;
    bool FindPacketItem(int kind, uint32_t& colour, std::string& name, int& width) const override;
    std::string GetRecordText(int i) const override;
    bool GetKindRadix(int kind, int& radix) const override;
    bool OverridesRadix() const override;
    std::string GetModuleName() const override;
    // Must be paired with UnlockModule on every path out of the caller, early returns included, or
    // the module's gate stays locked.
    void LockModule() override;
    void UnlockModule() override;
    // From here to GetListColumnCount the answers come from calls into the module, so the caller
    // holds LockModule around them.
    bool IsPacketStart(uint16_t kind) override;
    bool IsPacketEnd(uint16_t kind) override;
    bool IsDescribeShown() override;
    bool GetItemDescription(uint16_t kind, std::string& text) override;
    bool IsPacketItemShown(uint16_t kind) override;
    bool GetPacketItemCaption(uint16_t kind, std::string& text) override;
    // A number from 0 to 255, not a plain yes or no; 0 also stands for a module without this call.
    int IsDataKind(uint16_t kind) override;
    uint32_t GetPacketItemColor(uint16_t kind) override;
    int GetListColumnCount() override;
    void SetInPacketList(bool on) override;

private:
    CBusDataItem& m_bus;
    // The gate held between LockModule and UnlockModule, null at other times; not owned.
    CBusModuleGate* m_lock = nullptr;
};

// A capture document for the packet list.
class CDocPacketSource : public IPacketListSource {
public:
    // The document is referenced, not owned, and must outlive this source.
    explicit CDocPacketSource(CVelmoraDoc& doc) : m_doc(doc) {}
    CVelmoraDoc& Document() const { return m_doc; }

    bool IsDecoding() const override;
    bool IsRunning() const override;
    int GetBusCount() const override;
    // The adapter belongs to this source; a later call for another bus may drop it.
    IPacketBus* GetBus(int i) override;
    double GetBarPosition(int bar) const override;
    bool HasUnknownSamples() const override;
    uint32_t GetUnknownSize() const override;
    uint32_t GetRecordLength() const override;
    double GetSamplePeriod() const override;
    bool UseDsDp() const override;
    bool IsFilterBarShown() const override;
    bool FindGapLength(uint32_t position, uint32_t& length) const override;
    bool IsRunTriggerPageMode() const override;
    int GetRunTriggerPage() const override;
    int GetRunTriggerDelay() const override;
    int GetTriggerPercent() const override;
    PacketListSettings GetPacketSettings() const override;
    void SetPacketSettings(const PacketListSettings& s) override;
    std::vector<IWaveViewOps*> GetWaveViews() const override;
    bool FindModuleLibrary(const std::string& internalName, std::string& path) const override;
    void RebuildBuses() override;
    void UpdateViews(int hint) override;
    double GetSamplingFrequency() const override;
    void ShowWarningText(const std::string& text) override;
    bool HasWaveData() const override;
    uint32_t GetSampleCount() const override;
    bool IsCompressionOn() const override;
    void ShowBusyIndicator() override;
    CVelmoraDoc* GetVelmoraDoc() const override { return &m_doc; }

private:
    CVelmoraDoc& m_doc;
    // Held by pointer so that an adapter keeps its address when the vector grows, since GetBus
    // hands that address out.
    std::vector<std::unique_ptr<CBusItemPacketBus>> m_buses;
    // The item at an index is the one wrapped by the adapter at the same index in m_buses, so both
    // vectors are filled and cleared together. The pointers serve as lookup keys and are compared,
    // not followed.
    std::vector<CBusDataItem*> m_items;
};

}  // namespace velmora
