// The scope zoom window: its state, the reading of the memory, the opening, reload, layout
// and closing of panels 40 and 15, the information mirror and the print and export buttons.
// The commands are in zoom_s_controls.cpp, the cursors and markers in zoom_s_cursors.cpp and
// the drawing in zoom_s_drawing.cpp.
#include "ostrana/zoom_s.h"

#include "zoom_s_internal.h"

#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/langue.h"
#include "ostrana/langue_textes.h"
#include "ostrana/prog_aveugle.h"
#include "ostrana/trace.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_state.h"
#include "platform/cvi_format.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace ostrana {

// Opens the scope zoom window and its information panel, and keeps both in step with the samples
// in `Signal` and the scope's settings. A capture first fills `Signal` and marks the channels it
// read; opening or reloading then goes through `ReloadImpl`, which resets `Zoom_S`, mirrors the
// scope control panel, shifts memory traces, fills gaps and draws. Panel handles live in the `Fen`
// table, so a panel must be entered there before any code that looks it up by number. `LayoutZS`
// derives every position from the panel size and runs at opening and at each resize.
ZoomS Zoom_S;
// Both cursors start at x 0, three divisions either side of the centre: 524288 - 3 * 32768 =
// 425984 for the first, which lies higher on the graph since larger values are lower, and 524288 +
// 3 * 32768 = 622592 for the second.
double PosCurseursZS[2][2] = {{0, 425984}, {0, 622592}};
int ImprimZoom = 0;

namespace zs {

namespace {
ZoomSEnvironment g_env;
int g_ownFenPrinc[50] = {};
// Channels whose samples were read since the window was last loaded: their memory-trace
// shift is still to be added.
bool g_fresh[4] = {};

inline constexpr int kCtrlC = 0x10000 | 'C';
} // namespace

const ZoomSEnvironment& Env() { return g_env; }

// Returns the program's window table when there is one, else a private table that starts with
// every window closed. Callers write handles through the pointer; handles entered in one table are
// not carried over to the other.
int* Fen()
{
    if (ScopeState().FenPrinc)
        return ScopeState().FenPrinc;
    return g_ownFenPrinc;
}

// A handle counts as open only while its panel still exists, so a stale entry left in the table by
// a panel discarded elsewhere reads as 0 rather than as a usable handle.
int Open(int number)
{
    const int p = Fen()[number];
    return p > 0 && cvi::PanelExists(p) ? p : 0;
}

void Text(int p, int c, const std::string& t) { cvi::SetCtrlVal(p, c, t); }
void Show(int p, int c, bool on) { cvi::SetCtrlAttribute(p, c, cvi::ATTR_VISIBLE, on ? 1 : 0); }
void Place(int p, int c, int top, int left)
{
    cvi::SetCtrlAttribute(p, c, cvi::ATTR_TOP, top);
    cvi::SetCtrlAttribute(p, c, cvi::ATTR_LEFT, left);
}
std::string Unite(double value, const char* unit) { return TexteAffiche(Format_unite(value, std::string(unit))); }
bool InfosVoiesOn() { return ScopeState().InfosVoies != 0; }

// Gives an empty string when the list has no selection or its index can't be read, so callers can
// join the result into a text without a test.
std::string SelectedLabel(int panel, int control)
{
    int index = -1;
    std::string label;
    if (cvi::GetCtrlIndex(panel, control, index) == 0 && index >= 0)
        cvi::GetLabelFromIndex(panel, control, index, label);
    return label;
}

} // namespace zs

using namespace zs;

// The structure is copied but its pointers are not followed: the geometry arrays and the name must
// stay valid as long as the window can be opened, closed or retitled. The arrays are written at
// closing.
void SetZoomSEnvironment(const ZoomSEnvironment& environment) { g_env = environment; }

int PanelZoomS() { return Open(kWinZoomS); }
int PanelInfoZS() { return Open(kWinZoomInfoS); }

// One division is 22 position steps and 262143 / 8 = 32767.875 sample units. A recorded position
// 22 steps above the set-up value thus gives 32767, and 11 steps give 16383; truncation goes
// towards zero, so -22 gives -32767.
int DecalageMemoire(double recordedPosition, std::int16_t position)
{
    const double d = recordedPosition - double(position);
    const double shift = std::trunc(d / 22 * 262143 / 8);
    // A non-finite result must be caught before the conversion to int, which is undefined for it;
    // the clamp then keeps huge but finite values within the int range too.
    if (!std::isfinite(shift))
        return 0;
    return int(std::clamp(shift, -1048575.0, 1048575.0));
}

int LectureSignauxZoom(ViSession session)
{
    int on[4];
    {
        // The lock covers only the copy of the four flags and is released before the instrument is
        // read, so other users of the trace model don't wait for 50000-sample transfers.
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        for (int k = 0; k < 4; ++k)
            on[k] = DataTrace.VoieActive[k];
    }
    // Every channel that is on is read into the memory; a failed read leaves that channel's
    // samples as they were and makes the whole read fail.
    int result = 0;
    for (int k = 0; k < 4; ++k) {
        if (!on[k])
            continue;
        // Only a channel read without error is marked fresh. With channels 1 and 3 on and channel
        // 1 failing, the result is -1, yet channel 3 holds new samples and will get its shift at
        // the next reload.
        if (LectureTrace(session, k, Signal[k], 0) != 0)
            result = -1;
        else
            g_fresh[k] = true;
    }
    return result;
}

