// Panel 7: its build with the toolbar, the channel columns, the refresh from `data`, the
// read-outs and the control callback.
#include "ostrana/controle_scope.h"

#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/config_texts.h"
#include "ostrana/dialcom.h"
#include "ostrana/menu_scope.h"
#include "ostrana/trace.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_state.h"
#include "platform/ansi.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrana {

namespace scope_texts {
// These messages are complete for each channel and go to P().Message() as they stand, without
// passing through Texte(), so they stay in English in every language. The index is the channel, 0
// for CH1, and Action() shows one when AutosetChx() returns 0.
const char* const MsgAutosetVertical[4] = {"CH1 vertical autoset impossible", "CH2 vertical autoset impossible",
                                           "CH3 vertical autoset impossible", "CH4 vertical autoset impossible"};
} // namespace scope_texts

namespace {

using namespace scope_texts;

// Values compared with data[ModeAppareil]. SPO is 16 and does not follow on from 2, so the mode
// must not be used as an index into a table of modes.
constexpr int kModeOsc = 0, kModeRec = 1, kModeAna = 2, kModeSPO = 16;
// This and the two panel numbers below index FenPrinc. An entry of 0 is taken to mean that the
// window is not open, and code that needs the window tests for it first.
constexpr int kPanelMainWindow = 4;
constexpr int kPanelTraceWindow = 32;
constexpr int kPanelMesures = 19;
// Separators count in this number. It holds only while the rows marked scopeOnly are present:
// outside oscilloscope mode the rows "Persistence" to "Reference" are left out, which is why
// MAJ_controleScope() and RefCallback() test the mode before using it. Adding or removing a row
// above the selector in kToolbar means changing it.
constexpr int kToolbarSelector = 11;  // the reference selector is the 11th item of the scope toolbar

const char* const kModesTrig[3] = {"Auto", "Trig", "Single"};
// The position is the value kept in data[TypeTrigger]. The code tests two of them by number, 4 for
// "TV" and 5 for "Line", so the order cannot change without changing those tests.
const char* const kTypesTrig[6] = {"Main", "Pulse", "Delay", "Count", "TV", "Line"};
const char* const kFenetresFFT[5] = {"Rectangular", "Hamming", "Hanning", "Blackmann", "Flattop"};
const char* const kCouplages[3] = {"AC", "DC", "GND"};
// Entry i is listed with the value i + 1, because 0 stands for kAucun: "15MHz" is 1 and "5kHz" is
// 3 in data[LimiteBande].
const char* const kBandes[3] = {"15MHz", "1,5MHz", "5kHz"};
const char* const kAucun = "None";
// Indexed by the trigger coupling code: 0 AC, 1 DC, 2 LF, 3 HF. DC has an empty text, so nothing
// is written beside the trace for it.
const char* const kSymbCoupl[4] = {"AC", "", "LF", "HF"};
// The first four colours belong to sources 0 to 3. The fifth is for "EXT", which shares source
// number 3 with CH4 and is told apart only by Appareil2Voies.
const int kCouleurSource[5] = {0xFF0000, 0x00A000, 0x6464FF, 0xFF00FF, 0xCC6600};
constexpr int kCouleurSecteur = 0x0000FF;

// This table and the bitmaps below share one index, worked out in CreateControleScope(): 0
// Ethernet, 1 USB, 2 Wi-Fi. Keep both in the same order.
const char* const kTextCom[3] = {"Ethernet", "USB", "WiFi"};
const char* const kTypeCom[3] = {"bitmap/Ethernet.bmp", "bitmap/USB.bmp", "bitmap/Wifi.bmp"};

// The scope toolbar: kind, text, bitmap, menu role or callback, scope mode only.
struct ToolRow {
    cvi::ToolKind kind;
    const char* text;
    const char* bitmap;
    // Turned into an item number by P().ItemMenu() when the toolbar is built, so the button is
    // tied to the menu item. Buttons with a callback leave this empty, and separators leave both
    // empty.
    const char* role;      // menu item role
    const char* callback;  // or a callback
    bool scopeOnly;
};
// The rows are inserted from top to bottom, so their order is also the toolbar's numbering. The
// picture and text of the link are added after the last row, where they cannot shift the number of
// the reference selector.
const ToolRow kToolbar[] = {
    {cvi::ToolKind::Button, "Oscilloscope", "bitmap/scope.bmp", "itemMenuInstScope", "", false},
    {cvi::ToolKind::Button, "SPO Persistence", "bitmap/spo.bmp", "itemMenuInstSPO", "", false},
    {cvi::ToolKind::Button, "Recorder", "bitmap/recorder.bmp", "itemMenuInstRecord", "", false},
    {cvi::ToolKind::Button, "Analyser", "bitmap/analyzer.bmp", "itemMenuInstAnalys", "", false},
    {cvi::ToolKind::Separator, "", "", "", "", false},
    {cvi::ToolKind::Button, "Grid", "bitmap/grid.bmp", "itemMenuAffichGraticul", "", false},
    {cvi::ToolKind::Button, "Vertical unit", "bitmap/InfosVoies.bmp", "itemMenuAffichInfosVoies", "", false},
    {cvi::ToolKind::Button, "Persistence", "bitmap/remanence.bmp", "itemMenuAffichModeAffRemanence", "", true},
    {cvi::ToolKind::Separator, "", "", "", "", true},
    {cvi::ToolKind::Button, "Automatic measurements", "bitmap/measauto.bmp", "itemMenuMeasAuto", "", true},
    {cvi::ToolKind::Ring, "Reference", "", "", "RefCallback", true},
    {cvi::ToolKind::Button, "Snap to Point measurements", "bitmap/cursors.bmp", "itemMenuMeasManu", "", true},
    {cvi::ToolKind::Separator, "", "", "", "", true},
    {cvi::ToolKind::Button, "Trace -> Ref.", "bitmap/screenshot.bmp", "", "MemCallback", true},
    {cvi::ToolKind::Separator, "", "", "", "", false},
    {cvi::ToolKind::Button, "Print...", "bitmap/print.bmp", "itemMenuFichierImpression", "", false},
    {cvi::ToolKind::Button, "Export to EXCEL...", "bitmap/excel.bmp", "itemMenuUtilExcel", "", true},
    {cvi::ToolKind::Separator, "", "", "", "", false},
    {cvi::ToolKind::Button, "Shortcut Keys", "bitmap/astuce.bmp", "", "AstuceClavier", false},
    {cvi::ToolKind::Separator, "", "", "", "", false},
    {cvi::ToolKind::Button, "Help", "bitmap/help.bmp", "itemMenuAide", "", false},
    {cvi::ToolKind::Separator, "", "", "", "", false},
};

ScopePanelState& S() { return ScopeState(); }
ScopePanelParts& P() { return ScopeParts(); }
int Mode() { return data[ModeAppareil]; }
bool Fft() { return P().AfficheTraceFFT(); }
bool Xy() { return P().AfficheTraceXY(); }
int Panel() { return S().FenPrinc[kScopePanel]; }
// Channels count from 0 in the code and from 1 on the screen: Caption("MATH", 2) gives "MATH3".
std::string Caption(const char* base, int n) { return base + std::to_string(n + 1); }

void Visible(int panel, int control, bool on) { cvi::SetCtrlAttribute(panel, control, cvi::ATTR_VISIBLE, on ? 1 : 0); }
void Dim(int panel, int control, bool on) { cvi::SetCtrlAttribute(panel, control, cvi::ATTR_DIMMED, on ? 1 : 0); }
// Rings without stepping arrows show their value only (the model's indicator form).
void Arrows(int panel, int control, bool on) { cvi::SetCtrlAttribute(panel, control, cvi::ATTR_INDICATOR, on ? 0 : 1); }
void Label(int panel, int control, const std::string& ansi)
{
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_LABEL_TEXT, TexteAffiche(ansi));
}
void Item(int panel, int control, const std::string& ansi, int value)
{
    cvi::InsertListItem(panel, control, -1, TexteAffiche(ansi), value);
}
// Gives the text of the item now selected in a ring. An empty list or a failed call gives an empty
// string, so the texts built from it lose that part but are still valid.
std::string CurrentLabel(int panel, int control)
{
    int index = -1;
    std::string label;
    if (cvi::GetCtrlIndex(panel, control, index) == 0 && index >= 0)
        cvi::GetLabelFromIndex(panel, control, index, label);
    return label;
}

// Runs the trace window's zoom control, as a control of that window would (it takes the
// link itself).
void ZoomTraceSiBesoin()
{
    // Time bases 0 to 4 are zooms into index 5 and not settings of their own, so choosing one
    // means running the trace window's zoom. Callers must have released their DialComHold first.
    // Without the trace window, or outside oscilloscope mode, nothing is done.
    if (data[BaseDeTemps] < 5 && S().FenPrinc[kPanelTraceWindow] && Mode() == kModeOsc)
        P().ZoomTrace(false);
}

// The measurement reference follows the channels shown. full: also the toolbar's
// selector and the measurement panel's title. The command goes out under the link unless
// the caller holds it already.
void SuiviReference(bool full, bool lockHeld)
{
    // GetMesureReference() keeps the stored channel while it is shown and otherwise picks another.
    // With CH2 as reference (1) and CH2 just switched off while CH1 is shown, r is 0: the check
    // mark moves from 1 to 0 and the instrument is told.
    const int r = GetMesureReference();
    if (r != data[VoieReference]) {
        // Needs both the old and the new channel, so it must run before data[VoieReference] is
        // overwritten.
        P().CocheReference(data[VoieReference], r);
        data[VoieReference] = static_cast<std::uint16_t>(r);
        // ActionAutoset() calls from inside its own hold and passes true. ActionVoie() has already
        // released the link and passes false, so the hold is taken here, for this one command.
        if (lockHeld)
            MesureReferenceChx(S().session, r);
        else {
            DialComHold hold;
            MesureReferenceChx(S().session, r);
        }
    }
    if (!full)
        return;
    if (S().gToolbar > 0)
        cvi::SetCtrlVal(cvi::ToolbarPanel(S().gToolbar), kToolbarSelector, r);
    if (S().FenPrinc[kPanelMesures])
        P().TitreMesures(r);
}

