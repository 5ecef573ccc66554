// A capture document: sample memory, transition lists, parameters and the
// state shared with the capture thread, on top of the row tree.
#pragma once
#include "bar_list.h"
#include "doc_display_events.h"
#include "param_class.h"
#include "velmora_base_doc.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

// The block handed to the capture thread.
struct CaptureRunBlock {
    static constexpr int32_t kEventCount = 2;
    std::atomic<uint8_t> m_nRunMode{0};      // 0 single (also ends a repetitive run), 1 repetitive
    int32_t m_nEventCount = kEventCount;
    std::shared_ptr<CDisplayEvents> m_pEvents; // created when a run starts, null before
    class CVelmoraDoc* m_pDoc = nullptr;
};

// Positions of the fixed bars of a new record.
struct DefaultBarPositions {
    double t, a, b, ds, dp;
};

class CVelmoraDoc : public CVelmoraBaseDoc {
public:
    static constexpr int kDataChannels = 128;
    static constexpr int kBytesPerSample = 4;
    static constexpr int kDefaultIndexMode = 2;
    static constexpr int kDefaultRowHeight = 26;   // profile default of "ItemHeight"
    static constexpr int kLimitedRowHeight = 18;   // when the model limits the row height
    static constexpr int kRowHeightOption = 4;     // model limit that bounds the row height

    CVelmoraDoc();
    ~CVelmoraDoc() override;

    // Initialises the document for a new capture.
    bool InitDocument() override;

    // (Re)allocates the sample buffer for the sample count, with the half-depth rule.
    bool AllocSampleBuffer();
    // Frees the sample buffer.
    bool FreeSampleBuffer();
    // True when (family, RAM size index) is a top RAM size whose records are kept at half depth.
    static bool IsHalfDepthPair(int family, int ramSizeIndex);
    // Buffer bytes for n samples and c channels: (n / 8) x max(c, 32).
    static uint32_t SampleBufferSize(uint32_t samples, int channels);
    // Reads the channel-major sample block of the oldest project versions.
    bool ReadOldSampleBlock(plat::CArchive& ar);
    // Reads buffer-size bytes of raw samples into a new buffer.
    bool ReadRawSampleBlock(plat::CArchive& ar);
    // Writes buffer-size bytes of raw samples.
    bool WriteRawSampleBlock(plat::CArchive& ar) const;

    // Sets or resets the display event of key (0 waveform, 1 listing).
    void SetViewEvent(int key, bool set);
    // Redraws every view after new data (runs on the capture thread; views marshal their painting).
    bool RefreshAllViews();
    // Deletes every row and marks the main frame for a refresh.
    bool DeleteAllViewItems();

    // Sets a unit channel's trigger condition (one edge condition at a time); false outside the channels.
    bool SetChannelTriggerCondition(int channel, int condition);
    // The trigger condition of a unit channel, -1 outside the channels or without a row.
    int GetChannelTriggerCondition(int channel) const;
    // Sets the signal-filter condition of channels without a row to don't care.
    void ClearUnusedFilterConditions();
    // Gives every row of a unit channel the colour; false for a negative channel.
    bool SetChannelColor(int channel, uint32_t color);

    // The fixed bars of a record of that length (T, A, B, Ds, Dp).
    static DefaultBarPositions GetDefaultBarPositions(uint32_t recordLength);
    // 1 / sampling frequency (0 for a frequency of 0).
    double ComputeSamplePeriod() const;