// --- reload ----------------------------------------------------------------------------
namespace {

// Brings an open window back to its starting view from the current settings. The order matters:
// the shift must come before the gap filling, and both before the drawing. The channel boxes and
// the zoom chosen by the user are lost here.
void ReloadImpl(int p)
{
    ZoomS& z = Zoom_S;
    ChangeLanguePanelZoomS(p);
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        z.MasqueReperes = DataTrace.MasqueVoies;
    }
    for (int k = 0; k < 4; ++k) {
        z.VoieZoom[k] = data[VoieActive[k]] != 0;
        z.MemVoie[k] = data[MemoireAffichee[k]] != 0;
    }
    // Factor 100 goes with the whole memory, samples 0 to 49999 centred on 25000. These four
    // fields describe one view and must be changed together.
    z.FacteurZoom = 100;
    z.DebutZoom = 0;
    z.CentreZoom = 25000;
    z.FinZoom = 49999;
    z.RetardTrigZoom = data[PositionTrigger];
    for (int k = 0; k < 4; ++k) {
        const EchelleVoie& t = ScopeState().dataTrace[k];
        // The indexes are passed through `IndexSensValide` and `IndexTbaseValide` before use, the
        // latter because its result indexes `TbaseRange` directly.
        z.CalibreVoie[k] = std::uint16_t(IndexSensValide(t.IndexSensibilite));
        z.SondeVoie[k] = t.CoefSonde;
        // The unit field holds 4 characters. Clearing it and copying at most 3 leaves a
        // terminating zero whatever the source length, and `strnlen` doesn't need the source to be
        // terminated.
        std::memset(z.UniteVoie[k], 0, sizeof z.UniteVoie[k]);
        std::memcpy(z.UniteVoie[k], t.Unite, strnlen(t.Unite, 3));
    }
    z.BdtAcq = TbaseRange[IndexTbaseValide(data[BaseDeTempsAcquisition])];
    // With the whole memory shown, the zoom graph has the same time per division as the memory
    // graph.
    z.BdtZoom = z.BdtAcq;

    for (int c : {int(kZsTrigPosMem), int(kZsTrigPosZoom), int(kZsTrigLevelMem), int(kZsTrigLevelZoom)})
        Show(p, c, true);
    for (int k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k + 1);
        cvi::SetCtrlAttribute(p, kZsCheck[k], cvi::ATTR_LABEL_TEXT, n);
        Show(p, kZsCheck[k], true);
        cvi::SetCtrlVal(p, kZsCheck[k], z.VoieZoom[k]);
        Text(p, kZsGroupTitle[k], "CH" + n);
        Show(p, kZsMemDX[k], z.MemVoie[k]);
        Show(p, kZsMemBdt[k], false);
        Show(p, kZsMemBdtZoom[k], false);
    }
    // A channel showing a memory replaces what the loop above wrote: its title becomes MEM1
    // instead of CH1, its box is labelled M, and its own time base appears under both graphs,
    // since it may differ from the acquisition's.
    for (int k = 0; k < 4; ++k) {
        if (z.MemVoie[k]) {
            const std::string n = std::to_string(k + 1);
            Text(p, kZsGroupTitle[k], "MEM" + n);
            cvi::SetCtrlAttribute(p, kZsCheck[k], cvi::ATTR_LABEL_TEXT, std::string("M"));
            z.BdtMem[k] = TbaseRange[IndexTbaseValide(ScopeState().dataTrace[k].IndexBaseTemps)];
            const std::string t = Unite(z.BdtMem[k], "s/div");
            Text(p, kZsMemBdt[k], t);
            Text(p, kZsMemBdtZoom[k], t);
            Show(p, kZsMemBdt[k], true);
            Show(p, kZsMemBdtZoom[k], true);
        }
    }
    for (int k = 0; k < 4; ++k)
        z.BdtMemZoom[k] = z.BdtMem[k];

    // The memory-trace shift goes once onto samples just read; a sample stays within 20 bits
    // and a missing one (0) stays missing for the gap filling.
    for (int k = 0; k < 4; ++k) {
        if (!g_fresh[k])
            continue;
        // The mark is cleared even when no shift is due. `Signal` keeps the shifted samples, so a
        // second reload without a new read must not add the shift again.
        g_fresh[k] = false;
        if (!data[MemoireAffichee[k]])
            continue;
        const int shift = DecalageMemoire(dataTrace[k].Position, data[Decadrage[k]]);
        if (shift == 0)
            continue;
        // The test looks at the low 20 bits, where 0 means a missing sample. The lower limit is 1
        // rather than 0 because a real sample clamped to 0 would be taken as missing below and
        // overwritten by its neighbour.
        for (std::int32_t& v : Signal[k])
            if ((v & 0xFFFFF) != 0)
                v = std::clamp(v + shift, 1, 0xFFFFF);
    }

    // The mirror must be refreshed first, as the channel texts are built from the information
    // panel's lists and not from the scope control panel. Without that panel the texts keep their
    // former content.
    ReloadPanelInfoZS();
    if (const int info = PanelInfoZS())
        for (int k = 0; k < 4; ++k)
            Text(p, kZsInfo[k], GetInfosVoiesZ(info, k));
    AffichInfosVoiesZS();

    // A missing sample takes the value before it, and a missing first one takes the centre line,
    // so the loop always has a predecessor: 0, 0, 500000, 0 becomes 524288, 524288, 500000,
    // 500000. All four channels are filled, including those not shown.
    for (auto& channel : Signal) {
        if ((channel[0] & 0xFFFFF) == 0)
            channel[0] = kZsCentre;
        for (int i = 1; i < kZsSamples; ++i)
            if ((channel[i] & 0xFFFFF) == 0)
                channel[i] = channel[i - 1];
    }

    AffichageTracesMemZS();
    AffichageTracesZS();
    MajPanelZoom_S();
}

} // namespace

