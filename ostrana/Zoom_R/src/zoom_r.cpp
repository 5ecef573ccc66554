// The recorder zoom window on the panel model: panels 39 and 14 built in code, creation,
// reload, layout and closing, the sample read, the controls, the cursors with their
// read-outs, the markers and images, and the drawing of both graphs.
#include "ostrana/zoom_r.h"

#include "ostrana/config_scope.h"
#include "ostrana/controle_recorder.h"
#include "ostrana/controle_scope.h"
#include "ostrana/images_bitmap.h"
#include "ostrana/langue.h"
#include "ostrana/prog_aveugle.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_r.h"
#include "ostrana/trace_state.h"
#include "ostrana/zoom_s.h"
#include "platform/cvi_format.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

namespace ostrana {

namespace {

// SetZoomREnvironment replaces the whole structure, while ZoomREnv hands out a reference that
// edits it in place. The FenPrinc, InfosVoies, FenetreZoom, FenetreInfo and name pointers are
// tested before use, so a host may leave them null.
ZoomREnvironment g_env;
// Fallback handle table, indexed by panel number, for a host that supplies no FenPrinc. Fen()
// chooses the table on each call, so giving FenPrinc after the window exists makes Win() look in a
// table that lacks its handle.
int g_ownFenPrinc[50] = {};
// Compared whole with the key code in AjustTraceZR, so a code with further bits set does not
// match.
inline constexpr int kCtrlC = 0x10000 | 'C';

int* Fen() { return g_env.FenPrinc ? g_env.FenPrinc : g_ownFenPrinc; }
// Turns an empty slot and a stale handle alike into 0, so callers can use the result directly as a
// test that the panel is there.
int Open(int number)
{
    const int p = Fen()[number];
    return p > 0 && cvi::PanelExists(p) ? p : 0;
}
int Win() { return Open(kPanelZoomRecorder); }
int Info() { return Open(kPanelInfoZoomRecorder); }
int Lang() { return LangueValide(LangueAppli); }
bool InfosVoiesOn() { return g_env.InfosVoies && *g_env.InfosVoies != 0; }

void Text(int p, int c, const std::string& t) { cvi::SetCtrlVal(p, c, TexteAffiche(t)); }
void Show(int p, int c, bool on) { cvi::SetCtrlAttribute(p, c, cvi::ATTR_VISIBLE, on ? 1 : 0); }
// Each coordinate can be left alone by passing kZRKeep, which lets the markers move vertically
// while their left edge stays where the layout put it.
void Place(int p, int c, int top, int left)
{
    if (top != kZRKeep)
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_TOP, top);
    if (left != kZRKeep)
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_LEFT, left);
}
// Starts from 0 so the result is defined even if the read writes nothing.
int IntAttr(int p, int c, cvi::Attr a)
{
    int v = 0;
    cvi::GetCtrlAttribute(p, c, a, v);
    return v;
}

void NewText(int p, int c, int top, int left, int width = 120, const std::string& text = "")
{
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, c, "", top, left);
    cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, width);
    cvi::SetCtrlAttribute(p, c, cvi::ATTR_HEIGHT, 14); // the caption font's whole line
    if (!text.empty())
        cvi::SetCtrlVal(p, c, text);
}

// --- panel 39 --------------------------------------------------------------------------
void BuildZoomR(int p)
{
    // Everything the window can show is created here once, and later code just moves, fills, shows
    // or hides it. The sizes match the start values that CreatePanelZoomR puts in Zoom_R; Layout
    // replaces both when the window is resized.
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("Capture: Recorder Trace"));
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 460);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 414);
    cvi::SetPanelAttribute(p, cvi::ATTR_BACK_COLOR, 0xE0E0E0);
    // Callbacks are attached by name. The strings here and below must match those bound in
    // RegisterPanelZoomR, or the control has no handler.
    cvi::InstallPanelCallback(p, "AjustTraceZR");
    const struct { int id, top, left, height, width; } graphs[] = {
        {kZROverview, 0, 47, 68, 316}, {kZRGraph, 81, 0, 345, 414}};
    // Both graphs share one Y scale in sample units and run it reversed, so a larger sample value
    // is drawn lower. ValeurCurseursZR depends on that direction when it subtracts a cursor's Y
    // from kZRCentre.
    for (const auto& g : graphs) {
        cvi::NewGraph(p, g.id, "", g.top, g.left, g.height, g.width);
        cvi::SetAxisRange(p, g.id, cvi::VAL_YAXIS, kZRScaleTop, kZRScaleBottom);
        cvi::SetGraphAttribute(p, g.id, cvi::ATTR_YREVERSE, 1);
        cvi::SetGraphAttribute(p, g.id, cvi::ATTR_PLOT_BGCOLOR, 0xFFFFFF);
        cvi::SetGraphAttribute(p, g.id, cvi::ATTR_GRAPH_BGCOLOR, 0xE0E0E0);
        cvi::SetGraphAttribute(p, g.id, cvi::ATTR_GRID_COLOR, 0xB0B0B0);
        cvi::SetGraphAttribute(p, g.id, cvi::ATTR_YDIVISIONS, 8);
        cvi::SetGraphAttribute(p, g.id, cvi::ATTR_XDIVISIONS, 10);
    }
    cvi::SetAxisRange(p, kZROverview, cvi::VAL_XAXIS, 0, kZRSamples - 1);
    // The single overview cursor marks the centre of the zoomed part. AffichageTracesZR places it,
    // and dragging it comes back through ReglageMemZR.
    cvi::SetGraphAttribute(p, kZROverview, cvi::ATTR_NUM_CURSORS, 1);
    cvi::SetCursorAttribute(p, kZROverview, 1, cvi::ATTR_CROSS_HAIR_STYLE, cvi::VAL_VERTICAL_LINE);
    cvi::SetCursorAttribute(p, kZROverview, 1, cvi::ATTR_CURSOR_COLOR, 0x000000);
    cvi::InstallCtrlCallback(p, kZROverview, "ReglageMemZR");
    cvi::InstallCtrlCallback(p, kZRGraph, "ReglageZR");
    const struct { int id; const char* text; int top, left; } buttons[] = {
        {kZRStepRight, ">", 2, 362}, {kZRPageRight, ">>", 36, 362}, {kZRStepLeft, "<", 2, 2},
        {kZRPageLeft, "<<", 36, 2}, {kZRZoomIn, "+", 0, 387}, {kZRZoomOut, "-", 23, 387}, {kZRWhole, "[ ]", 46, 387}};
    for (const auto& b : buttons) {
        cvi::NewCtrl(p, cvi::CtrlKind::Command, b.id, b.text, b.top, b.left);
        cvi::SetCtrlAttribute(p, b.id, cvi::ATTR_WIDTH, b.id == kZRStepRight || b.id == kZRPageRight ? 24 : 26);
        // The height follows the control number: kZRWhole and above get 22 px, lower numbers 30
        // px. Renumbering the buttons would change their heights.
        cvi::SetCtrlAttribute(p, b.id, cvi::ATTR_HEIGHT, b.id >= kZRWhole ? 22 : 30);
        cvi::InstallCtrlCallback(p, b.id, "ControleZoomR");
    }
    const char* const names[4] = {"1", "2", "3", "4"};
    for (int k = 0; k < 4; ++k) {
        cvi::NewCtrl(p, cvi::CtrlKind::Toggle, kZRCheckBoxes[k], names[k], kZRCheckTop,
                     kZRCheckLeft + kZRCheckWidth * k);
        cvi::SetCtrlAttribute(p, kZRCheckBoxes[k], cvi::ATTR_WIDTH, kZRCheckWidth);
        cvi::InstallCtrlCallback(p, kZRCheckBoxes[k], "ControleZoomR");
        NewText(p, kZRInfoTexts[k], 89, 15, 180);
        NewText(p, kZRMarkersOverview[k], 30, 36, 10, names[k]);
        NewText(p, kZRMarkersZoom[k], 250, 0, 10, names[k]);
        // The four marks sit side by side, at 354, 364, 374 and 384 for channels 0 to 3.
        cvi::NewCtrl(p, cvi::CtrlKind::Picture, kZRImages[k], "", 418, 354 + 10 * k);
        cvi::SetCtrlAttribute(p, kZRImages[k], cvi::ATTR_WIDTH, 10); // one 10x8 mark each, above the end time
        cvi::SetCtrlAttribute(p, kZRImages[k], cvi::ATTR_HEIGHT, 8);
        NewText(p, kZRLevel1[k], 250, 394, 10, "-");
        NewText(p, kZRLevel2[k], 250, 394, 10, "-");
        // The level marks take their trace's colour here; the channel number markers get theirs in
        // CreatePanelZoomR.
        for (int c : {kZRLevel1[k], kZRLevel2[k]})
            cvi::SetCtrlAttribute(p, c, cvi::ATTR_TEXT_COLOR, CouleurTrace[k]);
    }
    NewText(p, kZRTrigOverview, -3, 110, 10, "T");
    NewText(p, kZRTrigZoom, 77, 100, 20, "T");
    // A fault capture's numbers, shown only for one.
    for (int i = 0; i < 10; ++i) {
        // The ten labels use consecutive control numbers from kZRCaptureLabels, and
        // AffichageTracesMemZR reaches them by the same offset, so that range must stay reserved.
        NewText(p, kZRCaptureLabels + i, 70, 60 + 30 * i, 22);
        Show(p, kZRCaptureLabels + i, false);
    }
    NewText(p, kZRSecDiv, 415, 152, 110);
    NewText(p, kZRStartText, 426, 10, 160);
    NewText(p, kZREndText, 426, 244, 160);
    cvi::NewCtrl(p, cvi::CtrlKind::Numeric, kZRCapture, "", 426, 187);
    cvi::SetCtrlAttribute(p, kZRCapture, cvi::ATTR_INDICATOR, 1);
    // The indicator shows the capture index plus 1, and ReloadPanelZoomR caps the number of
    // captures at 100, so the two limits belong together.
    cvi::SetCtrlAttribute(p, kZRCapture, cvi::ATTR_MAX_VALUE, 100.0);
    cvi::SetCtrlAttribute(p, kZRCapture, cvi::ATTR_WIDTH, 40);
    // It sits on the start and end texts' line under the zoom graph: the 17 px to the foot.
    cvi::SetCtrlAttribute(p, kZRCapture, cvi::ATTR_HEIGHT, 17);
    // The read-out column: labels on the left, dates, day counts and times beside them.
    cvi::NewCtrl(p, cvi::CtrlKind::Decoration, kZRReadoutFrame, "", 83, 1);
    cvi::SetCtrlAttribute(p, kZRReadoutFrame, cvi::ATTR_WIDTH, 127);
    cvi::SetCtrlAttribute(p, kZRReadoutFrame, cvi::ATTR_HEIGHT, 100);
    for (int c : {kZRX1Label, kZRX2Label, kZRdX, kZRInvdX})
        NewText(p, c, 83, 4, 122);
    for (int c : {kZRX1Time, kZRX1Date, kZRX2Time, kZRX2Date, kZRdXTime, kZRdXDays})
        NewText(p, c, 83, 42, 84);
    // In each group, element 0 is the frame, 1 the channel name, and 2, 3 and 4 the Y1, Y2 and dY
    // lines that ValeurCurseursZR writes.
    for (const auto& g : kZRGroups) {
        cvi::NewCtrl(p, cvi::CtrlKind::Decoration, g[0], "", 185, 1);
        cvi::SetCtrlAttribute(p, g[0], cvi::ATTR_WIDTH, 127);
        cvi::SetCtrlAttribute(p, g[0], cvi::ATTR_HEIGHT, 58);
        for (int i = 1; i < 5; ++i)
            NewText(p, g[i], 185, 4, 122);
    }
    for (int g = 0; g < 4; ++g)
        cvi::SetCtrlVal(p, kZRGroups[g][1], std::string("CH") + names[g]);
    // Walks the control numbers from the frame to the inverse interval, so the read-out controls
    // must stay numbered in one run. They remain hidden until AffichageCurseursZR finds the
    // cursors switched on.
    for (int c = kZRReadoutFrame; c <= kZRInvdX; ++c)
        Show(p, c, false);
    for (const auto& g : kZRGroups)
        for (int c : g)
            Show(p, c, false);
}