// Run after a probe or sensitivity change, once the link is released. The cursors have not moved
// but the scale under them has, so their values are worked out again, in the FFT and XY windows
// too when these are shown.
void ReadOutsAfterScale()
{
    P().ValeurCurseurs();
    if (Fft())
        P().ValeurCurseursFFT();
    if (Xy())
        P().ValeurCurseursXY();
}

// Run by LoadPanel() through RegisterScopePanel(). It only creates and places the controls: the
// rings stay empty until CreateControleScope() and the refresh fill them. The id of a channel
// control is the base id plus the channel, 0 to 3, and Action() depends on this to find the
// channel.
void BuildPanel(int panel)
{
    using cvi::CtrlKind;
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE, std::string("Oscilloscope"));
    // Rows 30 pixels apart; a row whose controls have a label above them is 17 lower, so that
    // the label does not lie on the row before it. Channel columns are 95 apart and 90 wide.
    constexpr int kLabel = 17, kColumnWidth = 90;
    // The height is 330 + 51 = 381. The lowest row, the recalled trace's name, starts at 300 + 51
    // + 9 = 360, which leaves 21 pixels for its text.
    cvi::SetPanelAttribute(panel, cvi::ATTR_HEIGHT, 330 + 3 * kLabel);
    cvi::SetPanelAttribute(panel, cvi::ATTR_WIDTH, 1000);
    for (int n = 0; n < 4; ++n) {
        const int x = 10 + 95 * n;
        cvi::NewCtrl(panel, CtrlKind::Toggle, kCtrlVoie + n, Caption("CH", n), 30, x);
        cvi::NewCtrl(panel, CtrlKind::Numeric, kCtrlSonde + n, "Probe", 60 + kLabel, x);
        cvi::SetCtrlAttribute(panel, kCtrlSonde + n, cvi::ATTR_MIN_VALUE, 0.001);
        cvi::SetCtrlAttribute(panel, kCtrlSonde + n, cvi::ATTR_MAX_VALUE, 1000.0);
        cvi::NewCtrl(panel, CtrlKind::Ring, kCtrlSensib + n, "", 90 + kLabel, x);
        cvi::NewCtrl(panel, CtrlKind::Ring, kCtrlCouplage + n, "", 120 + 2 * kLabel, x); // labelled by language
        cvi::NewCtrl(panel, CtrlKind::Numeric, kCtrlPosition + n, "", 150 + 3 * kLabel, x); // labelled by unit
        cvi::SetCtrlAttribute(panel, kCtrlPosition + n, cvi::ATTR_PRECISION, 2);
        cvi::NewCtrl(panel, CtrlKind::Ring, kCtrlBande + n, "", 180 + 3 * kLabel, x);
        cvi::NewCtrl(panel, CtrlKind::Command, kCtrlAutosetVoie + n, "A", 30, x + 64);
        cvi::NewCtrl(panel, CtrlKind::Ring, kCtrlSensibFFT + n, "", 210 + 3 * kLabel, x);
        // The FFT offset shows its unit ("dB", "mV") above it, clear of the FFT scale ring (22 px
        // high) above; the recalled trace's texts follow it down to the panel's foot.
        constexpr int kFftRowsShift = 9;
        cvi::NewCtrl(panel, CtrlKind::Numeric, kCtrlPositionFFT + n, "", 240 + 3 * kLabel + kFftRowsShift, x);
        cvi::SetCtrlAttribute(panel, kCtrlPositionFFT + n, cvi::ATTR_PRECISION, 2);
        cvi::NewCtrl(panel, CtrlKind::TextMsg, kCtrlMemBdt + n, "", 270 + 3 * kLabel + kFftRowsShift, x);
        cvi::NewCtrl(panel, CtrlKind::TextMsg, kCtrlMemFFT + n, "", 285 + 3 * kLabel + kFftRowsShift, x);
        cvi::NewCtrl(panel, CtrlKind::TextMsg, kCtrlMemNom + n, "", 300 + 3 * kLabel + kFftRowsShift, x);
        for (int id : {kCtrlSonde, kCtrlSensib, kCtrlCouplage, kCtrlPosition, kCtrlBande, kCtrlSensibFFT,
                       kCtrlPositionFFT, kCtrlMemBdt, kCtrlMemFFT, kCtrlMemNom})
            cvi::SetCtrlAttribute(panel, id + n, cvi::ATTR_WIDTH, kColumnWidth);
        // The channel's switch (wide enough for "MATH3") and its autoset button share the
        // column's first row.
        cvi::SetCtrlAttribute(panel, kCtrlVoie + n, cvi::ATTR_WIDTH, 62);
        // The button starts at x + 64, just after the 62 pixels of the switch, and ends at x + 93.
        // The next column starts at x + 95, so neither width can grow by more than 2 pixels
        // without an overlap.
        cvi::SetCtrlAttribute(panel, kCtrlAutosetVoie + n, cvi::ATTR_WIDTH, 29);
    }
    struct Simple {
        int id;
        CtrlKind kind;
        const char* label;
        int top, left, width;
    } const simple[] = {
        {kCtrlAutoRangeV, CtrlKind::Toggle, "V-AutoRange", 30, 400, 110},
        {kCtrlBaseTemps, CtrlKind::Ring, "Time base", 60 + kLabel, 400, 110},
        {kCtrlPosTrig, CtrlKind::Numeric, "Trigger position", 90 + 2 * kLabel, 400, 110},
        {kCtrlModeTrig, CtrlKind::Ring, "Mode", 30, 520, 130},
        {kCtrlTypeTrig, CtrlKind::Ring, "Trigger", 60 + kLabel, 520, 130},
        {kCtrlSourceTrig, CtrlKind::Ring, "Source", 90 + 2 * kLabel, 520, 130},
        {kCtrlTrigAvance, CtrlKind::Command, "...", 120 + 2 * kLabel, 520, 35},
        {kCtrlLevel50, CtrlKind::Command, "50%", 120 + 2 * kLabel, 560, 40},
        {kCtrlNiveauTrig, CtrlKind::Numeric, "", 150 + 3 * kLabel, 520, 75},
        {kCtrlCouplTrig, CtrlKind::Ring, "", 180 + 4 * kLabel, 520, 130}, // labelled by language
        {kCtrlLigneTV, CtrlKind::Numeric, "Line", 150 + 3 * kLabel, 600, 50},
        {kCtrlFrontMontant, CtrlKind::Toggle, "Rise", 210 + 4 * kLabel, 520, 50},
        {kCtrlFrontDescendant, CtrlKind::Toggle, "Fall", 210 + 4 * kLabel, 575, 50},
        {kCtrlFreqFFT, CtrlKind::Ring, "FFT", 60 + kLabel, 660, 110},
        {kCtrlFenetreFFT, CtrlKind::Ring, "Window", 90 + 2 * kLabel, 660, 110},
        {kCtrlFFTLin, CtrlKind::Toggle, "Lin", 120 + 2 * kLabel, 660, 58},
        {kCtrlFFTdB, CtrlKind::Toggle, "dB", 120 + 2 * kLabel, 720, 55},
        {kCtrlAutoset, CtrlKind::Command, "Autoset", 30, 780, 75},
        {kCtrlAutosetH, CtrlKind::Command, "H", 30, 860, 30},
        {kCtrlRunStop, CtrlKind::Command, "Run/Stop", 60, 780, 110},
        {kCtrlFFT, CtrlKind::Toggle, "FFT", 90, 780, 50},
        {kCtrlXY, CtrlKind::Toggle, "XY", 90, 835, 50},
        {kCtrlMesCurseurs, CtrlKind::Command, "Cursors", 120, 780, 110},
        {kCtrlCapture, CtrlKind::Command, "Capture", 150, 780, 110},
        {kCtrlAnalyseur, CtrlKind::Command, "Logic Analyzer", 180, 780, 110},
        {kCtrlMarqueSPO, CtrlKind::TextMsg, "SPO", 210, 780, 110},
        {kCtrlIndicateur, CtrlKind::Toggle, "", 240, 780, 110},
        {kCtrlMarqueFFT, CtrlKind::TextMsg, "FFT", 150 + 3 * kLabel, 660, 110},
    };
    for (const Simple& c : simple) {
        cvi::NewCtrl(panel, c.kind, c.id, c.label, c.top, c.left);
        cvi::SetCtrlAttribute(panel, c.id, cvi::ATTR_WIDTH, c.width);
    }
    cvi::SetCtrlAttribute(panel, kCtrlLigneTV, cvi::ATTR_MIN_VALUE, 1.0);
    // 625 is the highest line of the longer television standard. For the 525-line standard the
    // control still accepts more, and Action() brings the value down.
    cvi::SetCtrlAttribute(panel, kCtrlLigneTV, cvi::ATTR_MAX_VALUE, 625.0);
    cvi::SetCtrlAttribute(panel, kCtrlLigneTV, cvi::ATTR_PRECISION, 0);
    // The trigger position steps by hundredths of a division and the level by 1/22 of one.
    cvi::SetCtrlAttribute(panel, kCtrlPosTrig, cvi::ATTR_PRECISION, 2);
    cvi::SetCtrlAttribute(panel, kCtrlNiveauTrig, cvi::ATTR_PRECISION, 2);
    cvi::SetCtrlAttribute(panel, kCtrlIndicateur, cvi::ATTR_INDICATOR, 1);
    // Controls that only show something get no callback. The first range test spans the ids from
    // kCtrlMemBdt to the end of kCtrlMemFFT as one block, so a control given an id between those
    // two groups would not answer the user.
    for (int id : cvi::Controls(panel))
        if (id != kCtrlIndicateur && id != kCtrlMarqueSPO && id != kCtrlMarqueFFT &&
            !(id >= kCtrlMemBdt && id < kCtrlMemFFT + 4) && !(id >= kCtrlMemNom && id < kCtrlMemNom + 4))
            cvi::InstallCtrlCallback(panel, id, "ControleScope");
    cvi::InstallPanelCallback(panel, "GestionTouche");
}

} // namespace

