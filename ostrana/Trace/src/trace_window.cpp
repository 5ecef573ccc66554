// The scope trace window: panel 32 on the panel model, its opening, refresh, layout, keys,
// close and clipboard, the graticule of the trace windows and the persistence controls.
#include "ostrana/trace_window.h"

#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/scope_tools.h"
#include "platform/cvi_format.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_view.h"

#include <mutex>
#include <string>

namespace ostrana {

namespace {

ScopeWindowEnvironment g_scopeEnv;
int g_ownFenPrinc[50] = {};
ModelScopePanel g_modelScopePanel;

inline constexpr int kMainWindow = kWinMain;

// The caller's panel table is used when the environment gives one, else the private table, so the
// window also works without an environment. The choice is made at each call, so a new environment
// takes effect at once.
int* Fen() { return g_scopeEnv.FenPrinc ? g_scopeEnv.FenPrinc : g_ownFenPrinc; }
IScopePanel& Scope() { return g_scopeEnv.scopePanel ? *g_scopeEnv.scopePanel : g_modelScopePanel; }

// The window's five-language texts by table name, with their English.
struct NamedText {
    const char* name;
    const char* english;
};
constexpr NamedText kTexts[] = {
    {"PanelTraceTitle", "Oscilloscope Trace"},
    {"SPO_Duree", "Duration"},
    {"SPO_DureeInf", "infinite"},
    {"SPO_Multicolor", "Multicolor"},
    {"Refresh", "Refresh (F5)"},
    {"InfoModeSignalNonRepetitif", "NON REPETITIVE SIGNAL"},
    {"itemMenuHorizMoy2", "Average rate: 2"},
    {"itemMenuHorizMoy4", "Average rate: 4"},
    {"itemMenuHorizMoy16", "Average rate: 16"},
    {"itemMenuHorizMoy64", "Average rate: 64"},
    {"itemMenuAffichModeAffRemanence", "Persistence"},
    {"BulleTrigVerrouille", "Trigger marker locked: click to move it with the mouse"},
    {"BulleTrigLibre", "Trigger marker free: drag it, click to lock it"},
};

// The text in the current language: from the program's text tables, else the English.
std::string T(const char* name)
{
    // An empty text from the program's tables counts as missing and falls through to the English.
    // A name found in neither place gives an empty string.
    if (g_scopeEnv.Texte) {
        std::string text = g_scopeEnv.Texte(name);
        if (!text.empty())
            return text;
    }
    for (const NamedText& t : kTexts)
        if (std::string(name) == t.name)
            return t.english;
    return std::string();
}

// Coupling symbols by trigger coupling.
constexpr const char* kCouplingSymbols[4] = {"AC", "", "LF", "HF"};

// Without a link the instrument counts as having four channels.
bool TwoChannels()
{
    const TraceEnvironment& env = GetTraceEnvironment();
    return env.link && env.link->Appareil2Voies != 0;
}

int Mode() { return data[ModeAppareil]; }

// A graph of an open window, or 0.
int OpenPanel(int number)
{
    // A handle left in the table after its panel has gone gives 0, so callers need test for zero
    // alone. The number is not range-checked here; FenetreOuverte does that for calls from
    // outside.
    const int p = Fen()[number];
    return p > 0 && cvi::PanelExists(p) ? p : 0;
}

// Persistence durations of control 52 by index; the first entry stands for "infinite" (8).
const char* const kSpoDurations[] = {"100 ms", "200 ms", "500 ms", "1 s", "2 s", "5 s", "10 s"};
// The value of the "infinite" item. It stands first in the list but keeps 8, while the finite
// durations after it have the values 1 to 7, so position and value differ.
inline constexpr int kSpoInfinite = 8;

// Creates the text empty; the builder or a later update fills it in.
void Text(int panel, int control, int top, int left, int width, int height = 16)
{
    cvi::NewCtrl(panel, cvi::CtrlKind::TextMsg, control, "", top, left);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_WIDTH, width);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_HEIGHT, height);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_BACK_COLOR, 0xE0E0E0);
}

void Button(int panel, int control, const char* text, int top, int left, int width)
{
    cvi::NewCtrl(panel, cvi::CtrlKind::Command, control, text, top, left);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_WIDTH, width);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_HEIGHT, 18);
}

void Place(int panel, int control, int top, int left)
{
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_TOP, top);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_LEFT, left);
}

void Hide(int panel, int control) { cvi::SetCtrlAttribute(panel, control, cvi::ATTR_VISIBLE, 0); }
void Show(int panel, int control, bool on) { cvi::SetCtrlAttribute(panel, control, cvi::ATTR_VISIBLE, on ? 1 : 0); }

// The read-outs' column left of the graph: rows of 14 px (a "µ" fits above its line's foot),
// framed in groups, the frames 2 px apart.
constexpr int kReadoutsTop = 2, kRow = 14, kReadoutWidth = 110, kFramePitch = 4 * kRow + 4 + 2;

// A hidden frame round `rows` read-out rows from `top`.
void ReadoutFrame(int panel, int control, int top, int rows)
{
    // The frame is 4 px higher than its rows, so the builder puts the first row 2 px below the
    // top. Four rows give a height of 60, and with the gap of 2 a pitch of 62.
    cvi::NewCtrl(panel, cvi::CtrlKind::Decoration, control, "", top, 2);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_HEIGHT, rows * kRow + 4);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_WIDTH, kReadoutWidth + 4);
    Hide(panel, control);
}

