// Manchester line generator: frames of data bits and an optional parity bit,
// one bit per cell with its mid-cell edge in the direction the code mode
// gives the bit (boundary edges only between equal bits), the first edge
// where the decoding position expects it, idle gaps and edge jitter.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "testsignals/signal_trace.h"

namespace testsignals {

struct ManchesterLine {
    double sampleRate = 20e6;  // Hz
    double bitRate = 1e6;      // bit/s
    bool risingIsZero = true;  // code mode "Rising": a rising mid-cell edge is a 0
    int position = 1;          // decoding position index 0..5 (where the first edge lies)
    int dataLength = 8;        // bits per frame
    int parity = 0;            // 0 odd, 1 even, 2 none
    bool lsbFirst = false;     // the first bit of each word is its least significant
    double jitter = 0;         // each edge moved by up to this fraction of a bit, at random
    uint32_t seed = 1;
    SenderClock clock{};       // the sender's clock against bitRate
};

// Where a generated frame's fields lie.
struct ManchesterFrame {
    uint32_t firstEdge = 0;          // the first edge after the idle line
    std::vector<uint32_t> cells;     // start of each cell (data bits, then parity)
    uint32_t end = 0;                // start of the cell after the last
    int parityBit = -1;              // the parity bit sent (-1: none)
};

class ManchesterSignal {
public:
    explicit ManchesterSignal(const ManchesterLine& line);

    // The line rests for a number of bit times.
    void IdleBits(double bits);
    // What follows comes from another sender on the same line, its clock
    // `offset` off the bit rate (another device's frames).
    void Sender(double offset);
    // One frame of dataLength bits taken from values (words of up to eight
    // bits, the last one the remainder), parity as set (wrongParity flips the
    // bit); cutAfter >= 0 stops the line after that many cells.
    ManchesterFrame Frame(const std::vector<uint32_t>& values, bool wrongParity = false, int cutAfter = -1);
    // One frame of the given cell bits as they go on the line.
    ManchesterFrame Bits(const std::vector<int>& bits, int cutAfter = -1);
    // The bits of a frame in line order (data in the word order, then parity).
    std::vector<int> FrameBits(const std::vector<uint32_t>& values, bool wrongParity = false) const;

    double SamplesPerBit() const { return m_T; }
    uint32_t Position() const { return static_cast<uint32_t>(m_pos); }
    SignalTrace Finish(uint32_t length) const;

private:
    // The level of a cell's first half for bit.
    bool FirstHalf(int bit) const { return m_line.risingIsZero ? bit != 0 : bit == 0; }
    void Edge(double at, bool high);

    ManchesterLine m_line;
    double m_T;
    double m_pos = 0;
    ChannelLine m_channel;
    std::mt19937 m_rng;
};

} // namespace testsignals
