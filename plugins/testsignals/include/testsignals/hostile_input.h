// Random captures, settings blocks and bus records for the decoders'
// hostile-input tests: ascending transition lists with repeats, sampling
// rates of 0 among plausible ones, ranges and unknown prefixes anywhere.
#pragma once
#include <cstdint>
#include <random>

#include "busmodule/bus_module.h"
#include "testsignals/signal_trace.h"

namespace testsignals {

struct HostileShape {
    uint32_t maxLength;   // record length 1..maxLength
    int maxChannels;      // 0..maxChannels-1 channels
    int maxTransitions;   // per channel, 0..maxTransitions-1
    uint32_t maxStep;     // step between transitions, 0..maxStep-1 (a quarter of them 0)
    double rateStep;      // sampling rate a multiple of this (one in six 0)
    int rateSteps;        // .. up to rateSteps times
};

// A random capture of that shape.
SignalTrace RandomTrace(std::mt19937& rng, const HostileShape& shape);
// Random bytes over a settings block.
void RandomBlock(std::mt19937& rng, uint8_t* block, int size);
// Unknown prefix, range flag and bar positions at random (some bars at 0xFFFFFFFF).
void RandomRanges(std::mt19937& rng, CBPOParamters& record, uint32_t maxPosition);

} // namespace testsignals
