// The recorder control panel and the recorder window as the program's mode 1, on the
// program's own link, panel table and settings.
#include "ostrana/recorder_wiring.h"

#include "ostrana/aide.h"
#include "ostrana/config_net.h"
#include "ostrana/controle_recorder.h"
#include "ostrana/echelle_vert.h"
#include "ostrana/info_syst.h"
#include "ostrana/langue.h"
#include "ostrana/menu_scope_parts.h"
#include "ostrana/panels.h"
#include "ostrana/scope_wiring.h"
#include "ostrana/setup_files.h"
#include "ostrana/trace.h"
#include "ostrana/trace_r.h"
#include "platform/ansi.h"
#include "platform/cvi_panel.h"

namespace ostrana {

namespace {

// The folders and the scope's name are copied into the recorder's state, so a change made there
// does not touch Setup until KeepFolders writes it back.
void BindRecorderState()
{
    RecorderPanelState& r = RecorderState();
    r.RepRecorder = plat::FieldText(Setup.RepRecorder);
    r.RepSetup = plat::FieldText(Setup.RepSetup);
    r.NomDuScope = plat::FieldText(NomDuScope);
    RecorderPanelParts& p = RecorderParts();
    p.MajPanel = [](int panel, int rebuild) { MajPanel(panel, rebuild); };
    p.FermerAffichageTrace = [](int mode) { Parts().FermerAffichageTrace(mode); };
}

// The popups and panels the recorder's menus open: the shared ones of the scope mode.
void InstallRecorderPopups()
{
    // The comma expression runs the three registrations once and then yields true; later calls
    // skip them.
    static const bool registered = (RegisterEchelleVert(), RegisterInfoSyst(), RegisterAide(), true);
    (void)registered;
    RecorderPanelParts& p = RecorderParts();
    p.DepartDiffere = [] { OuvrirDepartDiffere(Link.session, FenPrinc, [] { Parts().MAJ_controleRecorder(); }); };
    p.UniteVerticale = [](int channel) {
        EchelleVertParts& h = EchelleVertHooks();
        // The hooks are filled at each opening, not once, because the session may have changed and
        // the scope mode shares this popup.
        h.session = Link.session;
        h.FenPrinc = FenPrinc;
        h.UniteMath = [](int n) { return ScopeState().dataTrace[n].Unite; };
        // The channel is ignored: a new vertical unit refreshes the whole recorder panel.
        h.RafraichirVoie = [](int) { Parts().MAJ_controleRecorder(); };
        // An empty body keeps the hook callable while nothing is redrawn for the recorder.
        h.RafraichirNiveauTrigger = [] {};
        h.AffichageCurseurs = [] { GetTraceRParts().AffichageCurseursR(); };
        const int panel = CreatePanelEchelleVert(channel);
        if (panel > 0) {
            cvi::PlacePanelBesideShown(panel);
            cvi::InstallPopup(panel);
        }
    };
    p.Sortir = [](int panel) {
        // Leaving goes through the main window's close callback as a close event; the recorder's
        // own panel stands in when there is no main window.
        SortirPanelCallback(FenPrinc[kPanelMain] > 0 ? FenPrinc[kPanelMain] : panel, cvi::EVENT_CLOSE, nullptr, 0, 0);
    };
    p.InfosSysteme = [] {
        InfoSystHooks().session = Link.session;
        InfoSystHooks().FenPrinc = FenPrinc;
        const int panel = CreatePanelSyst();
        if (panel > 0) {
            cvi::PlacePanelBesideShown(panel);
            cvi::InstallPopup(panel);
        }
    };
    // Item 0 opens the help. Any other item opens the About panel, through the scope menus' hook
    // when it is set and directly otherwise.
    p.Aide = [](int item) {
        if (item == 0)
            OuvrirAide(RepConfigCourant);
        else if (MenuParts().APropos)
            MenuParts().APropos();
        else
            OuvrirAPropos();
    };
    p.ChangerLangue = [](int k) {
        // The language module works on a general menu description, so the recorder's bar and items
        // are copied into one. The final callback rebuilds the recorder panel in the new language.
        const RecorderMenus& m = RecorderState().menus;
        MenuLangue menu;
        menu.menuBar = RecorderState().CtrlRMenuBar;
        for (int i = 0; i < kNombreLangues; ++i)
            menu.items[i] = m.langue[i];
        ChangementLangue(k, menu, RepProgramme, RepConfigCourant, [] { MajPanel(FenPrinc[kPanelRecorder], 1); });
    };
    p.Reseau = [] {
        RegisterPanelNet();
        const int panel = CreatePanelNet();
        if (panel > 0) {
            cvi::PlacePanelBesideShown(panel);
            cvi::InstallPopup(panel);
        }
    };
    p.Imprimer = [] {
        // The 0 ends up in ImprimZoom through OuvrirPanelPrint. The hook is tested first because
        // export and printing are installed separately; without it the menu item does nothing.
        if (MenuParts().CreatePanelPrint)
            MenuParts().CreatePanelPrint(0);
    };
    p.MiseAJour = [] {
        if (MenuParts().CreatePanelMAJ)
            MenuParts().CreatePanelMAJ();
    };
}

// The folders the panel's dialogs chose go back to the settings.
void KeepFolders()
{
    const RecorderPanelState& r = RecorderState();
    plat::CopyToField(Setup.RepRecorder, r.RepRecorder);
    plat::CopyToField(Setup.RepSetup, r.RepSetup);
}

// The scope wiring comes first, since the recorder uses its menus' hooks. Both states are bound
// before the panel is created, and the toolbar is read from ScopeState after creation. True also
// takes the FFT window's flag from Setup, which a refresh must not do.
int OuvrirControleRecorder()
{
    InstallScopeWiring();
    static const bool installed = (InstallRecorderPopups(), true);
    (void)installed;
    BindScopeState(true);
    BindRecorderState();
    const int panel = CreateControleRecorder();
    gToolbar = ScopeState().gToolbar;
    // The main window follows the panel's width when both exist; its height is left alone.
    if (panel > 0 && FenPrinc[kPanelMain] > 0) {
        int width = 0;
        cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, width);
        cvi::SetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_WIDTH, width);
    }
    return panel;
}

} // namespace

