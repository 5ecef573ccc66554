// The automatic-measurement panel and the measurement block.
#include "ostrana/mesures.h"

#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "ostrana/trace.h"
#include "ostrana/trace_state.h"
#include "platform/cvi_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace ostrana {

// Keeps the last measurement block as text and shows it as 19 rows of label and value.
// CreatePanelMeas resets the block, builds and places the panel, then has the instrument start
// sending. LectureMesuresAutomatiques cuts each received block by the offsets below and, while the
// open flag is set, lets MAJ_panelMeas write the texts. ClosePanelMeas stops the sending and frees
// the panel. The panel handle lives in the shared FenPrinc array, where 0 means closed.
// InstallMesures has to run before the first opening, because it registers the function that
// builds the panel.
const ChampMesure ChampsMesures[kNombreMesures] = {
    {2, 14},   {16, 14},  {30, 14},  {44, 14},  {58, 14},  {72, 14},  {86, 14},
    {100, 14}, {114, 10}, {124, 10}, {134, 14}, {148, 10}, {158, 10}, {168, 10},
    {178, 10}, {188, 10}, {198, 10}, {208, 10}, {218, 10}};

std::atomic<int> MesuresAutoAffichees{0};

BlocMesures& ValMesures()
{
    static BlocMesures block;
    return block;
}

MesuresHooks& MesuresParts()
{
    static MesuresHooks hooks;
    return hooks;
}

void ResetMesuresParts()
{
    MesuresHooks& h = MesuresParts();
    h.LirePosition = [](int& top, int& left) { top = left = 0; };
    h.GarderPosition = [](int, int) {};
    h.DecocherMenus = [] {};
}

namespace {

// Runs during static initialisation, so the hooks can be called even if the program fills none of
// them: calling an empty std::function would throw.
const bool g_defaults = (ResetMesuresParts(), true);

// The labels in the block's order.
const Texts5* const kLabels[kNombreMesures] = {
    &MeasLabelVmin,  &MeasLabelVmax, &MeasLabelVpp, &MeasLabelVbas, &MeasLabelVhaut,
    &MeasLabelVamp,  &MeasLabelVeff, &MeasLabelVmoy, &MeasLabelDep_p, &MeasLabelDep_m,
    &MeasLabelSum,   &MeasLabelTm,   &MeasLabelTd,   &MeasLabelL_p,   &MeasLabelL_m,
    &MeasLabelPer,   &MeasLabelFreq, &MeasLabelRC,   &MeasLabelNb};

constexpr int kRowHeight = 20;
constexpr int kLabelWidth = 60;
constexpr int kValueWidth = 110;

// The reference last shown on the panel; 4 at the start.
std::uint16_t g_derniereReference = kPasDeReference;

int Panel()
{
    const int* fen = ScopeState().FenPrinc;
    return fen ? fen[kPanelMesures] : 0;
}

void Build(int p)
{
    // 10 + 20 * 19 gives a height of 390. The rows start at 5 and the last one ends at 385, which
    // leaves 5 at both ends.
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 10 + kRowHeight * kNombreMesures);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 20 + kLabelWidth + kValueWidth);
    for (int i = 0; i < kNombreMesures; ++i) {
        const int top = 5 + kRowHeight * i;
        cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kMesLabel + i, "", top, 8);
        cvi::SetCtrlAttribute(p, kMesLabel + i, cvi::ATTR_WIDTH, kLabelWidth);
        cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kMesValeur + i, "", top, 12 + kLabelWidth);
        cvi::SetCtrlAttribute(p, kMesValeur + i, cvi::ATTR_WIDTH, kValueWidth);
        for (int c : {kMesLabel + i, kMesValeur + i}) // one row each, not the message's default height
            cvi::SetCtrlAttribute(p, c, cvi::ATTR_HEIGHT, kRowHeight);
        cvi::SetCtrlVal(p, kMesValeur + i, std::string("---"));
    }
    cvi::InstallPanelCallback(p, "ClosePanelMeasCallback");
}

} // namespace

void RAZ_ValMesures()
{
    BlocMesures& b = ValMesures();
    // Takes the set-up's reference, not "none". A caller that wants "none" has to write it after
    // this call.
    b.VoieRef = data[VoieReference];
    for (auto& t : b.Textes)
        std::snprintf(t, sizeof t, "---");
}

void ChangeLanguePanelMeas(int panel, int reference)
{
    // Keeps the index into the titles between 0 and 3 whatever reference is passed.
    const int n = std::clamp(reference, 0, 3);
    const int l = LangueValide(LangueAppli);
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE,
                           "- " + ScopeState().NomFichierScope + " - " + std::string(PanelMeasTitle[n][l]));
    for (int i = 0; i < kNombreMesures; ++i)
        cvi::SetCtrlVal(panel, kMesLabel + i, std::string(Texte(*kLabels[i])));
}

int CreatePanelMeas()
{
    int* fen = ScopeState().FenPrinc;
    if (!fen)
        return 0;
    RAZ_ValMesures();
    MesuresAutoAffichees = 1;
    const int p = cvi::LoadPanel(0, kPanelMesures);
    if (p <= 0)
        return p;
    fen[kPanelMesures] = p;
    int top = 0, left = 0;
    MesuresParts().LirePosition(top, left);
    cvi::SetPanelPos(p, top, left);
    // The windows opened later (a capture and its control panel) leave it uncovered where the
    // screen has room.
    cvi::SetPanelAttribute(p, cvi::ATTR_KEEP_UNCOVERED, 1);
    ChangeLanguePanelMeas(p, data[VoieReference]);
    // Beside the trace window it measures, clear of the windows up (a capture and its export
    // among them, also when a recalled set-up builds the panel anew).
    const int trace = fen[kWinTrace] > 0 ? fen[kWinTrace] : fen[kWinTraceR];
    cvi::PlacePanelBesideShown(p, trace);
    cvi::DisplayPanel(p);
    MesuresAutomatiques(ScopeState().session, 1);
    return p;
}

