// What a bus item needs of its capture document. The capture document
// provides it through an adapter; the tests through a hand-built capture.
#pragma once
#include <cstdint>
#include <string>

class CBusModuleManager;

// One channel's transition list, owned by the document.
struct BusTransitionList {
    const uint32_t* positions = nullptr;
    int32_t count = 0;
};

class IBusItemDocument {
public:
    virtual ~IBusItemDocument() = default;

    // Capture.
    virtual uint32_t GetRecordLength() const = 0;               // samples of the record
    virtual uint32_t GetSampleCount() const = 0;                // raw samples in the buffer
    virtual double GetSamplingFrequency() const = 0;            // Hz, of the capture settings
    virtual bool HasUnknowSamples() const = 0;                  // leading samples unknown
    virtual uint32_t GetUnknowSize() const = 0;                 // how many
    virtual BusTransitionList GetChannelAry(int channel) const = 0;
    virtual uint8_t GetRawSampleByte(uint64_t offset) const = 0; // 0 outside the buffer
    virtual bool IsChannelInverted(int channel) const = 0;

    // Capture settings that pick the plain pass.
    virtual bool IsChannelStack() const = 0;                    // stacked units, stack type 2
    virtual int GetNoiseFilter() const = 0;
    virtual bool IsCompressionOn() const = 0;
    virtual int GetCompressionType() const = 0;                 // 1 or 2
    virtual bool IsFilterOn() const = 0;
    virtual bool IsFilterBarShown() const = 0;
    virtual int GetFilterBarStyle() const = 0;
    virtual uint32_t GetFilterBarWidth() const = 0;
    // Gap length of the insert marker at sample, when there is one.
    virtual bool FindInsertMarker(uint32_t sample, uint32_t& gap) const = 0;
    virtual bool IsTriggerModuleActive() const = 0;
    virtual int GetTriggerModuleInChannel() const = 0;
    // The bus width filter: on, and its width in samples.
    virtual bool IsWidthFilterOn() const = 0;
    virtual uint32_t GetWidthFilter() const = 0;

    // Rows, by id.
    virtual bool HasRow(int32_t rowId) const = 0;
    virtual std::string GetRowName(int32_t rowId) const = 0;
    virtual int GetRowChannel(int32_t rowId) const = 0;         // channel index, -1 for none
    virtual int32_t GetChildRowId(int32_t groupRowId, int n) const = 0; // -1 when missing
    virtual void ClearRowChart(int32_t rowId) = 0;

    // Display and file.
    virtual int GetValueFormat() const = 0;                     // 1 hex ... 5 signed decimal
    virtual std::string ValueToSignMagnitudeText(int32_t value, int width) const = 0;
    virtual int GetLanguage() const = 0;                        // profile "Languages"/"Language"
    virtual int32_t GetFileVersion() const = 0;
    virtual bool IsDecodeRangeOn() const = 0;                   // "Use the DsDp" and analytic range
    virtual double GetBarPosition(int bar) const = 0;           // 3 Ds, 4 Dp
    virtual CBusModuleManager* GetModuleManager() = 0;
};