void ReloadPanelZoomS()
{
    if (const int p = PanelZoomS())
        ReloadImpl(p);
}

void ChangeLanguePanelZoomS(int panel)
{
    char title[400];
    cvi::Fmt(title, "- %s - %s", ScopeState().NomFichierScope, std::string(Texte(PanelZoomSTitle)));
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE, TexteAffiche(title));
}

void ChangeLanguePanelInfo_ZS(int panel)
{
    char title[400];
    // This panel is titled with the model and name from the environment when given; otherwise it
    // falls back to the name used in the zoom window's title.
    const std::string name = g_env.NomDuScope ? std::string(g_env.NomDuScope) : ScopeState().NomFichierScope;
    cvi::Fmt(title, "- %s - %s", name, std::string(Texte(PanelInfoZSTitle)));
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE, TexteAffiche(title));
    const struct {
        int control;
        const Texts5* text;
    } captions[] = {{40, &itemMenuVert}, {7, &CtrlLabelSonde}, {17, &CtrlLabelCouplage}, {22, &CtrlLabelPosition},
                    {42, &itemMenuHoriz}, {45, &CtrlLabelDeclenchement}, {48, &CtrlLabelTSrc},
                    {kZiNiveauCaption, &CtrlLabelTLvl}};
    for (const auto& c : captions)
        Text(panel, c.control, TexteAffiche(Texte(*c.text)));
    cvi::SetCtrlAttribute(panel, kZiModeTrig, cvi::ATTR_LABEL_TEXT, TexteAffiche(Texte(CtrlLabelTMode)));
    cvi::SetCtrlAttribute(panel, kZiTypeTrig, cvi::ATTR_LABEL_TEXT, TexteAffiche(Texte(CtrlLabelTSelect)));
    cvi::SetCtrlAttribute(panel, kZiPrint, cvi::ATTR_LABEL_TEXT, TexteAffiche(Texte(PanelPrintTitle)));
    cvi::SetCtrlAttribute(panel, kZiExport, cvi::ATTR_LABEL_TEXT, TexteAffiche(Texte(BoutonExcel)));
    // The lists' first item "None" (a list the mirror narrowed to one item keeps it).
    for (int c = 0; c < 4; ++c) {
        int count = 0;
        cvi::GetNumListItems(panel, kZiBande + c, count);
        cvi::Value v;
        // The item can only be translated by deleting and inserting it again. Its value is kept,
        // so copying by value still finds it, and the selection is noted before and set back after
        // because the deletion can move it. A list without a selection ends on the first item.
        if (count == 4 && cvi::GetValueFromIndex(panel, kZiBande + c, 0, v) == 0) {
            int index = -1;
            cvi::GetCtrlIndex(panel, kZiBande + c, index);
            cvi::DeleteListItem(panel, kZiBande + c, 0, 1);
            cvi::InsertListItem(panel, kZiBande + c, 0, TexteAffiche(Texte(itemAucun)), v);
            cvi::SetCtrlIndex(panel, kZiBande + c, std::max(index, 0));
        }
    }
}

// --- information panel -----------------------------------------------------------------
namespace {

bool IsText(int panel, int control)
{
    const cvi::CtrlKind k = cvi::GetCtrlKind(panel, control);
    return k == cvi::CtrlKind::TextMsg || k == cvi::CtrlKind::String || k == cvi::CtrlKind::TextBox;
}

// Copies text as a string and the rest as a number. Either control missing means nothing is done,
// and a text source is copied only to a control that can show text.
void CopyValue(int from, int fc, int to, int tc)
{
    if (!cvi::CtrlExists(from, fc) || !cvi::CtrlExists(to, tc))
        return;
    if (IsText(from, fc)) {
        std::string t;
        cvi::GetCtrlVal(from, fc, t);
        if (IsText(to, tc))
            cvi::SetCtrlVal(to, tc, t);
        return;
    }
    double v = 0;
    cvi::GetCtrlVal(from, fc, v);
    cvi::SetCtrlVal(to, tc, v);
}

void CopyAttr(int from, int fc, int to, int tc, cvi::Attr attr)
{
    // When the source attribute can't be read the target keeps what it had, rather than receiving
    // the initial 0, which for visibility or precision would be a real setting.
    int v = 0;
    if (cvi::GetCtrlAttribute(from, fc, attr, v) == 0)
        cvi::SetCtrlAttribute(to, tc, attr, v);
}

void CopyLabel(int from, int fc, int to, int tc)
{
    std::string t;
    if (cvi::GetCtrlAttribute(from, fc, cvi::ATTR_LABEL_TEXT, t) == 0)
        cvi::SetCtrlAttribute(to, tc, cvi::ATTR_LABEL_TEXT, t);
}

// The selected item of a list becomes the only item of the mirror's list.
void CopySelected(int from, int fc, int to, int tc)
{
    if (!cvi::CtrlExists(from, fc) || !cvi::CtrlExists(to, tc))
        return;
    // With nothing selected in the source, the mirror gets one blank item. The inserted value is
    // just 0: what counts in these lists is the label, which `GetInfosVoiesZ` reads back.
    const std::string label = SelectedLabel(from, fc);
    cvi::ClearListCtrl(to, tc);
    cvi::InsertListItem(to, tc, -1, label, 0);
    cvi::SetCtrlIndex(to, tc, 0);
}

} // namespace

