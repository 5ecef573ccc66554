// The vertical-unit panel (panel 28): renames the measurement unit of a channel (at most 3
// characters). The Vertical menus of the three modes open it with CreatePanelEchelleVert and
// install it as a popup; OK sends the new unit (only when it differs) under DialCom and has
// the mode's control panel refresh that channel.
#pragma once
#include "platform/visa.h"

#include <functional>

namespace ostrana {

inline constexpr int kPanelEchelleVert = 28;
enum EchelleVertControl { kEchelleVertUnite = 2, kEchelleVertOK = 3, kEchelleVertCancel = 4 };
inline constexpr int kUniteMax = 3;

// The edited channel and its unit buffer (3 characters and a terminating zero).
struct EchelleVertEtat {
    int voie = 0;
    char unite[4] = {};
};
extern EchelleVertEtat EchelleVert;

// What the panel uses of the mode that opened it; the mode's menu fills it before it calls
// CreatePanelEchelleVert.
struct EchelleVertParts {
    ViSession session = 0;
    int* FenPrinc = nullptr;  // the panel's handle goes to entry 28
    // The unit buffer (4 bytes) of a channel that shows a math function: its math header's.
    std::function<char*(int channel)> UniteMath;
    // The mode's control panel after a changed unit: the channel's controls (and the
    // recorder's level controls).
    std::function<void(int channel)> RafraichirVoie;
    // Scope panel: the trigger-level control when the trigger source is a channel, after
    // every OK.
    std::function<void()> RafraichirNiveauTrigger;
    // The mode's cursors after OK.
    std::function<void()> AffichageCurseurs;
};
EchelleVertParts& EchelleVertHooks();
void ResetEchelleVert();

// Loads panel 28 for channel (0-3), relabelled, with the channel's current unit; returns its
// handle (negative on failure).
int CreatePanelEchelleVert(int channel);
// The title "CH<n>:Vertical unit", the label of the text box and the Cancel button, in the
// current language.
void ChangeLanguePanelScale_V(int panel, int channel);

int EchelleVerticale(int panel, int control, int event, void* data, int eventData1, int eventData2);
int OKEchelleVertCallback(int panel, int control, int event, void* data, int eventData1, int eventData2);
int CancelEchelleVertCallback(int panel, int control, int event, void* data, int eventData1, int eventData2);
int ClosePanelEchelleVertCallback(int panel, int event, void* data, int eventData1, int eventData2);

// Registers panel 28 and its callbacks. Idempotent.
void RegisterEchelleVert();

} // namespace ostrana
