// Panel 6: its build with the toolbar and menu bar, its refresh from `data`, the trigger
// levels, the control callback and the eight menus.
#include "ostrana/controle_recorder.h"

#include "ostrana/calendar.h"
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "ostrana/langue_textes.h"
#include "ostrana/menu_scope.h"
#include "ostrana/menu_scope_parts.h"
#include "ostrana/trace.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_r.h"
#include "platform/cvi_format.h"
#include "platform/ansi.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_time.h"

#include <cmath>
#include <cstring>
#include <string>

namespace ostrana {

// The first three entries carry their unit. The others are bare numbers that
// TexteDureeEnregistrement completes in the language: minutes for 3 to 6, hours for 7 to 9, days
// for 10 and 11.
const char* const BdtRec[12] = {"2 s", "10 s", "30 s", "1", "10", "30", "60", "12", "24", "48", "7", "31"};
// Each entry is the recording time of the same index divided by 50000: 2 s gives 40 \xB5s, and 31
// days, 2678400 s, give 53.57 s. The micro sign is a single byte, so the texts go through
// TexteAffiche before they are shown.
const char* const IntervBdtRec[12] = {"40 \xB5s", "200 \xB5s", "600 \xB5s", "1.20 ms", "12 ms",   "36 ms",
                                      "72 ms",    "864 ms",   "1.728 s",  "3.456 s", "12.10 s", "53.57 s"};
// The odd spacing is the instrument's: the list rebuilds minutes and hours around it.
const char* const IntervBdtRec100Def[12] = {"4 ms",  "20 ms",  "60 ms",   "120 ms",  "1.20 s",  "3.6 s",
                                            "7.2 s", " 1 26 s", " 2 52 s", " 5 45 s", "20  9 s", "1 29 16 s"};

namespace {

// The codes stored in data[ModeAppareil] and sent by ScopeMode. The ones used for panels below are
// indexes into the FenPrinc table, not resource handles.
constexpr int kModeScope = 0, kModeRecorder = 1, kModeAnalyser = 2, kModeSpo = 16;
constexpr int kPanelMain = 4;
constexpr int kPanelAstuce = 1;
constexpr double kWaitChannelOff = 0.5;
constexpr double kWaitStopBeforeSave = 1.0;
constexpr double kWaitStopBeforeCapture = 1.5;

// Both tables are indexed by the link number worked out in CreateControleRecorder: 2 for Wi-Fi, 1
// for USB, 0 when neither flag is set. Their order has to stay the same.
const char* const kTextCom[3] = {"Ethernet", "USB", "WiFi"};
const char* const kTypeCom[3] = {"bitmap/Ethernet.bmp", "bitmap/USB.bmp", "bitmap/Wifi.bmp"};
// The position is the code kept in data[TypeTriggerRec] and sent to the instrument, so the order
// must not change. The last one, 4, is kTypeTrigExterieur, the type that opens level 2.
const Texts5* const kTypesTrigRec[5] = {&itemRecorderPasDeclenchement, &itemRecorderDeclenchementInf,
                                        &itemRecorderDeclenchementSup, &itemRecorderDeclenchementInfSup,
                                        &itemRecorderDeclenchementExt};
const char* const kMeasRef[4] = {"Meas : CH1", "Meas : CH2", "Meas : CH3", "Meas : CH4"};

RecorderPanelState g_state;
ScopePanelState& S() { return ScopeState(); }
RecorderPanelState& R() { return g_state; }
RecorderPanelParts& P() { return RecorderParts(); }
TraceRParts& W() { return GetTraceRParts(); }
// An unknown language falls back to 0, because the text tables hold five entries and are indexed
// with this result.
int Lang() { return LangueAppli >= 0 && LangueAppli < 5 ? LangueAppli : 0; }
// Gives 0 when there is no panel table. Callers take 0 as "not open" and skip their work.
int Fen(int n) { return S().FenPrinc ? S().FenPrinc[n] : 0; }
int Panel() { return Fen(kRecorderPanel); }
int Bar() { return R().CtrlRMenuBar; }
std::string T(const Texts5& t) { return Texte(t); }

void Visible(int panel, int control, bool on) { cvi::SetCtrlAttribute(panel, control, cvi::ATTR_VISIBLE, on ? 1 : 0); }
void Dim(int panel, int control, bool on) { cvi::SetCtrlAttribute(panel, control, cvi::ATTR_DIMMED, on ? 1 : 0); }
void ReadOnly(int panel, int control, bool on) { cvi::SetCtrlAttribute(panel, control, cvi::ATTR_INDICATOR, on ? 1 : 0); }
// Items are 0 while the bar is not built, and those are passed over, so a refresh may run without
// a menu bar.
void Check(int item, bool on)
{
    if (Bar() > 0 && item > 0)
        cvi::SetMenuBarAttribute(Bar(), item, cvi::ATTR_CHECKED, on ? 1 : 0);
}
void DimItem(int item, bool on)
{
    if (Bar() > 0 && item > 0)
        cvi::SetMenuBarAttribute(Bar(), item, cvi::ATTR_DIMMED, on ? 1 : 0);
}

// The link lock of the user-interface thread around one group of exchanges.
struct Lock {
    Lock() { TakeDialCom(); }
    ~Lock() { Release(); }
    // Before a rebuild of the main window: its display's stop and start take the link
    // themselves, and a lock released later could be the new refresh task's.
    void Release()
    {
        // The flag makes a second call harmless: after an early Release, the destructor does not
        // give back a lock that someone else may hold by then.
        if (held)
            ReleaseDialCom();
        held = false;
    }
    // A copy would release the link a second time, so copying is ruled out.
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    bool held = true;
};

// The handle lives in the scope panel's state and is shared with it; the latest build sets it.
int Toolbar() { return S().gToolbar; }
// The reference list is the toolbar's eighth item.
constexpr int kToolbarReference = 8;

// Recorder files need the Ethernet link: the link kind decides, not a flag that every
// link sets.
bool EthernetOnly()
{
    if (!S().DialUSB && !S().DialWiFi)
        return true;
    cvi::MessagePopup(T(MsgAttention), T(MsgCmdePossibleAvecEthernet));
    return false;
}

// Stops a running acquisition, notes the stop in data and waits. If it is already stopped, nothing
// is sent and there is no wait. The caller holds the link, as RunStop talks to the instrument.
void StopBefore(double wait)
{
    if (data[ArretAcquisition] != 1) {
        RunStop(S().session, 1);
        data[ArretAcquisition] = 1;
        cvi::Delay(wait);
    }
}

// Accepts both kinds of separator: "C:/rec/a.REC" gives "C:/rec". A bare file name gives an empty
// folder.
std::string FolderOf(const std::string& path)
{
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

// Hands the trace window a size event, so that it places its parts again as after a resize.
// Nothing happens while the window is not open.
void Relayout()
{
    if (const int p = Fen(kPanelTraceR))
        AjustTraceR(p, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);
}

// The toolbar's reference list: one entry a channel that is on.
void FillReferenceList()
{
    if (Toolbar() <= 0)
        return;
    const int tp = cvi::ToolbarPanel(Toolbar());
    cvi::ClearListCtrl(tp, kToolbarReference);
    // The entry's value is the channel and not its place in the list. With CH1 and CH3 on, the two
    // entries carry 0 and 2, so a selection by value still finds the right channel.
    for (int n = 0; n < 4; ++n)
        if (data[VoieActive[n]])
            cvi::InsertListItem(tp, kToolbarReference, -1, kMeasRef[n], n);
    int count = 0;
    cvi::GetNumListItems(tp, kToolbarReference, count);
    // With no channel on, the list is empty and there is no value to select.
    if (count > 0)
        cvi::SetCtrlVal(tp, kToolbarReference, int(data[VoieReference]));
}

// The Measure menu's trace item n (DialCom held by the caller).
void ChoisirReference(int n)
{
    // Marks one item of the four, then tells the instrument, stores the choice and redraws. The
    // store has to precede the list and cursor updates: FillReferenceList selects the entry from
    // data[VoieReference].
    RecorderMenus& m = R().menus;
    for (int k = 0; k < 4; ++k)
        Check(m.trace[k], k == n);
    MesureReferenceChx(S().session, n);
    data[VoieReference] = std::uint16_t(n);
    W().AffichageCurseursR();
    FillReferenceList();
    if (P().ZoomROuvert())
        P().AffichageCurseursZR();
    if (P().MesuresOuvertes())
        P().TitreMesures(n);
}

// The button has already changed when this runs, so its value is the state the user asks for. A
// refused change therefore has to put the button back. An accepted one is stored, sent and
// followed by a full refresh.
void ActionVoie(int panel, int n)
{
    const int wanted = CtrlValueInt(panel, kRecVoie + n);
    // A recalled trace stays on: the button is pressed again and nothing is stored or sent.
    if (data[MemoireAffichee[n]]) {
        cvi::SetCtrlVal(panel, kRecVoie + n, 1);
        return;
    }
    // On a two-channel instrument, columns 3 and 4 can only show a math function. Without one, the
    // button returns to the stored state and the editor opens in its place.
    if (S().Appareil2Voies && n >= 2 && wanted && !data[MathActive[n]]) {
        cvi::SetCtrlVal(panel, kRecVoie + n, data[VoieActive[n]] ? 1 : 0);
        P().EditeurMath(n);
        return;
    }
    data[VoieActive[n]] = wanted ? 1 : 0;
    cvi::SetCtrlVal(panel, kRecVoie + n, wanted ? 1 : 0);
    {
        Lock lock;
        ValidChx(S().session, n, wanted ? 1 : 0);
        MAJ_controleRecorder();
        // Switching a channel can move the measurement reference. It is read again after the
        // change, and if it differs from the stored one, the menu, list and cursors follow it.
        const int r = GetMesureReference();
        if (r != data[VoieReference])
            ChoisirReference(r);
    }
    W().AffichageCurseursR();
}

// Toggles on the stored stop flag. When stopped, the faults on screen are cleared and reset before
// the start, so the new run begins with an empty list; when running, it just sends the stop.
void ActionRunStop()
{
    Lock lock;
    if (data[ArretAcquisition] != 0) {
        if (data[CaptureDefauts] != 0)
            W().EffacerDefauts();
        ResetDefauts();
        // The first start after a build goes through the fault capture command, which gives the
        // instrument the capture kind in force. Later starts are plain run commands.
        if (R().premierRun)
            ModeCaptureDefauts(S().session, Recorder_Default_Capture);
        else
            RunStop(S().session, 0);
        R().premierRun = 0;
        StopRefresh = 0;
    } else {
        RunStop(S().session, 1);
    }
}

// Goes back from a recalled recording to the live set-up. The recalled flags are cleared first,
// because the refresh reads them to decide whether lists are locked and whether levels come from
// the recording or from data.
void ActionMemOff()
{
    cvi::SetWaitCursor(1);
    for (int n = 0; n < 4; ++n)
        data[MemoireAffichee[n]] = 0;
    // A zero first character makes the recalled file name an empty string.
    data[NomFichierRappele][0] = 0;
    {
        Lock lock;
        EnvoyerConfig(S().session);
        MAJ_controleRecorder();
        Relayout();
        if (data[CaptureDefauts] != 0)
            W().EffacerDefauts();
    }
    cvi::SetWaitCursor(0);
}

// Stops the acquisition if it runs, reads the samples and shows them in the zoom window, reloading
// it if it is open and creating it if not. The waiting message is up before the link is asked for.
// The Excel menu item calls this too, before its export.
void ActionCapture()
{
    cvi::SetWaitCursor(1);
    if (GetTraceEnvironment().windows)
        GetTraceEnvironment().windows->AfficherMessage(kRecorderPanel, T(MsgAttente), T(MsgChargementEchantillons));
    Lock lock;
    // The wait applies just to an acquisition that was still running; one already stopped is read
    // at once.
    if (data[ArretAcquisition] == 0) {
        RunStop(S().session, 1);
        cvi::Delay(kWaitStopBeforeCapture);
    }
    const int result = P().LectureSignauxZoomR();
    // The message goes away before the result is known to be good or bad, so it does not stay
    // behind an error popup.
    if (GetTraceEnvironment().windows)
        GetTraceEnvironment().windows->EffacerMessage();
    if (result == -1)
        cvi::MessagePopup(T(MsgAttention), T(MsgErreurLectureEchant));
    else if (P().ZoomROuvert())
        P().ReloadPanelZoomR();
    else
        P().CreatePanelZoomR();
    cvi::SetWaitCursor(0);
}

void Action(int panel, int control)
{
    if (control >= kRecVoie && control < kRecVoie + 4) {
        ActionVoie(panel, control - kRecVoie);
    } else if (control >= kRecSonde && control < kRecSonde + 4) {
        const int n = control - kRecSonde;
        data[Sonde[n]] = float(CtrlValue(panel, control));
        Lock lock;
        SondeVx(S().session, n, data[Sonde[n]]);
        MAJ_controleRecorder();
        W().ValeurCurseursR();
    } else if (control >= kRecSensib && control < kRecSensib + 4) {
        const int n = control - kRecSensib;
        data[Sensibilite[n]] = std::uint16_t(CtrlValueInt(panel, control));
        Lock lock;
        SensibAffVx(S().session, n, data[Sensibilite[n]]);
        MAJ_controleRecorder();
        W().ValeurCurseursR();
    } else if (control >= kRecPosition && control < kRecPosition + 4) {
        Lock lock;
        MajDecadrageVoie(CtrlValue(panel, control), control - kRecPosition, 0);
        MajValDecadrage(panel, control - kRecPosition);  // the position held
    } else if (control >= kRecBande && control < kRecBande + 4) {
        const int n = control - kRecBande;
        data[LimiteBande[n]] = CtrlValueInt(panel, control);
        Lock lock;
        BwLimitChx(S().session, n, data[LimiteBande[n]]);
        MAJ_controleRecorder();
    } else if ((control >= kRecNiveau1 && control < kRecNiveau1 + 4) ||
               (control >= kRecNiveau2 && control < kRecNiveau2 + 4)) {
        const bool second = control >= kRecNiveau2;
        Lock lock;
        MajTrigLevelVoieRec(second ? 1 : 0, CtrlValue(panel, control), control - (second ? kRecNiveau2 : kRecNiveau1));
        MajValNiveaux(control - (second ? kRecNiveau2 : kRecNiveau1));  // the levels held
        ResetDefauts();
        W().AfficheRepereR();
    } else if (control >= kRecTypeTrig && control < kRecTypeTrig + 4) {
        const int n = control - kRecTypeTrig;
        const int type = CtrlValueInt(panel, control);
        data[TypeTriggerRec[n]] = std::uint16_t(type);
        Dim(panel, kRecNiveau2 + n, type != kTypeTrigExterieur);
        Lock lock;
        TrigTypeChx(S().session, n, type);
        ResetDefauts();
        W().AfficheRepereR();
    } else if (control == kRecDuree || control == kRecIntervalle) {
        const int index = CtrlValueInt(panel, control);
        cvi::SetCtrlVal(panel, kRecDuree, index);
        cvi::SetCtrlVal(panel, kRecIntervalle, index);
        data[IndexDureeEnregistrement] = std::uint16_t(index);
        Lock lock;
        DureeEnregistrement(S().session, index);
    } else if (control == kRecRunStop) {
        ActionRunStop();
    } else if (control == kRecMemOff) {
        ActionMemOff();
    } else if (control == kRecCapture) {
        ActionCapture();
    } else if (control == kRecDepartDiffere) {
        P().DepartDiffere();
    }
}

// A choice in the toolbar list runs the handler of the matching Measure menu item, so both ways
// share one path, the link lock included. The value read is the channel, as FillReferenceList
// stored it.
int RefCallbackR(int panel, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT || control != kToolbarReference)
        return 0;
    const int n = CtrlValueInt(panel, control);
    if (n >= 0 && n < 4 && Bar() > 0)
        GestionMenuRecMesure(Bar(), R().menus.trace[n], nullptr, Panel());
    return 0;
}

// --- the panel's controls ----------------------------------------------------------------------

// The recorder panel: its menu bar and toolbar, then the rows down to the trigger types.
constexpr int kRecorderPanelHeight = 420;

// Creates the controls of panel 6 when the panel is loaded. Rings are empty and many labels blank
// at this point: CreateControleRecorder, the language function and the refresh fill them in.
void BuildPanel(int panel)
{
    using cvi::CtrlKind;
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE, std::string("Recorder"));
    cvi::SetPanelAttribute(panel, cvi::ATTR_HEIGHT, kRecorderPanelHeight);
    cvi::SetPanelAttribute(panel, cvi::ATTR_WIDTH, 1000);
    // Each row leaves room for the label it shows above it (kLabel: the probe, coupling,
    // position, level and type rows, whose labels are set by language or unit), the columns
    // room for the widest entry of the trigger type list ("No triggering": its width, the pixel
    // the ring's field starts its text in, and a little spare).
    constexpr int kLabel = 17, kRow = 25, kColumn = 110, kWidth = 108;
    // Each row is worked out from the one above, so a change near the top moves all the rest. With
    // these values the probe row is at 72, level 1 at 265, level 2 at 307 and the type row at 349,
    // within the panel's height of 420.
    const int rowVoie = 30, rowSonde = rowVoie + kRow + kLabel, rowSensib = rowSonde + kRow,
              rowCouplage = rowSensib + kRow + kLabel, rowPosition = rowCouplage + kRow + kLabel,
              rowBande = rowPosition + kRow, rowTitreDecl = rowBande + kRow,
              rowNiveau1 = rowTitreDecl + kLabel + kLabel, rowNiveau2 = rowNiveau1 + kRow + kLabel,
              rowType = rowNiveau2 + kRow + kLabel;
    for (int n = 0; n < 4; ++n) {
        const int x = 10 + kColumn * n;
        cvi::NewCtrl(panel, CtrlKind::Toggle, kRecVoie + n, "CH" + std::to_string(n + 1), rowVoie, x);
        cvi::NewCtrl(panel, CtrlKind::Numeric, kRecSonde + n, "Probe", rowSonde, x);
        // The lower bound keeps the probe factor above zero. It multiplies the scale, by which the
        // trigger level code is divided.
        cvi::SetCtrlAttribute(panel, kRecSonde + n, cvi::ATTR_MIN_VALUE, 0.001);
        cvi::SetCtrlAttribute(panel, kRecSonde + n, cvi::ATTR_MAX_VALUE, 1000.0);
        cvi::NewCtrl(panel, CtrlKind::Ring, kRecSensib + n, "", rowSensib, x);
        cvi::NewCtrl(panel, CtrlKind::Ring, kRecCouplage + n, "", rowCouplage, x);
        cvi::NewCtrl(panel, CtrlKind::Numeric, kRecPosition + n, "", rowPosition, x);
        cvi::SetCtrlAttribute(panel, kRecPosition + n, cvi::ATTR_PRECISION, 2);
        cvi::NewCtrl(panel, CtrlKind::Ring, kRecBande + n, "", rowBande, x);
        cvi::NewCtrl(panel, CtrlKind::Numeric, kRecNiveau1 + n, "Level1", rowNiveau1, x);
        cvi::NewCtrl(panel, CtrlKind::Numeric, kRecNiveau2 + n, "Level2", rowNiveau2, x);
        cvi::SetCtrlAttribute(panel, kRecNiveau1 + n, cvi::ATTR_PRECISION, 3);
        cvi::SetCtrlAttribute(panel, kRecNiveau2 + n, cvi::ATTR_PRECISION, 3);
        cvi::NewCtrl(panel, CtrlKind::Ring, kRecTypeTrig + n, "Type", rowType, x);
        for (int c : {kRecVoie, kRecSonde, kRecSensib, kRecCouplage, kRecPosition, kRecBande, kRecNiveau1, kRecNiveau2,
                      kRecTypeTrig})
            cvi::SetCtrlAttribute(panel, c + n, cvi::ATTR_WIDTH, kWidth);
    }
    // The right-hand column starts past the four channel columns: 10 + 4 * 110 + 10 = 460.
    const int right = 10 + 4 * kColumn + 10;
    cvi::NewCtrl(panel, CtrlKind::Ring, kRecDuree, "Recording time:", 48, right);
    cvi::NewCtrl(panel, CtrlKind::Ring, kRecIntervalle, "Sampling interval:", 90, right);
    cvi::SetCtrlAttribute(panel, kRecDuree, cvi::ATTR_WIDTH, 130);
    cvi::SetCtrlAttribute(panel, kRecIntervalle, cvi::ATTR_WIDTH, 130);
    cvi::NewCtrl(panel, CtrlKind::Command, kRecRunStop, "RUN/STOP", 130, right);
    cvi::NewCtrl(panel, CtrlKind::Command, kRecMemOff, "Memory off", 160, right);
    cvi::NewCtrl(panel, CtrlKind::Command, kRecCapture, "CAPTURE...", 190, right);
    // The delayed start shows its date and time ("12/31/2026 - 23:59:59") as its label.
    cvi::NewCtrl(panel, CtrlKind::Command, kRecDepartDiffere, "", rowType, right);
    cvi::SetCtrlAttribute(panel, kRecDepartDiffere, cvi::ATTR_WIDTH, 160);
    // This runs over the controls made so far, so it has to stay ahead of the three headings,
    // which are plain texts and get no callback.
    for (int id : cvi::Controls(panel))
        cvi::InstallCtrlCallback(panel, id, "ControleRecorder");
    cvi::NewCtrl(panel, CtrlKind::TextMsg, kRecTitreVertical, "", 8, 10);
    cvi::NewCtrl(panel, CtrlKind::TextMsg, kRecTitreHorizontal, "", 8, right);
    cvi::NewCtrl(panel, CtrlKind::TextMsg, kRecTitreDeclenchement, "", rowTitreDecl, 10);
    for (int c : {int(kRecTitreVertical), int(kRecTitreHorizontal), int(kRecTitreDeclenchement)})
        cvi::SetCtrlAttribute(panel, c, cvi::ATTR_HEIGHT, kLabel); // one line above its rows
}

// --- the menu bar ------------------------------------------------------------------------------

void BuildMenus(int bar)
{
    // The item numbers are reset first, so none is left over from an earlier bar. The handlers
    // recognise an item by comparing it with these fields.
    RecorderMenus& m = R().menus;
    m = RecorderMenus{};
    // Items start without a text; ChangeLangueMenuRecorder names them in the current language. The
    // callback is given by name and has to match one bound in RegisterRecorderPanel.
    auto item = [bar](int menu, const char* callback) { return cvi::NewMenuItem(bar, menu, "", callback); };
    m.fichier = cvi::NewMenu(bar, "File");
    m.saveRec = item(m.fichier, "GestionMenuRecFichier");
    m.saveTxt = item(m.fichier, "GestionMenuRecFichier");
    m.rappelRec = item(m.fichier, "GestionMenuRecFichier");
    cvi::InsertSeparator(bar, m.fichier);
    m.saveCfg = item(m.fichier, "GestionMenuRecFichier");
    m.rappelCfg = item(m.fichier, "GestionMenuRecFichier");
    cvi::InsertSeparator(bar, m.fichier);
    m.impression = item(m.fichier, "GestionMenuRecFichier");
    cvi::InsertSeparator(bar, m.fichier);
    m.quitter = item(m.fichier, "GestionMenuRecFichier");
    m.instrument = cvi::NewMenu(bar, "Instrument");
    m.instScope = item(m.instrument, "GestionMenuRecInstrument");
    m.instSpo = item(m.instrument, "GestionMenuRecInstrument");
    m.instRec = item(m.instrument, "GestionMenuRecInstrument");
    m.instAna = item(m.instrument, "GestionMenuRecInstrument");
    m.vertical = cvi::NewMenu(bar, "Vertical");
    for (int n = 0; n < 4; ++n)
        m.unite[n] = item(m.vertical, "GestionMenuRecVertical");
    cvi::InsertSeparator(bar, m.vertical);
    for (int n = 0; n < 4; ++n)
        m.math[n] = item(m.vertical, "GestionMenuRecVertical");
    m.declenchement = cvi::NewMenu(bar, "Trigger");
    m.demarrage = item(m.declenchement, "GestionMenuRecDeclenchement");
    cvi::InsertSeparator(bar, m.declenchement);
    m.capture1 = item(m.declenchement, "GestionMenuRecDeclenchement");
    m.capture100 = item(m.declenchement, "GestionMenuRecDeclenchement");
    m.captureFichiers = item(m.declenchement, "GestionMenuRecDeclenchement");
    m.affichage = cvi::NewMenu(bar, "Display");
    m.infosVoies = item(m.affichage, "GestionMenuRecAffichage");
    // This entry just carries the submenu, so it has no callback; its four items do.
    m.minMax = cvi::NewMenuItem(bar, m.affichage, "Min & Max");
    const int minMaxMenu = cvi::NewSubMenu(bar, m.minMax);
    for (int n = 0; n < 4; ++n)
        m.minMaxTrace[n] = item(minMaxMenu, "GestionMenuRecAffichage");
    m.mesure = cvi::NewMenu(bar, "Measure");
    m.reference = cvi::NewMenuItem(bar, m.mesure, "Reference");
    const int refMenu = cvi::NewSubMenu(bar, m.reference);
    for (int n = 0; n < 4; ++n)
        m.trace[n] = item(refMenu, "GestionMenuRecMesure");
    m.mesAuto = item(m.mesure, "GestionMenuRecMesure");
    m.mesManu = item(m.mesure, "GestionMenuRecMesure");
    m.mesLibre = item(m.mesure, "GestionMenuRecMesure");
    m.outils = cvi::NewMenu(bar, "Tools");
    m.reseau = item(m.outils, "GestionMenuRecUtilitaire");
    m.wifi = item(m.outils, "GestionMenuRecUtilitaire");
    m.excel = item(m.outils, "GestionMenuRecUtilitaire");
    m.langueMenu = cvi::NewMenuItem(bar, m.outils, "Language");
    const int langMenu = cvi::NewSubMenu(bar, m.langueMenu);
    for (int k = 0; k < 5; ++k)
        m.langue[k] = item(langMenu, "GestionMenuRecUtilitaire");
    m.infosSysteme = item(m.outils, "GestionMenuRecUtilitaire");
    m.autotest = item(m.outils, "GestionMenuRecUtilitaire");
    m.miseAJour = item(m.outils, "GestionMenuRecUtilitaire");
    m.aideMenu = cvi::NewMenu(bar, "Help");
    m.aide = item(m.aideMenu, "GestionMenuRecAide");
    m.aPropos = item(m.aideMenu, "GestionMenuRecAide");
}

// The default for each part: either nothing, or the scope panel's counterpart. Each member gets a
// function, because the code above and below calls the parts without testing them and an empty
// std::function would throw.
RecorderPanelParts StandIns()
{
    RecorderPanelParts p;
    p.MajPanel = [](int, int) {};
    p.FermerAffichageTrace = [](int mode) { ostrana::FermerAffichageTrace(mode); };
    p.DepartDiffere = [] {};
    p.UniteVerticale = [](int) {};
    // The scope panel's hook is looked up at each call and not copied, so one installed later is
    // still found.
    p.EditeurMath = [](int n) {
        if (ScopeParts().EditeurMath)
            ScopeParts().EditeurMath(n);
    };
    p.MesuresOuvertes = [] {
        const TraceEnvironment& env = GetTraceEnvironment();
        return env.windows && env.windows->MesuresAutoAffichees();
    };
    p.CreatePanelMeas = [] {
        if (GetTraceEnvironment().windows)
            GetTraceEnvironment().windows->CreatePanelMeas();
    };
    p.ClosePanelMeas = [] {
        if (GetTraceEnvironment().windows)
            GetTraceEnvironment().windows->ClosePanelMeas();
    };
    p.TitreMesures = [](int n) {
        if (ScopeParts().TitreMesures)
            ScopeParts().TitreMesures(n);
    };
    // With no reader installed the answer is the failure code, which makes ActionCapture show its
    // error message and leave the zoom window alone.
    p.LectureSignauxZoomR = [] { return -1; };
    p.ZoomROuvert = [] { return false; };
    for (auto* f : {&p.CreatePanelZoomR, &p.ReloadPanelZoomR, &p.AffichageCurseursZR, &p.ValeurCurseursZR,
                    &p.AffichInfosVoiesZR, &p.ExporterZoomR, &p.Imprimer, &p.Reseau, &p.InfosSysteme, &p.MiseAJour})
        *f = [] {};
    // The Wi-Fi and Autotest items are the scope menus'.
    p.Wifi = [] { MenuWifi(R().CtrlRMenuBar, R().menus.wifi); };
    p.Autotest = [] { MenuAutotest(); };
    p.ChangerLangue = [](int) {};
    p.Aide = [](int) {};
    // Exit is passed on as a close event to the main window, provided that the window still
    // exists, so leaving by the menu takes the same way as closing the window.
    p.Sortir = [](int) {
        const int main = ScopeState().FenPrinc ? ScopeState().FenPrinc[kPanelMain] : 0;
        if (main > 0 && cvi::PanelExists(main))
            cvi::CallPanelCallback(main, cvi::EVENT_CLOSE);
    };
    p.SauvegardeTraceREC = [](const std::string& path) { ostrana::SauvegardeTraceREC(path); };
    p.SauvegardeTraceTXTREC = [](const std::string& path) { ostrana::SauvegardeTraceTXTREC(path); };
    p.RappelTraceREC = [](const std::string& path) { ostrana::RappelTraceREC(path); };
    p.ChargeConfigScope = [](const std::string& path) { return ostrana::ChargeConfigScope(path.c_str(), 0); };
    p.SauveConfigScope = [](const std::string& path) { ostrana::SauveConfigScope(path.c_str()); };
    return p;
}

} // namespace