// Captions are updated even when the scope control panel is closed; the mirrored settings then
// stay as they were last copied.
void ReloadPanelInfoZS()
{
    const int info = PanelInfoZS();
    if (!info)
        return;
    ChangeLanguePanelInfo_ZS(info);
    const int scope = Open(kWinScopeControls);
    if (!scope)
        return;
    for (int c = 0; c < 4; ++c) {
        CopyValue(scope, kCtrlVoie + c, info, kZiVoie + c);
        CopyLabel(scope, kCtrlVoie + c, info, kZiVoie + c);
        CopyValue(scope, kCtrlSonde + c, info, kZiSonde + c);
        CopyAttr(scope, kCtrlSonde + c, info, kZiSonde + c, cvi::ATTR_PRECISION);
        CopyAttr(scope, kCtrlSonde + c, info, kZiSonde + c, cvi::ATTR_DIMMED);
        CopySelected(scope, kCtrlSensib + c, info, kZiSensib + c);
        CopyValue(scope, kCtrlCouplage + c, info, kZiCouplage + c);
        CopyAttr(scope, kCtrlCouplage + c, info, kZiCouplage + c, cvi::ATTR_DIMMED);
        CopyValue(scope, kCtrlPosition + c, info, kZiPosition + c);
        CopyLabel(scope, kCtrlPosition + c, info, kZiPosition + c);
        CopyValue(scope, kCtrlBande + c, info, kZiBande + c);
        CopyAttr(scope, kCtrlBande + c, info, kZiBande + c, cvi::ATTR_DIMMED);
        // A recalled trace's time base and file name.
        CopyValue(scope, kCtrlMemBdt + c, info, kZiMemTexts[c][0]);
        CopyAttr(scope, kCtrlMemBdt + c, info, kZiMemTexts[c][0], cvi::ATTR_VISIBLE);
        CopyValue(scope, kCtrlMemNom + c, info, kZiMemTexts[c][1]);
        CopyAttr(scope, kCtrlMemNom + c, info, kZiMemTexts[c][1], cvi::ATTR_VISIBLE);
    }
    CopySelected(scope, kCtrlBaseTemps, info, kZiBaseTemps);
    CopyLabel(scope, kCtrlBaseTemps, info, kZiBaseTemps);
    CopyValue(scope, kCtrlPosTrig, info, kZiHorizontal);
    CopyAttr(scope, kCtrlPosTrig, info, kZiHorizontal, cvi::ATTR_DIMMED);
    CopyValue(scope, kCtrlModeTrig, info, kZiModeTrig);
    CopyValue(scope, kCtrlTypeTrig, info, kZiTypeTrig);
    CopyValue(scope, kCtrlFrontMontant, info, kZiTrigValue1);
    CopyLabel(scope, kCtrlFrontMontant, info, kZiTrigValue1);
    CopyValue(scope, kCtrlFrontDescendant, info, kZiTrigValue2);
    CopyLabel(scope, kCtrlFrontDescendant, info, kZiTrigValue2);
    CopyValue(scope, kCtrlNiveauTrig, info, kZiNiveauTrig);
    CopyLabel(scope, kCtrlNiveauTrig, info, kZiNiveauTrig);
    int colour = 0;
    // The level's text and label take one colour, and below the source's colour is also given to
    // the labels of both slopes, so the trigger group follows the scope control panel.
    if (cvi::GetCtrlAttribute(scope, kCtrlNiveauTrig, cvi::ATTR_TEXT_COLOR, colour) == 0) {
        cvi::SetCtrlAttribute(info, kZiNiveauTrig, cvi::ATTR_TEXT_COLOR, colour);
        cvi::SetCtrlAttribute(info, kZiNiveauTrig, cvi::ATTR_LABEL_COLOR, colour);
    }
    int visible = 1;
    if (cvi::GetCtrlAttribute(scope, kCtrlNiveauTrig, cvi::ATTR_VISIBLE, visible) == 0) {
        Show(info, kZiNiveauTrig, visible != 0);
        Show(info, kZiNiveauCaption, visible != 0);
    }
    CopyValue(scope, kCtrlSourceTrig, info, kZiSourceTrig);
    if (cvi::GetCtrlAttribute(scope, kCtrlSourceTrig, cvi::ATTR_TEXT_COLOR, colour) == 0) {
        cvi::SetCtrlAttribute(info, kZiSourceTrig, cvi::ATTR_TEXT_COLOR, colour);
        cvi::SetCtrlAttribute(info, kZiTrigValue1, cvi::ATTR_LABEL_COLOR, colour);
        cvi::SetCtrlAttribute(info, kZiTrigValue2, cvi::ATTR_LABEL_COLOR, colour);
    }
}