// --- read-outs ---------------------------------------------------------------------------------

std::string GetInfosVoie(int panel, int n)
{
    // The text is put together from what the rings show, not from `data`, so the panel must be
    // refreshed first. With DC coupling and the first limit it ends in "-DC-bwl 15MHz"; with no
    // limit, value 0, the "-bwl" part is left out.
    std::string label;
    cvi::GetCtrlAttribute(panel, kCtrlVoie + n, cvi::ATTR_LABEL_TEXT, label);
    std::string out = label + ": " + CurrentLabel(panel, kCtrlSensib + n) + "-" + CurrentLabel(panel, kCtrlCouplage + n);
    if (CtrlValueInt(panel, kCtrlBande + n) != 0)
        out += "-bwl " + CurrentLabel(panel, kCtrlBande + n);
    return out;
}

void GetInfosVoie(int panel, int n, char* out)
{
    // The caller's buffer must hold 256 bytes. A longer text is cut at 255 characters and is still
    // terminated.
    const std::string t = TexteAnsi(GetInfosVoie(panel, n));
    std::snprintf(out, 256, "%s", t.c_str());
}

std::string GetInfosVoieFFT(int n)
{
    const int panel = Panel();
    std::string label;
    cvi::GetCtrlAttribute(panel, kCtrlVoie + n, cvi::ATTR_LABEL_TEXT, label);
    // The scale comes from the FFT scale ring, which MajParametresVoies() fills only while the FFT
    // is shown.
    std::string out = label + ": " + CurrentLabel(panel, kCtrlSensibFFT + n) + "-" + CurrentLabel(panel, kCtrlCouplage + n);
    if (CtrlValueInt(panel, kCtrlBande + n) != 0)
        out += "-bwl " + CurrentLabel(panel, kCtrlBande + n);
    return out;
}

void AffichInfosVoies()
{
    if (Mode() == kModeAna || !S().FenPrinc[kPanelTraceWindow])
        return;
    // All four channels are passed on, even hidden ones, with a flag that says whether to show the
    // text. This way the text of a channel switched off, or of all when the option is off,
    // disappears from the trace window.
    for (int n = 0; n < 4; ++n)
        P().InfosVoieTrace(n, GetInfosVoie(Panel(), n), data[VoieActive[n]] != 0 && S().InfosVoies);
}

int GetMesureReference()
{
    // The stored reference wins while its channel is shown. If not, the first channel shown takes
    // its place: with reference 3 hidden and CH2 and CH3 shown, the result is 1. With no channel
    // shown, or a stored value above 3, the result is 0.
    const int r = data[VoieReference];
    if (r >= 0 && r <= 3 && data[VoieActive[r]])
        return r;
    if (r >= 0 && r <= 3)
        for (int n = 0; n < 4; ++n)
            if (data[VoieActive[n]])
                return n;
    return 0;
}

int DetectionCurseurs()
{
    // Positions are sample numbers in a record of 50000. With the cursors hidden, the whole record
    // from 0 to 49999 is searched.
    int p1 = 0, p2 = 49999;
    // The measurement cursors are shown exactly while the graph sits at 128.
    if (DataTrace.GaucheGraphe == 128) {
        double x1 = 0, x2 = 0;
        P().PositionsCurseurs(x1, x2);
        const float z = data[FacteurZoom];
        // Turns a cursor's x in the graph into a sample number; the fraction of x is dropped
        // first. At factor 100 the whole record is shown, 100 samples per step: x = 120.7 gives
        // 12000. In a zoom with factor 2 starting at sample 20000 the same x gives 20000 + 120 * 2
        // = 20240.
        auto position = [z](double x) {
            const double t = std::trunc(x);
            return z == 100.0f ? static_cast<int>(100 * t) : static_cast<int>(data[DebutZoom] + t * z);
        };
        p1 = position(x1);
        p2 = position(x2);
    }
    return PositionCurseur(S().session, p1, p2);
}

int RefCallback(int panel, int control, int event, void*, int, int)
{
    // The handle is tested before ToolbarPanel() is called with it. The control number alone would
    // not do, because a control of another panel can have the same number, and in other modes this
    // number is not the selector.
    if (event != cvi::EVENT_COMMIT || Mode() != kModeOsc || control != kToolbarSelector ||
        S().gToolbar <= 0 || panel != cvi::ToolbarPanel(S().gToolbar))
        return 0;
    P().MenuReference(CtrlValueInt(panel, control));
    return 0;
}

int MemCallback(int, int, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    // One flag serves all channels: each press turns the references of the shown channels on or
    // off together. Hidden channels keep their state in the first loop. The second loop then
    // clears the stored points of every channel whose reference is off, shown or not.
    S().FlagRef = !S().FlagRef;
    for (int n = 0; n < 4; ++n)
        if (data[VoieActive[n]] == 1)
            data[ReferenceAffichee[n]] = S().FlagRef;
    for (int n = 0; n < 4; ++n)
        if (data[ReferenceAffichee[n]] == 0)
            P().RazTableauPtRef(n);
    return 0;
}

// --- channel columns ---------------------------------------------------------------------------