    // ---- accessors ----
    uint32_t GetMemoryDepth() const { return m_nSampleCount; }
    void SetMemoryDepth(uint32_t n) { m_nSampleCount = n; }
    uint32_t GetRecordLength() const { return m_nRecordLength; }
    void SetRecordLength(uint32_t n) { m_nRecordLength = n; }
    // Active channel count of this capture.
    int32_t GetActiveChannelCount() const { return m_nActiveChannelCount; }
    void SetActiveChannelCount(int32_t n) { m_nActiveChannelCount = n; }
    double GetSamplingFrequency() const { return m_dSamplingFrequency; }
    double GetSamplePeriod() const { return m_dSamplePeriod; }
    bool IsReplay() const { return m_bReplay; }
    void SetReplay(bool on) { m_bReplay = on; }
    bool HasWaveData() const { return m_bHasWaveData; }
    void SetHasData(bool on) { m_bHasWaveData = on; }
    void SetSettingsChanged(bool on) { m_bSettingsChanged = on; }
    bool IsSettingsChanged() const { return m_bSettingsChanged; }
    int32_t GetUnknowSize() const { return m_nUnknownSize; }
    bool HasUnknowSamples() const { return m_bHasUnknownSamples; }
    bool IsContrastShown() const { return m_bDifferencesShown; }
    void SetContrastShown(bool on) { m_bDifferencesShown = on; }
    // Byte 3 (channels 24..31) of the sample at a byte offset; 0 outside the buffer.
    uint8_t GetRawPortDByte(uint32_t offset) const;
    uint8_t* GetSampleBuffer() { return m_pSampleBuffer.get(); }
    const uint8_t* GetSampleBuffer() const { return m_pSampleBuffer.get(); }
    // Bytes the sample buffer is said to hold (as stated by a loaded file).
    uint32_t GetBufferSize() const { return m_nBufferSize; }
    void SetBufferSize(uint32_t n) { m_nBufferSize = n; }
    // Bytes actually allocated; every access stays inside these.
    uint32_t GetAllocatedSize() const { return m_nAllocatedSize; }
    CParamClass& GetParam() { return m_param; }
    const CParamClass& GetParam() const { return m_param; }
    CaptureRunBlock& GetRunBlock() { return m_run; }
    CBarList& GetBars() { return m_bars; }
    const CBarList& GetBars() const { return m_bars; }
    int32_t GetRowHeight() const { return m_nRowHeight; }
    int32_t GetFontSize() const { return m_nFontSize; }
    bool IsUseFontSize() const { return m_bUseFontSize != 0; }
    // The transition list of a data channel, null outside 0..127.
    std::vector<uint32_t>* GetTransitionList(int dataChannel)
    {
        return dataChannel >= 0 && dataChannel < kDataChannels ? &m_transitions[static_cast<size_t>(dataChannel)] : nullptr;
    }
    int32_t GetDocModeWord() const { return m_nDocModeWord; }

    // Delay before each waveform view is refreshed after new data (tests shorten it).
    static std::atomic<int> s_waveRefreshDelayMs;

    // Fields shared with the capture thread and the decoding.
    double m_dSamplingFrequency = 0;
    double m_dSamplePeriod = 0;
    uint32_t m_nSampleCount = 0;
    uint32_t m_nRecordLength = 0;
    int32_t m_nActiveChannelCount = 0;
    int32_t m_nValueFormat = 1;
    int32_t m_nPacketOption = 1;
    int32_t m_nDocModeWord = 0;
    CaptureRunBlock m_run;
    std::atomic<bool> m_bHasWaveData{false};
    std::vector<int32_t> m_barShortcutIds;
    std::vector<int32_t> m_levelTriggerChannels;
    std::vector<uint32_t> m_changedDots;
    int32_t m_nListDataMode = 0;
    std::atomic<bool> m_bSettingsChanged{false};
    int32_t m_nUnknownSize = 0;
    bool m_bHasUnknownSamples = false;
    int32_t m_nRowHeight = kLimitedRowHeight;
    int32_t m_nFontSize = 12;
    uint8_t m_bUseFontSize = 0;
    uint8_t m_bMultiRowSelection = 0;
    std::atomic<bool> m_bPrinting{false};
    int32_t m_nPrevTriggerPos = 0;
    uint32_t m_nPrevRecordLength = 0;
    double m_dPrevSamplingFrequency = 0;
    bool m_bPrevHasUnknownSamples = false;
    int32_t m_nPrevUnknownSize = 0;
    std::atomic<bool> m_bTriggered{true};
    std::atomic<bool> m_bReplay{false};
    std::array<std::vector<uint32_t>, kDataChannels> m_transitions;
    std::array<uint8_t, kDataChannels> m_lastLevel;
    std::array<uint32_t, kDataChannels> m_lastPosition{};
    std::array<uint8_t, kDataChannels> m_newLevel{};
    std::array<uint32_t, kDataChannels> m_newPosition{};
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bThreadBusy{false};
    std::atomic<bool> m_bDecoding{false};
    std::atomic<bool> m_bStopRequest{false};
    std::atomic<bool> m_bStopAfterRead{false};
    std::array<std::atomic<bool>, 3> m_bFindOpen{};
    std::atomic<bool> m_bBufferRenewed{false};
    bool m_bAnalyticRange = false;
    std::atomic<bool> m_bDataReady{true};
    bool m_bDifferencesShown = false;
    std::atomic<bool> m_bViewsBusy{false};
    std::atomic<bool> m_bReadDone{true};
    bool m_bTriggerMark = false;
    std::array<uint8_t, kDataChannels> m_invert{};
    std::atomic<bool> m_bRunStarted{false};
    int32_t m_nTriggerModuleKind = -1;
    std::atomic<bool> m_bAskBeforeReplace{true};

private:
    bool AllocateBlock(uint32_t size);

    CBarList m_bars;
    CParamClass m_param;
    std::unique_ptr<uint8_t[]> m_pSampleBuffer;
    uint32_t m_nBufferSize = 0;
    uint32_t m_nAllocatedSize = 0;
};

} // namespace velmora
