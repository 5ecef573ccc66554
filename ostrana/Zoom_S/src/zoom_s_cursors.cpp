// The measurement cursors of the scope zoom window with their read-outs, and the channel
// position markers beside both graphs.
#include "ostrana/zoom_s.h"

#include "zoom_s_internal.h"

#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_state.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace ostrana {

using namespace zs;

namespace {

// Places two cursors on the zoom graph, turns their positions into times, a frequency and channel
// values, and sets the heights of the channel markers. AffichageCurseursZS switches the cursors on
// or off and keeps their positions in `PosCurseursZS`; ValeurCurseursZS fills the read-outs and
// does nothing until both cursor flags in `Zoom_S` are set. Cursor x counts samples from
// `DebutZoom`, so the read-outs must be refreshed whenever the window moves.
inline constexpr int kCursorPointStyle = 10;
// Heights for an attached cursor whose sample is 0, six divisions of 32768 apart.
inline constexpr double kDefaultY[2] = {425984, 622592};

// Every control of the read-out column.
constexpr int kReadoutColumn[] = {2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                  25, 26, 27, 28, 29, 67, 12, 66, 11, 10};

// Takes TraceModelMutex, a plain mutex, so the caller must not hold it already.
std::int16_t PosVoie(int k)
{
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    return DataTrace.PosVoie[k];
}

} // namespace

void AffichageCurseursZS()
{
    ZoomS& z = Zoom_S;
    const int p = PanelZoomS();
    if (!p)
        return;
    // Saved first, because the branches below change the number of cursors: a drag survives a
    // redraw, and switching off and on again brings the cursors back where they were.
    if (z.Curseur1Zoom != 0)
        for (int c = 0; c < 2; ++c)
            cvi::GetGraphCursor(p, kZsGraphZoom, c + 1, PosCurseursZS[c][0], PosCurseursZS[c][1]);
    if (data[ModeCurseurs] & 1) {
        // Both x at 0 counts as not placed yet. The defaults are a tenth and nine tenths of the
        // window, 500 and 4500 of 5000 samples at factor 10.
        if (PosCurseursZS[0][0] == 0 && PosCurseursZS[1][0] == 0) {
            PosCurseursZS[0][0] = 50.0 * z.FacteurZoom;
            PosCurseursZS[1][0] = 450.0 * z.FacteurZoom;
        }
        z.Curseur1Zoom = 1;
        z.Curseur2Zoom = 2;
        cvi::SetGraphAttribute(p, kZsGraphZoom, cvi::ATTR_NUM_CURSORS, 2);
        const bool twoChannels = ScopeState().Appareil2Voies != 0;
        for (int k = 0; k < 4; ++k) {
            const std::string n = std::to_string(k + 1);
            // A memory trace takes precedence over MATH, and with `Appareil2Voies` set the third
            // and fourth groups are MATH unless they hold one.
            if (z.MemVoie[k]) {
                Text(p, kZsGroupTitle[k], "MEM" + n);
                Show(p, kZsMemDX[k], z.VoieZoom[k]);
            } else if (data[MathActive[k]] || (k >= 2 && twoChannels)) {
                Text(p, kZsGroupTitle[k], "MATH" + n);
            } else {
                Text(p, kZsGroupTitle[k], "CH" + n);
            }
        }
        const bool attached = data[CurseursLibres] == 0;
        const int channel = std::min<int>(data[VoieReference], 3);
        for (int k = 0; k < 4; ++k) {
            const bool on = !attached || k == channel;
            Show(p, kZsGroupFrame[k], on);
            Show(p, kZsGroupTitle[k], on);
            for (int c : kZsY[k])
                Show(p, c, on);
        }
        const int colours[2] = {kZsCursor1Colour, kZsCursor2Colour};
        for (int c = 0; c < 2; ++c) {
            cvi::SetCursorAttribute(p, kZsGraphZoom, c + 1, cvi::ATTR_CURSOR_COLOR, colours[c]);
            cvi::SetCursorAttribute(p, kZsGraphZoom, c + 1, cvi::ATTR_CROSS_HAIR_STYLE, cvi::VAL_LONG_CROSS);
            cvi::SetCursorAttribute(p, kZsGraphZoom, c + 1, cvi::ATTR_CURSOR_POINT_STYLE, kCursorPointStyle);
            cvi::SetGraphCursor(p, kZsGraphZoom, c + 1, PosCurseursZS[c][0], PosCurseursZS[c][1]);
        }
        cvi::SetCtrlAttribute(p, kZsGraphZoom, cvi::ATTR_LEFT, z.LargeurCurseurs);
        for (int c : {int(kZsReadoutFrame), int(kZsX1), int(kZsX2), int(kZsDX), int(kZsInvDX)})
            Show(p, c, true);
        ValeurCurseursZS();
    } else {
        z.Curseur1Zoom = z.Curseur2Zoom = 0;
        cvi::SetGraphAttribute(p, kZsGraphZoom, cvi::ATTR_NUM_CURSORS, 0);
        cvi::SetCtrlAttribute(p, kZsGraphZoom, cvi::ATTR_LEFT, z.LargeurCurseurs);
        for (int c : kReadoutColumn)
            Show(p, c, false);
    }
    LayoutZS(p);
}

