// What the serial decoders share: frequencies with their unit, time texts
// held to a range, and idle times as sample counts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "busmodule/channel_cursor.h"

// A frequency as "38.4KHz": divided by 1000 while it stays at least 1 (at most
// three times), "%0.3f" without trailing zeros or point, one zero before a
// leading point, then "Hz", "KHz", "MHz" or "GHz".
std::string FormatFrequencyText(double hz);

// A time text (timetext::ParseTimeText, busmodule/time_text.h) over at most
// maxLength characters of text; false, with seconds untouched, when the
// result lies outside minSeconds..maxSeconds.
bool ParseTimeText(const char* text, size_t maxLength, double minSeconds, double maxSeconds, double* seconds);

// An idle time already scaled to samples, as a whole count: truncated, 0 for a
// value that is not finite or below 0, at most limit (the capture's length).
uint32_t IdleSampleCount(double samples, uint32_t limit);

// How far off its nominal bit rate a serial sender's clock may run (2 %),
// for the buses whose standards allow that much; a bus that allows less
// keeps its own figure.
inline constexpr double kSenderClockAllowance = 0.02;

// How much later than the exact end of a character of `bits` bits (from its
// start edge, at samplesPerBit nominal samples a bit) the next edge may lie
// without a gap on the line: what a sender's clock `clockAllowance` slow
// (0.02: 2 %) adds over the character's bits, plus a sample for the rounding
// of the two edges to the sample grid, at whole-number and fractional bit
// times alike.
double CharacterSlack(double samplesPerBit, int bits, double clockAllowance);

// Where to read bit `bit` (the start bit is 0) of a character: samples after
// its start edge, at the sample point (0.6: 60 % into the bit) of a bit of
// samplesPerBit nominal samples, truncated. Where the rate allows, held to
// the samples that lie inside that bit for every sender up to
// clockAllowance slow or fast (the start edge up to a sample late by its
// rounding), so a late or early sample point still reads those senders at a
// few samples a bit; where no sample does, the sample point's own.
int64_t BitSampleOffset(double samplesPerBit, int64_t bit, double samplePoint, double clockAllowance);

// BitSampleOffset for bits 0 .. kBits - 1 of one bit time, worked out once
// (a decoder reads them for every character); a later bit is worked out when
// asked for.
class BitSampleOffsets {
public:
    static constexpr int kBits = 32;
    BitSampleOffsets(double samplesPerBit, double samplePoint, double clockAllowance);
    int64_t operator[](int64_t bit) const
    {
        return bit >= 0 && bit < kBits ? m_offsets[bit]
                                       : BitSampleOffset(m_samplesPerBit, bit, m_samplePoint, m_clockAllowance);
    }
    // The last sample after the start edge that lies inside bit `bit` for
    // every sender up to the allowance fast (its start edge a sample late):
    // an edge no later than this is where that bit or an earlier one begins.
    int64_t LastInside(int64_t bit) const
    {
        return bit >= 0 && bit < kBits ? m_lastInside[bit] : LastSampleInside(bit);
    }
    // The first sample after the start edge that lies inside bit `bit` for
    // every sender up to the allowance slow.
    int64_t FirstInside(int64_t bit) const
    {
        return bit >= 0 && bit < kBits ? m_firstInside[bit] : FirstSampleInside(bit);
    }
    // Whether no sample lies inside bit `bit` for every sender up to the
    // allowance slow or fast (FirstInside past LastInside).
    bool Open(int64_t bit) const
    {
        return bit >= 0 && bit < kBits ? m_open[bit] : FirstSampleInside(bit) > LastSampleInside(bit);
    }
    double SamplesPerBit() const { return m_samplesPerBit; }
    // operator[] and LastInside of bits 0 .. kBits - 1, as tables.
    const int64_t* Offsets() const { return m_offsets; }
    const int64_t* LastInsides() const { return m_lastInside; }

private:
    int64_t LastSampleInside(int64_t bit) const;
    int64_t FirstSampleInside(int64_t bit) const;

    double m_samplesPerBit, m_samplePoint, m_clockAllowance;
    int64_t m_offsets[kBits];
    int64_t m_lastInside[kBits];
    int64_t m_firstInside[kBits];
    bool m_open[kBits];
};

// The edge a character's last bits were counted from: where bit `bit` begins.
struct CharacterEdge {
    int64_t position = 0;
    int bit = 0;
};