// The panel's builder: every control of the window with its number; the resize places them.
void BuildTrace(int p)
{
    // The callbacks installed below are given by name; RegisterPanelTrace binds the names for the
    // panel and the persistence controls to functions. The positions of controls listed in
    // LayoutTrace are provisional until AjustTrace runs.
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("Oscilloscope Trace"));
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 385);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 439);
    cvi::SetPanelAttribute(p, cvi::ATTR_BACK_COLOR, 0xE0E0E0);
    cvi::InstallPanelCallback(p, "AjustTrace");

    cvi::NewGraph(p, kTraceGraph, "", 0, 0, 363, 449);
    cvi::SetAxisRange(p, kTraceGraph, cvi::VAL_XAXIS, 0, kPlotPoints);
    cvi::SetAxisRange(p, kTraceGraph, cvi::VAL_YAXIS, kScaleTop, kScaleBottom);
    // With the axis reversed, larger ordinates lie lower on the graph; the image rows, counted
    // from kScaleTop, rely on this.
    cvi::SetGraphAttribute(p, kTraceGraph, cvi::ATTR_YREVERSE, 1);
    cvi::SetGraphAttribute(p, kTraceGraph, cvi::ATTR_MARGIN_LEFT, kTracePlotLeft);
    cvi::SetGraphAttribute(p, kTraceGraph, cvi::ATTR_MARGIN_RIGHT, kTracePlotRight);
    cvi::SetGraphAttribute(p, kTraceGraph, cvi::ATTR_MARGIN_TOP, kTracePlotTop);
    cvi::SetGraphAttribute(p, kTraceGraph, cvi::ATTR_MARGIN_BOTTOM, kTracePlotBottom);
    cvi::SetGraphAttribute(p, kTraceGraph, cvi::ATTR_PLOT_BGCOLOR, 0x000000);
    cvi::SetGraphAttribute(p, kTraceGraph, cvi::ATTR_GRAPH_BGCOLOR, 0xE0E0E0);
    cvi::SetGraphAttribute(p, kTraceGraph, cvi::ATTR_GRID_COLOR, 0x606060);
    cvi::SetGraphAttribute(p, kTraceGraph, cvi::ATTR_XDIVISIONS, 10);
    cvi::SetGraphAttribute(p, kTraceGraph, cvi::ATTR_YDIVISIONS, 8);

    const char* const names[4] = {"1", "2", "3", "4"};
    for (int ch = 0; ch < 4; ++ch) {
        // Channel markers (a person drags them to move the channel) and their numbers.
        Text(p, kCtrlMarkerFirst + ch, 50 + 20 * ch, 2, 10, 4);
        cvi::SetCtrlVal(p, kCtrlMarkerFirst + ch, "");
        cvi::SetCtrlAttribute(p, kCtrlMarkerFirst + ch, cvi::ATTR_DRAGGABLE, 1);
        cvi::InstallCtrlCallback(p, kCtrlMarkerFirst + ch, "RefVoie");
        cvi::SetCtrlAttribute(p, kCtrlMarkerFirst + ch, cvi::ATTR_TOOLTIP, std::string("CH") + names[ch]);
        Text(p, kTraceMarkerLabels[ch], 50 + 20 * ch, 2, 10, 10);
        cvi::SetCtrlVal(p, kTraceMarkerLabels[ch], names[ch]);
        cvi::SetCtrlAttribute(p, kTraceMarkerLabels[ch], cvi::ATTR_TEXT_COLOR, CouleurTrace[ch]);
        // The number is what a person sees and takes hold of (the bar under it is 4 px high and
        // partly past the window's edge): it drags its marker too.
        cvi::SetCtrlAttribute(p, kTraceMarkerLabels[ch], cvi::ATTR_DRAGGABLE, 1);
        cvi::InstallCtrlCallback(p, kTraceMarkerLabels[ch], "RefVoie");
        cvi::SetCtrlAttribute(p, kTraceMarkerLabels[ch], cvi::ATTR_TOOLTIP, std::string("CH") + names[ch]);
        // Bar and number start hidden; this builder does not know which channels are on.
        Hide(p, kCtrlMarkerFirst + ch);
        Hide(p, kTraceMarkerLabels[ch]);
        Text(p, kTraceRefLabels[ch], 340, 25, 160, 12);
        Hide(p, kTraceRefLabels[ch]);
        Text(p, kTraceInfoLabels[ch], 8, 15, 180, 12);
        Hide(p, kTraceInfoLabels[ch]);
        // The cursor group takes the first place, so channel frames start one pitch lower: the
        // first at 2 + 62 = 64 and the fourth at 2 + 4 * 62 = 250. Index 0 of a channel's
        // read-outs is the frame, and 1 to 4 are its rows.
        ReadoutFrame(p, kTraceChannelReadouts[ch][0], kReadoutsTop + (ch + 1) * kFramePitch, 4);
        for (int k = 1; k < 5; ++k) {
            Text(p, kTraceChannelReadouts[ch][k], kReadoutsTop + (ch + 1) * kFramePitch + 2 + kRow * (k - 1), 4,
                 kReadoutWidth, kRow);
            Hide(p, kTraceChannelReadouts[ch][k]);
        }
    }
    Text(p, kTraceTrigMarker, 100, 430, 12, 12);
    cvi::SetCtrlVal(p, kTraceTrigMarker, "T");
    cvi::InstallCtrlCallback(p, kTraceGraph, "Reglage");
    Text(p, kTraceTrigLabel, 100, 418, 24, 12);
    Text(p, kTraceTrigPosMarker, 340, 200, 10, 10);
    Hide(p, kTraceTrigPosMarker);
    Text(p, kTraceAcqMode, 340, 150, 200, 12);
    Text(p, kCtrlPhaseText, 340, 320, 90, 14);
    Text(p, kTraceTimeBase, 335, 180, 90, 14);
    // The cursor read-outs one under another, then each channel's in a frame of its own, then
    // the phase: every frame round its rows, one under another.
    ReadoutFrame(p, kTraceCursorFrame, kReadoutsTop, 4);
    int row = 0;
    for (int c : {kTraceX1, kTraceX2, kTraceDX, kTraceInvDX}) {
        Text(p, c, kReadoutsTop + 2 + kRow * row++, 4, kReadoutWidth, kRow);
        Hide(p, c);
    }
    // Below the cursor frame and the four channel frames: 2 + 5 * 62 = 312.
    const int phase = kReadoutsTop + 5 * kFramePitch;
    ReadoutFrame(p, kTracePhaseFrame, phase, 2);
    Text(p, kTracePhaseLabel, phase + 2, 4, kReadoutWidth, kRow);
    Hide(p, kTracePhaseLabel);
    Text(p, kTracePhaseValue, phase + 2 + kRow, 4, kReadoutWidth, kRow);
    Hide(p, kTracePhaseValue);
    Button(p, kTraceZoom, "Zoom", 362, 200, 40);
    Button(p, kTraceZoomIn, "+", 362, 175, 22);
    Button(p, kTraceZoomOut, "-", 362, 225, 22);
    // Shares its place with the Zoom button, so one of the two must be hidden at a time. The zoom
    // starts off, hence this one is hidden below.
    Button(p, kTraceZoomOff, "Off", 362, 200, 40);
    for (int c : {kTraceZoomIn, kTraceZoomOut, kTraceZoomOff})
        Hide(p, c);
    Button(p, kTraceTrigLocked, "L", 362, 416, 16);
    // Lies on the same spot as the locked button; AjustTrace shows one of them according to
    // VerrouTrig.
    Button(p, kTraceTrigFree, "U", 362, 416, 16);
    Hide(p, kTraceTrigFree);
    Text(p, kTracePersistence, 366, 3, 30, 12);
    cvi::SetCtrlVal(p, kTracePersistence, "SPO");
    cvi::NewCtrl(p, cvi::CtrlKind::Ring, kTraceSpoDuration, "Duration", 364, 50);
    cvi::SetCtrlAttribute(p, kTraceSpoDuration, cvi::ATTR_WIDTH, 90);
    cvi::SetCtrlAttribute(p, kTraceSpoDuration, cvi::ATTR_HEIGHT, 18);
    // Must stay the first item, because ChangeLanguePanelTrace replaces item 0 with the translated
    // text. The finite durations are numbers with units and are not translated.
    cvi::InsertListItem(p, kTraceSpoDuration, -1, "infinite", kSpoInfinite);
    for (int i = 0; i < 7; ++i)
        cvi::InsertListItem(p, kTraceSpoDuration, -1, kSpoDurations[i], i + 1);
    cvi::InstallCtrlCallback(p, kTraceSpoDuration, "ParamSPO");
    Text(p, kTraceSpoCompanion, 364, 191, 10, 12);
    cvi::NewCtrl(p, cvi::CtrlKind::Toggle, kTraceSpoPalette, "Multicolor", 368, 175);
    cvi::SetCtrlAttribute(p, kTraceSpoPalette, cvi::ATTR_WIDTH, 110);
    cvi::SetCtrlAttribute(p, kTraceSpoPalette, cvi::ATTR_HEIGHT, 16);
    cvi::InstallCtrlCallback(p, kTraceSpoPalette, "ParamSPO");
    Button(p, kTraceSpoRefresh, "Refresh (F5)", 364, 304, 90);
    cvi::InstallCtrlCallback(p, kTraceSpoRefresh, "ParamSPO");
    for (int c : {kTraceSpoDuration, kTraceSpoCompanion, kTraceSpoPalette, kTraceSpoRefresh})
        Hide(p, c);
    Text(p, kTraceCorner, 366, 335, 10, 10);
    for (int c : {kTraceZoom, kTraceZoomIn, kTraceZoomOut, kTraceZoomOff, kTraceTrigLocked, kTraceTrigFree})
        cvi::InstallCtrlCallback(p, c, "ControleTrace");
}

