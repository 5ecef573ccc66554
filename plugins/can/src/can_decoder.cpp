// The CAN decoder: one line sampled on a fixed bit grid from each start of
// frame, stuff bits removed, the CRC-15 recomputed, the trailer checked.
//
// A bit starting at sample F is read at trunc((F*P + s*B)/P) (P the sample
// period, B the bit time, s the sample point); the next bit starts L = B/P
// samples on (the exact fraction when a bit is not a whole number of samples;
// whole multiples of trunc(B/P) would lose a sample a bit). The start of frame
// sets the grid, and as a CAN node does, every recessive-to-dominant edge
// within the frame resynchronises it: a dominant bit whose level began after
// the previous bit's sample starts at that edge, and the sample point keeps
// its place in the bit. A sender whose clock is off from the nominal rate, or
// a bit time that is no whole number of samples, then never drifts the grid
// by more than the stretch between two such edges (at most ten bits with
// stuffing). Records sit at the sample that holds their start. Stuff bits are followed as a
// receiver does: after five equal bits the next one is a stuff bit, and the
// stuff bit opens the next run. A stuff bit that repeats a recessive run is a
// stuff error. One that repeats a dominant run is taken as the sixth bit of
// an error flag when the flag is followed by eight recessive bits (its
// delimiter): the field in progress becomes an Error record (or, when the
// flag began in an earlier field, the last record is marked as Error), an
// Unknown mark follows the delimiter and decoding resumes there. The same
// test runs on the acknowledge delimiter and on the end of frame. After any
// other error (a stuff error, an end of frame that is not recessive) the grid
// may no longer lie on the sender's bits, and edges inside the rest of the
// frame are no starts of frame: decoding resumes at the first edge to
// dominant that follows an end of frame and intermission (ten recessive
// bits), which every frame on a loaded bus has before it.
#include <algorithm>
#include <cmath>

#include "busmodule/channel_cursor.h"
#include "busmodule/serial_common.h"
#include "can_module.h"

namespace canmod {

namespace {

constexpr int kMessageRateTooHigh = 23;
// Beyond this many samples per bit no frame fits in a capture.
constexpr double kMaxSamplesPerBit = 4294967296.0;

int64_t Trunc(double v) { return static_cast<int64_t>(std::trunc(v)); }

// Samples from one bit's start to the next: the whole number when the bit
// time is one (to rounding), else the exact fraction; at least one sample.
double FieldStep(double samplesPerBit)
{
    const double whole = std::round(samplesPerBit);
    const double step = std::fabs(samplesPerBit - whole) < 1e-6 ? whole : samplesPerBit;
    return step < 1 ? 1 : step;
}

// How a field read ended.
enum class Stop { None, Cut, StuffError, ErrorFrame };

struct FieldRead {
    uint64_t value = 0;     // de-stuffed
    int bits = 0;           // samples taken, stuff bits included
    double start = 0;       // the first bit's start (after resynchronisation)
    double next = 0;        // the start of the bit after the last one read
    Stop stop = Stop::None;
    int flagInField = 0;    // error frame: dominant bits of the flag inside this field
    double resume = 0;      // error frame: the end of its delimiter
};

class CanRun {
public:
    CanRun(CanModule& m, const CBPOSubItem& ch, int64_t end, double period, double bitTime, double samplePoint)
        : m_m(m), m_store(m.MainStore()), m_line(ch, m.Setting(ReverseDecoding) != 0), m_end(end), m_p(period),
          m_b(bitTime), m_step(FieldStep(bitTime / period)), m_s(samplePoint), m_idleBits(m.Setting(IdleBitsStart) != 0),
          m_afterEnd(m.Setting(StartAfterEnd) != 0), m_combine(m.Setting(CombineIds) != 0),
          m_withoutDelimiter(m.Setting(CrcWithoutDelimiter) == 1)
    {
    }

    void Scan(int64_t p);

private:
    // Frame result: the position the scan goes on from, or the end of the run.
    struct FrameEnd {
        bool endRun;
        int64_t at;
        bool lost = false;  // an error left the sender's bits behind
    };

