// Menu bar 1 of the scope panel: its build, its refresh from `data` and its eight menus.
#include "ostrana/menu_scope.h"

#include "ostrana/aide.h"
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/echelle_vert.h"
#include "ostrana/info_syst.h"
#include "ostrana/langue.h"
#include "ostrana/menu_scope_parts.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_window.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_time.h"
#include "platform/cvi_view.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace ostrana {

namespace {

constexpr int kModeOsc = 0, kModeRec = 1, kModeAna = 2, kModeSPO = 16;
constexpr int kPanelTrace = 32, kPanelFFT = 34, kPanelXY = 36, kPanelMesures = 19, kPanelZoomS = 40,
              kPanelMain = 4;
constexpr int kToolbarSelector = 11;
// Waits of the Instrument menu, seconds on cvi::Delay's clock.
constexpr double kAttenteVoieOff = 0.5;
constexpr double kAttenteMode = 1.0;

const char* const kLangues[5] = {"English", "Fran\xC3\xA7" "ais", "Deutsch", "Espa\xC3\xB1ol", "Italiano"};
const char* const kVoies[4] = {"CH1", "CH2", "CH3", "CH4"};
const char* const kMems[4] = {"MEM1", "MEM2", "MEM3", "MEM4"};
constexpr const char* kAutotest = "Autotest";

MenuScopeItems g_items;

char g_repTrace[300] = {};
char g_repSetup[300] = {};
std::int32_t g_infosVoies = 1;
std::int32_t g_persistance = 0;
int g_activWiFi = 0;
int g_memModeAff = 1;

ScopePanelState& S() { return ScopeState(); }
ScopePanelParts& P() { return ScopeParts(); }
ScopeMenuParts& M() { return MenuParts(); }
int Mode() { return data[ModeAppareil]; }
int Bar() { return g_items.menuBar; }
int Fen(int number) { return S().FenPrinc ? S().FenPrinc[number] : 0; }
int PanelScope() { return Fen(kScopePanel); }
bool Fft() { return P().AfficheTraceFFT && P().AfficheTraceFFT(); }
bool Xy() { return P().AfficheTraceXY && P().AfficheTraceXY(); }
bool ZoomS() { return Fen(kPanelZoomS) != 0; }

void Check(int item, bool on)
{
    if (item)
        cvi::SetMenuBarAttribute(Bar(), item, cvi::ATTR_CHECKED, on ? 1 : 0);
}
void DimItem(int item, bool on)
{
    if (item)
        cvi::SetMenuBarAttribute(Bar(), item, cvi::ATTR_DIMMED, on ? 1 : 0);
}
void Remove(int item)
{
    if (item && cvi::MenuItemExists(Bar(), item))
        cvi::DiscardMenuItem(Bar(), item);
}
void Text(int item, const char* text)
{
    if (item)
        cvi::SetMenuBarAttribute(Bar(), item, cvi::ATTR_ITEM_NAME, std::string(text));
}
template <std::size_t N> int IndexOf(const int (&items)[N], int item)
{
    for (std::size_t i = 0; i < N; ++i)
        if (items[i] && items[i] == item)
            return static_cast<int>(i);
    return -1;
}

// A network link that is not Wi-Fi: what the trace files need (the instrument's file
// transfers run on it).
bool LienEthernet()
{
    return S().session != 0 && !S().DialUSB && !S().DialWiFi;
}

// The lock of the File, Horizontal and Measure menus, released on every way out.
class Verrou {
public:
    Verrou() { TakeDialCom(); }
    ~Verrou() { Liberer(); }
    void Liberer()
    {
        if (m_held)
            ReleaseDialCom();
        m_held = false;
    }
    Verrou(const Verrou&) = delete;
    Verrou& operator=(const Verrou&) = delete;

private:
    bool m_held = true;
};

// The folder part of a chosen path, kept as the next dialog's folder.
void GarderDossier(char* buffer, std::size_t size, const std::string& path)
{
    const std::size_t cut = path.find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? path : path.substr(0, cut);
    std::snprintf(buffer, size, "%s", folder.c_str());
}

bool Choisir(cvi::FileSelectMode mode, const char* filter, char* folder, std::string& path)
{
    cvi::FileRequest r;
    r.title = Texte(mode == cvi::FILE_SAVE ? BoutonEnregistrer : BoutonOuvrir);
    r.folder = folder ? folder : "";
    r.filter = filter;
    r.mode = mode;
    return cvi::FileSelectPopup(r, path) > 0;
}

void Relayout(int number)
{
    if (const int p = Fen(number))
        cvi::CallPanelCallback(p, cvi::EVENT_PANEL_SIZE);
}

// --- the bar ---------------------------------------------------------------------------------

int Item(int bar, int menu, const char* text, const char* callback)
{
    return cvi::NewMenuItem(bar, menu, text, callback);
}

void BuildBar(int bar)
{
    MenuScopeItems& m = g_items;
    m = MenuScopeItems();
    m.menuBar = bar;
    const bool spo = Mode() == kModeSPO;
    // File.
    const char* f = "GestionMenuFichier";
    m.Fichier = cvi::NewMenu(bar, Texte(itemMenuFichier));
    m.FichierSaveTrc = Item(bar, m.Fichier, Texte(spo ? itemMenuFichierSavePer : itemMenuFichierSaveTrc), "");
    int sub = cvi::NewSubMenu(bar, m.FichierSaveTrc);
    for (int n = 0; n < 4; ++n)
        m.SaveTrcVoie[n] = Item(bar, sub, kVoies[n], f);
    m.FichierSaveTxt = Item(bar, m.Fichier, Texte(itemMenuFichierSaveTxt), "");
    sub = cvi::NewSubMenu(bar, m.FichierSaveTxt);
    for (int n = 0; n < 4; ++n)
        m.SaveTxtVoie[n] = Item(bar, sub, kVoies[n], f);
    m.FichierOpenTrc = Item(bar, m.Fichier, Texte(spo ? itemMenuFichierOpenPer : itemMenuFichierOpenTrc), "");
    sub = cvi::NewSubMenu(bar, m.FichierOpenTrc);
    for (int n = 0; n < 4; ++n)
        m.OpenTrcMem[n] = Item(bar, sub, kMems[n], f);
    cvi::InsertSeparator(bar, m.Fichier);
    m.FichierSaveCfg = Item(bar, m.Fichier, Texte(itemMenuFichierSaveCfg), f);
    m.FichierRappelCfg = Item(bar, m.Fichier, Texte(itemMenuFichierRappelCfg), f);
    cvi::InsertSeparator(bar, m.Fichier);
    m.FichierImpression = Item(bar, m.Fichier, Texte(itemMenuFichierImpression), f);
    cvi::InsertSeparator(bar, m.Fichier);
    m.FichierQuitter = Item(bar, m.Fichier, Texte(itemMenuFichierQuitter), f);
    // Instrument.
    m.Instrument = cvi::NewMenu(bar, Texte(itemMenuInst));
    const Texts5* inst[4] = {&itemMenuInstScope, &itemMenuInstSPO, &itemMenuInstRecord, &itemMenuInstAnalys};
    for (int i = 0; i < 4; ++i)
        m.Inst[i] = Item(bar, m.Instrument, Texte(*inst[i]), "GestionMenuInstrument");
    // Vertical.
    m.Vertical = cvi::NewMenu(bar, Texte(itemMenuVert));
    for (int n = 0; n < 4; ++n)
        m.VertEchelle[n] = Item(bar, m.Vertical, Texte(itemMenuVertEchelle[n]), "GestionMenuVertical");
    m.VertSeparateurMath = cvi::InsertSeparator(bar, m.Vertical);
    for (int n = 0; n < 4; ++n)
        m.VertMath[n] = Item(bar, m.Vertical, Texte(itemMenuVertMath[n]), "GestionMenuVertical");
    // Horizontal.
    const char* h = "GestionMenuHorizontal";
    m.Horizontal = cvi::NewMenu(bar, Texte(itemMenuHoriz));
    m.HorizSignalRp = Item(bar, m.Horizontal, Texte(itemMenuHorizSignalRp), h);
    m.HorizMoy = Item(bar, m.Horizontal, Texte(itemMenuHorizMoy), "");
    sub = cvi::NewSubMenu(bar, m.HorizMoy);
    const Texts5* moy[5] = {&itemMenuHorizMoyNone, &itemMenuHorizMoy2, &itemMenuHorizMoy4, &itemMenuHorizMoy16,
                            &itemMenuHorizMoy64};
    for (int i = 0; i < 5; ++i)
        m.HorizMoyValeur[i] = Item(bar, sub, Texte(*moy[i]), h);
    m.HorizMinMax = Item(bar, m.Horizontal, Texte(itemMenuHorizMinMax), h);
    // Display.
    const char* a = "GestionMenuAffichage";
    m.Affichage = cvi::NewMenu(bar, Texte(itemMenuAffich));
    m.AffichGraticul = Item(bar, m.Affichage, Texte(itemMenuAffichGraticul), a);
    m.AffichModeAff = Item(bar, m.Affichage, Texte(itemMenuAffichModeAff), "");
    sub = cvi::NewSubMenu(bar, m.AffichModeAff);
    m.AffichModeAffVecteur = Item(bar, sub, Texte(itemMenuAffichModeAffVecteur), a);
    m.AffichModeAffEnvelopp = Item(bar, sub, Texte(itemMenuAffichModeAffEnvelopp), a);
    m.AffichModeAffRemanence = Item(bar, m.Affichage, Texte(itemMenuAffichModeAffRemanence), a);
    m.AffichInfosVoies = Item(bar, m.Affichage, Texte(itemMenuAffichInfosVoies), a);
    // Measure.
    const char* me = "GestionMenuMesure";
    m.Mesure = cvi::NewMenu(bar, Texte(itemMenuMeas));
    m.MeasRef = Item(bar, m.Mesure, Texte(itemMenuMeasRef), "");
    sub = cvi::NewSubMenu(bar, m.MeasRef);
    for (int n = 0; n < 4; ++n)
        m.Trace[n] = Item(bar, sub, Texte(itemMenuTrace[n]), me);
    m.MeasSeparateur[0] = cvi::InsertSeparator(bar, m.Mesure);
    m.MeasAuto = Item(bar, m.Mesure, Texte(itemMenuMeasAuto), me);
    m.MeasManu = Item(bar, m.Mesure, Texte(itemMenuMeasManu), me);
    m.MeasPhase = Item(bar, m.Mesure, Texte(itemMenuMeasPhase), "");
    sub = cvi::NewSubMenu(bar, m.MeasPhase);
    for (int n = 0; n < 4; ++n)
        m.MeasPhaseVoie[n] = Item(bar, sub, kVoies[n], me);
    m.MeasSeparateur[1] = cvi::InsertSeparator(bar, m.Mesure);
    m.MeasManuPhase = Item(bar, m.Mesure, Texte(itemMenuMeasManuPhase), me);
    m.MeasCurseurs = Item(bar, m.Mesure, Texte(itemMenuMeasCurseurs), me);
    // Tools.
    const char* u = "GestionMenuUtilitaire";
    m.Utilitaire = cvi::NewMenu(bar, Texte(itemMenuUtil));
    m.UtilReseau = Item(bar, m.Utilitaire, Texte(itemMenuUtilReseau), u);
    m.UtilWifi = Item(bar, m.Utilitaire, Texte(ActiverWifi), u);
    m.UtilExcel = Item(bar, m.Utilitaire, Texte(itemMenuUtilExcel), u);
    m.UtilLangue = Item(bar, m.Utilitaire, Texte(itemMenuUtilLangue), "");
    sub = cvi::NewSubMenu(bar, m.UtilLangue);
    for (int k = 0; k < 5; ++k)
        m.Langue[k] = Item(bar, sub, kLangues[k], u);
    m.UtilInfosSysteme = Item(bar, m.Utilitaire, Texte(itemMenuUtilInfosSysteme), u);
    m.UtilAutotest = Item(bar, m.Utilitaire, kAutotest, u);
    m.UtilMAJ = Item(bar, m.Utilitaire, Texte(itemMenuUtilMAJ), u);
    // Help.
    m.Aide = cvi::NewMenu(bar, Texte(itemMenuAide));
    m.MenuAide = Item(bar, m.Aide, Texte(itemMenuAide), "GestionMenuAide");
    m.AideAPropos = Item(bar, m.Aide, Texte(itemMenuAideAPropos), "GestionMenuAide");
}

// --- Measure helpers ---------------------------------------------------------------------

// The reference follows the channels shown; the lock is held by the caller.
bool SuiviReference()
{
    const int r = GetMesureReference();
    if (r == data[VoieReference])
        return false;
    P().CocheReference(data[VoieReference], r);
    data[VoieReference] = static_cast<std::uint16_t>(r);
    MesureReferenceChx(S().session, r);
    return true;
}

void RafraichirCurseurs()
{
    P().AffichageCurseurs();
    Relayout(kPanelTrace);
    if (Fft()) {
        P().AffichageCurseursFFT();
        Relayout(kPanelFFT);
    }
    if (Xy()) {
        M().AffichageCurseursXY();
        Relayout(kPanelXY);
    }
    if (data[ModeCurseurs] & kMesuresAuto)
        DetectionCurseurs();
    if (ZoomS())
        M().AffichageCurseursZS();
}

void DecocherPhases()
{
    for (int n = 0; n < 4; ++n)
        Check(g_items.MeasPhaseVoie[n], false);
}

} // namespace

