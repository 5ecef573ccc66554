// What the waveform painters read besides the document's own rows, bars and
// transition lists: decoded bus values, the stacked oscilloscope and the
// inserted-gap records. The decoding host and the DSO host implement these.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class IWaveMainServices;

using COLORREF = uint32_t;

// The decoded values of one bus, in record order.
class IWaveBusData {
public:
    virtual ~IWaveBusData() = default;
    // Number of decoded values.
    virtual int GetValueCount() const = 0;
    // Start sample of value i.
    virtual uint32_t GetValueStart(int i) const = 0;
    // Length in samples of value i.
    virtual uint32_t GetValueLength(int i) const = 0;
    // The 64-bit value of value i.
    virtual uint64_t GetValue(int i) const = 0;
    // Field kind of value i (0 a plain bus value).
    virtual int16_t GetKind(int i) const = 0;
    // Colour the decoder recorded with value i.
    virtual COLORREF GetValueColor(int i) const = 0;
    // Number of member channels.
    virtual int GetChannelCount() const = 0;
    // False when the bus cannot be decoded.
    virtual bool IsValid() const = 0;
    // True when a bus module decodes it.
    virtual bool IsProtocolBus() const = 0;
    // Caption and bit width of a field kind; false when the decoder does not describe it.
    virtual bool GetPacketInfo(int16_t kind, std::string& caption, int& bits) const = 0;
    // Radix the decoder lists for a kind (1 hex, 2 decimal, 3 binary, 4 ASCII); false when none.
    virtual bool GetCodeCategory(int16_t kind, int& radix) const = 0;
    // Text of decoded record i; false when it has none.
    virtual bool GetValueText(int i, std::string& text) const = 0;
    // Field kinds of a module-decoded bus: the kind that opens a packet and the data kind.
    virtual bool IsPacketStartKind(int16_t /*kind*/) const { return false; }
    virtual bool IsDataKind(int16_t /*kind*/) const { return false; }
};

// Finds the bus item of a bus row id.
class IWaveBusProvider {
public:
    virtual ~IWaveBusProvider() = default;
    // The bus whose id is the bus row's id; null when none.
    virtual const IWaveBusData* GetBusById(int id) const = 0;
};

// The oscilloscope stacked with the analyzer (four channels).
class IWaveDsoHost {
public:
    static constexpr int kChannels = 4;
    virtual ~IWaveDsoHost() = default;
    // Stacking is on and some channel is enabled and shown.
    virtual bool HasVisibleChannel() const = 0;
    // Channel i is enabled and shown.
    virtual bool IsChannelShown(int i) const = 0;
    virtual bool IsChannelExpanded(int i) const = 0;
    virtual void SetChannelExpanded(int i, bool on) = 0;
    virtual int GetChannelHeight(int i) const = 0;
    // A new panel height (the tree form's resize); a host without it keeps the old one.
    virtual void SetChannelHeight(int /*i*/, int /*height*/) {}
    // Millivolts per division.
    virtual int GetChannelScale(int i) const = 0;
    virtual bool HasChannelData(int i) const = 0;
    virtual COLORREF GetChannelColor(int i) const = 0;
    // The channel's name as the tree and the printed table show it.
    virtual std::string GetChannelName(int i) const = 0;
    // Millivolts of scope point p.
    virtual int GetSample(int channel, int p) const = 0;
    // Scope points of the last read-out.
    virtual int GetRecordLength() const = 0;
    // Scope point of the trigger.
    virtual int GetTriggerIndex() const = 0;
    // Analyzer samples per scope point.
    virtual double GetSampleRatio() const = 0;
    // The scope's stacking delay in picoseconds.
    virtual int GetStackingDelayPs() const = 0;

    // Grid levels of a row.
    static constexpr int kLevelCount = 81;
    // Millivolts of grid level l: (scale / 10) x (40 - l).
    int GetGridLabel(int channel, int level) const
    {
        return (GetChannelScale(channel) / 10) * (kLevelCount / 2 - level);
    }
    // Summed height of the shown and expanded channels.
    int GetExpandedHeight() const;
    // Summed height of the shown channels.
    int GetShownHeight() const;
    // Number of shown channels.
    int GetVisibleChannelCount() const;
    // Sets the expanded flag of every shown channel.
    void SetAllExpanded(bool on);
};

// The inserted-gap records of a filtered capture (display bars).
class IWaveInsertRecords {
public:
    virtual ~IWaveInsertRecords() = default;
    virtual int GetInsertCount() const = 0;
    // Start sample and drawn width in samples of record i.
    virtual bool GetInsertRange(int i, int& start, int& width) const = 0;
    // Start sample and removed samples of record i.
    virtual bool GetInsertInfo(int i, int& start, int& gap) const = 0;
};

// The main frame's data contrast as the view marks its differences.
class IWaveContrast {
public:
    virtual ~IWaveContrast() = default;
    // The engine has both compared documents.
    virtual bool HasBothDocuments() const = 0;
    // The ascending positions where a channel's compared records start and stop differing; null for none.
    virtual const std::vector<uint32_t>* GetDifferences(int dataChannel) const = 0;
};

// The neighbours of one waveform view; any of them may be missing.
struct WaveSources {
    const IWaveBusProvider* buses = nullptr;
    IWaveDsoHost* dso = nullptr;
    const IWaveInsertRecords* inserts = nullptr;
    IWaveMainServices* main = nullptr;
    const IWaveContrast* contrast = nullptr;
};

}  // namespace velmora