RecorderPanelState& RecorderState() { return g_state; }
void ResetRecorderState() { g_state = RecorderPanelState{}; }

// The parts are made on first use. ResetRecorderParts assigns into the same object, so references
// obtained earlier stay valid.
RecorderPanelParts& RecorderParts()
{
    static RecorderPanelParts parts = StandIns();
    return parts;
}
void ResetRecorderParts() { RecorderParts() = StandIns(); }

std::string TexteDureeEnregistrement(int index, int language)
{
    // An index outside the twelve entries gives an empty text, and an unknown language is read as
    // 0.
    if (index < 0 || index > 11)
        return std::string();
    const int l = language >= 0 && language < 5 ? language : 0;
    if (index <= 2)
        return BdtRec[index];
    // The unit follows from the index. Index 7 is "12" with the hour word, index 10 is "7" with
    // the day word.
    const char* unit = index <= 6 ? minuteRec[l] : index <= 9 ? heureRec[l] : jourRec[l];
    return std::string(BdtRec[index]) + " " + unit;
}

// Capture kind 0 spreads the whole recording over 50000 samples; any other kind uses the table for
// 500 samples a fault, where the longer entries need minute and hour words put in.
std::string TexteIntervalle(int index, int capture, int language)
{
    if (index < 0 || index > 11)
        return std::string();
    const int l = language >= 0 && language < 5 ? language : 0;
    if (capture == 0)
        return IntervBdtRec[index];
    const std::string e = IntervBdtRec100Def[index];
    if (index <= 6)
        return e;
    // The text is cut by position. " 1 26 s" becomes " 1", the minute word and "26 s", which is 12
    // h over 500 samples, 86.4 s. The table's spacing has to stay as it is for the cuts to fall
    // right.
    if (index <= 10)
        return e.substr(0, 2) + " " + minuteRec[l] + " " + e.substr(3);
    // Italian hours read "ora" here.
    const std::string hours = l == 4 ? std::string("ora") : std::string(heureRec[l]);
    // The last entry has three parts: "1 29 16 s" is cut into "1", "29" and "16 s", with the hour
    // and minute words between them. That is 31 days over 500 samples, about 5356 s.
    return e.substr(0, 1) + " " + hours + " " + e.substr(2, 2) + " " + minuteRec[l] + " " + e.substr(5);
}

