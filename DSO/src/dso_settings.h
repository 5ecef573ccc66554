// The DSO module's one settings record: the chosen maker, the connection
// choices, the connected model, the language and caption of its messages,
// one block of stack parameters per maker, and the helpers around them
// ("Oscilloscope.ini" beside the program, messages, value formats). Nothing
// of it is saved: each load of the module starts from the defaults.
#pragma once
#include "bkprecision_dso.h"
#include "dso_driver.h"
#include "lecroy_dso.h"
#include "owon_dso.h"
#include "tektronix_dso.h"
#include "tessaro_dso.h"

#include "platform/string_table.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace dso {

// The makers' stack-parameter blocks; the pages of the makers add their fields.
struct TektronixSettings {
    int m_nStackingDelay = 0;            // ps, the host's shift of the analog trace
    int m_nTriggerPosition = 50;         // percent of the record before the trigger
    int m_bTriggerActive = 0;            // the page's "Activate"
    int m_bTriggerChannelEnabled = 0;
    int m_bStackingDelayEnabled = 0;
    int m_bSamplingFrequencyEnabled = 0;
    int m_bTriggerPositionEnabled = 0;   // also sent with each capture's arm
    int m_nTriggerType = 0;              // 0 edge, 1 video, 2 pulse
    int m_nVideoSelection = 0;
    int m_nPulseConditionSelection = 0;
    int m_nEdgeSlopeSelection = 0;       // 0 rising, 1 falling
    int m_nTriggerChannelSelection = 2;  // position in the channel list
    int m_nPolaritySelection = 1;        // 0 positive, 1 negative
    int m_nTrigWhenSelection = 1;        // 0 inside, 1 outside
    double m_dTriggerLevel = 1.0;        // V
    double m_dSamplingFrequency = 100000.0;  // Hz
    double m_dPulseWidth = 100.0;        // ns
    double m_dUpperLimit = 2.0;          // ns
    double m_dLowerLimit = 2.0;          // ns
};
struct TessaroSettings {
    int m_nStackingDelay = 0;            // ps
    int m_nTriggerPosition = 50;         // percent of the screen
    int m_bActivate = 0;                 // the trigger type is sent
    int m_bTriggerChannelUsed = 0;
    int m_bStackingDelayUsed = 0;
    int m_bSamplingFrequencyUsed = 0;
    int m_bTriggerPositionUsed = 0;
    int m_nTriggerType = 0;              // 0 edge, 1 video, 2 pulse
    int m_nVideoSelection = 0;
    int m_nPulseCondition = 0;
    int m_nEdgeSelection = 0;
    int m_nTriggerChannel = 2;           // position in the channel list
    double m_dTriggerLevel = 1.0;        // V
    double m_dSamplingFrequency = 100000; // Hz; the driver stores what the scope took
    double m_dPulseWidth = 100;          // ns
};
struct PicoScopeSettings {
    int m_nStackingDelay = 0;                  // ps, -1000000..1000000
    std::string m_strPicoSampleTime = "200us";  // one of the page's 22 sampling times
    std::string m_strPicoSampleNumber = "3KS";  // a number and "S", "KS", "MS" (or "GS")
    float m_fPicoTrigLevel = 1.0f;              // magnitude, in the unit below
    std::string m_strPicoTrigLevelUnit = "v";   // "v", "mv" or "uv"
    int m_nPicoTrigPosition = 50;               // percent of the record
    int m_nPicoEdge = 0;                        // 0 rising, 1 falling (pulse: the direction)
    int m_nPicoTrigType = 0;                    // 0 edge, 1 pulse width
    int m_nPicoRangeA = 7;                      // 0: channel off, 1..9 ±50 mV .. ±20 V
    int m_nPicoRangeB = 0;
    int m_nPicoTrigChannel = 0;                 // position in the page's trigger channel list
    int m_nPicoCouplingA = 0;                   // 0 DC, 1 AC
    int m_nPicoCouplingB = 0;
    int m_nPicoPulseCondition = 0;              // greater, less, outside, inside time range
    float m_fPicoHysteresis = 1.5f;             // percent of the trigger channel's span
    double m_dPicoTime1 = 0.0;                  // ns
    double m_dPicoTime2 = 0.0;
    int m_nPicoPulseDirection = 0;              // 0 positive, 1 negative
    bool m_bPicoTrigActive = false;
    std::string m_strPicoTime1Unit = "s";
    std::string m_strPicoTime2Unit = "s";
};
struct AgilentSettings {
    double m_dSamplingFrequency = 100000.0;  // Hz
    int m_nTriggerPosition = 50;             // percent of the screen width
    int m_nStackingDelay = 0;
    int m_nTriggerChannel = 2;   // position in "CH1" ... "CHn", "External"
    int m_nTriggerLevel = 1000;  // mV
    int m_nEdge = 0;             // 0 rising, 1 falling
    int m_nPulsePolarity = 0;    // 0 positive, 1 negative
    int m_nPulseQualifier = 0;   // 0 "<", 1 ">", 2 "><"
    int64_t m_nTime1 = 10;       // ns
    int64_t m_nTime2 = 30;       // ns
    bool m_bUseSampling = false;
    bool m_bUseStackingDelay = false;
    bool m_bUseTriggerPosition = false;
    bool m_bUseTriggerChannel = false;
    int m_nTriggerType = -1;  // -1 none, 0 edge, 1 pulse
};
struct LeCroySettings {
    double m_dLeCroySampleFreq = 100000.0;  // Hz, sent as 2500 / frequency s per division
    int m_nLeCroyTrigPosition = 50;         // percent
    int m_nStackingDelay = 0;               // ps
    int m_nLeCroyTrigChannel2 = 2;          // list position with two channels (2: External)
    int m_nLeCroyTrigChannel4 = 4;          // list position with four channels (4: External)
    int m_nLeCroyTrigLevel = 1000;          // mV
    int m_nLeCroyEdge = 0;                  // list position, stored only
    bool m_bLeCroyUseSampleFreq = false;
    bool m_bLeCroyUseStackDelay = false;
    bool m_bLeCroyUseTrigPosition = false;
    bool m_bLeCroyUseTrigChannel = false;
    bool m_bLeCroyUseEdge = false;
};
struct RigolSettings {
    int m_nStackingDelay = 0;                   // ps
    float m_fRigolSampleFreq = 100000.0f;       // Hz
    int m_nRigolTrigPosition = 50;              // percent
    int m_nRigolTrigSource = 4;                 // 0..3 channel 1..4, 4 external
    float m_fRigolTrigLevel = 1.0f;             // V
    int m_nRigolEdgeSlope = 0;                  // rising, falling, either
    int m_nRigolVideoMode = 0;                  // all lines, a line, odd field, even field
    int m_nRigolPulsePolarity = 0;              // positive, negative
    int m_nRigolPulseCondition = 0;             // ">", "<", "<>"
    uint32_t m_nRigolPulseTime1 = 0;            // ns
    uint32_t m_nRigolPulseTime2 = 4000000000u;  // ns
    int m_nRigolTrigType = 0;                   // edge, video, pulse
    bool m_bRigolUseSampleFreq = false;
    bool m_bRigolUseStackDelay = false;
    bool m_bRigolUseTrigPosition = false;
    bool m_bRigolUseTrigChannel = false;  // otherwise the scope keeps its source and level
    bool m_bRigolTrigActive = false;      // single sweep
};
struct OwonSettings {
    int m_nStackingDelay = 0;       // ps
    int64_t m_nTriggerPosition = 0; // ns before the middle of the record; the page allows +-1e11
};
struct BKPrecisionSettings {
    int m_bUseSampling = 0;
    int m_bUseStackingDelay = 0;
    int m_bUseTriggerPosition = 0;  // also sent with each capture's arm
    int m_bUseTriggerChannel = 0;
    int m_bTriggerActive = 0;
    int m_bUseBaseCh1 = 0;
    int m_bUseScaleCh1 = 0;
    int m_bUseDisplay = 0;
    int m_bUseBaseCh2 = 0;
    int m_bUseScaleCh2 = 0;
    int m_bUseProbeCh1 = 0;
    int m_bUseProbeCh2 = 0;
    int m_nSampling = 15;  // position in the sampling-frequency list ("400000")
    int m_nStackingDelay = 0;
    int m_nTriggerPosition = 50;  // percent
    double m_dTriggerLevel = 1.0;     // V
    double m_dPulseWidth = 24000.0;   // ns
    double m_dBaseCh1 = 0.0;          // V
    double m_dBaseCh2 = 0.0;          // V
    int m_nTriggerChannel = 0;  // 0 CH1, 1 CH2, 2 EXT, 3 EXT/5, 4 AC Line, 5 Alternating
    int m_nEdge = 0;
    int m_nVideo = 0;
    int m_nPulseCondition = 0;
    int m_nVoltsPerDivCh1 = 8;  // "1v"
    int m_nDisplay = 0;
    int m_nVoltsPerDivCh2 = 8;
    int m_nProbeCh1 = 0;
    int m_nProbeCh2 = 0;
    int m_nTriggerType = 0;  // 0 edge, 1 video, 2 pulse
};

