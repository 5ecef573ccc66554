// The parameter block of one capture document: sampling, trigger, signal
// filter, thresholds, zoom, trigger module, repetitive stop, stacked units,
// packet-list and statistics options and the built-in bus settings.
#pragma once
#include "platform/object.h"
#include "spi_parameter.h"
#include "stacked_units.h"

#include <cstdint>
#include <string>

using COLORREF = uint32_t;

// Built-in I2C bus settings of old project files.
struct IicSettings {
    static constexpr int kNameSize = 50;
    int32_t m_nRwBitActive = 1;
    int32_t m_nAddressLeftShift = 0;
    int32_t m_nContinueOnNack = 0;
    int32_t m_nReadBitLevel = 1;
    int32_t m_nAckLevel = 0;
    int32_t m_nAddressWidth = 7;
    int32_t m_nDataWidth = 8;
    int32_t m_nTextBase = 1;
    COLORREF m_crStart = 0x00CDCD7D;   // RGB(125, 205, 205)
    COLORREF m_crData = 0x0032C832;    // RGB(50, 200, 50)
    COLORREF m_crRead = 0x00963332;    // RGB(50, 51, 150)
    COLORREF m_crWrite = 0x0000FFFF;   // RGB(255, 255, 0)
    COLORREF m_crAck = 0x009600C8;     // RGB(200, 0, 150)
    COLORREF m_crStop = 0x000000C8;    // RGB(200, 0, 0)
    char m_szAddressName[kNameSize] = "ADDRESS";
    char m_szDataName[kNameSize] = "DATA";
    char m_szBusName[kNameSize] = "IIC BUS";
};

// Built-in UART bus settings of old project files.
struct UartSettings {
    static constexpr int kNameSize = 50;
    int32_t m_nTextMode = 1;
    COLORREF m_crData = 0x0032C832;    // RGB(50, 200, 50)
    COLORREF m_crStart = 0x00CDCD7D;   // RGB(125, 205, 205)
    COLORREF m_crStop = 0x000000C8;    // RGB(200, 0, 0)
    COLORREF m_crParity = 0x009600C8;  // RGB(200, 0, 150)
    int32_t m_nSpare = 0;              // not kept in the file record
    int32_t m_nTxChannel = 0;
    int32_t m_nDataBitsIndex = 4;
    int32_t m_nParityIndex = 0;
    int32_t m_nStopBitsIndex = 0;
    int32_t m_nBitOrderIndex = 0;
    int32_t m_nReverseLevel = 0;
    int32_t m_nRxChannel = 1;
    int32_t m_nRxActive = 1;
    int32_t m_nTxActive = 1;
    float m_fSamplingPoint = 0.7f;
    int32_t m_nBaudRate = 9600;
    char m_szRxName[kNameSize] = "Rx BUS";
    char m_szTxName[kNameSize] = "Tx BUS";
};

// Settings of the outside pulse-width trigger module (kind 0 times in single,
// kind 1 times in double precision).
struct TriggerModuleSettings {
    int32_t m_nTmConditionType = 0;
    float m_fTmMinTime = 40.0f;
    float m_fTmMaxTime = 42.94f;
    int32_t m_nTmMinUnit = 0;                 // 0 ns, 1 us, 2 ms, 3 s
    int32_t m_nTmMaxUnit = 3;
    int32_t m_nTmOption = 1;                  // the module's trigger count number
    uint8_t m_bTmFlag = 1;                    // don't test the maximum time
    uint8_t m_bTcActive = 1;
    int32_t m_nTcInItemId = 1;                // row driven by the module's output
    int32_t m_nTcOutItemId = 2;               // row that feeds the module
    uint8_t m_bTriggerModuleActive = 0;
    uint8_t m_bTmSecondFlag1 = 1;             // rising edge, module kind 1
    uint8_t m_bTmSecondFlag2 = 0;             // falling edge, module kind 1
    double m_dTmMinTimeA2 = 40.0;
    double m_dTmMaxTimeA2 = 80.0;
};

class CParamClass : public plat::CObject {
    PLAT_DECLARE_SERIAL(CParamClass)
public:
    static constexpr int kFilterChannels = 32;
    static constexpr int kPorts = 4;
    static constexpr int kPacketItems = 5;
    static constexpr int kStatChannels = 128;
    static constexpr int kStatColumns = 15;
    static constexpr int kStatNames = 6;
    static constexpr int kConditionValues = 7;
    static constexpr int kConditionTexts = 4;
    static constexpr int kTextSize = 50;

