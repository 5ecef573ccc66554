// The trigger-parameters panel: the frame with its tab control, the six pages built in code,
// opening, refreshing, page change, Cancel, and the page controls' edits of ParamTrig.
#include "ostrana/param_trig.h"

#include "ostrana/controle_scope.h"
#include "ostrana/trace_state.h"
#include "platform/cvi_format.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_tab.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace ostrana {

// Builds and runs the trigger-parameters panel around the working copy ParamTrig. Opening fills
// the copy from `data`, loads the frame and its pages if they are not there yet, then writes the
// copy into the pages. A commit on the showing page edits the copy, and a tab change sets
// TypeTrig, so the showing page and the trigger kind stay one value. OK and Apply pass the copy on
// to be sent; OK and Cancel discard the panel and zero its handles, so the next opening loads it
// again. Handles must therefore be read afresh from TabOnglet and Fen() and not kept across a
// discard.
ParamTrigRecord ParamTrig;
// Holds the same handles as the Fen() entries of the page numbers; loading and Discard write both,
// and they have to stay in step.
int TabOnglet[kTrigKinds] = {};
int ParamTrigTabCtrl = 0;

namespace {

const char* Txt(const char* const texts[5])
{
    const int l = ScopeState().LangueAppli;
    // A language outside 0 to 4 falls back to the first text, so 7 gives texts[0] and not a read
    // past the table.
    return texts[l >= 0 && l < 5 ? l : 0];
}

// The program's panel handles by panel number.
int* Fen() { return ScopeState().FenPrinc; }
constexpr int kPanelMainWindow = 4;

// Indexed by trigger kind, like kDescriptions below; the rows must follow the order of
// TriggerKind.
const char* const* const kTabTitles[kTrigKinds] = {PanelEdgeTitle, PanelPulseTitle, PanelDelayTitle,
                                                   PanelCountTitle, PanelTvTitle, PanelLineTitle};
const char* const* const kDescriptions[kTrigKinds] = {EdgeLabelDescription, PulseLabelDescription,
                                                      DelayLabelDescription, CountLabelDescription,
                                                      TvLabelDescription, LineLabelDescription};

constexpr int kCouleurs[4] = {0xFF0000, 0x00A000, 0x6464FF, 0xFF00FF};
constexpr int kCouleurExterne = 0xCC6600;

// Page sizes (pixels).
constexpr int kPageHeight = 300;
constexpr int kPageWidth = 600;

// These tests rely on the order of TriggerKind: edge, pulse, delay, count, TV, line. A kind
// inserted in the middle would change which pages count as having sources. TV has source buttons
// but no channel settings of its own to edit.
bool PageSource(int kind) { return kind >= kTrigEdge && kind <= kTrigTv; }     // main source buttons
bool PageCanal(int kind) { return kind >= kTrigEdge && kind <= kTrigCount; }   // coupling, level, noise
bool PageAux(int kind) { return kind == kTrigDelay || kind == kTrigCount; }

// A kind past the last page counts as edge, which keeps the index into TabOnglet within its six
// entries.
int KindShown() { return ParamTrig.TypeTrig < kTrigKinds ? int(ParamTrig.TypeTrig) : int(kTrigEdge); }
int Page() { return TabOnglet[KindShown()]; }
// Without a hook the unit counts as a four-channel one.
int TwoChannels() { return ParamTrigHooks().Appareil2Voies ? ParamTrigHooks().Appareil2Voies() : 0; }

// Page 0 means not loaded. Much of the code offers a role to every page and relies on this test to
// skip the pages that lack it.
bool Has(int page, int control) { return page > 0 && cvi::CtrlExists(page, control); }

void Set(int page, int control, const cvi::Value& v)
{
    if (Has(page, control))
        cvi::SetCtrlVal(page, control, v);
}

int IntVal(int page, int control)
{
    double v = 0;
    cvi::GetCtrlVal(page, control, v);
    // The value is read as a double and rounded: 524.9999 gives 525, where a plain cast would give
    // 524.
    return int(std::lround(v));
}

// --- building -------------------------------------------------------------------------
void Label(int p, int id, int top, int left, int width = 140)
{
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, id, "", top, left);
    cvi::SetCtrlAttribute(p, id, cvi::ATTR_WIDTH, width);
    cvi::SetCtrlAttribute(p, id, cvi::ATTR_HEIGHT, 18);
}

void Ctrl(int p, cvi::CtrlKind kind, int id, const std::string& label, int top, int left, int width = 70)
{
    cvi::NewCtrl(p, kind, id, label, top, left);
    cvi::SetCtrlAttribute(p, id, cvi::ATTR_WIDTH, width);
    cvi::SetCtrlAttribute(p, id, cvi::ATTR_HEIGHT, 22);
    // The callback is attached by name, so RegisterParamTrigPanels has to bind "ParametresTrigger"
    // for edits to arrive. Label attaches none, because texts are not edited.
    cvi::InstallCtrlCallback(p, id, "ParametresTrigger");
}

