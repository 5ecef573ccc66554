// Random input for the decoders' hostile-input tests.
#include "testsignals/hostile_input.h"

namespace testsignals {

// Fills traces, byte blocks and decode ranges with random values, odd cases included. Everything
// is drawn from the caller's generator, so the same seed, arguments and call order give the same
// input again, and an added or moved draw changes all that follows. The modulo limits must not be
// zero.
SignalTrace RandomTrace(std::mt19937& rng, const HostileShape& shape)
{
    SignalTrace t;
    t.length = 1 + rng() % shape.maxLength;
    t.sampleRate = (rng() % 6 == 0) ? 0.0 : shape.rateStep * (1 + rng() % static_cast<uint32_t>(shape.rateSteps));
    // The remainder runs from 0 to maxChannels - 1, so a trace may have no channels at all; the
    // same holds for transitions below.
    const int channels = static_cast<int>(rng() % static_cast<uint32_t>(shape.maxChannels));
    for (int c = 0; c < channels; ++c) {
        std::vector<uint32_t> tr;
        uint32_t p = 0;
        const int n = static_cast<int>(rng() % static_cast<uint32_t>(shape.maxTransitions));
        for (int i = 0; i < n; ++i) {
            // Positions never go down unless the sum wraps, but they are not held to t.length and
            // may lie past the end of the trace.
            p += rng() % 4 == 0 ? 0 : rng() % shape.maxStep; // repeats included
            tr.push_back(p);
        }
        t.channels.push_back(tr);
    }
    return t;
}

void RandomBlock(std::mt19937& rng, uint8_t* block, int size)
{
    for (int i = 0; i < size; ++i)
        block[i] = static_cast<uint8_t>(rng());
}

void RandomRanges(std::mt19937& rng, CBPOParamters& r, uint32_t maxPosition)
{
    r.m_bHasUnknown = rng() % 2;
    // The shift by 100 makes some sizes negative: a draw of 30 gives -70.
    r.m_nUnknownSize = static_cast<int32_t>(rng() % maxPosition) - 100;
    r.m_bDecodeRange = rng() % 2;
    r.m_nRangeStart = rng() % maxPosition;
    // One in three ends is the largest 32-bit value; the rest reach up to a quarter past
    // maxPosition and may fall before the start.
    r.m_nRangeEnd = rng() % 3 == 0 ? 0xFFFFFFFFu : rng() % (maxPosition + maxPosition / 4);
}

} // namespace testsignals