// --- public ------------------------------------------------------------------------------------

const MenuScopeItems& MenuScope() { return g_items; }

int ItemMenuScope(const char* role)
{
    const MenuScopeItems& m = g_items;
    struct Role {
        const char* name;
        int item;
    } const roles[] = {
        {"itemMenuInstScope", m.Inst[0]},
        {"itemMenuInstSPO", m.Inst[1]},
        {"itemMenuInstRecord", m.Inst[2]},
        {"itemMenuInstAnalys", m.Inst[3]},
        {"itemMenuAffichGraticul", m.AffichGraticul},
        {"itemMenuAffichInfosVoies", m.AffichInfosVoies},
        {"itemMenuAffichModeAffRemanence", m.AffichModeAffRemanence},
        {"itemMenuMeasAuto", m.MeasAuto},
        {"itemMenuMeasManu", m.MeasManu},
        {"itemMenuFichierImpression", m.FichierImpression},
        {"itemMenuUtilExcel", m.UtilExcel},
        {"itemMenuAide", m.MenuAide},
    };
    for (const Role& r : roles)
        if (std::strcmp(r.name, role) == 0)
            return r.item;
    return 0;
}

void DimModesAffichage(bool dimmed)
{
    DimItem(g_items.AffichModeAffVecteur, dimmed);
    DimItem(g_items.AffichModeAffEnvelopp, dimmed);
    // The FFT takes its samples one by one: no min/max acquisition while it is open.
    DimItem(g_items.HorizMinMax, dimmed);
}