// Sends one persistence command under the link lock.
void SendSpo(const std::function<int(ViSession)>& send)
{
    // Without a link nothing is sent. The set-up value already stored by ParamSPO remains, and
    // CreatePanelTrace shows it when the window opens again.
    const TraceEnvironment& env = GetTraceEnvironment();
    if (!env.link)
        return;
    // Held until the function returns, so the whole command runs under it. The command's result is
    // not looked at.
    DialComHold hold;
    send(env.link->session);
}

// Turns keys pressed on the trace window into actions on the scope control panel. Keys change that
// panel's controls and commit them, so the controls' own callbacks do the work and the panel shows
// the same values.
void ReplayKey(int key)
{
    IScopePanel& s = Scope();
    const int mode = Mode();
    const bool two = TwoChannels();
    // The new value must be in the control before the commit, since the callback is what acts on
    // it.
    auto step = [&](int control, double by) {
        s.SetValue(control, s.Value(control) + by);
        s.Commit(control);
    };
    // Autoset of one channel is skipped for a math channel, outside scope display, and for
    // channels 2 and 3 counted from 0 on a two-channel instrument.
    auto autoset = [&](int ch) {
        if (data[MathActive[ch]] == 0 && mode == kModeScopeDisplay && !(two && ch >= 2))
            s.Commit(kScopeAutosetFirst + ch);
    };
    switch (key) {
    case cvi::VKEY_LEFT: step(kScopeTimeBase, +1); break;
    case cvi::VKEY_RIGHT: step(kScopeTimeBase, -1); break;
    case cvi::VKEY_PAGE_UP:
    case cvi::VKEY_PAGE_DOWN: {
        // Acts on the currently selected channel and moves the focus to it first. Page Up lowers
        // the sensitivity control's value by one step and Page Down raises it.
        const int ch = s.VoieSelect();
        s.Focus(kScopeFocusFirst + ch);
        step(kScopeSensitivityFirst + ch, key == cvi::VKEY_PAGE_UP ? -1 : +1);
        break;
    }
    case cvi::VKEY_F1 + 0:
    case cvi::VKEY_F1 + 1:
    case cvi::VKEY_F1 + 2:
    case cvi::VKEY_F1 + 3: autoset(key - cvi::VKEY_F1); break;
    case cvi::VKEY_F1 + 4:
        if (mode == kModeScopeDisplay)
            s.Commit(kScopeFullAutoset);
        break;
    case cvi::VKEY_F1 + 5: s.Commit(kScopeTrigLevel50); break;
    // The trigger level moves by the control's own increment, so the step follows whatever the
    // control is set to at that moment.
    case cvi::VKEY_F1 + 6: step(kScopeTrigLevel, -s.Increment(kScopeTrigLevel)); break;
    case cvi::VKEY_F1 + 7: step(kScopeTrigLevel, +s.Increment(kScopeTrigLevel)); break;
    // Selects the next channel and wraps within those the instrument has: after 1 comes 0 with two
    // channels, after 3 comes 0 with four.
    case cvi::VKEY_F1 + 8: s.SetVoieSelect((s.VoieSelect() + 1) % (two ? 2 : 4)); break;
    default: break;
    }
}

} // namespace