void Numeric(int p, int id, int top, int left, double lo, double hi, double step, int precision)
{
    Ctrl(p, cvi::CtrlKind::Numeric, id, "", top, left, 100);
    cvi::SetCtrlAttribute(p, id, cvi::ATTR_MIN_VALUE, lo);
    cvi::SetCtrlAttribute(p, id, cvi::ATTR_MAX_VALUE, hi);
    cvi::SetCtrlAttribute(p, id, cvi::ATTR_INCR_VALUE, step);
    cvi::SetCtrlAttribute(p, id, cvi::ATTR_PRECISION, precision);
}

void CouplingRing(int p, int id, int top, int left)
{
    Ctrl(p, cvi::CtrlKind::Ring, id, "", top, left, 110);
    static constexpr const char* kItems[4] = {"AC", "DC", "LF reject", "HF reject"};
    // Each item's value equals its position and is the coupling code kept in the record, so 2
    // selects "LF reject" without any translation.
    for (int i = 0; i < 4; ++i)
        cvi::InsertListItem(p, id, -1, kItems[i], cvi::Value(i));
}

// One source group: label, slope pair, four source buttons, coupling, level, noise reject.
void Group(int p, bool aux, bool channelValues, int top)
{
    const int rising = aux ? kPtAuxRising : kPtRising, falling = aux ? kPtAuxFalling : kPtFalling;
    const int source = aux ? kPtAuxSource : kPtSource;
    Label(p, aux ? kPtLabelAuxSource : kPtLabelSource, top, 10, 200);
    // The four ids must be consecutive, since the callback gets the channel back as control minus
    // source. The last button starts at 10 + 58 × 3 = 184 and ends at 238, just short of the slope
    // pair at 250.
    for (int n = 0; n < 4; ++n)
        Ctrl(p, cvi::CtrlKind::Toggle, source + n, "CH" + std::to_string(n + 1), top + 22, 10 + 58 * n, 54);
    Label(p, aux ? kPtLabelAuxSlope : kPtLabelSlope, top, 250, 80);
    Ctrl(p, cvi::CtrlKind::Toggle, rising, "Rising", top + 22, 250, 60);
    Ctrl(p, cvi::CtrlKind::Toggle, falling, "Falling", top + 22, 314, 60);
    if (!channelValues)
        return;
    CouplingRing(p, aux ? kPtAuxCoupling : kPtCoupling, top + 22, 380);
    Label(p, aux ? kPtLabelAuxLevel : kPtLabelLevel, top - 14, 495, 90);
    // The wide range only has to accept any level until the first refresh, when MajValTrigLevel
    // gives the control the range of its channel. If that service is empty, the bare code is shown
    // in this range.
    Numeric(p, aux ? kPtAuxLevel : kPtLevel, top + 22, 495, -1e9, 1e9, 1, 3);
    Ctrl(p, cvi::CtrlKind::Toggle, aux ? kPtAuxNoise : kPtNoise, "Noise reject", top + 50, 380, 110);
}

