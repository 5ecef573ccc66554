// The recorder's delayed-start panel (panel 30): a start date and time and an
// authorisation switch. OK programs the instrument (":ARM:SEQ7:DATE", ":ARM:SEQ7:TIME" and
// the source "TIM" when authorised, "AINT" otherwise) under DialCom and stores the start in
// `DepartDiffere` and `HeureDepartDiffere`. The recorder's Trigger menu and its delayed-start
// button open it with CreatePanelDelayStart and install it as a popup.
#pragma once
#include "platform/visa.h"

#include <ctime>
#include <functional>

namespace ostrana {

inline constexpr int kPanelDelayStart = 30;
enum DelayStartControl {
    kStartJour = 2, kStartMois, kStartAnnee, kStartHeure, kStartMinute, kStartSeconde,
    kStartAutorise, kStartOK, kStartCancel,
};

// Day, month, year, hour, minute, second and the authorisation flag.
struct StartEtat {
    int jour = 1, mois = 1, annee = 2000, heure = 0, minute = 0, seconde = 0, autorise = 0;
};
extern StartEtat Start;

struct DelayStartParts {
    ViSession session = 0;
    int* FenPrinc = nullptr;  // the panel's handle goes to entry 30
    // The PC's local time (tests give a fixed one); empty: the clock's.
    std::function<std::tm()> localTime;
    // The recorder panel's refresh after programming (MAJ_controleRecorder).
    std::function<void()> MAJ_controleRecorder;
};
DelayStartParts& DelayStartHooks();
void ResetDelayStart();

// Loads panel 30, relabelled, with the programmed start or else the PC's date and time.
int CreatePanelDelayStart();
void ChangeLanguePanelStart(int panel);
// Callback of every control of the panel (commit).
int DelayStart(int panel, int control, int event, void* data, int eventData1, int eventData2);
void RegisterDelayStart();

} // namespace ostrana
