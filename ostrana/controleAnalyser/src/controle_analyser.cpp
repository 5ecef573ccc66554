// Panel 5: its build with the menu bar and the toolbar, the refresh from `data`, the control
// callback and the six menu handlers.
#include "ostrana/controle_analyser.h"

#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/aide.h"
#include "ostrana/dialcom.h"
#include "ostrana/echelle_vert.h"
#include "ostrana/info_syst.h"
#include "ostrana/langue.h"
#include "ostrana/menu_scope.h"
#include "ostrana/menu_scope_parts.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace ostrana {

namespace {

// These values are stored in data[ModeAppareil] and passed to ScopeMode when the Instrument menu
// leaves the analyser; kModeAna names the mode being left when the trace display is closed.
constexpr int kModeOsc = 0, kModeRec = 1, kModeAna = 2, kModeSPO = 16;
// Indexes into the FenPrinc table of panel handles, not handles themselves.
constexpr int kPanelMainWindow = 4;
constexpr int kPanelAstuce = 1;

// The position in this table is the coupling code kept in data[Couplage] and sent to the
// instrument: 0 is AC, 1 is DC, 2 is GND. Reordering the names would change what a choice means.
const char* const kCouplages[3] = {"AC", "DC", "GND"};
// Language names stay in their own language, so ChangeLangueMenuAnalyser does not relabel them.
const char* const kLangues[5] = {"English", "Fran\u00e7ais", "Deutsch", "Espa\u00f1ol", "Italiano"};
// The index is the averaging code, not the number of averages: the entry for 16 has index 3, and 3
// is what data[Moyennage] holds.
const Texts5* const kMoyennages[5] = {&itemMenuHorizMoyNone, &itemMenuHorizMoy2, &itemMenuHorizMoy4,
                                      &itemMenuHorizMoy16, &itemMenuHorizMoy64};
const Texts5* const kMsgAutoset[4] = {&MsgAutosetVerticalCH1, &MsgAutosetVerticalCH2, &MsgAutosetVerticalCH3,
                                      &MsgAutosetVerticalCH4};
// The reference list shows the caption texts without their "Ref:".
constexpr int kRefPrefix = 4;

// The toolbar: kind, text, bitmap, the menu item it runs.
struct ToolRow {
    cvi::ToolKind kind;
    const Texts5* text;
    const char* bitmap;
    // A pointer to member, because the table is constant while the item ids exist only once the
    // menu bar is built. It is resolved against g_menu when the toolbar is filled; null stands for
    // no item.
    int AnalyserMenu::*item;
};
const ToolRow kToolbar[] = {
    {cvi::ToolKind::Button, &itemMenuInstScope, "bitmap/scope.bmp", &AnalyserMenu::scope},
    {cvi::ToolKind::Button, &itemMenuInstSPO, "bitmap/spo.bmp", &AnalyserMenu::spo},
    {cvi::ToolKind::Button, &itemMenuInstRecord, "bitmap/recorder.bmp", &AnalyserMenu::recorder},
    {cvi::ToolKind::Button, &itemMenuInstAnalys, "bitmap/analyzer.bmp", &AnalyserMenu::analyser},
    {cvi::ToolKind::Separator, nullptr, "", nullptr},
    {cvi::ToolKind::Button, &itemMenuFichierImpression, "bitmap/print.bmp", &AnalyserMenu::print},
    {cvi::ToolKind::Separator, nullptr, "", nullptr},
    {cvi::ToolKind::Button, &itemMenuAide, "bitmap/help.bmp", &AnalyserMenu::help},
    {cvi::ToolKind::Separator, nullptr, "", nullptr},
};

// Ids of the current menu bar. BuildMenuBar replaces the whole structure, and Remove sets single
// ids to 0, which Check and Text then skip.
AnalyserMenu g_menu;
int g_toolbar = 0;
AnalyserPanelParts g_parts;

ScopePanelState& S() { return ScopeState(); }
// Gives 0 while the program has not set the panel table. The handle found may belong to a panel
// that is gone, so MAJ_controleAnalyser also tests PanelExists.
int Panel() { return S().FenPrinc ? S().FenPrinc[kAnalyserPanel] : 0; }
// The number shown counts from 1: Caption("CH", 0) gives "CH1".
std::string Caption(const char* base, int n) { return base + std::to_string(n + 1); }
void Dim(int panel, int control, bool on) { cvi::SetCtrlAttribute(panel, control, cvi::ATTR_DIMMED, on ? 1 : 0); }
void Visible(int panel, int control, bool on) { cvi::SetCtrlAttribute(panel, control, cvi::ATTR_VISIBLE, on ? 1 : 0); }
void ReadOnly(int panel, int control) { cvi::SetCtrlAttribute(panel, control, cvi::ATTR_INDICATOR, 1); }
void Check(int item, bool on)
{
    if (g_menu.bar && item)
        cvi::SetMenuBarAttribute(g_menu.bar, item, cvi::ATTR_CHECKED, on ? 1 : 0);
}
// The id is taken by reference so that the caller's field becomes 0. The refresh asks for the same
// removals on each run, and from the second run on this does nothing.
void Remove(int& item)
{
    if (g_menu.bar && item && cvi::MenuItemExists(g_menu.bar, item))
        cvi::DiscardMenuItem(g_menu.bar, item);
    item = 0;
}
// Reads the global LangueAppli, not the copy in the panel state, and passes it through
// LangueValide before it serves as a text index.
int Lang() { return LangueValide(LangueAppli); }

// Runs when LoadPanel loads resource 5. The headings are created empty here and get their text
// from ChangeLanguePanelCTRL_A; the coupling and reference lists are filled later by
// CreateControleAnalyser.
void BuildPanel(int panel)
{
    using cvi::CtrlKind;
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE, std::string(PanelCtrlATitle[0]));
    cvi::SetPanelAttribute(panel, cvi::ATTR_HEIGHT, 260);
    cvi::SetPanelAttribute(panel, cvi::ATTR_WIDTH, 560);
    // Rows from the top of the panel below its toolbar; the position row leaves room for its
    // unit label above it.
    constexpr int kRowVoie = 2, kRowSonde = 30, kRowSensib = 56, kRowCouplage = 82, kRowPosition = 122,
                  kRowBande = 148, kRowRef = 190; // the reference list's label below the band row
    // Column n starts at 80 + 115 * n, so the four start at 80, 195, 310 and 425. The last one
    // ends at 530, inside the panel width of 560; a wider column or step needs a wider panel.
    constexpr int kColumn = 80, kStep = 115, kWidth = 105;
    const int headings[4][2] = {{kCtrlAHeadVert, kRowVoie + 4},
                                {kCtrlAHeadSonde, kRowSonde + 4},
                                {kCtrlAHeadCouplage, kRowCouplage + 4},
                                {kCtrlAHeadPosition, kRowPosition + 4}};
    for (const auto& h : headings) {
        cvi::NewCtrl(panel, CtrlKind::TextMsg, h[0], "", h[1], 6);
        cvi::SetCtrlAttribute(panel, h[0], cvi::ATTR_WIDTH, kColumn - 10);
    }
    auto place = [panel](int control, int width) { cvi::SetCtrlAttribute(panel, control, cvi::ATTR_WIDTH, width); };
    for (int n = 0; n < 4; ++n) {
        const int x = kColumn + kStep * n;
        // The toggle (68) and the autoset button (32, starting at x + 73) share the first row and
        // together end at x + 105, the width of the controls below them.
        cvi::NewCtrl(panel, CtrlKind::Toggle, kCtrlVoie + n, Caption("CH", n), kRowVoie, x);
        place(kCtrlVoie + n, 68);
        cvi::NewCtrl(panel, CtrlKind::Command, kCtrlAutosetVoie + n, "A", kRowVoie, x + 73);
        place(kCtrlAutosetVoie + n, 32);
        cvi::NewCtrl(panel, CtrlKind::Numeric, kCtrlSonde + n, "", kRowSonde, x);
        cvi::SetCtrlAttribute(panel, kCtrlSonde + n, cvi::ATTR_MIN_VALUE, 0.001);
        cvi::SetCtrlAttribute(panel, kCtrlSonde + n, cvi::ATTR_MAX_VALUE, 1000.0);
        cvi::NewCtrl(panel, CtrlKind::Ring, kCtrlSensib + n, "", kRowSensib, x);
        cvi::NewCtrl(panel, CtrlKind::Ring, kCtrlCouplage + n, "", kRowCouplage, x);
        cvi::NewCtrl(panel, CtrlKind::Numeric, kCtrlPosition + n, "", kRowPosition, x);
        cvi::SetCtrlAttribute(panel, kCtrlPosition + n, cvi::ATTR_PRECISION, 2);
        cvi::NewCtrl(panel, CtrlKind::Ring, kCtrlBande + n, "", kRowBande, x);
        for (int c : {kCtrlSonde + n, kCtrlSensib + n, kCtrlCouplage + n, kCtrlPosition + n, kCtrlBande + n})
            place(c, kWidth);
    }
    cvi::NewCtrl(panel, CtrlKind::Ring, kCtrlARef, "Reference", kRowRef, kColumn);
    place(kCtrlARef, 140);
    // This loop has to stay after the last NewCtrl, since it installs the callback on the controls
    // that exist at this point. The text headings are left without one.
    for (int id : cvi::Controls(panel))
        if (cvi::GetCtrlKind(panel, id) != CtrlKind::TextMsg)
            cvi::InstallCtrlCallback(panel, id, "ControleAnalyser");
}

