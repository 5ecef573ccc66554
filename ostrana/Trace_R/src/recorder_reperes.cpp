/*
 * Shows the recorder window's channel and trigger-level markers and turns a dropped marker back
 * into a set-up value. AfficheRepereR reads DataTrace and the set-up database and goes from
 * positions, 22 units to a division, to pixels through PlacerRepere. The drop callbacks go the
 * other way through ChuteRepereR and commit the result to the recorder control panel instead of
 * changing DataTrace. Each marker row has one control per channel, numbered in sequence, so
 * channel k is the row's first number plus k. AjouterReperesCurseursR creates the controls before
 * the rest can place them, and InstallReperesR hands AfficheRepereR to the refresh task.
 */
#include "ostrana/recorder_reperes.h"

#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/images_bitmap.h"
#include "ostrana/recorder_curseurs.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_r.h"
#include "ostrana/trace_state.h"
#include "platform/cvi_controls.h"
#include "platform/cvi_format.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ostrana {

namespace {

// Base names of the trigger-type images by type, followed by the channel number and ".bmp".
constexpr const char* kBaseImage[5] = {"none", "Inf", "Sup", "Infsup", "Ext"};
// Offset of a marker's label above its top: on the plot or below it, and above the top edge.
constexpr int kDecalageLabel = 9;
constexpr int kDecalageLabelHaut = -3;
// The plot's top edge inside the window, and the drop's clamps.
constexpr int kHautPlot = 7;
constexpr int kLabelHautChute = -2;

std::string g_dossierProgramme;

// 0 stands for no table, a window not open, or a number whose panel no longer exists, so callers
// need one test.
int Fenetre(int number)
{
    const int* fen = GetTraceREnvironment().FenPrinc;
    const int p = fen ? fen[number] : 0;
    return p > 0 && cvi::PanelExists(p) ? p : 0;
}

int HauteurPlot(int panel)
{
    int H = 0;
    cvi::GetGraphAttribute(panel, kTraceRGraph, cvi::ATTR_PLOT_AREA_HEIGHT, H);
    return H;
}

void Montrer(int panel, int control, bool on) { cvi::SetCtrlAttribute(panel, control, cvi::ATTR_VISIBLE, on ? 1 : 0); }

void Placer(int panel, int control, int left, int top)
{
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_LEFT, left);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_TOP, top);
}

// A marker and its label at position v; the marker's left edge given for a place on the
// plot and for a stub beyond an edge.
void PlacerMarqueur(int panel, int marker, int label, double v, int H, int left, int leftStub, int labelLeft)
{
    const PlaceRepere r = PlacerRepere(v, H);
    Placer(panel, marker, r.horsPlot ? leftStub : left, r.top);
    cvi::SetCtrlAttribute(panel, marker, cvi::ATTR_WIDTH, r.width);
    Placer(panel, label, labelLeft, r.labelTop);
}

// The scale of channel k's offset and levels, unit per division.
double Echelle(int k)
{
    // A math channel takes its own sensitivity; otherwise it is looked up, with the index clamped
    // so that it cannot read outside SensRange. The probe factor applies to both.
    const EchelleVoie& e = ScopeState().dataTrace[k];
    const double v = data[MathActive[k]] != 0 ? ScopeState().sensibFct[k]
                                              : SensRange[std::clamp<int>(e.IndexSensibilite, 0, kSensRangeSize - 1)];
    return e.CoefSonde * v;
}

