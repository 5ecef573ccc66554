// The scope front panel (panel 7): the value and duration formatters every read-out uses,
// the channel, time-base and trigger-level conversions, the channel columns, the refresh of
// the panel from the set-up database `data`, and the control callback `ControleScope` that
// stores each action in `data`, sends it under DialCom and refreshes what depends on it.
//
// The windows and panels the panel opens (trace windows, math editor, measurement panel,
// advanced trigger, XY sources, zoom window, menus) are reached through ScopePanelParts;
// their modules fill the members, tests replace them to watch the calls.
#pragma once
#include "ostrana/trace_files.h"
#include "platform/visa.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ostrana {

// --- scale tables ----------------------------------------------------------------------
// Seconds per division by time-base index: TbaseRange of the trace files (ostrana/trace_files.h).
// Hertz per division of the FFT display by time-base index minus 5.
extern const double TbaseRangeFFT[30];
// The meaningful entries of SensRange (0-14) and TbaseRange (0-34); the last entry of each
// table is its end mark 0.
inline constexpr int kSensIndexCount = 15;
inline constexpr int kTbaseIndexCount = 35;
// An index read from a recalled trace's header, checked against its table: one outside it
// is taken as 0.
int IndexSensValide(int index);
int IndexTbaseValide(int index);

// --- formatters ------------------------------------------------------------------------
// The micro prefix: the single byte 0xB5 of the ANSI code page.
inline constexpr char kMicro = '\xB5';
// A value with its SI prefix and 2, 1 or 0 decimals, then the unit ("25.0mV", "2.50\xB5s").
void Format_unite(double value, const char* unit, char* out);
std::string Format_unite(double value, const std::string& unit);
// A duration as "1 mois 1 jour 1 h 1 min 1 s " (each part ends with a blank; 0 s is empty).
void Format_temps(double seconds, char* out);
std::string Format_temps(double seconds);
// The ANSI text the formatters write, as UTF-8 for a control or a label.
std::string TexteAffiche(const std::string& ansi);
// The ANSI text back from a control's UTF-8.
std::string TexteAnsi(const std::string& utf8);

// The display prefix of a scale: the last character of Format_unite(scale, "").
char PrefixeEchelle(double scale);
// Multiplier from a value typed with that prefix to base units (1e-3 for 'm' ...; 1 for a
// digit or 'G'), and its inverse for display.
double MultiplicateurSaisie(char prefix);
double MultiplicateurAffichage(char prefix);
// The prefix as the label shows it: the character, or a blank.
char PrefixeLabel(char prefix);

// --- the header fields of a channel's trace that the panel reads and writes -----------
// A recalled channel holds its trace file's header; for live and math channels the panel
// writes them from `data` (every reader of a channel's scale reads them).
struct EchelleVoie {
    std::uint16_t IndexBaseTemps = 0;
    float CoefSonde = 1;
    std::uint16_t IndexSensibilite = 0;
    std::uint16_t Couplage = 0;
    std::int32_t LimiteBande = 0;
    char Unite[4] = {'V', 0, 0, 0};
};

// --- program state this panel reads ------------------------------------------------------
struct ScopePanelState {
    ViSession session = 0;
    int Appareil2Voies = 0;
    int ModuleWifi = 0;
    int DialWiFi = 0;
    int DialUSB = 0;
    int OptionIP = 0;
    int LangueAppli = 0;
    double VersionLogiciel = 2.0;   // firmware version recorded in Setup
    int FFTOuverte = 0;             // Setup: the FFT window was open
    int InfosVoies = 1;             // Setup: channel information texts shown
    int Persistance = 0;            // Setup: persistence display option
    std::string NomFichierScope;
    std::string NomDuScope;         // "<model> <instrument name>", in the main window's title
    std::string RepConfigCourant;   // program folder
    std::string PathVelmora;        // logic-analyzer program, relative to the program folder
    // Panel handles by panel number: the program points this at its own table.
    int* FenPrinc = nullptr;
    int CtrlSMenuBar = 0;
    int gToolbar = 0;
    int VoieSelect = 0;
    int FlagRef = 0;
    double sensibFct[4] = {1, 1, 1, 1};
    char SensibFFT[4][20] = {};
    char FileNameMem[4][300] = {};
    EchelleVoie dataTrace[4];
};
ScopePanelState& ScopeState();
// Every field back to its start value (FenPrinc: a cleared table of this module's own).
void ResetScopeState();