// --- trigger levels ----------------------------------------------------------------------------

double EchelleNiveauxRec(int n, std::string* unit)
{
    const ScopePanelState& st = S();
    const EchelleVoie& t = st.dataTrace[n];
    double scale = 0;
    std::string u;
    // A column that shows a math function still captures faults on its input: its levels are
    // the input's, in its unit and on its V/div.
    if (data[MemoireAffichee[n]]) {
        // For a recalled trace, the sensitivity, probe factor and unit come from the trace itself,
        // because the ones in data may have changed since. The index is checked before it is used
        // in the range table.
        scale = SensRange[IndexSensValide(t.IndexSensibilite)] * t.CoefSonde;
        u = plat::FieldText(t.Unite);
    } else {
        // The live scale is the range times the probe factor: a range of 0.5 with a factor of 10
        // gives 5 units per division.
        scale = SensRange[IndexSensValide(data[Sensibilite[n]])] * data[Sonde[n]];
        u = plat::FieldText(data[UniteVoie[n]]);
    }
    if (unit)
        *unit = u;
    return scale;
}

// Turns a typed level into two forms: a code of 22 steps per division, kept in data, and the value
// in the base unit, which is sent. The typed number is in the prefixed unit that the control's
// label shows, so it is multiplied back first. A channel outside 0 to 3 is refused before anything
// is stored.
int MajTrigLevelVoieRec(int which, double value, int n)
{
    if (n < 0 || n > 3)
        return kCommandRefused;
    const double scale = EchelleNiveauxRec(n);
    const double volts = value * MultiplicateurSaisie(PrefixeEchelle(scale));
    // At 1 unit per division, a level of 2.5 gives 2.5 * 22 = 55. A scale of zero gives code 0
    // instead of a division by zero.
    double code = scale != 0 ? volts * 22 / scale : 0;
    // Rounds to the nearest step and halves away from zero, on both sides: 7.26 becomes 7 and -7.5
    // becomes -8.
    code = std::trunc(volts >= 0 ? code + 0.5 : code - 0.5);
    // The code is held within the 16-bit range before the cast, as converting a larger double
    // would be undefined.
    code = std::fmax(-32768.0, std::fmin(32767.0, code));
    if (which == 0) {
        data[NiveauTrigger[n]] = std::int16_t(code);
        return TrigLevel1RecChx(S().session, n, volts);
    }
    data[NiveauTrigger2[n]] = std::int16_t(code);
    return TrigLevel2RecChx(S().session, n, volts);
}

