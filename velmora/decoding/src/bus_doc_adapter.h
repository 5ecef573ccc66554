// The capture document as a bus item sees it: transition lists, raw samples,
// capture settings and rows of a CVelmoraDoc.
#pragma once
#include "bus_item_document.h"

namespace velmora {

// Presents a capture document through the narrow interface that bus items query, so bus code can
// run without knowing the document class. The adapter holds only a reference and a module manager
// pointer, both fixed at construction, and its overrides read the document on demand. A forward
// declaration is enough here because no member of the document is touched in this header.
class CVelmoraDoc;

// Owns neither the document nor the manager, so both must outlive the adapter, also when a bus has
// taken ownership of the adapter itself.
class CBusDocAdapter : public IBusItemDocument {
public:
    // A view of doc whose buses bind their modules through manager (may be null).
    CBusDocAdapter(CVelmoraDoc& doc, CBusModuleManager* manager) : m_doc(doc), m_manager(manager) {}

    uint32_t GetRecordLength() const override;
    uint32_t GetSampleCount() const override;
    double GetSamplingFrequency() const override;
    bool HasUnknowSamples() const override;
    uint32_t GetUnknowSize() const override;
    BusTransitionList GetChannelAry(int channel) const override;
    uint8_t GetRawSampleByte(uint64_t offset) const override;
    bool IsChannelInverted(int channel) const override;
    bool IsChannelStack() const override;
    int GetNoiseFilter() const override;
    bool IsCompressionOn() const override;
    int GetCompressionType() const override;
    bool IsFilterOn() const override;
    bool IsFilterBarShown() const override;
    int GetFilterBarStyle() const override;
    uint32_t GetFilterBarWidth() const override;
    bool FindInsertMarker(uint32_t sample, uint32_t& gap) const override;
    bool IsTriggerModuleActive() const override;
    int GetTriggerModuleInChannel() const override;
    bool IsWidthFilterOn() const override;
    uint32_t GetWidthFilter() const override;
    bool HasRow(int32_t rowId) const override;
    std::string GetRowName(int32_t rowId) const override;
    int GetRowChannel(int32_t rowId) const override;
    int32_t GetChildRowId(int32_t groupRowId, int n) const override;
    void ClearRowChart(int32_t rowId) override;
    int GetValueFormat() const override;
    std::string ValueToSignMagnitudeText(int32_t value, int width) const override;
    int GetLanguage() const override;
    int32_t GetFileVersion() const override;
    bool IsDecodeRangeOn() const override;
    double GetBarPosition(int bar) const override;
    // May return null, as the constructor accepts a null manager; callers must test it before
    // binding a module.
    CBusModuleManager* GetModuleManager() override { return m_manager; }

    // Gives write access even through a const adapter, since constness does not extend to the
    // referenced document.
    CVelmoraDoc& Document() const { return m_doc; }

private:
    CVelmoraDoc& m_doc;
    CBusModuleManager* m_manager;
};

} // namespace velmora