void ValeurCurseursZS()
{
    ZoomS& z = Zoom_S;
    const int p = PanelZoomS();
    if (!p || z.Curseur1Zoom == 0 || z.Curseur2Zoom == 0)
        return;
    double x[2], y[2];
    for (int c = 0; c < 2; ++c)
        cvi::GetGraphCursor(p, kZsGraphZoom, c + 1, x[c], y[c]);
    const bool attached = data[CurseursLibres] == 0;
    const int channel = std::min<int>(data[VoieReference], 3);
    if (attached)
        for (int c = 0; c < 2; ++c) {
            // The sample under the cursor: `DebutZoom` 15000 and x 120.7 give 15120. The clamp
            // keeps the index inside the channel's samples.
            const int i = std::clamp(z.DebutZoom + int(std::trunc(x[c])), 0, kZsSamples - 1);
            double v = double(std::uint32_t(Signal[channel][i]));
            if (v == 0)
                v = kDefaultY[c];
            v = std::clamp(v, double(kZsClampTop), double(kZsClampBottom));
            cvi::SetGraphCursor(p, kZsGraphZoom, c + 1, x[c], v);
            y[c] = v;
        }
    const double span = double(z.FinZoom - z.DebutZoom);
    // Ten divisions span the window: 1 ms/div over 15000 to 19999 gives 10 ms / 4999, about 2 µs
    // per sample. `FinZoom` must lie above `DebutZoom`, or span is 0.
    const double dt = z.BdtZoom * 10 / span;
    // Divisions from the centre, positive upwards although y grows downwards: 65536 units above
    // the centre is +2.
    const double Y1 = 8 * (kZsCentre - y[0]) / 262144, Y2 = 8 * (kZsCentre - y[1]) / 262144;
    const double dx = std::abs(x[1] - x[0]);
    Text(p, kZsX1, "X1 = " + Unite(dt * (z.DebutZoom + x[0]), "s"));
    Text(p, kZsX2, "X2 = " + Unite(dt * (z.DebutZoom + x[1]), "s"));
    Text(p, kZsDX, "dX = " + Unite(dt * dx, "s"));
    // A memory trace has its own time base, so the same dx can be a different time on it.
    for (int k = 0; k < 4; ++k)
        if (z.MemVoie[k])
            Text(p, kZsMemDX[k], "dX = " + Unite(dx * z.BdtMemZoom[k] * 10 / span, "s"));
    // Both cursors at one x: no frequency to show.
    Text(p, kZsInvDX, dx > 0 ? "1/dX = " + Unite(1 / (dt * dx), "Hz") : std::string("1/dX = ..."));
    for (int k = 0; k < 4; ++k) {
        if (attached && k != channel)
            continue;
        std::string t[3] = {"Y1 = ...", "Y2 = ...", "dY = ..."};
        if (z.VoieZoom[k]) {
            const double s = double(z.SondeVoie[k]) * SensRange[IndexSensValide(z.CalibreVoie[k])];
            // At most three characters are read, so the field need not end in a null.
            const std::string unit(z.UniteVoie[k], strnlen(z.UniteVoie[k], 3));
            // The position in divisions, 22 steps each: 44 is 2 divisions, so a cursor at 3 reads
            // 1 division times s. dY leaves it out because it cancels.
            const double pos = PosVoie(k) / 22.0;
            t[0] = "Y1 = " + Unite(s * (Y1 - pos), unit.c_str());
            t[1] = "Y2 = " + Unite(s * (Y2 - pos), unit.c_str());
            t[2] = "dY = " + Unite(s * std::abs(Y2 - Y1), unit.c_str());
        }
        for (int i = 0; i < 3; ++i)
            Text(p, kZsY[k][i], t[i]);
    }
}

int ReglageZS(int, int, int event, void*, int, int)
{
    if (event == cvi::EVENT_COMMIT && Zoom_S.Curseur1Zoom != 0 && Zoom_S.Curseur2Zoom != 0)
        ValeurCurseursZS();
    return 0;
}

void AfficheRepereZS()
{
    const ZoomS& z = Zoom_S;
    const int p = PanelZoomS();
    if (!p)
        return;
    int H = 0;
    cvi::GetCtrlAttribute(p, kZsGraphZoom, cvi::ATTR_HEIGHT, H);
    for (int k = 0; k < 4; ++k) {
        if (!(z.MasqueReperes & (1u << k))) {
            Show(p, kZsMarkerMem[k], false);
            Show(p, kZsMarkerZoom[k], false);
            continue;
        }
        Show(p, kZsMarkerMem[k], z.VoieZoom[k]);
        Show(p, kZsMarkerZoom[k], z.VoieZoom[k]);
        const double d = -PosVoie(k) / 22.0;
        const int hm = int(z.HauteurGrapheMem);
        // The 6 here and the 20 below match the graphs' top and bottom margins of 3 and 10 px.
        // With hm 68 and position 44, -2 * 62 / 8 + 34 + 4 = 22.5 puts the marker at 22, above its
        // rest at 38.
        cvi::SetCtrlAttribute(p, kZsMarkerMem[k], cvi::ATTR_TOP, int(std::trunc(d * (hm - 6) / 8 + hm / 2 + 4)));
        Place(p, kZsMarkerZoom[k], int(std::trunc(d * (H - 20) / 8 + z.HautGrapheZoom + H / 2 - 3)), z.LargeurCurseurs);
    }
}

// Cursors come first: that step ends with LayoutZS, and the marker heights depend on the height of
// the zoom graph.
int MajPanelZoom_S()
{
    AffichageCurseursZS();
    AfficheRepereZS();
    return 0;
}

} // namespace ostrana
