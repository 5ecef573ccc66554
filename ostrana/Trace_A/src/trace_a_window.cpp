// The analyser window: panel 33 on the panel model, its opening, layout, keys and close.
#include "ostrana/trace_a.h"

#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/langue.h"
#include "ostrana/trace_window.h"
#include "platform/cvi_format.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_view.h"

#include <mutex>
#include <string>

namespace ostrana {

namespace {

// Fallback window table, used when the environment supplies none. It starts zeroed, which Open
// reads as "no window".
int g_ownFenPrinc[50] = {};

// Opening, lookup and close all go through this choice, so a handle is found again as long as the
// same table stays installed.
int* Fen()
{
    const ScopeWindowEnvironment& env = GetScopeWindowEnvironment();
    return env.FenPrinc ? env.FenPrinc : g_ownFenPrinc;
}

// Gives 0 for an empty slot and also for a stale handle whose panel no longer exists. The number
// is not range-checked, and the fallback table takes 0 to 49.
int Open(int number)
{
    const int p = Fen()[number];
    return p > 0 && cvi::PanelExists(p) ? p : 0;
}

// With no instrument link the answer is false, so the window is laid out for four channels.
bool TwoChannels()
{
    const TraceEnvironment& env = GetTraceEnvironment();
    return env.link && env.link->Appareil2Voies != 0;
}

int Lang() { return LangueValide(LangueAppli); }

void Show(int p, int c, bool on) { cvi::SetCtrlAttribute(p, c, cvi::ATTR_VISIBLE, on ? 1 : 0); }

// Column left edges from the table's margin, columns 1 to 6.
constexpr int kColumnLeft[6] = {58, 122, 191, 254, 317, 381};
// Less than the smallest column step (191 to 254 is 63), so neighbouring cells do not overlap.
constexpr int kCellWidth = 60;
// Rows start 30 below the table top, so the fourth begins at 75 and its 14-high text ends at 89,
// inside the 100 reserved for the table.
constexpr int kRowHeight = 15;

// The window's default size, before a place was ever saved.
constexpr int kDefaultHeight = 500;
constexpr int kDefaultWidth = 640;

// The control is created at 0,0 and stays there until LayOut places it. The height of one less
// than the row step keeps a pixel between rows.
void Text(int p, int control, int width, const std::string& text = std::string())
{
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, control, "", 0, 0);
    cvi::SetCtrlAttribute(p, control, cvi::ATTR_WIDTH, width);
    cvi::SetCtrlAttribute(p, control, cvi::ATTR_HEIGHT, kRowHeight - 1);
    cvi::SetCtrlVal(p, control, text);
}

// The panel's builder: the four graphs and the table; the resize places them.
void BuildTraceA(int p)
{
    // The texts set here come from language entry 0 and are provisional: CreatePanelTraceA
    // replaces them in the current language before the window is displayed.
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string(PanelTraceATitle[0]));
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, kDefaultHeight);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, kDefaultWidth);
    cvi::SetPanelAttribute(p, cvi::ATTR_BACK_COLOR, 0xE0E0E0);
    cvi::InstallPanelCallback(p, "AjustTraceA");
    for (int ch = 0; ch < 4; ++ch) {
        const int g = kTraceAGraphs[ch];
        cvi::NewGraph(p, g, "", 0, 0, 200, 320);
        // Room for 32 bars at positions 0 to 31 with half a unit on either side; DrawBars sets the
        // range again from the real count.
        cvi::SetAxisRange(p, g, cvi::VAL_XAXIS, -0.5, 31.5);
        cvi::SetAxisRange(p, g, cvi::VAL_YAXIS, 0, 1);
        cvi::SetGraphAttribute(p, g, cvi::ATTR_MARGIN_LEFT, 8);
        cvi::SetGraphAttribute(p, g, cvi::ATTR_MARGIN_RIGHT, 8);
        cvi::SetGraphAttribute(p, g, cvi::ATTR_MARGIN_TOP, 16);
        cvi::SetGraphAttribute(p, g, cvi::ATTR_MARGIN_BOTTOM, 6);
        cvi::SetGraphAttribute(p, g, cvi::ATTR_PLOT_BGCOLOR, 0x000000);
        cvi::SetGraphAttribute(p, g, cvi::ATTR_GRAPH_BGCOLOR, 0xE0E0E0);
        cvi::SetGraphAttribute(p, g, cvi::ATTR_GRID_COLOR, 0x606060);
        cvi::SetGraphAttribute(p, g, cvi::ATTR_XDIVISIONS, 8);
        cvi::SetGraphAttribute(p, g, cvi::ATTR_YDIVISIONS, 5);
        cvi::SetGraphAttribute(p, g, cvi::ATTR_XGRID_VISIBLE, 0);
    }
    cvi::NewCtrl(p, cvi::CtrlKind::Decoration, kTraceAOrnament7, "", 0, 0);
    cvi::SetCtrlAttribute(p, kTraceAOrnament7, cvi::ATTR_WIDTH, 160);
    cvi::SetCtrlAttribute(p, kTraceAOrnament7, cvi::ATTR_HEIGHT, 88);
    cvi::NewCtrl(p, cvi::CtrlKind::Decoration, kTraceAOrnament6, "", 0, 0);
    cvi::SetCtrlAttribute(p, kTraceAOrnament6, cvi::ATTR_WIDTH, 253);
    cvi::SetCtrlAttribute(p, kTraceAOrnament6, cvi::ATTR_HEIGHT, 88);
    Text(p, kTraceASignalCaption, 150, TraceALabelSignal[0]);
    Text(p, kTraceARefCaption, 230, TraceAReferenceMesureHarmonique[0][0]);
    // The order must match kTraceAColumnCaptions and the list in ChangeLanguePanelTraceA. Vrms
    // stands twice: first for the signal, last for the reference harmonic.
    const Texts5* captions[6] = {&TraceALabelVrms,  &TraceALabelTHD,       &TraceALabelRatio,
                                 &TraceALabelPhase, &TraceALabelFrequence, &TraceALabelVrms};
    for (int c = 0; c < 6; ++c)
        Text(p, kTraceAColumnCaptions[c], kCellWidth, (*captions[c])[0]);
    for (int ch = 0; ch < 4; ++ch) {
        Text(p, kTraceARowCaptions[ch], 44, "CH" + std::to_string(ch + 1));
        cvi::SetCtrlAttribute(p, kTraceARowCaptions[ch], cvi::ATTR_TEXT_COLOR, CouleurTrace[ch]);
        for (int c = 0; c < 6; ++c)
            Text(p, kTraceACells[c][ch], kCellWidth, kTraceAPlaceholders[c]);
    }
}