void BindRecorderDisplay(TraceEnvironment& environment)
{
    TraceREnvironment r;
    r.FenPrinc = FenPrinc;
    // Addresses are given for the channel information and the two-channel flag, so the display
    // reads their current values and not those of the time of binding.
    r.InfosVoies = &Setup.InfosVoies;
    r.Appareil2Voies = &Link.Appareil2Voies;
    r.NomFichierScope = NomFichierScope;
    SetTraceREnvironment(r);
    TraceRParts& parts = GetTraceRParts();
    parts.InfosVoie = [](int channel) {
        const int panel = FenPrinc[kPanelRecorder];
        // With no recorder panel open there is nothing to ask, and the text is empty.
        return panel > 0 ? GetInfosVoie(panel, channel) : std::string();
    };
    parts.BasculerInfosVoies = [] {
        const RecorderMenus& m = RecorderState().menus;
        // The switch goes through the menu's own handler, which needs the item to exist.
        if (m.infosVoies > 0)
            GestionMenuRecAffichage(RecorderState().CtrlRMenuBar, m.infosVoies, nullptr, FenPrinc[kPanelRecorder]);
        // Copied back because BindScopeState loads this flag from Setup at each refresh; without
        // it the next refresh would undo the switch.
        Setup.InfosVoies = ScopeState().InfosVoies;
    };
    RegisterPanelTraceR();
    environment.TacheRefreshTraceR = [] { return TacheRefreshTraceR(); };
}

void InstallRecorderPanel(SpineParts& parts)
{
    parts.CreateControleRecorder = [] { return OuvrirControleRecorder(); };
    // The order matters: settings go into the two states, the panel is refreshed from them, then
    // the folders it holds go back to Setup. False leaves the FFT window's flag untouched.
    parts.MAJ_controleRecorder = [] {
        BindScopeState(false);
        BindRecorderState();
        MAJ_controleRecorder();
        KeepFolders();
    };
    parts.MajPanelTraceR = [] { MajPanelTraceR(); };
}

} // namespace ostrana
