// The recorder control panel (panel 6): its build in the main window with its toolbar and
// eight menus, its refresh from the set-up database `data` (MAJ_controleRecorder), its
// control callback (ControleRecorder), the trigger levels typed in the channel's unit
// (MajTrigLevelVoieRec, MajValNiveaux) and the menu handlers. Every exchange with the
// instrument happens on the user-interface thread under DialCom.
//
// The program state it reads is the scope panel's (ScopeState(): session, link kind, panel
// table, language, settings flags); the panels it opens belong to other modules and are
// reached through RecorderParts().
#pragma once
#include "ostrana/controle_scope.h"

#include <functional>
#include <string>

namespace ostrana {

inline constexpr int kRecorderPanel = 6;

// Controls of panel 6. The channel columns share the scope panel's numbers (1-30), so the
// columns' refresh (MajParametresVoies) serves both panels.
enum RecorderControl {
    kRecVoie = 1,            // 1-4 channel buttons
    kRecSonde = 5,           // 5-8
    kRecSensib = 13,         // 13-16
    kRecCouplage = 17,       // 17-20
    kRecPosition = 23,       // 23-26
    kRecBande = 27,          // 27-30
    kRecNiveau1 = 41,        // 41-44 trigger level 1
    kRecNiveau2 = 45,        // 45-48 trigger level 2
    kRecTypeTrig = 49,       // 49-52 trigger type
    kRecDuree = 53,          // recording time
    kRecIntervalle = 54,     // sampling interval
    kRecRunStop = 55,
    kRecMemOff = 56,         // back to the live set-up
    kRecCapture = 57,        // CAPTURE...
    kRecDepartDiffere = 61,  // the delayed start's date and time
    kRecTitreVertical = 70,  // headings of the channel, time and trigger groups
    kRecTitreHorizontal = 71,
    kRecTitreDeclenchement = 72,
};

// Recording durations by index: list texts, the sampling interval of 50000 samples, and of
// 500 samples a fault (TbaseRangeRecorder in seconds: ostrana/trace_files.h).
extern const char* const BdtRec[12];
extern const char* const IntervBdtRec[12];
extern const char* const IntervBdtRec100Def[12];
// The list texts in a language: the recording time, and the sampling interval for the
// capture kind in force.
std::string TexteDureeEnregistrement(int index, int language);
std::string TexteIntervalle(int index, int capture, int language);
// Trigger types: list texts and whether level 2 is used.
inline constexpr int kTypeTrigExterieur = 4;

// The menu items of panel 6's bar, by role (0 while the bar is not built).
struct RecorderMenus {
    int fichier = 0, saveRec = 0, saveTxt = 0, rappelRec = 0, saveCfg = 0, rappelCfg = 0, impression = 0,
        quitter = 0;
    int instrument = 0, instScope = 0, instSpo = 0, instRec = 0, instAna = 0;
    int vertical = 0, unite[4] = {}, math[4] = {};
    int declenchement = 0, demarrage = 0, capture1 = 0, capture100 = 0, captureFichiers = 0;
    int affichage = 0, infosVoies = 0, minMax = 0, minMaxTrace[4] = {};
    int mesure = 0, reference = 0, trace[4] = {}, mesAuto = 0, mesManu = 0, mesLibre = 0;
    int outils = 0, reseau = 0, wifi = 0, excel = 0, langueMenu = 0, langue[5] = {}, infosSysteme = 0, autotest = 0,
        miseAJour = 0;
    int aideMenu = 0, aide = 0, aPropos = 0;
};

struct RecorderPanelState {
    int CtrlRMenuBar = 0;
    int premierRun = 0;
    std::string RepRecorder, RepSetup;  // folders of the file dialogs (Setup's)
    std::string NomDuScope;
    RecorderMenus menus;
};
RecorderPanelState& RecorderState();
void ResetRecorderState();

// The panels and operations around the recorder panel; the stand-ins do nothing (or the
// scope panel's counterpart where there is one).
struct RecorderPanelParts {
    // The program's mode switch (MajPanel) and the live display's stop.
    std::function<void(int panel, int rebuild)> MajPanel;
    std::function<void(int mode)> FermerAffichageTrace;
    // Popups of other modules: delayed start, vertical unit of a channel, math editor.
    std::function<void()> DepartDiffere;
    std::function<void(int channel)> UniteVerticale;
    std::function<void(int channel)> EditeurMath;
    // The measurement panel.
    std::function<bool()> MesuresOuvertes;
    std::function<void()> CreatePanelMeas, ClosePanelMeas;
    std::function<void(int channel)> TitreMesures;
    // The recorder zoom window and its information panel.
    std::function<int()> LectureSignauxZoomR;  // -1 on failure
    std::function<bool()> ZoomROuvert;
    std::function<void()> CreatePanelZoomR, ReloadPanelZoomR, AffichageCurseursZR, ValeurCurseursZR,
        AffichInfosVoiesZR, ExporterZoomR;
    // Menus whose panels are elsewhere: print, network, Wi-Fi, language, system information,
    // self-test, firmware update, help (item 0 Help, 1 About), exit.
    std::function<void()> Imprimer, Reseau, Wifi, InfosSysteme, Autotest, MiseAJour;
    std::function<void(int language)> ChangerLangue;
    std::function<void(int item)> Aide;
    std::function<void(int panel)> Sortir;
    // Recordings and set-ups on the PC.
    std::function<void(const std::string& path)> SauvegardeTraceREC, SauvegardeTraceTXTREC, RappelTraceREC;
    std::function<int(const std::string& path)> ChargeConfigScope;  // 1 when loaded
    std::function<void(const std::string& path)> SauveConfigScope;
};
RecorderPanelParts& RecorderParts();
void ResetRecorderParts();

// Registers panel 6's builder and the callbacks by name. Idempotent.
void RegisterRecorderPanel();
// Builds panel 6 in the main window with its menu bar and toolbar; returns its handle.
int CreateControleRecorder();
// The panel, its menus and its toolbar list show `data` (reads the instrument's clock).
void MAJ_controleRecorder();
// The control callback of panel 6 (commit; right click on a channel button).
int ControleRecorder(int panel, int control, int event, void* data, int eventData1, int eventData2);
// A typed level (which 0: level 1, 1: level 2) of channel n: stores its code and sends it.
int MajTrigLevelVoieRec(int which, double value, int channel);
// Range, step, unit and values of channel n's level controls.
void MajValNiveaux(int channel);
// The channel's scale (unit per division) and unit text, as the level controls use them.
double EchelleNiveauxRec(int channel, std::string* unit = nullptr);
// Menu handlers (menuBar, menuItem, callbackData, panel).
void GestionMenuRecFichier(int menuBar, int menuItem, void* data, int panel);
void GestionMenuRecInstrument(int menuBar, int menuItem, void* data, int panel);
void GestionMenuRecVertical(int menuBar, int menuItem, void* data, int panel);
void GestionMenuRecDeclenchement(int menuBar, int menuItem, void* data, int panel);
void GestionMenuRecAffichage(int menuBar, int menuItem, void* data, int panel);
void GestionMenuRecMesure(int menuBar, int menuItem, void* data, int panel);
void GestionMenuRecUtilitaire(int menuBar, int menuItem, void* data, int panel);
void GestionMenuRecAide(int menuBar, int menuItem, void* data, int panel);
// Texts of the panel, the main window's title and the menu bar in the current language.
void ChangeLanguePanelCTRL_R(int panel);
void ChangeLangueMenuRecorder(int menuBar);

} // namespace ostrana