// --- the scope control panel on the model ------------------------------------------------

double ModelScopePanel::Value(int control)
{
    // Starting from 0 means that a read which leaves the variable alone gives 0.
    double v = 0;
    cvi::GetCtrlVal(Fen()[kWinScopeControls], control, v);
    return v;
}

void ModelScopePanel::SetValue(int control, double value)
{
    cvi::SetCtrlVal(Fen()[kWinScopeControls], control, cvi::Value(value));
}

double ModelScopePanel::Increment(int control)
{
    double v = 0;
    cvi::GetCtrlAttribute(Fen()[kWinScopeControls], control, cvi::ATTR_INCR_VALUE, v);
    return v;
}

void ModelScopePanel::Commit(int control) { cvi::CallCtrlCallback(Fen()[kWinScopeControls], control, cvi::EVENT_COMMIT); }

void SetScopeWindowEnvironment(const ScopeWindowEnvironment& environment) { g_scopeEnv = environment; }
// The range check matches the 50 entries of the private table; numbers outside it give 0, like a
// closed window. The drawing step finds its panels through this function.
int FenetreOuverte(int number) { return number >= 0 && number < 50 ? OpenPanel(number) : 0; }
const ScopeWindowEnvironment& GetScopeWindowEnvironment() { return g_scopeEnv; }

// Must run before CreatePanelTrace, whose LoadPanel needs the builder registered here and whose
// controls name their callbacks.
void RegisterPanelTrace()
{
    cvi::RegisterPanelResource(kWinTrace, BuildTrace);
    cvi::BindPanelCallback("AjustTrace", AjustTrace);
    cvi::BindCtrlCallback("ParamSPO", ParamSPO);
    RegisterScopeTools();
}

// Sets the texts that depend on the language or the set-up file's name. CreatePanelTrace calls it
// on the new panel, and it can be called again on an open one.
void ChangeLanguePanelTrace(int panel)
{
    char title[400];
    cvi::Fmt(title, "- %s - %s", std::string(g_scopeEnv.NomFichierScope ? g_scopeEnv.NomFichierScope : ""),
             T("PanelTraceTitle"));
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE, std::string(title));
    cvi::SetCtrlAttribute(panel, kTraceSpoDuration, cvi::ATTR_LABEL_TEXT, T("SPO_Duree"));
    int count = 0;
    cvi::GetNumListItems(panel, kTraceSpoDuration, count);
    // The item is replaced by deleting and inserting it at the same position with the same value
    // 8. The count guards against deleting from an empty list. CreatePanelTrace selects the stored
    // duration after this call, so the replacement does not disturb its choice.
    if (count > 0) {
        cvi::DeleteListItem(panel, kTraceSpoDuration, 0, 1);
        cvi::InsertListItem(panel, kTraceSpoDuration, 0, T("SPO_DureeInf"), kSpoInfinite);
    }
    cvi::SetCtrlAttribute(panel, kTraceSpoPalette, cvi::ATTR_LABEL_TEXT, T("SPO_Multicolor"));
    cvi::SetCtrlAttribute(panel, kTraceSpoRefresh, cvi::ATTR_LABEL_TEXT, T("Refresh"));
}

