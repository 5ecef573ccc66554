// The recorder refresh task's own state for one run, and the display of one good recorder
// frame (every step that follows the exchange), reachable on their own so a frame's effect
// can be checked without a link.
#pragma once
#include "ostrana/curve_frame.h"
#include "ostrana/trace_r.h"

#include <cstdint>

namespace ostrana {

inline constexpr int kRecorderDrainBytes = 45000;
inline constexpr int kRecorderDownloadNames = 10;
inline constexpr int kZoneLines = 10;  // entries 1-9 used

struct RecorderPassState {
    int failures = 0;
    bool justStopped = true;      // the first good pass always takes the fault times
    bool downloadPending = false;
    int listedFaults = -1;        // the fault count the fault list was last built with
    int rotation = 0;             // the channel drawn first
    int zoneLines[kZoneLines] = {};
    char names[kRecorderDownloadNames][300] = {};
    std::uint8_t buffer[kFrameBufferSize] = {};
    std::uint8_t drain[kRecorderDrainBytes] = {};
    TrameCourbe frame;
};

// Applies the good recorder frame in state.frame/state.buffer to the display, the fault
// list, the measurements, the file download and the delayed start (takes TraceModelMutex
// and, around its exchanges, DialCom; never both in the other order).
void ProcessRecorderFrame(RecorderPassState& state);

// The envelope plots of CH1-CH4 on the recorder graph (0: none); the window's opening
// clears them.
int EnvelopePlot(int channel);
void ClearEnvelopePlots();
// A measurement block was seen on an earlier pass (1 at the program's start).
extern int g_mesuresVues;

} // namespace ostrana