void BuildPage(int p, int kind)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, kPageHeight);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, kPageWidth);
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string(kTabTitles[kind][0]));
    cvi::InstallPanelCallback(p, "ParamTrigPanelCallback");
    Label(p, kPtDescription, 6, 10, 300);
    // The line trigger has no source channel, so its page gets only a slope pair, whose state is
    // kept in FrontSecteur.
    if (kind == kTrigLine) {
        Label(p, kPtLabelSlope, 40, 10, 80);
        Ctrl(p, cvi::CtrlKind::Toggle, kPtRising, "Rising", 62, 10, 60);
        Ctrl(p, cvi::CtrlKind::Toggle, kPtFalling, "Falling", 62, 74, 60);
    } else {
        Group(p, false, true, 48);
        if (kind == kTrigTv) {
            // The TV trigger's coupling, level and noise reject are fixed.
            for (int id : {int(kPtCoupling), int(kPtLevel), int(kPtNoise)})
                cvi::SetCtrlAttribute(p, id, cvi::ATTR_DIMMED, 1);
        }
    }
    if (PageAux(kind))
        Group(p, true, true, 140);
    // Time controls show their unit as their label, above them.
    const int row = 220, timeTop = row + 40;
    // The limits are in nanoseconds and match the counts that MAJ_ParamTrig passes later:
    // 10500000000 ns is 1050000000 counts of 10 ns, or 10.5 s. The lower ends differ by use: 10 ns
    // for a pulse, 20 ns for a delay and 40 ns for the holdoff, which are 1, 2 and 4 counts.
    switch (kind) {
    case kTrigPulse:
        Label(p, kPtLabelPulse1, 130, 10, 150);
        Ctrl(p, cvi::CtrlKind::Ring, kPtPulseType, "", 152, 10, 60);
        cvi::InsertListItem(p, kPtPulseType, -1, "<", cvi::Value(0));
        cvi::InsertListItem(p, kPtPulseType, -1, "=", cvi::Value(1));
        cvi::InsertListItem(p, kPtPulseType, -1, ">", cvi::Value(2));
        Label(p, kPtLabelPulse2, 130, 170, 80);
        Numeric(p, kPtPulseWidth, 170, 170, 10, 10500000000.0, 10, 0);
        break;
    case kTrigDelay:
        Label(p, kPtLabelDelay, row, 250, 120);
        Numeric(p, kPtDelay, timeTop, 250, 20, 10500000000.0, 10, 0);
        break;
    case kTrigCount:
        Label(p, kPtLabelCount, row, 250, 160);
        Numeric(p, kPtCount, row + 22, 250, 1, 16384, 1, 0);
        break;
    case kTrigTv:
        Label(p, kPtLabelTvStandard, 130, 10, 100);
        // The ring is left empty here because its items contain a translated word;
        // ChangeLanguagePanelParamTrig fills it before any value is set.
        Ctrl(p, cvi::CtrlKind::Ring, kPtTvStandard, "", 152, 10, 110);
        Label(p, kPtLabelTvLine, 130, 140, 100);
        Numeric(p, kPtTvLine, 152, 140, 1, 625, 1, 0);
        break;
    default:
        break;
    }
    Label(p, kPtLabelHoldoff, row, 10, 100);
    // Every page gets a holdoff control, which lets MAJ_ParamTrig put the focus there whatever the
    // kind.
    Numeric(p, kPtHoldoff, timeTop, 10, 40, 10500000000.0, 10, 0);
}

void BuildFrame(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string(PanelParamTrigTitle[0]));
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 10 + cvi::kTabStripHeight + kPageHeight + 50);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, kPageWidth + 20);
    // The canvas only reserves the strip's place and size; CreatePanelParamTrig turns it into the
    // tab control.
    cvi::NewCtrl(p, cvi::CtrlKind::Custom, kFrameCanvas, "", 10, 10);
    cvi::SetCtrlAttribute(p, kFrameCanvas, cvi::ATTR_WIDTH, kPageWidth);
    cvi::SetCtrlAttribute(p, kFrameCanvas, cvi::ATTR_HEIGHT, cvi::kTabStripHeight);
    const int top = 10 + cvi::kTabStripHeight + kPageHeight + 12;
    const int buttons[3] = {kFrameCancel, kFrameOK, kFrameApply};
    const char* texts[3] = {"__Cancel", "OK", "Apply"};
    for (int i = 0; i < 3; ++i) {
        // The buttons start at 310, 410 and 510, so the last one, 90 wide, ends at 600.
        cvi::NewCtrl(p, cvi::CtrlKind::Command, buttons[i], texts[i], top, kPageWidth - 290 + 100 * i);
        cvi::SetCtrlAttribute(p, buttons[i], cvi::ATTR_WIDTH, 90);
        cvi::SetCtrlAttribute(p, buttons[i], cvi::ATTR_HEIGHT, 26);
        cvi::InstallCtrlCallback(p, buttons[i], "ParamTrigCallback");
    }
}

// --- showing --------------------------------------------------------------------------
// Colours a group with its source's colour.
void Colour(int page, bool aux, int source)
{
    const int colour = CouleurSource(source, TwoChannels());
    auto label = [&](int id) { if (Has(page, id)) cvi::SetCtrlAttribute(page, id, cvi::ATTR_LABEL_COLOR, colour); };
    auto text = [&](int id) { if (Has(page, id)) cvi::SetCtrlAttribute(page, id, cvi::ATTR_TEXT_COLOR, colour); };
    // The slope buttons and the noise reject are buttons: their label is their text.
    for (int id : {aux ? kPtAuxRising : kPtRising, aux ? kPtAuxFalling : kPtFalling, aux ? kPtAuxNoise : kPtNoise}) {
        label(id);
        text(id);
    }
    text(aux ? kPtAuxCoupling : kPtCoupling);
    label(aux ? kPtAuxLevel : kPtLevel);
    text(aux ? kPtAuxLevel : kPtLevel);
}

void Slope(int page, bool aux, int front)
{
    // The two buttons work as a pair, and a slope other than 0 or 1 releases both.
    Set(page, aux ? kPtAuxRising : kPtRising, front == 0 ? 1 : 0);
    Set(page, aux ? kPtAuxFalling : kPtFalling, front == 1 ? 1 : 0);
}

