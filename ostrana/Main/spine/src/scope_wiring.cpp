// The scope control panel (ostrana/controleScope) and the advanced trigger
// (ostrana/ParamTrig) as the program's mode panel of modes 0 and 16, on the program's own
// link, panel table and settings.
#include "ostrana/scope_wiring.h"

#include "ostrana/commandes.h"
#include "ostrana/config_net.h"
#include "ostrana/controle_scope.h"
#include "ostrana/export_print_wiring.h"
#include "ostrana/majsoft_wiring.h"
#include "ostrana/menu_scope.h"
#include "ostrana/menu_scope_parts.h"
#include "ostrana/panels.h"
#include "ostrana/param_trig.h"
#include "ostrana/scope_tools_wiring.h"
#include "ostrana/setup_files.h"
#include "ostrana/startup.h"
#include "ostrana/trace_fft.h"
#include "ostrana/trace.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_window.h"
#include "ostrana/wifi.h"
#include "ostrana/zoom_s.h"
#include "ostrana/controle_recorder.h"
#include "ostrana/recorder_reperes.h"
#include "platform/cvi_panel.h"

namespace ostrana {

// The trace windows name the scope panel's controls by number, below the panel's library;
// the recorder panel's channel columns share the scope panel's numbers.
static_assert(kScopeTimeBase == kCtrlBaseTemps && kScopeSensitivityFirst == kCtrlSensib &&
              kScopeAutosetFirst == kCtrlAutosetVoie && kScopeFullAutoset == kCtrlAutoset &&
              kScopeTrigLevel50 == kCtrlLevel50 && kScopeTrigLevel == kCtrlNiveauTrig &&
              kScopePositionFirst == kCtrlPosition && kScopeSensitivityFFTFirst == kCtrlSensibFFT);
static_assert(kCtrlFftSwitch == kCtrlFFT && kCtrlFftHidden == kCtrlMarqueFFT && kCtrlAcqIndicator == kCtrlIndicateur &&
              kCtrlVdivFirst == kCtrlSensib);
// (The recorder's numbers are of other enumerations: compared as numbers.)
static_assert(int(kRecVoie) == int(kCtrlVoie) && int(kRecSonde) == int(kCtrlSonde) &&
              int(kRecSensib) == int(kCtrlSensib) && int(kRecCouplage) == int(kCtrlCouplage) &&
              int(kRecPosition) == int(kCtrlPosition) && int(kRecBande) == int(kCtrlBande));
static_assert(int(kChuteOffset) == int(kRecPosition) && int(kChuteNiveau1) == int(kRecNiveau1) &&
              int(kChuteNiveau2) == int(kRecNiveau2));

void BindScopeState(bool withWindowFlags)
{
    ScopePanelState& st = ScopeState();
    st.session = Link.session;
    st.Appareil2Voies = Link.Appareil2Voies;
    st.ModuleWifi = Link.ModuleWifi;
    st.DialWiFi = Link.DialWiFi;
    st.DialUSB = Link.DialUSB;
    st.OptionIP = OptionIP;
    st.LangueAppli = LangueAppli;
    st.VersionLogiciel = Setup.VersionLogiciel;
    st.InfosVoies = Setup.InfosVoies;
    st.Persistance = Setup.Persistance;
    st.NomFichierScope = NomFichierScope;
    st.NomDuScope = NomDuScope;
    st.RepConfigCourant = RepProgramme;
    st.PathVelmora = PathVelmora;
    st.FenPrinc = FenPrinc;
    // The FFT window's flag is the panel's own once it runs; the settings give its start.
    if (withWindowFlags)
        st.FFTOuverte = Setup.FFTOuverte;
}

void InstallScopeMenus()
{
    InstallMenuScope();
    InstallFirmwareUpgrade();
    ScopeMenuParts& m = MenuParts();
    m.RepTrace = Setup.RepTrace;
    m.RepSetup = Setup.RepSetup;
    m.TailleRep = kPathSize;
    m.InfosVoies = &Setup.InfosVoies;
    m.Persistance = &Setup.Persistance;
    m.ActivWiFi = &Link.ActivWiFi;
    m.DossierDonnees = RepConfigCourant;
    m.DossierProgramme = RepProgramme;
    m.MajPanel = [](int panel, int rebuild) { MajPanel(panel, rebuild); };
    m.FermerAffichageTrace = [](int mode) { Parts().FermerAffichageTrace(mode); };
    m.ToutFermer = [](int wifi) { ToutFermer(wifi); };
    m.AffichePanelCom = [] { Parts().AffichePanelCom(); };
    m.AffichageGraticule = [] { AffichageGraticule(); };
    // The window shows its persistence controls from the option.
    m.PersistanceTrace = [](bool) { MajPanelTrace(); };
    m.CreatePanelNet = [] {
        RegisterPanelNet();
        const int p = CreatePanelNet();
        if (p > 0) {
            cvi::PlacePanelBesideShown(p);
            cvi::InstallPopup(p);
        }
    };
    m.CreatePanelWIFI = [] {
        RegisterPanelsWifi();
        CreatePanelWIFI();
    };
}

void InstallScopeWiring()
{
    // Made at each call: a reset panel model (the tests make one per case) has forgotten the
    // menu bar's resource and the callbacks.
    RegisterScopePanel();
    InstallParamTrig();
    InstallScopeMenus();
    InstallScopeExtras();
    InstallZoomS();
}

int OuvrirControleScope()
{
    InstallScopeWiring();
    BindScopeState(true);
    const int panel = CreateControleScope();
    gToolbar = ScopeState().gToolbar;
    // The main window takes the panel's width and the scope mode's height (the FFT
    // window's opening makes it taller: the windows placed beside it keep clear of that).
    if (panel > 0 && FenPrinc[kPanelMain] > 0) {
        int width = 0;
        cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, width);
        cvi::SetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_WIDTH, width);
        cvi::SetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_HEIGHT, HauteurFenetrePrincipale());
        cvi::SetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_PLACE_HEIGHT, kMainHeightWithFft);
    }
    return panel;
}

