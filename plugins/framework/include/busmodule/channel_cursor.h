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

// A line's bit time in samples, as a fraction, sharpened from a coarse
// measurement over the same stretch (from..to): `coarse` is whole samples
// that the bit time lies within a sample of, as an average of pulses cut to
// the sample grid gives. Every span of up to twelve intervals between the
// stretch's first 256 edges is a whole number of bits long, give or take the
// sample of the grid's rounding, unless it takes in an idle gap; the bit
// time is the middle of those near coarse that the most spans fit beyond
// what chance gives (and never a whole fraction of the line's, which every
// span fits too). coarse as it is when no span fits more often than chance.
double FitBitTime(const CBPOSubItem& channel, uint32_t from, uint32_t to, double coarse);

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
