// The parallel-port decoder: line binding, scan ranges, the SPP conflict test
// and the SPP, EPP and ECP scanners. It works on transition lists only.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "lpt_module.h"

namespace lpt {

namespace {

constexpr int kRising = 0, kFalling = 1;

// One line of a mode: its settings field and whether the decode needs it.
struct LineSpec {
    int field;
    bool required;
};

// A bound line and the search hint its queries go through: the positions
// asked about mostly grow, so each search starts where the last one ended
// (the answers are those of the plain searches).
struct Line {
    const CBPOSubItem* sub = nullptr;
    mutable int hint = 0;
};

// The bound lines of one decode; nullptr where a line is unbound.
struct Bound {
    std::array<const Line*, 8> data{};
    std::array<const Line*, 10> lines{};
    std::array<Line, 18> storage{};
    size_t used = 0;

    Bound() = default;
    Bound(const Bound&) = delete;  // the line pointers point into storage
    Bound& operator=(const Bound&) = delete;

    const Line* Hold(const CBPOSubItem* sub)
    {
        if (!sub)
            return nullptr;
        storage[used] = {sub, 0};
        return &storage[used++];
    }
};

// Binds DB0..DB7 and the mode's lines by channel number, else falls back to
// bus order and writes the channel numbers back; false when the bus is too
// small for the fallback.
bool BindLines(LptModule& m, const CBPOParamters& r, int db0Field, int db7Field, std::span<const LineSpec> specs,
               Bound& b)
{
    b.used = 0;
    auto channel = [&](int64_t number) -> const Line* {
        const int i = FindChannelIndex(r, number);
        return i < 0 ? nullptr : b.Hold(r.GetChannel(i));
    };
    const int64_t db0 = m.Setting(db0Field);
    bool complete = true;
    for (int bit = 0; bit < 8; ++bit) {
        b.data[bit] = channel(bit == 7 ? m.Setting(db7Field) : db0 + bit);
        complete = complete && b.data[bit];
    }
    for (size_t i = 0; i < specs.size(); ++i) {
        const int64_t number = m.Setting(specs[i].field);
        b.lines[i] = channel(number);
        if (!b.lines[i] && (specs[i].required || number != -1))
            complete = false;
    }
    if (complete)
        return true;
    size_t required = 0;
    for (const LineSpec& s : specs)
        required += s.required ? 1 : 0;
    if (static_cast<size_t>(r.GetChannelCount()) < 8 + required)
        return false;
    // Optional lines bound by number stay bound; everything else is taken afresh.
    std::array<const CBPOSubItem*, 10> kept{};
    for (size_t i = 0; i < specs.size(); ++i)
        kept[i] = !specs[i].required && b.lines[i] ? b.lines[i]->sub : nullptr;
    b.used = 0;
    b.lines.fill(nullptr);
    for (int bit = 0; bit < 8; ++bit)
        b.data[bit] = b.Hold(r.GetChannel(bit));
    m.SetSetting(db0Field, b.data[0]->sub->m_nChannel);
    m.SetSetting(db7Field, b.data[7]->sub->m_nChannel);
    int next = 8;
    for (size_t i = 0; i < specs.size(); ++i) {
        if (specs[i].required) {
            b.lines[i] = b.Hold(r.GetChannel(next++));
            m.SetSetting(specs[i].field, b.lines[i]->sub->m_nChannel);
        } else if (kept[i]) {
            b.lines[i] = b.Hold(kept[i]);
        } else if (m.Setting(specs[i].field) != -1) {
            m.SetSetting(specs[i].field, -1);
        }
    }
    return true;
}

// One decode's frame: the bound record, its start and the range it keeps to.
struct Frame {
    LptModule& m;
    const CBPOParamters& r;
    int64_t unknownStart;  // GetUnknowSize() + 1
    int64_t rangeStart;
    int64_t rangeEnd;
    bool stop = false;