    CParamClass();
    CParamClass(const CParamClass&) = default;
    CParamClass& operator=(const CParamClass&) = default;
    // The block is stored by the document's versioned readers and writers only.
    void Serialize(plat::CArchive& ar) override;

    // ---- project-file layouts of the block (param_archive*.cpp) ----
    static constexpr size_t kLayout31000Size = 2120;
    // Writes the 2120-byte 31000 layout, or reads it and takes the run copies.
    void Serialize31100(plat::CArchive& ar);
    // Readers of the older layouts, named after the oldest file version using each.
    void Read30800(plat::CArchive& ar);
    void Read30500(plat::CArchive& ar);
    void Read30306(plat::CArchive& ar);
    void Read30305(plat::CArchive& ar);
    void Read30200(plat::CArchive& ar);
    void Read30101(plat::CArchive& ar);
    void Read30001(plat::CArchive& ar);
    void Read30000(plat::CArchive& ar);
    void Read20500(plat::CArchive& ar);
    void Read20400(plat::CArchive& ar);
    void Read20300(plat::CArchive& ar);
    void Read20200(plat::CArchive& ar);
    // The 206-byte legacy I2C record, both directions.
    void SerializeIicSettings(plat::CArchive& ar);
    // The I2C record of layout 20200 (same bytes).
    void ReadIicSettings20200(plat::CArchive& ar);
    // The 160-byte legacy UART record with the baud rate, both directions.
    void SerializeUartSettings(plat::CArchive& ar);
    // The UART record whose baud field is an index.
    void ReadUartSettings20400(plat::CArchive& ar);
    // The UART record whose baud field is an index one lower.
    void ReadUartSettings20300(plat::CArchive& ar);
    // The 48-byte short UART record of layout 20200 (baud index one lower, no names).
    void ReadUartSettings20200(plat::CArchive& ar);
    // Baud rate of an old baud index (9600 for an unknown index).
    static int32_t BaudFromIndex(int index);

    // clock
    int GetClockMode() const { return m_nClockMode; }
    void SetClockMode(int v) { m_nClockMode = v; }
    double GetExternalClockFrequency() const { return m_dExternalClockFrequency; }
    void SetExternalClockFrequency(double v) { m_dExternalClockFrequency = v; }
    int GetInternalFrequency() const { return m_nInternalFrequency; }
    // Stores the internal rate and writes it to the model's profile value.
    void SetInternalFrequency(int hz);

    // compression
    int GetCompression() const { return m_bCompression; }
    void SetCompression(int on) { m_bCompression = on ? 1 : 0; }
    uint16_t GetCompressionType() const { return m_wCompressionType; }
    void SetCompressionType(uint16_t type) { m_wCompressionType = type; }
    bool IsHalfDepth() const { return m_bHalfDepth != 0; }
    void SetHalfDepth(bool on) { m_bHalfDepth = on ? 1 : 0; }

    // signal filter
    bool IsFilterOn() const { return m_bFilterOn != 0; }
    void SetFilterOn(bool on) { m_bFilterOn = on ? 1 : 0; }
    bool IsFilterDelayOn() const { return m_bFilterDelayOn != 0; }
    void SetFilterDelayOn(bool on) { m_bFilterDelayOn = on ? 1 : 0; }
    bool IsFilterBarShown() const { return m_bFilterBarShown != 0; }
    void SetFilterBarShown(bool on) { m_bFilterBarShown = on ? 1 : 0; }
    int GetFilterCondition(int channel) const { return m_nFilterCondition[channel]; }
    void SetFilterCondition(int channel, int v) { m_nFilterCondition[channel] = v; }
    // Sets the filter conditions to don't care: channels 16..31 only, or all 32.
    void ClearFilterConditions(bool upperOnly);
    int GetFilterDelayEdge() const { return m_nFilterDelayEdge; }
    void SetFilterDelayEdge(int v) { m_nFilterDelayEdge = v; }
    int GetFilterDelayTime() const { return m_nFilterDelayTime; }
    void SetFilterDelayTime(int v) { m_nFilterDelayTime = v; }
    int GetFilterDelayMode() const { return m_nFilterDelayMode; }
    void SetFilterDelayMode(int v) { m_nFilterDelayMode = v; }
    int GetInsertFlag(int port) const { return m_nInsertFlag[port]; }
    void SetInsertFlag(int port, int v) { m_nInsertFlag[port] = v; }
    int GetFilterBarStyle() const { return m_nFilterBarStyle; }
    void SetFilterBarStyle(int v) { m_nFilterBarStyle = v; }
    int GetFilterBarWidth() const { return m_nFilterBarWidth; }
    void SetFilterBarWidth(int v) { m_nFilterBarWidth = v; }
    int GetFilterState() const { return m_nFilterState; }
    void SetFilterState(int v) { m_nFilterState = v; }