// --- panel 14 --------------------------------------------------------------------------
enum InfoControl {
    // Each per-channel entry is the control number for channel 0, and channel k adds k: the
    // trigger type of channel 3 is 50 + 3 = 53. A new entry must leave room for four numbers and
    // stay below 60, where the captions start.
    kInfoChannel = 3, kInfoProbe = 8, kInfoVdiv = 13, kInfoCoupling = 18, kInfoPosition = 23, kInfoBandwidth = 28,
    kInfoLevel1 = 40, kInfoLevel2 = 45, kInfoTrigType = 50, kInfoRecTime = 55, kInfoInterval = 56,
};

// The position in this table is the trigger type value itself, because the lists are filled with
// the index as item value. ImageTypeTriggerZR uses the same order for its file names.
const Texts5* const kTrigTypeItems[5] = {&itemRecorderPasDeclenchement, &itemRecorderDeclenchementInf,
                                         &itemRecorderDeclenchementSup, &itemRecorderDeclenchementInfSup,
                                         &itemRecorderDeclenchementExt};

// Captions of the information panel's rows (their numbers are this panel's own).
struct Caption {
    // The text is held by pointer, so ChangeLanguePanelInfo_ZR can walk the same table again and
    // write each caption in the new language.
    int control, top, left;
    const Texts5* text;
};
// The rows of the channel columns. The position and the two levels carry the recorder panel's
// unit as their label above them, so the row over each leaves that label's height free.
enum InfoRow {
    // Most rows step by 25 px. The steps 80 to 122 and 197 to 239 are 42, which gives the label
    // above the field its extra 17 px. The first level needs no such gap because the trigger row
    // above it holds just a caption at the left.
    kRowChannel = 5, kRowProbe = 30, kRowVdiv = 55, kRowCoupling = 80, kRowPosition = 122, kRowBandwidth = 147,
    kRowTrigger = 172, kRowLevel1 = 197, kRowLevel2 = 239, kRowTrigType = 264, kRowDurations = 292,
};
const Caption kInfoCaptions[] = {
    {60, kRowChannel, 4, &itemMenuVert},          {61, kRowProbe, 4, &CtrlLabelSonde},
    {62, kRowCoupling, 4, &CtrlLabelCouplage},    {63, kRowPosition, 4, &CtrlLabelPosition},
    {64, kRowTrigger, 4, &CtrlLabelDeclenchement}, {65, kRowLevel1, 4, &CtrlLabelNiveau1},
    {66, kRowLevel2, 4, &CtrlLabelNiveau2},       {67, kRowTrigType, 4, &CtrlLabelType},
    {68, kRowDurations, 90, &CtrlLabelTBase},     {69, kRowDurations, 260, &CtrlLabelIntervaleAcq},
    {70, kRowDurations, 4, &itemMenuHoriz},
};

// The recording-time and sampling-interval lists as the recorder panel words them, in the
// current language and for the capture kind in force.
void FillDurationLists(int p)
{
    // The selected values are saved before the lists are cleared and put back after the refill,
    // since clearing drops the selection. Item values are the table indexes, so a selection
    // survives a change of wording. On the first call, from BuildInfoZR, the lists are empty and
    // both values stay 0, which selects the first entry.
    int time = 0, interval = 0;
    cvi::GetCtrlVal(p, kInfoRecTime, time);
    cvi::GetCtrlVal(p, kInfoInterval, interval);
    cvi::ClearListCtrl(p, kInfoRecTime);
    cvi::ClearListCtrl(p, kInfoInterval);
    for (int i = 0; i < kTbaseRangeRecorderSize; ++i) {
        cvi::InsertListItem(p, kInfoRecTime, -1, TexteAffiche(TexteDureeEnregistrement(i, Lang())), i);
        cvi::InsertListItem(p, kInfoInterval, -1,
                            TexteAffiche(TexteIntervalle(i, Recorder_Default_Capture.load(), Lang())), i);
    }
    cvi::SetCtrlVal(p, kInfoRecTime, time);
    cvi::SetCtrlVal(p, kInfoInterval, interval);
}

