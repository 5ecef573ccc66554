// The remote commands of the instrument: one operation per command family. Each formats
// its text (ended by "\r", built in a 512-byte buffer, written without a terminating zero),
// writes it on the session it is given, reads the answer where the command is a query, and
// returns the VISA status of its last write or read unless its comment says otherwise.
// Channels are 0-based here and 1-based in the texts. The link's I/O time-out is 3000 ms;
// an operation that needs longer raises it and sets it back to 3000 ms after its read.
// The operations take no lock: their callers hold DialCom (dialcom.h).
#pragma once
#include "platform/visa.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ostrana {

// Time-outs, ms.
inline constexpr ViUInt32 kTimeoutNormal = 3000;
inline constexpr ViUInt32 kTimeoutLong = 6000;
inline constexpr ViUInt32 kTimeoutAutoset = 20000;
inline constexpr ViUInt32 kTimeoutMath = 10000;
inline constexpr ViUInt32 kTimeoutSelfTest = 15000;
inline constexpr ViUInt32 kTimeoutSelfTestValue = 10000;
inline constexpr ViUInt32 kTimeoutAddress = 1000;
inline constexpr ViUInt32 kTimeoutDhcp = 40000;
inline constexpr ViUInt32 kTimeoutWifiProg = 30000;
inline constexpr ViUInt32 kTimeoutWifiMonitor = 10000;
inline constexpr ViUInt32 kTimeoutWifiMonitorUnnamed = 100000;
inline constexpr ViUInt32 kTimeoutCalibrationDrain = 100;

// Fixed waits, seconds.
inline constexpr double kWaitAnswer = 0.001;
inline constexpr double kWaitRunStop = 0.5;
inline constexpr double kWaitSensitivity = 0.2;
inline constexpr double kWaitTrigLevelAuto = 1.0;
inline constexpr double kWaitWifiError = 0.1;
inline constexpr double kWaitWifiScan = 1.0;
inline constexpr double kWaitSetupSent = 0.5;
inline constexpr double kWaitAnalyser = 1.0;

// The status of an operation that refuses its arguments (an index outside its table, a
// text that would break its quoted command); nothing is written.
inline constexpr ViStatus kCommandRefused = static_cast<ViStatus>(0xBFFF0078);  // VI_ERROR_INV_PARAMETER

// The blank address of the address queries: three blanks before each dot and after the last.
inline constexpr const char* kBlankAddress = "   .   .   .   ";

// The three link services the operations use; tests put tracing ones in place. An empty
// member is the VISA layer's own call.
struct CommandIo {
    std::function<ViStatus(ViSession, const ViByte*, ViUInt32, ViUInt32*)> write;
    std::function<ViStatus(ViSession, ViByte*, ViUInt32, ViUInt32*)> read;
    std::function<ViStatus(ViObject, ViAttr, ViAttrState)> setAttribute;
};
// Installs services; returns the previous ones.
CommandIo SetCommandIo(CommandIo io);

// What the operations read of the program's shared state. The program points these at the
// link, `Setup` and the trace windows' arrays when it starts; until then they point at
// values of their own.
struct CommandContext {
    const int* Appareil2Voies;          // two-channel instrument
    const char* Modele;                 // the instrument identity text (first field of Setup)
    const int* AfficheTraceFFT;         // the FFT window is open
    std::int32_t (*PtRef)[500];         // the four reference traces
    std::function<void(int)> RazTableauPtRef;  // clears reference n (0-3) or all four (55)
};
CommandContext& CommandState();
// Points the context back at its own values (cleared).
void ResetCommandState();
class InstrumentLink;
// Points the context at the link's two-channel flag, identity text and reference clearing
// (the FFT window and the reference traces stay as they are).
void BindCommandState(InstrumentLink& link);

// Scale tables used by the autosets.
extern const std::int16_t TableDecadrageFFT[16];
extern const std::int16_t TableBaseDeTempsFFT[24];
// Time-base index (1-35) of a measured time base in seconds per division.
int Index_bdt(double secondsPerDivision);

// --- acquisition -----------------------------------------------------------------------
int AcquisitionMinMax(ViSession s, int type);
int MoyennageAcquisition(ViSession s, int index);
int SignalRepetitif(ViSession s, int value);
int RunStop(ViSession s, int stop);

// --- vertical --------------------------------------------------------------------------
int ValidChx(ViSession s, int channel, int on);
int SondeVx(ViSession s, int channel, double probe);
int SensibAffVx(ViSession s, int channel, int index);
int CouplChx(ViSession s, int channel, int coupling);
int BwLimitChx(ViSession s, int channel, int index);
int DecadChx(ViSession s, int channel, double offset);
// A unit holding a quote, CR or LF is refused.
int LabelUniteVoie(ViSession s, int channel, const char* unit);
int ReferenceChx(ViSession s, int channel, int on);
// Unit text (up to 4 characters, terminated within size) and volts per division.
int GetSensibVoie(ViSession s, int channel, char* unit, std::size_t size, double& voltsPerDivision);
// Full autoset: 1 done (set-up read back), 0 refused (stored set-up sent back).
int Autoset(ViSession s);
// Vertical autoset of one channel: 1 done, 0 refused.
int AutosetChx(ViSession s, int channel);