void Level(int page, int control, int code, int channel)
{
    if (!Has(page, control))
        return;
    if (NiveauxTrigger().MajValTrigLevel)
        NiveauxTrigger().MajValTrigLevel(page, control, code, channel);
    else
        cvi::SetCtrlVal(page, control, cvi::Value(code));
}

// Loads a channel's record into a group (step 4 of the source buttons and of the refresh).
void LoadGroup(int page, bool aux, int channel, bool channelValues)
{
    // A source above 3 has no record in Voies, so the group keeps what it shows.
    if (channel < 0 || channel > 3)
        return;
    const ParamTrigVoie& v = ParamTrig.Voies[channel];
    Slope(page, aux, v.Front);
    if (!channelValues)
        return;
    Set(page, aux ? kPtAuxCoupling : kPtCoupling, v.CouplageTrig);
    Level(page, aux ? kPtAuxLevel : kPtLevel, v.Niveau, channel);
    Set(page, aux ? kPtAuxNoise : kPtNoise, v.RejetBruit != 0 ? 1 : 0);
}

void SourceButtons(int page, bool aux, int source)
{
    // A source above 3 matches no button and leaves all four released.
    for (int n = 0; n < 4; ++n)
        Set(page, (aux ? kPtAuxSource : kPtSource) + n, n == source ? 1 : 0);
}

// The source-button action of a group.
void SourceAction(int page, int kind, bool aux, int n)
{
    std::uint16_t& field = aux ? ParamTrig.SourceAuxiliaire : ParamTrig.SourcePrincipale;
    // The old source is limited to 3 so that its button id stays inside the group. Releasing comes
    // before pressing on purpose: when the button of the current source is clicked again, it is
    // set to 0 and then to 1, and stays pressed.
    const int p = field > 3 ? 3 : field;
    const int base = aux ? kPtAuxSource : kPtSource;
    Set(page, base + p, 0);
    Set(page, base + n, 1);
    field = std::uint16_t(n);
    Colour(page, aux, n);
    // On the TV page only the slope follows the new channel; coupling, level and noise reject keep
    // their fixed values there.
    LoadGroup(page, aux, n, aux || PageCanal(kind));
}

void TwoChannelButtons(int page, bool aux)
{
    const int base = aux ? kPtAuxSource : kPtSource;
    const int two = TwoChannels();
    // On a two-channel unit the third button is hidden and the fourth stands for the external
    // input, still as source 3. Both cases write every attribute, so a panel that stays loaded is
    // right again if the flag changes between openings.
    cvi::SetCtrlAttribute(page, base + 2, cvi::ATTR_VISIBLE, two ? 0 : 1);
    cvi::SetCtrlAttribute(page, base + 3, cvi::ATTR_LABEL_TEXT, std::string(two ? "E" : "CH4"));
    cvi::SetCtrlAttribute(page, base + 3, cvi::ATTR_TEXT_COLOR, two ? kCouleurExterne : 0);
    cvi::SetCtrlAttribute(page, base + 3, cvi::ATTR_LABEL_COLOR, two ? kCouleurExterne : 0);
}

void Discard()
{
    // The handles are zeroed even when no frame was open. Left in place, they could name a panel
    // that no longer exists; with 0, Has turns accesses away and the next opening loads everything
    // again. The working copy is not cleared, since opening overwrites it.
    if (Fen()[kPanelParamTrig])
        cvi::DiscardPanel(Fen()[kPanelParamTrig]);
    Fen()[kPanelParamTrig] = 0;
    for (int i = 0; i < kTrigKinds; ++i) {
        TabOnglet[i] = 0;
        Fen()[kPagesParamTrig[i]] = 0;
    }
}

ParamTrigParts DefaultParts()
{
    // Each function reads the shared state when it is called, so a later change of session or unit
    // type is seen. Rafraichi stays empty, which is why its caller tests it first.
    ParamTrigParts parts;
    parts.MAJ_controleScope = [] { MAJ_controleScope(); };
    parts.ChangeTrig = [] { ChangeTrig = 1; };
    parts.Appareil2Voies = [] { return ScopeState().Appareil2Voies; };
    parts.Session = [] { return ScopeState().session; };
    return parts;
}

} // namespace

ParamTrigParts& ParamTrigHooks()
{
    // Built at first use, so it is ready even if another static object's initialisation asks for
    // it. The reference lets a caller replace a single member.
    static ParamTrigParts parts = DefaultParts();
    return parts;
}

void ResetParamTrigHooks() { ParamTrigHooks() = DefaultParts(); }

TriggerLevelServices NiveauxScope()
{
    TriggerLevelServices s;
    s.MajTrigLevelVoie = MajTrigLevelVoie;
    s.MajValTrigLevel = MajValTrigLevel;
    s.EchelleVoie = EchelleTrigVoie;
    return s;
}

TriggerLevelServices& NiveauxTrigger()
{
    static TriggerLevelServices services = NiveauxScope();
    return services;
}