void MajParametresVoies(int panel)
{
    // The work goes in passes: the scales of each channel are first settled in st.dataTrace from a
    // recalled file, a function or `data`, and the controls are then set from there. The later
    // loops therefore never ask what kind of trace a column shows.
    ScopePanelState& st = S();
    const int mode = Mode();
    const bool scopeModes = mode == kModeOsc || mode == kModeSPO;
    const bool fft = Fft();
    // The rings are emptied first because each branch below only adds items. A function has no
    // probe, so its factor is put to 1 before it is copied into the scales.
    for (int n = 0; n < 4; ++n) {
        cvi::ClearListCtrl(panel, kCtrlSensib + n);
        if (data[MathActive[n]])
            data[Sonde[n]] = 1.0f;
    }
    for (int n = 0; n < 4; ++n) {
        EchelleVoie& t = st.dataTrace[n];
        const bool high = n >= 2;
        const int column[5] = {kCtrlSonde + n, kCtrlSensib + n, kCtrlCouplage + n, kCtrlPosition + n, kCtrlBande + n};
        cvi::SetCtrlVal(panel, kCtrlVoie + n, data[VoieActive[n]] ? 1 : 0);
        if (scopeModes) {
            const bool mem = data[MemoireAffichee[n]] != 0;
            if (n != 0 || mode == kModeOsc) {
                Visible(panel, kCtrlMemBdt + n, mem);
                Visible(panel, kCtrlMemFFT + n, mem);
            }
            Visible(panel, kCtrlMemNom + n, mem);
            // Autoset makes sense only for a live input: not for a recalled trace, not for a
            // function, and not for columns 3 and 4 on a two-channel instrument, which have no
            // input behind them.
            Visible(panel, kCtrlAutosetVoie + n, mode == kModeOsc && !mem && !data[MathActive[n]] &&
                                                      !(high && st.Appareil2Voies));
        }
        // The column takes one of three forms, and "recalled" wins over "math". On a two-channel
        // instrument columns 3 and 4 never take the plain "CH" form: in SPO mode they are handled
        // as recalled, in the other modes as functions.
        const bool recalled = data[MemoireAffichee[n]] || (high && mode == kModeSPO && st.Appareil2Voies);
        const bool math = data[MathActive[n]] || (high && st.Appareil2Voies);
        // A recalled trace's column shows the scales it was saved with, from its file's header.
        if (data[MemoireAffichee[n]]) {
            const EnteteTrace& h = ostrana::dataTrace[n];
            t.IndexBaseTemps = h.IndexBaseTemps;
            t.CoefSonde = h.CoefSonde;
            t.IndexSensibilite = h.IndexSensibilite;
            t.Couplage = h.Couplage;
            t.LimiteBande = h.LimiteBande;
            std::memcpy(t.Unite, h.Unite, sizeof t.Unite);
        }
        if (recalled) {
            Label(panel, kCtrlVoie + n, Caption("MEM", n));
            // In SPO mode an unused column 3 or 4 of a two-channel instrument is dimmed and left
            // there. Its sensitivity ring stays empty, and the loops below cope with that.
            if (high && mode == kModeSPO && st.Appareil2Voies && !data[VoieActive[n]]) {
                for (int c : column)
                    Dim(panel, c, true);
                continue;
            }
            for (int c : {kCtrlSensib + n, kCtrlSonde + n, kCtrlCouplage + n, kCtrlBande + n})
                Arrows(panel, c, false);
            // For CH1 and CH2 the sensitivity and position are left alone, because nothing in this
            // function dims them. For CH3 and CH4 the other branches can have dimmed them, so they
            // are brought back here.
            for (int c : column)
                if (high || (c != kCtrlSensib + n && c != kCtrlPosition + n))
                    Dim(panel, c, false);
            // Both indices come from a file header, so they are made valid before they are used in
            // the range tables.
            const int s = IndexSensValide(t.IndexSensibilite);
            const int tb = IndexTbaseValide(t.IndexBaseTemps);
            const std::string u = plat::FieldText(t.Unite);
            std::snprintf(st.SensibFFT[n], sizeof st.SensibFFT[n], "%s",
                          Format_unite(SensRange[s] * t.CoefSonde, u).c_str());
            // This single item has the value 0, not a sensitivity index. The later loop recognises
            // such a list by its count of 1 and does not try to select the index in it.
            Item(panel, kCtrlSensib + n, st.SensibFFT[n], 0);
            cvi::SetCtrlVal(panel, kCtrlMemBdt + n, TexteAffiche(Format_unite(TbaseRange[tb], "s/div")));
            if (fft) {
                // The ring has already taken the volts text, so the buffer can be reused: from
                // here on it holds what the FFT scale ring will show at the end. Doing this before
                // Item() would put "10 dB/div" in the sensitivity ring.
                if (data[EchelleFFT] == 1)
                    std::snprintf(st.SensibFFT[n], sizeof st.SensibFFT[n], "10 dB/div");
                // TbaseRangeFFT starts at time base 5, hence the shift: time base 7 reads entry 2.
                // Below 5 there is no FFT scale, and dashes are shown instead of reading before
                // the table.
                cvi::SetCtrlVal(panel, kCtrlMemFFT + n,
                                tb < 5 ? std::string("--- Hz/div")
                                       : TexteAffiche(Format_unite(TbaseRangeFFT[tb - 5], "Hz/div")));
            }
            if (scopeModes)
                cvi::SetCtrlVal(panel, kCtrlMemNom + n, TexteAffiche(plat::FieldText(st.FileNameMem[n])));
        } else if (math) {
            Label(panel, kCtrlVoie + n, Caption("MATH", n));
            for (int c : {kCtrlSensib + n, kCtrlSonde + n, kCtrlCouplage + n, kCtrlBande + n})
                Arrows(panel, c, false);
            for (int c : {kCtrlSonde + n, kCtrlCouplage + n, kCtrlBande + n})
                Dim(panel, c, true);
            if (high) {
                Dim(panel, kCtrlSensib + n, !data[VoieActive[n]]);
                Dim(panel, kCtrlPosition + n, !data[VoieActive[n]]);
            }
            t.CoefSonde = data[Sonde[n]];
            // The sensitivity index of a function is not shown, as the ring gets one text item. It
            // must not be 0 though: with 0 the bandwidth ring below would lose its "None" entry
            // and show 15MHz.
            t.IndexSensibilite = 8;
            t.Couplage = 1;
            t.LimiteBande = 0;
            if (data[MathActive[n]]) {
                EchelleFonction e;
                const std::string f = plat::FieldText(data[FonctionMath[n]]);
                // The scale depends on the function's text. When it cannot be worked out, the
                // column falls back to 1 "div", so that sensibFct and the unit always have usable
                // values.
                if (P().EchelleMath(n, f, e)) {
                    // The scale is for one code and is multiplied by 32768 to give the figure
                    // shown: a scale of 0.0001 V gives 3.2768 V.
                    st.sensibFct[n] = 32768 * e.scale;
                    plat::CopyToField(t.Unite, e.unit);
                } else {
                    st.sensibFct[n] = 1.0;
                    plat::CopyToField(t.Unite, "div");
                }
                std::snprintf(st.SensibFFT[n], sizeof st.SensibFFT[n], "%s",
                              Format_unite(st.sensibFct[n], plat::FieldText(t.Unite)).c_str());
            } else {
                st.sensibFct[n] = 1.0;
                plat::CopyToField(t.Unite, "div");
                std::snprintf(st.SensibFFT[n], sizeof st.SensibFFT[n], "1.00 div");
            }
            // Ends the wait cursor that ActionVoie() turns on before it starts a function.
            cvi::SetWaitCursor(0);
            Item(panel, kCtrlSensib + n, st.SensibFFT[n], 0);
            if (fft && data[EchelleFFT] == 1)
                std::snprintf(st.SensibFFT[n], sizeof st.SensibFFT[n], "10 dB/div");
        } else {
            Label(panel, kCtrlVoie + n, Caption("CH", n));
            t.CoefSonde = data[Sonde[n]];
            t.Couplage = data[Couplage[n]];
            t.IndexSensibilite = data[Sensibilite[n]];
            t.LimiteBande = data[LimiteBande[n]];
            // The unit is cut to three characters before it is copied into the trace's scale.
            plat::CopyToField(t.Unite, plat::FieldText(data[UniteVoie[n]]).substr(0, 3));
            const std::string u = plat::FieldText(t.Unite);
            const double k = t.CoefSonde;
            if (fft)
                std::snprintf(st.SensibFFT[n], sizeof st.SensibFFT[n], "%s",
                              data[EchelleFFT] == 1
                                  ? "10 dB/div"
                                  : Format_unite(SensRange[IndexSensValide(t.IndexSensibilite)] * k, u).c_str());
            for (int c : {kCtrlSensib + n, kCtrlSonde + n, kCtrlBande + n})
                Arrows(panel, c, true);
            // In recorder mode the coupling shows without arrows, so the user cannot step it, and
            // the later loop does not set its value either.
            Arrows(panel, kCtrlCouplage + n, mode != kModeRec);
            for (int c : {kCtrlSonde + n, kCtrlCouplage + n, kCtrlBande + n})
                Dim(panel, c, false);
            if (high) {
                Dim(panel, kCtrlSensib + n, false);
                Dim(panel, kCtrlPosition + n, false);
            }
            // The ring runs from range 14 down to 0, but the item's value is the range index. Code
            // must select by value, not by position. The texts include the probe factor, which is
            // why a new probe value means building the list again.
            for (int i = 14; i >= 0; --i)
                Item(panel, kCtrlSensib + n, Format_unite(SensRange[i] * k, u), i);
        }
    }
    for (int n = 0; n < 4; ++n) {
        const EchelleVoie& t = st.dataTrace[n];
        const double k = t.CoefSonde;
        // Picks 2 or 5 decimals for the probe. For k = 10, 100 * k is whole, f is 0 and 2 decimals
        // are enough. For k = 0.125, 12.5 - 12 leaves 0.5, so 5 are shown. The 0.1 keeps a product
        // just under a whole number from being cut to the number below.
        const double f = 100 * k - std::trunc(100 * k + 0.1);
        cvi::SetCtrlAttribute(panel, kCtrlSonde + n, cvi::ATTR_PRECISION, std::fabs(f) > 1e-9 ? 5 : 2);
        cvi::SetCtrlVal(panel, kCtrlSonde + n, k);
        int count = 0;
        cvi::GetNumListItems(panel, kCtrlSensib + n, count);
        // Only a live channel has more than one range in its ring. Functions and recalled traces
        // have a single text item, and an empty ring has nothing to select.
        if (count > 1)
            cvi::SetCtrlVal(panel, kCtrlSensib + n, static_cast<int>(t.IndexSensibilite));
        if (mode != kModeRec)
            cvi::SetCtrlVal(panel, kCtrlCouplage + n, static_cast<int>(t.Couplage));
    }
    for (int n = 0; n < 4; ++n)
        MajValDecadrage(panel, n);
    for (int n = 0; n < 4; ++n) {
        const EchelleVoie& t = st.dataTrace[n];
        const int b = kCtrlBande + n;
        cvi::ClearListCtrl(panel, b);
        for (int i = 0; i < 3; ++i)
            Item(panel, b, kBandes[i], i + 1);
        // "None" is left out at sensitivity index 0. The value chosen below must then be 1 to 3,
        // or it would match no item of the ring.
        if (t.IndexSensibilite != 0)
            Item(panel, b, kAucun, 0);
        int v = t.LimiteBande >= 0 && t.LimiteBande <= 3 ? t.LimiteBande : 0;
        if (t.IndexSensibilite == 0 && v == 0)
            v = 1;  // at 2.5 mV/div the 15 MHz limit is always on
        cvi::SetCtrlVal(panel, b, v);
    }
    // Comes after the rings are filled, because AffichInfosVoies() reads its texts from them.
    if (scopeModes && st.FenPrinc[kPanelTraceWindow])
        AffichInfosVoies();
    if (fft)
        for (int n = 0; n < 4; ++n) {
            const int c = kCtrlSensibFFT + n;
            cvi::ClearListCtrl(panel, c);
            Item(panel, c, st.SensibFFT[n], 0);
        }
}

// --- refresh -----------------------------------------------------------------------------------

