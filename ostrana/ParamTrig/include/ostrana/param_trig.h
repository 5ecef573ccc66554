// The advanced trigger: the trigger-parameters panel (panel 24) with its six pages (edge,
// pulse, delay, count, TV, line) on a working copy `ParamTrig` of the trigger settings of
// `data`; the page controls edit the copy, OK and Apply send what differs from `data` (and
// store it there), Cancel forgets the copy. Also the time controls of the advanced trigger
// (counts of 10 ns shown in ns, µs, ms or s).
#pragma once
#include "ostrana/config_scope.h"
#include "platform/visa.h"

#include <cstdint>
#include <functional>

namespace ostrana {

// --- the working copy -------------------------------------------------------------------
struct ParamTrigVoie {
    std::int16_t Front = 0;         // 0 rising, 1 falling
    std::int16_t CouplageTrig = 0;  // 0 AC, 1 DC, 2 low-frequency reject, 3 high-frequency reject
    std::int16_t RejetBruit = 0;    // hysteresis: 0 off, else on
    std::int16_t Niveau = 0;        // level code, 1/22 division
    bool operator==(const ParamTrigVoie&) const = default;
};

struct ParamTrigRecord {
    ParamTrigVoie Voies[4];
    std::int16_t FrontSecteur = 0;
    std::uint16_t SourcePrincipale = 0;
    std::uint16_t SourceAuxiliaire = 0;
    std::int32_t Holdoff = 0;  // count of 10 ns, used as unsigned
    std::int16_t TypeImpulsion = 0;
    std::int32_t LargeurImpulsion = 0;
    std::int32_t Retard = 0;
    std::int32_t NbEvenements = 0;
    std::int16_t StandardTV = 0;  // 0 525 lines, 1 625 lines
    std::uint16_t LigneTV = 0;
    std::uint16_t TypeTrig = 0;   // trigger kind = page index
    bool operator==(const ParamTrigRecord&) const = default;
};

extern ParamTrigRecord ParamTrig;

// The trigger settings of a set-up record.
ParamTrigRecord CopieParamTrig(const ConfigScope& record);

// Trigger kinds (page order).
enum TriggerKind { kTrigEdge = 0, kTrigPulse, kTrigDelay, kTrigCount, kTrigTv, kTrigLine, kTrigKinds };

// Panel numbers: the frame and the pages in page order.
inline constexpr int kPanelParamTrig = 24;
inline constexpr int kPagesParamTrig[kTrigKinds] = {10, 27, 8, 3, 37, 17};

// Page handles in page order (0 while the panel is not loaded) and the tab control's id.
extern int TabOnglet[kTrigKinds];
extern int ParamTrigTabCtrl;

// Controls of the frame.
enum ParamTrigFrameCtrl { kFrameCanvas = 2, kFrameCancel, kFrameOK, kFrameApply };
// Controls of the pages: one id per role; a page holds only the roles it has.
enum ParamTrigPageCtrl {
    kPtDescription = 1,
    kPtHoldoff,                     // time control
    kPtRising, kPtFalling,          // slope buttons of the main source (line slope on Line)
    kPtSource,                      // + n, n = 0..3: main source buttons CH1..CH4
    kPtCoupling = kPtSource + 4,    // main coupling selector
    kPtLevel,                       // main level numeric
    kPtNoise,                       // main "Noise reject"
    kPtPulseType, kPtPulseWidth,    // Pulse
    kPtAuxRising, kPtAuxFalling,    // Delay and Count, auxiliary group
    kPtAuxSource,                   // + n
    kPtAuxCoupling = kPtAuxSource + 4,
    kPtAuxLevel,
    kPtAuxNoise,
    kPtDelay,                       // Delay: "Delay (dt)"
    kPtCount,                       // Count: "Number of events (N)"
    kPtTvStandard, kPtTvLine,       // TV
    kPtLabelHoldoff, kPtLabelSource, kPtLabelAuxSource, kPtLabelSlope, kPtLabelAuxSlope,
    kPtLabelPulse1, kPtLabelPulse2, kPtLabelDelay, kPtLabelCount, kPtLabelTvStandard, kPtLabelTvLine,
    kPtLabelLevel, kPtLabelAuxLevel,
};

// Tab-control attribute that every opening sets to 2.
inline constexpr int kTabAttrOpening = 3803;
// Where the panel opens, from the main window's top-left corner, in pixels.
inline constexpr int kParamTrigTopOffset = 281;
inline constexpr int kParamTrigLeftOffset = 36;

// Colour (0xRRGGBB) of a trigger source's controls; source 3 of a two-channel unit is the
// external input.
int CouleurSource(int source, int twoChannels);

// --- the level of a channel (the scope panel's conversions) ------------------------------
// The level conversions of the scope control panel (controle_scope.h) by default; tests put
// others in place. An empty member shows the bare code and sends with scale 1.
struct TriggerLevelServices {
    // Stores the code of a typed level; with send set also programs it (link lock held).
    std::function<int(double level, std::int16_t* code, std::uint16_t channel, int send)> MajTrigLevelVoie;
    // Sets up a level control for the channel: label, range, increment, value.
    std::function<int(int panel, int control, int code, int channel)> MajValTrigLevel;
    // The volts (or unit) per division of the channel as its level control shows it: the
    // external input of a two-channel unit, a memory trace's or a math function's own scale,
    // else the channel's sensitivity and probe.
    std::function<double(int channel)> EchelleVoie;
};
TriggerLevelServices& NiveauxTrigger();
// The scope panel's own conversions.
TriggerLevelServices NiveauxScope();

// The level in volts sent for a code on a channel: code × scale / 22, in single precision.
float NiveauEnVolts(int code, int channel);

// --- what the panel reaches outside -------------------------------------------------------
struct ParamTrigParts {
    std::function<void()> MAJ_controleScope;  // refreshes the scope control panel (by default its own)
    std::function<void()> ChangeTrig;         // tells the trace window to redraw its markers (ChangeTrig = 1)
    std::function<int()> Appareil2Voies;      // two-channel unit (default: the link's flag)
    std::function<ViSession()> Session;       // the command session (default: the link's)
    std::function<void(int page)> Rafraichi;  // told after each refresh of the pages
};
ParamTrigParts& ParamTrigHooks();
void ResetParamTrigHooks();

// --- time controls ------------------------------------------------------------------------
// Reads a time control in its unit, shows it again in the best unit, returns the count.
std::uint32_t AffichageEtCalculDuree(int panel, int control);
// Shows a count of 10 ns in ns, µs, ms or s with its range and increment.
int MajCtrlDuree(int panel, int control, std::uint32_t count, std::uint32_t minCount, std::uint32_t maxCount);

// --- the panel ----------------------------------------------------------------------------
// Registers the builders of panel 24 and its pages and the callbacks they name. Idempotent.
void RegisterParamTrigPanels();
// Takes the working copy from `data`, loads the panel the first time, places it; returns
// the frame's handle (the caller shows it as a popup).
int CreatePanelParamTrig();
// What the scope panel's advanced-trigger button does: CreatePanelParamTrig, then the
// frame as a modal popup (returns at once). Returns the frame's handle.
int OuvrirPanelParamTrig();
// Makes the scope panel's advanced-trigger button open this panel (ScopeParts().ParamTrigger)
// and registers the panels; the program calls it when it builds the scope mode.
void InstallParamTrig();
// Shows the page and refreshes every control of every page from ParamTrig.
void MAJ_ParamTrig(int frame, int page);
// The texts of the frame and its pages in the current language.
void ChangeLanguePanelParamTrig(int tabControl);

// Callbacks (bound by these names).
int ParamTrigPanelCallback(int panel, int event, void* data, int eventData1, int eventData2);
int ParametresTrigger(int panel, int control, int event, void* data, int eventData1, int eventData2);
int ParamTrigCallback(int panel, int control, int event, void* data, int eventData1, int eventData2);

// Send the main and the auxiliary source with their channel's settings (link lock held).
int ProgrammerSourcePrincipale(ParamTrigRecord* P);
int ProgrammerSourceAuxiliaire(ParamTrigRecord* P);
// The apply sequence of OK and Apply (takes the link lock).
void AppliquerParamTrig();

} // namespace ostrana