void BuildInfoZR(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("Capture: Recorder Control"));
    // Four channel columns side by side, each as wide as its longest entry ("No triggering"),
    // the durations below them with their captions above, the buttons at the foot.
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, kRowDurations + 74);
    constexpr int kColumn = 116, kColumnWidth = 114;  // "No triggering" whole in the wider fonts too
    // The columns start at 90, 206, 322 and 438, so the width is 90 + 348 + 114 + 8 = 560 and
    // leaves 8 px to the right of the last one.
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 90 + 3 * kColumn + kColumnWidth + 8);
    for (int k = 0; k < 4; ++k) {
        const int left = 90 + kColumn * k;
        cvi::NewCtrl(p, cvi::CtrlKind::Toggle, kInfoChannel + k, "CH" + std::to_string(k + 1), kRowChannel, left);
        cvi::NewCtrl(p, cvi::CtrlKind::Numeric, kInfoProbe + k, "", kRowProbe, left);
        cvi::NewCtrl(p, cvi::CtrlKind::Ring, kInfoVdiv + k, "", kRowVdiv, left);
        cvi::NewCtrl(p, cvi::CtrlKind::Ring, kInfoCoupling + k, "", kRowCoupling, left);
        cvi::NewCtrl(p, cvi::CtrlKind::Numeric, kInfoPosition + k, "", kRowPosition, left);
        cvi::NewCtrl(p, cvi::CtrlKind::Ring, kInfoBandwidth + k, "", kRowBandwidth, left);
        cvi::NewCtrl(p, cvi::CtrlKind::Numeric, kInfoLevel1 + k, "", kRowLevel1, left);
        cvi::NewCtrl(p, cvi::CtrlKind::Numeric, kInfoLevel2 + k, "", kRowLevel2, left);
        cvi::NewCtrl(p, cvi::CtrlKind::Ring, kInfoTrigType + k, "", kRowTrigType, left);
        // The range is opened in both directions so that negative and large values copied from the
        // recorder panel fit. For the probe factor below, just the upper limit is raised.
        for (int c : {kInfoPosition + k, kInfoLevel1 + k, kInfoLevel2 + k}) {
            cvi::SetCtrlAttribute(p, c, cvi::ATTR_MIN_VALUE, -1e9);
            cvi::SetCtrlAttribute(p, c, cvi::ATTR_MAX_VALUE, 1e9);
        }
        cvi::SetCtrlAttribute(p, kInfoProbe + k, cvi::ATTR_MAX_VALUE, 1e9);
        const char* const couplings[3] = {"AC", "DC", "GND"};
        for (int i = 0; i < 3; ++i)
            cvi::InsertListItem(p, kInfoCoupling + k, -1, couplings[i], i);
        const char* const bands[4] = {"None", "15MHz", "1,5MHz", "5kHz"};
        // Item 0 takes the translated word instead of the literal in the table. It must stay at
        // index 0, because ChangeLanguePanelInfo_ZR replaces exactly that item.
        for (int i = 0; i < 4; ++i)
            cvi::InsertListItem(p, kInfoBandwidth + k, -1, i == 0 ? TexteEn(itemAucun, Lang()) : bands[i], i);
        for (int i = 0; i < 5; ++i)
            cvi::InsertListItem(p, kInfoTrigType + k, -1, TexteEn(*kTrigTypeItems[i], Lang()), i);
        for (int c : {kInfoChannel, kInfoProbe, kInfoVdiv, kInfoCoupling, kInfoPosition, kInfoBandwidth, kInfoLevel1,
                      kInfoLevel2, kInfoTrigType})
            cvi::SetCtrlAttribute(p, c + k, cvi::ATTR_WIDTH, kColumnWidth);
        // Makes the channel controls created so far read-only, skipping numbers not in use. The
        // two duration lists do not exist yet at this point, so they get the attribute separately
        // after the loop.
        for (int c = 0; c < 60; ++c)
            if (cvi::CtrlExists(p, c))
                cvi::SetCtrlAttribute(p, c, cvi::ATTR_INDICATOR, 1);
    }
    cvi::NewCtrl(p, cvi::CtrlKind::Ring, kInfoRecTime, "", kRowDurations + 16, 90);
    cvi::NewCtrl(p, cvi::CtrlKind::Ring, kInfoInterval, "", kRowDurations + 16, 260);
    cvi::SetCtrlAttribute(p, kInfoRecTime, cvi::ATTR_WIDTH, 160);
    cvi::SetCtrlAttribute(p, kInfoInterval, cvi::ATTR_WIDTH, 160);
    FillDurationLists(p);
    cvi::SetCtrlAttribute(p, kInfoRecTime, cvi::ATTR_INDICATOR, 1);
    cvi::SetCtrlAttribute(p, kInfoInterval, cvi::ATTR_INDICATOR, 1);
    for (const Caption& c : kInfoCaptions) {
        // Captions in the left margin end at 4 + 84 = 88, just short of the first column at 90;
        // the two over the duration lists are as wide as those lists.
        NewText(p, c.control, c.top, c.left, c.left == 4 ? 84 : 160);
        cvi::SetCtrlVal(p, c.control, std::string((*c.text)[0]));
    }
    // Print and export, as on the scope zoom window's information panel.
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kZiPrint, "Print", kRowDurations + 44, 90);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kZiExport, "Excel", kRowDurations + 44, 260);
    for (int c : {int(kZiPrint), int(kZiExport)})
        cvi::InstallCtrlCallback(p, c, "OptionsZoom");
}

// Copies the value of a control of panel 6 to one of panel 14 (a value the target cannot
// take leaves it).
void CopyValue(int from, int fc, int to, int tc)
{
    // Either control may be absent, in which case nothing is copied and the target keeps its
    // value.
    if (!cvi::CtrlExists(from, fc) || !cvi::CtrlExists(to, tc))
        return;
    cvi::Value v = cvi::CtrlValue(from, fc);
    // A text source feeding a numeric target is read again as an integer. If that read fails, the
    // function returns before touching the target.
    if (v.isText && !cvi::CtrlValue(to, tc).isText) {
        int number = 0;
        if (cvi::GetCtrlVal(from, fc, number) < 0)
            return;
        v = cvi::Value(number);
    }
    cvi::SetCtrlVal(to, tc, v);
}
// The target changes only if the source could be read, so a control without the attribute does not
// push a 0 into panel 14.
void CopyIntAttr(int from, int fc, int to, int tc, cvi::Attr a)
{
    int v = 0;
    if (cvi::GetCtrlAttribute(from, fc, a, v) >= 0)
        cvi::SetCtrlAttribute(to, tc, a, v);
}
void CopyLabel(int from, int fc, int to, int tc)
{
    std::string t;
    if (cvi::GetCtrlAttribute(from, fc, cvi::ATTR_LABEL_TEXT, t) >= 0)
        cvi::SetCtrlAttribute(to, tc, cvi::ATTR_LABEL_TEXT, t);
}
// Returns an empty string when the list has no selection, as the index then stays negative.
std::string SelectedLabel(int p, int c)
{
    int index = -1;
    std::string label;
    if (cvi::GetCtrlIndex(p, c, index) >= 0 && index >= 0)
        cvi::GetLabelFromIndex(p, c, index, label);
    return label;
}

// --- cursors ---------------------------------------------------------------------------
bool CursorsOn() { return Zoom_R.Curseur1Zoom != 0 && Zoom_R.Curseur2Zoom != 0; }
// Graph cursors are numbered from 1 and the array rows from 0. The X stored is relative to the
// zoom window, whose axis starts at 0, and not an index into Signal.
void ReadCursors(int p)
{
    for (int c = 0; c < 2; ++c)
        cvi::GetGraphCursor(p, kZRGraph, c + 1, PosCurseursZR[c][0], PosCurseursZR[c][1]);
}

// The sensitivity index is clamped to the table before use, so an out-of-range calibre takes the
// nearest end entry. The probe factor then scales it: an entry of 0.5 with a factor of 10 gives 5
// per division.
double VoltsParDivision(int k)
{
    const int s = std::clamp(int(Zoom_R.CalibreVoie[k]), 0, kSensRangeSize - 1);
    return SensRange[s] * Zoom_R.SondeVoie[k];
}

// Reads at most three characters and stops at an earlier zero, so a one or two letter unit comes
// out without padding.
std::string Unit(int k) { return std::string(Zoom_R.UniteVoie[k], strnlen(Zoom_R.UniteVoie[k], 3)); }