void MAJ_controleScope()
{
    // Rewrites the whole panel from `data`, so callers change `data` first and then call this. It
    // also sends the trigger delay to the instrument, which is why the control actions call it
    // under their DialComHold. It does nothing while the panel is not loaded, so other windows can
    // call it at any time.
    ScopePanelState& st = S();
    const int panel = Panel();
    if (panel <= 0)
        return;
    const int mode = Mode();
    const bool scope = mode == kModeOsc;
    for (int c : {kCtrlAutoRangeV, kCtrlCapture, kCtrlFFT, kCtrlXY})
        Visible(panel, c, scope);
    Visible(panel, kCtrlMarqueSPO, mode == kModeSPO);
    MajParametresVoies(panel);
    const bool fft = Fft();
    // The FFT has no scale below time base 5, so a faster one is raised to 5 before either ring is
    // set.
    if (fft && data[BaseDeTempsAcquisition] < 5) {
        data[BaseDeTempsAcquisition] = 5;
        data[BaseDeTemps] = 5;
    }
    // The FFT scale ring shows the time base's scale with the FFT off too (the fastest time bases,
    // zooms into 50 ns/div, have its first): what switching the FFT on would show.
    cvi::SetCtrlVal(panel, kCtrlFreqFFT, std::max(5, static_cast<int>(data[BaseDeTempsAcquisition])));
    cvi::SetCtrlVal(panel, kCtrlBaseTemps, static_cast<int>(data[BaseDeTempsAcquisition]));
    cvi::SetCtrlVal(panel, kCtrlFFT, fft ? 1 : 0);
    // The position is stored as a negative number of samples out of 50000, spread over ten
    // divisions: -25000 shows as 5.00 divisions.
    cvi::SetCtrlVal(panel, kCtrlPosTrig, 10.0 * -static_cast<double>(data[PositionTrigger]) / 50000);
    // In oscilloscope mode time bases 0 to 4 are zooms of a record taken at index 5, so the delay
    // is worked out with the duration of index 5. The other modes use the index as it is.
    const int i = !scope || data[BaseDeTemps] > 4 ? IndexTbaseValide(data[BaseDeTemps]) : 5;
    // Turns the position into seconds: -25000 at 1 ms/div gives 10 * -25000 * 0.001 / 50000 =
    // -0.005, which is 5 divisions of 1 ms.
    RunAfterDelay(st.session, 10.0 * data[PositionTrigger] * TbaseRange[i] / 50000);
    cvi::SetCtrlVal(panel, kCtrlModeTrig, static_cast<int>(data[ModeTrigger]));
    cvi::SetCtrlVal(panel, kCtrlTypeTrig, static_cast<int>(data[TypeTrigger]));

    const int kind = data[TypeTrigger];
    const bool trace = st.FenPrinc[kPanelTraceWindow] != 0;
    // Built again each time, since the choices depend on the trigger type and on the instrument.
    cvi::ClearListCtrl(panel, kCtrlSourceTrig);
    // A line trigger has one source and neither level, coupling nor line number, so these are
    // hidden. Its source has the value 4, outside the range 0 to 3 that indexes the per-channel
    // trigger settings, and its slope is kept apart in PenteSecteur.
    if (kind == 5) {
        Item(panel, kCtrlSourceTrig, "LINE", 4);
        cvi::SetCtrlVal(panel, kCtrlSourceTrig, 4);
        Arrows(panel, kCtrlSourceTrig, false);
        Visible(panel, kCtrlNiveauTrig, false);
        Visible(panel, kCtrlCouplTrig, false);
        cvi::SetCtrlVal(panel, kCtrlFrontMontant, 1 - data[PenteSecteur]);
        cvi::SetCtrlVal(panel, kCtrlFrontDescendant, static_cast<int>(data[PenteSecteur]));
        Visible(panel, kCtrlLigneTV, false);
        if (trace) {
            P().CouleurTrig(kCouleurSecteur);
            P().TexteCouplageTrig("");
        }
    } else {
        Item(panel, kCtrlSourceTrig, "CH1", 0);
        Item(panel, kCtrlSourceTrig, "CH2", 1);
        // "EXT" has the value 3, not 2: it uses the fourth place of the level, slope and coupling
        // settings, the place CH4 has on a four-channel instrument.
        if (st.Appareil2Voies)
            Item(panel, kCtrlSourceTrig, "EXT", 3);
        else {
            Item(panel, kCtrlSourceTrig, "CH3", 2);
            Item(panel, kCtrlSourceTrig, "CH4", 3);
        }
        // A source beyond 3 has no place in the per-channel settings, so CH1 is shown instead of
        // indexing past them.
        const int s = data[SourceTrigger] <= 3 ? data[SourceTrigger] : 0;
        cvi::SetCtrlVal(panel, kCtrlSourceTrig, s);
        Arrows(panel, kCtrlSourceTrig, true);
        const bool tv = kind == 4;
        Visible(panel, kCtrlNiveauTrig, !tv);
        Visible(panel, kCtrlCouplTrig, !tv);
        Visible(panel, kCtrlLigneTV, tv);
        if (tv)
            cvi::SetCtrlVal(panel, kCtrlLigneTV, static_cast<int>(data[LigneTV]));
        const int coupling = data[CouplageTrigger[s]];
        cvi::SetCtrlVal(panel, kCtrlCouplTrig, coupling);
        cvi::SetCtrlVal(panel, kCtrlFrontMontant, 1 - data[PenteTrigger[s]]);
        cvi::SetCtrlVal(panel, kCtrlFrontDescendant, static_cast<int>(data[PenteTrigger[s]]));
        MajValTrigLevel(panel, kCtrlNiveauTrig, data[NiveauTrigger[s]], s);
        const int colour = kCouleurSource[s == 3 && st.Appareil2Voies ? 4 : s];
        for (int c : {kCtrlSourceTrig, kCtrlFrontMontant, kCtrlFrontDescendant, kCtrlNiveauTrig, kCtrlCouplTrig})
            cvi::SetCtrlAttribute(panel, c, cvi::ATTR_TEXT_COLOR, colour);
        if (trace) {
            P().CouleurTrig(colour);
            // A TV trigger has no coupling to show. The range test also protects the table of four
            // texts from any other code.
            P().TexteCouplageTrig(tv || coupling < 0 || coupling > 3 ? "" : kSymbCoupl[coupling]);
        }
    }
    cvi::SetCtrlVal(panel, kCtrlXY, data[FenetresTrace] == 2 ? 1 : 0);
    cvi::SetCtrlVal(panel, kCtrlFFTLin, 1 - data[EchelleFFT]);
    cvi::SetCtrlVal(panel, kCtrlFFTdB, data[EchelleFFT] ? 1 : 0);
    cvi::SetCtrlVal(panel, kCtrlFenetreFFT, static_cast<int>(data[TypeFenetreFFT]));
    Visible(panel, kCtrlLevel50, scope);
    P().MajMenuScope();
    if (scope && st.gToolbar > 0) {
        const int tp = cvi::ToolbarPanel(st.gToolbar);
        // Only shown channels are listed, each with its channel number as value. With CH1 and CH3
        // shown the list has two items of values 0 and 2, and a reference of 2 selects the second.
        cvi::ClearListCtrl(tp, kToolbarSelector);
        for (int n = 0; n < 4; ++n)
            if (data[VoieActive[n]])
                cvi::InsertListItem(tp, kToolbarSelector, -1, "Meas : " + Caption("CH", n), n);
        cvi::SetCtrlVal(tp, kToolbarSelector, static_cast<int>(data[VoieReference]));
    }
}

// --- the control callback ----------------------------------------------------------------------