// Resets the model from the set-up, loads the panel, fills it, lays it out and then displays it.
// The display comes last, after texts, colours and places are settled. Returns the panel handle,
// or LoadPanel's zero or negative result when loading fails.
int CreatePanelTrace()
{
    const TraceEnvironment& env = GetTraceEnvironment();
    const int mode = Mode();
    {
        // This block ends before the panel is touched. The mutex is not recursive and AjustTrace,
        // called further down, locks it again, so holding it for the whole function would block
        // the thread on itself.
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        DataTraceRecord& d = DataTrace;
        for (int ch = 0; ch < 4; ++ch) {
            d.PosVoie[ch] = data[Decadrage[ch]];
            d.VoieActive[ch] = data[VoieActive[ch]];
            d.NiveauTrig[ch] = data[NiveauTrigger[ch]];
        }
        // The divisor is a floating number, so the fraction is kept: a set-up value of 2500 gives
        // 0.5.
        d.RetardTrig = data[PositionTrigger] / 5000.0;
        d.GaucheGraphe = 0;
        d.MasqueVoies = 0;
        d.LargeurGraphe = 416;
        d.HauteurGraphe = 345;
        d.NbCurseurs = d.CurseurTrig = d.Curseur1 = d.Curseur2 = 0;
        d.EtatRunStop = -1;
        d.FacteurZoomMem = 100;
        d.DebutZoomMem = 0;
        d.IndexBdtZoomMem = 5;
        d.VerrouTrig = 1;
        // In scope display the zoom starts on when the set-up has EtatZoom at 2 or a time base
        // index below 5. The flag alone does not open the zoom; the zoom button's handler is
        // called for it once the controls are filled.
        d.ZoomActif = mode == kModeScopeDisplay && (data[EtatZoom] == 2 || data[BaseDeTemps] < 5) ? 1 : 0;
    }
    ResetTraceDrawing();
    const int p = cvi::LoadPanel(0, kWinTrace);
    // On failure the window table keeps its former entry, but the model and the drawing state have
    // already been reset.
    if (p <= 0)
        return p;
    // Stored before the updates below, because MajPanelTrace and AffichageGraticule look the panel
    // up in this table.
    Fen()[kWinTrace] = p;
    if (const std::int32_t* g = env.FenetreTrace) {
        // Small or negative places are raised so the window does not open off the top or left of
        // the screen: a saved pair 10, -5 becomes 22, 0.
        cvi::SetPanelPos(p, g[0] >= 23 ? g[0] : 22, g[1] >= 1 ? g[1] : 0);
        // A place never saved (zero size) keeps the panel's own size.
        if (g[2] > 0 && g[3] > 0) {
            cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, g[2]);
            cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, g[3]);
        }
    }
    ChangeLanguePanelTrace(p);
    for (int ch = 0; ch < 4; ++ch)
        cvi::SetCtrlAttribute(p, kCtrlMarkerFirst + ch, cvi::ATTR_BACK_COLOR, CouleurTrace[ch]);
    // In each channel's group, row 2 belongs to the first cursor and row 3, below, to the second.
    // They take that cursor's colour, as the X1 and X2 read-outs do.
    for (int c : {int(kTraceX1), kTraceChannelReadouts[0][2], kTraceChannelReadouts[1][2], kTraceChannelReadouts[2][2],
                  kTraceChannelReadouts[3][2]})
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_TEXT_COLOR, kCursor1Colour);
    for (int c : {int(kTraceX2), kTraceChannelReadouts[0][3], kTraceChannelReadouts[1][3], kTraceChannelReadouts[2][3],
                  kTraceChannelReadouts[3][3]})
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_TEXT_COLOR, kCursor2Colour);
    for (int n = 0; n < 4; ++n) {
        const int c = kTraceRefLabels[n];
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_TEXT_COLOR, CouleurTraceRef[n]);
        // strnlen stops at the buffer's size, so a unit text that fills it without a terminator is
        // still read within bounds.
        cvi::SetCtrlVal(p, c, std::string(UnitRef[n], strnlen(UnitRef[n], kUnitTextSize)));
        // The persistence image is drawn without reference traces, so their labels are hidden in
        // that mode even when the references are switched on.
        Show(p, c, data[ReferenceAffichee[n]] != 0 && mode != kModeSpoDisplay);
    }
    // The persistence display has its own row of controls in place of the zoom button.
    if (mode == kModeSpoDisplay) {
        Hide(p, kTraceZoom);
        for (int c : {kTraceSpoDuration, kTraceSpoCompanion, kTraceSpoPalette, kTraceSpoRefresh})
            Show(p, c, true);
        // The set-up stores the item's value, not its position: 8 selects "infinite", 1 selects
        // "100 ms".
        cvi::SetCtrlVal(p, kTraceSpoDuration, int(data[DureePersistance]));
        cvi::SetCtrlVal(p, kTraceSpoPalette, data[PalettePersistance] != 0 ? 1 : 0);
    }
    const bool infos = g_scopeEnv.InfosVoies && *g_scopeEnv.InfosVoies != 0;
    for (int ch = 0; ch < 4; ++ch) {
        cvi::SetCtrlVal(p, kTraceInfoLabels[ch], Scope().InfosVoie(ch));
        // Needs both the channel and the information option switched on. The text is filled in
        // either way, so showing the label later does not require it to be set again.
        Show(p, kTraceInfoLabels[ch], data[VoieActive[ch]] != 0 && infos);
    }
    const int kind = data[TypeTrigger];
    // Mains triggering has no channel colour and no coupling symbol to show, so it gets a fixed
    // colour and an empty label.
    if (kind == kTrigKindMains) {
        cvi::SetCtrlAttribute(p, kTraceTrigMarker, cvi::ATTR_BACK_COLOR, 0x0000FF);
        cvi::SetCtrlAttribute(p, kTraceTrigMarker, cvi::ATTR_TEXT_COLOR, 0x0000FF);
        cvi::SetCtrlAttribute(p, kTraceTrigLabel, cvi::ATTR_TEXT_COLOR, 0x0000FF);
        cvi::SetCtrlVal(p, kTraceTrigLabel, "");
    } else {
        // Sources beyond CH4 are outside the set-up's range: they take the external colour.
        const int src = data[SourceTrigger];
        // With four channels, source 3 is the fourth channel and takes its trace colour; with two
        // channels the same number means the external input. Testing this first also keeps
        // CouleurTrace from being read past its four entries.
        const bool external = src > 3 || (src == 3 && TwoChannels());
        const int colour = external ? kExternalColour : CouleurTrace[src];
        cvi::SetCtrlAttribute(p, kTraceTrigMarker, cvi::ATTR_BACK_COLOR, colour);
        // The "T" shows in the trigger's colour over the plot.
        cvi::SetCtrlAttribute(p, kTraceTrigMarker, cvi::ATTR_TEXT_COLOR, colour);
        cvi::SetCtrlAttribute(p, kTraceTrigLabel, cvi::ATTR_TEXT_COLOR, colour);
        // Sources above 3 use the last coupling entry, which keeps the index within 0 to 3.
        const int coupling = data[CouplageTrigger[src > 3 ? 3 : src]];
        // A coupling value outside the table shows no symbol, and neither does coupling 1, whose
        // entry is empty. TV triggering hides the symbol whatever the coupling.
        const char* symbol = coupling >= 0 && coupling < 4 ? kCouplingSymbols[coupling] : "";
        cvi::SetCtrlVal(p, kTraceTrigLabel, kind == kTrigKindTv ? "" : symbol);
    }
    // The zoom cannot be started while the FFT window is shown.
    cvi::SetCtrlAttribute(p, kTraceZoom, cvi::ATTR_DIMMED, env.windows && env.windows->AfficheTraceFFT() ? 1 : 0);
    if (DataTrace.ZoomActif) {
        // The acquisition time base is sent before the zoom handler runs. The hold ends with this
        // block, so the handler is entered with the link released.
        if (env.link) {
            DialComHold hold;
            TimeBase(env.link->session, data[BaseDeTempsAcquisition]);
        }
        // Opens the zoom as if its button had been pressed, through the environment's handler when
        // there is one, else through the built-in one.
        if (g_scopeEnv.ControleTrace)
            g_scopeEnv.ControleTrace(p, kTraceZoom, cvi::EVENT_COMMIT, 1);
        else
            ControleTrace(p, kTraceZoom, cvi::EVENT_COMMIT, nullptr, 1, 0);
    }
    cvi::SetCtrlAttribute(p, kTracePersistence, cvi::ATTR_TOOLTIP, T("itemMenuAffichModeAffRemanence"));
    // The trigger marker opens locked; its two buttons say how to move it.
    cvi::SetCtrlAttribute(p, kTraceTrigLocked, cvi::ATTR_TOOLTIP, T("BulleTrigVerrouille"));
    cvi::SetCtrlAttribute(p, kTraceTrigFree, cvi::ATTR_TOOLTIP, T("BulleTrigLibre"));
    MajPanelTrace();
    // Called directly, as if the panel had just been resized, to place every control for the size
    // set above. It must follow the zoom handling, because the height left for the graph depends
    // on ZoomActif.
    AjustTrace(p, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);
    cvi::PlacePanelBesideShown(p);
    cvi::DisplayPanel(p);
    return p;
}