// Joins the label, sensitivity and coupling, and adds the bandwidth limit only when its value
// isn't 0. Label CH1, item 1V, DC and bandwidth value 1 give "CH1: 1V-DC-bwl 15MHz"; with
// bandwidth value 0 the text ends at DC. A channel outside 0 to 3 gives an empty string.
std::string GetInfosVoiesZ(int panel, int c)
{
    if (c < 0 || c > 3)
        return {};
    std::string label;
    cvi::GetCtrlAttribute(panel, kZiVoie + c, cvi::ATTR_LABEL_TEXT, label);
    std::string out = label + ": " + SelectedLabel(panel, kZiSensib + c) + "-" + SelectedLabel(panel, kZiCouplage + c);
    double bwl = 0;
    cvi::GetCtrlVal(panel, kZiBande + c, bwl);
    if (bwl != 0)
        out += "-bwl " + SelectedLabel(panel, kZiBande + c);
    return out;
}

void AffichInfosVoiesZS()
{
    const int p = PanelZoomS();
    if (!p)
        return;
    for (int k = 0; k < 4; ++k)
        Show(p, kZsInfo[k], Zoom_S.VoieZoom[k] && InfosVoiesOn());
}

int OptionsZoom(int, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    if (control == kZiPrint) {
        // The flag is set before the print panel is built so that its builder can already see it.
        // The print panel is installed as a popup, so it is modal, while the export panel is
        // displayed as an ordinary window.
        ImprimZoom = 1;
        const int print = g_env.CreatePanelPrint ? g_env.CreatePanelPrint() : 0;
        if (print > 0) {
            cvi::PlacePanelBesideShown(print);
            cvi::InstallPopup(print);
        }
    } else if (control == kZiExport) {
        const int excel = g_env.CreatePanelExcel ? g_env.CreatePanelExcel() : 0;
        if (excel > 0) {
            cvi::PlacePanelBesideShown(excel);
            cvi::DisplayPanel(excel);
        }
    }
    return 0;
}