// Reads the size from the panel itself, not from event data, so it serves both a user's resize and
// the direct call made at opening.
void LayOut(int panel)
{
    int W = 0, H = 0;
    cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, W);
    cvi::GetPanelAttribute(panel, cvi::ATTR_HEIGHT, H);
    const TraceALayout t = LayoutTraceA(W, H, TwoChannels());
    // Graphs 3 and 4 are placed even on a two-channel instrument, where CreatePanelTraceA has
    // hidden them.
    for (const TraceAPlace& g : t.graphs) {
        cvi::SetCtrlAttribute(panel, g.control, cvi::ATTR_LEFT, g.left);
        cvi::SetCtrlAttribute(panel, g.control, cvi::ATTR_TOP, g.top);
        cvi::SetCtrlAttribute(panel, g.control, cvi::ATTR_WIDTH, t.graphWidth);
        cvi::SetCtrlAttribute(panel, g.control, cvi::ATTR_HEIGHT, t.graphHeight);
    }
    for (int i = 0; i < t.tableCount; ++i) {
        cvi::SetCtrlAttribute(panel, t.table[i].control, cvi::ATTR_LEFT, t.table[i].left);
        cvi::SetCtrlAttribute(panel, t.table[i].control, cvi::ATTR_TOP, t.table[i].top);
    }
    for (int g : kTraceAGraphs)
        cvi::RefreshGraph(panel, g);
}

} // namespace