// The menu bar, built in code: items in order, each menu with its handler.
int BuildMenuBar(int panel)
{
    // The ids are gathered in a local copy and put into g_menu at the end, so a menu bar that
    // cannot be created does not leave a half-filled structure there.
    AnalyserMenu m;
    m.bar = cvi::NewMenuBar(panel);
    if (m.bar <= 0)
        return 0;
    const int b = m.bar;
    m.fichier = cvi::NewMenu(b, itemMenuFichier[0]);
    m.saveSetup = cvi::NewMenuItem(b, m.fichier, itemMenuFichierSaveCfg[0], "GestionMenuAFichier");
    m.recallSetup = cvi::NewMenuItem(b, m.fichier, itemMenuFichierRappelCfg[0], "GestionMenuAFichier");
    cvi::InsertSeparator(b, m.fichier);
    m.print = cvi::NewMenuItem(b, m.fichier, itemMenuFichierImpression[0], "GestionMenuAFichier");
    cvi::InsertSeparator(b, m.fichier);
    m.exit = cvi::NewMenuItem(b, m.fichier, itemMenuFichierQuitter[0], "GestionMenuAFichier");
    m.instrument = cvi::NewMenu(b, itemMenuInst[0]);
    m.scope = cvi::NewMenuItem(b, m.instrument, itemMenuInstScope[0], "GestionMenuAInstrument");
    m.spo = cvi::NewMenuItem(b, m.instrument, itemMenuInstSPO[0], "GestionMenuAInstrument");
    m.recorder = cvi::NewMenuItem(b, m.instrument, itemMenuInstRecord[0], "GestionMenuAInstrument");
    m.analyser = cvi::NewMenuItem(b, m.instrument, itemMenuInstAnalys[0], "GestionMenuAInstrument");
    m.vertical = cvi::NewMenu(b, itemMenuVert[0]);
    for (int n = 0; n < 4; ++n)
        m.unite[n] = cvi::NewMenuItem(b, m.vertical, itemMenuVertEchelle[n][0], "GestionMenuAVertical");
    m.horizontal = cvi::NewMenu(b, itemMenuHoriz[0]);
    for (int i = 0; i < 5; ++i)
        m.moyennage[i] = cvi::NewMenuItem(b, m.horizontal, (*kMoyennages[i])[0], "GestionMenuAHorizontal");
    m.utilitaire = cvi::NewMenu(b, itemMenuUtil[0]);
    m.reseau = cvi::NewMenuItem(b, m.utilitaire, itemMenuUtilReseau[0], "GestionMenuAUtilitaire");
    // Created with the activation text; ChangeLangueMenuAnalyser then picks the text that fits the
    // current Wi-Fi state.
    m.wifi = cvi::NewMenuItem(b, m.utilitaire, ActiverWifi[0], "GestionMenuAUtilitaire");
    // Has no handler because it just opens the submenu; the handler belongs to the language items
    // inside it.
    m.langue = cvi::NewMenuItem(b, m.utilitaire, itemMenuUtilLangue[0]);
    const int sub = cvi::NewSubMenu(b, m.langue);
    for (int k = 0; k < 5; ++k)
        m.langues[k] = cvi::NewMenuItem(b, sub, kLangues[k], "GestionMenuAUtilitaire");
    m.infos = cvi::NewMenuItem(b, m.utilitaire, itemMenuUtilInfosSysteme[0], "GestionMenuAUtilitaire");
    // The text is the same in each language, so the relabelling passes over this item.
    m.autotest = cvi::NewMenuItem(b, m.utilitaire, "Autotest", "GestionMenuAUtilitaire");
    m.firmware = cvi::NewMenuItem(b, m.utilitaire, itemMenuUtilMAJ[0], "GestionMenuAUtilitaire");
    m.aide = cvi::NewMenu(b, itemMenuAide[0]);
    m.help = cvi::NewMenuItem(b, m.aide, itemMenuAide[0], "GestionMenuAAide");
    m.about = cvi::NewMenuItem(b, m.aide, itemMenuAideAPropos[0], "GestionMenuAAide");
    g_menu = m;
    return m.bar;
}