    // trigger
    int GetTriggerCount() const { return m_nTriggerCount; }
    void SetTriggerCount(int v) { m_nTriggerCount = v; }
    int GetTriggerPage() const { return m_nTriggerPage; }
    // Refuses a page count below 1.
    bool SetTriggerPage(int pages);
    int GetTriggerDelay() const { return m_nTriggerDelay; }
    void SetTriggerDelay(int v) { m_nTriggerDelay = v; }
    int GetPreviousTriggerDelay() const { return m_nPreviousTriggerDelay; }
    void SetPreviousTriggerDelay(int v) { m_nPreviousTriggerDelay = v; }
    int GetTriggerBarPos() const { return m_nTriggerBarPos; }
    void SetTriggerBarPos(int v) { m_nTriggerBarPos = v; }
    int GetTriggerPercent() const { return m_nTriggerPercent; }
    void SetTriggerPercent(int v) { m_nTriggerPercent = v; }
    int GetCompressedTriggerPos() const { return m_nCompressedTriggerPos; }
    void SetCompressedTriggerPos(int v) { m_nCompressedTriggerPos = v; }
    int GetTriggerPosIndex() const { return m_nTriggerPosIndex; }
    void SetTriggerPosIndex(int v) { m_nTriggerPosIndex = v; }
    bool IsTriggerPageMode() const { return m_bTriggerPageMode != 0; }
    void SetTriggerPageMode(bool on) { m_bTriggerPageMode = on ? 1 : 0; }
    int GetTriggerPageInEffect() const { return m_nTriggerPageInEffect; }
    void SetTriggerPageInEffect(int v) { m_nTriggerPageInEffect = v; }

    // run copies (refreshed when the parameters go to the unit or a file is loaded)
    int GetRunTriggerPage() const { return m_nRunTriggerPage; }
    int GetRunTriggerDelay() const { return m_nRunTriggerDelay; }
    bool IsRunTriggerPageMode() const { return m_bRunTriggerPageMode != 0; }
    // Copies the trigger page, delay and page mode into the run copies.
    void TakeRunCopies();

    // ports 0..3; out of range: getters give -1, setters change nothing
    double GetPortVoltage(int port) const;
    bool SetPortVoltage(int port, double volts);
    int GetPortLevelType(int port) const;
    bool SetPortLevelType(int port, int type);
    int GetPortThresholdCode(int port) const;
    bool SetPortThresholdCode(int port, int code);

    // RAM size
    int GetRamSizeIndex() const { return m_nRamSizeIndex; }
    // Number of RAM-size choices of the model.
    int GetRamSizeCount() const;
    // Name of RAM size i, or of size 0 outside the model's choices.
    std::string GetRamSizeName(int index) const;
    // Per-unit samples of the stored RAM size (an index outside the choices becomes 0).
    int GetRamSizeSamples();
    // Samples of one capture, with memory stacking.
    int GetRecordDepth();
    // Stores the RAM size index, or 0 outside the model's choices.
    void SetRamSizeIndex(int index);

    // rates
    // 18 internal rates, or 16 for models without the two top ones.
    int GetFrequencyCount() const;
    // Name of rate i, "100Hz" outside the table.
    std::string GetFrequencyName(int index) const;
    // The internal frequency as a frequency text.
    std::string GetFrequencyText() const;
    // Sampling frequency in Hz: the external clock in clock modes 2 and 3.
    double GetSamplingFrequency() const;
    // Sets the internal frequency to rate i (100 Hz outside the table) and writes the profile.
    void SetFrequencyIndex(int index);

    // zoom
    double GetZoomScale() const { return m_dZoomScale; }
    void SetZoomScale(double v) { m_dZoomScale = v; }
    double GetPreviousZoomScale() const { return m_dPreviousZoomScale; }
    void SetPreviousZoomScale(double v) { m_dPreviousZoomScale = v; }
    bool IsZoomChanged() const { return m_bZoomChanged != 0; }
    void SetZoomChanged(bool on) { m_bZoomChanged = on ? 1 : 0; }

    // sampling state
    // 0 plain, 1 compression type 1, 2 signal filter, 3 compression type 2.
    int GetSamplingMode() const;
    int GetPreviousSamplingMode() const { return m_nPreviousSamplingMode; }
    void SetPreviousSamplingMode(int v) { m_nPreviousSamplingMode = v; }
    bool IsSamplingModeChanged() const { return m_bSamplingModeChanged != 0; }
    void SetSamplingModeChanged(bool on) { m_bSamplingModeChanged = on ? 1 : 0; }
    const std::string& GetWarningText() const { return m_strWarningText; }
    void SetWarningText(const std::string& text) { m_strWarningText = text; }