// --- layout ----------------------------------------------------------------------------
void zs::LayoutZS(int p)
{
    // Cursor positions are noted in graph coordinates before anything is resized and set again at
    // the end. They are touched only when both cursors are on, which is also when the 129 pixel
    // read-out column is reserved.
    ZoomS& z = Zoom_S;
    int H = 0, W = 0;
    cvi::GetPanelAttribute(p, cvi::ATTR_HEIGHT, H);
    cvi::GetPanelAttribute(p, cvi::ATTR_WIDTH, W);
    double noted[2][2] = {};
    const bool cursors = z.Curseur1Zoom != 0 && z.Curseur2Zoom != 0;
    if (cursors)
        for (int c = 0; c < 2; ++c)
            cvi::GetGraphCursor(p, kZsGraphZoom, c + 1, noted[c][0], noted[c][1]);
    z.LargeurCurseurs = cursors ? kZsCursorWidth : 0;
    // Without cursors, a panel 414 wide and 443 high gives a memory graph 318 wide and a zoom
    // graph 414 by 345; with cursors the zoom graph shrinks to 285 and starts at 129. The minimum
    // sizes keep a very small panel from giving zero or negative dimensions.
    z.LargeurGrapheMem = unsigned(std::max(W - 96, 30));
    z.HauteurGrapheZoom = std::max(H - int(z.HauteurGrapheMem) - 30, 40);
    z.LargeurGrapheZoom = unsigned(std::max(W - z.LargeurCurseurs, 40));
    z.GaucheGrapheZoom = z.LargeurCurseurs;
    const int Wm = int(z.LargeurGrapheMem), Wz = int(z.LargeurGrapheZoom);
    cvi::SetCtrlAttribute(p, kZsGraphMem, cvi::ATTR_WIDTH, Wm);
    cvi::SetCtrlAttribute(p, kZsGraphMem, cvi::ATTR_HEIGHT, int(z.HauteurGrapheMem));
    Place(p, kZsGraphMem, z.HautGrapheMem, z.GaucheGrapheMem);
    cvi::SetCtrlAttribute(p, kZsGraphZoom, cvi::ATTR_WIDTH, Wz);
    cvi::SetCtrlAttribute(p, kZsGraphZoom, cvi::ATTR_HEIGHT, z.HauteurGrapheZoom);
    Place(p, kZsGraphZoom, z.HautGrapheZoom, z.GaucheGrapheZoom);

    const int right = z.GaucheGrapheMem + Wm;
    cvi::SetCtrlAttribute(p, kZsFineRight, cvi::ATTR_LEFT, right - 1);
    cvi::SetCtrlAttribute(p, kZsCoarseRight, cvi::ATTR_LEFT, right - 1);
    for (int c : {int(kZsZoomIn), int(kZsZoomOut), int(kZsWhole)})
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_LEFT, right + 24);

    // The s/div line under the memory graph: its 14 px end at the zoom graph's top, the first
    // row on the memory graph's empty bottom margin (4 px lower it lay under the zoom graph).
    const int under = z.HautGrapheZoom - 14;
    Place(p, kZsBdtMem, under, (W - 100) / 2);
    // The four texts sit at 1, 3, 7 and 9 tenths of the memory graph, leaving the middle to the
    // acquisition's time base. At width 318 their left edges are 27, 87, 209 and 269, with the
    // central text at 157 in a 414 pixel panel.
    const int m[4] = {1, 3, 7, 9};
    for (int k = 0; k < 4; ++k)
        Place(p, kZsMemBdt[k], under, z.GaucheGrapheMem + m[k] * (Wm - 15) / 10 - 50);
    // The zoom graph starts at 81 and its height is the panel's less 98, so 17 pixels stay below
    // it for this row unless the minimum height applies.
    const int below = z.HautGrapheZoom + z.HauteurGrapheZoom;
    Place(p, kZsBdtZoom, below, (W - 90) / 2);
    Place(p, kZsMemBdtZoom[0], below, 5);
    Place(p, kZsMemBdtZoom[1], below, (W - 90) / 4);
    Place(p, kZsMemBdtZoom[2], below, (3 * W - 270) / 4);
    Place(p, kZsMemBdtZoom[3], below, W - 95);

    Place(p, kZsInfo[0], int(z.HauteurGrapheMem) + 21, z.LargeurCurseurs + 15);
    Place(p, kZsInfo[1], int(z.HauteurGrapheMem) + 32, z.LargeurCurseurs + 15);
    Place(p, kZsInfo[2], int(z.HauteurGrapheMem) + 21, z.LargeurCurseurs + Wz / 2 + 48);
    Place(p, kZsInfo[3], int(z.HauteurGrapheMem) + 32, z.LargeurCurseurs + Wz / 2 + 48);

    // The read-outs stack downwards: with the zoom graph at 81 the X lines are at 83, 97, 111 and
    // 125, the channel groups start at 144, 204, 264 and 324, and the memory time differences
    // follow at 384, 398, 412 and 426.
    int t = z.HautGrapheZoom + 2;
    Place(p, kZsReadoutFrame, t, 0);
    Place(p, kZsX1, t, 4);
    Place(p, kZsX2, t + 14, 4);
    Place(p, kZsDX, t + 28, 4);
    Place(p, kZsInvDX, t + 42, 4);
    t += 61;
    for (int k = 0; k < 4; ++k) {
        if (k > 0)
            t += 60;
        Place(p, kZsGroupFrame[k], t, 0);
        Place(p, kZsGroupTitle[k], t, 4);
        for (int i = 0; i < 3; ++i)
            Place(p, kZsY[k][i], t + 14 * (i + 1), 4);
    }
    t += 60;
    for (int k = 0; k < 4; ++k)
        Place(p, kZsMemDX[k], t + 14 * k, 4);

    if (cursors)
        for (int c = 0; c < 2; ++c)
            cvi::SetGraphCursor(p, kZsGraphZoom, c + 1, noted[c][0], noted[c][1]);
    // Markers and traces come last since they depend on the sizes and places set above.
    AfficheRepereZS();
    AffichageTracesZS();
    cvi::ProcessDrawEvents();
}

int AjustTraceZS(int panel, int event, void*, int eventData1, int)
{
    switch (event) {
    case cvi::EVENT_KEYPRESS:
        if (eventData1 == kCtrlC)
            cvi::ClipboardPutPanelImage(panel);
        break;
    case cvi::EVENT_CLOSE:
        ClosePanelZoomS();
        // `Zoom_S` outlives the window, so the frame plot of the closed graph must be forgotten
        // here; opening the window clears it as well.
        Zoom_S.PlotCadre = 0;
        break;
    case cvi::EVENT_PANEL_SIZE:
        LayoutZS(panel);
        break;
    default:
        break;
    }
    return 0;
}

// --- opening and closing ---------------------------------------------------------------
namespace {

constexpr int kGap = 6;

// Returns the status of the width read, which `Beside` uses to tell whether the panel can be
// measured.
int Frames(int panel, cvi::PanelPlace& at, int& height, int& width)
{
    cvi::GetPanelAttribute(panel, cvi::ATTR_TOP, at.top);
    cvi::GetPanelAttribute(panel, cvi::ATTR_LEFT, at.left);
    cvi::GetPanelAttribute(panel, cvi::ATTR_HEIGHT, height);
    return cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, width);
}

// Right of, and left of, the window `panel` for a window `width` wide, at its top.
void Beside(int panel, int width, std::vector<cvi::PanelPlace>& places)
{
    cvi::PanelPlace at;
    int h = 0, w = 0;
    if (panel <= 0 || Frames(panel, at, h, w) != 0)
        return;
    // Panel sizes leave out the frame, so two borders, one from each window, separate the
    // neighbours along with the gap. For a panel at 100, 400 wide, and a new window 300 wide, the
    // lefts are 506 and -206, plus and minus two borders. A place may lie off the screen at this
    // stage.
    places.push_back({at.top, at.left + w + 2 * cvi::kFrameBorder + kGap});
    places.push_back({at.top, at.left - width - 2 * cvi::kFrameBorder - kGap});
}

} // namespace

