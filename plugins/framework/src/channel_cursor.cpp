// Channel cursor.
#include "busmodule/channel_cursor.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "busmodule/module_base.h"
#include "busmodule/serial_common.h"

ChannelCursor::ChannelCursor(const CBPOSubItem& channel, bool inverted)
    : m_ch(&channel), m_inverted(inverted), m_count(channel.GetAryCount()), m_edge(inverted ? 0 : 1)
{
}

const CBPOSubItem* FindBusChannel(const CBPOParamters& record, int64_t number)
{
    if (record.GetChannelCount() < 1)
        return nullptr;
    const int found = FindChannelIndex(record, number);
    return record.GetChannel(found < 0 ? 0 : found);
}

uint32_t SampleSerialBits(ChannelCursor& line, int64_t firstBit, double bitTime, int bits, int* ones)
{
    uint32_t value = 0;
    const double b = static_cast<double>(firstBit);
    for (int k = 0; k < bits && k < 32; ++k) {
        const int bit = line.Level(TruncPosition(b + (2 * k + 1) * bitTime / 2));
        value |= static_cast<uint32_t>(bit) << k;
        if (ones)
            *ones += bit;
    }
    return value;
}

SerialScanRange ScanRangeOf(const CBPOSubItem& ch, const CBPOParamters& record)
{
    const int64_t rangeStart = record.m_nRangeStart, rangeEnd = record.m_nRangeEnd;
    const int64_t unknown = std::max<int64_t>(0, static_cast<int64_t>(record.GetUnknowSize()));
    int first = ch.GetAryIndexByPos(ChannelCursor::Clamp(unknown + 1));
    if (ch.GetPosByAryIndex(first) < rangeStart) {
        first = ch.GetAryIndexByPos(static_cast<uint32_t>(rangeStart));
        if (ch.GetPosByAryIndex(first) < rangeStart)
            ++first;
    }
    int end = ch.GetAryCount();
    if (rangeEnd < ch.m_nEnd)
        end = std::min(end, ch.GetAryIndexByPos(static_cast<uint32_t>(rangeEnd)));
    return {first, end};
}

namespace {

// How many edges from the stretch's start the bit times tried read, and how
// many the least-squares fit reads; the step between two bit times tried (a
// bit time that far off moves a character's last edge by less than a tenth
// of a bit; the fit takes it the rest).
constexpr int kFitEdges = 256;
constexpr int kRefineEdges = 4096;
constexpr double kFitStep = 1.005;
// What an edge that lines up with nothing costs: as far off a whole bit as
// an edge can lie, half a bit, squared.
constexpr double kUnexplained = 0.25;

// The characters read at bit time b from the first start edge at or after
// from: the mean squared distance of their edges from whole bits (edges
// skipped between characters and stop bits read low cost kUnexplained), and
// the sums of a least-squares fit of the bit time to the edges. A sender's
// clock runs on through characters sent back to back, so each such burst is
// one train of bits: every edge lies a whole number of bits K from the
// burst's first start edge, give or take its jitter, and the fit is the
// slope of edge against K within each burst.
struct CharacterWalk {
    double cost = 0;
    int terms = 0;
    double sxy = 0, sxx = 0;
    double Mean() const { return terms > 0 ? cost / terms : 1e300; }
};

struct BurstSums {
    double n = 0, k = 0, e = 0, ke = 0, kk = 0;
    void Add(double bits, double at)
    {
        n += 1;
        k += bits;
        e += at;
        ke += bits * at;
        kk += bits * bits;
    }
    void CloseInto(CharacterWalk& walk)
    {
        if (n > 1) {
            walk.sxy += ke - k * e / n;
            walk.sxx += kk - k * k / n;
        }
        *this = BurstSums();
    }
};

CharacterWalk WalkCharacters(const CBPOSubItem& channel, uint32_t from, uint32_t to, double b,
                             const CharacterFrame& frame, bool inverted, int edges)
{
    CharacterWalk walk;
    ChannelCursor line(channel, inverted);
    line.SeekEdge(from);
    const int last = std::min(line.Count(), line.EdgeIndex() + edges);
    const double length = frame.bits + frame.stopBits;
    int next = line.EdgeIndex(); // the first edge no character has taken
    BurstSums burst;
    double origin = 0, bits0 = 0; // the burst's first start edge; the bits from it to this character
    while (line.HasEdge() && line.EdgeIndex() < last && line.Edge() < to) {
        const int start = line.EdgeIndex();
        const double st = static_cast<double>(line.Edge());
        walk.cost += kUnexplained * (start - next);
        walk.terms += start - next;
        if (burst.n == 0) {
            origin = st;
            bits0 = 0;
        }
        burst.Add(bits0, st - origin);
        const double stopAt = st + (frame.bits + 0.5) * b;
        int k = start + 1;
        for (; k < last && static_cast<double>(line.TransitionAt(k)) < stopAt; ++k) {
            const double d = static_cast<double>(line.TransitionAt(k)) - st;
            const double bits = std::max(1.0, std::round(d / b));
            const double r = d / b - bits;
            walk.cost += r * r;
            ++walk.terms;
            burst.Add(bits0 + bits, st + d - origin);
        }
        if (line.Level(TruncPosition(stopAt)) != 1)
            walk.cost += kUnexplained;
        ++walk.terms;
        next = k;
        line.SeekEdge(TruncPosition(st + (length - 0.5) * b));
        if (!line.HasEdge() || line.EdgeIndex() >= last)
            break;
        // The next character sent back to back starts a character on.
        const double r = (static_cast<double>(line.Edge()) - st) / b - length;
        if (std::fabs(r) < 0.5) {
            walk.cost += r * r;
            ++walk.terms;
            bits0 += length;
        } else {
            burst.CloseInto(walk);
        }
    }
    burst.CloseInto(walk);
    return walk;
}

} // namespace

double FitBitTime(const CBPOSubItem& channel, uint32_t from, uint32_t to, double coarse, const CharacterFrame& frame,
                  bool inverted)
{
    if (!UsableBitTime(coarse) || frame.bits < 1 || !(frame.stopBits > 0))
        return coarse;
    // The window the coarse value leaves the line's bit time: the shortest
    // pulse up to twice the jitter short or long, a sample of rounding below
    // and one of truncation above, the sender's clock off either way.
    const double spread = 2 * kEdgeJitterBits;
    const double lo = std::max(1.0, (coarse - 1) / ((1 + spread) * (1 + kSenderClockAllowance)));
    const double hi = (coarse + 2) * (1 + kSenderClockAllowance) / (1 - spread);
    double best = coarse;
    CharacterWalk bestWalk;
    for (double b = lo; b <= hi; b *= kFitStep) {
        const CharacterWalk w = WalkCharacters(channel, from, to, b, frame, inverted, kFitEdges);
        if (w.Mean() < bestWalk.Mean()) {
            best = b;
            bestWalk = w;
        }
    }
    if (bestWalk.terms == 0)
        return coarse;
    // The slope of the edges against their bits as the best bit time reads
    // them, and again as that slope reads them (the edges of a character
    // sent back to back with the last take their bits from the burst's first
    // start edge, where the grid's best measured from each start edge).
    for (int round = 0; round < 3 && bestWalk.sxx > 0; ++round) {
        const double b = bestWalk.sxy / bestWalk.sxx;
        if (!UsableBitTime(b) || b < lo || b > hi)
            break;
        best = b;
        bestWalk = WalkCharacters(channel, from, to, b, frame, inverted, kRefineEdges);
    }
    return best;
}