// Brings the texts, grid and cursors up to date on the open window. It does nothing while the
// trace task is inactive or the window is closed, and returns 0 in every case.
int MajPanelTrace()
{
    if (!TacheTraceActivee)
        return 0;
    const int p = OpenPanel(kWinTrace);
    if (!p)
        return 0;
    // While the zoom is on, the time base text is left as it is, so a periodic update does not
    // overwrite it.
    if (!DataTrace.ZoomActif && g_scopeEnv.TimeBaseText)
        cvi::SetCtrlVal(p, kTraceTimeBase, g_scopeEnv.TimeBaseText(data[BaseDeTemps]));
    AffichageGraticule();
    if (g_scopeEnv.AffichageCurseurs)
        g_scopeEnv.AffichageCurseurs();
    else
        AffichageCurseurs();
    // The "SPO" mark appears in scope display alone, when persistence is switched on; a missing
    // flag counts as off.
    Show(p, kTracePersistence,
         Mode() == kModeScopeDisplay && g_scopeEnv.Persistance && *g_scopeEnv.Persistance != 0);
    return 0;
}

// Pure arithmetic in pixels: W and H are the panel's size, G the column at the left and B the band
// at the bottom. With W 439, H 385, G 0 and B 25 the plot is 416 by 345 and the graph control 449
// by 363, the sizes the builder and the model start with.
TraceLayout LayoutTrace(int W, int H, int G, int B)
{
    TraceLayout t;
    t.HauteurGraphe = H - 15 - B;
    t.graphHeight = H + 3 - B;
    t.LargeurGraphe = W - 23 - G;
    t.graphLeft = G;
    t.graphWidth = W + 10 - G;
    const int L = t.LargeurGraphe;
    // Centres the zoom buttons: W 439 and G 0 give 415 / 2 = 207 in whole numbers, with "+" at 182
    // and "-" at 232.
    const int Z = (W + G - 24) / 2;
    // Each entry holds control, left, top; Place takes its arguments the other way round, top
    // before left. Zoom and its "Off" button share a place, as do the two trigger lock buttons.
    const TracePlace places[22] = {
        {kCtrlPhaseText, W - 120, H - B - 7},
        {kTraceZoom, Z, H - 23},
        {kTraceZoomOff, Z, H - 23},
        {kTraceZoomIn, Z - 25, H - 23},
        {kTraceZoomOut, Z + 25, H - 23},
        {kTraceTimeBase, G + (L - 70) / 2, H - B - 10},
        {kTraceCorner, W - 104, H - 19},
        {kTracePersistence, G + 3, H - 19},
        {kTraceTrigLocked, G + L, H - 21},
        {kTraceTrigFree, G + L, H - 21},
        {kTraceRef1, G + 25, H - 23},
        {kTraceRef2, G + 25, H - 13},
        {kTraceRef3, G + L / 2 + 48, H - 23},
        {kTraceRef4, G + L / 2 + 48, H - 13},
        {kTraceInfo1, G + 15, 8},
        {kTraceInfo2, G + 15, 19},
        {kTraceInfo3, G + L / 2 + 48, 8},
        {kTraceInfo4, G + L / 2 + 48, 19},
        {kTraceSpoDuration, G + 50, H - 21},
        {kTraceSpoPalette, G + 175, H - 17},
        {kTraceSpoCompanion, G + 191, H - 21},
        {kTraceSpoRefresh, G + 304, H - 21},
    };
    // The count must follow the table. AjustTrace walks every entry of t.places, so one left
    // unfilled would still be used.
    for (int i = 0; i < 22; ++i)
        t.places[i] = places[i];
    return t;
}