void Text(int bar, int item, const char* text)
{
    if (bar && item)
        cvi::SetMenuBarAttribute(bar, item, cvi::ATTR_ITEM_NAME, std::string(text));
}

// The folder part of a chosen path (up to its last separator).
std::string Folder(const std::string& path)
{
    // Both separators are accepted: "D:\setups\a.CFG" gives "D:\setups". A bare file name gives an
    // empty string.
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

// Called from Action, which already holds the link. The channel is switched on and its
// recalled-memory flag cleared before the autoset starts, and the panel is refreshed whether or
// not the autoset succeeded.
void AutosetVoie(int c)
{
    const ViSession s = S().session;
    cvi::SetWaitCursor(1);
    data[VoieActive[c]] = 1;
    ValidChx(s, c, 1);
    data[MemoireAffichee[c]] = 0;
    // A result of 0 is the failure case; the message names the channel concerned.
    if (AutosetChx(s, c) == 0)
        g_parts.Message("", Texte(*kMsgAutoset[c]));
    MAJ_controleAnalyser();
    cvi::SetWaitCursor(0);
}

void Action(int panel, int control)
{
    const ViSession s = S().session;
    auto between = [control](int first) { return control >= first && control < first + 4; };
    DialComHold hold;
    if (between(kCtrlVoie)) {
        const int c = control - kCtrlVoie;
        data[VoieActive[c]] = CtrlValueInt(panel, control) != 0 ? 1 : 0;
        cvi::SetCtrlVal(panel, control, data[VoieActive[c]] ? 1 : 0);
        ValidChx(s, c, data[VoieActive[c]]);
    } else if (between(kCtrlSonde)) {
        const int c = control - kCtrlSonde;
        const double v = CtrlValue(panel, control);
        data[Sonde[c]] = static_cast<float>(v);
        SondeVx(s, c, v);
        const double k = data[Sonde[c]];
        const double f = 100 * k - std::trunc(100 * k + 0.1);
        cvi::SetCtrlAttribute(panel, control, cvi::ATTR_PRECISION, std::fabs(f) > 1e-9 ? 5 : 2);
        cvi::SetCtrlVal(panel, control, k);
        MAJ_controleAnalyser();
    } else if (between(kCtrlSensib)) {
        const int c = control - kCtrlSensib;
        const int v = CtrlValueInt(panel, control);
        data[Sensibilite[c]] = static_cast<std::uint16_t>(v);
        SensibAffVx(s, c, v);
        MAJ_controleAnalyser();
    } else if (between(kCtrlCouplage)) {
        const int c = control - kCtrlCouplage;
        const int v = CtrlValueInt(panel, control);
        data[Couplage[c]] = static_cast<std::uint16_t>(v);
        CouplChx(s, c, v);
        MAJ_controleAnalyser();
    } else if (between(kCtrlPosition)) {
        MajDecadrageVoie(CtrlValue(panel, control), control - kCtrlPosition, 0);
        MajValDecadrage(panel, control - kCtrlPosition);  // the position held
    } else if (between(kCtrlBande)) {
        const int c = control - kCtrlBande;
        const int v = CtrlValueInt(panel, control);
        data[LimiteBande[c]] = v;
        BwLimitChx(s, c, v);
        MAJ_controleAnalyser();
    } else if (between(kCtrlAutosetVoie)) {
        AutosetVoie(control - kCtrlAutosetVoie);
    } else if (control == kCtrlARef) {
        const int rank = CtrlValueInt(panel, control);
        data[Harmonique] = static_cast<std::uint16_t>(rank);
        RangHarmonique(s, rank);
    }
}

} // namespace