void PlaceCaptureWindow(int zoom)
{
    if (zoom <= 0)
        return;
    int screenHeight = 0, screenWidth = 0;
    cvi::GetMonitorSize(0, screenHeight, screenWidth);
    cvi::PanelPlace saved;
    int height = 0, width = 0;
    Frames(zoom, saved, height, width);
    // Its saved place; beside the trace window it captures; right of the main window; at the
    // screen's right edge under the main window and at its top.
    std::vector<cvi::PanelPlace> places{saved};
    // The trace window kept under `kWinTraceR` is preferred to the one under `kWinTrace`; when
    // neither is open `Beside` adds no place.
    const int trace = Fen()[kWinTraceR] > 0 ? Fen()[kWinTraceR] : Fen()[kWinTrace];
    Beside(trace, width, places);
    const int main = Fen()[kWinMain];
    Beside(main, width, places);
    if (main > 0) {
        cvi::PanelPlace at;
        int h = 0, w = 0;
        Frames(main, at, h, w);
        // A left equal to the screen width lies just past the edge; it stands for the right edge,
        // the window being kept inside the screen when it is placed.
        places.push_back({at.top + h + cvi::kFrameBorder + kGap + cvi::kFrameTitleBar, screenWidth});
    }
    places.push_back({cvi::kFrameTitleBar, screenWidth});
    cvi::PlacePanelBesideShown(zoom, trace, places);
}

void PlaceInfoBesideZoom(int info, int zoom)
{
    if (info <= 0 || zoom <= 0)
        return;
    // The panel must already stand at its saved position when this is called, because the first
    // candidate is read from the panel itself.
    cvi::PanelPlace saved;
    int height = 0, width = 0;
    Frames(info, saved, height, width);
    // Its saved place, then beside the zoom window (right, left), then beside the main window:
    // the first clear of the zoom window and the others, else the one that covers the least.
    std::vector<cvi::PanelPlace> places{saved};
    Beside(zoom, width, places);
    Beside(Fen()[kWinMain], width, places);
    int screenHeight = 0, screenWidth = 0;
    cvi::GetMonitorSize(0, screenHeight, screenWidth);
    places.push_back({cvi::kFrameTitleBar, screenWidth});
    places.push_back({screenHeight, screenWidth});
    cvi::PlacePanelBesideShown(info, zoom, places, {zoom});
}

int CreatePanelZoomS()
{
    // An open window is returned as it is, without a reload; a caller wanting fresh data must call
    // `ReloadPanelZoomS` instead.
    if (const int p = PanelZoomS())
        return p;
    ZoomS& z = Zoom_S;
    z.GaucheGrapheMem = 47;
    z.HautGrapheMem = 0;
    z.LargeurGrapheMem = 316;
    z.HauteurGrapheMem = 68;
    z.GaucheGrapheZoom = 0;
    z.HautGrapheZoom = 81;
    z.LargeurGrapheZoom = 414;
    z.HauteurGrapheZoom = 345;
    z.LargeurCurseurs = 0;
    z.Curseur1Zoom = z.Curseur2Zoom = 0;
    z.PlotCadre = 0;

    const int p = cvi::LoadPanel(0, kWinZoomS);
    if (p <= 0)
        return p;
    // The handle is entered before the reload, as `PanelZoomS` and the functions that rely on it
    // would otherwise find no window and do nothing.
    Fen()[kWinZoomS] = p;
    if (const std::int32_t* g = g_env.FenetreZoom) {
        cvi::SetPanelPos(p, std::max(g[0], 22), std::max(g[1], 0));
        // The size is applied only when both values are positive, so a record still at zero leaves
        // the size the panel was built with.
        if (g[2] > 0 && g[3] > 0) {
            cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, g[2]);
            cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, g[3]);
        }
    }
    PlaceCaptureWindow(p);
    for (int k = 0; k < 4; ++k) {
        cvi::SetCtrlAttribute(p, kZsMarkerMem[k], cvi::ATTR_TEXT_COLOR, CouleurTrace[k]);
        cvi::SetCtrlAttribute(p, kZsMarkerZoom[k], cvi::ATTR_TEXT_COLOR, CouleurTrace[k]);
        cvi::SetCtrlAttribute(p, kZsMemBdt[k], cvi::ATTR_TEXT_COLOR, CouleurTrace[k]);
        cvi::SetCtrlAttribute(p, kZsY[k][0], cvi::ATTR_TEXT_COLOR, kZsCursor1Colour);
        cvi::SetCtrlAttribute(p, kZsY[k][1], cvi::ATTR_TEXT_COLOR, kZsCursor2Colour);
    }
    cvi::SetCtrlAttribute(p, kZsX1, cvi::ATTR_TEXT_COLOR, kZsCursor1Colour);
    cvi::SetCtrlAttribute(p, kZsX2, cvi::ATTR_TEXT_COLOR, kZsCursor2Colour);
    for (int g : {int(kZsGraphMem), int(kZsGraphZoom)}) {
        cvi::SetGraphAttribute(p, g, cvi::ATTR_XDIVISIONS, 10);
        cvi::SetGraphAttribute(p, g, cvi::ATTR_YDIVISIONS, 8);
    }

    const int info = cvi::LoadPanel(0, kWinZoomInfoS);
    // The zoom window still opens when the information panel can't be loaded; its channel texts
    // are then not filled in.
    if (info > 0) {
        Fen()[kWinZoomInfoS] = info;
        if (const std::int32_t* g = g_env.FenetreInfoZoom)
            cvi::SetPanelPos(info, std::max(g[0], 0), std::max(g[1], 0));
        PlaceInfoBesideZoom(info, p);
        const char* const couplings[] = {"AC", "DC", "GND"};
        const char* const sources[] = {"CH1", "CH2", "CH3", "CH4", "LINE", "EXT"};
        const Texts5* const modes[] = {&CtrlItemTModeAuto, &CtrlItemTModeDecl, &CtrlItemTModeMono};
        const Texts5* const types[] = {&PanelEdgeTitle, &PanelPulseTitle, &PanelDelayTitle,
                                       &PanelCountTitle, &PanelTvTitle, &PanelLineTitle};
        // The lists must be filled before `ReloadImpl`, which selects their items by value: the
        // numbers 0, 1, 2 and so on have to match those of the scope control panel's lists. The
        // bandwidth list must keep 4 items, or the language change skips it.
        for (int c = 0; c < 4; ++c) {
            cvi::ClearListCtrl(info, kZiCouplage + c);
            for (int i = 0; i < 3; ++i)
                cvi::InsertListItem(info, kZiCouplage + c, -1, couplings[i], i);
            cvi::ClearListCtrl(info, kZiBande + c);
            cvi::InsertListItem(info, kZiBande + c, -1, TexteAffiche(Texte(itemAucun)), 0);
            cvi::InsertListItem(info, kZiBande + c, -1, "15MHz", 1);
            cvi::InsertListItem(info, kZiBande + c, -1, "1,5MHz", 2);
            cvi::InsertListItem(info, kZiBande + c, -1, "5kHz", 3);
        }
        cvi::ClearListCtrl(info, kZiModeTrig);
        for (int i = 0; i < 3; ++i)
            cvi::InsertListItem(info, kZiModeTrig, -1, TexteAffiche(Texte(*modes[i])), i);
        cvi::ClearListCtrl(info, kZiTypeTrig);
        for (int i = 0; i < 6; ++i)
            cvi::InsertListItem(info, kZiTypeTrig, -1, TexteAffiche(Texte(*types[i])), i);
        cvi::ClearListCtrl(info, kZiSourceTrig);
        for (int i = 0; i < 6; ++i)
            cvi::InsertListItem(info, kZiSourceTrig, -1, sources[i], i);
    }

    // Both panels are loaded, filled and laid out while still hidden, and displayed only when
    // complete.
    ReloadImpl(p);
    LayoutZS(p);
    cvi::DisplayPanel(p);
    if (info > 0)
        cvi::DisplayPanel(info);
    return p;
}