namespace {

void ActionVoie(int panel, int n)
{
    ScopePanelState& st = S();
    const int mode = Mode();
    int v = CtrlValueInt(panel, kCtrlVoie + n);
    // On a two-channel instrument columns 3 and 4 can only hold a function. Switching one on with
    // none defined opens the editor, and the switch is then set back from `data`, so it stays off
    // if nothing came of the edit.
    if (n >= 2 && st.Appareil2Voies && !data[MathActive[n]] && v == 1 && mode == kModeOsc) {
        P().EditeurMath(n);
        cvi::SetCtrlVal(panel, kCtrlVoie + n, data[VoieActive[n]] ? 1 : 0);
        return;
    }
    // In SPO mode columns 3 and 4 of a two-channel instrument cannot be switched on. The switch is
    // written again just after, because the click has already moved it.
    data[VoieActive[n]] = mode == kModeSPO && st.Appareil2Voies && n >= 2 ? 0 : v;
    cvi::SetCtrlVal(panel, kCtrlVoie + n, data[VoieActive[n]] ? 1 : 0);
    {
        DialComHold hold;
        ValidChx(st.session, n, data[VoieActive[n]]);
        const std::string f = plat::FieldText(data[FonctionMath[n]]);
        // A function has to be started again each time its channel comes back. An empty text means
        // there is nothing to run.
        if (data[VoieActive[n]] && data[MathActive[n]] && !f.empty()) {
            cvi::SetWaitCursor(1);
            P().ActiverFonction(n, 1, f);
        }
        // Hiding a channel that shows a recalled trace also ends the recall. This has to be done
        // before the refresh, which would otherwise still give the column its "MEM" form.
        if (!data[VoieActive[n]] && data[MemoireAffichee[n]]) {
            data[MemoireAffichee[n]] = 0;
            ReferenceChx(st.session, n, 1);
        }
        data[ReferenceAffichee[n]] = 0;
        P().RazTableauPtRef(n);
        // Each channel has one bit in the upper byte: for n = 2 bit 10 is cleared with the mask
        // 0xFBFF and the others are kept.
        data[EtatVoies] &= static_cast<std::uint16_t>(~(1u << (8 + n)));
        MAJ_controleScope();
    }
    // The link has been released at the end of the block above, so false is passed and
    // SuiviReference() takes it itself if the reference moves.
    SuiviReference(true, false);
    P().AffichageCurseurs();
    if (Fft())
        P().AffichageCurseursFFT();
    if (Xy())
        P().ValeurCurseursXY();
    st.VoieSelect = n;
}

void ActionBaseTemps(int panel)
{
    const bool scope = Mode() == kModeOsc;
    {
        DialComHold hold;
        // Read before the zoom is ended and written back afterwards, so the user's choice stands
        // even if ending the zoom changes the ring.
        int v = CtrlValueInt(panel, kCtrlBaseTemps);
        if (scope && data[FacteurZoom] != 100.0f) {
            ZoomH(S().session, 0, 100.0f);
            P().AffichageZoomOff();
        }
        cvi::SetCtrlVal(panel, kCtrlBaseTemps, v);
        if (Fft() && v < 5) {
            v = 5;
            cvi::SetCtrlVal(panel, kCtrlBaseTemps, v);
        }
        data[BaseDeTempsAcquisition] = static_cast<std::uint16_t>(v);
        data[BaseDeTemps] = static_cast<std::uint16_t>(v);
        TimeBase(S().session, v);
    }
    // Called outside the hold above because the zoom takes the link itself.
    ZoomTraceSiBesoin();
    P().MajPanelTrace();
    cvi::SetCtrlVal(panel, kCtrlFreqFFT, std::max(5, static_cast<int>(data[BaseDeTempsAcquisition])));
    if (Fft())
        P().AffichageZoomOffFFT();
}

void ActionAutoset()
{
    ScopePanelState& st = S();
    cvi::SetWaitCursor(1);
    {
        DialComHold hold;
        if (Autoset(st.session) == 0)
            P().Message("", Texte(MsgAutoset));
        else if (Mode() == kModeOsc) {
            // AffichageZoomOff() is there for the display. The factor that came with the autoset
            // is kept across it and put back, because the code below needs it to find the time
            // base.
            const float kept = std::trunc(static_cast<float>(data[FacteurZoom]));
            P().AffichageZoomOff();
            P().AffichageZoomOffFFT();
            data[FacteurZoom] = kept;
        }
    }
    StopRefresh = 0;
    if (data[BaseDeTemps] == 5 && data[FacteurZoom] != 100.0f) {
        const float z = data[FacteurZoom];
        // A fast signal comes back as time base 5 with a zoom. The place of the factor in this
        // table is the time base to show: a factor of 10 gives index 2. ZoomTraceSiBesoin() then
        // zooms the trace window, which is why no hold is open here.
        const float factors[5] = {2, 4, 10, 20, 50};
        for (int i = 0; i < 5; ++i)
            if (z == factors[i]) {
                data[BaseDeTemps] = static_cast<std::uint16_t>(i);
                ZoomTraceSiBesoin();
            }
    }
    {
        // A second hold, since the zoom above needed the link free. SuiviReference() is told that
        // the link is already held.
        DialComHold hold;
        SuiviReference(false, true);
        MAJ_controleScope();
    }
    P().MajPanelTrace();
    P().AffichageCurseurs();
    P().MajPanelTraceFFT();
    if (Xy())
        P().ValeurCurseursXY();
    cvi::SetWaitCursor(0);
}

void ActionFFT(int panel)
{
    ScopePanelState& st = S();
    const int v = CtrlValueInt(panel, kCtrlFFT);
    // Remembered beyond this panel: CreateControleScope() reads it to open the FFT window again
    // when the panel is built anew in oscilloscope mode.
    st.FFTOuverte = v;
    // The zoom is ended before the hold is taken, because the trace window's zoom control takes
    // the link itself.
    if (data[FacteurZoom] != 100.0f)
        P().ZoomTrace(true);
    DialComHold hold;
    if (v == 1) {
        // The instrument gets the slower time base before the FFT window is created, so the window
        // starts with a scale that exists.
        if (data[BaseDeTempsAcquisition] < 5) {
            data[BaseDeTempsAcquisition] = 5;
            data[BaseDeTemps] = 5;
            TimeBase(st.session, 5);
        }
        P().CreatePanelTraceFFT();
        P().DimZoomTrace(true);
    } else {
        Visible(panel, kCtrlMarqueFFT, false);
        P().ClosePanelTraceFFT();
        P().DimZoomTrace(false);
    }
    cvi::SetCtrlVal(panel, kCtrlBaseTemps, static_cast<int>(data[BaseDeTempsAcquisition]));
    cvi::SetCtrlVal(panel, kCtrlFreqFFT, static_cast<int>(data[BaseDeTempsAcquisition]));
    MAJ_controleScope();
}

void ActionCapture()
{
    ScopePanelState& st = S();
    cvi::SetWaitCursor(1);
    int r;
    {
        DialComHold hold;
        P().AfficherMessage(Texte(MsgAttente), Texte(MsgChargementEchantillons));
        // A stopped instrument is read at once and stays stopped. A running one is stopped, given
        // kWaitRunStop to settle, read, and started again whatever the reading gave. One hold
        // covers it all, so no other exchange can come between the stop and the restart.
        if (data[ArretAcquisition])
            r = P().LectureSignauxZoom();
        else {
            RunStop(st.session, 1);
            cvi::Delay(kWaitRunStop);
            r = P().LectureSignauxZoom();
            RunStop(st.session, 0);
        }
    }
    // The waiting message is taken down once the link is free and before an error box or the zoom
    // window opens over it.
    P().EffacerMessage();
    cvi::SetWaitCursor(0);
    if (r == -1)
        P().Message(Texte(MsgAttention), Texte(MsgErreurLectureEchant));
    else
        P().OuvrirZoomS();
}

std::string CheminVelmora()
{
    // A path from the settings is used as it is, even when no file is there, so that the message
    // in Action() can name it. Only the built-in default has a second choice beside the program.
    const ScopePanelState& st = S();
    std::string relative = st.PathVelmora.empty() ? "Logic Analyzer\\Vexora\\KV2900\\Standard\\Velmora" : st.PathVelmora;
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    const std::string path = st.RepConfigCourant + "/" + relative;
    // Installed beside Ostrana, the analyzer is the program folder's "velmora": taken when
    // the default folder holds none.
    std::error_code e;
    if (st.PathVelmora.empty() && !std::filesystem::is_regular_file(path, e)) {
        const std::string beside = st.RepConfigCourant + "/velmora";
        if (std::filesystem::is_regular_file(beside, e))
            return beside;
    }
    return path;
}

void Action(int panel, int control)
{
    ScopePanelState& st = S();
    const ViSession s = st.session;
    const int n = (control - 1) % 4;
    auto between = [control](int first) { return control >= first && control < first + 4; };
    if (between(kCtrlVoie))
        return ActionVoie(panel, control - kCtrlVoie);
    if (between(kCtrlSonde)) {
        const int c = control - kCtrlSonde;
        const double v = CtrlValue(panel, control);
        data[Sonde[c]] = static_cast<float>(v);
        {
            DialComHold hold;
            SondeVx(s, c, v);
            MAJ_controleScope();
        }
        ReadOutsAfterScale();
        st.VoieSelect = c;
        return;
    }
    if (between(kCtrlSensib)) {
        const int c = control - kCtrlSensib;
        const int v = CtrlValueInt(panel, control);
        data[Sensibilite[c]] = static_cast<std::uint16_t>(v);
        {
            DialComHold hold;
            SensibAffVx(s, c, v);
            MajParametresVoies(panel);
            if (data[SourceTrigger] == c)
                MajValTrigLevel(panel, kCtrlNiveauTrig, data[NiveauTrigger[c]], c);
        }
        ReadOutsAfterScale();
        st.VoieSelect = c;
        return;
    }
    if (between(kCtrlCouplage) || between(kCtrlBande)) {
        const bool coupling = between(kCtrlCouplage);
        const int c = control - (coupling ? kCtrlCouplage : kCtrlBande);
        const int v = CtrlValueInt(panel, control);
        if (coupling)
            data[Couplage[c]] = static_cast<std::uint16_t>(v);
        else
            data[LimiteBande[c]] = v;
        {
            DialComHold hold;
            coupling ? CouplChx(s, c, v) : BwLimitChx(s, c, v);
            MajParametresVoies(panel);
        }
        st.VoieSelect = c;
        return;
    }
    if (between(kCtrlPosition)) {
        const int c = control - kCtrlPosition;
        {
            DialComHold hold;
            MajDecadrageVoie(CtrlValue(panel, control), c, 0);
        }
        MajValDecadrage(panel, c);  // the position held, a code of 1/22 division
        st.VoieSelect = c;
        return;
    }
    if (between(kCtrlAutosetVoie)) {
        const int c = control - kCtrlAutosetVoie;
        cvi::SetWaitCursor(1);
        cvi::SetCtrlVal(panel, kCtrlAutoRangeV, 0);
        Action(panel, kCtrlAutoRangeV);
        data[VoieActive[c]] = 1;
        {
            DialComHold hold;
            ValidChx(s, c, 1);
            data[MemoireAffichee[c]] = 0;
            if (AutosetChx(s, c) == 0)
                P().Message("", MsgAutosetVertical[c]);
            P().AffichageZoomOff();
        }
        P().MajPanelTraceFFT();
        if (Xy())
            P().ValeurCurseursXY();
        cvi::SetWaitCursor(0);
        st.VoieSelect = c;
        return;
    }
    if (between(kCtrlPositionFFT)) {
        MajDecadrageVoie(CtrlValue(panel, control), control - kCtrlPositionFFT, 1);
        MajValDecadrage(panel, control - kCtrlPositionFFT);
        P().AfficheRepereFFT();
        if (Fft())
            P().ValeurCurseursFFT();
        return;
    }
    (void)n;
    switch (control) {
    case kCtrlAutoRangeV: {
        const int v = CtrlValueInt(panel, control);
        AutoRangeV = v;
        P().TexteAutoRange(v ? "V-AutoRange" : "", v != 0);
        return;
    }
    case kCtrlModeTrig: {
        data[ModeTrigger] = static_cast<std::uint16_t>(CtrlValueInt(panel, control));
        {
            DialComHold hold;
            ModeTrig(s, data[ModeTrigger], data[TypeTrigger]);
        }
        StopRefresh = 0;
        return;
    }
    case kCtrlTypeTrig: {
        data[TypeTrigger] = static_cast<std::uint16_t>(CtrlValueInt(panel, control));
        {
            DialComHold hold;
            ModeTrig(s, data[ModeTrigger], data[TypeTrigger]);
            TrigSource(s, data[SourceTrigger]);
            StopRefresh = 0;
            MAJ_controleScope();
        }
        ChangeTrig = 1;
        return;
    }
    case kCtrlSourceTrig: {
        const int v = CtrlValueInt(panel, control);
        data[SourceTrigger] = static_cast<std::uint16_t>(v);
        {
            DialComHold hold;
            TrigSource(s, v);
            MAJ_controleScope();
        }
        Visible(panel, kCtrlLevel50, data[TypeTrigger] != 4 && data[TypeTrigger] != 5);
        return;
    }
    case kCtrlTrigAvance:
        P().ParamTrigger();
        return;
    case kCtrlLevel50: {
        DialComHold hold;
        TrigLevelAuto(s);
        const int src = data[SourceTrigger];
        if (src <= 3)
            MajValTrigLevel(panel, kCtrlNiveauTrig, data[NiveauTrigger[src]], src);
        return;
    }
    case kCtrlNiveauTrig: {
        const double v = CtrlValue(panel, control);
        DialComHold hold;
        const int src = data[SourceTrigger];
        if (src <= 3) {
            std::int16_t code = data[NiveauTrigger[src]];
            MajTrigLevelVoie(v, &code, static_cast<std::uint16_t>(src), 1);
            data[NiveauTrigger[src]] = code;
            // The field shows the level held (a code of 1/22 division), and says so where that
            // is not the value typed.
            MajValTrigLevel(panel, kCtrlNiveauTrig, code, src);
        }
        return;
    }
    case kCtrlCouplTrig: {
        const int v = CtrlValueInt(panel, control);
        if (data[SourceTrigger] <= 3)
            data[CouplageTrigger[data[SourceTrigger]]] = static_cast<std::int16_t>(v);
        {
            DialComHold hold;
            TrigCoup(s, v);
        }
        P().TexteCouplageTrig(v == 0 ? "AC" : v == 2 ? "LF" : v == 3 ? "HF" : "");
        return;
    }
    case kCtrlLigneTV: {
        int v = CtrlValueInt(panel, control);
        if (data[StandardTV] == 0 && v > 525)
            v = 525;
        data[LigneTV] = static_cast<std::uint16_t>(v);
        {
            DialComHold hold;
            DeclTVLigne(s, v);
        }
        cvi::SetCtrlVal(panel, control, v);
        return;
    }
    case kCtrlFrontMontant:
    case kCtrlFrontDescendant: {
        const int slope = control == kCtrlFrontDescendant ? 1 : 0;
        cvi::SetCtrlVal(panel, kCtrlFrontMontant, 1 - slope);
        cvi::SetCtrlVal(panel, kCtrlFrontDescendant, slope);
        if (data[TypeTrigger] == 5)
            data[PenteSecteur] = static_cast<std::int16_t>(slope);
        else if (data[SourceTrigger] <= 3)
            data[PenteTrigger[data[SourceTrigger]]] = static_cast<std::int16_t>(slope);
        DialComHold hold;
        TrigSlopeChx(s, slope);
        return;
    }
    case kCtrlBaseTemps:
        return ActionBaseTemps(panel);
    case kCtrlPosTrig: {
        const double v = CtrlValue(panel, control);
        data[PositionTrigger] = static_cast<std::int32_t>(static_cast<long>(std::trunc(-50000 * v)) / 10);
        DialComHold hold;
        const int i = Mode() != kModeOsc || data[BaseDeTemps] > 4 ? IndexTbaseValide(data[BaseDeTemps]) : 5;
        RunAfterDelay(s, 10.0 * data[PositionTrigger] * TbaseRange[i] / 50000);
        return;
    }
    case kCtrlXY:
        if (data[FenetresTrace] & 2)
            P().CloseTraceXY();
        else
            P().SourcesXY();
        return;
    case kCtrlMesCurseurs:
        P().MesureCurseurs();
        return;
    case kCtrlFreqFFT: {
        if (!Fft())
            return;
        // Read before the zoom is switched off: its repaint puts the old scale back in the ring.
        const int v = CtrlValueInt(panel, control);
        {
            DialComHold hold;
            ZoomH(s, 0, 100.0f);
            P().AffichageZoomOff();
            data[BaseDeTempsAcquisition] = static_cast<std::uint16_t>(v);
            data[BaseDeTemps] = static_cast<std::uint16_t>(v);
            TimeBase(s, v);
        }
        cvi::SetCtrlVal(panel, control, v);
        cvi::SetCtrlVal(panel, kCtrlBaseTemps, static_cast<int>(data[BaseDeTemps]));
        // The scale moved the time base: the trace window's s/div text and its cursors follow,
        // as after the time-base ring.
        P().MajPanelTrace();
        P().ValeurCurseursFFT();
        P().AffichageZoomOffFFT();
        return;
    }
    case kCtrlFenetreFFT: {
        data[TypeFenetreFFT] = static_cast<std::uint16_t>(CtrlValueInt(panel, control));
        DialComHold hold;
        FenetreFFT(s, data[TypeFenetreFFT]);
        return;
    }
    case kCtrlAutoset:
        return ActionAutoset();
    case kCtrlRunStop: {
        DialComHold hold;
        if (data[ArretAcquisition]) {
            RunStop(s, 0);
            StopRefresh = 0;
        } else
            RunStop(s, 1);
        return;
    }
    case kCtrlFFT:
        return ActionFFT(panel);
    case kCtrlAutosetH: {
        cvi::SetWaitCursor(1);
        {
            DialComHold hold;
            AutosetHoriz(s);
            const std::uint16_t kept = data[BaseDeTemps];
            P().AffichageZoomOff();
            data[BaseDeTemps] = kept;
        }
        cvi::SetCtrlVal(panel, kCtrlBaseTemps, static_cast<int>(data[BaseDeTemps]));
        ZoomTraceSiBesoin();
        P().AffichageCurseurs();
        P().MajPanelTraceFFT();
        if (Xy())
            P().ValeurCurseursXY();
        cvi::SetCtrlVal(panel, kCtrlFreqFFT, std::max(5, static_cast<int>(data[BaseDeTempsAcquisition])));
        if (Fft())
            P().AffichageZoomOffFFT();
        cvi::SetWaitCursor(0);
        return;
    }
    case kCtrlCapture:
        return ActionCapture();
    case kCtrlFFTLin:
    case kCtrlFFTdB: {
        const int v = control == kCtrlFFTdB ? 1 : 0;
        cvi::SetCtrlVal(panel, kCtrlFFTdB, v);
        cvi::SetCtrlVal(panel, kCtrlFFTLin, 1 - v);
        if (data[EchelleFFT] == v)
            return;
        data[EchelleFFT] = static_cast<std::uint16_t>(v);
        for (auto& ref : PtRefFFT)
            ref[0] = 0;
        {
            DialComHold hold;
            EchelleLineaireFFT(s, v);
            MAJ_controleScope();
        }
        P().ValeurCurseursFFT();
        P().AfficheRepereFFT();
        return;
    }
    case kCtrlAnalyseur: {
        // A program that is not there is said so, rather than nothing happening.
        const std::string path = CheminVelmora();
        std::error_code e;
        if (!std::filesystem::is_regular_file(path, e)) {
            P().Message(Texte(TitreErreurFichier), std::string(Texte(MsgErreurOuvertureFichier)) + "\n" + path);
            return;
        }
        P().LancerProgramme(path);
        return;
    }
    default:
        return;
    }
}

} // namespace