const AnalyserMenu& MenuAnalyser() { return g_menu; }
int ToolbarAnalyser() { return g_toolbar; }
AnalyserPanelParts& AnalyserParts() { return g_parts; }

// The defaults are prepared in a local structure and replace g_parts in one assignment. They look
// up MenuParts(), the panel state and the menu ids when they are called, so changes made after the
// reset still take effect.
void ResetAnalyserParts()
{
    AnalyserPanelParts p;
    p.MajPanel = [](int panel, int rebuild) { MenuParts().MajPanel(panel, rebuild); };
    p.FermerAffichageTrace = [](int mode) { MenuParts().FermerAffichageTrace(mode); };
    // The panels the scope menus open, with the same settings.
    p.CreatePanelPrint = [] { MenuParts().CreatePanelPrint(0); };
    p.CreatePanelNet = [] { MenuParts().CreatePanelNet(); };
    p.CreatePanelMAJ = [] { MenuParts().CreatePanelMAJ(); };
    p.Wifi = [] { MenuWifi(g_menu.bar, g_menu.wifi); };
    p.Autotest = [] { MenuAutotest(); };
    p.InfosSysteme = [] {
        // The system-information panel takes its session and panel table from these hooks, so they
        // are set before it is created.
        InfoSystHooks().session = S().session;
        InfoSystHooks().FenPrinc = S().FenPrinc;
        if (const int syst = CreatePanelSyst(); syst > 0) {
            cvi::PlacePanelBesideShown(syst);
            cvi::InstallPopup(syst);
        }
    };
    p.Aide = [] { OuvrirAide(MenuParts().DossierDonnees); };
    p.APropos = [] { MenuParts().APropos(); };
    // The exit is the main window's close (the exit question).
    p.Quitter = [] {
        // Nothing happens when the table is unset or the main window is gone; otherwise its own
        // close callback decides what follows.
        const int main = S().FenPrinc ? S().FenPrinc[kPanelMainWindow] : 0;
        if (main > 0 && cvi::PanelExists(main))
            cvi::CallPanelCallback(main, cvi::EVENT_CLOSE);
    };
    p.UniteVerticale = [](int n) {
        // The hooks are filled again at each opening, so that the unit panel works with the
        // current session and refreshes the analyser's columns.
        EchelleVertParts& h = EchelleVertHooks();
        h.session = S().session;
        h.FenPrinc = S().FenPrinc;
        h.UniteMath = [](int c) { return S().dataTrace[c].Unite; };
        // Panel() is evaluated when the refresh is asked for, so a panel rebuilt in the meantime
        // is found under its new handle.
        h.RafraichirVoie = [](int c) {
            MajParametresVoies(Panel());
            MajValDecadrage(Panel(), c);
        };
        // The analyser panel has no trigger level and no cursor controls, so these two refreshes
        // are empty functions.
        h.RafraichirNiveauTrigger = [] {};
        h.AffichageCurseurs = [] {};
        if (const int unit = CreatePanelEchelleVert(n); unit > 0) {
            cvi::PlacePanelBesideShown(unit);
            cvi::InstallPopup(unit);
        }
    };
    p.ChangementLangue = [](int k) {
        // The language change gets the ids of this menu bar so that it can work on the analyser's
        // own language items.
        MenuLangue menu;
        menu.menuBar = g_menu.bar;
        for (int i = 0; i < kNombreLangues; ++i)
            menu.items[i] = g_menu.langues[i];
        ChangementLangue(k, menu, MenuParts().DossierProgramme, MenuParts().DossierDonnees, [] {
            // The panel state keeps its own copy of the language; it is brought in line before the
            // main window is rebuilt.
            S().LangueAppli = LangueAppli;
            g_parts.MajPanel(Panel(), 1);
        });
    };
    // The scope menus' set-up folder.
    p.DossierSetup = [] {
        const ScopeMenuParts& m = MenuParts();
        // The buffer belongs to the program and has a fixed size. strnlen stops at TailleRep, so
        // text that fills it without a closing zero is not read past its end.
        return m.RepSetup ? std::string(m.RepSetup, strnlen(m.RepSetup, m.TailleRep)) : std::string();
    };
    p.ChoisirDossierSetup = [](const std::string& folder) {
        const ScopeMenuParts& m = MenuParts();
        if (!m.RepSetup || m.TailleRep == 0)
            return;
        // A folder that is too long is cut to leave room for the closing zero: with TailleRep =
        // 260, a folder of 300 characters keeps 259. The test above for a size of 0 keeps the
        // subtraction from wrapping round.
        const std::size_t n = std::min(folder.size(), m.TailleRep - 1);
        std::memcpy(m.RepSetup, folder.data(), n);
        m.RepSetup[n] = 0;
    };
    p.Message = [](const std::string& title, const std::string& text) { cvi::MessagePopup(title, text); };
    g_parts = p;
}