    // Records sit at the sample that holds the field's start.
    void Add(double p, int16_t k, int64_t data) { m_m.AddKindRecord(Trunc(p), k, data); }
    void Mark(double p, int16_t k) { Add(p, k, k); }
    bool LastIs(int16_t k) const { return m_store.MatchLastFlag(k); }
    int Last() const { return m_store.GetAryCount() - 1; }
    void MarkLastError() { m_store.SetBusAryFlag(Last(), kind::Error); }

    int64_t Sample(double field, double k) const
    {
        return Trunc((static_cast<double>(field) * m_p + (k + m_s) * m_b) / m_p);
    }
    int Bit(int64_t at) { return m_line.Level(at); }
    int ReadBitAt(double& x);
    // Whether the line was recessive for an end of frame and intermission before edge.
    bool QuietBefore(int64_t edge);
    void CountBit(int b)
    {
        if (b == m_runBit) {
            ++m_run;
        } else {
            m_runBit = b;
            m_run = 1;
        }
        if (m_run == 5)
            m_pending = true;
    }
    void AppendCrcBits(uint64_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            m_crc.push_back(static_cast<uint32_t>((value >> i) & 1));
    }

    // Positions inside a frame are bit starts in samples, fractional where a
    // bit is not a whole number of samples.
    bool IsRecessiveRun(double bit);
    bool ErrorFlagFrom(double bit, int dominant, double& last);
    FieldRead ReadField(double f, int width, bool crcField);
    Stop SkipStuff(double& f, double& resume);
    bool SingleBit(double& f, int16_t k, int& bit, FrameEnd& end);
    FrameEnd ErrorFrameEnd(double resume);
    FrameEnd Frame(int64_t c);
    bool Trailer(int16_t expected, double& w, bool& lost);
    double OverloadTest(double v);

    CanModule& m_m;
    CBusDataArray& m_store;
    ChannelCursor m_line;
    int64_t m_end;
    double m_p, m_b;
    double m_step;      // samples from one bit's start to the next
    double m_s;
    bool m_idleBits, m_afterEnd, m_combine, m_withoutDelimiter;