// Pure arithmetic that touches no panel. For 640 by 500 with four channels, 400 is left above the
// table, so the graphs are 320 by 200, the table starts at 400 and its margin is 105. With two
// channels the graphs are 400 high.
TraceALayout LayoutTraceA(int W, int H, bool twoChannels)
{
    TraceALayout t;
    const int free = H - kTraceATableHeight;
    t.graphHeight = twoChannels ? free : free / 2;
    t.graphWidth = W / 2;
    t.graphs[0] = {kTraceAGraphs[0], 0, 0};
    t.graphs[1] = {kTraceAGraphs[1], W / 2, 0};
    t.graphs[2] = {kTraceAGraphs[2], 0, t.graphHeight};
    t.graphs[3] = {kTraceAGraphs[3], W / 2, t.graphHeight};
    const int T = free;
    // Centres a table 430 wide, the right edge of ornament 6 (177 + 253). In a narrower window the
    // margin stays 0, so the table keeps its left part visible rather than starting at a negative
    // position.
    const int m = W >= 430 ? (W - 430) / 2 : 0;
    t.tableTop = T;
    t.margin = m;
    int n = 0;
    t.table[n++] = {kTraceASignalCaption, m + 16, T};
    t.table[n++] = {kTraceARefCaption, m + 193, T};
    t.table[n++] = {kTraceAOrnament7, m + 7, T + 6};
    t.table[n++] = {kTraceAOrnament6, m + 177, T + 6};
    for (int c = 0; c < 6; ++c)
        t.table[n++] = {kTraceAColumnCaptions[c], m + kColumnLeft[c], T + 15};
    for (int ch = 0; ch < 4; ++ch) {
        // With T at 400 the four rows fall at 430, 445, 460 and 475.
        const int top = T + 30 + kRowHeight * ch;
        t.table[n++] = {kTraceARowCaptions[ch], m + 13, top};
        for (int c = 0; c < 6; ++c)
            t.table[n++] = {kTraceACells[c][ch], m + kColumnLeft[c], top};
    }
    // Two captions, two ornaments, six column captions and four rows of seven make 38 of the 40
    // slots; more than two further controls need a larger array.
    t.tableCount = n;
    return t;
}

// The language is looked up at each call, so the refresh task's next valid frame brings the
// caption into a newly chosen language.
std::string ReferenceHarmonique(int index)
{
    if (index < 0 || index > 30)
        return std::string();
    return TraceAReferenceMesureHarmonique[index][Lang()];
}

// Must run before LoadPanel, which needs the builder; the bound name has to equal the one
// BuildTraceA installs.
void RegisterPanelTraceA()
{
    cvi::RegisterPanelResource(kWinTraceA, BuildTraceA);
    cvi::BindPanelCallback("AjustTraceA", AjustTraceA);
}

int PanelTraceA() { return Open(kWinTraceA); }

// Leaves the reference caption alone, since its text depends on the harmonic index that arrives
// with each frame.
void ChangeLanguePanelTraceA(int panel)
{
    const ScopeWindowEnvironment& env = GetScopeWindowEnvironment();
    char title[400];
    cvi::Fmt(title, "- %s - %s", std::string(env.NomFichierScope ? env.NomFichierScope : ""),
             std::string(Texte(PanelTraceATitle)));
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE, std::string(title));
    cvi::SetCtrlVal(panel, kTraceASignalCaption, std::string(Texte(TraceALabelSignal)));
    const Texts5* captions[6] = {&TraceALabelVrms,  &TraceALabelTHD,       &TraceALabelRatio,
                                 &TraceALabelPhase, &TraceALabelFrequence, &TraceALabelVrms};
    for (int c = 0; c < 6; ++c)
        cvi::SetCtrlVal(panel, kTraceAColumnCaptions[c], std::string(Texte(*captions[c])));
}