// A marker of the row starting at `first` (label row `labelFirst`) dropped at top t: the
// value set into the recorder control panel's control valueFirst + k, less the channel's
// offset for a level.
int Chute(int panel, int control, int event, int t, int first, int labelFirst, int valueFirst, bool level)
{
    if (event != cvi::EVENT_DROPPED)
        return 0;
    // The control's place in its row is the channel; a number outside the row's four is ignored.
    const int k = control - first;
    const int recorder = Fenetre(kPanelRecorderControls);
    if (k < 0 || k > 3)
        return 0;
    const int H = HauteurPlot(panel);
    double O = 0;
    if (level && recorder)
        cvi::GetCtrlVal(recorder, kChuteOffset + k, O);
    const ChuteRepere c = ChuteRepereR(t, H);
    if (c.borne) {
        cvi::SetCtrlAttribute(panel, control, cvi::ATTR_TOP, c.markerTop);
        cvi::SetCtrlAttribute(panel, labelFirst + k, cvi::ATTR_TOP, c.labelTop);
    }
    const double S = EchellePrefixee(Echelle(k));
    // A level's marker stands at channel position plus level, so the height it is dropped at
    // includes the offset. With S = 5, a drop at 2 divisions and an offset of 3, the level is 5 *
    // 2 - 3 = 7, while the channel's own marker would give 10.
    const double value = S * c.divisions - (level ? O : 0);
    if (recorder) {
        // The value goes in before the commit, so that the control's own callback finds it there,
        // as after an entry by hand.
        cvi::SetCtrlVal(recorder, valueFirst + k, value);
        cvi::CallCtrlCallback(recorder, valueFirst + k, cvi::EVENT_COMMIT);
    }
    return 0;
}

void Lier()
{
    cvi::BindCtrlCallback("RefVoieR", RefVoieR);
    cvi::BindCtrlCallback("RefLvl1", RefLvl1);
    cvi::BindCtrlCallback("RefLvl2", RefLvl2);
}

void Texte(int panel, int control, int top, int left, int width, const std::string& text, int height = 13)
{
    if (!cvi::CtrlExists(panel, control))
        cvi::NewCtrl(panel, cvi::CtrlKind::TextMsg, control, "", top, left);
    Placer(panel, control, left, top);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_WIDTH, width);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_HEIGHT, height);
    cvi::SetCtrlVal(panel, control, text);
}

void Cadre(int panel, int control, int top, int left, int width, int height)
{
    cvi::NewCtrl(panel, cvi::CtrlKind::Decoration, control, "", top, left);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_WIDTH, width);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_HEIGHT, height);
}

// The marker is an empty text control seen only by its background colour. It starts at 0, 0 and
// gets its place from AfficheRepereR.
void Marqueur(int panel, int control, int colour, const char* callback)
{
    if (!cvi::CtrlExists(panel, control))
        cvi::NewCtrl(panel, cvi::CtrlKind::TextMsg, control, "", 0, 0);
    cvi::SetCtrlVal(panel, control, "");
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_WIDTH, kLargeurRepere);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_HEIGHT, 6);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_BACK_COLOR, colour);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_DRAGGABLE, 1);
    cvi::InstallCtrlCallback(panel, control, callback);
}

} // namespace

// The plot's height is 8 divisions with position 0 in the middle. With H = 320, v = 44 gives top =
// 7 + 320 * (4 - 2) / 8 = 87 and labelTop = 87 - 9 = 78. Beyond kPositionBord either way the
// marker becomes a stub outside the plot: top 0, or H + 12 below it. A position exactly on the
// limit still counts as on the plot.
PlaceRepere PlacerRepere(double v, int H)
{
    PlaceRepere r;
    int offset = kDecalageLabel;
    if (v > kPositionBord) {
        r.top = 0;
        r.width = kLargeurBout;
        offset = kDecalageLabelHaut;
        r.horsPlot = true;
    } else if (v < -kPositionBord) {
        r.top = H + 12;
        r.width = kLargeurBout;
        r.horsPlot = true;
    } else {
        r.top = int(kHautPlot + H * (4 - v / 22) / 8);
        r.width = kLargeurRepere;
    }
    r.labelTop = r.top - offset;
    return r;
}

// The inverse of PlacerRepere for a drop, in divisions from the centre. With H = 320, t = 87 gives
// (327 - 87) / 40 - 4 = 2, the same 2 divisions as position 44. The top is first clamped to 7 .. H
// + 7, so the result stays within -4 .. 4; markerTop and labelTop are set only when the clamp
// acted, and borne tells the caller so.
ChuteRepere ChuteRepereR(int t, int H)
{
    ChuteRepere c;
    c.t = t;
    if (t > H + kHautPlot) {
        c.t = H + kHautPlot;
        c.borne = true;
        c.markerTop = c.t;
        c.labelTop = c.t - kDecalageLabel;
    } else if (t < kHautPlot) {
        c.t = kHautPlot;
        c.borne = true;
        c.markerTop = kHautPlot;
        c.labelTop = kLabelHautChute;
    }
    c.divisions = ((H + kHautPlot) - c.t) / (H / 8.0) - 4.0;
    return c;
}