    // The line's transitions as GetAryCount and GetPosByAryIndex give them, read in place.
    static int Count(const CBPOSubItem& sub) { return sub.m_pTransitions ? sub.m_nTransitions : 0; }
    int64_t Pos(const Line* x, int index) const
    {
        const CBPOSubItem& sub = *x->sub;
        return index < 0 ? 0 : index >= Count(sub) ? sub.m_nEnd : sub.m_pTransitions[index];
    }
    static uint32_t At(int64_t p) { return static_cast<uint32_t>(std::clamp<int64_t>(p, 0, UINT32_MAX)); }
    // The interval holding p: the hint's interval or a neighbour of it
    // answered here, any other position by the line's own search.
    int Interval(const Line* x, int64_t p) const
    {
        const CBPOSubItem& sub = *x->sub;
        const uint32_t* t = sub.m_pTransitions;
        const int n = Count(sub);
        const uint32_t at = At(p);
        int h = x->hint;
        if (n >= 2 && h >= 0 && h < n) {
            if (t[h] > at && h >= 1 && t[h - 1] <= at)
                return x->hint = h - 1;
            if (t[h] <= at) {
                if (h + 1 == n || t[h + 1] > at)
                    return h;
                if (h + 2 == n || t[h + 2] > at)
                    return x->hint = h + 1;
            }
        }
        return sub.GetAryIndexByPosFrom(at, x->hint);
    }
    // 0 rising, 1 falling, -1 no edge at p (the level at p against p - 1).
    int Edge(const Line* x, int64_t p) const
    {
        if (p <= 0 || Count(*x->sub) == 0)
            return -1;
        const int now = Level(x, p), before = Level(x, p - 1);
        return now == before ? -1 : now == 1 ? kRising : kFalling;
    }
    // The edge type at transition index of x (as Edge at its position): a
    // transition apart from both neighbours is rising at an even index and
    // falling at an odd one; any other asks the line.
    int EdgeOfTransition(const Line* x, int index) const
    {
        const int n = Count(*x->sub);
        if (n >= 2 && index >= 1 && index < n) {
            const uint32_t* t = x->sub->m_pTransitions;
            if (t[index - 1] < t[index] && (index + 1 == n || t[index + 1] > t[index]))
                return index % 2 == 0 ? kRising : kFalling;
        }
        return Edge(x, Pos(x, index));
    }
    int Level(const Line* x, int64_t p) const
    {
        // The common case without a branch on the data: the hint's interval or the next one.
        const CBPOSubItem& sub = *x->sub;
        const uint32_t* t = sub.m_pTransitions;
        const uint32_t at = At(p);
        const int h = x->hint;
        if (h >= 0 && h + 2 < Count(sub) && t[h] <= at) {
            const int g = h + static_cast<int>(t[h + 1] <= at);
            if (t[g + 1] > at) {
                x->hint = g;
                return (g & 1) ^ 1;
            }
        }
        const int i = Interval(x, p);
        return i >= 0 && i % 2 == 0 ? 1 : 0;
    }
    bool High(const Line* x, int64_t p) const { return Level(x, p) == 1; }
    bool HighOrUnbound(const Line* x, int64_t p) const { return !x || High(x, p); }

