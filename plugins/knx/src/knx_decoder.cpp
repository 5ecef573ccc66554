// The KNX TP-UART decoder: the Tx line (TP-UART to host: indications,
// confirmations and bus telegrams at the bus's pace) and the Rx line (host to
// TP-UART: requests and telegrams as service/telegram byte pairs), both 8E1.
//
// The run walks the two transition lists: whichever line speaks first after
// both were idle opens a sequence, which reads its characters at computed bit
// centres, pairs them with the other line's answer and leaves the two
// transition indexes behind what it read. Checksums and lengths are recorded
// as read, not compared.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "busmodule/channel_cursor.h"
#include "knx_module.h"

namespace knx {

namespace {

int64_t Trunc(double v) { return TruncPosition(v); }

bool IsStandard(uint32_t cf) { return cf >= 0x80 && cf <= 0xBF; }
bool IsExtended(uint32_t cf) { return cf < 0x40; }

} // namespace

// The two lines of a run and the four readers over them.
class KnxLines {
public:
    KnxLines(const CBPOSubItem& tx, const CBPOSubItem& rx, KnxTiming t)
        : tx(tx, false), rx(rx, false), T(t.bit), s(t.sample)
    {
    }

    ChannelCursor tx, rx;
    double T, s;

    static int64_t Pos(ChannelCursor& c, int k) { return c.TransitionAt(k); }
    static int Index(ChannelCursor& c, int64_t p) { return c.Interval(p); }
    static int64_t Next(ChannelCursor& c, int64_t p) { return c.TransitionAt(c.Interval(p) + 1); }
    int64_t At(int64_t p, double bits) const { return Trunc(static_cast<double>(p) + bits * T); }
    int64_t Sample(int64_t p) const { return Trunc(static_cast<double>(p) + s); }

    bool Read(KnxReader r, int64_t& p, uint32_t& value);
};

bool KnxLines::Read(KnxReader r, int64_t& p, uint32_t& value)
{
    const bool onTx = r == KnxReader::Paced || r == KnxReader::PlainTx;
    ChannelCursor& c = onTx ? tx : rx;
    const int64_t p0 = p;
    const int edge = c.EdgeType(p);
    if (onTx ? edge == 0 : edge != 1)
        return false;
    if (c.RawLevel(Sample(p)) != 0) {
        if (r != KnxReader::PlainRx)
            p = Next(c, p0);
        return false;
    }
    // Bits are placed on the exact bit time from the start edge (positions
    // truncated bit by bit would lose up to a sample a bit, which at a few
    // samples a bit moves the sample point out of the bit).
    auto bitStart = [&](int j) { return At(p0, j); };
    auto sampleOf = [&](int j) { return Trunc(static_cast<double>(p0) + j * T + s); };
    value = 0;
    int ones = 0;
    for (int j = 0; j < 8; ++j) {
        if (c.RawLevel(sampleOf(j + 1))) {
            value |= 1u << j;
            ++ones;
        }
    }
    const bool parityOk = c.RawLevel(sampleOf(9)) == (ones & 1);
    p = bitStart(10);
    int64_t stopSample = sampleOf(10);
    if (r == KnxReader::Paced && parityOk) {
        // The stop bit's start resynchronised on a transition between the
        // parity and stop sample points.
        if (Index(c, sampleOf(9)) != Index(c, stopSample)) {
            p = Pos(c, Index(c, stopSample));
            stopSample = Sample(p);
        }
    }
    const bool stopHigh = c.RawLevel(stopSample) != 0;
    if (!parityOk) {
        const int k = Index(c, stopSample);
        p = Pos(c, k + (stopHigh ? 1 : 2));
        return false;
    }
    if (!stopHigh) {
        p = Pos(c, Index(c, p) + 2);
        return false;
    }
    if (r == KnxReader::PlainTx || r == KnxReader::PlainRx) {
        p = Pos(c, Index(c, stopSample));
        return true;
    }
    const int64_t n = Next(c, stopSample);
    const double g = static_cast<double>(n - p) / T;
    const bool ok = r == KnxReader::Paced ? g > 11 && g < 24 : g <= 2;
    // Either way on the transition after the stop bit's sample point (the
    // computed stop start may fall a sample short of the stop bit's own edge).
    p = n;
    return ok;
}

namespace {

class KnxRun {
public:
    KnxRun(KnxModule& m, KnxLines& l, int64_t start, int64_t end)
        : m_m(m), m_store(m.MainStore()), m_colours(m), L(l), T(l.T), m_start(start), m_end(end)
    {
    }

