// The PicoScope driver: a 3000A unit through the unit library loaded from the
// program's folder. Every setting lives on our side until the page applies
// it; one arming captures one block, announced by the library's notifications
// from its own thread, and channels A and B are read back in millivolts.
#pragma once
#include "dso_driver.h"
#include "ps3000a_api.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace dso {

// Full scale of the library's range codes 0..11, in mV.
inline constexpr int kPicoRangeMv[12] = {10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};

// One channel as the unit is told it.
struct PicoChannel {
    int16_t coupling = 0;  // 1 DC, 0 AC
    int32_t range = 0;     // range code
    int16_t enabled = 0;
};

class CPicoScopeDSO : public CDsoDriver {
public:
    CPicoScopeDSO();
    ~CPicoScopeDSO() override;

    bool Open() override;
    bool Identify() override;
    void Close() override;
    bool GetTimePerDiv(int64_t* ns) override;
    bool GetTriggerLevel(int* mv, int position) override;
    bool GetTriggerTime(double* ns, int64_t durationNs, int flag) override;
    bool ReadWaveform(int channel, int32_t* samples) override;
    bool SetRunState(int mode, int second) override;
    bool GetRecordRange(unsigned* first, unsigned* last) override;
    double GetSampleInterval() override;

    // The page's Apply, in this order.
    void SetTriggerChannel(const std::string& text);
    void LoadCaptureSettings();
    void SetupCapture();
    bool ConfigureTrigger();

    uint32_t ComputeTimebase();
    double GetSampleCount() const;
    float ConvertTime(const std::string& unit) const;
    bool GetTriggerLevelMv(float* mv) const;
    int AdcToMillivolts(int16_t count, int32_t range) const;
    int16_t MillivoltsToAdc(int16_t mv, int16_t range) const;
    uint16_t GetRangeSpanMv(int channelCode) const;
    static bool ExtractNumber(const std::string& text, std::string* number);

    int TriggerChannel() const { return m_nTriggerChannel; }
    int SampleCountField() const { return m_nSampleCount; }
    uint32_t Timebase() const { return m_nTimebase; }
    int16_t Handle() const { return m_hUnit; }
    const PicoChannel& Channel(int index) const { return m_channels[index]; }

    // The library's notifications (from its thread): they only raise their flags.
    static void PicoBlockReady(int16_t handle, PICO_STATUS status, void* parameter);
    static void PicoDataReady(int16_t handle, PICO_STATUS status, uint32_t samples, int16_t overflow,
                              void* parameter);

    // Timebases tried after the computed one before an arming gives up.
    static constexpr int kTimebaseSearchLimit = 1000;
    // Time a notification may take beyond the unit's auto-trigger time, and the poll interval.
    static constexpr int kReadyWaitMarginMs = 2000;
    static constexpr int kReadyPollMs = 1;
    // Tests shorten the margin.
    int m_nReadyWaitMarginMs = kReadyWaitMarginMs;

private:
    bool LoadPicoLibrary();
    bool HasAllEntryPoints() const;
    void ApplyChannel(const PicoChannel& channel, int index);
    PICO_STATUS SetTrigger(PS3000A_TRIGGER_CHANNEL_PROPERTIES* properties, int16_t propertyCount,
                           PS3000A_TRIGGER_CONDITIONS* conditions, int16_t conditionCount, const int32_t directions[6],
                           PS3000A_PWQ_CONDITIONS* qualifier, int16_t qualifierCount, int32_t qualifierDirection,
                           uint32_t lower, uint32_t upper, int32_t qualifierType, uint32_t delay, int16_t auxOutput,
                           int32_t autoTriggerMs);
    // Waits for a notification's flag; false once the limit is over.
    bool WaitForFlag(const std::atomic<int>& flag, int limitMs) const;
    void FreeBuffer(int index);

    std::vector<int16_t> m_buffers[2];
    int m_nTriggerChannel = -1;
    float m_fSampleTime = 0.0f;
    std::string m_strSampleTimeUnit;
    float m_fSampleNumber = 0.0f;
    int16_t m_hUnit = 0;
    int16_t m_nMaxAdc = 0;
    PicoChannel m_channels[3];  // A, B, External
    int16_t m_nMinAdc = 0;
    uint32_t m_nTimebase = 0;
    int16_t m_nOversample = 1;
    void* m_hLibrary = nullptr;
    int32_t m_nTimeIndisposed = 0;
    int m_nSampleCount = 2505;
    int m_nAutoTriggerMs = 0;  // of the trigger last sent to the unit

    struct Calls {
        ps3000aOpenUnitFn OpenUnit = nullptr;
        ps3000aCloseUnitFn CloseUnit = nullptr;
        ps3000aGetUnitInfoFn GetUnitInfo = nullptr;
        ps3000aStopFn Stop = nullptr;
        ps3000aSetDataBufferFn SetDataBuffer = nullptr;
        ps3000aSetPulseWidthQualifierFn SetPulseWidthQualifier = nullptr;
        ps3000aSetTriggerDelayFn SetTriggerDelay = nullptr;
        ps3000aSetTriggerChannelConditionsFn SetTriggerChannelConditions = nullptr;
        ps3000aSetTriggerChannelDirectionsFn SetTriggerChannelDirections = nullptr;
        ps3000aSetTriggerChannelPropertiesFn SetTriggerChannelProperties = nullptr;
        ps3000aSetChannelFn SetChannel = nullptr;
        ps3000aSetEtsFn SetEts = nullptr;
        ps3000aRunBlockFn RunBlock = nullptr;
        ps3000aGetTimebaseFn GetTimebase = nullptr;
        ps3000aMaximumValueFn MaximumValue = nullptr;
        ps3000aMinimumValueFn MinimumValue = nullptr;
        ps3000aGetValuesAsyncFn GetValuesAsync = nullptr;
        ps3000aGetTriggerTimeOffset64Fn GetTriggerTimeOffset64 = nullptr;
        ps3000aGetValuesFn GetValues = nullptr;
        ps3000aGetMaxDownSampleRatioFn GetMaxDownSampleRatio = nullptr;
        ps3000aMemorySegmentsFn MemorySegments = nullptr;
        ps3000aGetNoOfCapturesFn GetNoOfCaptures = nullptr;
        ps3000aIsTriggerOrPulseWidthQualifierEnabledFn IsTriggerOrPulseWidthQualifierEnabled = nullptr;
        ps3000aGetChannelInformationFn GetChannelInformation = nullptr;
    } m_calls;
};

// The module's one PicoScope driver.
CPicoScopeDSO& PicoScopeDriver();

} // namespace dso