void InstallParamTrig()
{
    RegisterParamTrigPanels();
    ScopeParts().ParamTrigger = [] { OuvrirPanelParamTrig(); };
}

int CouleurSource(int source, int twoChannels)
{
    // The external input is tested first because source 3 is also the fourth channel. Other values
    // are limited to the table: 7 takes the colour of channel 3.
    if (source == 3 && twoChannels)
        return kCouleurExterne;
    return kCouleurs[std::clamp(source, 0, 3)];
}

ParamTrigRecord CopieParamTrig(const ConfigScope& d)
{
    // A setting added to ParamTrigRecord has to be copied here too, or the panel would open with
    // its default and not the value in `data`.
    ParamTrigRecord p;
    for (int c = 0; c < 4; ++c) {
        p.Voies[c].Front = d[PenteTrigger[c]];
        p.Voies[c].CouplageTrig = d[CouplageTrigger[c]];
        p.Voies[c].RejetBruit = d[RejetBruit[c]];
        p.Voies[c].Niveau = d[NiveauTrigger[c]];
    }
    p.FrontSecteur = d[PenteSecteur];
    p.SourcePrincipale = d[SourceTrigger];
    p.SourceAuxiliaire = d[SourceAuxiliaire];
    p.Holdoff = d[Holdoff];
    p.TypeImpulsion = std::int16_t(d[TypeImpulsion]);
    p.LargeurImpulsion = d[LargeurImpulsion];
    p.Retard = d[Retard];
    p.NbEvenements = d[NbEvenements];
    p.StandardTV = std::int16_t(d[StandardTV]);
    p.LigneTV = d[LigneTV];
    p.TypeTrig = d[TypeTrigger];
    return p;
}

void RegisterParamTrigPanels()
{
    cvi::RegisterPanelResource(kPanelParamTrig, BuildFrame);
    // Each builder captures its kind by value, because it runs later, when the panel is loaded and
    // the loop variable is gone.
    for (int kind = 0; kind < kTrigKinds; ++kind)
        cvi::RegisterPanelResource(kPagesParamTrig[kind], [kind](int p) { BuildPage(p, kind); });
    cvi::BindPanelCallback("ParamTrigPanelCallback", ParamTrigPanelCallback);
    cvi::BindCtrlCallback("ParametresTrigger", ParametresTrigger);
    cvi::BindCtrlCallback("ParamTrigCallback", ParamTrigCallback);
}

void ChangeLanguePanelParamTrig(int tabControl)
{
    const int frame = Fen()[kPanelParamTrig];
    char title[600];
    cvi::Fmt(title, "- %s - %s", ScopeState().NomFichierScope.c_str(), Txt(PanelParamTrigTitle));
    cvi::SetPanelAttribute(frame, cvi::ATTR_TITLE, std::string(title));
    cvi::SetCtrlAttribute(frame, kFrameCancel, cvi::ATTR_LABEL_TEXT, std::string(Txt(BoutonAnnuler)));
    cvi::SetCtrlAttribute(frame, kFrameApply, cvi::ATTR_LABEL_TEXT, std::string(Txt(BoutonAppliquer)));
    // The pages come back in tab order, which is taken as the order of TriggerKind; the position
    // alone decides which texts a page receives.
    std::vector<int> pages = cvi::TabPages(frame, tabControl);
    for (std::size_t i = 0; i < pages.size() && i < std::size_t(kTrigKinds); ++i) {
        const int p = pages[i];
        const int kind = int(i);
        cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string(Txt(kTabTitles[kind])));
        Set(p, kPtDescription, Txt(kDescriptions[kind]));
        Set(p, kPtLabelHoldoff, Txt(EdgeLabelHoldoff));
        // Pulse and TV have their own wording for the slope; the other kinds, line included, share
        // the edge page's text.
        const char* const* slope = kind == kTrigPulse ? PulseLabelFrontPrincipale
            : kind == kTrigTv                         ? TvLabelFrontPrincipale
                                                      : EdgeLabelFrontPrincipale;
        Set(p, kPtLabelSlope, Txt(slope));
        Set(p, kPtLabelAuxSlope, Txt(EdgeLabelFrontPrincipale));
        Set(p, kPtLabelSource, Txt(EdgeLabelSrcPrincipale));
        Set(p, kPtLabelAuxSource, Txt(EdgeLabelSrcAuxiliaire));
        for (int id : {int(kPtCoupling), int(kPtAuxCoupling)})
            if (Has(p, id))
                cvi::SetCtrlAttribute(p, id, cvi::ATTR_LABEL_TEXT, std::string(Txt(EdgeLabelCouplagePrincipale)));
        for (int id : {int(kPtNoise), int(kPtAuxNoise)})
            if (Has(p, id))
                cvi::SetCtrlAttribute(p, id, cvi::ATTR_LABEL_TEXT, std::string(Txt(EdgeLabelRejetBruit)));
        Set(p, kPtLabelLevel, Txt(EdgeLabelLevelPrincipale));
        Set(p, kPtLabelAuxLevel, Txt(EdgeLabelLevelPrincipale));
        Set(p, kPtLabelPulse1, Txt(PulseLabelPulse1));
        Set(p, kPtLabelPulse2, Txt(PulseLabelPulse2));
        Set(p, kPtLabelDelay, Txt(DelayLabelRetard));
        Set(p, kPtLabelCount, Txt(CountLabelNbEvt));
        Set(p, kPtLabelTvStandard, Txt(TvLabelStandard));
        Set(p, kPtLabelTvLine, Txt(TvLabelLigne));
        if (Has(p, kPtTvStandard)) {
            // This function runs at every opening, so the list is emptied first; otherwise a panel
            // that stayed loaded would show both standards twice. The values 0 and 1 are those of
            // StandardTV, and the selection is set afterwards by MAJ_ParamTrig.
            cvi::ClearListCtrl(p, kPtTvStandard);
            char item[100];
            cvi::Fmt(item, "525 %s", Txt(TvLignes));
            cvi::InsertListItem(p, kPtTvStandard, -1, item, cvi::Value(0));
            cvi::Fmt(item, "625 %s", Txt(TvLignes));
            cvi::InsertListItem(p, kPtTvStandard, -1, item, cvi::Value(1));
        }
    }
}