void RafraichirControleScope()
{
    BindScopeState(false);
    MAJ_controleScope();
    Setup.FFTOuverte = ScopeState().FFTOuverte;
}

std::string TexteBaseDeTemps(int index)
{
    return TexteAffiche(Format_unite(TbaseRange[IndexTbaseValide(index)], "s/div"));
}

void BindScopeWindowHooks(ScopeWindowEnvironment& environment)
{
    BindScopeTools(environment);
    environment.TimeBaseText = TexteBaseDeTemps;
    // A maximised window switches the channel information on through the Display menu.
    environment.GestionMenuAffichage = [](int item) {
        if (item == kMenuInfosVoies && MenuScope().menuBar)
            GestionMenuAffichage(MenuScope().menuBar, MenuScope().AffichInfosVoies, nullptr, FenPrinc[kPanelScope]);
    };
}

void InstallFftWindow()
{
    // Panel 34 and its hooks in the scope panel and the scope window (after the scope
    // window's environment is set, which it extends); its place is Setup's third window.
    RegisterPanelTraceFFT();
    TraceFFTEnvironment environment;
    environment.FenetreFFT = &Setup.Fenetres[2].top;
    SetTraceFFTEnvironment(environment);
    // The commands that depend on the FFT display read the window's own flag.
    CommandState().AfficheTraceFFT = &AfficheTraceFFT;
}

void InstallZoomS()
{
    RegisterPanelZoomS();
    ZoomSEnvironment environment;
    environment.FenetreZoom = &Setup.Fenetres[4].top;
    environment.FenetreInfoZoom = &Setup.Fenetres[5].top;
    environment.NomDuScope = NomDuScope;
    environment.CreatePanelPrint = [] {
        // The zoom window's button has set ImprimZoom.
        OuvrirPanelPrint(ImprimZoom);
        return 0;
    };
    environment.CreatePanelExcel = [] {
        OuvrirPanelExcel();
        return 0;
    };
    SetZoomSEnvironment(environment);
}

void InstallScopePanel(SpineParts& parts)
{
    parts.RetitleZoomS = [] {
        if (const int p = PanelZoomS())
            ChangeLanguePanelZoomS(p);
        if (const int p = PanelInfoZS())
            ChangeLanguePanelInfo_ZS(p);
    };
    parts.ClosePanelZoomS = [] {
        // The window's table is the program's, also before the scope panel was bound.
        ScopeState().FenPrinc = FenPrinc;
        return ClosePanelZoomS();
    };
    parts.CreateControleScope = [] { return OuvrirControleScope(); };
    parts.MAJ_controleScope = [] { RafraichirControleScope(); };
}

} // namespace ostrana
