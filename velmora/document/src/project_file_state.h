// Document state that only the project file carries: the built-in bus ids and
// options of old projects, the spare words, the protocol trigger image, the
// bus-width filter and the DSO host's block.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// One DSO channel as the project file keeps it.
struct CDsoChannelState {
    int32_t m_nSettingA = 2;
    int32_t m_nMilliVoltsPerDiv = 2000;
    int32_t m_bEnabled = 0;
    int32_t m_bShown = 1;
    std::string m_strName;
    uint32_t m_crColor = 0x0000FFFF;
    int32_t m_nSettingB = 1;
    int32_t m_nRowHeight = 80;
    int32_t m_nWordC = 0;
    int32_t m_nWordD = 0;
    std::vector<int32_t> m_gridLabels;   // one per level
    std::vector<uint32_t> m_samplesA;    // the two sample arrays, one point each
    std::vector<uint32_t> m_samplesB;
    bool m_bExpanded = false;            // drawn at full height (not kept in the file)

    // Reallocates both sample arrays for n points (zeros).
    void AllocSamples(uint32_t n);
    // Rebuilds the grid labels for the scale: label i = (scale / 10) x (levels / 2 - i).
    void BuildGridLabels(uint32_t levels);
};

// The DSO host's state in the project file.
struct CDsoHostState {
    static constexpr int kChannels = 4;
    static constexpr uint32_t kDefaultRecordLength = 2500;
    static constexpr uint32_t kDefaultLevels = 81;

    CDsoHostState();

    int32_t m_bStacking = 0;
    uint32_t m_nRecordLength = kDefaultRecordLength;   // N
    int64_t m_nDuration = 0;
    int64_t m_nTriggerIndex = 0;
    double m_dSampleRatio = 0.8192;
    int32_t m_nAnalyzerFrequency = 1000000000;
    int32_t m_nHostWord = 0;
    uint32_t m_nLevelCount = kDefaultLevels;           // V
    int32_t m_bOnlyDso = 0;
    std::array<CDsoChannelState, kChannels> m_channels;
    bool m_bFirstOpen = true;            // until the first OK of the DSO-stacked Settings dialog
};

// The fields of a capture document kept for the project file.
struct CProjectFileState {
    static constexpr size_t kProtocolTriggerSize = 32;

    int32_t m_nSpareWord = 0;
    int32_t m_nIicBusId = 0;
    uint8_t m_bIicBus = 0;
    int32_t m_nIicOptionA = 0;
    int32_t m_nIicOptionB = 1;
    uint8_t m_bIicBus2 = 0;
    int32_t m_nUartRxBusId = 0;
    uint8_t m_bUartBus = 0;
    int32_t m_nUartRxOption = 0;
    int32_t m_nUartTxBusId = 0;
    int32_t m_nUartTxOption = 1;
    uint8_t m_bUartBus2 = 0;
    int32_t m_nSpiMosiBusId = 0;
    int32_t m_nSpiMisoBusId = 0;
    int32_t m_nReservedRowA = 0;   // versions 20300..20500 only
    int32_t m_nReservedRowB = 0;
    uint8_t m_bDecodeRange = 1;
    std::array<uint8_t, kProtocolTriggerSize> m_protocolTrigger{};
    uint8_t m_bBusWidthFilter = 0;
    int32_t m_nBusWidthFilterWidth = 1;
    CDsoHostState m_dso;

    // After a load: the samples wait for the replay decode until the windows exist.
    bool m_bReplayPending = false;
    bool m_bLoadReplay = false;   // the next run start is that replay (UI thread only)
    bool m_bDecodeDone = false;
};

} // namespace velmora