// Recomputes the geometry for the current panel size and cursor state, applies it, then redraws
// markers and zoom traces. It runs on a resize and at the end of AffichageCurseursZR, because
// switching cursors changes the width left for the graph.
void Layout(int p)
{
    ZoomRRecord& z = Zoom_R;
    // A maximised window with channel information off sends the menu command for it. Testing
    // InfosVoiesOn keeps the command from being sent again on later layouts once the flag is set.
    if (g_env.Maximised && g_env.GestionMenuAffichage && g_env.Maximised(p) && !InfosVoiesOn())
        g_env.GestionMenuAffichage(kMenuRecorderInfosVoies);
    double pos[2][2] = {};
    // The cursor positions are taken in axis units before the graph is resized and written back
    // afterwards, so the cursors keep pointing at the same samples.
    const bool both = CursorsOn();
    if (both)
        for (int c = 0; c < 2; ++c)
            cvi::GetGraphCursor(p, kZRGraph, c + 1, pos[c][0], pos[c][1]);
    // Must be set before LayoutZoomR, which receives the record. With the cursors off the read-out
    // column counts as 0 wide.
    z.LargeurCurseurs = both ? kZRReadoutWidth : 0;
    int W = 0, H = 0;
    cvi::GetPanelAttribute(p, cvi::ATTR_WIDTH, W);
    cvi::GetPanelAttribute(p, cvi::ATTR_HEIGHT, H);
    const LayoutZR l = LayoutZoomR(z, W, H);
    z.LargeurGrapheMem = l.LargeurGrapheMem;
    z.HauteurGrapheZoom = l.HauteurGrapheZoom;
    z.LargeurGrapheZoom = l.LargeurGrapheZoom;
    z.GaucheGrapheZoom = l.GaucheGrapheZoom;
    cvi::SetCtrlAttribute(p, kZROverview, cvi::ATTR_WIDTH, int(z.LargeurGrapheMem));
    cvi::SetCtrlAttribute(p, kZRGraph, cvi::ATTR_HEIGHT, z.HauteurGrapheZoom);
    cvi::SetCtrlAttribute(p, kZRGraph, cvi::ATTR_WIDTH, int(z.LargeurGrapheZoom));
    cvi::SetCtrlAttribute(p, kZRGraph, cvi::ATTR_LEFT, z.GaucheGrapheZoom);
    // Just the first l.count entries of places are used, and kZRKeep in either coordinate leaves
    // that side of the control where it is.
    for (int i = 0; i < l.count; ++i) {
        const PlaceZR& pl = l.places[i];
        if (pl.top != kZRKeep)
            cvi::SetCtrlAttribute(p, pl.control, cvi::ATTR_TOP, pl.top);
        if (pl.left != kZRKeep)
            cvi::SetCtrlAttribute(p, pl.control, cvi::ATTR_LEFT, pl.left);
    }
    if (both)
        for (int c = 0; c < 2; ++c)
            cvi::SetGraphCursor(p, kZRGraph, c + 1, pos[c][0], pos[c][1]);
    // Comes after the new sizes are applied, since AfficheRepereZR reads the zoom graph's height
    // back from the control to place its marks.
    AfficheRepereZR();
    AffichageTracesZR();
    cvi::ProcessDrawEvents();
}

} // namespace

void SetZoomREnvironment(const ZoomREnvironment& environment) { g_env = environment; }
ZoomREnvironment& ZoomREnv() { return g_env; }
int PanelZoomR() { return Win(); }

// The file number is the channel plus 1: type 3 on channel 0 gives "InfSup1.bmp", and type 0 on
// channel 2 gives "none3.bmp". A type outside 0 to 4 gives an empty path.
std::string ImageTypeTriggerZR(int type, int channel)
{
    static const char* const bases[5] = {"none", "Inf", "Sup", "InfSup", "Ext"};
    if (type < 0 || type > 4)
        return {};
    return CheminImage(g_env.dossierImages, std::string(bases[type]) + std::to_string(channel + 1) + ".bmp");
}

// Has to run before CreatePanelZoomR, whose LoadPanel calls ask for the two panels by number.
// OptionsZoom serves the print and export buttons built in BuildInfoZR.
void RegisterPanelZoomR()
{
    cvi::RegisterPanelResource(kPanelZoomRecorder, BuildZoomR);
    cvi::RegisterPanelResource(kPanelInfoZoomRecorder, BuildInfoZR);
    cvi::BindPanelCallback("AjustTraceZR", AjustTraceZR);
    cvi::BindCtrlCallback("ControleZoomR", ControleZoomR);
    cvi::BindCtrlCallback("ReglageMemZR", ReglageMemZR);
    cvi::BindCtrlCallback("ReglageZR", ReglageZR);
    cvi::BindCtrlCallback("OptionsZoom", OptionsZoom);
}

// Does nothing while the window is closed. A null file name is written as an empty one, so the
// translated title still appears.
void ChangeLanguePanelZoomR()
{
    if (const int p = Win()) {
        char title[400];
        cvi::Fmt(title, "- %s - %s", std::string(g_env.NomFichierScope ? g_env.NomFichierScope : ""),
                 std::string(TexteEn(PanelZoomRTitle, Lang())));
        cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string(title));
    }
}

void ChangeLanguePanelInfo_ZR()
{
    const int p = Info();
    if (!p)
        return;
    char title[400];
    cvi::Fmt(title, "- %s - %s", std::string(g_env.NomDuScope ? g_env.NomDuScope : ""),
             std::string(TexteEn(PanelInfoZRTitle, Lang())));
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string(title));
    for (const Caption& c : kInfoCaptions)
        cvi::SetCtrlVal(p, c.control, std::string(TexteEn(*c.text, Lang())));
    FillDurationLists(p);
    cvi::SetCtrlAttribute(p, kZiPrint, cvi::ATTR_LABEL_TEXT, std::string(TexteEn(PanelPrintTitle, Lang())));
    cvi::SetCtrlAttribute(p, kZiExport, cvi::ATTR_LABEL_TEXT, std::string(TexteEn(BoutonExcel, Lang())));
    // Both lists are changed with their selection saved first and restored last. In the bandwidth
    // list just item 0 is a word, so that one is swapped; every trigger type is a word, so that
    // list is rebuilt whole.
    for (int k = 0; k < 4; ++k) {
        int v = 0;
        cvi::GetCtrlVal(p, kInfoBandwidth + k, v);
        cvi::DeleteListItem(p, kInfoBandwidth + k, 0, 1);
        cvi::InsertListItem(p, kInfoBandwidth + k, 0, TexteEn(itemAucun, Lang()), 0);
        cvi::SetCtrlVal(p, kInfoBandwidth + k, v);
        cvi::GetCtrlVal(p, kInfoTrigType + k, v);
        cvi::ClearListCtrl(p, kInfoTrigType + k);
        for (int i = 0; i < 5; ++i)
            cvi::InsertListItem(p, kInfoTrigType + k, -1, TexteEn(*kTrigTypeItems[i], Lang()), i);
        cvi::SetCtrlVal(p, kInfoTrigType + k, v);
    }
}

// Returns LoadPanel's own result if the zoom window cannot be made, and 0 once it is displayed.
// The information panel is optional: if it fails to load, the zoom window still opens.
int CreatePanelZoomR()
{
    ZoomRRecord& z = Zoom_R;
    z.LargeurGrapheMem = 316;
    z.HauteurGrapheMem = 68;
    z.GaucheGrapheMem = 47;
    z.HautGrapheMem = 0;
    z.LargeurGrapheZoom = 414;
    z.HauteurGrapheZoom = 345;
    z.GaucheGrapheZoom = 0;
    z.HautGrapheZoom = 81;
    z.LargeurCurseurs = 0;
    z.Curseur1Zoom = z.Curseur2Zoom = 0;
    const int p = cvi::LoadPanel(0, kPanelZoomRecorder);
    if (p <= 0)
        return p;
    // The handle must be in the table before ReloadPanelZoomR runs, because that function finds
    // the window through Win() and returns at once when it gets 0.
    Fen()[kPanelZoomRecorder] = p;
    // The saved array is top, left, height, width, in the order ClosePanelZoomR writes it. A top
    // below 23 becomes 22 and a left below 1 becomes 0. The size is applied only if both values
    // are positive, so an array of zeros keeps the built 460 by 414.
    if (const std::int32_t* g = g_env.FenetreZoom) {
        cvi::SetPanelPos(p, g[0] < 23 ? 22 : g[0], g[1] < 1 ? 0 : g[1]);
        if (g[2] > 0 && g[3] > 0) {
            cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, g[2]);
            cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, g[3]);
        }
    }
    PlaceCaptureWindow(p);
    for (int k = 0; k < 4; ++k) {
        cvi::SetCtrlAttribute(p, kZRMarkersOverview[k], cvi::ATTR_TEXT_COLOR, CouleurTrace[k]);
        cvi::SetCtrlAttribute(p, kZRMarkersZoom[k], cvi::ATTR_TEXT_COLOR, CouleurTrace[k]);
    }
    // These are raw control numbers for the texts coloured like cursor 1, and the next list does
    // the same for cursor 2. Both must follow any renumbering of the read-out controls.
    for (int c : {14, 23, 27, 31, 35})
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_TEXT_COLOR, kZRCursor1Colour);
    for (int c : {17, 24, 28, 32, 36})
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_TEXT_COLOR, kZRCursor2Colour);
    const int info = cvi::LoadPanel(0, kPanelInfoZoomRecorder);
    // A failed load is stored as 0, which makes Info() return 0 and the information panel
    // functions leave early.
    Fen()[kPanelInfoZoomRecorder] = info > 0 ? info : 0;
    if (info > 0 && g_env.FenetreInfo)
        cvi::SetPanelPos(info, g_env.FenetreInfo[0], g_env.FenetreInfo[1]);
    PlaceInfoBesideZoom(info, p);
    cvi::SetGraphAttribute(p, kZRGraph, cvi::ATTR_YDIVISIONS, 8);
    cvi::SetGraphAttribute(p, kZRGraph, cvi::ATTR_XDIVISIONS, 10);
    z.DebutZoom = 0;
    // Provisional window based on the ModeDefauts left in the record: 50000 samples for a
    // continuous recording, 500 for one fault capture. The reload below takes ModeDefauts afresh
    // and then calls FenetreInitialeZR.
    z.FinZoom = z.ModeDefauts == 0 ? 50000 : 500;
    cvi::SetAxisRange(p, kZRGraph, cvi::VAL_XAXIS, 0, z.FinZoom - z.DebutZoom - 1);
    // Filled before being displayed, so the window does not first appear empty.
    ReloadPanelZoomR();
    cvi::DisplayPanel(p);
    if (info > 0)
        cvi::DisplayPanel(info);
    return 0;
}