// --- horizontal, zoom, cursors ---------------------------------------------------------
int TimeBase(ViSession s, int index);
int AutosetHoriz(ViSession s);
int RunAfterDelay(ViSession s, double seconds);
int ZoomH(ViSession s, int position, float factor);
int PositionCurseur(ViSession s, int position1, int position2);
int SourceXY_X(ViSession s, int channel);
int SourceXY_Y(ViSession s, int channel);

// --- trigger ---------------------------------------------------------------------------
int TrigSource(ViSession s, int source);
int TrigSourceAux(ViSession s, int source);
int TrigSlopeChx(ViSession s, int slope);
int TrigLevelChx(ViSession s, double level);
int TrigAuxLevel(ViSession s, double level);
int TrigCoup(ViSession s, int kind);
int TrigCoupAux(ViSession s, int kind);
int TrigNoise(ViSession s, int n);
int ModeTrig(ViSession s, int mode, int kind);
int TrigLevelAuto(ViSession s);
int DeclTVLigne(ViSession s, int line);
int DeclTVStandard625(ViSession s, int is625);
int TrigLevel1RecChx(ViSession s, int channel, double level);
int TrigLevel2RecChx(ViSession s, int channel, double level);
int TrigTypeChx(ViSession s, int channel, int type);

// --- display and persistence -----------------------------------------------------------
int ModeAffEnveloppe(ViSession s, int mode);
int DureeSPO(ViSession s, int index);
int PaletteSPO(ViSession s, int index);
int RefreshSPO(ViSession s);

// --- FFT and math ----------------------------------------------------------------------
int FenetreFFT(ViSession s, int index);
int EchelleLineaireFFT(ViSession s, int index);
int RepresentationFFT(ViSession s, int value);
int DemandeEchantFFT(ViSession s, int on);
int FonctionMathematique(ViSession s, int function, const char* definition, int define);

// --- measurements ----------------------------------------------------------------------
int MesuresAutomatiques(ViSession s, int on);
int MesureReferenceChx(ViSession s, int channel);
int RangHarmonique(ViSession s, int rank);
int HarmonicGamme(ViSession s);

// --- recorder --------------------------------------------------------------------------
int DureeEnregistrement(ViSession s, int index);
int ModeCaptureDefauts(ViSession s, int kind);
int ProgDelayStart(ViSession s, int date1, int date2, int date3, int hours, int minutes, int seconds,
                   const char* source);

// --- system, mode, calibration ---------------------------------------------------------
int ScopeMode(ViSession s, int mode);
// Read status, or 1 when the answer names no mode (mode untouched).
int GetScopeMode(ViSession s, int& mode);
int ConfigUsine(ViSession s);
int ResetSystem(ViSession s);
int PowerOff(ViSession s, int value);
int LancerAutotest(ViSession s);
int ValeurAutotest(ViSession s, int& failedMask);
int LectureInfoSysteme(ViSession s, double& hours, int& powerOns);
// Read status, or -1 for a date or time out of range.
int LectureDateHeureScope(ViSession s, int& year, int& month, int& day, int& hours, int& minutes, int& seconds);
// Date text "d/m/y" (or "xx/xx/xxxx" and result 1 without a block), terminated within size.
int LectureDateCalibration(ViSession s, char* date, std::size_t size);
// Read status, or 1 when nothing came.
int GetConfigHard(ViSession s, int& options);

// --- network ---------------------------------------------------------------------------
int AdresseIP(ViSession s, const char* address);
int MasqueReseau(ViSession s, const char* mask);
int MasqueIP(ViSession s, const char* mask);
int PasserelleReseau(ViSession s, const char* gateway);
// Address queries into a 16-byte field (at most 15 characters): read status, or 1 when
// nothing came.
int GetAdresseIP(ViSession s, char (&address)[16]);
int GetMasqueReseau(ViSession s, char (&mask)[16]);
int GetPasserelleReseau(ViSession s, char (&gateway)[16]);
// MAC text, upper case, at most 17 characters: read status, or 1.
int GetMacAdresse(ViSession s, char (&mac)[18]);
// Read status, or -1 when the answer is not one digit 0 or 1 with its two ending bytes.
int GetProtocoleDHCP(ViSession s, int& on);
int LancerDHCP(ViSession s, int on);

// --- Wi-Fi module ----------------------------------------------------------------------
int WifiActive(ViSession s, int on);
int WifiProg(ViSession s);
int WifiMonitor(ViSession s, int on);
// The raw answer to a record query, terminated within size.
int WifiGetConf(ViSession s, const char* record, char* buffer, std::size_t size);
// Sends length bytes of the buffer as record `record` (two characters); the buffer (at
// least length + 4 bytes) is rewritten as name, line feed and content. Read status, or -1
// when the instrument reports an error.
int WifiSetConf(ViSession s, const char* record, char* buffer, int length);
// Access-point scan for the SSID held in the buffer; the answer replaces it, terminated
// within size. 0 when any byte came, else the read status; an SSID holding a quote, CR or
// LF is refused.
int WifiScan(ViSession s, char* buffer, std::size_t size);

// --- the set-up database on the link ---------------------------------------------------
// Reads the instrument's set-up into `data`; a failure shows its message and leaves `data`.
void LireConfig(ViSession s);
// Sends `data` whole, then the mode and the trigger mode.
void EnvoyerConfig(ViSession s);

} // namespace ostrana