void MAJ_ParamTrig(int frame, int page)
{
    cvi::EasyTab_SetAttribute(frame, ParamTrigTabCtrl, cvi::EASYTAB_ATTR_ACTIVE_PANEL, page);
    // The focus goes to the page of TypeTrig, not to the page argument, so a caller has to set
    // TypeTrig before calling.
    cvi::SetActiveCtrl(Page(), kPtHoldoff);
    const int M = ParamTrig.SourcePrincipale;
    for (int kind = 0; kind < kTrigKinds; ++kind) {
        const int p = TabOnglet[kind];
        if (PageSource(kind)) {
            SourceButtons(p, false, M);
            Colour(p, false, M);
            LoadGroup(p, false, M, PageCanal(kind));
            // These values are only shown: DC coupling, level 0 and no noise reject. The channel's
            // record is untouched, so its own settings are still there on the edge, pulse, delay
            // and count pages.
            if (kind == kTrigTv) {
                Set(p, kPtCoupling, 1);
                Set(p, kPtLevel, 0.0);
                Set(p, kPtNoise, 0);
            }
        }
        // The count is stored signed but used as unsigned, hence the cast. A holdoff of 250 is
        // 2500 ns and is shown as 2.5 µs, with the limits converted to the same unit.
        MajCtrlDuree(p, kPtHoldoff, std::uint32_t(ParamTrig.Holdoff), 4, 1050000000);
        if (PageAux(kind)) {
            const int A = ParamTrig.SourceAuxiliaire;
            SourceButtons(p, true, A);
            Colour(p, true, A);
            LoadGroup(p, true, A, true);
        }
    }
    const int pulse = TabOnglet[kTrigPulse];
    Set(pulse, kPtPulseType, ParamTrig.TypeImpulsion);
    MajCtrlDuree(pulse, kPtPulseWidth, std::uint32_t(ParamTrig.LargeurImpulsion), 1, 1050000000);
    MajCtrlDuree(TabOnglet[kTrigDelay], kPtDelay, std::uint32_t(ParamTrig.Retard), 2, 1050000000);
    Set(TabOnglet[kTrigCount], kPtCount, ParamTrig.NbEvenements);
    // Any standard other than 0 selects the 625-line item, because the ring has only the values 0
    // and 1.
    Set(TabOnglet[kTrigTv], kPtTvStandard, ParamTrig.StandardTV != 0 ? 1 : 0);
    Set(TabOnglet[kTrigTv], kPtTvLine, ParamTrig.LigneTV);
    Slope(TabOnglet[kTrigLine], false, ParamTrig.FrontSecteur);
    if (ParamTrigHooks().Rafraichi)
        ParamTrigHooks().Rafraichi(page);
}