void MajValNiveaux(int n)
{
    const int panel = Panel();
    if (n < 0 || n > 3 || panel <= 0)
        return;
    std::string unit;
    const double scale = EchelleNiveauxRec(n, &unit);
    const char prefix = PrefixeEchelle(scale);
    const double factor = MultiplicateurAffichage(prefix);
    const std::string label = TexteAffiche(std::string(1, PrefixeLabel(prefix)) + unit);
    const double limit = 8 * scale * factor;
    const double step = scale * factor / 22;
    for (int c : {kRecNiveau1 + n, kRecNiveau2 + n}) {
        cvi::SetCtrlAttribute(panel, c, cvi::ATTR_LABEL_TEXT, label);
        cvi::SetCtrlAttribute(panel, c, cvi::ATTR_MIN_VALUE, -limit);
        cvi::SetCtrlAttribute(panel, c, cvi::ATTR_MAX_VALUE, limit);
        cvi::SetCtrlAttribute(panel, c, cvi::ATTR_INCR_VALUE, step);
        cvi::SetCtrlAttribute(panel, c, cvi::ATTR_HOLDS_STEPS, 1);  // held as codes of 1/22 division
    }
    cvi::SetCtrlVal(panel, kRecNiveau1 + n, data[NiveauTrigger[n]] * step);
    cvi::SetCtrlVal(panel, kRecNiveau2 + n, data[NiveauTrigger2[n]] * step);
}

