// The harmonic-analyser control panel (panel 5) of the main window in analyser mode: the
// channel columns (the scope panel's controls and numbers, so its column refresh serves both),
// the harmonic reference list, the toolbar and the six menus (File, Instrument, Vertical,
// Horizontal, Tools, Help). Every change goes to the set-up database `data` and to the
// instrument under the link lock DialCom.
//
// The program state the panel reads (session, channel count, link kind, panel table, language)
// is the scope panel's ScopePanelState; the panels the menus open (print, exit, network, Wi-Fi,
// self-test, language change, system information, firmware update, help, about, vertical
// unit) and the mode switch are reached through AnalyserParts(), which the program fills.
#pragma once
#include "ostrana/controle_scope.h"

#include <functional>
#include <string>

namespace ostrana {

inline constexpr int kAnalyserPanel = 5;
inline constexpr int kAnalyserMainHeight = 280;  // the main window in analyser mode

// Controls of panel 5 beyond the channel columns (kCtrlVoie .. kCtrlAutosetVoie + 3).
enum AnalyserControl {
    kCtrlARef = 80,          // harmonic reference list
    kCtrlAHeadVert = 81,     // headings
    kCtrlAHeadSonde = 82,
    kCtrlAHeadCouplage = 83,
    kCtrlAHeadPosition = 84,
};

// The menu bar's items (0 where an item was removed).
struct AnalyserMenu {
    int bar = 0;
    int fichier = 0, instrument = 0, vertical = 0, horizontal = 0, utilitaire = 0, aide = 0;
    int saveSetup = 0, recallSetup = 0, print = 0, exit = 0;
    int scope = 0, spo = 0, recorder = 0, analyser = 0;
    int unite[4] = {};
    int moyennage[5] = {};   // none, 2, 4, 16, 64
    int reseau = 0, wifi = 0, langue = 0, langues[5] = {}, infos = 0, autotest = 0, firmware = 0;
    int help = 0, about = 0;
};
const AnalyserMenu& MenuAnalyser();
// The panel's toolbar (0 while none).
int ToolbarAnalyser();

// The panels and actions around the analyser panel.
struct AnalyserPanelParts {
    // The main window for the mode in `data` (MajPanel with its rebuild flag).
    std::function<void(int panel, int rebuild)> MajPanel;
    std::function<void(int mode)> FermerAffichageTrace;
    std::function<void()> CreatePanelPrint, Quitter, CreatePanelNet, Wifi, Autotest, InfosSysteme, CreatePanelMAJ,
        Aide, APropos;
    std::function<void(int channel)> UniteVerticale;  // the vertical-unit panel of a channel
    std::function<void(int langue)> ChangementLangue; // Tools > Language item k
    // The set-up folder of the program's settings, read and written by Save/Recall Setup.
    std::function<std::string()> DossierSetup;
    std::function<void(const std::string& folder)> ChoisirDossierSetup;
    std::function<void(const std::string& title, const std::string& text)> Message;
};
AnalyserPanelParts& AnalyserParts();
// Puts the defaults back: the mode switch, the print, network, Wi-Fi, firmware and about
// panels, the help and the set-up folder as the scope menus reach them (MenuParts()); the
// system-information and vertical-unit panels and the self-test as the scope menus run them;
// the exit through the main window's close callback; messages as message popups.
void ResetAnalyserParts();

// Registers panel resource 5 and the callbacks by name.
void RegisterAnalyserPanel();
// Builds panel 5 with its menu bar and toolbar in the main window (FenPrinc[4]) and returns its
// handle (also in FenPrinc[5]).
int CreateControleAnalyser();
// The panel and the menu check marks show `data`.
void MAJ_controleAnalyser();
// The control callback (commit only).
int ControleAnalyser(int panel, int control, int event, void* data, int eventData1, int eventData2);
// The six menu handlers.
void GestionMenuAFichier(int menuBar, int menuItem, void* data, int panel);
void GestionMenuAInstrument(int menuBar, int menuItem, void* data, int panel);
void GestionMenuAVertical(int menuBar, int menuItem, void* data, int panel);
void GestionMenuAHorizontal(int menuBar, int menuItem, void* data, int panel);
void GestionMenuAUtilitaire(int menuBar, int menuItem, void* data, int panel);
void GestionMenuAAide(int menuBar, int menuItem, void* data, int panel);
// Relabelling in the current language.
void ChangeLanguePanelCTRL_A(int panel);
void ChangeLangueMenuAnalyser(int menuBar);

} // namespace ostrana