// Takes a fresh copy of the recorder state into Zoom_R, then rebuilds everything drawn from it.
// The samples in Signal are not read here; LectureSignauxZoomR fills them.
void ReloadPanelZoomR()
{
    const int p = Win();
    if (!p)
        return;
    ZoomRRecord& z = Zoom_R;
    ChangeLanguePanelZoomR();
    // The recorder task writes the display state and the fault times under the model's lock.
    std::unique_lock<std::mutex> model(TraceModelMutex());
    z.MasqueReperes = DataTrace.MasqueVoies;
    for (int k = 0; k < 4; ++k) {
        z.VoieZoom[k] = data[VoieActive[k]] != 0 ? 1 : 0;
        z.PosVoieZ[k] = data[Decadrage[k]];
        z.Niveau1Voie[k] = data[NiveauTrigger[k]];
        z.Niveau2Voie[k] = data[NiveauTrigger2[k]];
        z.TypeTrigVoie[k] = data[TypeTriggerRec[k]];
        // The channel's scale as the recorder window has it (the live one, or a recalled
        // recording's), not the header of a scope trace last recalled.
        const EchelleVoie& scale = ScopeState().dataTrace[k];
        z.CalibreVoie[k] = scale.IndexSensibilite;
        z.SondeVoie[k] = scale.CoefSonde;
        std::memcpy(z.UniteVoie[k], scale.Unite, 3);
        // The three copied unit bytes carry no guaranteed terminator, so the fourth is set to
        // zero.
        z.UniteVoie[k][3] = 0;
    }
    // The flag of channel 0 decides for the whole window: 0 takes dates, duration and mode from
    // the live recorder, anything else from the recalled recording.
    z.RecFichier = data[MemoireAffichee[0]];
    if (z.RecFichier == 0) {
        z.NbDefautsZoom = std::min<std::uint16_t>(DataTrace.NbDefauts, 100);
        // Copied outside the loop, so the first date is present even when the fault count is 0.
        z.DatesDefauts[0] = ListeDefauts[0];
        for (int i = 1; i < z.NbDefautsZoom; ++i)
            z.DatesDefauts[i] = ListeDefauts[i];
        // The upper clamp keeps an index past the end of the table on its last duration.
        z.DureeRec = TbaseRangeRecorder[std::min<int>(data[IndexDureeEnregistrement], kTbaseRangeRecorderSize - 1)];
        z.ModeDefauts = std::uint16_t(Recorder_Default_Capture.load());
    } else {
        z.NbDefautsZoom = std::min<std::uint16_t>(NbDefautsMem, 100);
        for (int i = 0; i < z.NbDefautsZoom; ++i)
            z.DatesDefauts[i] = std::uint32_t(ListeDefautsMem[i]);
        z.DureeRec = recorderPageId[0].DureeRecord;
        // A recalled recording has its mode deduced from its length: exactly kZRSamples means
        // continuous, any other count means fault captures.
        z.ModeDefauts = recorderPageId[0].NbEchantillons == kZRSamples ? 0 : 1;
    }
    // Must come before the calls below. With cursors on, they reach ValeurCurseursZR, which locks
    // the same non-recursive mutex, and the thread would block on itself.
    model.unlock();
    // Works on the mode and fault data just copied, and comes before the drawing calls that read
    // the window limits.
    FenetreInitialeZR(z);
    // Changing the zoom width applies to continuous recordings; in fault mode these three buttons
    // are hidden and the step and page buttons remain.
    for (int c : {kZRZoomIn, kZRZoomOut, kZRWhole})
        Show(p, c, z.ModeDefauts == 0);
    for (int k = 0; k < 4; ++k) {
        Show(p, kZRCheckBoxes[k], z.VoieZoom[k] != 0);
        cvi::SetCtrlVal(p, kZRCheckBoxes[k], z.VoieZoom[k]);
        const bool stacked = z.ModeDefauts != 0;
        cvi::SetCtrlAttribute(p, kZRCheckBoxes[k], cvi::ATTR_WIDTH, stacked ? kZRCheckStackWidth : kZRCheckWidth);
        cvi::SetCtrlAttribute(p, kZRCheckBoxes[k], cvi::ATTR_HEIGHT, stacked ? kZRCheckStackHeight : kZRCheckHeight);
    }
    if (z.PlotCadre != 0)
        cvi::DeleteGraphPlot(p, kZROverview, cvi::VAL_ALL_OBJECTS, cvi::VAL_IMMEDIATE_DRAW);
    // Zero means no frame is drawn. Keeping the old handle after deleting all plots would make
    // AffichageTracesZR delete a plot that no longer exists.
    z.PlotCadre = 0;
    // Comes before the texts below, because GetInfosVoiesZ builds them from the information panel
    // and would otherwise use its previous contents.
    ReloadPanelInfoZR();
    if (const int info = Info())
        for (int k = 0; k < 4; ++k)
            Text(p, kZRInfoTexts[k], GetInfosVoiesZ(info, k));
    AffichInfosVoiesZR();
    // Comes before MajPanelZoom_R, since it computes the time per division and trigger index that
    // the zoom drawing reads.
    AffichageTracesMemZR();
    MajPanelZoom_R();
}

