// The recorder's fault list (list 70 of the recorder window, with its header 69 and its step
// buttons 71 and 72): `Defaut` holds the fault times taken into the list and their row
// texts; MAJListeDefaut rebuilds it from the live recording or from a recalled one;
// AffichDefaut switches between the ten-fault view and the single-fault view and zooms the
// instrument's display onto them; EffacerDefauts goes back to the first ten faults.
//
// Threads: MAJListeDefaut runs on either thread and EffacerDefauts on the user-interface
// thread; their callers hold DialCom, so the record and the view state are never changed by
// two threads at once. On the refresh thread (which holds TraceModelMutex() around it)
// MAJListeDefaut leaves the window's layout to the user-interface thread, as a queued call;
// the other callers hold DialCom but not TraceModelMutex().
// AffichDefaut runs on the user-interface thread and takes DialCom only around its zoom
// command, sent on the trace environment's link.
#pragma once
#include "ostrana/trace_r.h"

#include <cstdint>
#include <string>

namespace ostrana {

inline constexpr int kNbDefautsMax = kMaxDefauts;
inline constexpr int kTexteDefautSize = 70;
// The list item that goes back to the ten-fault view.
inline constexpr int kItemDixDefauts = 100;
// Samples of one fault capture on the instrument.
inline constexpr int kEchantillonsDefaut = 500;
inline constexpr float kZoomDixDefauts = 10.0f;
inline constexpr float kZoomUnDefaut = 1.0f;

// Controls of the recorder window (panel 35) that belong to the fault list.
enum DefautControl {
    kDefautLabelFirst = 59,    // the ten fault-number labels 59-68
    kDefautLabelSingle = 63,   // the one label the single-fault view keeps
    kDefautHeader = 69,
    kDefautList = 70,
    kDefautStepBack = 71,
    kDefautStepForward = 72,
};

struct DefautRecord {
    std::uint32_t NbDefautsListe = 0;
    std::uint32_t HeureDefaut[kNbDefautsMax] = {};  // seconds since 1970-01-01; 0 = no time
    char TexteDefaut[kNbDefautsMax][kTexteDefautSize] = {};
};
extern DefautRecord Defaut;

// The row text of fault index i (shown as i + 1) that started at `start` and lasted
// `duration` seconds, in language `langue` (0 English: month first, the end time four blanks
// after its date; the others day first, the end time after a "-"). The end time is the
// unsigned 32-bit sum, so it wraps at 2^32.
std::string TexteLigneDefaut(int index, std::uint32_t start, std::uint32_t duration, int langue);

// Rebuilds Defaut and the list of the recorder window `panel` and selects the ten-fault
// item. CurrentDefault is kept within the faults listed.
void MAJListeDefaut(int panel);
// Callback of controls 70, 71 and 72 (commit only).
int AffichDefaut(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Dims the list, zooms the instrument back onto the first ten faults and shows that view.
void EffacerDefauts();
// Binds "AffichDefaut" in the callback table (the recorder window's panel names it) and
// fills the fault-list members of TraceRParts().
void InstallAffichDefaut();
// What the program installs for the recorder window beside its own module: the fault list,
// the markers with their images from programFolder's "bitmap" folder, and the cursor
// read-outs. Before the window is first built (its panel binds the callbacks by name).
void InstallerLecturesRecorder(const std::string& programFolder);

} // namespace ostrana