double EchellePrefixee(double S) { return S * MultiplicateurAffichage(PrefixeEchelle(S)); }

// Type 2 on channel 0 gives "Sup1.bmp"; a type outside the table gives an empty string, which
// AfficheRepereR passes on without a folder.
std::string NomImageTypeTrig(int type, int channel)
{
    if (type < 0 || type > 4)
        return std::string();
    return cvi::FmtString("%s%d.bmp", kBaseImage[type], channel + 1);
}

void SetDossierProgrammeR(const std::string& folder) { g_dossierProgramme = folder; }

// Takes no lock itself: the refresh task calls it under TraceModelMutex() after storing the
// frame's mask and positions, and the DataTrace values read here must not change meanwhile.
// Without the panel it does nothing.
void AfficheRepereR()
{
    const int panel = Fenetre(kPanelTraceR);
    if (!panel)
        return;
    const int H = HauteurPlot(panel);
    int W = 0;
    cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, W);
    const DataTraceRecord& d = DataTrace;
    const int G = d.GaucheGraphe;
    for (int k = 0; k < 4; ++k) {
        const int niveaux[4] = {kRepRNiveau1 + k, kRepRNiveau1Label + k, kRepRNiveau2 + k, kRepRNiveau2Label + k};
        if (((d.MasqueVoies >> k) & 1u) == 0) {
            for (int c : {kRepRVoie + k, kRepRVoieLabel + k, kRepRImage + k})
                Montrer(panel, c, false);
            for (int c : niveaux)
                Montrer(panel, c, false);
            continue;
        }
        Montrer(panel, kRepRVoie + k, true);
        Montrer(panel, kRepRVoieLabel + k, true);
        PlacerMarqueur(panel, kRepRVoie + k, kRepRVoieLabel + k, d.PosVoie[k], H, G, G, G + 1);
        // The image and the levels belong to the live recording only.
        const bool recalled = data[MemoireAffichee[k]] != 0;
        // The four 10-pixel images sit side by side and end where the level markers begin: with W
        // = 443 they start at 391, 401, 411 and 421, the last ending at 431 = W - 12.
        cvi::SetCtrlAttribute(panel, kRepRImage + k, cvi::ATTR_LEFT, W - 52 + 10 * k);
        Montrer(panel, kRepRImage + k, !recalled);
        if (recalled) {
            for (int c : niveaux)
                Montrer(panel, c, false);
            continue;
        }
        const int type = data[TypeTriggerRec[k]];
        // A level is relative to its channel: a channel at 22 with a level of 11 puts the marker
        // at 33.
        PlacerMarqueur(panel, kRepRNiveau1 + k, kRepRNiveau1Label + k, d.PosVoie[k] + data[NiveauTrigger[k]], H, W - 12,
                       W - 3, W - 12);
        const std::string image = NomImageTypeTrig(type, k);
        cvi::SetCtrlAttribute(panel, kRepRImage + k, cvi::ATTR_IMAGE_FILE,
                              image.empty() ? image : CheminImage(g_dossierProgramme, image));
        // A type the table does not have shows no level.
        const bool level1 = type >= 1 && type <= 4;
        Montrer(panel, kRepRNiveau1 + k, level1);
        Montrer(panel, kRepRNiveau1Label + k, level1);
        if (type == 4) {
            PlacerMarqueur(panel, kRepRNiveau2 + k, kRepRNiveau2Label + k, d.PosVoie[k] + data[NiveauTrigger2[k]], H,
                           W - 12, W - 3, W - 12);
            Montrer(panel, kRepRNiveau2 + k, true);
            Montrer(panel, kRepRNiveau2Label + k, true);
        } else {
            Montrer(panel, kRepRNiveau2 + k, false);
            Montrer(panel, kRepRNiveau2Label + k, false);
        }
    }
}

int RefVoieR(int panel, int control, int event, void*, int eventData1, int)
{
    return Chute(panel, control, event, eventData1, kRepRVoie, kRepRVoieLabel, kChuteOffset, false);
}