inline constexpr const char* kIniFileName = "Oscilloscope.ini";
inline constexpr const char* kDefaultCaption = "Quandrel Logic Analyzer";
// The Agilent VISA library whose presence stands for the installed IO Libraries Suite.
inline constexpr const char* kAgilentVisaName = "agvisa32";

// Message ids of the module's string table (English; +1 Simplified, +2 Traditional Chinese).
enum MessageId {
    kMsgRuntimeFailed = 1,
    kMsgScopeNotFound = 4,
    kMsgUsbtmcFailed = 7,
    kMsgIniMissing = 10,
    kMsgConnected = 13,
    kMsgModelIncorrect = 19,
    kMsgConnect = 22,
    kMsgDisconnect = 25,
};

class CDsoSettings {
public:
    CDsoSettings();

    std::string m_strIniPath;
    int m_nBrand = kTektronix;
    std::string m_strModel = "None";
    int m_nConnectMode = 0;  // 0 USB, 1 TCP/IP, 2 AUTO
    std::atomic<bool> m_bConnected{false};  // read by the capture thread
    int m_nLanguage = 3;
    std::array<int, 4> m_rcDialog{};
    std::string m_strCaption = kDefaultCaption;
    bool m_bGpibToUsb = false;
    uint32_t m_nIPAddress = 0;
    CTektronixDSO m_tektronix;
    TektronixSettings m_tektronixSettings;
    bool m_bSamplingType = false;
    CTessaroDSO m_tessaro;
    TessaroSettings m_tessaroSettings;
    PicoScopeSettings m_picoSettings;
    AgilentSettings m_agilentSettings;
    CLeCroyDSO m_lecroy;
    LeCroySettings m_lecroySettings;
    void* m_pLeCroyHost = nullptr;
    RigolSettings m_rigolSettings;
    OwonSettings m_owonSettings;
    CBKPrecisionDSO m_bkPrecision;
    BKPrecisionSettings m_bkSettings;