namespace {
// Fills g_parts during static initialisation. It must stay below g_parts in this source, since
// objects of one source are initialised in order. Parts replaced later are kept, because
// RegisterAnalyserPanel does not reset them.
const bool g_partsReady = (ResetAnalyserParts(), true);
}

// Has to run before the panel is loaded. The names bound here must match the strings used in
// BuildPanel and BuildMenuBar letter for letter, as they are the link between a control or item
// and its handler.
void RegisterAnalyserPanel()
{
    (void)g_partsReady;
    cvi::RegisterPanelResource(kAnalyserPanel, BuildPanel);
    cvi::BindCtrlCallback("ControleAnalyser", ControleAnalyser);
    cvi::BindMenuCallback("GestionMenuAFichier", GestionMenuAFichier);
    cvi::BindMenuCallback("GestionMenuAInstrument", GestionMenuAInstrument);
    cvi::BindMenuCallback("GestionMenuAVertical", GestionMenuAVertical);
    cvi::BindMenuCallback("GestionMenuAHorizontal", GestionMenuAHorizontal);
    cvi::BindMenuCallback("GestionMenuAUtilitaire", GestionMenuAUtilitaire);
    cvi::BindMenuCallback("GestionMenuAAide", GestionMenuAAide);
}

void ChangeLanguePanelCTRL_A(int panel)
{
    // The title is the main window's, which holds the panel.
    if (const int main = S().FenPrinc ? S().FenPrinc[kPanelMainWindow] : 0; main > 0)
        cvi::SetPanelAttribute(main, cvi::ATTR_TITLE, "- " + S().NomDuScope + " - " + Texte(PanelCtrlATitle));
    cvi::SetCtrlVal(panel, kCtrlAHeadVert, std::string(Texte(itemMenuVert)));
    cvi::SetCtrlVal(panel, kCtrlAHeadSonde, std::string(Texte(CtrlLabelSonde)));
    cvi::SetCtrlVal(panel, kCtrlAHeadCouplage, std::string(Texte(CtrlLabelCouplage)));
    cvi::SetCtrlVal(panel, kCtrlAHeadPosition, std::string(Texte(CtrlLabelPosition)));
    cvi::SetCtrlAttribute(panel, kCtrlARef, cvi::ATTR_LABEL_TEXT, std::string(Texte(itemMenuMeasRef)));
    for (int n = 0; n < 4; ++n)
        cvi::SetCtrlAttribute(panel, kCtrlAutosetVoie + n, cvi::ATTR_TOOLTIP, std::string(Texte(AutosetVertical)));
}