    void Run();

private:
    void Add(int64_t p, int64_t v, int16_t k) { m_m.AddBusRecordWithinLimit(p, v, k, m_colours(k)); }
    void RemoveFrom(int64_t p)
    {
        if (p >= 0 && p <= int64_t{0xFFFFFFFF})
            m_store.RemoveFromPos(static_cast<uint32_t>(p));
        else if (p < 0)
            m_store.RemoveFromPos(0);
    }
    bool Read(KnxReader r, int64_t& p, uint32_t& v) { return L.Read(r, p, v); }
    // a and b just after p (the scan goes on there).
    void After(int64_t p)
    {
        a = KnxLines::Index(L.tx, p) + 1;
        b = KnxLines::Index(L.rx, p) + 1;
        if (p > y)
            y = p;
    }
    int64_t Prev(ChannelCursor& c, int64_t p) { return KnxLines::Pos(c, KnxLines::Index(c, p - 1)); }
    bool BothIdle(int64_t p)
    {
        const double tx = std::trunc(static_cast<double>(p - Prev(L.tx, p)) / T);
        const double rx = std::trunc(static_cast<double>(p - Prev(L.rx, p)) / T);
        return tx >= 50 && rx >= 50;
    }
    // The next Rx falling edge after p.
    int64_t NextRxFalling(int64_t p)
    {
        int k = KnxLines::Index(L.rx, p) + 1;
        if (L.rx.EdgeType(KnxLines::Pos(L.rx, k)) != 1)
            ++k;
        return KnxLines::Pos(L.rx, k);
    }

    // Position of transition k, or the end when it is a line's last one and
    // falling, or the line has one edge at most (it carries nothing).
    int64_t Usable(ChannelCursor& c, int k)
    {
        if (c.Count() <= 1)
            return m_end;
        const int64_t p = KnxLines::Pos(c, k);
        return k >= 0 && k + 1 >= c.Count() && p < m_end && c.EdgeType(p) == 1 ? m_end : p;
    }
    void TxSequence(int64_t m, int64_t prx);
    void RxSequence(int64_t r, int64_t ptx);
    // A telegram on the Tx line from its control field at m; returns false
    // when the sequence has ended (the scan position set), true with e on the
    // reader's position after the checksum.
    bool TxTelegram(int64_t m, bool echo, int64_t& e);
    // The host-request probe over a field [start, end): replaces its records.
    void Probe(int64_t fieldStart, int64_t after, int64_t fieldEnd, bool echo);
    bool HostTelegram(int64_t q);
    // The TP-UART's answer after a host byte ending at e, inside window bit times.
    bool Answer(int64_t e, double window, uint32_t& byte, int16_t& k);