    // The byte of the eight data lines at p, DB0 least significant.
    int64_t Byte(const Bound& b, int64_t p) const
    {
        int64_t v = 0;
        for (int bit = 0; bit < 8; ++bit)
            v |= static_cast<int64_t>(Level(b.data[bit], p)) << bit;
        return v;
    }
    // The position of the transition after the interval holding p, no later than the range end.
    int64_t NextAfter(const Line* x, int64_t p) const
    {
        return std::min(Pos(x, Interval(x, p) + 1), rangeEnd);
    }
    // end, or the line's next transition after p where that comes first (not past the range end).
    int64_t Clip(const Line* x, int64_t end, int64_t p) const
    {
        if (!x)
            return end;
        const int64_t n = Pos(x, Interval(x, p) + 1);
        return (n <= rangeEnd && n > p && n < end) ? n : end;
    }
    void Add(int64_t position, int16_t k, int64_t data) const
    {
        m.AddBusRecordWithinLimit(position, data, k, colours[KindSlot(k)]);
    }
    // The kinds' colours from the field-kind table, taken once per decode.
    static int KindSlot(int16_t k) { return k == kind::Unknown ? 0 : k < kind::Write ? k - kind::Ack + 1 : k - kind::Write + 8; }
    void TakeColours()
    {
        for (int16_t k : {kind::Unknown, kind::Ack, kind::PaperEnd, kind::Unselect, kind::Autofeed, kind::Error,
                          kind::Initial, kind::Interrupt, kind::Write, kind::Read, kind::WriteData, kind::ReadData,
                          kind::WriteAddress, kind::ReadAddress, kind::EcpActive, kind::Forward, kind::Reverse})
            colours[KindSlot(k)] = m.GetFieldKindColour(k);
    }
    std::array<uint32_t, 17> colours{};
};

// The walk over one line's transitions.
struct Scanner {
    const Line* line = nullptr;
    int edge = kFalling;  // the event edge
    int cursor = 0;
    int last = -1;
    bool active = false;
};

// The visited transition indexes of a line: from the interval of start + 1 to
// the transition count, kept inside the decode range.
Scanner ScanRange(const Frame& f, const Line* line, int edge)
{
    Scanner s;
    s.line = line;
    s.edge = edge;
    if (!line || line->sub->GetAryCount() == 0)
        return s;
    s.last = line->sub->GetAryCount();
    if (f.Pos(line, s.last) > f.rangeEnd)
        s.last = f.Interval(line, f.rangeEnd);
    // Last the start, so that the line's search hint stays there.
    s.cursor = f.Interval(line, f.unknownStart);
    if (f.Pos(line, s.cursor) < f.rangeStart) {
        s.cursor = f.Interval(line, f.rangeStart);
        if (f.Pos(line, s.cursor) < f.rangeStart)
            ++s.cursor;
    }
    s.active = s.cursor <= s.last;
    return s;
}

// What a scanner's turn did.
enum class Turn { Moved, Blocked, Idle };

// Runs turns of the scanners in order while any is active. A round in which
// every active scanner stayed blocked (input no capture gives, such as many
// transitions at one sample) lets the first blocked one skip its transition,
// so that no input holds the decode forever.
template <class TurnFn>
void RunScanners(Frame& f, std::span<Scanner> scanners, TurnFn turn)
{
    // Each event takes at least one visited transition and gives two records:
    // room for that many up front (within reason), so the store grows without moves.
    constexpr int64_t kReserveLimit = int64_t{1} << 22;
    int64_t records = f.m.MainStore().GetAryCount();
    for (const Scanner& s : scanners)
        if (s.active)
            records += int64_t{s.last} - s.cursor + 2;
    f.m.MainStore().Reserve(std::min(records, kReserveLimit));
    for (;;) {
        bool any = false, moved = false;
        int blocked = -1;
        for (size_t i = 0; i < scanners.size() && !f.stop; ++i) {
            if (!scanners[i].active)
                continue;
            any = true;
            const Turn t = turn(static_cast<int>(i), false);
            moved = moved || t != Turn::Blocked;
            if (t == Turn::Blocked && blocked < 0)
                blocked = static_cast<int>(i);
        }
        if (!any || f.stop)
            return;
        if (!moved && blocked >= 0)
            turn(blocked, true);
    }
}

// Moves a scanner past its current transition; it ends after its last index.
void Advance(Scanner& s)
{
    if (s.cursor >= s.last)
        s.active = false;
    else
        ++s.cursor;
}

// What an event test made of the transition at a scanner's cursor.
enum class Step {
    Next,     // accepted or skipped: the cursor moves on
    Blocked,  // another line is busy: retried on a later turn
    End,      // the record reached the range end: this scanner ends
    Stop,     // the decode ends
};

// One turn of a scanner: its transitions in order until one is blocked or
// the scanner ends; transitions at or past the range end end it. onEvent(p)
// judges the transition at p; forceSkip skips the first one unjudged.
template <class OnEvent>
Turn Walk(Frame& f, Scanner& sc, bool forceSkip, OnEvent onEvent)
{
    bool moved = false;
    while (sc.active && !f.stop) {
        const int64_t p = f.Pos(sc.line, sc.cursor);
        if (p >= f.rangeEnd) {
            sc.active = false;
            return Turn::Moved;
        }
        const Step step = forceSkip ? Step::Next : onEvent(p);
        forceSkip = false;
        switch (step) {
        case Step::Blocked: return moved ? Turn::Moved : Turn::Blocked;
        case Step::End: sc.active = false; return Turn::Moved;
        case Step::Stop: f.stop = true; return Turn::Moved;
        case Step::Next: break;
        }
        Advance(sc);
        moved = true;
    }
    return moved ? Turn::Moved : Turn::Idle;
}

// ------------------------------------------------------------ SPP

enum SppLine { SStrobe, SAck, SPaperEnd, SSelect, SAutofeed, SError, SInit, SBusy, SSelin, kSppLines };
constexpr LineSpec kSppSpecs[kSppLines] = {
    {SppStrobeChannel, true},    {SppAckChannel, true},   {SppPaperEndChannel, false},
    {SppSelectChannel, false},   {SppAutofeedChannel, false}, {SppErrorChannel, false},
    {SppInitChannel, false},     {SppBusyChannel, true},  {SppSelinChannel, false},
};
// Bus-order fallback order of the required lines: /Strobe, /ACK, Busy (the order of kSppSpecs).

constexpr int kSppScanners = 7;
constexpr int kSppEdges[kSppScanners] = {kFalling, kFalling, kRising, kFalling, kFalling, kFalling, kFalling};
constexpr int16_t kSppKinds[kSppScanners] = {kind::Write,    kind::Ack,   kind::PaperEnd, kind::Unselect,
                                            kind::Autofeed, kind::Error, kind::Initial};

// The conflict test of each scanner (row) against each other line (column):
// idle level and whether the window is open.
struct Conflict {
    int idle;
    bool open;
};
constexpr Conflict C1{1, false}, O1{1, true}, C0{0, false}, O0{0, true}, NA{1, false};
constexpr Conflict kSppConflicts[kSppScanners][kSppScanners] = {
    {NA, C1, C0, C1, C1, C1, C1},  // /Strobe
    {O1, NA, C0, C1, C1, C1, C1},  // /ACK
    {O1, O1, NA, C1, O1, C1, C1},  // PE
    {O1, O1, O0, NA, O1, O1, O1},  // Select
    {O1, O1, C0, C1, NA, C1, C1},  // /Autofeed
    {O1, O1, O0, C1, O1, NA, O1},  // /Error
    {O1, O1, O0, C1, O1, C1, NA},  // /Init
};

// Whether line x has no pending activity conflicting with an event at p,
// given the last record end h, x's idle level, the window and x's scanner cursor.
bool IsLineQuiet(const Frame& f, const Line* x, int64_t p, int64_t h, int idle, bool open, int cursor)
{
    const int k = f.Interval(x, p);
    if (k < cursor)
        return true;
    const int activeEdge = idle == 1 ? kFalling : kRising;
    const int returnEdge = 1 - activeEdge;
    const int64_t t = f.Pos(x, k);
    const int et = f.Edge(x, t);
    auto previousPasses = [&] {
        const int64_t t2 = f.Pos(x, k - 1);
        return t2 <= h || f.Edge(x, t2) != activeEdge || t2 >= p;
    };
    if (!open) {
        if (t < h)
            return true;
        if (et == activeEdge && t <= p)
            return false;
        if (t <= h)
            return true;
        if (et != returnEdge || t > p)
            return true;
        return previousPasses();
    }
    if (idle == 1 && t == p && k - cursor > 1)
        return false;
    if (t <= h)
        return true;
    if (et == activeEdge && t < p)
        return false;
    if (et != returnEdge || t >= p)
        return true;
    return previousPasses();
}

void DecodeSppMode(Frame& f)
{
    Bound b;
    if (!BindLines(f.m, f.r, SppDataChannel, SppDataEndChannel, kSppSpecs, b))
        return;
    std::array<Scanner, kSppScanners> s;
    for (int i = 0; i < kSppScanners; ++i)
        s[i] = ScanRange(f, b.lines[i], kSppEdges[i]);
    const Line* busy = b.lines[SBusy];
    const Line* selin = b.lines[SSelin];
    int64_t h = 0;
    RunScanners(f, s, [&](int i, bool forceSkip) {
        Scanner& sc = s[i];
        return Walk(f, sc, forceSkip, [&](int64_t p) {
            if (f.EdgeOfTransition(sc.line, sc.cursor) != sc.edge || p < h || (i == SStrobe && f.High(busy, p)))
                return Step::Next;
            for (int x = 0; x < kSppScanners; ++x) {
                if (x == i || !s[x].line)
                    continue;
                const Conflict c = kSppConflicts[i][x];
                if (!IsLineQuiet(f, s[x].line, p, h, c.idle, c.open, s[x].cursor))
                    return Step::Blocked;
            }
            const int64_t end = std::min(f.Pos(sc.line, sc.cursor + 1), f.rangeEnd);
            const int64_t at = std::max(p, f.unknownStart);
            if (i == SStrobe) {
                if (!selin || f.High(selin, at))
                    f.Add(at, kind::Write, f.Byte(b, at));
                else
                    f.Add(at, kind::Read, f.Byte(b, end));
            } else {
                f.Add(at, kSppKinds[i], 0);
            }
            f.Add(end, kind::Unknown, 0);
            h = end;
            return end >= f.rangeEnd ? Step::Stop : Step::Next;
        });
    });
}

// ------------------------------------------------------------ EPP and ECP

// The edge test of line x at an event p (EPP: against the last record end h;
// ECP: against x's scanner cursor).
bool EdgeQuiet(const Frame& f, const Line* x, int64_t p, int activeEdge, bool open, const int64_t* h,
               int cursor)
{
    if (!x)
        return true;
    const int k = f.Interval(x, p);
    const int64_t t = f.Pos(x, k);
    if (h ? t <= *h : k < cursor)
        return true;
    const bool before = open ? t < p : t <= p;
    const int et = f.Edge(x, t);
    if (et == activeEdge && before)
        return false;
    if (et == 1 - activeEdge && before) {
        const int64_t t2 = f.Pos(x, k - 1);
        if (t2 > f.rangeStart && f.Edge(x, t2) == activeEdge && (!h || t2 > *h))
            return false;
    }
    return true;
}

enum EppLine { EWait, EInterrupt, EInit, EWrite, EDataStb, EAddrStb, kEppLines };
constexpr LineSpec kEppSpecs[kEppLines] = {
    {EppWaitChannel, true}, {EppInterruptChannel, false}, {EppInitChannel, false},
    {EppWriteChannel, true}, {EppDataStrobeChannel, true}, {EppAddrStrobeChannel, true},
};
// Bus-order fallback order of the required lines: /Write, /Wait, /Datastb, /Addstb.
constexpr LineSpec kEppFallback[] = {
    {EppWriteChannel, true}, {EppWaitChannel, true}, {EppDataStrobeChannel, true}, {EppAddrStrobeChannel, true},
    {EppInterruptChannel, false}, {EppInitChannel, false},
};

// Binds with the fallback order, then gives the lines in the decoder's order.
template <size_t N>
bool BindInOrder(Frame& f, int db0, int db7, std::span<const LineSpec> order, const LineSpec (&specs)[N], Bound& b)
{
    if (!BindLines(f.m, f.r, db0, db7, order, b))
        return false;
    const std::array<const Line*, 10> ordered = b.lines;
    b.lines.fill(nullptr);
    for (size_t i = 0; i < N; ++i)
        for (size_t j = 0; j < order.size(); ++j)
            if (order[j].field == specs[i].field)
                b.lines[i] = ordered[j];
    return true;
}

void DecodeEppMode(Frame& f)
{
    Bound b;
    if (!BindInOrder(f, EppDataChannel, EppDataEndChannel, kEppFallback, kEppSpecs, b))
        return;
    const auto* wait = b.lines[EWait];
    const auto* irq = b.lines[EInterrupt];
    const auto* init = b.lines[EInit];
    const auto* write = b.lines[EWrite];
    const auto* dstb = b.lines[EDataStb];
    const auto* astb = b.lines[EAddrStb];
    std::array<Scanner, 3> s = {ScanRange(f, wait, kRising), ScanRange(f, irq, kRising), ScanRange(f, init, kFalling)};
    int64_t h = 0;
    RunScanners(f, s, [&](int i, bool forceSkip) {
        Scanner& sc = s[i];
        return Walk(f, sc, forceSkip, [&](int64_t p) {
            if (f.EdgeOfTransition(sc.line, sc.cursor) != sc.edge || p <= h)
                return Step::Next;
            bool quiet;
            if (i == 0)
                quiet = EdgeQuiet(f, irq, p, kRising, false, &h, 0) && EdgeQuiet(f, init, p, kFalling, false, &h, 0);
            else if (i == 1)
                quiet = EdgeQuiet(f, wait, p, kRising, true, &h, 0) && EdgeQuiet(f, init, p, kFalling, true, &h, 0);
            else
                quiet = EdgeQuiet(f, irq, p, kRising, false, &h, 0) && EdgeQuiet(f, wait, p, kRising, true, &h, 0);
            if (!quiet)
                return Step::Blocked;
            int64_t end = std::min(f.Pos(sc.line, sc.cursor + 1), f.rangeEnd);
            if (i == 0) {
                const int w = f.Level(write, p), d = f.Level(dstb, p), a = f.Level(astb, p);
                int16_t k = 0;
                if (d == 0 && a == 1)
                    k = w == 0 ? kind::WriteData : kind::ReadData;
                else if (d == 1 && a == 0)
                    k = w == 0 ? kind::WriteAddress : kind::ReadAddress;
                if (k)
                    f.Add(p, k, f.Byte(b, p));
                for (const Line* x : {write, dstb, astb})
                    end = f.Clip(x, end, p);
            } else if (i == 1) {
                f.Add(p, kind::Interrupt, 0);
                for (const Line* x : {write, wait, dstb, astb, init})
                    end = f.Clip(x, end, p);
            } else {
                f.Add(p, kind::Initial, 0);
            }
            f.Add(end, kind::Unknown, 0);
            h = end;
            return end >= f.rangeEnd ? Step::End : Step::Next;
        });
    });
}

enum EcpLine { PHostClk, PPeriphClk, PPeriphAck, PAckReverse, PHostAck, PXFlag, PPeriphRequest, PReverseRequest,
               PActive1284, kEcpLines };
// Also the bus-order fallback order of the required lines.
constexpr LineSpec kEcpSpecs[kEcpLines] = {
    {EcpHostClkChannel, true},         {EcpPeriphClkChannel, true},     {EcpPeriphAckChannel, true},
    {EcpAckReverseChannel, true},      {EcpHostAckChannel, true},       {EcpXFlagChannel, false},
    {EcpPeriphRequestChannel, false},  {EcpReverseRequestChannel, false}, {Ecp1284ActiveChannel, false},
};

void DecodeEcpMode(Frame& f)
{
    Bound b;
    if (!BindLines(f.m, f.r, EcpDataChannel, EcpDataEndChannel, kEcpSpecs, b))
        return;
    const auto& l = b.lines;
    std::array<Scanner, 2> s = {ScanRange(f, l[PHostClk], kRising), ScanRange(f, l[PPeriphClk], kRising)};
    bool phase = false;
    // The record end of a transfer: the scanner line's next transition, clipped by the other lines.
    auto transferEnd = [&](int i, int64_t p) {
        int64_t end = std::min(f.Pos(s[i].line, s[i].cursor + 1), f.rangeEnd);
        for (int x : {i == 0 ? PPeriphClk : PHostClk, PPeriphAck, PAckReverse, PXFlag, PHostAck, PPeriphRequest,
                      PReverseRequest, PActive1284})
            end = f.Clip(l[x], end, p);
        return end;
    };
    RunScanners(f, s, [&](int i, bool forceSkip) {
        Scanner& sc = s[i];
        return Walk(f, sc, forceSkip, [&](int64_t p) {
            if (f.EdgeOfTransition(sc.line, sc.cursor) != kRising)
                return Step::Next;
            const int other = 1 - i;
            if (!EdgeQuiet(f, s[other].line, p, kRising, i == 0, nullptr, s[other].cursor))
                return Step::Blocked;
            const int64_t end = transferEnd(i, p);
            int16_t k = 0;
            if (i == 0) {
                const int64_t a = f.NextAfter(l[PHostAck], p), bb = f.NextAfter(l[PPeriphAck], p),
                              c = f.NextAfter(l[PPeriphClk], p);
                phase = !((bb < c && p < bb && bb < a) || (c < bb && p < c && c < a));
                if (phase) {
                    if (f.HighOrUnbound(l[PActive1284], p) && !f.High(l[PPeriphClk], p) &&
                        f.HighOrUnbound(l[PPeriphRequest], p) && f.HighOrUnbound(l[PXFlag], p) &&
                        f.High(l[PAckReverse], p))
                        k = kind::EcpActive;
                    else
                        phase = false;
                } else if (f.High(l[PAckReverse], p) && f.High(l[PPeriphAck], p) &&
                           f.HighOrUnbound(l[PReverseRequest], p)) {
                    // A forward transfer that reaches the range end ends the decode unrecorded.
                    if (end >= f.rangeEnd)
                        return Step::Stop;
                    k = kind::Forward;
                }
            } else if (f.High(l[PHostAck], p) && !f.High(l[PAckReverse], p)) {
                if (phase)
                    k = kind::Initial;
                else if (!l[PReverseRequest] || !f.High(l[PReverseRequest], p))
                    k = kind::Reverse;
            }
            if (!k)
                return Step::Next;
            f.Add(p, k, k == kind::Initial ? 0 : f.Byte(b, p));
            f.Add(end, kind::Unknown, 0);
            return end >= f.rangeEnd ? Step::End : Step::Next;
        });
    });
}

} // namespace

bool DecodeLpt(LptModule& m, CBPOParamters& r)
{
    m.SetDecodeEnd(r.m_nRecordLength > 0 ? static_cast<uint32_t>(r.m_nRecordLength) : 0);
    const int64_t unknownStart = static_cast<int64_t>(r.GetUnknowSize()) + 1;
    int64_t start = unknownStart;
    int64_t end = std::max<int64_t>(r.m_nRecordLength, 0);
    // The range the mode decoders keep to: the bars with the range flag;
    // without it the decode start and the sample limit, not the bars.
    int64_t rangeStart = start;
    if (r.m_bDecodeRange) {
        start = std::max<int64_t>(start, r.m_nRangeStart);
        end = r.m_nRangeEnd;
        rangeStart = r.m_nRangeStart;
    }
    // The store is emptied first, also for a bus that is too small.
    m.MainStore().Clear();
    if (r.GetChannelCount() < kMinChannels) {
        // Its opening record too keeps inside the decode range.
        if (start <= end)
            m.AddBusRecordWithinLimit(start, 0, kind::Unknown, m.GetFieldKindColour(kind::Unknown));
        return false;
    }
    if (start > end)
        return false;
    m.AddBusRecordWithinLimit(start, 0, kind::Unknown, m.GetFieldKindColour(kind::Unknown));
    Frame f{m, r, unknownStart, rangeStart, end};
    f.TakeColours();
    switch (m.Setting(Mode)) {
    case 0: DecodeSppMode(f); break;
    case 1: DecodeEppMode(f); break;
    case 2: DecodeEcpMode(f); break;
    default: break;
    }
    return true;
}

} // namespace lpt