// The panel's callback for keys, closing and resizing. CreatePanelTrace also calls it directly for
// the first layout. Other events are ignored, and the result is 0 throughout.
int AjustTrace(int panel, int event, void*, int eventData1, int)
{
    const TraceEnvironment& env = GetTraceEnvironment();
    if (event == cvi::EVENT_KEYPRESS) {
        // Ctrl+C copies the window's picture to the clipboard; every other key goes to the scope
        // controls.
        if (eventData1 == (cvi::KEY_CTRL | 'C'))
            cvi::ClipboardPutPanelImage(panel);
        else
            ReplayKey(eventData1);
        return 0;
    }
    if (event == cvi::EVENT_CLOSE) {
        // The close box asks to quit, as the main window's does.
        if (const int main = OpenPanel(kMainWindow))
            cvi::CallPanelCallback(main, cvi::EVENT_CLOSE);
        // The trace window is not closed here: the request goes to the main window's callback, and
        // if the main window is not open nothing happens.
        return 0;
    }
    if (event != cvi::EVENT_PANEL_SIZE)
        return 0;
    // A maximised window shows the channel information.
    if (g_scopeEnv.Maximised && g_scopeEnv.GestionMenuAffichage && g_scopeEnv.Maximised(panel)
        && g_scopeEnv.InfosVoies && *g_scopeEnv.InfosVoies == 0)
        g_scopeEnv.GestionMenuAffichage(kMenuInfosVoies);
    int W = 0, H = 0;
    cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, W);
    cvi::GetPanelAttribute(panel, cvi::ATTR_HEIGHT, H);
    // Cursor positions are read before the graph changes size and put back once the layout is
    // done, so that both keep their places on the axes. With fewer than two cursors nothing is
    // saved or restored.
    double cx[2] = {}, cy[2] = {};
    int cursors = 0;
    cvi::GetGraphAttribute(panel, kTraceGraph, cvi::ATTR_NUM_CURSORS, cursors);
    const bool both = cursors >= 2;
    if (both)
        for (int i = 0; i < 2; ++i)
            cvi::GetGraphCursor(panel, kTraceGraph, i + 1, cx[i], cy[i]);
    TraceLayout t;
    int G = 0;
    {
        // The lock covers the calculation and the model's new plot size, which belong together. It
        // is released before the controls are moved.
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        DataTraceRecord& d = DataTrace;
        // The persistence display takes the plain band even if the zoom flag is still set, since
        // its zoom controls are not shown.
        const int B = d.ZoomActif == 0 || Mode() == kModeSpoDisplay ? kBandPlain : kBandZoomed;
        G = d.GaucheGraphe;
        t = LayoutTrace(W, H, G, B);
        d.HauteurGraphe = t.HauteurGraphe;
        d.LargeurGraphe = t.LargeurGraphe;
    }
    cvi::SetCtrlAttribute(panel, kTraceGraph, cvi::ATTR_HEIGHT, t.graphHeight);
    cvi::SetCtrlAttribute(panel, kTraceGraph, cvi::ATTR_LEFT, t.graphLeft);
    cvi::SetCtrlAttribute(panel, kTraceGraph, cvi::ATTR_WIDTH, t.graphWidth);
    for (const TracePlace& place : t.places) {
        cvi::SetCtrlAttribute(panel, place.control, cvi::ATTR_LEFT, place.left);
        cvi::SetCtrlAttribute(panel, place.control, cvi::ATTR_TOP, place.top);
    }
    // The two buttons lie on top of each other, so the flag decides which one can be seen and
    // clicked.
    Show(panel, kTraceTrigLocked, DataTrace.VerrouTrig == 1);
    Show(panel, kTraceTrigFree, DataTrace.VerrouTrig == 0);
    std::string text;
    // A non-repetitive acquisition takes precedence over the average rate. In persistence mode, or
    // with no averaging, the text stays empty, and setting it clears what an earlier layout
    // showed.
    if (Mode() != kModeSpoDisplay) {
        if (data[AcquisitionRepetitive] == 0) {
            text = T("InfoModeSignalNonRepetitif");
        } else {
            static const char* const rates[4] = {"itemMenuHorizMoy2", "itemMenuHorizMoy4", "itemMenuHorizMoy16",
                                                 "itemMenuHorizMoy64"};
            const int m = data[Moyennage];
            // The stored value is one above the table index: 3 picks rates[2], "Average rate: 16".
            // Values outside 1 to 4 show nothing.
            if (m >= 1 && m <= 4)
                text = T(rates[m - 1]);
        }
    }
    cvi::SetCtrlVal(panel, kTraceAcqMode, text);
    int width = 0;
    // Read after the text is set, so the centring uses the control's present width: 200 px in a
    // plot of 416 with G 0 gives left 108.
    cvi::GetCtrlAttribute(panel, kTraceAcqMode, cvi::ATTR_WIDTH, width);
    cvi::SetCtrlAttribute(panel, kTraceAcqMode, cvi::ATTR_LEFT, G + (t.LargeurGraphe - width) / 2);
    // Zero means there is no zoom scroll bar. HauteurGraphe + 18 equals the graph control's
    // height, so the bar begins at the graph's lower edge. The environment's function places it
    // when given; otherwise the control is moved here if it still exists.
    if (DataTrace.ScrollBarZoom) {
        if (g_scopeEnv.PlaceZoomScrollBar) {
            g_scopeEnv.PlaceZoomScrollBar(G + 2, t.HauteurGraphe + 18, t.LargeurGraphe + 21);
        } else if (cvi::CtrlExists(panel, DataTrace.ScrollBarZoom)) {
            Place(panel, DataTrace.ScrollBarZoom, t.HauteurGraphe + 18, G + 2);
            cvi::SetCtrlAttribute(panel, DataTrace.ScrollBarZoom, cvi::ATTR_WIDTH, t.LargeurGraphe + 21);
        }
        cvi::SetCtrlAttribute(panel, kTraceTrigPosMarker, cvi::ATTR_TOP, t.HauteurGraphe + 18);
    }
    if (both)
        for (int i = 0; i < 2; ++i)
            cvi::SetGraphCursor(panel, kTraceGraph, i + 1, cx[i], cy[i]);
    if (env.windows) {
        // The window operations of the live display assume the model locked.
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        // The mutex is already held and is not recursive, so these two must not lock it
        // themselves. They come after the new plot size is in the model.
        env.windows->PositionTrigger();
        env.windows->AfficheRepere();
    }
    AffichageGraticule();
    // Repaints the graph once size, cursors and grid are all in place.
    cvi::RefreshGraph(panel, kTraceGraph);
    return 0;
}