    KnxModule& m_m;
    CBusDataArray& m_store;
    KindColours m_colours;
    KnxLines& L;
    double T;
    int64_t m_start, m_end;
    int a = 0, b = 0, lastA = 0, lastB = 0;
    int64_t y = 0;
    bool m_stop = false;
};

void KnxRun::Run()
{
    y = m_start;
    a = KnxLines::Index(L.tx, y);
    b = KnxLines::Index(L.rx, y);
    lastA = KnxLines::Index(L.tx, m_end);
    lastB = KnxLines::Index(L.rx, m_end);
    for (; y < m_end && !m_stop; y = std::max(y + 1, Trunc(static_cast<double>(y) + T))) {
        // A falling edge with nothing after it starts no character nor a
        // measurable pulse: that line is through.
        const int64_t ptx = Usable(L.tx, a);
        if (ptx <= m_start) {
            a += KnxLines::Pos(L.tx, a + 1) <= L.At(m_start, 50) ? 2 : 1;
            continue;
        }
        const int64_t prx = Usable(L.rx, b);
        if (prx <= m_start) {
            b += KnxLines::Pos(L.rx, b + 1) <= L.At(m_start, 50) ? 2 : 1;
            continue;
        }
        // A line with nothing more to say leaves the other one decoding: the
        // run ends when both are through.
        if (ptx >= m_end && prx >= m_end)
            break;
        if (prx < m_end && L.rx.EdgeType(prx) != 1) {
            Add(prx, 0, kind::End);
            if (++b > lastB && ptx >= m_end)
                break;
            continue;
        }
        if (ptx < m_end && L.tx.EdgeType(ptx) != 1) {
            if (++a > lastA && prx >= m_end)
                break;
            continue;
        }
        if (ptx < prx)
            TxSequence(ptx, prx);
        else
            RxSequence(prx, ptx);
    }
}

void KnxRun::TxSequence(int64_t m, int64_t prx)
{
    Add(m, 0, kind::Start);
    const int im = KnxLines::Index(L.tx, m);
    if (!BothIdle(m)) {
        Add(m, 0, kind::End);
        a = im + 2;
        return;
    }
    const int64_t pulseEnd = KnxLines::Pos(L.tx, im + 1);
    const double low = static_cast<double>(pulseEnd - m);
    if (low >= 52 * T) {
        Add(m, 0, kind::Reset);
        const int64_t e = L.At(pulseEnd, 1);
        Add(e, 0, kind::End);
        a = im + 2;
        y = std::max(y, e);
        return;
    }
    if (low > 11 * T) {
        Add(m, 0, kind::Error);
        Add(pulseEnd, 0, kind::End);
        a = im + 2;
        return;
    }
    int64_t e = 0;
    if (!TxTelegram(m, false, e))
        return;
    // Acknowledge phase: the host's answer to the telegram.
    const int64_t n = KnxLines::Next(L.rx, e);
    const double gap = static_cast<double>(n - e);
    if (gap <= 15 * T) {
        int64_t p = prx;
        uint32_t v = 0;
        if (Read(KnxReader::PlainRx, p, v)) {
            const int16_t k = HostRequestKind(static_cast<uint8_t>(v));
            if (k) {
                Add(n, 0, kind::Substitution);
                Add(n, v, k);
            } else {
                Add(n, v, kind::Error);
            }
        } else {
            Add(n, 0, kind::Error);
        }
        Add(p, 0, kind::End);
        After(p);
    } else if (gap >= 50 * T) {
        // A silent host: the Rx line goes on at its next transition, the Tx
        // line right after the checksum (what the TP-UART sends before the
        // host speaks again is not skipped).
        a = KnxLines::Index(L.tx, e) + 1;
        b = KnxLines::Index(L.rx, n);
    } else {
        Add(n, 0, kind::Error);
        const int64_t end = L.At(n, 11);
        Add(end, 0, kind::End);
        After(end);
    }
}

void KnxRun::Probe(int64_t fieldStart, int64_t after, int64_t fieldEnd, bool echo)
{
    int64_t q = NextRxFalling(fieldStart);
    if (!(q > after && static_cast<double>(q) < static_cast<double>(fieldEnd) + 35 * T))
        return;
    uint32_t v = 0;
    if (!Read(KnxReader::PlainRx, q, v))
        return;
    const int16_t k = HostRequestKind(static_cast<uint8_t>(v));
    if (!k)
        return;
    RemoveFrom(fieldStart);
    if (echo)
        Add(fieldStart, 0, kind::Start);
    Add(fieldStart, 0, kind::Substitution);
    Add(fieldStart, v, k);
}

bool KnxRun::TxTelegram(int64_t m, bool echo, int64_t& e)
{
    const KnxReader reader = KnxReader::Paced;
    // Control field (a rejected one is dropped, the next byte tried).
    uint32_t cf = 0;
    int64_t p = m;
    for (;;) {
        if (!Read(reader, p, cf)) {
            Add(m, 0, kind::Error);
            if (echo && static_cast<double>(p - m) < 85 * T) {
                After(p);
                return false;
            }
            const int64_t end = L.At(m, 11);
            Add(end, 0, kind::End);
            After(end);
            return false;
        }
        Add(m, cf, kind::ControlField);
        if (IsStandard(cf) || IsExtended(cf))
            break;
        RemoveFrom(m);
        Add(m, 0, kind::Start);
        Add(m, 0, kind::Error);
        m = p;
        if (KnxLines::Index(L.tx, m) >= lastA || m >= m_end) {
            m_stop = true;
            return false;
        }
    }
    if (echo)
        Probe(m, p, p, true);
    const bool ext = IsExtended(cf);

    // A failed field: true when it aborts the telegram (the scan goes on after it).
    auto failed = [&](int64_t fieldStart, int64_t byteStart, int64_t readerPos, bool abortRule) {
        Add(fieldStart, 0, kind::Error);
        if (abortRule && static_cast<double>(readerPos - byteStart) >= 85 * T) {
            const int64_t end = L.At(byteStart, 11);
            Add(end, 0, kind::End);
            After(end);
            return true;
        }
        return false;
    };
    const bool rule = !echo; // the Tx sequence's fields (the echo's only at control field and data)

    if (ext) {
        const int64_t f = p;
        uint32_t v = 0;
        if (Read(reader, p, v)) {
            Add(f, 0, kind::Substitution);
            Add(f, v, kind::ExtControlField);
            Probe(f, p, p, echo);
        } else if (failed(f, f, p, rule)) {
            return false;
        }
    }
    // The two addresses, high byte first.
    for (int16_t k : {kind::Source, kind::Destination}) {
        const int64_t f = p;
        uint32_t hi = 0, lo = 0;
        const bool okHi = Read(reader, p, hi);
        const int64_t second = p;
        const bool hiAborts = !okHi && static_cast<double>(p - f) >= 85 * T;
        if (hiAborts && rule && !(ext && k == kind::Destination)) {
            failed(f, f, p, true);
            return false;
        }
        const bool okLo = Read(reader, p, lo);
        if (okHi && okLo) {
            Add(f, 0, kind::Address);
            Add(f, hi * 256 + lo, k);
            Probe(f, second, p, echo);
            continue;
        }
        const int64_t at = okHi && ext && k == kind::Source ? second : f;
        if (failed(at, second, p, rule && !(ext && k == kind::Destination)))
            return false;
    }
    // Length (NCPI and length in a standard telegram).
    uint32_t count = 0;
    {
        const int64_t f = p;
        uint32_t v = 0;
        if (Read(reader, p, v)) {
            if (ext) {
                Add(f, v, kind::Length);
                count = v;
            } else {
                Add(f, v & 0xF0, kind::Ncpi);
                Add((f + p) / 2, v & 0x0F, kind::Length);
                count = v & 0x0F;
            }
            Probe(f, p, p, echo);
        } else if (failed(f, f, p, rule)) {
            return false;
        }
    }
    // TPCI.
    {
        const int64_t f = p;
        uint32_t v = 0;
        if (Read(reader, p, v)) {
            Add(f, v & 0xFC, kind::Tcpi);
            Add((f + p) / 2, v & 0x03, kind::Acpi);
            Probe(f, p, p, echo);
        } else if (failed(f, f, p, rule && !ext)) {
            return false;
        }
    }
    // Data.
    for (uint32_t i = 0; i < count && !m_stop; ++i) {
        const int64_t f = p;
        if (f >= m_end) {
            m_stop = true;
            return false;
        }
        uint32_t v = 0;
        if (Read(reader, p, v)) {
            Add(f, v, kind::Data);
            Probe(f, p, p, echo);
        } else if (failed(f, f, p, true)) {
            if (!echo)
                return false;
            p = L.At(f, 11);
            --i; // an aborted echo byte is not counted
            if (p >= m_end)
                return false;
        }
    }
    // Checksum.
    {
        const int64_t f = p;
        uint32_t v = 0;
        if (Read(echo ? KnxReader::Paced : KnxReader::PlainTx, p, v))
            Add(f, v, kind::CheckSum);
        else
            Add(f, 0, kind::Error);
    }
    e = p;
    return true;
}

bool KnxRun::Answer(int64_t e, double window, uint32_t& byte, int16_t& k)
{
    int64_t n = KnxLines::Next(L.tx, e);
    if (!(n > e && static_cast<double>(n - e) < window * T))
        return false;
    if (!Read(KnxReader::PlainTx, n, byte))
        return false;
    k = TpUartServiceKind(static_cast<uint8_t>(byte));
    return k != 0;
}

void KnxRun::RxSequence(int64_t r, int64_t ptx)
{
    if (!BothIdle(r)) {
        Add(r, 0, kind::End);
        After(r);
        return;
    }
    const int ia = KnxLines::Index(L.tx, ptx);
    const int64_t pulseEnd = KnxLines::Pos(L.tx, ia + 1);
    const double low = static_cast<double>(pulseEnd - ptx);
    if (low >= 11 * T) {
        // Host reset: U_Reset.request and the TP-UART's reset pulse and answer.
        int64_t p = r;
        uint32_t v = 0;
        if (!Read(KnxReader::PlainRx, p, v)) {
            b = KnxLines::Index(L.rx, p) + 1;
            return;
        }
        Add(r, 0, kind::Start);
        if (v != 0x01) {
            Add(r, 0, kind::Error);
            b = KnxLines::Index(L.rx, p) + 1;
            return;
        }
        Add(r, 0, kind::Substitution);
        Add(r, 1, kind::ResetRequest);
        Add(ptx, 0, low >= 52 * T ? kind::Reset : kind::Error);
        const int64_t answer = L.At(pulseEnd, 1);
        int64_t q = answer;
        uint32_t byte = 0;
        if (Read(KnxReader::PlainTx, q, byte)) {
            if (const int16_t k = TpUartServiceKind(static_cast<uint8_t>(byte)))
                Add(answer, byte, k);
        } else {
            Add(answer, 0, kind::Error);
        }
        Add(q, 0, kind::End);
        After(q);
        return;
    }
    // Host service bytes.
    for (int64_t q = r; !m_stop;) {
        if (q >= m_end) {
            m_stop = true;
            return;
        }
        int64_t p = q;
        uint32_t v = 0;
        if (!Read(KnxReader::BackToBack, p, v)) {
            Add(q, 0, kind::Start);
            Add(q, 0, kind::Error);
            const int64_t end = L.At(q, 11);
            Add(end, 0, kind::End);
            After(end);
            return;
        }
        Add(q, 0, kind::Start);
        Add(q, 0, kind::Substitution);
        if (v == 0x80) {
            Add(q, 0x80, kind::DataStart);
            uint32_t byte = 0;
            int16_t k = 0;
            if (Answer(p, 10, byte, k)) {
                RemoveFrom(q);
                Add(q, 0, kind::Start);
                Add(q, 0, kind::Substitution);
                Add(q, byte, k);
                After(p);
                return;
            }
            HostTelegram(p);
            return;
        }
        if (const int16_t k = HostServiceKind(static_cast<uint8_t>(v)))
            Add(q, v, k);
        uint32_t byte = 0;
        int16_t k = 0;
        const bool answered = Answer(p, 10, byte, k);
        RemoveFrom(q);
        Add(q, 0, kind::Start);
        if (answered) {
            Add(q, 0, kind::Substitution);
            Add(q, byte, k);
        } else {
            Add(q, 0, kind::Error);
        }
        if (p <= q) {
            After(q);
            return;
        }
        q = p;
        After(q);
    }
}

bool KnxRun::HostTelegram(int64_t q)
{
    // The host's bytes in pairs: a service byte, then a telegram byte.
    int64_t p = q;
    bool aborted = false;
    // One byte with the back-to-back reader (the checksum with the plain Rx reader).
    auto byteAt = [&](uint32_t& v, KnxReader reader, int16_t failKindEndBits, bool& ok) {
        const int64_t start = p;
        ok = Read(reader, p, v);
        if (!ok) {
            if (static_cast<double>(p - start) >= 13 * T) {
                Add(start, 0, kind::Error);
                const int64_t end = L.At(start, failKindEndBits);
                Add(end, 0, kind::End);
                After(end);
                aborted = true;
            } else {
                Add(start, 0, kind::Error);
            }
        }
        return start;
    };
    auto answerAfter = [&](int64_t start, double window) {
        uint32_t byte = 0;
        int16_t k = 0;
        if (Answer(p, window, byte, k)) {
            RemoveFrom(start);
            Add(start, 0, kind::Substitution);
            Add(start, byte, k);
        }
    };
    auto service = [&](int endBits) {
        uint32_t v = 0;
        bool ok = false;
        const int64_t start = byteAt(v, KnxReader::BackToBack, static_cast<int16_t>(endBits), ok);
        if (ok) {
            Add(start, 0, kind::Substitution);
            if (const int16_t k = HostServiceKind(static_cast<uint8_t>(v)))
                Add(start, v, k);
            answerAfter(start, 10);
        }
        return !aborted;
    };
    // A telegram byte: its records through add(start, value, end).
    auto field = [&](auto&& add, double window = 10) {
        uint32_t v = 0;
        bool ok = false;
        const int64_t start = byteAt(v, KnxReader::BackToBack, 2, ok);
        if (ok) {
            add(start, v, p);
            answerAfter(start, window);
        }
        return ok;
    };

    uint32_t cf = 0;
    bool cfOk = field([&](int64_t s, uint32_t v, int64_t) { Add(s, v, kind::ControlField); cf = v; }, 13);
    if (aborted)
        return false;
    if (cfOk && !IsStandard(cf) && !IsExtended(cf)) {
        After(p);
        return false;
    }
    const bool ext = cfOk && IsExtended(cf);
    if (ext) {
        if (!service(2))
            return false;
        field([&](int64_t s, uint32_t v, int64_t) {
            Add(s, 0, kind::Substitution);
            Add(s, v, kind::ExtControlField);
        });
        if (aborted)
            return false;
    }
    auto address = [&](int16_t k) {
        return field([&](int64_t s, uint32_t v, int64_t) {
            Add(s, 0, kind::Address);
            Add(s, v, k);
        });
    };
    if (!service(2) || (address(kind::Source), aborted))
        return false;
    if (!service(2) || (address(kind::Source), aborted))
        return false;
    if (!service(11) || (address(kind::Destination), aborted))
        return false;
    {
        // The service byte before the destination's low byte: the scan
        // cursor moves to the next Rx transition, and only a silence of 65 bit
        // times aborts the telegram.
        const int64_t start = p;
        uint32_t v = 0;
        if (Read(KnxReader::BackToBack, p, v)) {
            Add(start, 0, kind::Substitution);
            if (const int16_t k = HostServiceKind(static_cast<uint8_t>(v)))
                Add(start, v, k);
            answerAfter(start, 10);
        } else {
            Add(start, 0, kind::Error);
            const int64_t n = KnxLines::Next(L.rx, p);
            y = std::max(y, n);
            if (static_cast<double>(n - start) >= 65 * T) {
                const int64_t end = L.At(p, 2);
                Add(end, 0, kind::End);
                After(end);
                return false;
            }
        }
        if (address(kind::Destination), aborted)
            return false;
    }
    uint32_t count = 0;
    if (!service(2))
        return false;
    field([&](int64_t s, uint32_t v, int64_t e) {
        if (ext) {
            Add(s, v, kind::Length);
            count = v;
        } else {
            Add(s, v & 0xF0, kind::Ncpi);
            Add((s + e) / 2, v & 0x0F, kind::Length);
            count = v & 0x0F;
        }
    });
    if (aborted || !service(2))
        return false;
    field([&](int64_t s, uint32_t v, int64_t e) {
        Add(s, v & 0xFC, kind::Tcpi);
        Add((s + e) / 2, v & 0x03, kind::Acpi);
    });
    if (aborted)
        return false;
    for (uint32_t i = 0; i < count;) {
        if (p >= m_end) {
            m_stop = true;
            return false;
        }
        aborted = false;
        if (!service(2))
            continue; // the loop reads on at the new position, the byte not counted
        field([&](int64_t s, uint32_t v, int64_t) { Add(s, v, kind::Data); });
        if (aborted)
            continue;
        ++i;
    }
    aborted = false;
    if (!service(2))
        return false;
    {
        uint32_t v = 0;
        const int64_t start = p;
        if (Read(KnxReader::PlainRx, p, v))
            Add(start, v, kind::CheckSum);
        else
            Add(start, 0, kind::Error);
    }
    Add(p, 0, kind::End);
    After(p);
    // The TP-UART's echo of the telegram and its confirmation.
    const int64_t d = KnxLines::Next(L.tx, p);
    if (static_cast<double>(d - p) > 30 * T || d >= m_end)
        return true;
    Add(d, 0, kind::Start);
    int64_t e = 0;
    if (!TxTelegram(d, true, e))
        return true;
    int64_t c = e;
    uint32_t v = 0;
    if (Read(KnxReader::PlainTx, c, v)) {
        if (const int16_t k = TpUartServiceKind(static_cast<uint8_t>(v))) {
            Add(e, 0, kind::Substitution);
            Add(e, v, k);
        } else {
            Add(e, v, kind::Error);
        }
    } else {
        Add(e, 0, kind::Error);
    }
    Add(c, 0, kind::End);
    After(c);
    return true;
}

} // namespace

bool ReadKnxByte(KnxModule& m, CBPOParamters& record, KnxReader reader, uint32_t& position, uint32_t& value)
{
    if (record.GetChannelCount() < 2)
        return false;
    const int tx = FindChannelIndex(record, m.Setting(TxChannel));
    const int rx = FindChannelIndex(record, m.Setting(RxChannel));
    const CBPOSubItem* t = record.GetChannel(tx >= 0 ? tx : 0);
    const CBPOSubItem* r = record.GetChannel(rx >= 0 ? rx : 1);
    if (!t || !r)
        return false;
    KnxLines lines(*t, *r, KnxTimingOf(m, record.m_dSampleFreq));
    int64_t p = position;
    const bool ok = lines.Read(reader, p, value);
    position = ChannelCursor::Clamp(p);
    return ok;
}

void DecodeKnx(KnxModule& m, CBPOParamters& record)
{
    const int64_t length = record.m_nRecordLength > 0 ? record.m_nRecordLength : 0;
    int64_t start = std::max(0, record.GetUnknowSize());
    int64_t end = length;
    if (record.m_bDecodeRange) {
        if (record.m_nRangeStart > start)
            start = record.m_nRangeStart;
        end = std::min<int64_t>(std::max<int64_t>(record.m_nRangeEnd, 0), length);
    }
    m.SetDecodeEnd(static_cast<uint32_t>(end));
    m.MainStore().Clear();
    m.AddBusRecord(0, 0, kind::Unknown, m.GetFieldKindColour(kind::Unknown));
    if (record.GetChannelCount() < 2)
        return;
    const int tx = FindChannelIndex(record, m.Setting(TxChannel));
    const int rx = FindChannelIndex(record, m.Setting(RxChannel));
    const CBPOSubItem* t = record.GetChannel(0);
    const CBPOSubItem* r = record.GetChannel(1);
    if (tx >= 0 && rx >= 0) {
        t = record.GetChannel(tx);
        r = record.GetChannel(rx);
    } else if (t && r) {
        m.SetSetting(TxChannel, t->m_nChannel);
        m.SetSetting(RxChannel, r->m_nChannel);
    }
    if (!t || !r)
        return;
    const KnxTiming timing = KnxTimingOf(m, record.m_dSampleFreq);
    // Fewer than one sample a bit cannot be read (no rate at all, for one).
    if (!UsableBitTime(timing.bit) || start >= end)
        return;
    KnxLines lines(*t, *r, timing);
    KnxRun(m, lines, start, end).Run();
}

} // namespace knx