int ClosePanelZoomS()
{
    // Each panel is handled on its own, so this also works when only one of them is open. Position
    // and size are read before the panel is discarded, as they can't be read afterwards; the
    // information panel keeps only its position.
    const int p = PanelZoomS();
    const int info = PanelInfoZS();
    if (p) {
        if (std::int32_t* g = g_env.FenetreZoom) {
            cvi::GetPanelAttribute(p, cvi::ATTR_TOP, g[0]);
            cvi::GetPanelAttribute(p, cvi::ATTR_LEFT, g[1]);
            cvi::GetPanelAttribute(p, cvi::ATTR_HEIGHT, g[2]);
            cvi::GetPanelAttribute(p, cvi::ATTR_WIDTH, g[3]);
        }
        cvi::DiscardPanel(p);
    }
    if (info) {
        if (std::int32_t* g = g_env.FenetreInfoZoom) {
            cvi::GetPanelAttribute(info, cvi::ATTR_TOP, g[0]);
            cvi::GetPanelAttribute(info, cvi::ATTR_LEFT, g[1]);
        }
        cvi::DiscardPanel(info);
    }
    Fen()[kWinZoomS] = 0;
    Fen()[kWinZoomInfoS] = 0;
    return 0;
}

// --- registration ----------------------------------------------------------------------
void RegisterPanelZoomS()
{
    // The resources must be registered before `LoadPanel` asks for these numbers, and the callback
    // names must match those the panel builders use.
    cvi::RegisterPanelResource(kWinZoomS, BuildZoomS);
    cvi::RegisterPanelResource(kWinZoomInfoS, BuildInfoZS);
    cvi::BindPanelCallback("AjustTraceZS", AjustTraceZS);
    cvi::BindCtrlCallback("ControleZoomS", ControleZoomS);
    cvi::BindCtrlCallback("ReglageMemZS", ReglageMemZS);
    cvi::BindCtrlCallback("ReglageZS", ReglageZS);
    cvi::BindCtrlCallback("OptionsZoom", OptionsZoom);
    ScopePanelParts& parts = ScopeParts();
    // The session is looked up at each call, not stored at registration, so a later connection is
    // used. The read has to run before the window is opened or reloaded, since both paths draw
    // what is in `Signal` and consume the fresh marks.
    parts.LectureSignauxZoom = [] { return LectureSignauxZoom(ScopeState().session); };
    parts.OuvrirZoomS = [] {
        if (PanelZoomS())
            ReloadPanelZoomS();
        else
            CreatePanelZoomS();
    };
}

} // namespace ostrana