int ClosePanelMeas()
{
    // Cleared first, so a block that arrives during the closing is stored but no longer sent on to
    // the panel.
    MesuresAutoAffichees = 0;
    int* fen = ScopeState().FenPrinc;
    const int p = fen ? fen[kPanelMesures] : 0;
    if (p > 0) {
        // The position has to be read while the panel still exists, before the discard below.
        int top = 0, left = 0;
        cvi::GetPanelAttribute(p, cvi::ATTR_TOP, top);
        cvi::GetPanelAttribute(p, cvi::ATTR_LEFT, left);
        MesuresParts().GarderPosition(top, left);
    }
    // Sent even when no panel is open, so the instrument stops sending in that case too.
    MesuresAutomatiques(ScopeState().session, 0);
    if (p > 0)
        cvi::DiscardPanel(p);
    if (fen)
        fen[kPanelMesures] = 0;
    return 0;
}

int ClosePanelMeasCallback(int panel, int event, void*, int eventData1, int)
{
    if (event == cvi::EVENT_CLOSE) {
        MesuresParts().DecocherMenus();
        // Clears one bit and keeps the others: 0x13 becomes 0x03.
        data[ModeCurseurs] = static_cast<std::uint16_t>(data[ModeCurseurs] & ~0x10);
        // Held to the end of this branch, which covers the stop command. ClosePanelMeas does not
        // take the link itself.
        DialComHold hold;
        ClosePanelMeas();
    } else if (event == cvi::EVENT_KEYPRESS && eventData1 == kToucheCtrlC) {
        cvi::ClipboardPutPanelImage(panel);
    }
    return 0;
}

void SelectionCouleurMesures(int reference)
{
    const int p = Panel();
    if (p <= 0)
        return;
    // A reference outside 0 to 3 gives colour 0, so the colour table is not read out of range.
    const int colour = reference >= 0 && reference <= 3 ? CouleurTrace[reference] : 0;
    for (int i = 0; i < kNombreMesures; ++i) {
        cvi::SetCtrlAttribute(p, kMesLabel + i, cvi::ATTR_TEXT_COLOR, colour);
        cvi::SetCtrlAttribute(p, kMesValeur + i, cvi::ATTR_TEXT_COLOR, colour);
    }
}

int MAJ_panelMeas()
{
    const int p = Panel();
    if (p <= 0)
        return 0;
    const BlocMesures& b = ValMesures();
    if (b.VoieRef != kPasDeReference && b.VoieRef <= 3) {
        int colour = -1;
        // The first label speaks for all the rows, because SelectionCouleurMesures colours them
        // together.
        cvi::GetCtrlAttribute(p, kMesLabel, cvi::ATTR_TEXT_COLOR, colour);
        // The remembered reference outlives the panel. After closing and opening again it can
        // still match while the new controls lack the channel's colour, so the actual colour is
        // compared as well.
        if (b.VoieRef != g_derniereReference || colour != CouleurTrace[b.VoieRef])
            SelectionCouleurMesures(b.VoieRef);
    }
    g_derniereReference = b.VoieRef;
    for (int i = 0; i < kNombreMesures; ++i)
        cvi::SetCtrlVal(p, kMesValeur + i, TexteAffiche(b.Textes[i]));  // ANSI texts ("2.50\xB5s")
    return 0;
}

void LectureMesuresAutomatiques(const std::uint8_t* block)
{
    BlocMesures& b = ValMesures();
    if (block) {
        // The high byte comes first: bytes 0 and 2 give reference 2.
        b.VoieRef = static_cast<std::uint16_t>(block[0] << 8 | block[1]);
        for (int i = 0; i < kNombreMesures; ++i) {
            // Each text stays within its field and ends there whatever came.
            const ChampMesure& c = ChampsMesures[i];
            // The field at offset 114, for example, gives 10 bytes and its last one, index 9, is
            // then set to zero. The longest field, 14 bytes, fits the 15-byte text.
            std::memcpy(b.Textes[i], block + c.offset, std::size_t(c.taille));
            b.Textes[i][c.taille - 1] = 0;
        }
        const std::uint16_t reference = data[VoieReference];
        // The set-up wins over the instrument: its reference is sent again, while the block just
        // received keeps the one it reported.
        if (b.VoieRef != reference)
            MesureReferenceChx(ScopeState().session, reference);  // the caller holds DialCom
        if (b.VoieRef > 3) {
            // The order matters: RAZ_ValMesures writes the set-up's reference, which the next line
            // replaces with "none".
            RAZ_ValMesures();
            b.VoieRef = kPasDeReference;
            return;
        }
    } else {
        RAZ_ValMesures();
        b.VoieRef = kPasDeReference;
    }
    // Also reached when no block came, so the panel then shows dashes instead of old values.
    if (MesuresAutoAffichees)
        MAJ_panelMeas();
}

void InstallMesures()
{
    cvi::RegisterPanelResource(kPanelMesures, Build);
    cvi::BindPanelCallback("ClosePanelMeasCallback", ClosePanelMeasCallback);
    // The panel is looked up on each call, since the reference can change while it is closed; the
    // title is then left for the next opening to set.
    ScopeParts().TitreMesures = [](int reference) {
        if (Panel() > 0)
            ChangeLanguePanelMeas(Panel(), reference);
    };
}

} // namespace ostrana