// Reads the offset from the control that RefVoieR writes, so the level stays relative to the
// channel.
int RefLvl1(int panel, int control, int event, void*, int eventData1, int)
{
    return Chute(panel, control, event, eventData1, kRepRNiveau1, kRepRNiveau1Label, kChuteNiveau1, true);
}

int RefLvl2(int panel, int control, int event, void*, int eventData1, int)
{
    return Chute(panel, control, event, eventData1, kRepRNiveau2, kRepRNiveau2Label, kChuteNiveau2, true);
}

void AjouterReperesCurseursR(int p)
{
    Lier();
    for (int k = 0; k < 4; ++k) {
        const std::string n = cvi::FmtString("%d", k + 1);
        Marqueur(p, kRepRVoie + k, CouleurTrace[k], "RefVoieR");
        Marqueur(p, kRepRNiveau1 + k, CouleurTrace[k], "RefLvl1");
        Marqueur(p, kRepRNiveau2 + k, CouleurTrace[k], "RefLvl2");
        for (int label : {kRepRVoieLabel + k, kRepRNiveau1Label + k, kRepRNiveau2Label + k}) {
            Texte(p, label, 0, 0, 8, n, 10);
            cvi::SetCtrlAttribute(p, label, cvi::ATTR_TEXT_COLOR, CouleurTrace[k]);
        }
        cvi::NewCtrl(p, cvi::CtrlKind::Picture, kRepRImage + k, "", 2, 0);
        cvi::SetCtrlAttribute(p, kRepRImage + k, cvi::ATTR_WIDTH, 10);
        cvi::SetCtrlAttribute(p, kRepRImage + k, cvi::ATTR_HEIGHT, 20);
    }
    // The read-out column left of the graph, hidden while the cursors are off.
    constexpr int w = 120;
    Cadre(p, kCursRFrame, 2, 2, w + 4, 400);
    Texte(p, kCursRX1Label, 8, 4, w, "X1 = ");
    Texte(p, kCursRX1Date, 21, 20, w - 16, "");
    Texte(p, kCursRX1Time, 34, 20, w - 16, "");
    Texte(p, kCursRX2Label, 52, 4, w, "X2 = ");
    Texte(p, kCursRX2Date, 65, 20, w - 16, "");
    Texte(p, kCursRX2Time, 78, 20, w - 16, "");
    Texte(p, kCursRDXLabel, 96, 4, w, "dX = ");
    Texte(p, kCursRDXDays, 109, 20, w - 16, "");
    Texte(p, kCursRDXTime, 122, 20, w - 16, "");
    Texte(p, kCursRInvDX, 138, 4, w, "1/dX = ");
    for (int c = 0; c < 4; ++c) {
        // Blocks 58 high every 60 pixels: the tops are 158, 218, 278 and 338, and the last ends at
        // 396, inside the outer frame's 402.
        const int top = 158 + 60 * c;
        Cadre(p, kCursRBlockFrame[c], top, 2, w + 4, 58);
        Texte(p, kCursRChannelName[c], top + 2, 4, w, cvi::FmtString("CH%d", c + 1));
        cvi::SetCtrlAttribute(p, kCursRChannelName[c], cvi::ATTR_TEXT_COLOR, CouleurTrace[c]);
        const char* const placeholders[3] = {"Y1 = ...", "Y2 = ...", "dY = ..."};
        for (int i = 0; i < 3; ++i)
            Texte(p, kCursRChannelName[c] + 1 + i, top + 15 + 13 * i, 4, w, placeholders[i]);
    }
    // Hiding runs over number ranges, which works as long as the read-outs' controls stay numbered
    // in sequence, each channel name followed by its Y1, Y2 and dY.
    for (int c = kCursRFrame; c <= kCursRInvDX; ++c)
        Montrer(p, c, false);
    for (int c = kCursRChannelName[0]; c <= kCursRChannelName[3] + 3; ++c)
        Montrer(p, c, false);
}

void InstallReperesR()
{
    Lier();
    GetTraceRParts().AfficheRepereR = AfficheRepereR;
}

} // namespace ostrana