// Vertical scale and unit of a math function: false when its text does not parse.
struct EchelleFonction {
    double scale = 1;
    std::string unit;
};

// The windows, panels and menus around the scope panel.
struct ScopePanelParts {
    // Trace windows (scope 32, FFT 34, XY 36).
    std::function<bool()> AfficheTraceFFT, AfficheTraceXY;
    std::function<void()> CreatePanelTraceFFT, ClosePanelTraceFFT, CloseTraceXY;
    std::function<void()> AffichageZoomOff, AffichageZoomOffFFT, MajPanelTrace, MajPanelTraceFFT;
    std::function<void()> AffichageCurseurs, AffichageCurseursFFT, ValeurCurseurs, ValeurCurseursFFT,
        ValeurCurseursXY, AfficheRepereFFT;
    // The trace window's zoom control run with a commit event (it takes DialCom itself);
    // zoomOff runs its zoom-off control instead.
    std::function<void(bool zoomOff)> ZoomTrace;
    std::function<void(bool dimmed)> DimZoomTrace;
    std::function<void(int channel)> RazTableauPtRef;
    // The scope trace window's texts: auto-range, trigger coupling, channel information.
    std::function<void(const std::string& text, bool visible)> TexteAutoRange;
    std::function<void(const std::string& text)> TexteCouplageTrig;
    std::function<void(int colour)> CouleurTrig;
    std::function<void(int channel, const std::string& text, bool visible)> InfosVoieTrace;
    // Math functions: the editor of a channel (the Vertical menu's Math item), switching a
    // function on the instrument, its vertical scale.
    std::function<void(int channel)> EditeurMath;
    std::function<void(int channel, int on, const std::string& function)> ActiverFonction;
    std::function<bool(int channel, const std::string& function, EchelleFonction& out)> EchelleMath;
    // Other panels.
    std::function<void()> ParamTrigger, SourcesXY, MesureCurseurs, AstuceClavier;
    std::function<void(int channel)> TitreMesures;  // the measurement panel's title, when open
    std::function<int()> LectureSignauxZoom;         // -1 on failure
    std::function<void()> OuvrirZoomS;               // reloads or opens the zoom window
    std::function<void(const std::string&, const std::string&)> AfficherMessage;
    std::function<void()> EffacerMessage;
    // Menus: the refresh of the scope menu bar, the reference item of a channel, the
    // reference item the reference selector runs.
    std::function<void()> MajMenuScope;
    std::function<void(int oldChannel, int newChannel)> CocheReference;
    std::function<void(int channel)> MenuReference;
    // The toolbar's menu items by role (0 without a menu bar).
    std::function<int(const std::string& role)> ItemMenu;
    // Starts a program detached; its result is not looked at.
    std::function<void(const std::string& path)> LancerProgramme;
    // The x positions of the two time cursors of the scope trace window.
    std::function<void(double& x1, double& x2)> PositionsCurseurs;
    // Holding the wait cursor, and the message boxes of the autosets and the capture.
    std::function<void(const std::string& title, const std::string& text)> Message;
};
ScopePanelParts& ScopeParts();
// Puts the stand-ins back (they record nothing and do nothing; the program start is QProcess).
void ResetScopeParts();
// Called after every callback of the panel with DialCom's value (tests check it is free).
extern std::function<void(int panel, int control)> g_apresCallback;