// Reads the bits of one character in order, each at its offset
// (BitSampleOffsets) from the last edge before it: the start edge, or an
// edge that comes after the read of the bit before and lies inside this bit
// for every sender within the allowance, which is where this bit begins. So
// a sender's clock drifts only over the bits since that edge, and a sender
// 2 % slow or fast is read at three samples a bit. Where no sample lies
// inside a bit for every such sender (a long run of one level at a bit time
// near three samples), the bit is read at its sample point.
class CharacterBitReader {
public:
    // A character whose start edge lies at `start`; its start bit (bit 0) is read.
    CharacterBitReader(ChannelCursor& line, int64_t start, const BitSampleOffsets& at)
        : m_line(line), m_at(at), m_t(line.Channel().m_pTransitions), m_count(line.Count()), m_sync(start),
          m_read(start + at[0]), m_interval(line.Interval(m_read))
    {
    }
    // Moves on to bit `bit` (the one after the last read) and gives the sample it is read at.
    int64_t Next(int bit)
    {
        const int n = bit - m_syncBit;
        if (static_cast<unsigned>(n) >= BitSampleOffsets::kBits)
            return NextFar(bit);
        m_bit = bit;
        // The first edge after the last read: within this bit for the
        // fastest sender it is where this bit begins.
        if (m_interval + 1 < m_count) {
            const int64_t next = m_t[m_interval + 1];
            if (next - m_sync <= m_at.LastInsides()[n]) {
                m_sync = next;
                m_syncBit = bit;
                m_read = next + m_at.Offsets()[0];
                m_synced = true;
                // Read in the interval that edge opens unless the edge after it comes first.
                if (m_interval + 2 >= m_count || m_t[m_interval + 2] > m_read) {
                    ++m_interval;
                    return m_read;
                }
                return Seek();
            }
            m_read = m_sync + m_at.Offsets()[n];
            m_synced = false;
            return next <= m_read ? Seek() : m_read;
        }
        // No edge after the last read: still in its interval.
        m_read = m_sync + m_at.Offsets()[n];
        m_synced = false;
        return m_read;
    }
    // The level of the bit last moved to, in the cursor's logical levels.
    // stopLevel (0 or 1; -1: none) names a stop bit's level: where no sample
    // lies inside the bit for every sender, the bit is taken at that level
    // when the line is there at either end of the samples it may cover.
    int Level(int stopLevel = -1)
    {
        if (stopLevel >= 0 && !m_synced && m_at.Open(m_bit - m_syncBit))
            return OpenStopLevel(m_line, m_at, m_sync, m_bit - m_syncBit, stopLevel);
        return RawLevelOf(m_interval) ^ (m_line.Inverted() ? 1 : 0);
    }
    // Where the bit last moved to was read.
    int64_t Position() const { return m_read; }
    // The edge the bits since the last edge were counted from.
    CharacterEdge LastEdge() const { return {m_sync, m_syncBit}; }

    // The line level in interval k (-1: before any transition, a line without any).
    static int RawLevelOf(int k) { return ~k & 1; }
    // A stop bit of stopLevel read `n` bits on from the edge at `sync`, where
    // no sample lies inside it for every sender (Level).
    static int OpenStopLevel(ChannelCursor& line, const BitSampleOffsets& at, int64_t sync, int n, int stopLevel);

private:
    // Finds the interval that holds m_read (an edge lies between it and the last read); gives m_read.
    int64_t Seek();
    // Next for a bit at least BitSampleOffsets::kBits on from the last edge.
    int64_t NextFar(int bit);

    ChannelCursor& m_line;
    const BitSampleOffsets& m_at;
    const uint32_t* m_t;  // the line's transitions
    int m_count;          // and their number
    int64_t m_sync;       // the edge the bits are counted from
    int m_syncBit = 0;    // the bit that begins there
    int m_bit = 0;        // the bit last moved to
    int64_t m_read;       // where it is read
    int m_interval;       // the interval that holds m_read
    bool m_synced = true; // that bit begins at m_sync
};

// The levels of bits 0 .. last (at most 31) of a character whose start edge
// lies at `start` (bit k of the result), read by a CharacterBitReader; the
// last bit is a stop bit of stopLevel (CharacterBitReader::Level). lastEdge:
// the edge the last bits were counted from.
uint32_t ReadCharacterLevels(ChannelCursor& line, int64_t start, const BitSampleOffsets& at, int last,
                             int stopLevel, CharacterEdge* lastEdge = nullptr);

// Whether an edge at `next` comes later than the end of a character of
// `bits` bits (its last bits counted from `edge`) by more than a sender's
// clock allowance slow and the sample grid add over the bits from that edge
// on (CharacterSlack): the line rested between the character and that edge.
bool IdleBefore(int64_t next, const CharacterEdge& edge, double bits, double samplesPerBit, double clockAllowance);