namespace {

ScopeMenuParts Fresh()
{
    std::memset(g_repTrace, 0, sizeof g_repTrace);
    std::memset(g_repSetup, 0, sizeof g_repSetup);
    g_infosVoies = 1;
    g_persistance = 0;
    g_activWiFi = 0;
    g_memModeAff = 1;
    ScopeMenuParts fresh;
    fresh.RepTrace = g_repTrace;
    fresh.RepSetup = g_repSetup;
    fresh.TailleRep = sizeof g_repTrace;
    fresh.InfosVoies = &g_infosVoies;
    fresh.Persistance = &g_persistance;
    fresh.ActivWiFi = &g_activWiFi;
    auto none = [] {};
    fresh.MajPanel = [](int, int) {};
    fresh.FermerAffichageTrace = [](int) {};
    fresh.ToutFermer = [](int) {};
    fresh.AffichePanelCom = none;
    fresh.APropos = [] { OuvrirAPropos(); };
    fresh.AffichageGraticule = none;
    fresh.PersistanceTrace = [](bool) {};
    fresh.CreatePanelMeas = fresh.ClosePanelMeas = none;
    fresh.AffichageCurseursXY = fresh.AfficheRepereXY = none;
    fresh.AffichageCurseursZS = fresh.AffichInfosVoiesZS = fresh.ExportExcelZoomS = none;
    fresh.CreatePanelPrint = [](int) {};
    fresh.CreatePanelNet = fresh.CreatePanelWIFI = fresh.CreatePanelMAJ = none;
    return fresh;
}

} // namespace

ScopeMenuParts& MenuParts()
{
    static ScopeMenuParts parts = Fresh();
    return parts;
}

void ResetMenuParts()
{
    MenuParts() = Fresh();
}

// --- refresh -------------------------------------------------------------------------------

