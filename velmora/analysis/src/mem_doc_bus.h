// The Memory Analyzer's view of a capture document and of its bus items.
#pragma once
#include <map>
#include <memory>

#include "mem_bus.h"

class CBusDataItem;

namespace velmora {

class CVelmoraDoc;

// A bus item as the analyzer reads it (the item is borrowed).
class CMemBusItem : public IMemBus {
public:
    explicit CMemBusItem(CBusDataItem& bus) : m_bus(bus) {}
    CBusDataItem& Item() const { return m_bus; }

    bool RestoreModuleSettings() override;
    bool IsProtocolBus() const override;
    bool HasModuleInterface() const override;
    bool SupportsMemoryAnalysis() override;
    bool SupportsMemoryKindLists() override;
    int32_t GetMemKind(int which) override;
    int32_t GetMemAddressMode() override;
    void FillMemoryKindLists(CMemKindLists& lists) override;
    bool IsPacketStart(uint16_t kind) override;
    bool IsPacketEnd(uint16_t kind) override;
    std::string GetModuleInternalName() const override;
    std::string GetDisplayName() const override;
    int GetRecordCount() const override;
    int16_t GetRecordKind(int i) const override;
    int64_t GetRecordValue(int i) const override;
    uint32_t GetRecordPos(int i) const override;
    int FindRecordAtPos(uint32_t p) const override;
    bool GetKindWidth(int kind, int& width) const override;
    bool GetKindName(int kind, std::string& name) const override;
    int CollectPages(const CMemKindLists& lists, int n) override;
    std::string GetPageText(int page, int n) const override;

private:
    CBusDataItem& m_bus;
};

// A capture document as the analyzer reads it (the document is borrowed).
class CMemDocument : public IMemDocument {
public:
    explicit CMemDocument(CVelmoraDoc& doc) : m_doc(doc) {}
    CVelmoraDoc& Doc() const { return m_doc; }

    int GetBusCount() const override;
    IMemBus* GetBusAt(int i) override;
    int GetBarCount() const override;
    std::string GetBarName(int n) const override;
    double GetBarPosition(int n) const override;
    bool SetBarPosition(int n, double position) override;
    bool HasWaveView() const override;
    double GetCenterPosition() const override;
    void SetCenterPosition(double position) override;

private:
    CVelmoraDoc& m_doc;
    // One reader per bus item met, kept while this object lives.
    std::map<CBusDataItem*, std::unique_ptr<CMemBusItem>> m_buses;
};

} // namespace velmora