int CreatePanelParamTrig()
{
    // Each opening starts again from `data`, so edits that were never applied are dropped even if
    // the panel was still loaded.
    ParamTrig = CopieParamTrig(data);
    // A kind outside the six pages opens on the edge page (the showing page is the kind).
    if (ParamTrig.TypeTrig >= kTrigKinds)
        ParamTrig.TypeTrig = kTrigEdge;
    // The handle alone is not enough: the panel may have gone while its number stayed in the
    // table, and it is then loaded again.
    if (!Fen()[kPanelParamTrig] || !cvi::PanelExists(Fen()[kPanelParamTrig])) {
        RegisterParamTrigPanels();
        const int frame = cvi::LoadPanel(0, kPanelParamTrig);
        // A failed load returns its negative code before any handle is stored, so the next opening
        // tries again.
        if (frame < 0)
            return frame;
        Fen()[kPanelParamTrig] = frame;
        ParamTrigTabCtrl = cvi::EasyTab_ConvertFromCanvas(frame, kFrameCanvas);
        std::vector<int> pages;
        cvi::EasyTab_LoadPanels(frame, ParamTrigTabCtrl, 1,
                                std::vector<int>(std::begin(kPagesParamTrig), std::end(kPagesParamTrig)), pages);
        for (int i = 0; i < kTrigKinds; ++i) {
            // If fewer than six pages were loaded, the remaining kinds get handle 0, which the
            // rest of the code reads as not loaded.
            TabOnglet[i] = i < int(pages.size()) ? pages[std::size_t(i)] : 0;
            Fen()[kPagesParamTrig[i]] = TabOnglet[i];
        }
    }
    const int frame = Fen()[kPanelParamTrig];
    // The texts come before the refresh because this call also fills the TV standard ring; a value
    // set earlier would find an empty list.
    ChangeLanguePanelParamTrig(ParamTrigTabCtrl);
    cvi::EasyTab_SetAttribute(frame, ParamTrigTabCtrl, kTabAttrOpening, 2);
    for (int kind = 0; kind < kTrigKinds; ++kind) {
        if (PageSource(kind))
            TwoChannelButtons(TabOnglet[kind], false);
        if (PageAux(kind))
            TwoChannelButtons(TabOnglet[kind], true);
    }
    MAJ_ParamTrig(frame, Page());
    cvi::EasyTab_SetAttribute(frame, ParamTrigTabCtrl, cvi::EASYTAB_ATTR_ACTIVE_PANEL, Page());

    int mainTop = 0, mainLeft = 0, height = 0, width = 0;
    if (Fen()[kPanelMainWindow]) {
        cvi::GetPanelAttribute(Fen()[kPanelMainWindow], cvi::ATTR_TOP, mainTop);
        cvi::GetPanelAttribute(Fen()[kPanelMainWindow], cvi::ATTR_LEFT, mainLeft);
    }
    // A main window that is minimised or partly off the screen can have negative coordinates; they
    // count as 0 so that the panel does not follow it out of view.
    mainTop = std::max(mainTop, 0);
    mainLeft = std::max(mainLeft, 0);
    cvi::GetPanelAttribute(frame, cvi::ATTR_HEIGHT, height);
    cvi::GetPanelAttribute(frame, cvi::ATTR_WIDTH, width);
    int HautMonitor = 0, LargMonitor = 0;
    cvi::GetMonitorSize(frame, HautMonitor, LargMonitor);
    int top = mainTop + kParamTrigTopOffset;
    // Moves the panel up just enough to end at the monitor's lower edge. With the main window at
    // 500, a height of 420 and a monitor of 1080, 781 + 420 is 1201, so top becomes 660. The left
    // side is handled in the same way.
    if (top + height > HautMonitor)
        top = HautMonitor - height;
    int left = mainLeft + kParamTrigLeftOffset;
    if (left + width > LargMonitor)
        left = LargMonitor - width;
    cvi::SetPanelPos(frame, top, left);
    return frame;
}

int OuvrirPanelParamTrig()
{
    const int frame = CreatePanelParamTrig();
    // A failed load is returned to the caller without showing anything.
    if (frame > 0) {
        cvi::PlacePanelBesideShown(frame);
        cvi::InstallPopup(frame);
    }
    return frame;
}

int ParamTrigPanelCallback(int, int event, void*, int, int)
{
    if (event != cvi::EVENT_TAB_CHANGED)
        return 0;
    const int frame = Fen()[kPanelParamTrig];
    int active = 0;
    if (cvi::EasyTab_GetAttribute(frame, ParamTrigTabCtrl, cvi::EASYTAB_ATTR_ACTIVE_PANEL, active) < 0)
        return 0;
    // Stops a second refresh when the active page already matches the copy, as it does when the
    // program chose the page itself.
    if (active == Page())
        return 0;
    for (int i = 0; i < kTrigKinds; ++i) {
        if (TabOnglet[i] == active) {
            // The kind is stored before the refresh, because MAJ_ParamTrig finds the page to focus
            // through it. A handle that belongs to no page leaves the kind as it was.
            ParamTrig.TypeTrig = std::uint16_t(i);
            MAJ_ParamTrig(frame, TabOnglet[i]);
            break;
        }
    }
    return 0;
}

