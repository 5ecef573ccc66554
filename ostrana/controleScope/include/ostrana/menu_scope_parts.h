// What the scope menus reach beyond the scope panel: the program's settings and folders, the
// spine's mode switch and shut-down, and the panels and windows of other modules. Their
// modules (or the program) fill the members; until then they stand in (a hook that would
// open a panel does nothing, a test answers "not open"). Tests replace them to watch calls.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace ostrana {

struct ScopeMenuParts {
    // --- the program's settings (`Setup`) and link; each points at a value of this
    // module's own until the program points it at its own.
    char* RepTrace = nullptr;      // trace folder: default folder of the trace dialogs
    char* RepSetup = nullptr;      // set-up folder of the ".CFG" dialogs
    std::size_t TailleRep = 300;   // size of those two buffers
    std::int32_t* InfosVoies = nullptr;   // Display > Vertical unit option
    std::int32_t* Persistance = nullptr;  // Display > Persistence option
    int* ActivWiFi = nullptr;             // the instrument's Wi-Fi is active
    std::string DossierDonnees;           // data folder: the help copy "Ostrana.pdf"
    std::string DossierProgramme;         // program folder: "help/Ostrana_<country>.pdf"

    // --- the spine (ostrana/Main)
    std::function<void(int panel, int rebuild)> MajPanel;
    std::function<void(int mode)> FermerAffichageTrace;
    std::function<void(int wifi)> ToutFermer;
    std::function<void()> AffichePanelCom;
    // Help > About...: by default the about panel of ostrana/Aide (OuvrirAPropos).
    std::function<void()> APropos;

    // --- the scope trace window (ostrana/Trace)
    std::function<void()> AffichageGraticule;
    std::function<void(bool visible)> PersistanceTrace;  // the window's persistence controls

    // --- measurement panel (panel 19)
    std::function<void()> CreatePanelMeas, ClosePanelMeas;
    // --- XY window (panel 36)
    std::function<void()> AffichageCurseursXY, AfficheRepereXY;
    // --- scope zoom window (panel 40) and its information panel's export
    std::function<void()> AffichageCurseursZS, AffichInfosVoiesZS, ExportExcelZoomS;
    // --- print panel (panel 13, built and shown as a popup; `ImprimZoom` is 0)
    std::function<void(int imprimZoom)> CreatePanelPrint;
    // --- network (panel 21) and Wi-Fi set-up (panel 38), shown by the hook
    std::function<void()> CreatePanelNet, CreatePanelWIFI;
    // --- firmware update (panel 12)
    std::function<void()> CreatePanelMAJ;
};
ScopeMenuParts& MenuParts();
// Puts the stand-ins (and the module's own settings values) back.
void ResetMenuParts();

} // namespace ostrana
