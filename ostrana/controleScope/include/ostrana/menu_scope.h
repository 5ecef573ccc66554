// The scope mode's menu bar (menu bar 1 on panel 7): its eight menus with their callbacks,
// the refresh of its check marks, dimming and per-mode removals from `data`, the relabelling
// in the current language, and the scope panel's keyboard (`GestionTouche`).
//
// Item numbers are given out by the panel model as the bar is built; MenuScope() holds them
// for the bar that is loaded (0 while none is). Other windows use them: the FFT window
// dims "Vector", "Envelope" and "Min/Max Acquisition" while it is open (DimModesAffichage).
#pragma once
#include <cstdint>

namespace ostrana {

inline constexpr int kMenuBarScope = 1;

struct MenuScopeItems {
    int menuBar = 0;
    // Menus.
    int Fichier = 0, Instrument = 0, Vertical = 0, Horizontal = 0, Affichage = 0, Mesure = 0, Utilitaire = 0,
        Aide = 0;
    // File.
    int FichierSaveTrc = 0, FichierSaveTxt = 0, FichierOpenTrc = 0, FichierSaveCfg = 0, FichierRappelCfg = 0,
        FichierImpression = 0, FichierQuitter = 0;
    int SaveTrcVoie[4] = {}, SaveTxtVoie[4] = {}, OpenTrcMem[4] = {};
    // Instrument: Oscilloscope, SPO Persistence, Recorder, Analyser.
    int Inst[4] = {};
    // Vertical.
    int VertEchelle[4] = {}, VertSeparateurMath = 0, VertMath[4] = {};
    // Horizontal.
    int HorizSignalRp = 0, HorizMoy = 0, HorizMoyValeur[5] = {}, HorizMinMax = 0;
    // Display.
    int AffichGraticul = 0, AffichModeAff = 0, AffichModeAffVecteur = 0, AffichModeAffEnvelopp = 0,
        AffichModeAffRemanence = 0, AffichInfosVoies = 0;
    // Measure.
    int MeasRef = 0, Trace[4] = {}, MeasSeparateur[2] = {}, MeasAuto = 0, MeasManu = 0, MeasPhase = 0,
        MeasPhaseVoie[4] = {}, MeasManuPhase = 0, MeasCurseurs = 0;
    // Tools.
    int UtilReseau = 0, UtilWifi = 0, UtilExcel = 0, UtilLangue = 0, Langue[5] = {}, UtilInfosSysteme = 0,
        UtilAutotest = 0, UtilMAJ = 0;
    // Help.
    int MenuAide = 0, AideAPropos = 0;
};
// The items of the loaded scope menu bar.
const MenuScopeItems& MenuScope();
// The item of a text-table role ("itemMenuAide", "itemMenuInstScope" ...), 0 for none.
int ItemMenuScope(const char* role);

// "Vector", "Envelope" and the Horizontal menu's "Min/Max Acquisition" dimmed (the FFT window
// open) or not.
void DimModesAffichage(bool dimmed);

// The eight menu callbacks.
void GestionMenuFichier(int menuBar, int menuItem, void* data, int panel);
void GestionMenuInstrument(int menuBar, int menuItem, void* data, int panel);
void GestionMenuVertical(int menuBar, int menuItem, void* data, int panel);
void GestionMenuHorizontal(int menuBar, int menuItem, void* data, int panel);
void GestionMenuAffichage(int menuBar, int menuItem, void* data, int panel);
void GestionMenuMesure(int menuBar, int menuItem, void* data, int panel);
void GestionMenuUtilitaire(int menuBar, int menuItem, void* data, int panel);
void GestionMenuAide(int menuBar, int menuItem, void* data, int panel);
// The Tools menu's Wi-Fi and self-test items, which the other modes' menus run too (the Wi-Fi
// item wifiItem of menuBar is relabelled when the instrument's Wi-Fi is switched off).
void MenuWifi(int menuBar, int wifiItem);
void MenuAutotest();

// The measurement modes of `ModeCurseurs`: 0x01 cursors, 0x02 manual phase, 0x08 automatic
// phase are exclusive; 0x10 automatic measurements stands beside them.
inline constexpr std::uint16_t kCurseursMesure = 0x01, kPhaseManuelle = 0x02, kPhaseAuto = 0x08,
                               kMesuresAuto = 0x10;
inline constexpr std::uint16_t SelectionExclusive(std::uint16_t mode, std::uint16_t bit)
{
    return static_cast<std::uint16_t>((mode & 0xFFF4) | bit);
}

// Check marks, dimming and removals of the bar from `data` and the mode (the scope panel's
// refresh calls it).
void MajMenuScope();
// Menu and item texts in the current language.
void ChangeLangueMenuScope(int menuBar);

// The scope panel's panel callback: arrows, Page Up/Down, F5 (SPO refresh), F7, F8, F9.
int GestionTouche(int panel, int event, void* data, int eventData1, int eventData2);

// Registers menu bar 1 and binds the menu callbacks and "GestionTouche"; points the scope
// panel's menu hooks (ScopeParts: MajMenuScope, ItemMenu, CocheReference, MenuReference,
// MesureCurseurs, AstuceClavier) at this module. Idempotent.
void InstallMenuScope();

} // namespace ostrana