// --- refresh -----------------------------------------------------------------------------------

void MAJ_controleRecorder()
{
    const int panel = Panel();
    if (panel <= 0)
        return;
    const RecorderMenus& m = R().menus;
    // Channel 1's flag decides for the panel as a whole: run, time base and capture items. The
    // per-channel flags are used further down for the trigger controls.
    const bool mem = data[MemoireAffichee[0]] != 0;
    // 1.
    if (const int tr = Fen(kPanelTraceR))
        for (int c : {int(kTraceRFaultList), int(kTraceRFaultHeader), int(kTraceRFaultUp), int(kTraceRFaultDown)})
            Visible(tr, c, data[CaptureDefauts] != 0);
    // 2-5.
    MajParametresVoies(panel);
    Visible(panel, kRecMemOff, mem);
    Dim(panel, kRecRunStop, mem);
    int duration = data[IndexDureeEnregistrement];
    // A recalled recording brings its own capture kind and recording time. A live set-up takes
    // both from data, and its time is also written to the first trace's description.
    // Recorder_Default_Capture then holds the kind in force for the lists and menu marks below.
    if (mem) {
        Recorder_Default_Capture = RecDefautCaptureMem;
        duration = S().dataTrace[0].IndexBaseTemps;
    } else {
        S().dataTrace[0].IndexBaseTemps = std::uint16_t(duration);
        Recorder_Default_Capture = data[CaptureDefauts];
    }
    // An index outside the table shows as entry 0; data itself is left as it is.
    if (duration < 0 || duration > 11)
        duration = 0;
    // As indicators the two lists still show the recording's values but cannot be changed.
    ReadOnly(panel, kRecDuree, mem);
    ReadOnly(panel, kRecIntervalle, mem);
    for (int item : {m.demarrage, m.capture1, m.capture100, m.captureFichiers})
        DimItem(item, mem);
    // 6-7.
    cvi::ClearListCtrl(panel, kRecIntervalle);
    // The interval texts depend on the capture kind, so this list is filled anew at each refresh.
    // The recording time list depends on the language alone and is filled once, in
    // CreateControleRecorder.
    for (int i = 0; i < 12; ++i)
        cvi::InsertListItem(panel, kRecIntervalle, -1, TexteAffiche(TexteIntervalle(i, Recorder_Default_Capture, Lang())),
                            i);
    cvi::SetCtrlVal(panel, kRecDuree, duration);
    cvi::SetCtrlVal(panel, kRecIntervalle, duration);
    // 8-9.
    for (int n = 0; n < 4; ++n) {
        const bool recalled = data[MemoireAffichee[n]] != 0;
        for (int c : {kRecTypeTrig + n, kRecNiveau1 + n, kRecNiveau2 + n})
            Dim(panel, c, recalled);
    }
    // Types and levels are reloaded for the live set-up only. This comes after the loop above, so
    // a level 2 control enabled there is dimmed again when its type does not use it.
    if (!mem)
        for (int n = 0; n < 4; ++n) {
            // A stored type beyond the five known ones shows as type 0.
            const int type = data[TypeTriggerRec[n]] <= 4 ? data[TypeTriggerRec[n]] : 0;
            cvi::SetCtrlVal(panel, kRecTypeTrig + n, type);
            Dim(panel, kRecNiveau2 + n, type != kTypeTrigExterieur);
            MajValNiveaux(n);
        }
    // 10-11. The delayed start ends once the instrument's clock has passed it.
    std::uint32_t now = 0;
    // Without a session, or when the clock cannot be read, now stays 0. The test below then leaves
    // the delayed start alone instead of judging it against a missing time.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (S().session && LectureDateHeureScope(S().session, y, mo, d, h, mi, s) == VI_SUCCESS)
        ConversionDate01011970(now, y, mo, d, h, mi, s);
    if (now != 0 && data[HeureDepartDiffere] < now)
        data[DepartDiffere] = 0;
    Visible(panel, kRecDepartDiffere, data[DepartDiffere] != 0);
    if (data[DepartDiffere] != 0) {
        // The stored second count is split back into a date. English puts the month first, the
        // other languages the day: 12/31/2026 against 31/12/2026. The format pads to two digits,
        // so 9 shows as 09.
        FormatDate01011970(data[HeureDepartDiffere], y, mo, d, h, mi, s);
        const bool english = Lang() == 0;
        const std::string text = cvi::FmtString("%d[w2p0]/%d[w2p0]/%d[w4p0] - %d[w2p0]:%d[w2p0]:%d[w2p0]",
                                                english ? mo : d, english ? d : mo, y, h, mi, s);
        cvi::SetCtrlAttribute(panel, kRecDepartDiffere, cvi::ATTR_LABEL_TEXT, text);
    }
    // 12-16. Menus.
    Check(m.instScope, false);
    Check(m.instSpo, false);
    Check(m.instRec, true);
    Check(m.instAna, false);
    // Two-channel instruments lose the unit items of CH3 and CH4. The numbers stay in the menu
    // structure after the removal, so the existence test keeps later refreshes from discarding the
    // items twice.
    if (S().Appareil2Voies && Bar() > 0)
        for (int n = 2; n < 4; ++n)
            if (m.unite[n] > 0 && cvi::MenuItemExists(Bar(), m.unite[n]))
                cvi::DiscardMenuItem(Bar(), m.unite[n]);
    const int capture = Recorder_Default_Capture;
    // Any kind other than 1 or 2 is shown as the first capture item, so one of the three is
    // marked.
    Check(m.capture1, capture != 1 && capture != 2);
    Check(m.capture100, capture == 1);
    Check(m.captureFichiers, capture == 2);
    Check(m.infosVoies, S().InfosVoies != 0);
    for (int n = 0; n < 4; ++n) {
        // A channel that is off can be neither a min and max trace nor the reference, so both of
        // its items are dimmed.
        DimItem(m.minMaxTrace[n], data[VoieActive[n]] == 0);
        DimItem(m.trace[n], data[VoieActive[n]] == 0);
        Check(m.trace[n], n == data[VoieReference]);
    }
    // Bit 0x10 of the cursor mode stands for automatic measurements and bit 0 for cursors shown.
    // Manual and free cursors share bit 0, and data[CurseursLibres] tells which of the two is
    // marked.
    Check(m.mesAuto, (data[ModeCurseurs] & 0x10) != 0);
    Check(m.mesLibre, data[CurseursLibres] != 0);
    Check(m.mesManu, data[CurseursLibres] == 0 && (data[ModeCurseurs] & 1) != 0);
    if (S().OptionIP && Bar() > 0 && m.reseau > 0 && cvi::MenuItemExists(Bar(), m.reseau))
        cvi::DiscardMenuItem(Bar(), m.reseau);
    for (int k = 0; k < 5; ++k)
        Check(m.langue[k], k == LangueAppli);
    // 17.
    FillReferenceList();
}

// --- the control callback ----------------------------------------------------------------------

int ControleRecorder(int panel, int control, int event, void*, int, int)
{
    // A right click on a channel button acts as the channel's math item in the Vertical menu. It
    // returns at once, so the channel itself is not switched.
    if (event == cvi::EVENT_RIGHT_CLICK && control >= kRecVoie && control < kRecVoie + 4) {
        GestionMenuRecVertical(Bar(), R().menus.math[control - kRecVoie], nullptr, panel);
        return 0;
    }
    if (event == cvi::EVENT_COMMIT)
        Action(panel, control);
    return 0;
}

// --- menus ---------------------------------------------------------------------------------------