// Applies the grid setting to the windows of the current mode. Called after a layout and at each
// window update, so a changed setting or mode reaches the graphs then.
void AffichageGraticule()
{
    const int grid = data[Graticule] != 0 ? 1 : 0;
    // A window that is not open gives panel 0 and is skipped, so the cases below need no test of
    // their own.
    auto set = [](int panel, int control, int xdiv, int ydiv, int xgrid, int ygrid) {
        if (!panel)
            return;
        cvi::SetGraphAttribute(panel, control, cvi::ATTR_XDIVISIONS, xdiv);
        cvi::SetGraphAttribute(panel, control, cvi::ATTR_YDIVISIONS, ydiv);
        cvi::SetGraphAttribute(panel, control, cvi::ATTR_XGRID_VISIBLE, xgrid);
        cvi::SetGraphAttribute(panel, control, cvi::ATTR_YGRID_VISIBLE, ygrid);
    };
    switch (Mode()) {
    case kModeScopeDisplay:
        set(OpenPanel(kWinTrace), kTraceGraph, 10, 8, grid, grid);
        set(OpenPanel(kWinTraceFFT), kFftGraph, 10, 8, grid, grid);
        set(OpenPanel(kWinTraceXY), kXYGraph, 8, 8, grid, grid);
        break;
    // The recorder's grid stays on whatever the Graticule setting; the same holds for the
    // analyser's horizontal lines below.
    case kModeRecorderDisplay:
        set(OpenPanel(kWinTraceR), kRecorderGraph, 10, 8, 1, 1);
        break;
    case kModeAnalyserDisplay:
        if (const int p = OpenPanel(kWinTraceA))
            for (int c : kAnalyserGraphs)
                cvi::SetGraphAttribute(p, c, cvi::ATTR_YGRID_VISIBLE, 1);
        break;
    case kModeSpoDisplay:
        if (const int p = OpenPanel(kWinTrace)) {
            // The graph's own grid would double the polygon DrawImage plots over the image, so
            // both directions are switched off here.
            cvi::SetGraphAttribute(p, kTraceGraph, cvi::ATTR_XGRID_VISIBLE, 0);
            cvi::SetGraphAttribute(p, kTraceGraph, cvi::ATTR_YGRID_VISIBLE, 0);
        }
        break;
    default:
        break;
    }
}

// Handles the persistence controls. Duration and palette are stored in the set-up first and then
// sent, so the choice is kept even when no instrument is linked. Refresh stores nothing. Events
// other than a commit are ignored.
int ParamSPO(int panel, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    int value = 0;
    switch (control) {
    case kTraceSpoDuration:
        cvi::GetCtrlVal(panel, control, value);
        // The value is the list item's own number, 1 to 8, which is also what DureeSPO receives.
        data[DureePersistance] = std::uint16_t(value);
        SendSpo([value](ViSession s) { return DureeSPO(s, value); });
        break;
    case kTraceSpoPalette:
        cvi::GetCtrlVal(panel, control, value);
        // Stored as 0 or 1, the same form that is sent to the instrument.
        data[PalettePersistance] = value != 0 ? 1 : 0;
        SendSpo([value](ViSession s) { return PaletteSPO(s, value != 0 ? 1 : 0); });
        break;
    case kTraceSpoRefresh:
        SendSpo([](ViSession s) { return RefreshSPO(s); });
        break;
    default:
        break;
    }
    return 0;
}

} // namespace ostrana