// Mirrors the recorder control panel into the information panel. The language pass runs first
// because it rebuilds lists whose selections are then copied. If the recorder panel is closed,
// just the wording is updated and the values stay as they were.
void ReloadPanelInfoZR()
{
    const int info = Info();
    if (!info)
        return;
    ChangeLanguePanelInfo_ZR();
    const int rec = Open(kPanelRecorderControls);
    if (!rec)
        return;
    for (int k = 0; k < 4; ++k) {
        CopyValue(rec, kRecVoie + k, info, kInfoChannel + k);
        CopyLabel(rec, kRecVoie + k, info, kInfoChannel + k);
        CopyValue(rec, kRecSonde + k, info, kInfoProbe + k);
        CopyIntAttr(rec, kRecSonde + k, info, kInfoProbe + k, cvi::ATTR_PRECISION);
        CopyIntAttr(rec, kRecSonde + k, info, kInfoProbe + k, cvi::ATTR_DIMMED);
        // The ring gets one item holding the label selected on the recorder panel, with value 0.
        // The recorder's own item value would have no match here, so the label is copied instead
        // of the value.
        if (cvi::CtrlExists(rec, kRecSensib + k)) {
            const std::string label = SelectedLabel(rec, kRecSensib + k);
            cvi::ClearListCtrl(info, kInfoVdiv + k);
            cvi::InsertListItem(info, kInfoVdiv + k, 0, label, 0);
            cvi::SetCtrlVal(info, kInfoVdiv + k, 0);
        }
        CopyValue(rec, kRecCouplage + k, info, kInfoCoupling + k);
        CopyIntAttr(rec, kRecCouplage + k, info, kInfoCoupling + k, cvi::ATTR_DIMMED);
        CopyValue(rec, kRecPosition + k, info, kInfoPosition + k);
        CopyLabel(rec, kRecPosition + k, info, kInfoPosition + k);
        CopyValue(rec, kRecBande + k, info, kInfoBandwidth + k);
        CopyIntAttr(rec, kRecBande + k, info, kInfoBandwidth + k, cvi::ATTR_DIMMED);
        // A recalled trace dims both levels and the trigger type. The second level is also dimmed
        // whenever the recorder panel dims it.
        const int recalled = data[MemoireAffichee[k]] != 0 ? 1 : 0;
        CopyValue(rec, kRecNiveau1 + k, info, kInfoLevel1 + k);
        CopyLabel(rec, kRecNiveau1 + k, info, kInfoLevel1 + k);
        cvi::SetCtrlAttribute(info, kInfoLevel1 + k, cvi::ATTR_DIMMED, recalled);
        CopyValue(rec, kRecNiveau2 + k, info, kInfoLevel2 + k);
        CopyLabel(rec, kRecNiveau2 + k, info, kInfoLevel2 + k);
        cvi::SetCtrlAttribute(info, kInfoLevel2 + k, cvi::ATTR_DIMMED,
                              (IntAttr(rec, kRecNiveau2 + k, cvi::ATTR_DIMMED) != 0 || recalled) ? 1 : 0);
        CopyValue(rec, kRecTypeTrig + k, info, kInfoTrigType + k);
        cvi::SetCtrlAttribute(info, kInfoTrigType + k, cvi::ATTR_DIMMED, recalled);
    }
    CopyValue(rec, kRecDuree, info, kInfoRecTime);
    CopyValue(rec, kRecIntervalle, info, kInfoInterval);
}

// The geometry is read before each panel is discarded, because the handle cannot be queried
// afterwards. With both panels already closed it just clears the two slots and returns 0.
int ClosePanelZoomR()
{
    if (const int p = Win()) {
        if (std::int32_t* g = g_env.FenetreZoom) {
            cvi::GetPanelAttribute(p, cvi::ATTR_TOP, g[0]);
            cvi::GetPanelAttribute(p, cvi::ATTR_LEFT, g[1]);
            cvi::GetPanelAttribute(p, cvi::ATTR_HEIGHT, g[2]);
            cvi::GetPanelAttribute(p, cvi::ATTR_WIDTH, g[3]);
        }
        cvi::DiscardPanel(p);
    }
    Fen()[kPanelZoomRecorder] = 0;
    if (const int info = Info()) {
        if (std::int32_t* g = g_env.FenetreInfo) {
            cvi::GetPanelAttribute(info, cvi::ATTR_TOP, g[0]);
            cvi::GetPanelAttribute(info, cvi::ATTR_LEFT, g[1]);
        }
        cvi::DiscardPanel(info);
    }
    Fen()[kPanelInfoZoomRecorder] = 0;
    return 0;
}

// Reads the samples of each active channel into Signal, where the drawing and cursor functions
// find them. One failed channel does not stop the rest; the result is -1 if any read failed,
// otherwise 0. The arrays of inactive channels are left untouched.
int LectureSignauxZoomR()
{
    int active[4] = {}, position[4] = {};
    {
        // Flags and positions are copied under the lock and the traces read after it is released,
        // so the recorder task is not held up by the reading.
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        for (int k = 0; k < 4; ++k) {
            active[k] = DataTrace.VoieActive[k];
            position[k] = DataTrace.PosVoie[k];
        }
    }
    int result = 0;
    for (int k = 0; k < 4; ++k) {
        if (!active[k])
            continue;
        const std::int32_t def = DefautEchantillonZR(position[k]);
        if (LectureTrace(g_env.session, k, Signal[k], def) != 0)
            result = -1;
    }
    return result;
}

// A channel's text needs both the channel shown in the zoom and the general channel information
// switch on.
void AffichInfosVoiesZR()
{
    if (const int p = Win())
        for (int k = 0; k < 4; ++k)
            Show(p, kZRInfoTexts[k], Zoom_R.VoieZoom[k] != 0 && InfosVoiesOn());
}

// Redraws the overview and derives the trigger index and time per division for the zoom. It wipes
// the frame too, so AffichageTracesZR has to follow to put it back.
void AffichageTracesMemZR()
{
    const int p = Win();
    if (!p)
        return;
    ZoomRRecord& z = Zoom_R;
    std::lock_guard<std::recursive_mutex> lock(cvi::GraphMutex());
    cvi::DeleteGraphPlot(p, kZROverview, cvi::VAL_ALL_OBJECTS, cvi::VAL_IMMEDIATE_DRAW);
    z.PlotCadre = 0;
    // The overview axis counts from 0 at DebutMem, so anything placed on this graph must have
    // DebutMem subtracted first.
    const int n = z.FinMem - z.DebutMem;
    cvi::SetAxisRange(p, kZROverview, cvi::VAL_XAXIS, 0, n - 1);
    for (int k = 0; k < 4; ++k)
        if (z.VoieZoom[k])
            cvi::PlotY(p, kZROverview, Signal[k] + z.DebutMem, n, cvi::VAL_INTEGER, CouleurTrace[k]);
    // In a continuous recording the trigger index is fixed at sample 10000. The time per division
    // is DureeRec times FacteurZoom over 1000: 600 with a factor of 100 gives 60.
    if (z.ModeDefauts == 0) {
        cvi::SetGraphAttribute(p, kZROverview, cvi::ATTR_XDIVISIONS, 10);
        Show(p, kZRTrigOverview, true);
        Show(p, kZRTrigZoom, true);
        for (int i = 0; i < 10; ++i)
            Show(p, kZRCaptureLabels + i, false);
        z.IndexTrigZoom = 10000;
        z.BdtZoom = z.DureeRec * z.FacteurZoom / 1000;
    } else {
        cvi::SetGraphAttribute(p, kZROverview, cvi::ATTR_XDIVISIONS, 100);
        // Each capture is 500 samples long and numbering starts at 1: with DebutMem at 5000, 5000
        // / 500 + 1 = 11, so the ten labels run from 11 to 20.
        const int first = z.DebutMem / 500 + 1;
        cvi::SetCtrlVal(p, kZRCaptureLabels, std::to_string(first));
        // Starts at 1 because nine separators are enough between ten captures; the label of the
        // first one is written just above.
        for (int i = 1; i < 10; ++i) {
            cvi::PlotLine(p, kZROverview, 500.0 * i, 409600, 500.0 * i, 638976, 0x000000);
            cvi::SetCtrlVal(p, kZRCaptureLabels + i, std::to_string(first + i));
        }
        Show(p, kZRTrigOverview, false);
        Show(p, kZRTrigZoom, true);
        // In fault mode the trigger lies 100 samples into the displayed capture: a window starting
        // at 1500 gives 1600. It therefore has to be recomputed whenever the window moves.
        z.IndexTrigZoom = z.DebutZoom + 100;
        for (int i = 0; i < 10; ++i)
            Show(p, kZRCaptureLabels + i, true);
        z.BdtZoom = z.DureeRec * z.FacteurZoom / 10;
    }
}