void MajMenuScope()
{
    const MenuScopeItems& m = g_items;
    if (!m.menuBar)
        return;
    const int mode = Mode();
    const bool scope = mode == kModeOsc, spo = mode == kModeSPO;
    const bool two = S().Appareil2Voies != 0;
    // Instrument.
    Check(m.Inst[0], scope);
    Check(m.Inst[1], spo);
    Check(m.Inst[2], false);
    Check(m.Inst[3], false);
    // Vertical.
    if (two) {
        Remove(m.VertEchelle[2]);
        Remove(m.VertEchelle[3]);
    }
    if (spo) {
        Remove(m.VertSeparateurMath);
        for (int n = 0; n < 4; ++n)
            Remove(m.VertMath[n]);
    }
    // Horizontal.
    if (spo) {
        Remove(m.HorizSignalRp);
        Remove(m.HorizMoy);
    } else {
        Check(m.HorizSignalRp, data[AcquisitionRepetitive] != 0);
        DimItem(m.HorizMoy, data[AcquisitionRepetitive] == 0);
        for (int i = 0; i < 5; ++i)
            Check(m.HorizMoyValeur[i], data[Moyennage] == i);
    }
    Check(m.HorizMinMax, data[MinMax] == 1);
    DimItem(m.HorizMinMax, Fft());
    // Display.
    Check(m.AffichGraticul, data[Graticule] != 0);
    Check(m.AffichInfosVoies, *M().InfosVoies != 0);
    if (spo) {
        Remove(m.FichierSaveTxt);
        Remove(m.AffichModeAff);
        Remove(m.AffichModeAffRemanence);
    } else if (*M().Persistance) {
        Check(m.AffichModeAffRemanence, true);
        Check(m.AffichModeAffVecteur, false);
        Check(m.AffichModeAffEnvelopp, false);
    } else {
        Check(m.AffichModeAffRemanence, false);
        const bool fft = Fft();
        DimModesAffichage(fft);
        if (!fft) {
            Check(m.AffichModeAffEnvelopp, data[ModeAffichage] == 2);
            Check(m.AffichModeAffVecteur, data[ModeAffichage] != 2);
        }
    }
    // Measure.
    Check(m.MeasManuPhase, (data[ModeCurseurs] & kPhaseManuelle) != 0);
    Check(m.MeasCurseurs, data[CurseursLibres] != 0);
    if (spo) {
        Remove(m.MeasRef);
        Remove(m.MeasAuto);
        Remove(m.MeasManu);
        Remove(m.MeasPhase);
        Remove(m.MeasSeparateur[0]);
        Remove(m.MeasSeparateur[1]);
    } else {
        for (int n = 0; n < 4; ++n) {
            DimItem(m.Trace[n], !data[VoieActive[n]]);
            Check(m.Trace[n], data[VoieReference] == n);
            Check(m.MeasPhaseVoie[n], (data[ModeCurseurs] & kPhaseAuto) && data[VoiePhase] == n);
            DimItem(m.MeasPhaseVoie[n], !data[VoieActive[n]]);
        }
        Check(m.MeasAuto, (data[ModeCurseurs] & kMesuresAuto) != 0);
        if (data[CurseursLibres] == 0)
            Check(m.MeasManu, (data[ModeCurseurs] & kCurseursMesure) != 0);
    }
    // File.
    for (int n = 0; n < 4; ++n) {
        const bool off = spo && n >= 2 ? two : !data[VoieActive[n]];
        DimItem(m.SaveTrcVoie[n], off);
        if (scope)
            DimItem(m.SaveTxtVoie[n], !data[VoieActive[n]]);
    }
    // Tools.
    for (int k = 0; k < 5; ++k)
        Check(m.Langue[k], LangueAppli == k);
    if (spo)
        Remove(m.UtilExcel);
    if (S().OptionIP)
        Remove(m.UtilReseau);
    const bool wifiOn = S().DialWiFi || *M().ActivWiFi;
    Text(m.UtilWifi, Texte(wifiOn ? DesactivWifi : ActiverWifi));
    DimItem(m.UtilWifi, !S().ModuleWifi && !wifiOn);
    DimItem(m.UtilAutotest, S().VersionLogiciel < 2.0);
}

void ChangeLangueMenuScope(int menuBar)
{
    if (menuBar != g_items.menuBar || !menuBar)
        return;
    const MenuScopeItems& m = g_items;
    const bool spo = Mode() == kModeSPO;
    struct T {
        int item;
        const Texts5* text;
    } const texts[] = {
        {m.Fichier, &itemMenuFichier},
        {m.FichierSaveTrc, spo ? &itemMenuFichierSavePer : &itemMenuFichierSaveTrc},
        {m.FichierSaveTxt, &itemMenuFichierSaveTxt},
        {m.FichierOpenTrc, spo ? &itemMenuFichierOpenPer : &itemMenuFichierOpenTrc},
        {m.FichierSaveCfg, &itemMenuFichierSaveCfg},
        {m.FichierRappelCfg, &itemMenuFichierRappelCfg},
        {m.FichierImpression, &itemMenuFichierImpression},
        {m.FichierQuitter, &itemMenuFichierQuitter},
        {m.Instrument, &itemMenuInst},
        {m.Inst[0], &itemMenuInstScope},
        {m.Inst[1], &itemMenuInstSPO},
        {m.Inst[2], &itemMenuInstRecord},
        {m.Inst[3], &itemMenuInstAnalys},
        {m.Vertical, &itemMenuVert},
        {m.Horizontal, &itemMenuHoriz},
        {m.HorizSignalRp, &itemMenuHorizSignalRp},
        {m.HorizMoy, &itemMenuHorizMoy},
        {m.HorizMoyValeur[0], &itemMenuHorizMoyNone},
        {m.HorizMoyValeur[1], &itemMenuHorizMoy2},
        {m.HorizMoyValeur[2], &itemMenuHorizMoy4},
        {m.HorizMoyValeur[3], &itemMenuHorizMoy16},
        {m.HorizMoyValeur[4], &itemMenuHorizMoy64},
        {m.HorizMinMax, &itemMenuHorizMinMax},
        {m.Affichage, &itemMenuAffich},
        {m.AffichGraticul, &itemMenuAffichGraticul},
        {m.AffichModeAff, &itemMenuAffichModeAff},
        {m.AffichModeAffVecteur, &itemMenuAffichModeAffVecteur},
        {m.AffichModeAffEnvelopp, &itemMenuAffichModeAffEnvelopp},
        {m.AffichModeAffRemanence, &itemMenuAffichModeAffRemanence},
        {m.AffichInfosVoies, &itemMenuAffichInfosVoies},
        {m.Mesure, &itemMenuMeas},
        {m.MeasRef, &itemMenuMeasRef},
        {m.MeasAuto, &itemMenuMeasAuto},
        {m.MeasManu, &itemMenuMeasManu},
        {m.MeasPhase, &itemMenuMeasPhase},
        {m.MeasManuPhase, &itemMenuMeasManuPhase},
        {m.MeasCurseurs, &itemMenuMeasCurseurs},
        {m.Utilitaire, &itemMenuUtil},
        {m.UtilReseau, &itemMenuUtilReseau},
        {m.UtilExcel, &itemMenuUtilExcel},
        {m.UtilLangue, &itemMenuUtilLangue},
        {m.UtilInfosSysteme, &itemMenuUtilInfosSysteme},
        {m.UtilMAJ, &itemMenuUtilMAJ},
        {m.Aide, &itemMenuAide},
        {m.MenuAide, &itemMenuAide},
        {m.AideAPropos, &itemMenuAideAPropos},
    };
    for (const T& t : texts)
        Text(t.item, Texte(*t.text));
    for (int n = 0; n < 4; ++n) {
        Text(m.VertEchelle[n], Texte(itemMenuVertEchelle[n]));
        Text(m.VertMath[n], Texte(itemMenuVertMath[n]));
        Text(m.Trace[n], Texte(itemMenuTrace[n]));
    }
    Text(m.UtilWifi, Texte(S().DialWiFi || *M().ActivWiFi ? DesactivWifi : ActiverWifi));
}