// Returns 0 even when the panel fails to load, so success shows only through PanelTraceA(). Size,
// texts and channel states are set before the layout, and the window is displayed last, once its
// controls are in place.
int CreatePanelTraceA()
{
    RegisterPanelTraceA();
    const TraceEnvironment& env = GetTraceEnvironment();
    const int p = cvi::LoadPanel(0, kWinTraceA);
    if (p <= 0)
        return 0;
    Fen()[kWinTraceA] = p;
    if (const std::int32_t* g = env.FenetreTrace) {
        // The saved place is top, left, height, width. The top is held to at least 22 and the left
        // to at least 0: a saved 10, -50 opens at 22, 0.
        cvi::SetPanelPos(p, g[0] >= 23 ? g[0] : 22, g[1] >= 1 ? g[1] : 0);
        // A place never saved (zero size) keeps the panel's own size.
        if (g[2] > 0 && g[3] > 0) {
            cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, g[2]);
            cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, g[3]);
        }
    }
    ChangeLanguePanelTraceA(p);
    for (int c = 0; c < 6; ++c)
        for (int ch = 0; ch < 4; ++ch)
            cvi::SetCtrlVal(p, kTraceACells[c][ch], std::string(kTraceAPlaceholders[c]));
    // Shows the fundamental until a frame names another harmonic.
    cvi::SetCtrlVal(p, kTraceARefCaption, ReferenceHarmonique(0));
    const bool two = TwoChannels();
    const int control = Open(kAnalyserControlPanel);
    for (int ch = 0; ch < 4; ++ch) {
        const int g = kTraceAGraphs[ch];
        const int row = kTraceARowCaptions[ch];
        // The controls are hidden, not removed, because the refresh task writes all 24 cells and
        // draws all four graphs whatever the channel count.
        if (two && ch >= 2) {
            Show(p, g, false);
            Show(p, row, false);
            for (int c = 0; c < 6; ++c)
                Show(p, kTraceACells[c][ch], false);
            continue;
        }
        // MathActive holds an index into data, not the flag itself. A math channel gets a dimmed
        // graph and hidden readings; this is decided here, at opening.
        const bool math = data[MathActive[ch]] != 0;
        cvi::SetCtrlAttribute(p, g, cvi::ATTR_DIMMED, math ? 1 : 0);
        cvi::SetCtrlAttribute(p, row, cvi::ATTR_DIMMED, math ? 1 : 0);
        cvi::SetCtrlVal(p, row, (math ? "MATH" : "CH") + std::to_string(ch + 1));
        for (int c = 0; c < 6; ++c)
            Show(p, kTraceACells[c][ch], !math);
        if (control)
            cvi::SetCtrlAttribute(p, g, cvi::ATTR_LABEL_TEXT, GetInfosVoie(control, ch));
    }
    AffichageGraticule();
    // First layout: without it the controls would still lie where the builder created them.
    AjustTraceA(p, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);
    cvi::PlacePanelBesideShown(p);
    cvi::DisplayPanel(p);
    return 0;
}

// The caller must not already hold TraceModelMutex, which is not recursive. Once this returns, the
// task finds no panel under the same lock and skips its drawing. Calling it with no window open is
// harmless.
int ClosePanelTraceA()
{
    // A pass under way finishes first: it never writes into a discarded panel.
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    if (const int p = Open(kWinTraceA))
        cvi::DiscardPanel(p);
    // Cleared even if the panel had already gone, so no stale handle stays in the table.
    Fen()[kWinTraceA] = 0;
    return 0;
}

int AjustTraceA(int panel, int event, void*, int eventData1, int)
{
    if (event == cvi::EVENT_KEYPRESS) {
        if (eventData1 == (cvi::KEY_CTRL | 'C'))
            cvi::ClipboardPutPanelImage(panel);
        return 0;
    }
    if (event == cvi::EVENT_CLOSE) {
        // The close box asks to quit, as the main window's does.
        if (const int main = Open(kWinMain))
            cvi::CallPanelCallback(main, cvi::EVENT_CLOSE);
        return 0;
    }
    if (event == cvi::EVENT_PANEL_SIZE)
        LayOut(panel);
    return 0;
}

// --- the trace windows -------------------------------------------------------------------

bool AnalyserWindows::PanelOpen(int panel)
{
    return panel == kWinTraceA ? PanelTraceA() != 0 : m_others.PanelOpen(panel);
}

// Answers 0 for other panel numbers, as it does when the analyser window is closed.
int AnalyserWindows::OwnPanel(int panel) { return panel == kWinTraceA ? PanelTraceA() : 0; }

// Panel 33 goes through ClosePanelTraceA, so the wait for the task's pass and the clearing of the
// handle also apply on this route.
void AnalyserWindows::DiscardPanel(int panel)
{
    if (panel == kWinTraceA)
        ClosePanelTraceA();
    else
        m_others.DiscardPanel(panel);
}

} // namespace ostrana