int ControleScope(int panel, int control, int event, void*, int, int)
{
    // A right click on a channel's switch edits its function without changing whether the channel
    // is shown.
    if (event == cvi::EVENT_RIGHT_CLICK && control >= kCtrlVoie && control < kCtrlVoie + 4) {
        if (Mode() == kModeOsc)
            P().EditeurMath(control - kCtrlVoie);
    } else if (event == cvi::EVENT_COMMIT) {
        cvi::SetCtrlVal(panel, kCtrlIndicateur, 0);
        Action(panel, control);
    }
    // Runs after every event, handled or not, and after the action, so the hook sees the settings
    // as the action left them.
    if (g_apresCallback)
        g_apresCallback(panel, control);
    return 0;
}

// --- building the panel ------------------------------------------------------------------------

void ChangeLanguePanelCTRL_S(int panel)
{
    // The main window, which holds the panel, is titled with the instrument.
    if (const int main = S().FenPrinc ? S().FenPrinc[kPanelMainWindow] : 0; main > 0)
        cvi::SetPanelAttribute(main, cvi::ATTR_TITLE, "- " + S().NomDuScope + " - " + Texte(PanelCtrlSTitle));
    // The labels of the panel's controls.
    for (int n = 0; n < 4; ++n) {
        cvi::SetCtrlAttribute(panel, kCtrlSonde + n, cvi::ATTR_LABEL_TEXT, std::string(Texte(CtrlLabelSonde)));
        cvi::SetCtrlAttribute(panel, kCtrlCouplage + n, cvi::ATTR_LABEL_TEXT, std::string(Texte(CtrlLabelCouplage)));
        cvi::SetCtrlAttribute(panel, kCtrlPosition + n, cvi::ATTR_LABEL_TEXT, std::string(Texte(CtrlLabelPosition)));
    }
    const std::pair<int, const Texts5*> labels[] = {
        {kCtrlLigneTV, &CtrlLabelTVLine},    {kCtrlModeTrig, &CtrlLabelTMode},   {kCtrlSourceTrig, &CtrlLabelTSrc},
        {kCtrlNiveauTrig, &CtrlLabelTLvl},   {kCtrlTypeTrig, &CtrlLabelTSelect}, {kCtrlCouplTrig, &CtrlLabelTFilter},
        {kCtrlCapture, &BoutonZoom},         {kCtrlFenetreFFT, &CtrlLabelFenetre}, {kCtrlFreqFFT, &CtrlLabelEchelle},
        {kCtrlFFTLin, &itemMenuHorizFftLin}, {kCtrlFFTdB, &itemMenuHorizFftLog}};
    for (const auto& [control, text] : labels)
        cvi::SetCtrlAttribute(panel, control, cvi::ATTR_LABEL_TEXT, std::string(Texte(*text)));
    // The tooltips in the program's language.
    const int tips[][2] = {{kCtrlAutoset, 0}, {kCtrlAutosetH, 1}, {kCtrlAutoRangeV, 2}, {kCtrlCapture, 3},
                           {kCtrlLevel50, 4}, {kCtrlTrigAvance, 5}};
    // The order must match the second number of each pair in tips. All texts are looked up on each
    // call, so calling this again after a change of language is enough.
    const char* const texts[] = {Texte(AutosetComplet), Texte(AutosetHorizontal), Texte(AutorangeV),
                                 Texte(Capture),        Texte(Level50),           Texte(ParamTrigAv)};
    for (const auto& t : tips)
        cvi::SetCtrlAttribute(panel, t[0], cvi::ATTR_TOOLTIP, std::string(texts[t[1]]));
    for (int n = 0; n < 4; ++n)
        cvi::SetCtrlAttribute(panel, kCtrlAutosetVoie + n, cvi::ATTR_TOOLTIP, std::string(Texte(AutosetVertical)));
}