// --- File --------------------------------------------------------------------------------------

void GestionMenuFichier(int, int item, void*, int panel)
{
    const MenuScopeItems& m = g_items;
    Verrou lock;
    const bool spo = Mode() == kModeSPO;
    const int save = IndexOf(m.SaveTrcVoie, item), txt = IndexOf(m.SaveTxtVoie, item),
              open = IndexOf(m.OpenTrcMem, item);
    std::string path;
    if (save >= 0 || txt >= 0 || open >= 0) {
        if (!LienEthernet()) {
            cvi::MessagePopup(Texte(MsgAttention), Texte(MsgCmdePossibleAvecEthernet));
            return;
        }
        const char* pattern = txt >= 0 ? "*.TXT" : spo ? "*.PER" : "*.TRC";
        if (!Choisir(open >= 0 ? cvi::FILE_LOAD : cvi::FILE_SAVE, pattern, M().RepTrace, path))
            return;
        if (save >= 0)
            SauvegardeTraceTRCPER(path, save);
        else if (txt >= 0)
            SauvegardeTraceTXT(path, txt);
        else
            RappelTraceTRCPER(path, open);
        GarderDossier(M().RepTrace, M().TailleRep, path);
        if (open >= 0) {
            MAJ_controleScope();
            P().AffichageCurseurs();
            if (Fft())
                P().ValeurCurseursFFT();
            if (Xy())
                P().ValeurCurseursXY();
        }
    } else if (item == m.FichierSaveCfg) {
        if (!Choisir(cvi::FILE_SAVE, "*.CFG", M().RepSetup, path))
            return;
        SauveConfigScope(path);
        GarderDossier(M().RepSetup, M().TailleRep, path);
    } else if (item == m.FichierRappelCfg) {
        if (!Choisir(cvi::FILE_LOAD, "*.CFG", M().RepSetup, path))
            return;
        cvi::SetWaitCursor(1);
        RunStop(S().session, 1);
        if (ChargeConfigScope(path, 0)) {
            EnvoyerConfig(S().session);
            // The rebuild stops and restarts the display, which frees the link itself.
            lock.Liberer();
            M().MajPanel(PanelScope(), 1);
        }
        GarderDossier(M().RepSetup, M().TailleRep, path);
        cvi::SetWaitCursor(0);
    } else if (item == m.FichierImpression) {
        lock.Liberer();
        M().CreatePanelPrint(0);
    } else if (item == m.FichierQuitter) {
        lock.Liberer();
        SortirPanelCallback(Fen(kPanelMain) ? Fen(kPanelMain) : panel, cvi::EVENT_CLOSE, nullptr, 0, 0);
    }
}

// --- Instrument --------------------------------------------------------------------------------

void GestionMenuInstrument(int, int item, void*, int)
{
    const int k = IndexOf(g_items.Inst, item);
    const int mode = Mode();
    if (k < 0 || (k == 0 && mode == kModeOsc) || (k == 1 && mode == kModeSPO))
        return;
    cvi::SetWaitCursor(1);
    M().FermerAffichageTrace(mode);
    Check(g_items.Inst[0], false);
    Check(g_items.Inst[1], false);
    const int panel = PanelScope();
    if (S().Appareil2Voies && panel > 0)
        for (int n = 2; n < 4; ++n) {
            double on = 0;
            cvi::GetCtrlVal(panel, kCtrlVoie + n, on);
            if (on != 0) {
                cvi::SetCtrlVal(panel, kCtrlVoie + n, 0);
                ControleScope(panel, kCtrlVoie + n, cvi::EVENT_COMMIT, nullptr, 0, 0);
                cvi::Delay(kAttenteVoieOff);
            }
        }
    static const int kModes[4] = {kModeOsc, kModeSPO, kModeRec, kModeAna};
    if (k != 0 && mode == kModeOsc && data[FacteurZoom] != 100.0f)
        P().ZoomTrace(true);
    {
        DialComHold hold;
        data[ModeAppareil] = static_cast<std::uint16_t>(kModes[k]);
        ScopeMode(S().session, kModes[k]);
        if (k != 0)
            cvi::Delay(kAttenteMode);
    }
    M().MajPanel(panel, 1);
    cvi::SetWaitCursor(0);
}

// --- Vertical ---------------------------------------------------------------------------------

