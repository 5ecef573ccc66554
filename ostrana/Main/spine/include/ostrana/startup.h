// The spine of Ostrana: the program entry (`OstranaMain`: settings, start panel, connection
// by "-ip" or through the selection panel, the user-interface loop), the mode switch
// (`MajPanel`), the shut-down (`ToutFermer`) and the message panel.
//
// The windows of the modes (control panels, trace and zoom windows, the selection panel) are
// other modules; they are reached through `Parts()`, whose members stand in for them until
// they are built (a plain panel per mode, the trace display's run flag and lock, the zoom
// windows' discards). Tests replace members to watch the calls.
#pragma once
#include "ostrana/langue.h"
#include "ostrana/trace_r.h"
#include "ostrana/trace_state.h"
#include "platform/visa.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace ostrana {

// --- program-wide state ---------------------------------------------------------------
extern ViSession rSession;
extern char FichierConfigCourant[300];  // current ".ini" path
extern char NomDuScope[300];            // model, a blank and the instrument name
extern int OptionIP;                    // started with "-ip" and connected
// TacheTraceActivee: the trace display's refresh task runs (ostrana/trace_state.h).
// DemarrageAppli, RefCursMinMax, ZoomDefaut, CurrentDefault: the recorder's state
// (ostrana/trace_r.h).
extern int gToolbar;                    // toolbar of the current mode's control panel

inline constexpr const char* kVersionText = "Ostrana v2.07";

// Waits of the mode switch and the shut-down, in seconds (on cvi::Delay's clock).
inline constexpr double kStartDisplayWait = 1.0;
inline constexpr double kStartDisplayWaitAnalyser = 2.0;
inline constexpr double kResetWait = 1.0;
inline constexpr double kWifiReleaseWait = 16.0;

// Instrument modes (`ModeAppareil`).
enum Mode { kModeScope = 0, kModeRecorder = 1, kModeAnalyser = 2, kModeSpo = 16 };

// The modules around the spine.
struct SpineParts {
    // Control panels of the modes: build, show, return the handle (also in FenPrinc).
    std::function<int()> CreateControleScope, CreateControleRecorder, CreateControleAnalyser;
    std::function<void()> MAJ_controleScope, MAJ_controleRecorder, MAJ_controleAnalyser;
    // Trace display of a mode (0, 16, 1, 2).
    std::function<void(int mode)> LancerAffichageTrace, FermerAffichageTrace;
    std::function<void()> MajPanelTrace, MajPanelTraceR;
    // Zoom windows: retitle an open one for the instrument, or close it (and its
    // information panel).
    std::function<void()> RetitleZoomS, RetitleZoomR;
    std::function<int()> ClosePanelZoomS, ClosePanelZoomR;
    // The instrument selection panel: show it; its list texts; select an entry (with the
    // selection-changed handling); run its connect command.
    std::function<void()> AffichePanelCom;
    std::function<std::vector<std::string>()> ListeAppareils;
    std::function<void(int index)> SelectionneAppareil;
    std::function<void()> ConnecterAppareil;
    std::function<void()> Fermeture_Excel;
    // The program file whose date the start panel shows.
    std::function<std::string()> ProgramFile;
};
SpineParts& Parts();
// Puts the stand-ins back.
void ResetParts();

// The program: returns when the user-interface loop ends or at once after a failure.
int OstranaMain(int argc, const char* const* argv);

// After a connection: the main window of the mode at its saved place, the popups (start
// panel) gone, the self-test failure shown when failed is not 0.
void OuvrirFenetrePrincipale(int failed);

// The instrument selection panel of the program (ostrana/Reseau) in place of the stand-in:
// its files, message panel, file download and main window are the spine's.
void InstallerSelection();

// Rebuilds (rebuild non-zero) or refreshes the main window for the mode word of `data`;
// panel (0 for none) is discarded during a rebuild.
void MajPanel(int panel, int rebuild);
// Closes every window, releases the instrument (and its Wi-Fi link with wifi set), saves
// both settings files.
void ToutFermer(int wifi);
// Discards the mode panels, the main window and its toolbar (the last step of ToutFermer).
void FermerFenetrePrincipale();

// The message panel over parent (130 pixels below its top, 35 right of its left edge),
// shown as a popup; returns at once.
void AfficherMessage(int parent, const std::string& title, const std::string& text);
void EffacerMessage();

// The start panel's date of the program file: "27 FEB 2014" in English, "27-02-2014" in the
// other languages.
std::string StartPanelDate(int day, int month, int year, int language);

// The about panel: panel 25 with the version, the program file's date, the instrument's
// identification and the two web links, shown as a popup (Help > About...).
void AfficherAPropos();

} // namespace ostrana