// Does nothing for a bar other than the analyser's current one. Items that were removed have id 0
// and are skipped by Text.
void ChangeLangueMenuAnalyser(int bar)
{
    const AnalyserMenu& m = g_menu;
    if (!bar || bar != m.bar)
        return;
    const int l = Lang();
    Text(bar, m.fichier, itemMenuFichier[l]);
    Text(bar, m.saveSetup, itemMenuFichierSaveCfg[l]);
    Text(bar, m.recallSetup, itemMenuFichierRappelCfg[l]);
    Text(bar, m.print, itemMenuFichierImpression[l]);
    Text(bar, m.exit, itemMenuFichierQuitter[l]);
    Text(bar, m.instrument, itemMenuInst[l]);
    Text(bar, m.scope, itemMenuInstScope[l]);
    Text(bar, m.spo, itemMenuInstSPO[l]);
    Text(bar, m.recorder, itemMenuInstRecord[l]);
    Text(bar, m.analyser, itemMenuInstAnalys[l]);
    Text(bar, m.vertical, itemMenuVert[l]);
    for (int n = 0; n < 4; ++n)
        Text(bar, m.unite[n], itemMenuVertEchelle[n][l]);
    Text(bar, m.horizontal, itemMenuHoriz[l]);
    for (int i = 0; i < 5; ++i)
        Text(bar, m.moyennage[i], (*kMoyennages[i])[l]);
    Text(bar, m.utilitaire, itemMenuUtil[l]);
    Text(bar, m.reseau, itemMenuUtilReseau[l]);
    const int* wifiOn = MenuParts().ActivWiFi;
    // The text offers the opposite of the current state: the deactivation text when the link
    // itself is Wi-Fi or the activation flag is set, the activation text otherwise. A missing flag
    // pointer counts as not set.
    Text(bar, m.wifi, (S().DialWiFi || (wifiOn && *wifiOn) ? DesactivWifi : ActiverWifi)[l]);
    Text(bar, m.langue, itemMenuUtilLangue[l]);
    Text(bar, m.infos, itemMenuUtilInfosSysteme[l]);
    Text(bar, m.firmware, itemMenuUtilMAJ[l]);
    Text(bar, m.aide, itemMenuAide[l]);
    Text(bar, m.help, itemMenuAide[l]);
    Text(bar, m.about, itemMenuAideAPropos[l]);
}