// Draws the frame and cursor on the overview, then the zoomed samples, then the texts that depend
// on the window. It relies on BdtZoom and IndexTrigZoom as AffichageTracesMemZR left them.
void AffichageTracesZR()
{
    const int p = Win();
    if (!p)
        return;
    ZoomRRecord& z = Zoom_R;
    {
        std::lock_guard<std::recursive_mutex> lock(cvi::GraphMutex());
        // The previous frame is removed by its handle so that the overview traces need not be
        // redrawn when just the zoom graph changes.
        if (z.PlotCadre != 0)
            cvi::DeleteGraphPlot(p, kZROverview, z.PlotCadre, cvi::VAL_IMMEDIATE_DRAW);
        z.PlotCadre = cvi::PlotRectangle(p, kZROverview, z.DebutZoom - z.DebutMem, kZRBandBottom, z.FinZoom - z.DebutMem,
                                         kZRBandTop, 0x000000, cvi::VAL_TRANSPARENT);
        cvi::SetGraphCursor(p, kZROverview, 1, z.CentreZoom - z.DebutMem, kZRCentre);
        const int n = z.FinZoom - z.DebutZoom;
        cvi::SetAxisRange(p, kZRGraph, cvi::VAL_XAXIS, 0, n - 1);
        cvi::DeleteGraphPlot(p, kZRGraph, cvi::VAL_ALL_OBJECTS, cvi::VAL_IMMEDIATE_DRAW);
        for (int k = 0; k < 4; ++k) {
            if (!z.VoieZoom[k])
                continue;
            // EnveloppeZR decides from the sample count whether to draw an outline instead of each
            // sample. Despite their names, MinZPt and MaxZPt are passed as the polygon's X and Y
            // arrays. They are shared by the four channels, so each outline must be plotted before
            // the next one is computed.
            if (EnveloppeZR(n)) {
                EnveloppeZoomR(Signal[k], z.DebutZoom, n, MinZPt, MaxZPt);
                cvi::PlotPolygon(p, kZRGraph, MinZPt, MaxZPt, n, cvi::VAL_INTEGER, cvi::VAL_INTEGER, CouleurTrace[k],
                                 CouleurTrace[k]);
            } else {
                cvi::PlotY(p, kZRGraph, Signal[k] + z.DebutZoom, n, cvi::VAL_INTEGER, CouleurTrace[k]);
            }
        }
    }
    Place(p, kZRTrigOverview, z.HautGrapheMem - 3, GaucheTriggerApercuZR(z));
    const MarqueTrigger m = MarqueTriggerZR(z);
    cvi::SetCtrlVal(p, kZRTrigZoom, m.texte);
    // With the zoom graph at its built top of 81 this gives 77, the position the mark was created
    // at.
    Place(p, kZRTrigZoom, z.HautGrapheZoom - 4, m.gauche);
    Text(p, kZRSecDiv, TexteBdtZR(z.BdtZoom));
    // CaptureZR counts from 0, the display from 1.
    cvi::SetCtrlVal(p, kZRCapture, CaptureZR(z) + 1);
    const DatesFenetre d = DatesFenetreZR(z, Lang());
    cvi::SetCtrlVal(p, kZRStartText, d.debut);
    cvi::SetCtrlVal(p, kZREndText, d.fin);
}

// Switches the two cursors and their read-outs on or off according to bit 0 of the cursor mode,
// then lays the window out again, which also redraws the markers and zoom traces.
void AffichageCurseursZR()
{
    const int p = Win();
    if (!p)
        return;
    ZoomRRecord& z = Zoom_R;
    // Read before the mode is tested, so the positions are kept when the cursors are being
    // switched off and come back at the same place next time.
    if (z.Curseur1Zoom != 0)
        ReadCursors(p);
    if (data[ModeCurseurs] & 1) {
        // Both X at 0 is taken as never placed. The cursors then start at 20 % and 90 % of the
        // window: samples 100 and 450 for a window of 500.
        if (PosCurseursZR[0][0] == 0 && PosCurseursZR[1][0] == 0) {
            const int n = z.FinZoom - z.DebutZoom;
            PosCurseursZR[0][0] = (n * 2) / 10;
            PosCurseursZR[1][0] = (n * 9) / 10;
        }
        z.Curseur1Zoom = 1;
        z.Curseur2Zoom = 2;
        cvi::SetGraphAttribute(p, kZRGraph, cvi::ATTR_NUM_CURSORS, 2);
        // Free cursors show the read-outs of all four channels; otherwise just those of the
        // reference channel, clamped to 0 to 3, are shown.
        const bool free = data[CurseursLibres] != 0;
        const int v = std::clamp<int>(data[VoieReference], 0, 3);
        for (int g = 0; g < 4; ++g)
            for (int c : kZRGroups[g])
                Show(p, c, free || g == v);
        const int colours[2] = {kZRCursor1Colour, kZRCursor2Colour};
        for (int c = 0; c < 2; ++c) {
            cvi::SetCursorAttribute(p, kZRGraph, c + 1, cvi::ATTR_CURSOR_COLOR, colours[c]);
            cvi::SetCursorAttribute(p, kZRGraph, c + 1, cvi::ATTR_CROSS_HAIR_STYLE, cvi::VAL_LONG_CROSS);
            cvi::SetCursorAttribute(p, kZRGraph, c + 1, cvi::ATTR_CURSOR_POINT_STYLE, 10);
            cvi::SetGraphCursor(p, kZRGraph, c + 1, PosCurseursZR[c][0], PosCurseursZR[c][1]);
        }
        // The date and time fields are left out on purpose: ValeurCurseursZR decides whether each
        // one applies.
        for (int c : {kZRReadoutFrame, kZRX1Label, kZRX2Label, kZRdX, kZRInvdX})
            Show(p, c, true);
        // Curseur1Zoom must already be set, because the function returns at once while it is 0.
        ValeurCurseursZR();
    } else {
        z.Curseur1Zoom = z.Curseur2Zoom = 0;
        cvi::SetGraphAttribute(p, kZRGraph, cvi::ATTR_NUM_CURSORS, 0);
        Show(p, kZRReadoutFrame, false);
        for (int c = kZRX1Time; c <= kZRInvdX; ++c)
            Show(p, c, false);
        for (const auto& g : kZRGroups)
            for (int c : g)
                Show(p, c, false);
    }
    // Comes last because the space kept for the read-out column depends on the cursor state set
    // above.
    Layout(p);
}

// Turns the cursor positions into dates, intervals and channel values. AffichZCursMinMax is a
// request for one call: it is cleared on the early return and at the end, so the next call goes
// back to the ordinary labels.
void ValeurCurseursZR()
{
    const int p = Win();
    ZoomRRecord& z = Zoom_R;
    if (!p || z.Curseur1Zoom == 0) {
        AffichZCursMinMax = 0;
        return;
    }
    double cx[2] = {}, cy[2] = {};
    for (int c = 0; c < 2; ++c)
        cvi::GetGraphCursor(p, kZRGraph, c + 1, cx[c], cy[c]);
    // Adds the window start to get an index into Signal: a cursor at 1500 in a window starting at
    // 20000 stands for sample 21500.
    double x1 = z.DebutZoom + cx[0], x2 = z.DebutZoom + cx[1];
    const int r = std::clamp(RefCursMinMax, 0, 3);
    // A request for the extremes of a channel outside the marker mask is dropped, and the cursors
    // stay where they are.
    if (!(z.MasqueReperes & (1u << r)))
        AffichZCursMinMax = 0;
    bool minmax = AffichZCursMinMax != 0;
    if (minmax) {
        MinMaxZR mm;
        // On success the cursors jump to the two extremes found within the window; if the search
        // fails, their present positions are used.
        if (ChercheMinMaxZR(Signal[r], z.DebutZoom, z.FinZoom, mm)) {
            x1 = mm.x1;
            x2 = mm.x2;
            cy[0] = mm.y1;
            cy[1] = mm.y2;
            cvi::SetGraphCursor(p, kZRGraph, 1, x1 - z.DebutZoom, cy[0]);
            cvi::SetGraphCursor(p, kZRGraph, 2, x2 - z.DebutZoom, cy[1]);
        } else {
            minmax = false;
        }
    }
    const bool free = data[CurseursLibres] != 0;
    const int v = std::clamp<int>(data[VoieReference], 0, 3);
    // Linked cursors take their Y from the reference trace at their X. This also replaces the Y of
    // a minimum and maximum search, while the X found by it is kept.
    if (!free) {
        cy[0] = SuiviCurseurZR(Signal[v], x1, 1);
        cy[1] = SuiviCurseurZR(Signal[v], x2, 2);
        cvi::SetGraphCursor(p, kZRGraph, 1, x1 - z.DebutZoom, cy[0]);
        cvi::SetGraphCursor(p, kZRGraph, 2, x2 - z.DebutZoom, cy[1]);
    }
    const int lang = Lang();
    const int labels[2][3] = {{kZRX1Label, kZRX1Date, kZRX1Time}, {kZRX2Label, kZRX2Date, kZRX2Time}};
    const double xs[2] = {x1, x2};
    for (int c = 0; c < 2; ++c) {
        const TexteTempsCurseur t = TexteCurseurZR(z, xs[c], c + 1, minmax, lang);
        cvi::SetCtrlVal(p, labels[c][0], t.label);
        cvi::SetCtrlVal(p, labels[c][1], t.date);
        // An empty time leaves the previous text in the control; the visibility set just below
        // decides whether it is seen.
        if (!t.time.empty())
            cvi::SetCtrlVal(p, labels[c][2], t.time);
        Show(p, labels[c][1], t.dateTimeVisible);
        Show(p, labels[c][2], t.dateTimeVisible);
    }
    const TexteEcart dx = TexteIntervalleZR(z, x1, x2, lang);
    cvi::SetCtrlVal(p, kZRdX, dx.label);
    cvi::SetCtrlVal(p, kZRdXDays, dx.days);
    cvi::SetCtrlVal(p, kZRdXTime, dx.time);
    Show(p, kZRdXDays, dx.detailVisible);
    Show(p, kZRdXTime, dx.detailVisible);
    cvi::SetCtrlVal(p, kZRInvdX, dx.inverse);
    // Converts a cursor's Y into divisions above the centre, with 262144 sample units for the 8
    // divisions: 32768 units above the centre gives 8 * 32768 / 262144 = 1.
    const double Y1 = 8.0 * (kZRCentre - cy[0]) / 262144, Y2 = 8.0 * (kZRCentre - cy[1]) / 262144;
    std::int16_t positions[4] = {};
    {
        // The positions are copied under the lock, which is released before any control is
        // written.
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        std::copy(std::begin(DataTrace.PosVoie), std::end(DataTrace.PosVoie), positions);
    }
    for (int k = 0; k < 4; ++k) {
        if (!free && k != v)
            continue;
        const double vdiv = VoltsParDivision(k);
        // A position counts 22 units per division, so 44 is 2 divisions. With Y1 at 3 divisions
        // and 5 volts per division, the reading is (3 - 2) * 5 = 5. The position cancels out of
        // dY, so it is not subtracted there.
        const double pos = positions[k] / 22.0;
        const bool shown = z.VoieZoom[k] != 0;
        // The minimum and maximum labels go to the searched channel alone. With linked cursors
        // they appear only if that channel is also the reference, since the others are skipped.
        const bool served = minmax && k == r;
        const std::string u = Unit(k);
        Text(p, kZRGroups[k][2], TexteYZR(served ? "Ym = " : "Y1 = ", (Y1 - pos) * vdiv, u.c_str(), shown));
        Text(p, kZRGroups[k][3], TexteYZR(served ? "YM = " : "Y2 = ", (Y2 - pos) * vdiv, u.c_str(), shown));
        Text(p, kZRGroups[k][4], TexteYZR("dY = ", std::fabs(Y2 - Y1) * vdiv, u.c_str(), shown));
    }
    AffichZCursMinMax = 0;
}