// --- conversions ---------------------------------------------------------------------------
// Scale S × k and unit of channel n for its position controls.
double EchelleVoieN(int channel, std::string* unit = nullptr, double* probe = nullptr);
// Stores a typed position (fft 0: `Decadrage`, sends DecadChx; fft 1: `DecadrageFFT`).
int MajDecadrageVoie(double position, int channel, int fft);
// Sets up the position control of the channel (and its FFT one while the FFT window is open).
void MajValDecadrage(int panel, int channel);
// The time (or frequency) step of one acquired point.
float GetHorizontalScale(int index);
// Trigger level: typed value to level code (sends TrigLevelChx with send), and the control.
int MajTrigLevelVoie(double level, std::int16_t* levelCode, std::uint16_t channel, int send);
int MajValTrigLevel(int panel, int control, int levelCode, int channel);
// The scale (unit per division) that channel's trigger level is shown and typed in.
double EchelleTrigVoie(int channel);

// --- read-outs ---------------------------------------------------------------------------
void GetInfosVoie(int panel, int channel, char* out);
std::string GetInfosVoie(int panel, int channel);
std::string GetInfosVoieFFT(int channel);
void AffichInfosVoies();
int GetMesureReference();
int DetectionCurseurs();
int RefCallback(int panel, int control, int event, void* data, int eventData1, int eventData2);
int MemCallback(int panel, int control, int event, void* data, int eventData1, int eventData2);

// --- the panel -----------------------------------------------------------------------------
// Controls of panel 7 (the trace windows name 13, 84, 88 and 91 too).
enum ScopeControl {
    kCtrlVoie = 1,           // 1-4 channel buttons
    kCtrlSonde = 5,          // 5-8
    kCtrlSensib = 13,        // 13-16
    kCtrlCouplage = 17,      // 17-20
    kCtrlPosition = 23,      // 23-26
    kCtrlBande = 27,         // 27-30
    kCtrlAutosetVoie = 32,   // 32-35
    kCtrlMemNom = 36,        // 36-39 recalled trace: file name
    kCtrlMemBdt = 41,        // 41-44 recalled trace: time base
    kCtrlMemFFT = 45,        // 45-48 recalled trace: FFT scale
    kCtrlLevel50 = 49,
    kCtrlNiveauTrig = 51,
    kCtrlAutoRangeV = 53,
    kCtrlLigneTV = 54,
    kCtrlPosTrig = 55,
    kCtrlModeTrig = 56,
    kCtrlTypeTrig = 57,
    kCtrlSourceTrig = 58,
    kCtrlTrigAvance = 59,
    kCtrlAutosetH = 60,
    kCtrlRunStop = 61,
    kCtrlCouplTrig = 62,
    kCtrlBaseTemps = 63,
    kCtrlFrontMontant = 64,
    kCtrlFrontDescendant = 65,
    kCtrlXY = 66,
    kCtrlFenetreFFT = 67,
    kCtrlFFTLin = 68,
    kCtrlFFTdB = 69,
    kCtrlSensibFFT = 70,     // 70-73
    kCtrlMesCurseurs = 74,
    kCtrlPositionFFT = 75,   // 75-78
    kCtrlAnalyseur = 79,
    kCtrlMarqueSPO = 80,
    kCtrlFreqFFT = 82,
    kCtrlIndicateur = 84,
    kCtrlMarqueFFT = 88,
    kCtrlAutoset = 89,
    kCtrlFFT = 91,
    kCtrlCapture = 94,
};
inline constexpr int kScopePanel = 7;

// Builds panel 7 with its toolbar in the main window (FenPrinc[4]) and returns its handle.
int CreateControleScope();
// The panel shows `data`; sends RunAfterDelay (the caller holds DialCom or the refresh task
// is stopped).
void MAJ_controleScope();
// Rebuilds the channel columns of a mode panel.
void MajParametresVoies(int panel);
// The control callback of panel 7.
int ControleScope(int panel, int control, int event, void* data, int eventData1, int eventData2);
// Relabels the panel in the current language.
void ChangeLanguePanelCTRL_S(int panel);
// Registers panel resource 7 and the callbacks by name.
void RegisterScopePanel();

// A numeric control's value as the mode panels read it (0 when it holds none), whole or as
// it stands.
int CtrlValueInt(int panel, int control);
double CtrlValue(int panel, int control);

// The texts of the panel (English; the other languages show it too until the language
// tables hold them).
namespace scope_texts {
extern const char* const MsgAutosetVertical[4];
} // namespace scope_texts

} // namespace ostrana
