// The scope refresh task's own state for one run, and the processing of one good frame
// (steps that follow the exchange), reachable on their own so a frame's effect on the
// display can be checked without a link.
#pragma once
#include "ostrana/curve_frame.h"

#include <cstdint>

namespace ostrana {

inline constexpr int kDrainBytes = 45000;

struct ScopePassState {
    int failures = 0;
    std::uint8_t buffer[kFrameBufferSize] = {};
    std::uint8_t drain[kDrainBytes] = {};
    TrameCourbe frame;
    int previousMode = -1;
    bool markersChanged = false;
    bool runStopChanged = false;
};

// Applies the good scope frame in state.frame/state.buffer to the display (network: the
// drawing follows the frozen-pass counter).
void ProcessScopeFrame(ScopePassState& state, bool network);

} // namespace ostrana