    std::vector<uint32_t> m_crc;
    int m_runBit = 0, m_run = 0;
    bool m_pending = false;   // the next bit is a stuff bit
    bool m_remote = false, m_extended = false;
    int64_t m_lastSample = 0;   // where the frame's last bit was read
};

int CanRun::ReadBitAt(double& x)
{
    int64_t at = Sample(x, 0);
    if (at >= m_end)
        return -1;
    const int b = Bit(at);
    if (b == 0) {
        // The dominant level began at this edge: the bit starts there when the
        // edge came after the last bit's sample.
        const int64_t edge = m_line.TransitionAt(m_line.Interval(at));
        if (edge > m_lastSample && static_cast<double>(edge) != x) {
            x = static_cast<double>(edge);
            at = Sample(x, 0);
        }
    }
    m_lastSample = at;
    return b;
}

bool CanRun::QuietBefore(int64_t edge)
{
    // Ten bit times less half a bit for the sender's clock.
    const int k = m_line.Interval(edge);
    return k > 0 && static_cast<double>(edge - m_line.TransitionAt(k - 1)) >= 9.5 * m_b / m_p;
}

bool CanRun::IsRecessiveRun(double bit)
{
    for (int k = 1; k <= 8; ++k) {
        const int64_t at = Sample(bit + k * m_step, 0);
        if (at >= m_end || Bit(at) != 1)
            return false;
    }
    return true;
}

bool CanRun::ErrorFlagFrom(double bit, int dominant, double& last)
{
    // The flag goes on while the line stays dominant (up to twelve bits when
    // flags of several nodes overlap); its delimiter must follow.
    last = bit;
    while (dominant < 12) {
        const int64_t at = Sample(last + m_step, 0);
        if (at >= m_end || Bit(at) != 0)
            break;
        last += m_step;
        ++dominant;
    }
    return dominant >= 6 && IsRecessiveRun(last);
}

FieldRead CanRun::ReadField(double f, int width, bool crcField)
{
    FieldRead r;
    r.start = f;
    const int dominant0 = m_runBit == 0 ? m_run : 0;
    const int recessive0 = m_runBit == 1 ? m_run : 0;
    int domInField = 0, data = 0;
    uint64_t raw = 0;
    double x = f;
    while (data < width || m_pending) {
        const int b = ReadBitAt(x);
        if (b < 0) {
            r.stop = Stop::Cut;
            raw <<= (width - data);
            break;
        }
        if (r.bits == 0)
            r.start = x;
        raw = raw << 1 | static_cast<uint64_t>(b);
        ++r.bits;
        domInField = b == 0 ? domInField + 1 : 0;
        if (m_pending) {
            m_pending = false;
            if (b == m_runBit && b == 1 && !crcField) {
                r.stop = Stop::StuffError;
                return r;
            }
            double last;
            if (b == m_runBit && b == 0 && ErrorFlagFrom(x, 6, last)) {
                r.stop = Stop::ErrorFrame;
                r.flagInField = domInField;
                r.resume = last + 9 * m_step;
                return r;
            }
            m_runBit = b;
            m_run = 1;
            x += m_step;
            continue;
        }
        ++data;
        CountBit(b);
        x += m_step;
    }
    r.next = x;
    r.value = raw;
    DestuffField(r.value, r.bits + (r.stop == Stop::Cut ? width - data : 0), dominant0, recessive0);
    return r;
}

Stop CanRun::SkipStuff(double& f, double& resume)
{
    if (!m_pending)
        return Stop::None;
    const int b = ReadBitAt(f);
    if (b < 0)
        return Stop::Cut;
    m_pending = false;
    double last;
    if (b == m_runBit && b == 0 && ErrorFlagFrom(f, 6, last)) {
        resume = last + 9 * m_step;
        return Stop::ErrorFrame;
    }
    m_runBit = b;
    m_run = 1;
    f += m_step;
    return Stop::None;
}

CanRun::FrameEnd CanRun::ErrorFrameEnd(double resume)
{
    Add(resume, kind::Unknown, 1);
    return {false, Trunc(resume)};
}

bool CanRun::SingleBit(double& f, int16_t k, int& bit, FrameEnd& end)
{
    double resume = 0;
    const Stop s = SkipStuff(f, resume);
    if (s == Stop::Cut) {
        end = {true, Trunc(f)};
        return false;
    }
    if (s == Stop::ErrorFrame) {
        MarkLastError();
        end = ErrorFrameEnd(resume);
        return false;
    }
    bit = ReadBitAt(f);
    if (bit < 0) {
        end = {true, Trunc(f)};
        return false;
    }
    m_crc.push_back(static_cast<uint32_t>(bit));
    CountBit(bit);
    Mark(f, k);
    f += m_step;
    return true;
}

CanRun::FrameEnd CanRun::Frame(int64_t c)
{
    // 1. Three recessive bits before the start of frame ("111Bit Start").
    if (m_idleBits)
        for (int j = 1; j <= 3; ++j)
            if (Bit(Trunc((static_cast<double>(c) * m_p - (j - m_s) * m_b) / m_p)) != 1)
                return {false, c};
    Mark(c, kind::Start);
    m_crc.clear();
    m_crc.push_back(0);
    m_runBit = 0;
    m_run = 1;
    m_pending = false;
    m_lastSample = c;
    double f = static_cast<double>(c) + m_step;

    // The field's outcome other than a value: the frame's end.
    auto failed = [&](const FieldRead& r, double at, FrameEnd& end) {
        switch (r.stop) {
        case Stop::None: return false;
        case Stop::Cut: end = {true, Trunc(at)}; return true;
        case Stop::StuffError:
            Mark(at, kind::Error);
            end = {false, Trunc(OverloadTest(at)), true};
            return true;
        case Stop::ErrorFrame:
            if (r.flagInField >= 6)
                Mark(at, kind::Error);
            else
                MarkLastError();
            end = ErrorFrameEnd(r.resume);
            return true;
        }
        return false;
    };
    FrameEnd end{true, Trunc(f)};

    // 2. Arbitration field.
    if (f >= m_end) {
        Mark(f, kind::Error);
        return {true, Trunc(f)};
    }
    FieldRead id = ReadField(f, 11, false);
    if (id.stop == Stop::Cut) {
        Mark(f, kind::Error);
        return {true, Trunc(f)};
    }
    if (failed(id, id.start, end))
        return end;
    AppendCrcBits(id.value, 11);
    const int baseIndex = m_store.GetAryCount();
    Add(id.start, kind::BasicId, static_cast<int64_t>(id.value));
    f = id.next;

    int bit = 0;
    const int rtrIndex = m_store.GetAryCount();
    if (!SingleBit(f, kind::Rtr, bit, end))
        return end;
    m_remote = bit == 1;
    if (!SingleBit(f, kind::Ide, bit, end))
        return end;
    m_extended = bit == 1;
    if (m_extended) {
        m_store.SetBusAryFlag(rtrIndex, kind::Srr);
        double resume = 0;
        const Stop s = SkipStuff(f, resume);
        if (s == Stop::ErrorFrame) {
            MarkLastError();
            return ErrorFrameEnd(resume);
        }
        if (s == Stop::Cut || f >= m_end) {
            Mark(f, kind::Error);
            return {true, Trunc(f)};
        }
        FieldRead ext = ReadField(f, 18, false);
        if (ext.stop == Stop::Cut) {
            Mark(f, kind::Error);
            return {true, Trunc(f)};
        }
        if (failed(ext, ext.start, end))
            return end;
        AppendCrcBits(ext.value, 18);
        if (m_combine) {
            const int64_t merged = (m_store.GetBusDataByAry(baseIndex) << 18) | static_cast<int64_t>(ext.value);
            m_store.SetBusAryData(baseIndex, merged);
            m_store.SetBusAryFlag(baseIndex, kind::BasicIdId);
            Add(ext.start, kind::BasicIdId, merged);
        } else {
            Add(ext.start, kind::Id, static_cast<int64_t>(ext.value));
        }
        f = ext.next;
        if (!SingleBit(f, kind::Rtr, bit, end))
            return end;
        m_remote = bit == 1;
        if (!SingleBit(f, kind::Rb1, bit, end))
            return end;
    }
    if (!SingleBit(f, kind::Rb0, bit, end))
        return end;

    // 3. Control field: the data length code.
    double resume = 0;
    Stop s = SkipStuff(f, resume);
    if (s == Stop::ErrorFrame) {
        MarkLastError();
        return ErrorFrameEnd(resume);
    }
    if (s == Stop::Cut || f >= m_end)
        return {true, Trunc(f)};
    FieldRead dlc = ReadField(f, 4, false);
    if (dlc.stop == Stop::Cut) {
        Add(dlc.start, kind::Dlc, static_cast<int64_t>(dlc.value));
        return {true, Trunc(f)};
    }
    if (failed(dlc, dlc.start, end))
        return end;
    AppendCrcBits(dlc.value, 4);
    Add(dlc.start, kind::Dlc, static_cast<int64_t>(dlc.value));
    f = dlc.next;
    if (m_line.Count() == 0 || m_line.TransitionAt(m_line.Count() - 1) < f) {
        Add(f, kind::Unknown, 1);
        return {true, Trunc(f)};
    }

    // 4. Data field.
    int16_t expected = kind::Dlc;
    const int bytes = m_remote ? 0 : static_cast<int>(std::min<uint64_t>(dlc.value, 8));
    for (int i = 0; i < bytes; ++i) {
        s = SkipStuff(f, resume);
        if (s == Stop::ErrorFrame) {
            MarkLastError();
            return ErrorFrameEnd(resume);
        }
        if (s == Stop::Cut || Sample(f, 7) >= m_end)
            break;
        FieldRead d = ReadField(f, 8, false);
        if (failed(d, d.start, end))
            return end;
        AppendCrcBits(d.value, 8);
        Add(d.start, kind::Data, static_cast<int64_t>(d.value));
        expected = kind::Data;
        f = d.next;
    }

    // 5. CRC, acknowledge, end of frame; then the overload test.
    bool lost = false;
    if (!Trailer(expected, f, lost))
        return {true, Trunc(f)};
    return {false, Trunc(OverloadTest(f)), lost};
}

bool CanRun::Trailer(int16_t expected, double& w, bool& lost)
{
    if (LastIs(expected)) {
        double resume = 0;
        const Stop s = SkipStuff(w, resume);
        if (s == Stop::ErrorFrame) {
            MarkLastError();
            ErrorFrameEnd(resume);
            w = resume;
            return true;
        }
        if (s == Stop::Cut || w > m_end)
            return false;
        // The 15 CRC bits are stuffed; the delimiter after them is not.
        FieldRead r = ReadField(w, 15, true);
        if (r.stop == Stop::ErrorFrame) {
            if (r.flagInField >= 6)
                Mark(w, kind::Error);
            else
                MarkLastError();
            ErrorFrameEnd(r.resume);
            w = r.resume;
            return true;
        }
        int delimiter = 1;
        bool cut = r.stop == Stop::Cut;
        double x = r.next;
        if (!cut) {
            delimiter = ReadBitAt(x);
            cut = delimiter < 0;
        }
        const uint32_t crc = static_cast<uint32_t>(r.value & 0x7FFF);
        if (!cut && CheckCanCrc(m_crc, crc))
            Add(r.start, kind::Crc, m_withoutDelimiter ? crc : (static_cast<int64_t>(crc) << 1) | delimiter);
        else
            Mark(r.start, kind::Ncrc);
        if (cut)
            return false;
        w = x + m_step;
    }

    int carried = 0;
    if (LastIs(kind::Crc) || LastIs(kind::Ncrc)) {
        if (w > m_end || Sample(w, 1) >= m_end)
            return false;
        const int slot = ReadBitAt(w);
        double d = w + m_step;
        const int delimiter = ReadBitAt(d);
        if (delimiter < 0)
            return false;
        double last;
        if (delimiter == 0 && ErrorFlagFrom(d, 1, last)) {
            // An error flag from the acknowledge delimiter on.
            MarkLastError();
            w = last + 9 * m_step;
            ErrorFrameEnd(w);
            return true;
        }
        Mark(w, slot == 0 && delimiter == 1 ? kind::Ack : kind::Nack);
        carried = delimiter == 0 ? (slot == 0 ? 2 : 1) : 0;
        w = d + m_step;
        if (w > m_end)
            return false;
    }

    if (!LastIs(kind::Ack) && !LastIs(kind::Nack))
        return true;
    for (;;) {
        if (w > m_end || Sample(w, 6) >= m_end) {
            Add(static_cast<double>(m_end), kind::Unknown, 1);
            return false;
        }
        int leading = 0;
        bool allRecessive = true, inRun = true;
        for (int k = 0; k < 7; ++k) {
            const int b = Bit(Sample(w, k));
            allRecessive = allRecessive && b == 1;
            if (inRun && b == 0)
                ++leading;
            else
                inRun = false;
        }
        if (allRecessive) {
            Add(w, m_extended ? kind::Extend : (m_remote ? kind::Remote : kind::Standard), 0);
            Mark(w, kind::End);
            w += 7 * m_step;
        } else {
            double last;
            const bool flag = leading > 0 && leading + carried > 5 &&
                              ErrorFlagFrom(w + (leading - 1) * m_step, leading + carried, last);
            if (flag && leading <= 5) {
                MarkLastError();
                w += (14 - carried) * m_step;
            } else {
                if (!LastIs(kind::Error))
                    Mark(w, kind::Error);
                w += (flag ? 14 : 7) * m_step;
            }
        }
        carried = 0;
        if (!m_afterEnd || LastIs(kind::End))
            break;
    }
    lost = !LastIs(kind::End);
    Add(w, kind::Unknown, 1);
    return true;
}

double CanRun::OverloadTest(double v)
{
    double f = v;
    if (m_idleBits) {
        for (int k = 0; k < 3; ++k) {
            const int64_t at = Sample(v, k);
            if (at >= m_end || Bit(at) != 1)
                return v;
        }
        f = v + 3 * m_step;
    }
    uint32_t value = 0;
    for (int k = 0; k < 14; ++k) {
        const int64_t at = Sample(f, k);
        if (at >= m_end)
            return v;
        value = value << 1 | static_cast<uint32_t>(Bit(at));
    }
    if (value != 0x00FF)
        return v;
    Mark(v, kind::Overload);
    return f + 14 * m_step;
}

void CanRun::Scan(int64_t p)
{
    const int count = m_line.Count();
    int cand = m_line.Inverted() ? 0 : 1;
    int64_t lastEnd = 0;
    bool idle = true;
    bool lost = false;  // after an error: only an edge after a quiet line starts a frame
    auto idleMark = [&] {
        if (idle && m_line.EdgeType(p) == -1) {
            idle = false;
            if (!LastIs(kind::Unknown))
                Add(p, kind::Unknown, 1);
        }
    };
    if (p >= m_end)
        return;
    while (cand < count) {
        idleMark();
        p = std::max<int64_t>(p, m_line.TransitionAt(cand));
        idleMark();
        if (m_line.IsActiveEdge(p) && (!lost || QuietBefore(p))) {
            const FrameEnd e = Frame(p);
            if (e.endRun)
                return;
            lost = e.lost;
            idle = true;
            if (e.at > p)
                lastEnd = e.at;
            p = e.at;
        }
        while (cand < count && m_line.TransitionAt(cand) < p)
            cand += 2;
        m_crc.clear();
        if (cand >= count && !LastIs(kind::Unknown))
            Add(lastEnd, kind::Unknown, 1);
        if (++p >= m_end)
            return;
    }
}

} // namespace

bool CheckCanCrc(const std::vector<uint32_t>& frameBits, uint32_t received)
{
    static constexpr char kGenerator[] = "1100010110011001";
    uint32_t generator = 0;
    for (const char* c = kGenerator; *c; ++c) {
        if (*c != '0' && *c != '1') {
            generator = 0;
            break;
        }
        generator = generator << 1 | static_cast<uint32_t>(*c - '0');
    }
    std::vector<uint32_t> bits = frameBits;
    bits.insert(bits.end(), 15, 0u);
    uint32_t r = 0;
    for (size_t i = 0; i < 16; ++i) {
        if (bits[i] > 1)
            return false;
        r = r << 1 | bits[i];
    }
    size_t next = 16;
    for (;;) {
        while (!(r & 0x8000) && next < bits.size()) {
            if (bits[next] > 1)
                return false;
            r = (r << 1 | bits[next++]) & 0xFFFF;
        }
        if (!(r & 0x8000) || generator == 0)
            break;
        r ^= generator;
    }
    return r == (received & 0x7FFF);
}

void DestuffField(uint64_t& value, int n, int dominantRun, int recessiveRun)
{
    if (n <= 0 || n > 64)
        return;
    const uint64_t in = value;
    uint64_t out = value;
    int dominant = dominantRun != 0 ? dominantRun : 0;
    int recessive = dominantRun != 0 ? 0 : recessiveRun;
    for (int i = n - 1; i >= 0; --i) {
        const int b = static_cast<int>((in >> i) & 1);
        if (b) {
            ++recessive;
            dominant = 0;
        } else {
            ++dominant;
            recessive = 0;
        }
        if ((dominant == 5 || recessive == 5) && i > 0) {
            // Bit i - 1 of the input is the stuff bit: drop it from the result.
            const int at = i - 1;
            const uint64_t low = at > 0 ? out & ((uint64_t{1} << at) - 1) : 0;
            out = ((out >> (at + 1)) << at) | low;
            const int stuff = static_cast<int>((in >> (i - 1)) & 1);
            dominant = stuff ? 0 : 1;
            recessive = stuff ? 1 : 0;
            --i;
        }
    }
    value = out;
}

int64_t DetectCanBitTime(const CBPOSubItem& ch, uint32_t from, uint32_t to)
{
    int i0 = ch.GetAryIndexByPos(from);
    const int i1 = ch.GetAryIndexByPos(to);
    if (i1 <= 0 || i0 < 0)
        return -1;
    if (i0 + 2 < i1)
        i0 += 2;
    int64_t m = -1;
    for (int i = i0; i < i1 - 2; ++i) {
        const uint32_t d = ch.GetPosByAryIndex(i + 1) - ch.GetPosByAryIndex(i);
        if (m < 0 || d < m)
            m = d;
    }
    // Repeated positions measure nothing.
    if (m <= 0)
        return -1;
    if (i1 <= 8 || i0 + 5 >= i1)
        return m;
    int64_t q = 0;
    for (int i = i0; i < i0 + 5; ++i)
        q += (ch.GetPosByAryIndex(i + 1) - ch.GetPosByAryIndex(i)) / static_cast<uint32_t>(m);
    if (q <= 0)
        return -1;
    const double x = static_cast<double>(ch.GetPosByAryIndex(i0 + 5) - ch.GetPosByAryIndex(i0)) / static_cast<double>(q);
    const double whole = std::floor(x);
    return static_cast<int64_t>(x - whole > 0.5 ? whole + 1 : whole);
}

bool DecodeCan(CanModule& m, CBPOParamters& record)
{
    CBusDataArray& store = m.MainStore();
    store.Clear();
    const int64_t length = record.m_nRecordLength > 0 ? record.m_nRecordLength : 0;
    m.SetDecodeEnd(static_cast<uint32_t>(length));
    m.AddKindRecord(0, kind::Unknown, 0);

    int64_t end = length;
    int64_t p = static_cast<int64_t>(record.GetUnknowSize()) + 1;
    if (record.m_bDecodeRange) {
        p = std::max<int64_t>(p, record.m_nRangeStart);
        end = record.m_nRangeEnd;
    }
    // No record lies past the end of what is decoded.
    m.SetDecodeEnd(static_cast<uint32_t>(std::min(length, end)));

    // The channel by number, else the first one, whose number the settings then take.
    const CBPOSubItem* ch = FindBusChannel(record, m.Setting(Channel));
    if (!ch)
        return true;
    if (ch->m_nChannel != m.Setting(Channel))
        m.SetSetting(Channel, ch->m_nChannel);

    // A saved block's bit rate and sample point outside their ranges decode at the defaults.
    const double rate = record.m_dSampleFreq;
    if (!(rate > 0) || !std::isfinite(rate))
        return true;
    const double period = 1.0 / rate;
    const double bitRate = static_cast<double>(kCodec.IntOrDefault(m.Settings(), BitRate));
    const double sp = kCodec.InRange(m.Settings(), SamplePoint) ? kCodec.Float(m.Settings(), SamplePoint)
                                                                : kFields[SamplePoint].defaultValue;
    double bitTime;
    if (m.Setting(AutoBitRate) != 0) {
        const int64_t n = DetectCanBitTime(*ch, ChannelCursor::Clamp(p), ChannelCursor::Clamp(end));
        if (n < 0)
            return false;
        bitTime = static_cast<double>(n) * period;
    } else {
        bitTime = 1.0 / bitRate;
    }
    if (bitTime < period) {
        std::string text = m.LoadStringById(kMessageRateTooHigh);
        if (const size_t at = text.find("XXXX"); at != std::string::npos)
            text.replace(at, 4, FormatFrequencyText(4.0 * bitRate));
        m.ShowMessage(text);
        m.AddKindRecord(0, kind::Unknown, 1);
        return true;
    }
    if (!(bitTime / period < kMaxSamplesPerBit))
        return true;
    CanRun run(m, *ch, end, period, bitTime, sp);
    run.Scan(p);
    return true;
}

} // namespace canmod
