// The tools of the scope trace window (panel 32): the channel markers that a person drags to
// move a channel, the trigger marker (graph cursor 1 with its marker and label) dragged to set
// the trigger level and delay, the two measurement cursors with the phase cursor and their
// read-outs, the instrument-side horizontal zoom with its remembered zoom and scroll bar, and
// the four reference traces.
//
// Threads: the functions named "refresh thread" are also the live display's window
// operations (ScopeWindows): they run with TraceModelMutex() held by their caller and never
// wait for DialCom. The callbacks and the UI-thread functions take DialCom first where they
// send and the model lock after it, never the other way round; nothing waits for DialCom or
// calls a control's callback while the model lock is held.
#pragma once
#include "ostrana/trace_window.h"

#include <string>

namespace ostrana {

// --- refresh thread (TraceModelMutex held) -----------------------------------------------
// Places or hides the four channel markers from `PosVoie` and `MasqueVoies`.
void AfficheRepereImpl();
// Places the trigger marker, its label, graph cursor 1 and the trigger-position marker.
void PositionTriggerImpl();
// The cursor read-outs (X, dX, 1/dX, the channels' Y and dY, the phase).
void ValeurCurseursImpl();
// Takes the snapshot of a reference that is switched on and empty; labels and shows them.
void AffichageReferenceImpl();

// --- user-interface thread (they take the model lock) ------------------------------------
void AfficheRepere();
// (PositionTrigger is also a field of the set-up database, hence the longer name.)
void PositionTriggerFenetre();
void ValeurCurseurs();
void AffichageReference();
// Lays out the cursors and read-outs from the cursor option word, then the markers, and
// sends the cursor positions (the caller holds DialCom when a refresh task may run).
void AffichageCurseurs();
// Leaves the horizontal zoom (the caller holds DialCom: it sends).
void AffichageZoomOff();
// The x positions of the two measurement cursors (0 when they are not shown).
void PositionsCurseurs(double& x1, double& x2);

// Callbacks of panel 32, bound by name by RegisterScopeTools.
// Graph 43: a cursor dragged (event 2) or released (event 1).
int Reglage(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Channel markers 48-51: dropped (event 21, the new top in eventData1).
int RefVoie(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Zoom 47 (eventData1 1: forced entry for the five fastest time bases), zoom in 45, zoom out
// 44, zoom off 46, the trigger lock buttons 56 and 58; commit only. Takes DialCom itself.
int ControleTrace(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The zoom scroll bar (event 6).
int ScrollBarCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Binds the callbacks above by name (RegisterPanelTrace calls it).
void RegisterScopeTools();

// --- state kept between calls (tests read it) --------------------------------------------
// Last places of the measurement cursors, (x1, y1, x2, y2).
extern double PosCurseurs[4];
struct ZoomTraceState {
    double FacteurZoomMax = 100;      // the largest factor, set on every entry
    double FacteurZoomCourant = 100;  // the factor in force (the scroll bar's)
    int IndexBdtZoom = 5;             // time-base index of the zoomed display
};
extern ZoomTraceState ZoomTrace;
// Back to the start values (tests).
void ResetScopeTools();

// The zoom start that keeps 500 x f samples inside the 50000 of the acquisition: s clamped
// to 0 .. 50000 - 500 x f, then truncated.
int BorneDebutZoom(double s, double f);
// The displayed time base of a zoom factor: the smallest index whose s/div is not below
// f x TbaseRange[reference] / 100 (34 at most).
int IndexBdtAffiche(double f, int reference);
// The automatic phase between row a and row b of 500 points: the text ("%f[p1]" and a
// degree sign, or "----") and the x of the phase cursor (or xDefault).
struct PhaseAuto {
    std::string texte;
    int x = 0;
};
PhaseAuto MesurePhase(const std::int32_t* a, const std::int32_t* b, int xDefault);

} // namespace ostrana