// The steps depend on their order: callbacks registered, panel loaded, handle stored, menu before
// toolbar, lists filled before the refresh selects in them. FenPrinc must already point to the
// panel table. On failure the result of LoadPanel is returned and the table is left as it was.
int CreateControleAnalyser()
{
    ScopePanelState& st = S();
    RegisterAnalyserPanel();
    cvi::SetWaitCursor(1);
    const int main = st.FenPrinc[kPanelMainWindow];
    if (main > 0) {
        cvi::SetPanelAttribute(main, cvi::ATTR_HEIGHT, kAnalyserMainHeight);
        cvi::SetPanelAttribute(main, cvi::ATTR_PLACE_HEIGHT, 0);  // no FFT rows to grow by
    }
    const int panel = cvi::LoadPanel(main, kAnalyserPanel);
    if (panel <= 0) {
        cvi::SetWaitCursor(0);
        return panel;
    }
    // MAJ_controleAnalyser finds the panel through this table, so the handle must be stored before
    // the refresh below.
    st.FenPrinc[kAnalyserPanel] = panel;
    cvi::SetPanelPos(panel, 0, 0);
    BuildMenuBar(panel);
    // Made after the menu bar because its buttons run menu items by id.
    g_toolbar = cvi::NewToolbar(panel, g_menu.bar);
    if (g_toolbar > 0) {
        // With no current folder the bitmap paths stay relative; otherwise a "/" is put between
        // the folder and "bitmap/...".
        const std::string folder = st.RepConfigCourant.empty() ? std::string() : st.RepConfigCourant + "/";
        for (const ToolRow& r : kToolbar)
            cvi::ToolbarInsertItem(g_toolbar, r.kind, r.text ? Texte(*r.text) : "",
                                   *r.bitmap ? folder + r.bitmap : std::string(), r.item ? g_menu.*r.item : 0);
        // Index into the link pictures and texts: 2 for Wi-Fi, 1 for USB, 0 for the rest. Wi-Fi is
        // tested first and wins if both flags are set.
        const int link = st.DialWiFi ? 2 : st.DialUSB ? 1 : 0;
        cvi::ToolbarInsertItem(g_toolbar, cvi::ToolKind::Picture, Texte(supportComm), folder + TypeCom[link]);
        cvi::ToolbarInsertItem(g_toolbar, cvi::ToolKind::Text, TextCom[link]);
    }
    ChangeLanguePanelCTRL_A(panel);
    ChangeLangueMenuAnalyser(g_menu.bar);
    // The item stays in the menu but cannot be chosen when the instrument has no Wi-Fi module.
    if (g_menu.bar && g_menu.wifi)
        cvi::SetMenuBarAttribute(g_menu.bar, g_menu.wifi, cvi::ATTR_DIMMED, st.ModuleWifi ? 0 : 1);
    for (int n = 0; n < 4; ++n) {
        const double k = data[Sonde[n]];
        // The same choice of 2 or 5 decimals as after an edit of the probe factor in Action; the
        // two must stay alike or the display would change on the first edit.
        const double f = 100 * k - std::trunc(100 * k + 0.1);
        cvi::SetCtrlAttribute(panel, kCtrlSonde + n, cvi::ATTR_PRECISION, std::fabs(f) > 1e-9 ? 5 : 2);
        cvi::ClearListCtrl(panel, kCtrlCouplage + n);
        for (int c = 0; c < 3; ++c)
            cvi::InsertListItem(panel, kCtrlCouplage + n, -1, kCouplages[c], c);
    }
    // A channel that shows a math function keeps its settings visible but not editable: toggle and
    // sensitivity are dimmed, position and bandwidth are also made indicators. Probe, coupling and
    // autoset are not touched here.
    for (int n = 0; n < 4; ++n)
        if (data[MathActive[n]]) {
            Dim(panel, kCtrlVoie + n, true);
            Dim(panel, kCtrlSensib + n, true);
            for (int c : {kCtrlPosition + n, kCtrlBande + n}) {
                ReadOnly(panel, c);
                Dim(panel, c, true);
            }
        }
    cvi::ClearListCtrl(panel, kCtrlARef);
    // The item value i is the harmonic rank later read by Action and selected by the refresh. The
    // pointer is moved past the prefix, so each caption has to be at least kRefPrefix characters
    // long.
    for (int i = 0; i < 31; ++i)
        cvi::InsertListItem(panel, kCtrlARef, -1, std::string(TraceAReferenceMesureHarmonique[i][Lang()] + kRefPrefix),
                            i);
    // A recalled recording is not kept in analyser mode: the live set-up goes back.
    bool recalled = false;
    // One recalled channel is enough: the flags of the four channels are then cleared together and
    // the set-up is sent once.
    for (int n = 0; n < 4; ++n)
        recalled = recalled || data[MemoireAffichee[n]] != 0;
    if (recalled) {
        for (int n = 0; n < 4; ++n)
            data[MemoireAffichee[n]] = 0;
        EnvoyerConfig(st.session);
    }
    MAJ_controleAnalyser();
    // The tips panel is closed through its own callback instead of being discarded here, so that
    // its close handling runs.
    if (const int tips = st.FenPrinc[kPanelAstuce]; tips > 0 && cvi::PanelExists(tips))
        cvi::CallPanelCallback(tips, cvi::EVENT_CLOSE);
    cvi::SetWaitCursor(0);
    cvi::DisplayPanel(panel);
    return panel;
}

// Can be called at any time: without a panel it returns at once. It does not send to the
// instrument itself; it brings controls and menu marks in line with the database.
void MAJ_controleAnalyser()
{
    ScopePanelState& st = S();
    const int panel = Panel();
    if (panel <= 0 || !cvi::PanelExists(panel))
        return;
    MajParametresVoies(panel);
    const bool two = st.Appareil2Voies != 0;
    // Comes after the column refresh so that the dimming of channels 3 and 4 has the last word on
    // a two-channel instrument.
    if (two)
        for (int n = 2; n < 4; ++n) {
            Dim(panel, kCtrlVoie + n, true);
            Dim(panel, kCtrlSensib + n, true);
            ReadOnly(panel, kCtrlPosition + n);
            Dim(panel, kCtrlPosition + n, true);
        }
    for (int n = 2; n < 4; ++n)
        Visible(panel, kCtrlAutosetVoie + n, !two);
    cvi::SetCtrlVal(panel, kCtrlARef, static_cast<int>(data[Harmonique]));
    Check(g_menu.scope, false);
    Check(g_menu.recorder, false);
    Check(g_menu.analyser, true);
    if (two) {
        // Removal lasts as long as this menu bar; the items return only when a new bar is built.
        Remove(g_menu.unite[2]);
        Remove(g_menu.unite[3]);
    }
    // The marks are cleared first because just one may stand. A stored code outside 0 to 4 leaves
    // the five items unmarked.
    for (int i = 0; i < 5; ++i)
        Check(g_menu.moyennage[i], false);
    const int m = data[Moyennage];
    if (m >= 0 && m < 5)
        Check(g_menu.moyennage[m], true);
    if (st.OptionIP)
        Remove(g_menu.reseau);
    for (int k = 0; k < 5; ++k)
        Check(g_menu.langues[k], k == Lang());
}