void GestionMenuRecFichier(int, int item, void*, int panel)
{
    const RecorderMenus& m = R().menus;
    // Print and exit are dealt with before the link is taken, as they hand over to other windows.
    if (item == m.impression) {
        P().Imprimer();
        return;
    }
    if (item == m.quitter) {
        P().Sortir(panel);
        return;
    }
    // The link is held from here through the dialogs and file work; each early return gives it
    // back through the destructor.
    Lock lock;
    if (item == m.saveRec || item == m.saveTxt) {
        if (!EthernetOnly())
            return;
        // The stop comes before the file dialog, so the acquisition stays stopped even when the
        // dialog is cancelled.
        StopBefore(kWaitStopBeforeSave);
        cvi::FileRequest request;
        request.title = T(BoutonEnregistrer);
        request.folder = R().RepRecorder;
        request.filter = item == m.saveRec ? "*.REC" : "*.TXT";
        request.mode = cvi::FILE_SAVE;
        std::string path;
        if (cvi::FileSelectPopup(request, path) > 0) {
            if (item == m.saveRec)
                P().SauvegardeTraceREC(path);
            else
                P().SauvegardeTraceTXTREC(path);
            // The folder is kept for the next dialog after a choice; a cancel leaves the old one.
            R().RepRecorder = FolderOf(path);
        }
    } else if (item == m.rappelRec) {
        if (!EthernetOnly())
            return;
        StopBefore(kWaitStopBeforeSave);
        // The user has to confirm before a recording replaces what is shown. Any answer other than
        // the first button, Yes, leaves here.
        if (cvi::GenericMessagePopup(T(MsgAttention), T(MsgRappelFichierRecorder), {T(MsgOui), T(MsgNon)}, 1, 2) != 1)
            return;
        cvi::FileRequest request;
        request.title = T(BoutonOuvrir);
        request.folder = R().RepRecorder;
        request.filter = "*.REC";
        std::string path;
        if (cvi::FileSelectPopup(request, path) > 0) {
            P().RappelTraceREC(path);
            R().RepRecorder = FolderOf(path);
        }
        // The refresh shows or hides the fault list by the live capture kind in data. The lines
        // after it correct this by the recording's own kind: the list is filled if it holds
        // faults, hidden otherwise.
        MAJ_controleRecorder();
        if (RecDefautCaptureMem != 0) {
            W().MAJListeDefaut(Fen(kPanelTraceR));
        } else if (const int tr = Fen(kPanelTraceR)) {
            for (int c : {int(kTraceRFaultList), int(kTraceRFaultHeader), int(kTraceRFaultUp), int(kTraceRFaultDown)})
                Visible(tr, c, false);
            Relayout();
        }
    } else if (item == m.saveCfg || item == m.rappelCfg) {
        cvi::FileRequest request;
        request.title = T(item == m.saveCfg ? BoutonEnregistrer : BoutonOuvrir);
        request.folder = R().RepSetup;
        request.filter = "*.CFG";
        request.mode = item == m.saveCfg ? cvi::FILE_SAVE : cvi::FILE_LOAD;
        std::string path;
        if (cvi::FileSelectPopup(request, path) <= 0)
            return;
        R().RepSetup = FolderOf(path);
        if (item == m.saveCfg) {
            P().SauveConfigScope(path);
        } else {
            cvi::SetWaitCursor(1);
            W().EffacerDefauts();
            // The set-up is sent and the panel rebuilt only if the file was loaded. A refused file
            // leaves the instrument as it was, and just the faults shown are cleared.
            if (P().ChargeConfigScope(path) == 1) {
                EnvoyerConfig(S().session);
                // The rebuild takes the link itself, so it has to be free before MajPanel runs.
                lock.Release();
                P().MajPanel(panel, 1);
            }
            cvi::SetWaitCursor(0);
        }
    }
}

void GestionMenuRecInstrument(int, int item, void*, int panel)
{
    const RecorderMenus& m = R().menus;
    // The recorder's own item matches none of the three and leaves -1, which ends the handler
    // before anything is stopped.
    const int mode = item == m.instScope ? kModeScope : item == m.instSpo ? kModeSpo : item == m.instAna ? kModeAnalyser : -1;
    if (mode < 0)
        return;  // Recorder: already there
    cvi::SetWaitCursor(1);
    // The display is closed with the mode being left, so this has to come before
    // data[ModeAppareil] is overwritten. It also runs before the lock is taken, because the
    // display's stop takes the link itself.
    P().FermerAffichageTrace(data[ModeAppareil]);
    // On two-channel instruments, columns 3 and 4 hold math functions. Those still on are switched
    // off by replaying a press of their button, so data, instrument and panel agree. Each press
    // takes the link on its own, which is why the loop stands outside the locked block.
    if (S().Appareil2Voies)
        for (int n = 2; n < 4; ++n)
            if (data[VoieActive[n]] && Panel() > 0) {
                cvi::SetCtrlVal(Panel(), kRecVoie + n, 0);
                ControleRecorder(Panel(), kRecVoie + n, cvi::EVENT_COMMIT, nullptr, 0, 0);
                cvi::Delay(kWaitChannelOff);
            }
    {
        Lock lock;
        data[ModeAppareil] = std::uint16_t(mode);
        ScopeMode(S().session, mode);
        // The new mode starts unzoomed: start 0 and factor 100, in data and on the instrument
        // alike.
        data[DebutZoom] = 0;
        data[FacteurZoom] = 100.0f;
        ZoomH(S().session, 0, 100.0f);
    }
    // Called after the block has given the link back, since the rebuild takes it again.
    P().MajPanel(panel, 1);
    cvi::SetWaitCursor(0);
}

void GestionMenuRecVertical(int, int item, void*, int)
{
    const RecorderMenus& m = R().menus;
    // Items are matched by number, so the loop also serves the right click on a channel button,
    // which passes a math item directly.
    for (int n = 0; n < 4; ++n) {
        if (item == m.unite[n])
            P().UniteVerticale(n);
        if (item == m.math[n])
            P().EditeurMath(n);
    }
}

void GestionMenuRecDeclenchement(int, int item, void*, int)
{
    const RecorderMenus& m = R().menus;
    if (item == m.demarrage) {
        P().DepartDiffere();
        return;
    }
    int kind = -1;
    if (item == m.capture1)
        kind = 0;
    else if (item == m.capture100)
        kind = 1;
    else if (item == m.captureFichiers)
        kind = 2;
    // An item that is not one of the three capture kinds changes nothing.
    if (kind < 0)
        return;
    Check(m.capture1, kind == 0);
    Check(m.capture100, kind == 1);
    Check(m.captureFichiers, kind == 2);
    data[CaptureDefauts] = std::uint16_t(kind);
    if (kind == 0) {
        if (const int tr = Fen(kPanelTraceR))
            cvi::SetCtrlVal(tr, kTraceRFaultList, 100);
    } else if (kind == 2) {
        // The folder is asked for while the link is still free. A cancel keeps the former folder,
        // and capture to files is set all the same.
        std::string folder;
        if (cvi::DirSelectPopup(T(RepStockDefaut), R().RepRecorder, folder) == 1)
            R().RepRecorder = folder;
    }
    // The link is taken by hand here and given back on the last line. A return added in between
    // would have to release it too.
    TakeDialCom();
    if (kind == 0)
        W().EffacerDefauts();
    // The kind in force is set before the command goes out, then the refresh, the layout and the
    // cursor values follow in that order, as each builds on the one before.
    Recorder_Default_Capture = kind;
    ModeCaptureDefauts(S().session, kind);
    if (kind != 0)
        ZoomDefaut = 0;
    MAJ_controleRecorder();
    Relayout();
    W().ValeurCurseursR();
    StopRefresh = 0;
    ReleaseDialCom();
}

void GestionMenuRecAffichage(int, int item, void*, int)
{
    const RecorderMenus& m = R().menus;
    if (item == m.infosVoies) {
        // The flag flips at each choice. A channel's text shows only if the flag is set and the
        // channel is on, and it is rewritten before it is shown.
        S().InfosVoies = S().InfosVoies ? 0 : 1;
        Check(m.infosVoies, S().InfosVoies != 0);
        if (const int tr = Fen(kPanelTraceR))
            for (int n = 0; n < 4; ++n) {
                cvi::SetCtrlVal(tr, kTraceRInfo1 + n, GetInfosVoie(Panel(), n));
                Visible(tr, kTraceRInfo1 + n, data[VoieActive[n]] != 0 && S().InfosVoies != 0);
            }
        if (P().ZoomROuvert())
            P().AffichInfosVoiesZR();
        return;
    }
    for (int n = 0; n < 4; ++n)
        if (item == m.minMaxTrace[n]) {
            AffichCursMinMax = 1;
            AffichZCursMinMax = 1;
            RefCursMinMax = n;
            // Min and max need cursors on screen. If bit 0 is clear, the manual cursor item is
            // run, and unless the cursors are free, the reference then moves to this trace. Both
            // go through GestionMenuRecMesure, which takes the link, so it is not held here.
            if ((data[ModeCurseurs] & 1) == 0)
                GestionMenuRecMesure(Bar(), m.mesManu, nullptr, Panel());
            if (data[CurseursLibres] == 0)
                GestionMenuRecMesure(Bar(), m.trace[n], nullptr, Panel());
            W().ValeurCurseursR();
            P().ValeurCurseursZR();
        }
}