    // trigger module
    int GetTmConditionType() const { return m_TriggerModule.m_nTmConditionType; }
    void SetTmConditionType(int v) { m_TriggerModule.m_nTmConditionType = v; }
    float GetTmMinTime() const { return m_TriggerModule.m_fTmMinTime; }
    void SetTmMinTime(float v) { m_TriggerModule.m_fTmMinTime = v; }
    float GetTmMaxTime() const { return m_TriggerModule.m_fTmMaxTime; }
    void SetTmMaxTime(float v) { m_TriggerModule.m_fTmMaxTime = v; }
    int GetTmMinUnit() const { return m_TriggerModule.m_nTmMinUnit; }
    void SetTmMinUnit(int v) { m_TriggerModule.m_nTmMinUnit = v; }
    int GetTmMaxUnit() const { return m_TriggerModule.m_nTmMaxUnit; }
    void SetTmMaxUnit(int v) { m_TriggerModule.m_nTmMaxUnit = v; }
    int GetTmOption() const { return m_TriggerModule.m_nTmOption; }
    void SetTmOption(int v) { m_TriggerModule.m_nTmOption = v; }
    bool IsTmFlag() const { return m_TriggerModule.m_bTmFlag != 0; }
    void SetTmFlag(bool on) { m_TriggerModule.m_bTmFlag = on ? 1 : 0; }
    bool IsTcActive() const { return m_TriggerModule.m_bTcActive != 0; }
    void SetTcActive(bool on) { m_TriggerModule.m_bTcActive = on ? 1 : 0; }
    int GetTcInItemId() const { return m_TriggerModule.m_nTcInItemId; }     // the TC output row
    void SetTcInItemId(int v) { m_TriggerModule.m_nTcInItemId = v; }
    int GetTcOutItemId() const { return m_TriggerModule.m_nTcOutItemId; }   // the TC input row
    void SetTcOutItemId(int v) { m_TriggerModule.m_nTcOutItemId = v; }
    bool IsTriggerModuleActive() const { return m_TriggerModule.m_bTriggerModuleActive != 0; }
    void SetTriggerModuleActive(bool on) { m_TriggerModule.m_bTriggerModuleActive = on ? 1 : 0; }
    bool IsTmSecondFlag1() const { return m_TriggerModule.m_bTmSecondFlag1 != 0; }
    void SetTmSecondFlag1(bool on) { m_TriggerModule.m_bTmSecondFlag1 = on ? 1 : 0; }
    bool IsTmSecondFlag2() const { return m_TriggerModule.m_bTmSecondFlag2 != 0; }
    void SetTmSecondFlag2(bool on) { m_TriggerModule.m_bTmSecondFlag2 = on ? 1 : 0; }
    double GetTmMinTimeA2() const { return m_TriggerModule.m_dTmMinTimeA2; }
    void SetTmMinTimeA2(double v) { m_TriggerModule.m_dTmMinTimeA2 = v; }
    double GetTmMaxTimeA2() const { return m_TriggerModule.m_dTmMaxTimeA2; }
    void SetTmMaxTimeA2(double v) { m_TriggerModule.m_dTmMaxTimeA2 = v; }
    // Puts the whole trigger-module group back to its defaults.
    void ResetTriggerModule();

    // noise filter
    int GetNoiseFilter() const { return m_nNoiseFilter; }
    void SetNoiseFilter(int clocks) { m_nNoiseFilter = clocks; }

    // packet list
    int GetDataFormat() const { return m_nDataFormat; }
    void SetDataFormat(int v) { m_nDataFormat = v; }
    int GetPacketOption() const { return m_nPacketOption; }
    void SetPacketOption(int v) { m_nPacketOption = v; }
    int GetPacketLength() const { return m_nPacketLength; }
    void SetPacketLength(int v) { m_nPacketLength = v; }
    int GetTextColorMode() const { return m_nTextColorMode; }
    void SetTextColorMode(int v) { m_nTextColorMode = v; }
    COLORREF GetTextColor() const { return m_crTextColor; }
    void SetTextColor(COLORREF v) { m_crTextColor = v; }
    COLORREF GetItemColor(int item) const { return m_crItemColor[item]; }
    void SetItemColor(int item, COLORREF v) { m_crItemColor[item] = v; }

    // statistics: mode 3 clears channels 24..31, mode 2 channels 16..31
    void ClearStatisticsChannels(int mode);

