// A serial decoder's view of one channel: levels, edges and the next edge of
// a chosen direction, read through a cursor that owns its position. Positions
// are 64-bit so that sampling points computed past the capture stay exact;
// they are clamped to the 32-bit sample range for the look-ups.
#pragma once
#include <cmath>
#include <cstdint>

#include "busmodule/bus_module.h"

class ChannelCursor {
public:
    // inverted: the line idles low; Level() reads every level inverted and the
    // active edge (the edge a frame starts on) is rising instead of falling.
    ChannelCursor(const CBPOSubItem& channel, bool inverted);

    const CBPOSubItem& Channel() const { return *m_ch; }
    bool Inverted() const { return m_inverted; }
    // Number of transitions.
    int Count() const { return m_count; }
    // Position of transition k (0 below, the channel's end at or past the count),
    // as GetPosByAryIndex answers, read in place.
    int64_t TransitionAt(int k) const
    {
        if (k < 0)
            return 0;
        return k < m_count ? m_ch->m_pTransitions[k] : m_ch->m_nEnd;
    }

    // The level at p with the inversion applied.
    int Level(int64_t p) { return m_inverted ? 1 - RawLevel(p) : RawLevel(p); }
    // The line level at p.
    int RawLevel(int64_t p) { return m_ch->GetPerSignalFrom(Clamp(p), m_interval); }
    // 0 rising, 1 falling, -1 no edge at p (line levels).
    int EdgeType(int64_t p) { return m_ch->GetEdgeTypeFrom(Clamp(p), m_interval); }
    // Interval index holding p.
    int Interval(int64_t p) { return m_ch->GetAryIndexByPosFrom(Clamp(p), m_interval); }
    // The level in interval k (as Interval gives it) with the inversion
    // applied: Level(p) is LevelIn(Interval(p)).
    int LevelIn(int k) const { return (~k & 1) ^ (m_inverted ? 1 : 0); }
    // Edge type of the active edge: 1 (falling) on a normal line, 0 on an inverted one.
    int ActiveEdgeType() const { return m_inverted ? 0 : 1; }
    bool IsActiveEdge(int64_t p) { return EdgeType(p) == ActiveEdgeType(); }

    // The next active edge: transition index k of the active direction (every
    // second transition), starting at the first one.
    int EdgeIndex() const { return m_edge; }
    bool HasEdge() const { return m_edge < m_count; }
    int64_t Edge() const { return TransitionAt(m_edge); }
    // Moves the next active edge on to the first one at or after p.
    void SeekEdge(int64_t p)
    {
        while (m_edge < m_count && TransitionAt(m_edge) < p)
            m_edge += 2;
    }

    static uint32_t Clamp(int64_t p) { return p < 0 ? 0u : (p > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(p)); }

private:
    const CBPOSubItem* m_ch;
    bool m_inverted;
    int m_count;
    int m_interval = 0;
    int m_edge;
};

// The bus channel numbered `number` (the last of several with it), else the
// bus's first channel; nullptr on a bus without channels.
const CBPOSubItem* FindBusChannel(const CBPOParamters& record, int64_t number);

// Truncation toward zero of a computed sampling point (kept inside 64 bits).
inline int64_t TruncPosition(double v)
{
    return v >= 9.0e18 ? INT64_MAX : (v <= -9.0e18 ? INT64_MIN : static_cast<int64_t>(std::trunc(v)));
}

// Samples `bits` data bits (first received in bit 0) in the middle of each
// bit from firstBit on, at trunc(firstBit + (2k+1)·bitTime/2), in the cursor's
// logical levels; ones counts the bits read as 1.
uint32_t SampleSerialBits(ChannelCursor& line, int64_t firstBit, double bitTime, int bits, int* ones);

// How far a real line's edges may lie off its sender's bit clock, in bits
// (a noisy line): the shortest pulse of a line may come out this much short
// or long at each of its two edges.
inline constexpr double kEdgeJitterBits = 0.15;

// The characters of an asynchronous serial line: the bits from the start
// edge to the stop bit (start, data and parity bits) and the stop length.
struct CharacterFrame {
    int bits;
    double stopBits;
};

// A character line's bit time in samples, as a fraction, from a coarse
// measurement over the same stretch (from..to): `coarse` is whole samples as
// the shortest pulses give it, up to twice the edge jitter short or long of
// the line's bit time, a sample for the grid's rounding and the sender's
// clock allowance. Of the bit times that window allows, the line's is the
// one at which the characters of the stretch's first 256 edges line up:
// read from start edge to start edge as the decoder reads them, their edges
// fall on whole bits, their stop bits are high and the next start edge of
// characters sent back to back lies a character on, with the least spread
// (a whole fraction of the line's bit time spreads the edges twice as far,
// a multiple reads its stop bits and start edges inside characters). The
// bit time is then fitted by least squares to the edges of the first 4096,
// characters sent back to back taken as one train of bits (a sender's clock
// runs on through them). coarse as it is when the stretch holds no character.
double FitBitTime(const CBPOSubItem& channel, uint32_t from, uint32_t to, double coarse, const CharacterFrame& frame,
                  bool inverted);

// A bit time (in samples) a serial decoder can work with: at least one
// sample, and shorter than any capture.
inline bool UsableBitTime(double samplesPerBit) { return samplesPerBit >= 1.0 && samplesPerBit < 4294967296.0; }

// The transitions a single-line decoder scans: from the one after the unknown
// samples (moved up to the range start) to, not including, the one holding
// the range end when that lies before the channel's end. The bars' positions
// count whether or not the range flag is set.
struct SerialScanRange {
    int first;
    int end;
};
SerialScanRange ScanRangeOf(const CBPOSubItem& channel, const CBPOParamters& record);