void GestionMenuVertical(int, int item, void*, int)
{
    const int unit = IndexOf(g_items.VertEchelle, item);
    const int math = IndexOf(g_items.VertMath, item);
    if (unit >= 0) {
        EchelleVertParts& h = EchelleVertHooks();
        h.session = S().session;
        h.FenPrinc = S().FenPrinc;
        h.UniteMath = [](int n) { return S().dataTrace[n].Unite; };
        h.RafraichirVoie = [](int n) {
            MajParametresVoies(PanelScope());
            MajValDecadrage(PanelScope(), n);
        };
        h.RafraichirNiveauTrigger = [] {
            const int s = data[SourceTrigger];
            if (s >= 0 && s <= 3)
                MajValTrigLevel(PanelScope(), kCtrlNiveauTrig, data[NiveauTrigger[s]], s);
        };
        h.AffichageCurseurs = [] { P().AffichageCurseurs(); };
        const int p = CreatePanelEchelleVert(unit);
        if (p > 0) {
            cvi::PlacePanelBesideShown(p);
            cvi::InstallPopup(p);
        }
    } else if (math >= 0) {
        P().EditeurMath(math);
    }
}

// --- Horizontal -------------------------------------------------------------------------------

void GestionMenuHorizontal(int, int item, void*, int)
{
    const MenuScopeItems& m = g_items;
    Verrou lock;
    const ViSession s = S().session;
    const int average = IndexOf(m.HorizMoyValeur, item);
    if (item == m.HorizSignalRp) {
        const int v = data[AcquisitionRepetitive] ? 0 : 1;
        data[AcquisitionRepetitive] = v;
        Check(m.HorizSignalRp, v != 0);
        SignalRepetitif(s, v);
        DimItem(m.HorizMoy, v == 0);
    } else if (item == m.HorizMinMax) {
        const int v = data[MinMax] == 1 ? 0 : 1;
        Check(m.HorizMinMax, v != 0);
        AcquisitionMinMax(s, v);
        data[MinMax] = static_cast<std::uint16_t>(v);
        return;
    } else if (average >= 0) {
        const int current = data[Moyennage];
        if (current >= 0 && current < 5)
            Check(m.HorizMoyValeur[current], false);
        Check(m.HorizMoyValeur[average], true);
        if (data[AcquisitionRepetitive]) {
            data[Moyennage] = static_cast<std::uint16_t>(average);
            MoyennageAcquisition(s, average);
        }
    } else {
        return;
    }
    Relayout(kPanelTrace);
}

// --- Display ------------------------------------------------------------------------------------

void GestionMenuAffichage(int, int item, void*, int)
{
    const MenuScopeItems& m = g_items;
    ScopeMenuParts& parts = M();
    if (item == m.AffichGraticul) {
        data[Graticule] = data[Graticule] ? 0 : 1;
        Check(item, data[Graticule] != 0);
        parts.AffichageGraticule();
        return;
    }
    if (item == m.AffichInfosVoies) {
        *parts.InfosVoies = *parts.InfosVoies ? 0 : 1;
        S().InfosVoies = *parts.InfosVoies;
        Check(item, *parts.InfosVoies != 0);
        AffichInfosVoies();
        if (Xy())
            parts.AfficheRepereXY();
        if (ZoomS())
            parts.AffichInfosVoiesZS();
        return;
    }
    if (item == m.AffichModeAffRemanence) {
        *parts.Persistance = *parts.Persistance ? 0 : 1;
        S().Persistance = *parts.Persistance;
        Check(item, *parts.Persistance != 0);
        parts.PersistanceTrace(*parts.Persistance != 0);
        if (*parts.Persistance) {
            Check(m.AffichModeAffVecteur, false);
            Check(m.AffichModeAffEnvelopp, false);
            g_memModeAff = data[ModeAffichage];
            data[ModeAffichage] = 1;
        } else {
            data[ModeAffichage] = static_cast<std::uint16_t>(g_memModeAff);
            Check(m.AffichModeAffVecteur, data[ModeAffichage] == 1);
            Check(m.AffichModeAffEnvelopp, data[ModeAffichage] == 2);
        }
    } else if (item == m.AffichModeAffVecteur || item == m.AffichModeAffEnvelopp) {
        if (*parts.Persistance) {
            *parts.Persistance = 0;
            S().Persistance = 0;
            Check(m.AffichModeAffRemanence, false);
            parts.PersistanceTrace(false);
        }
        Check(m.AffichModeAffVecteur, item == m.AffichModeAffVecteur);
        Check(m.AffichModeAffEnvelopp, item == m.AffichModeAffEnvelopp);
        data[ModeAffichage] = item == m.AffichModeAffVecteur ? 1 : 2;
    } else {
        return;
    }
    DialComHold hold;
    ModeAffEnveloppe(S().session, data[ModeAffichage]);
}

// --- Measure ------------------------------------------------------------------------------------