    // The stacked units and the built-in bus records.
    CStackedUnits& GetStackedUnits() { return m_StackedUnits; }
    const CStackedUnits& GetStackedUnits() const { return m_StackedUnits; }
    IicSettings& GetIicSettings() { return m_IicSettings; }
    UartSettings& GetUartSettings() { return m_UartSettings; }
    CSpiParameter& GetSpiParameter() { return m_SpiParameter; }
    const CSpiParameter& GetSpiParameter() const { return m_SpiParameter; }

    // sampling
    int32_t m_bReservedA = 1;
    int32_t m_bReservedB = 1;
    int32_t m_nClockMode = 1;                 // 1 internal, 2 external rising, 3 external falling
    double m_dExternalClockFrequency = 100000.0;
    int32_t m_nInternalFrequency = 100000;
    int32_t m_bCompression = 0;
    uint16_t m_wCompressionType = 1;
    int32_t m_bHalfDepth = 0;

    // signal filter
    int32_t m_bFilterOn = 0;
    int32_t m_bFilterDelayOn = 0;
    int32_t m_bFilterBarShown = 0;
    int32_t m_nFilterCondition[kFilterChannels] = {};
    int32_t m_nFilterDelayEdge = 0;
    int32_t m_nFilterDelayTime = 1;
    int32_t m_nInsertFlag[kPorts] = {0x12, 0x34, 0x56, 0x78};
    int32_t m_nFilterBarStyle = 0;
    int32_t m_nFilterBarWidth = 1;

    // trigger and port thresholds
    int32_t m_nTriggerCount = 1;
    int32_t m_nPortThresholdCode[kPorts] = {49, 49, 49, 49};
    int32_t m_nTriggerPage = 1;
    int32_t m_nTriggerDelay = 1;
    int32_t m_nPreviousTriggerDelay = 1;
    int32_t m_nTriggerBarPos = 1024;
    int32_t m_nTriggerPercent = 50;
    int32_t m_nCompressedTriggerPos = 0;
    int32_t m_nTriggerPosIndex = 2;
    int32_t m_bTriggerPageMode = 1;
    int32_t m_nRunTriggerPage = 1;
    int32_t m_nRunTriggerDelay = 1;
    int32_t m_bRunTriggerPageMode = 1;
    int32_t m_nPortLevelType[kPorts] = {};
    double m_dPortVoltage[kPorts] = {1.5, 1.5, 1.5, 1.5};
    int32_t m_nRamSizeIndex = 0;

    // display and run state
    double m_dZoomScale = 1.0;
    double m_dPreviousZoomScale = 1.0;
    uint8_t m_bZoomChanged = 0;
    int32_t m_nFilterDelayMode = 1;
    int32_t m_nFilterState = 0;
    std::string m_strWarningText;
    int32_t m_nTriggerPageInEffect = 1;
    int32_t m_nPreviousSamplingMode = 1;
    uint8_t m_bSamplingModeChanged = 0;

    TriggerModuleSettings m_TriggerModule;

    // noise filter and repetitive runs
    int32_t m_nNoiseFilter = 0;
    uint8_t m_bRepetitiveStop = 0;
    int32_t m_nStopByCount = 0;
    int32_t m_nStopTimeUnit = 1;              // 0 s, 1 min, 2 h, 3 days
    int32_t m_nStopTime = 1;
    int32_t m_nStopCount = 10;

    CStackedUnits m_StackedUnits;

    // packet list options
    int32_t m_nDataFormat = 1;
    int32_t m_nPacketOption = 1;
    int32_t m_nPacketLength = 10;
    int32_t m_nTextColorMode = 1;
    COLORREF m_crTextColor = 0x00FFFFFF;
    COLORREF m_crItemColor[kPacketItems] = {0x009C4434, 0x009C4434, 0x009C4434, 0x00D1BB71, 0x0033CC33};

    // statistics panel options
    int32_t m_nStatChannel[kStatChannels];
    int32_t m_nStatColumn[kStatColumns] = {1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1};
    int32_t m_nStatSwitch = 0;
    char m_szStatName[kStatNames][kTextSize] = {};
    int32_t m_nConditionValue[kConditionValues] = {0, 1, 0, 1, 1, 0, 0};
    char m_szConditionText[kConditionTexts][kTextSize] = {"100us", "10us", "100KHz", "10KHz"};
    uint8_t m_bPanelOption = 0;

    IicSettings m_IicSettings;
    UartSettings m_UartSettings;
    CSpiParameter m_SpiParameter;

private:
    // Resets a stored RAM size index outside the model's choices to 0.
    void ClampRamSizeIndex();
};