void RegisterScopePanel()
{
    // The callbacks are known to the panel and the toolbar only by name, so these bindings have to
    // be made before the panel is loaded. CreateControleScope() does this each time.
    cvi::RegisterPanelResource(kScopePanel, BuildPanel);
    cvi::BindCtrlCallback("ControleScope", ControleScope);
    cvi::BindCtrlCallback("RefCallback", RefCallback);
    cvi::BindCtrlCallback("MemCallback", MemCallback);
    cvi::BindPanelCallback("GestionTouche", GestionTouche);
    // ScopeParts() is asked at the moment of the click, so a handler put in later is the one that
    // runs.
    cvi::BindCtrlCallback("AstuceClavier", [](int, int, int event, void*, int, int) {
        if (event == cvi::EVENT_COMMIT)
            ScopeParts().AstuceClavier();
        return 0;
    });
}

int CreateControleScope()
{
    ScopePanelState& st = S();
    const int mode = Mode();
    const bool scope = mode == kModeOsc;
    RegisterScopePanel();
    cvi::SetWaitCursor(1);
    const int panel = cvi::LoadPanel(st.FenPrinc[kPanelMainWindow], kScopePanel);
    // On failure the value of LoadPanel() goes back to the caller, and FenPrinc keeps what it had.
    if (panel <= 0) {
        cvi::SetWaitCursor(0);
        return panel;
    }
    // Stored before anything else is set up: Panel() reads it, and the refresh gives up while it
    // is 0.
    st.FenPrinc[kScopePanel] = panel;
    cvi::SetPanelPos(panel, 0, 0);
    // The bar comes before the toolbar because item numbers exist only once it is loaded;
    // ItemMenu() would otherwise give 0 and the buttons would lead nowhere. A failed load is
    // stored as 0.
    const int bar = cvi::LoadMenuBar(panel, 1);
    st.CtrlSMenuBar = bar > 0 ? bar : 0;
    st.gToolbar = cvi::NewToolbar(panel, st.CtrlSMenuBar);
    if (st.gToolbar > 0) {
        const std::string folder = st.RepConfigCourant.empty() ? std::string() : st.RepConfigCourant + "/";
        for (const ToolRow& r : kToolbar)
            if (!r.scopeOnly || scope)
                cvi::ToolbarInsertItem(st.gToolbar, r.kind, r.text, *r.bitmap ? folder + r.bitmap : std::string(),
                                       *r.role ? P().ItemMenu(r.role) : 0, r.callback);
        const int link = st.DialWiFi ? 2 : st.DialUSB ? 1 : 0;
        const int picture = cvi::ToolbarInsertItem(st.gToolbar, cvi::ToolKind::Picture, Texte(supportComm), folder + kTypeCom[link]);
        (void)picture;
        cvi::ToolbarInsertItem(st.gToolbar, cvi::ToolKind::Text, kTextCom[link]);
    }
    ChangeLanguePanelCTRL_S(panel);
    for (int n = 0; n < 4; ++n) {
        cvi::ClearListCtrl(panel, kCtrlCouplage + n);
        for (int c = 0; c < 3; ++c)
            Item(panel, kCtrlCouplage + n, kCouplages[c], c);
        Arrows(panel, kCtrlSensibFFT + n, false);
    }
    cvi::ClearListCtrl(panel, kCtrlBaseTemps);
    // Each item goes in at the top, so the slowest time base ends up first although the loop
    // starts with the fastest. The item's value is still the index i.
    for (int i = 0; i < kTbaseIndexCount; ++i)
        cvi::InsertListItem(panel, kCtrlBaseTemps, 0, TexteAffiche(Format_unite(TbaseRange[i], "s")), i);
    cvi::ClearListCtrl(panel, kCtrlFreqFFT);
    // Starts at 5, the first time base with an FFT scale, and keeps the time-base index as the
    // value, so both rings speak of the same index.
    for (int i = 5; i < kTbaseIndexCount; ++i)
        Item(panel, kCtrlFreqFFT, Format_unite(TbaseRangeFFT[i - 5], "Hz"), i);
    for (int i = 0; i < 3; ++i)
        Item(panel, kCtrlModeTrig, kModesTrig[i], i);
    for (int i = 0; i < 6; ++i)
        Item(panel, kCtrlTypeTrig, kTypesTrig[i], i);
    for (int i = 0; i < 5; ++i)
        Item(panel, kCtrlFenetreFFT, kFenetresFFT[i], i);
    for (int i = 0; i < 4; ++i)
        Item(panel, kCtrlCouplTrig, i == 0 ? "AC" : i == 1 ? "DC" : i == 2 ? "LF" : "HF", i);
    cvi::SetCtrlAttribute(panel, kCtrlPosTrig, cvi::ATTR_MIN_VALUE, 0.0);
    cvi::SetCtrlAttribute(panel, kCtrlPosTrig, cvi::ATTR_MAX_VALUE, 10.0);
    cvi::SetCtrlAttribute(panel, kCtrlPosTrig, cvi::ATTR_INCR_VALUE, 0.01);
    Visible(panel, kCtrlAnalyseur, scope);

    bool recalled = false;
    for (int n = 0; n < 4; ++n)
        recalled = recalled || data[MemoireAffichee[n]] != 0;
    // Recalled traces do not survive a new panel. They are dropped before the first refresh, and
    // the configuration is sent only when there was one to drop.
    if (recalled) {
        for (int n = 0; n < 4; ++n)
            data[MemoireAffichee[n]] = 0;
        EnvoyerConfig(st.session);
    }
    if (mode == kModeSPO) {
        // A value with the automatic phase bit (0x08) is replaced as a whole: 0x18 becomes 3 and
        // so loses the automatic measurements (0x10) too.
        if (data[ModeCurseurs] & 0x08)
            data[ModeCurseurs] = 3;
        else if (data[ModeCurseurs] == 1)
            data[CurseursLibres] = 1;
        for (int n = 0; n < 4; ++n)
            if (data[MathActive[n]]) {
                // Functions are not run in SPO mode: the second argument, 0, ends the function
                // that 1 starts in ActionVoie(), and its channel is hidden.
                P().ActiverFonction(n, 0, plat::FieldText(data[FonctionMath[n]]));
                data[VoieActive[n]] = 0;
            }
    }
    // Settled before the refresh, which asks whether the FFT is shown. The window is opened again
    // only in oscilloscope mode and if it was open before; otherwise the instrument is asked for
    // no FFT samples.
    if (st.FFTOuverte == 0 || !scope)
        DemandeEchantFFT(st.session, 0);
    else
        P().CreatePanelTraceFFT();
    MAJ_controleScope();
    // Has to follow the refresh, which sets these switches from `data` and can bring the columns
    // back from dimmed.
    if (mode == kModeSPO && st.Appareil2Voies)
        for (int n = 2; n < 4; ++n) {
            cvi::SetCtrlVal(panel, kCtrlVoie + n, 0);
            for (int c : {kCtrlSonde + n, kCtrlSensib + n, kCtrlCouplage + n, kCtrlPosition + n, kCtrlBande + n})
                Dim(panel, c, true);
        }
    if (st.FenPrinc[1] > 0) {
        // The shortcut help stays open: closed and opened again in the current language.
        cvi::CallPanelCallback(st.FenPrinc[1], cvi::EVENT_CLOSE);
        P().AstuceClavier();
    }
    Visible(panel, kCtrlAutosetH, st.VersionLogiciel >= 2.0);
    // The toggle of a newly built panel is up, so the setting behind it is put back to match.
    AutoRangeV = 0;
    st.FlagRef = 0;
    // The flag is worked out from the references still shown, so that the next click on "Trace ->
    // Ref." removes them instead of setting them again.
    for (int n = 0; n < 4; ++n)
        st.FlagRef = st.FlagRef || data[ReferenceAffichee[n]] != 0;
    cvi::SetWaitCursor(0);
    // Shown last, so the user does not see the panel being filled.
    cvi::DisplayPanel(panel);
    return panel;
}

// Cuts towards zero and does not round. It is meant for rings, toggles and whole-number controls;
// values with decimals are read with CtrlValue().
int CtrlValueInt(int panel, int control) { return static_cast<int>(CtrlValue(panel, control)); }

double CtrlValue(int panel, int control)
{
    // Starts at 0 so that a read which leaves it untouched still gives a defined value.
    double v = 0;
    cvi::GetCtrlVal(panel, control, v);
    return v;
}

} // namespace ostrana