// Places the channel numbers beside both graphs and, for a live recording, the trigger image and
// level marks. A channel outside MasqueReperes has all five of its marks hidden.
void AfficheRepereZR()
{
    const int p = Win();
    if (!p)
        return;
    const ZoomRRecord& z = Zoom_R;
    int H = 0;
    cvi::GetCtrlAttribute(p, kZRGraph, cvi::ATTR_HEIGHT, H);
    for (int k = 0; k < 4; ++k) {
        if (!(z.MasqueReperes & (1u << k))) {
            for (int c : {kZRMarkersOverview[k], kZRMarkersZoom[k], kZRImages[k], kZRLevel1[k], kZRLevel2[k]})
                Show(p, c, false);
            continue;
        }
        // Negated because panel coordinates grow downwards: a position of 44 becomes -2 divisions
        // and moves the mark up.
        const double pos = -z.PosVoieZ[k] / 22.0;
        Show(p, kZRMarkersOverview[k], z.VoieZoom[k] != 0);
        // With an overview 68 px high, a centred trace gives 34 + 4 = 38, and -2 divisions give 38
        // - 2 * 62 / 8 = 22.5, cut to 22.
        Place(p, kZRMarkersOverview[k],
              static_cast<int>(pos * (int(z.HauteurGrapheMem) - 6) / 8 + z.HauteurGrapheMem / 2.0 + 4), kZRKeep);
        Show(p, kZRMarkersZoom[k], z.VoieZoom[k] != 0);
        // With the built height of 345 and top of 81, a centred trace gives 81 + 172 - 3 = 250,
        // the top at which the marker was created.
        Place(p, kZRMarkersZoom[k], static_cast<int>(pos * (H - 20) / 8 + z.HautGrapheZoom + H / 2 - 3), kZRKeep);
        // A recalled recording shows no trigger marks, so just the channel numbers are placed.
        if (z.RecFichier != 0) {
            Show(p, kZRImages[k], false);
            Show(p, kZRLevel1[k], false);
            Show(p, kZRLevel2[k], false);
            continue;
        }
        Show(p, kZRImages[k], true);
        const int type = z.TypeTrigVoie[k];
        // An unknown type leaves the picture and both level marks as they were.
        if (type > 4)
            continue;
        cvi::SetCtrlAttribute(p, kZRImages[k], cvi::ATTR_IMAGE_FILE, ImageTypeTriggerZR(type, k));
        // Types 1 and 2 have one level, 3 and 4 have two, and type 0 hides both marks.
        const bool one = type != 0, two = type >= 3;
        Show(p, kZRLevel1[k], one);
        Show(p, kZRLevel2[k], two);
        // A level is measured from the channel's own position in the same 22 units per division.
        // With position 0, height 345 and top 81, a level of 22 gives 250 - 325 / 8 = 209.375, cut
        // to 209.
        auto top = [&](int level) {
            return static_cast<int>((-z.PosVoieZ[k] - level) / 22.0 * (H - 20) / 8 + z.HautGrapheZoom + H / 2 - 3);
        };
        if (one)
            Place(p, kZRLevel1[k], top(z.Niveau1Voie[k]), kZRKeep);
        if (two)
            Place(p, kZRLevel2[k], top(z.Niveau2Voie[k]), kZRKeep);
    }
}

// Needs no separate call for the zoom traces, since AffichageCurseursZR ends in Layout, which
// redraws them.
int MajPanelZoom_R()
{
    AffichageCurseursZR();
    AfficheRepereZR();
    return 0;
}

int AjustTraceZR(int panel, int event, void*, int eventData1, int)
{
    switch (event) {
    case cvi::EVENT_PANEL_SIZE:
        Layout(panel);
        break;
    case cvi::EVENT_KEYPRESS:
        if (eventData1 == kCtrlC)
            cvi::ClipboardPutPanelImage(panel);
        break;
    case cvi::EVENT_CLOSE:
        // Closing the zoom window also closes the information panel. The frame handle is then
        // reset because it belonged to the discarded graph and must not be deleted in the next
        // window.
        ClosePanelZoomR();
        Zoom_R.PlotCadre = 0;
        break;
    default:
        break;
    }
    return 0;
}

// Handles the check boxes and window buttons alike. A check box first updates its channel's
// visibility; every control then goes through CommandeZR, which works on the record before
// anything is redrawn.
int ControleZoomR(int panel, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    ZoomRRecord& z = Zoom_R;
    for (int k = 0; k < 4; ++k) {
        if (control != kZRCheckBoxes[k])
            continue;
        int on = 0;
        cvi::GetCtrlVal(panel, control, on);
        z.VoieZoom[k] = on ? 1 : 0;
        Show(panel, kZRMarkersOverview[k], on != 0);
        Show(panel, kZRMarkersZoom[k], on != 0);
        Show(panel, kZRInfoTexts[k], on != 0 && InfosVoiesOn());
    }
    CommandeZR(z, control);
    // The overview goes first because it erases the frame and sets the values the zoom drawing
    // reads. The read-outs go last, as the same cursor position now stands for another sample if
    // the window has moved.
    AffichageTracesMemZR();
    AffichageTracesZR();
    ValeurCurseursZR();
    return 0;
}

// Follows the overview cursor on each change of value. Its X is relative to DebutMem, as the
// overview axis starts at 0, and GlisserApercuZR receives it in that form.
int ReglageMemZR(int panel, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_VAL_CHANGED)
        return 0;
    double x = 0, y = 0;
    cvi::GetGraphCursor(panel, control, 1, x, y);
    GlisserApercuZR(Zoom_R, x);
    AffichageTracesMemZR();
    AffichageTracesZR();
    ValeurCurseursZR();
    return 0;
}

// Acts when a cursor move is committed and both cursors are on. The window itself has not changed,
// so just the read-outs are refreshed.
int ReglageZR(int, int, int event, void*, int, int)
{
    if (event == cvi::EVENT_COMMIT && Zoom_R.Curseur1Zoom != 0 && Zoom_R.Curseur2Zoom != 0)
        ValeurCurseursZR();
    return 0;
}

} // namespace ostrana