int ControleAnalyser(int panel, int control, int event, void*, int, int)
{
    if (event == cvi::EVENT_COMMIT)
        Action(panel, control);
    // Runs after Action and for other events as well as commits, so a hook that cares about the
    // event cannot tell it from these arguments.
    if (g_apresCallback)
        g_apresCallback(panel, control);
    return 0;
}

void GestionMenuAFichier(int, int item, void*, int panel)
{
    const AnalyserMenu& m = g_menu;
    ScopePanelState& st = S();
    // Print and exit return before the link is held, so the lock is not kept by this handler while
    // their panels or questions are open.
    if (item == m.print) {
        g_parts.CreatePanelPrint();
        return;
    }
    if (item == m.exit) {
        g_parts.Quitter();
        return;
    }
    DialComHold hold;
    if (item == m.saveSetup) {
        cvi::FileRequest r;
        // The dialog starts in the remembered folder, and a chosen file makes its own folder the
        // next starting point. A cancelled dialog changes nothing.
        r.folder = g_parts.DossierSetup();
        r.filter = "*.CFG";
        r.mode = cvi::FILE_SAVE;
        std::string path;
        if (cvi::FileSelectPopup(r, path) > 0) {
            SauveConfigScope(path);
            g_parts.ChoisirDossierSetup(Folder(path));
        }
    } else if (item == m.recallSetup) {
        cvi::FileRequest r;
        r.folder = g_parts.DossierSetup();
        r.filter = "*.CFG";
        r.mode = cvi::FILE_LOAD;
        std::string path;
        if (cvi::FileSelectPopup(r, path) > 0) {
            cvi::SetWaitCursor(1);
            // Only a result of 1 sends the set-up to the instrument and rebuilds the window, in
            // that order. The folder is remembered even when loading failed.
            if (ChargeConfigScope(path, 0) == 1) {
                EnvoyerConfig(st.session);
                g_parts.MajPanel(panel, 1);
            }
            g_parts.ChoisirDossierSetup(Folder(path));
            cvi::SetWaitCursor(0);
        }
    }
}

void GestionMenuAInstrument(int, int item, void*, int panel)
{
    const AnalyserMenu& m = g_menu;
    // Stays at -1 for the Analyser item and for an unknown id, which leaves the mode untouched.
    int mode = -1;
    if (item == m.scope)
        mode = kModeOsc;
    else if (item == m.spo)
        mode = kModeSPO;
    else if (item == m.recorder)
        mode = kModeRec;
    if (mode < 0)
        return;  // Analyser: already there
    cvi::SetWaitCursor(1);
    // The trace display is closed under the mode being left, before the database takes the new
    // one. The rebuild further down reads the mode from the database, so it must come after that
    // write.
    g_parts.FermerAffichageTrace(kModeAna);
    data[ModeAppareil] = static_cast<std::uint16_t>(mode);
    {
        // The inner block limits the hold to the mode command and the rebuild; the link is
        // released before the cursor is restored.
        DialComHold hold;
        ScopeMode(S().session, mode);
        g_parts.MajPanel(panel, 1);
    }
    cvi::SetWaitCursor(0);
}

void GestionMenuAVertical(int, int item, void*, int)
{
    // The test for a non-zero item matters because removed channel items are kept as 0 and would
    // otherwise match an id of 0.
    for (int n = 0; n < 4; ++n)
        if (item && item == g_menu.unite[n])
            g_parts.UniteVerticale(n);
}

void GestionMenuAHorizontal(int, int item, void*, int)
{
    for (int i = 0; i < 5; ++i) {
        if (item != g_menu.moyennage[i])
            continue;
        // The range test protects the index into the five items, as the stored code may come from
        // a loaded set-up.
        const int old = data[Moyennage];
        if (old >= 0 && old < 5)
            Check(g_menu.moyennage[old], false);
        Check(item, true);
        data[Moyennage] = static_cast<std::uint16_t>(i);
        DialComHold hold;
        // Sends the code, not the count: choosing 16 averages sends 3.
        MoyennageAcquisition(S().session, i);
        return;
    }
}

void GestionMenuAUtilitaire(int, int item, void*, int)
{
    const AnalyserMenu& m = g_menu;
    // Removed items, such as the network item, have id 0; without this test an id of 0 would be
    // taken for one of them.
    if (!item)
        return;
    if (item == m.reseau)
        g_parts.CreatePanelNet();
    else if (item == m.wifi)
        g_parts.Wifi();
    else if (item == m.autotest)
        g_parts.Autotest();
    else if (item == m.infos)
        g_parts.InfosSysteme();
    else if (item == m.firmware)
        g_parts.CreatePanelMAJ();
    else
        for (int k = 0; k < 5; ++k)
            if (item == m.langues[k])
                g_parts.ChangementLangue(k);
}

void GestionMenuAAide(int, int item, void*, int)
{
    if (item && item == g_menu.help)
        g_parts.Aide();
    else if (item && item == g_menu.about)
        g_parts.APropos();
}

} // namespace ostrana
