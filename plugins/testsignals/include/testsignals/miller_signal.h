// Miller (delay modulation) line generator: frames of a start bit, data bits
// (most significant first), an optional parity bit and an optional stop bit;
// an edge in the middle of every 1 and between two 0s, idle gaps and jitter.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "testsignals/signal_trace.h"

namespace testsignals {

struct MillerLine {
    double sampleRate = 10e6; // Hz
    double bitRate = 100e3;   // bit/s
    int startBit = 1;         // 1: the first edge is the start bit's middle edge; 0: its leading edge
    int dataLength = 8;
    int parity = 0;           // 0 odd, 1 even, 2 none
    bool stopBit = true;
    double jitter = 0;        // each edge moved by up to this fraction of a bit
    uint32_t seed = 1;
    SenderClock clock{};      // the sender's clock against bitRate
};

struct MillerFrame {
    uint32_t firstEdge = 0;
    std::vector<uint32_t> cells; // start of each cell: start bit, data, parity, stop
    uint32_t end = 0;            // after the last cell
    int parityBit = -1;
};

class MillerSignal {
public:
    explicit MillerSignal(const MillerLine& line);
    void IdleBits(double bits);
    // A frame of words (the last one the remainder of dataLength); wrongParity flips the parity bit.
    MillerFrame Frame(const std::vector<uint32_t>& values, bool wrongParity = false);
    // A frame of cell bits as they go on the line (the start bit first); a
    // negative bit is a cell without any edge.
    MillerFrame Cells(const std::vector<int>& bits);
    std::vector<int> FrameBits(const std::vector<uint32_t>& values, bool wrongParity = false) const;
    // One edge at a bit position from here (and the position moved there).
    void EdgeAt(double bits);

    double SamplesPerBit() const { return m_T; }
    uint32_t Position() const { return static_cast<uint32_t>(m_pos); }
    SignalTrace Finish(uint32_t length) const;

private:
    void Toggle(double at);

    MillerLine m_line;
    double m_T;
    double m_pos = 0;
    ChannelLine m_channel;
    std::mt19937 m_rng;
};

} // namespace testsignals