    // The folder of "Oscilloscope.ini" and the VISA libraries: the running program's (tests
    // set another).
    std::string m_strProgramFolder;
    std::string ProgramFolder() const;

    // Message id in the record's language.
    std::string LoadMessage(int id) const;
    // Message id in a warning box with the record's caption.
    void ShowMessage(int id) const;
    // A text in the same warning box (with another caption where one is given).
    void ShowText(const std::string& text, const std::string& caption = {}) const;
    // Reads "SamplingType" of the model's section; a missing file clears the flag and shows
    // message 10. Always true.
    bool LoadSamplingType(const std::string& model);
    // Sets the ini path in folder; true only for a file of exactly that name.
    bool FindIniFile(const std::string& folder);
    // "PinCount" of the connected model; 2 when it cannot be read.
    int GetPinCount() const;
    // The stacking delay (ps) of the chosen maker's block.
    int StackingDelay() const;

    // The section of a model: a blank after its third character unless the fourth is one.
    static std::string SectionName(const std::string& model);
    // value seconds ("S" or "s") as ns, truncated; false (out untouched) for another unit.
    static bool ParseSecondsToNs(const std::string& value, const std::string& unit, int64_t* out);
    // "a.b.c.d", most significant byte first; empty for 0.
    static std::string FormatIPAddress(uint32_t address);
};

// Adds messages to the module's table (a maker's page brings its own); an id the table
// already holds keeps its first text. The entries must outlive the module's use of them.
void AddMessages(const plat::StringEntry* entries, size_t count);
template <size_t N>
void AddMessages(const plat::StringEntry (&entries)[N]) { AddMessages(entries, N); }

// The module's record.
CDsoSettings& Oscilloscopeparamdata();
// Puts the record back to its defaults (a fresh load of the module; tests).
void ResetSettings();

// Reads key of section from an INI file, letter case ignored; false when there is no value.
bool ReadIniValue(const std::string& path, const std::string& section, const std::string& key, std::string& value);

// The Agilent VISA library lies in the program's folder.
bool IsAgilentIOInstalled();
// The system code the drivers choose their library by: the table of system versions, and
// this system's (1, the later systems' code).
int WindowsVersionCode(bool ntFamily, int major, int minor);
int GetWindowsVersionCode();

} // namespace dso