int ParametresTrigger(int, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    const int kind = KindShown();
    const int page = TabOnglet[kind];
    if (!Has(page, control))
        return 0;
    const int M = ParamTrig.SourcePrincipale, A = ParamTrig.SourceAuxiliaire;
    const bool same = PageAux(kind) && A == M;
    const bool mOk = M <= 3, aOk = A <= 3;

    if (control == kPtHoldoff) {
        ParamTrig.Holdoff = std::int32_t(AffichageEtCalculDuree(page, control));
        return 0;
    }
    if (kind == kTrigLine) {
        if (control == kPtRising || control == kPtFalling) {
            ParamTrig.FrontSecteur = control == kPtFalling ? 1 : 0;
            Slope(page, false, ParamTrig.FrontSecteur);
        }
        return 0;
    }
    if (control >= kPtSource && control < kPtSource + 4) {
        SourceAction(page, kind, false, control - kPtSource);
        return 0;
    }
    if (control >= kPtAuxSource && control < kPtAuxSource + 4) {
        SourceAction(page, kind, true, control - kPtAuxSource);
        return 0;
    }
    switch (control) {
    case kPtRising:
    case kPtFalling: {
        const int front = control == kPtFalling ? 1 : 0;
        Slope(page, false, front);
        if (same)
            Slope(page, true, front);
        if (mOk)
            ParamTrig.Voies[M].Front = std::int16_t(front);
        break;
    }
    case kPtAuxRising:
    case kPtAuxFalling: {
        const int front = control == kPtAuxFalling ? 1 : 0;
        Slope(page, true, front);
        if (same)
            Slope(page, false, front);
        if (aOk)
            ParamTrig.Voies[A].Front = std::int16_t(front);
        break;
    }
    case kPtCoupling:
    case kPtAuxCoupling: {
        if (!PageCanal(kind))
            break;
        const bool aux = control == kPtAuxCoupling;
        const int v = IntVal(page, control);
        if (same)
            Set(page, aux ? kPtCoupling : kPtAuxCoupling, v);
        if (aux ? aOk : mOk)
            ParamTrig.Voies[aux ? A : M].CouplageTrig = std::int16_t(v);
        break;
    }
    case kPtLevel:
    case kPtAuxLevel: {
        if (!PageCanal(kind))
            break;
        const bool aux = control == kPtAuxLevel;
        const int c = aux ? A : M;
        if (!(aux ? aOk : mOk))
            break;
        double typed = 0;
        cvi::GetCtrlVal(page, control, typed);
        std::int16_t& code = ParamTrig.Voies[c].Niveau;
        if (NiveauxTrigger().MajTrigLevelVoie)
            NiveauxTrigger().MajTrigLevelVoie(typed, &code, std::uint16_t(c), 0);
        else
            code = std::int16_t(std::lround(typed));
        Level(page, control, code, c);  // the level held
        if (same)
            Level(page, aux ? kPtLevel : kPtAuxLevel, ParamTrig.Voies[M].Niveau, M);
        break;
    }
    case kPtNoise:
    case kPtAuxNoise: {
        if (!PageCanal(kind))
            break;
        const bool aux = control == kPtAuxNoise;
        const int v = IntVal(page, control);
        if (same)
            Set(page, aux ? kPtNoise : kPtAuxNoise, v);
        if (aux ? aOk : mOk)
            ParamTrig.Voies[aux ? A : M].RejetBruit = std::int16_t(v);
        break;
    }
    case kPtPulseType:
        ParamTrig.TypeImpulsion = std::int16_t(IntVal(page, control));
        break;
    case kPtPulseWidth:
        ParamTrig.LargeurImpulsion = std::int32_t(AffichageEtCalculDuree(page, control));
        break;
    case kPtDelay:
        ParamTrig.Retard = std::int32_t(AffichageEtCalculDuree(page, control));
        break;
    case kPtCount:
        ParamTrig.NbEvenements = IntVal(page, control);
        break;
    case kPtTvStandard:
        ParamTrig.StandardTV = std::int16_t(IntVal(page, control));
        if (ParamTrig.StandardTV == 0 && ParamTrig.LigneTV > 525) {
            ParamTrig.LigneTV = 525;
            Set(page, kPtTvLine, 525);
        }
        break;
    case kPtTvLine: {
        std::uint16_t v = std::uint16_t(IntVal(page, control));
        if (ParamTrig.StandardTV == 0 && v > 525)
            v = 525;
        ParamTrig.LigneTV = v;
        Set(page, kPtTvLine, v);
        break;
    }
    default:
        break;
    }
    return 0;
}

int ParamTrigCallback(int, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    if (control == kFrameCancel) {
        Discard();
        return 0;
    }
    if (control == kFrameOK || control == kFrameApply) {
        // The copy is sent before OK discards the panel. Apply leaves the panel open on the same
        // copy, so editing can go on from there.
        AppliquerParamTrig();
        if (control == kFrameOK)
            Discard();
    }
    return 0;
}

} // namespace ostrana