void GestionMenuMesure(int, int item, void*, int)
{
    const MenuScopeItems& m = g_items;
    Verrou lock;
    const ViSession s = S().session;
    const bool scope = Mode() == kModeOsc, spo = Mode() == kModeSPO;
    auto mode = [] { return static_cast<std::uint16_t>(data[ModeCurseurs]); };
    auto set = [](std::uint16_t v) { data[ModeCurseurs] = v; };
    const int ref = IndexOf(m.Trace, item), phase = IndexOf(m.MeasPhaseVoie, item);
    if (ref >= 0) {
        P().CocheReference(data[VoieReference], ref);
        MesureReferenceChx(s, ref);
        data[VoieReference] = static_cast<std::uint16_t>(ref);
        P().AffichageCurseurs();
        if (S().gToolbar > 0)
            cvi::SetCtrlVal(cvi::ToolbarPanel(S().gToolbar), kToolbarSelector, ref);
        if (Fft())
            P().AffichageCurseursFFT();
        if (Xy())
            P().ValeurCurseursXY();
        if (ZoomS())
            M().AffichageCurseursZS();
        if (Fen(kPanelMesures))
            P().TitreMesures(ref);
        return;
    }
    if (item == m.MeasAuto) {
        if (mode() & kMesuresAuto) {
            Check(item, false);
            set(mode() & ~kMesuresAuto);
            if (Fen(kPanelMesures))
                M().ClosePanelMeas();
        } else {
            if (SuiviReference()) {
                P().AffichageCurseurs();
                if (Fft())
                    P().AffichageCurseursFFT();
            }
            if (!Fen(kPanelMesures))
                M().CreatePanelMeas();
            Check(item, true);
            DetectionCurseurs();
            set(mode() | kMesuresAuto);
        }
        return;
    }
    if (item == m.MeasManu) {
        if (data[CurseursLibres]) {
            data[CurseursLibres] = 0;
            set(mode() & ~kCurseursMesure);
        }
        if ((mode() & kCurseursMesure) || spo) {
            set(mode() & ~kCurseursMesure);
        } else {
            set(SelectionExclusive(mode(), kCurseursMesure));
            SuiviReference();
        }
        Check(m.MeasCurseurs, false);
        DecocherPhases();
        Check(m.MeasManuPhase, false);
        Check(m.MeasManu, (mode() & kCurseursMesure) != 0);
    } else if (item == m.MeasCurseurs) {
        if (data[CurseursLibres]) {
            data[CurseursLibres] = 0;
            set(mode() & ~kCurseursMesure);
            if (spo)
                set(0);
        } else {
            data[CurseursLibres] = 1;
            set(SelectionExclusive(mode(), kCurseursMesure));
        }
        Check(m.MeasManu, false);
        DecocherPhases();
        Check(m.MeasManuPhase, false);
        Check(m.MeasCurseurs, data[CurseursLibres] != 0);
    } else if (phase >= 0) {
        if (!(mode() & kPhaseAuto)) {
            SuiviReference();
            set(SelectionExclusive(mode(), kPhaseAuto));
            data[CurseursLibres] = 0;
        } else if (phase == data[VoiePhase]) {
            set(mode() & ~kPhaseAuto);
        }
        Check(m.MeasManu, false);
        Check(m.MeasCurseurs, false);
        Check(m.MeasManuPhase, false);
        if (data[VoiePhase] < 4)
            Check(m.MeasPhaseVoie[data[VoiePhase]], false);
        Check(m.MeasPhaseVoie[phase], (mode() & kPhaseAuto) != 0);
        data[VoiePhase] = static_cast<std::uint16_t>(phase);
    } else if (item == m.MeasManuPhase) {
        if (mode() & kPhaseManuelle) {
            if (!scope)
                set(0);
            else
                set(mode() & ~kPhaseManuelle);
        } else {
            set(SelectionExclusive(mode(), kPhaseManuelle));
            data[CurseursLibres] = 0;
            if (scope)
                SuiviReference();
        }
        Check(m.MeasManu, false);
        Check(m.MeasCurseurs, false);
        DecocherPhases();
        Check(m.MeasManuPhase, (mode() & kPhaseManuelle) != 0);
    } else {
        return;
    }
    RafraichirCurseurs();
}

// --- Tools ----------------------------------------------------------------------------------------

void MenuWifi(int menuBar, int wifiItem)
{
    ScopeMenuParts& parts = M();
    const ViSession s = S().session;
    if (S().DialWiFi) {
        const int answer = cvi::GenericMessagePopup("WiFi", Texte(ParamWifi), {Texte(MsgOui), Texte(MsgNon)}, 2, 2);
        if (answer == 1) {
            cvi::SetWaitCursor(1);
            parts.ToutFermer(1);
            parts.AffichePanelCom();
            cvi::SetWaitCursor(0);
        }
        return;
    }
    if (*parts.ActivWiFi) {
        {
            DialComHold hold;
            *parts.ActivWiFi = 0;
            WifiActive(s, 0);
        }
        if (menuBar && wifiItem)
            cvi::SetMenuBarAttribute(menuBar, wifiItem, cvi::ATTR_ITEM_NAME, std::string(Texte(ActiverWifi)));
    }
    parts.CreatePanelWIFI();
}

void MenuAutotest()
{
    const ViSession s = S().session;
    int result = 0;
    {
        DialComHold hold;
        cvi::SetWaitCursor(1);
        LancerAutotest(s);
        ValeurAutotest(s, result);
    }
    cvi::SetWaitCursor(0);
    if (result != 0) {
        char text[120];
        std::snprintf(text, sizeof text, "%s n\xC2\xB0 0x%x", Texte(MsgErreurAutoTest), unsigned(result));
        cvi::MessagePopup(Texte(TitreErreurAutoTest), text);
    } else {
        cvi::MessagePopup("AutoTest", Texte(MsgNoErreurAutoTest));
    }
}

void GestionMenuUtilitaire(int, int item, void*, int)
{
    const MenuScopeItems& m = g_items;
    ScopeMenuParts& parts = M();
    const ViSession s = S().session;
    const int langue = IndexOf(m.Langue, item);
    if (item == m.UtilReseau) {
        parts.CreatePanelNet();
    } else if (item == m.UtilWifi) {
        MenuWifi(m.menuBar, m.UtilWifi);
    } else if (item == m.UtilExcel) {
        if (ZoomS() && cvi::GenericMessagePopup(Texte(MsgAttention), Texte(MsgEcraserEchant),
                                                {Texte(MsgOui), Texte(MsgNon)}, 1, 2) != 1)
            return;
        if (PanelScope() > 0)
            ControleScope(PanelScope(), kCtrlCapture, cvi::EVENT_COMMIT, nullptr, 0, 0);
        parts.ExportExcelZoomS();
    } else if (langue >= 0) {
        MenuLangue menu;
        menu.menuBar = m.menuBar;
        for (int k = 0; k < 5; ++k)
            menu.items[k] = m.Langue[k];
        ChangementLangue(langue, menu, parts.DossierProgramme, parts.DossierDonnees, [] {
            S().LangueAppli = LangueAppli;
            M().MajPanel(PanelScope(), 1);
        });
    } else if (item == m.UtilInfosSysteme) {
        InfoSystHooks().session = s;
        InfoSystHooks().FenPrinc = S().FenPrinc;
        const int p = CreatePanelSyst();
        if (p > 0) {
            cvi::PlacePanelBesideShown(p);
            cvi::InstallPopup(p);
        }
    } else if (item == m.UtilAutotest) {
        MenuAutotest();
    } else if (item == m.UtilMAJ) {
        parts.CreatePanelMAJ();
    }
}