void GestionMenuRecMesure(int, int item, void*, int)
{
    const RecorderMenus& m = R().menus;
    // One lock covers all branches. The toolbar list and the min and max items come through here
    // as well, so they must not hold the link when they call.
    Lock lock;
    for (int n = 0; n < 4; ++n)
        if (item == m.trace[n]) {
            ChoisirReference(n);
            return;
        }
    if (item == m.mesAuto) {
        // Toggles bit 0x10 and leaves the cursor bit alone. The measurement panel is opened or
        // closed only if it is not already in the wanted state.
        if (data[ModeCurseurs] & 0x10) {
            Check(m.mesAuto, false);
            data[ModeCurseurs] = std::uint16_t(data[ModeCurseurs] & ~0x10);
            if (P().MesuresOuvertes())
                P().ClosePanelMeas();
        } else {
            if (!P().MesuresOuvertes())
                P().CreatePanelMeas();
            Check(m.mesAuto, true);
            data[ModeCurseurs] = std::uint16_t(data[ModeCurseurs] | 0x10);
        }
    } else if (item == m.mesManu) {
        // When free cursors are on, bit 0 is cleared first, so the flip below turns manual cursors
        // on instead of hiding them: mode 1 goes to 0 and back to 1. Otherwise the flip is a plain
        // toggle.
        if (data[CurseursLibres]) {
            data[CurseursLibres] = 0;
            data[ModeCurseurs] = std::uint16_t(data[ModeCurseurs] & ~1);
        }
        data[ModeCurseurs] = std::uint16_t(data[ModeCurseurs] ^ 1);
        Check(m.mesLibre, false);
        Check(m.mesManu, (data[ModeCurseurs] & 1) != 0);
        W().AffichageCurseursR();
        if (P().ZoomROuvert())
            P().AffichageCurseursZR();
        Relayout();
    } else if (item == m.mesLibre) {
        data[CurseursLibres] = data[CurseursLibres] ? 0 : 1;
        // Bit 0 follows the free cursor flag, so leaving free cursors hides them and does not fall
        // back to manual ones.
        data[ModeCurseurs] = std::uint16_t(data[CurseursLibres] ? (data[ModeCurseurs] | 1) : (data[ModeCurseurs] & ~1));
        Check(m.mesManu, false);
        Check(m.mesLibre, data[CurseursLibres] != 0);
        W().AffichageCurseursR();
        Relayout();
        if (P().ZoomROuvert())
            P().AffichageCurseursZR();
    }
}

void GestionMenuRecUtilitaire(int, int item, void*, int)
{
    const RecorderMenus& m = R().menus;
    if (item == m.reseau) {
        P().Reseau();
    } else if (item == m.wifi) {
        P().Wifi();
    } else if (item == m.excel) {
        // An open zoom window holds samples that the new capture replaces, so the user is asked
        // first. With no window open, the capture goes ahead without a question.
        if (P().ZoomROuvert() &&
            cvi::GenericMessagePopup(T(MsgAttention), T(MsgEcraserEchant), {T(MsgOui), T(MsgNon)}, 1, 2) != 1)
            return;
        // The export works on the samples just read, so the capture has to come first.
        ActionCapture();
        P().ExporterZoomR();
    } else if (item == m.infosSysteme) {
        P().InfosSysteme();
    } else if (item == m.autotest) {
        P().Autotest();
    } else if (item == m.miseAJour) {
        P().MiseAJour();
    } else {
        // What remains is a language item, and its place in the submenu is the language number, 0
        // to 4.
        for (int k = 0; k < 5; ++k)
            if (item == m.langue[k])
                P().ChangerLangue(k);
    }
}

void GestionMenuRecAide(int, int item, void*, int)
{
    const RecorderMenus& m = R().menus;
    if (item == m.aide)
        P().Aide(0);
    else if (item == m.aPropos)
        P().Aide(1);
}

// --- texts ---------------------------------------------------------------------------------------

void ChangeLanguePanelCTRL_R(int panel)
{
    const std::string title = "- " + R().NomDuScope + " - " + T(PanelCtrlRTitle);
    if (const int main = Fen(kPanelMain))
        cvi::SetPanelAttribute(main, cvi::ATTR_TITLE, title);
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE, T(PanelCtrlRTitle));
    // The level controls are left out here: MajValNiveaux sets their labels, which show the
    // prefixed unit and change with the scale.
    for (int n = 0; n < 4; ++n) {
        cvi::SetCtrlAttribute(panel, kRecSonde + n, cvi::ATTR_LABEL_TEXT, T(CtrlLabelSonde));
        cvi::SetCtrlAttribute(panel, kRecCouplage + n, cvi::ATTR_LABEL_TEXT, T(CtrlLabelCouplage));
        cvi::SetCtrlAttribute(panel, kRecPosition + n, cvi::ATTR_LABEL_TEXT, T(CtrlLabelPosition));
        cvi::SetCtrlAttribute(panel, kRecTypeTrig + n, cvi::ATTR_LABEL_TEXT, T(CtrlLabelType));
    }
    cvi::SetCtrlAttribute(panel, kRecDuree, cvi::ATTR_LABEL_TEXT, T(CtrlLabelTBase));
    cvi::SetCtrlAttribute(panel, kRecIntervalle, cvi::ATTR_LABEL_TEXT, T(CtrlLabelIntervaleAcq));
    cvi::SetCtrlAttribute(panel, kRecCapture, cvi::ATTR_LABEL_TEXT, T(BoutonZoom));
    // The headings are text controls, so their wording is set as a value and not as a label.
    cvi::SetCtrlVal(panel, kRecTitreVertical, T(itemMenuVert));
    cvi::SetCtrlVal(panel, kRecTitreHorizontal, T(itemMenuHoriz));
    cvi::SetCtrlVal(panel, kRecTitreDeclenchement, T(CtrlLabelDeclenchement));
}

void ChangeLangueMenuRecorder(int bar)
{
    if (bar <= 0)
        return;
    const RecorderMenus& m = R().menus;
    // Items numbered 0 do not exist in the bar and are passed over.
    auto set = [bar](int item, const std::string& text) {
        if (item > 0)
            cvi::SetMenuBarAttribute(bar, item, cvi::ATTR_ITEM_NAME, text);
    };
    set(m.fichier, T(itemMenuFichier));
    set(m.saveRec, T(itemMenuFichierSaveRec));
    set(m.saveTxt, T(itemMenuTraceSaveTxt));
    set(m.rappelRec, T(itemMenuFichierRappelRec));
    set(m.saveCfg, T(itemMenuFichierSaveCfg));
    set(m.rappelCfg, T(itemMenuFichierRappelCfg));
    set(m.impression, T(itemMenuFichierImpression));
    set(m.quitter, T(itemMenuFichierQuitter));
    set(m.instrument, T(itemMenuInst));
    set(m.instScope, T(itemMenuInstScope));
    set(m.instSpo, T(itemMenuInstSPO));
    set(m.instRec, T(itemMenuInstRecord));
    set(m.instAna, T(itemMenuInstAnalys));
    set(m.vertical, T(itemMenuVert));
    for (int n = 0; n < 4; ++n) {
        set(m.unite[n], T(itemMenuVertEchelle[n]));
        set(m.math[n], T(itemMenuVertMath[n]));
        set(m.minMaxTrace[n], T(itemMenuTrace[n]));
        set(m.trace[n], T(itemMenuTrace[n]));
    }
    set(m.declenchement, T(itemMenuDecl));
    set(m.demarrage, T(itemMenuDeclDemarrage));
    set(m.capture1, T(itemMenuDeclCapture1Defaut));
    set(m.capture100, T(itemMenuDeclCapture100Defauts));
    set(m.captureFichiers, T(itemMenuDeclCaptureEnFichier));
    set(m.affichage, T(itemMenuAffich));
    set(m.infosVoies, T(itemMenuAffichInfosVoies));
    set(m.minMax, T(itemMenuAffichMinMax));
    set(m.mesure, T(itemMenuMeas));
    set(m.reference, T(itemMenuMeasRef));
    set(m.mesAuto, T(itemMenuMeasAuto));
    set(m.mesManu, T(itemMenuMeasManu));
    set(m.mesLibre, T(itemMenuMeasCurseurs));
    set(m.outils, T(itemMenuUtil));
    set(m.reseau, T(itemMenuUtilReseau));
    // The Wi-Fi item offers to switch the module off over a Wi-Fi link or once it is on.
    const int* wifiOn = MenuParts().ActivWiFi;
    set(m.wifi, T(S().DialWiFi || (wifiOn && *wifiOn) ? DesactivWifi : ActiverWifi));
    set(m.excel, T(itemMenuUtilExcel));
    set(m.langueMenu, T(itemMenuUtilLangue));
    // Each language is named in itself, so a user can find it whatever language is shown. The
    // first literal with an accent is split because the "a" that follows would otherwise be read
    // as part of the hex escape.
    static const char* const langues[5] = {"English", "Fran\xC3\xA7" "ais", "Deutsch", "Espa\xC3\xB1ol", "Italiano"};
    for (int k = 0; k < 5; ++k)
        set(m.langue[k], langues[k]);
    set(m.infosSysteme, T(itemMenuUtilInfosSysteme));
    set(m.autotest, "Autotest");
    set(m.miseAJour, T(itemMenuUtilMAJ));
    set(m.aideMenu, T(itemMenuAide));
    set(m.aide, T(itemMenuAide));
    set(m.aPropos, T(itemMenuAideAPropos));
}