// --- Help -----------------------------------------------------------------------------------------

void GestionMenuAide(int, int item, void*, int)
{
    if (item == g_items.MenuAide)
        OuvrirAide(M().DossierDonnees);
    else if (item == g_items.AideAPropos)
        M().APropos();
}

// --- keyboard -------------------------------------------------------------------------------------

namespace {

// A ring one item further (a ring at its end keeps its value), then its action.
void PasRing(int panel, int control, int by)
{
    double v = 0;
    cvi::GetCtrlVal(panel, control, v);
    int index = -1;
    if (cvi::GetIndexFromValue(panel, control, index, cvi::Value(static_cast<int>(v) + by)) == 0 && index >= 0)
        cvi::SetCtrlVal(panel, control, static_cast<int>(v) + by);
    ControleScope(panel, control, cvi::EVENT_COMMIT, nullptr, 0, 0);
}

void PasNiveau(int panel, int sign)
{
    double v = 0, step = 0;
    cvi::GetCtrlVal(panel, kCtrlNiveauTrig, v);
    cvi::GetCtrlAttribute(panel, kCtrlNiveauTrig, cvi::ATTR_INCR_VALUE, step);
    cvi::SetCtrlVal(panel, kCtrlNiveauTrig, v + sign * step);
    ControleScope(panel, kCtrlNiveauTrig, cvi::EVENT_COMMIT, nullptr, 0, 0);
}

} // namespace

int GestionTouche(int panel, int event, void*, int key, int)
{
    const int mode = Mode();
    if (event != cvi::EVENT_KEYPRESS || (mode != kModeOsc && mode != kModeSPO))
        return 0;
    ScopePanelState& st = S();
    // The panel sits in the main window: its copy is the main window's, toolbar included.
    if (key == (cvi::KEY_CTRL | 'C')) {
        if (Fen(kPanelMain) > 0)
            cvi::CallPanelCallback(Fen(kPanelMain), cvi::EVENT_KEYPRESS, key, 0);
        return 0;
    }
    switch (key) {
    case cvi::VKEY_LEFT:  // slower
        PasRing(panel, kCtrlBaseTemps, +1);
        break;
    case cvi::VKEY_RIGHT:  // faster
        PasRing(panel, kCtrlBaseTemps, -1);
        break;
    case cvi::VKEY_PAGE_UP:  // more sensitive
    case cvi::VKEY_PAGE_DOWN: {
        const int n = st.VoieSelect & 3;
        cvi::SetActiveCtrl(panel, kCtrlVoie + n);
        PasRing(panel, kCtrlSensib + n, key == cvi::VKEY_PAGE_UP ? -1 : +1);
        break;
    }
    case cvi::VKEY_F1 + 4:  // F5 in SPO: the persistence refresh (ParamSPO takes the link itself)
        if (mode == kModeSPO && Fen(kPanelTrace))
            cvi::CallCtrlCallback(Fen(kPanelTrace), kTraceSpoRefresh, cvi::EVENT_COMMIT);
        // In scope mode the Autoset button's shortcut key: its action, as a click would.
        else if (mode == kModeOsc)
            cvi::CallCtrlCallback(panel, kCtrlAutoset, cvi::EVENT_COMMIT);
        break;
    case cvi::VKEY_F1 + 6:  // F7
        PasNiveau(panel, -1);
        break;
    case cvi::VKEY_F1 + 7:  // F8
        PasNiveau(panel, +1);
        break;
    case cvi::VKEY_F1 + 8:  // F9
        st.VoieSelect = (st.VoieSelect + 1) % (st.Appareil2Voies ? 2 : 4);
        break;
    default:
        break;
    }
    return 0;
}

void InstallMenuScope()
{
    cvi::RegisterMenuBarResource(kMenuBarScope, BuildBar);
    cvi::BindMenuCallback("GestionMenuFichier", GestionMenuFichier);
    cvi::BindMenuCallback("GestionMenuInstrument", GestionMenuInstrument);
    cvi::BindMenuCallback("GestionMenuVertical", GestionMenuVertical);
    cvi::BindMenuCallback("GestionMenuHorizontal", GestionMenuHorizontal);
    cvi::BindMenuCallback("GestionMenuAffichage", GestionMenuAffichage);
    cvi::BindMenuCallback("GestionMenuMesure", GestionMenuMesure);
    cvi::BindMenuCallback("GestionMenuUtilitaire", GestionMenuUtilitaire);
    cvi::BindMenuCallback("GestionMenuAide", GestionMenuAide);
    cvi::BindPanelCallback("GestionTouche", GestionTouche);
    RegisterAide();
    ScopePanelParts& p = ScopeParts();
    p.MajMenuScope = MajMenuScope;
    p.ItemMenu = [](const std::string& role) { return ItemMenuScope(role.c_str()); };
    p.CocheReference = [](int oldChannel, int newChannel) {
        if (oldChannel >= 0 && oldChannel < 4)
            Check(g_items.Trace[oldChannel], false);
        if (newChannel >= 0 && newChannel < 4)
            Check(g_items.Trace[newChannel], true);
    };
    p.MenuReference = [](int channel) {
        if (channel >= 0 && channel < 4)
            GestionMenuMesure(g_items.menuBar, g_items.Trace[channel], nullptr, PanelScope());
    };
    p.MesureCurseurs = [] { GestionMenuMesure(g_items.menuBar, g_items.MeasManu, nullptr, PanelScope()); };
    p.AstuceClavier = [] {
        // The help panel's handle lives in the scope panel's table unless the program gave
        // the shared help one of its own.
        if (!Aide().FenPrinc)
            Aide().FenPrinc = S().FenPrinc;
        AstuceClavier(0, 0, cvi::EVENT_COMMIT, nullptr, 0, 0);
    };
}

} // namespace ostrana