// --- building ------------------------------------------------------------------------------------

void RegisterRecorderPanel()
{
    // The names bound here are the ones that BuildPanel, BuildMenus and the toolbar refer to, so a
    // renamed callback has to change in both places.
    cvi::RegisterPanelResource(kRecorderPanel, BuildPanel);
    cvi::BindCtrlCallback("ControleRecorder", ControleRecorder);
    cvi::BindCtrlCallback("RefCallbackR", RefCallbackR);
    cvi::BindMenuCallback("GestionMenuRecFichier", GestionMenuRecFichier);
    cvi::BindMenuCallback("GestionMenuRecInstrument", GestionMenuRecInstrument);
    cvi::BindMenuCallback("GestionMenuRecVertical", GestionMenuRecVertical);
    cvi::BindMenuCallback("GestionMenuRecDeclenchement", GestionMenuRecDeclenchement);
    cvi::BindMenuCallback("GestionMenuRecAffichage", GestionMenuRecAffichage);
    cvi::BindMenuCallback("GestionMenuRecMesure", GestionMenuRecMesure);
    cvi::BindMenuCallback("GestionMenuRecUtilitaire", GestionMenuRecUtilitaire);
    cvi::BindMenuCallback("GestionMenuRecAide", GestionMenuRecAide);
}

// Loads the panel, builds its bar and toolbar, names them, fills the fixed lists, then has
// MAJ_controleRecorder show data, and displays the panel last. If the panel cannot be loaded, the
// wait cursor is taken off and the failed handle returned.
int CreateControleRecorder()
{
    ScopePanelState& st = S();
    RegisterRecorderPanel();
    cvi::SetWaitCursor(1);
    // 1-2.
    const int main = Fen(kPanelMain);
    if (main > 0) {
        // The panel's 420 plus 30 makes the main window 450 high.
        cvi::SetPanelAttribute(main, cvi::ATTR_HEIGHT, kRecorderPanelHeight + 30);
        cvi::SetPanelAttribute(main, cvi::ATTR_PLACE_HEIGHT, 0);  // no FFT rows to grow by
    }
    const int panel = cvi::LoadPanel(main, kRecorderPanel);
    if (panel <= 0) {
        cvi::SetWaitCursor(0);
        return panel;
    }
    // The handle goes into the table before the lists are filled and refreshed, because
    // MAJ_controleRecorder finds its panel there and would return at once without it.
    if (st.FenPrinc)
        st.FenPrinc[kRecorderPanel] = panel;
    cvi::SetPanelPos(panel, 0, 0);
    const int bar = cvi::NewMenuBar(panel);
    // A failed bar is kept as 0, which the menu helpers take as "no menu".
    R().CtrlRMenuBar = bar > 0 ? bar : 0;
    if (bar > 0)
        BuildMenus(bar);
    // 3. The toolbar.
    st.gToolbar = cvi::NewToolbar(panel, R().CtrlRMenuBar);
    if (st.gToolbar > 0) {
        const RecorderMenus& m = R().menus;
        // With no folder configured, the bitmap paths stay relative.
        const std::string folder = st.RepConfigCourant.empty() ? std::string() : st.RepConfigCourant + "/";
        const int tb = st.gToolbar;
        using cvi::ToolKind;
        cvi::ToolbarInsertItem(tb, ToolKind::Button, T(itemMenuInstScope), folder + "bitmap/scope.bmp", m.instScope);
        cvi::ToolbarInsertItem(tb, ToolKind::Button, T(itemMenuInstSPO), folder + "bitmap/spo.bmp", m.instSpo);
        cvi::ToolbarInsertItem(tb, ToolKind::Button, T(itemMenuInstRecord), folder + "bitmap/recorder.bmp", m.instRec);
        cvi::ToolbarInsertItem(tb, ToolKind::Button, T(itemMenuInstAnalys), folder + "bitmap/analyzer.bmp", m.instAna);
        cvi::ToolbarInsertItem(tb, ToolKind::Separator, "");
        cvi::ToolbarInsertItem(tb, ToolKind::Button, T(itemMenuAffichInfosVoies), folder + "bitmap/infosVoies.bmp",
                               m.infosVoies);
        cvi::ToolbarInsertItem(tb, ToolKind::Separator, "");
        // The ring has to be the eighth item inserted, separators counted, as kToolbarReference
        // addresses it by that number. It has no menu item of its own and so names a callback
        // instead.
        cvi::ToolbarInsertItem(tb, ToolKind::Ring, T(itemMenuMeasRef), "", 0, "RefCallbackR");
        cvi::ToolbarInsertItem(tb, ToolKind::Button, T(itemMenuMeasManu), folder + "bitmap/cursors.bmp", m.mesManu);
        cvi::ToolbarInsertItem(tb, ToolKind::Separator, "");
        cvi::ToolbarInsertItem(tb, ToolKind::Button, T(itemMenuFichierImpression), folder + "bitmap/print.bmp",
                               m.impression);
        cvi::ToolbarInsertItem(tb, ToolKind::Button, T(itemMenuUtilExcel), folder + "bitmap/excel.bmp", m.excel);
        cvi::ToolbarInsertItem(tb, ToolKind::Separator, "");
        cvi::ToolbarInsertItem(tb, ToolKind::Button, T(itemMenuAide), folder + "bitmap/help.bmp", m.aide);
        cvi::ToolbarInsertItem(tb, ToolKind::Separator, "");
        // Wi-Fi goes before USB when both flags are set; with neither, the link is Ethernet.
        const int link = st.DialWiFi ? 2 : st.DialUSB ? 1 : 0;
        cvi::ToolbarInsertItem(tb, ToolKind::Picture, T(supportComm), folder + kTypeCom[link]);
        cvi::ToolbarInsertItem(tb, ToolKind::Text, kTextCom[link]);
    }
    // 4-5.
    ChangeLanguePanelCTRL_R(panel);
    ChangeLangueMenuRecorder(R().CtrlRMenuBar);
    DimItem(R().menus.wifi, !st.ModuleWifi);
    DimItem(R().menus.autotest, st.VersionLogiciel < 2.0);
    // 6 is the columns' refresh; 7-9.
    for (int n = 0; n < 4; ++n) {
        // The recorder has a single coupling: the list gets one entry, DC with value 1, and is
        // made an indicator so it cannot be changed.
        cvi::ClearListCtrl(panel, kRecCouplage + n);
        cvi::InsertListItem(panel, kRecCouplage + n, -1, "DC", 1);
        cvi::SetCtrlVal(panel, kRecCouplage + n, 1);
        ReadOnly(panel, kRecCouplage + n, true);
        cvi::ClearListCtrl(panel, kRecTypeTrig + n);
        // The value inserted is the type code itself, so a selection can be stored and sent
        // without a translation.
        for (int t = 0; t < 5; ++t)
            cvi::InsertListItem(panel, kRecTypeTrig + n, -1, T(*kTypesTrigRec[t]), t);
    }
    cvi::ClearListCtrl(panel, kRecDuree);
    for (int i = 0; i < 12; ++i)
        cvi::InsertListItem(panel, kRecDuree, -1, TexteDureeEnregistrement(i, Lang()), i);
    // 10-11.
    data[ArretAcquisition] = 1;
    // Together with the stop set above, this makes the first press of RUN/STOP a start that sends
    // the capture kind.
    R().premierRun = 1;
    // The flags are cleared before the refresh, so the panel opens on the live set-up with its
    // lists and trigger controls unlocked.
    for (int n = 0; n < 4; ++n)
        data[MemoireAffichee[n]] = 0;
    MAJ_controleRecorder();
    // 12.
    if (const int tips = Fen(kPanelAstuce))
        cvi::CallPanelCallback(tips, cvi::EVENT_CLOSE);
    cvi::SetWaitCursor(0);
    // The panel is shown after all lists, texts and values are in place, so the user does not see
    // it half filled.
    cvi::DisplayPanel(panel);
    return panel;
}

} // namespace ostrana
