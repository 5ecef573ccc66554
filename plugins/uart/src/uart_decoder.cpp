// The UART decoder: start, data, parity and stop fields of one channel.
//
// Positions are computed in samples from the character's start edge:
// trunc(s + x * samplesPerBit) for x bit times, with samplesPerBit the
// sampling rate over the bit rate (or the measured bit length).
#include "uart_decoder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "busmodule/plugin_app.h"
#include "uart_settings.h"

namespace {

constexpr int kMessageBaudTooHigh = 41;
// Beyond this rate one bit at the lowest baud rate outlasts any record: positions would leave 64 bits.
constexpr double kMaxSampleRate = 4294967296.0;

// One decode's working values.
struct Scan {
    const CBPOSubItem* ch = nullptr;
    CBusDataArray* store = nullptr;
    const PacketItemRecord* items = nullptr;
    uint32_t limit = 0;        // sample limit: every record position is clipped to it
    bool inverted = false;
    int startEdge = 1;         // edge type of a start edge
    double spb = 0;            // samples per bit
    // Interval of the channel's last level query: the positions asked for
    // only grow within a character and fall back little between characters.
    mutable int cursor = 0;

    // Appends a record (A, B, C zero), its position clipped to the sample limit.
    void Add(int64_t position, int16_t kind, int64_t value) const
    {
        if (position < 0)
            position = 0;
        const uint32_t p = position > limit ? limit : static_cast<uint32_t>(position);
        store->AddEx(p, value, kind, UartKindColour(items, kind), 0, 0, 0);
    }
    void AddKind(int64_t position, int16_t kind) const { Add(position, kind, kind); }
    // Position x bit times after s.
    int64_t At(int64_t s, double x) const { return static_cast<int64_t>(std::trunc(static_cast<double>(s) + x * spb)); }
    // The line level with inversion applied (positions past 32 bits read the last level).
    int Level(int64_t p) const
    {
        const uint32_t q = p > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(p < 0 ? 0 : p);
        const int raw = ch->GetPerSignalFrom(q, cursor);
        return inverted ? 1 - raw : raw;
    }
    int64_t P(int k) const { return ch->GetPosByAryIndex(k); }
    int EdgeType(int64_t p) const { return ch->GetEdgeTypeFrom(static_cast<uint32_t>(p), cursor); }
    int IndexOf(int64_t p) const { return ch->GetAryIndexByPosFrom(static_cast<uint32_t>(p), cursor); }
};

} // namespace

uint32_t MeasureUartBitTime(const CBPOSubItem& ch, uint32_t from, uint32_t to, int startEdge)
{
    int i0 = ch.GetAryIndexByPos(from);
    const int i1 = ch.GetAryIndexByPos(to);
    if (i0 < 0 || i1 < 0)
        return 0;
    if (i0 + 2 < i1)
        i0 += 2;
    if (i0 >= i1)
        return 0;
    auto ofKind = [&](int j) { return (j % 2 == 0 ? 0 : 1) == startEdge; };
    auto pulse = [&](int j) { return static_cast<float>(ch.GetPosByAryIndex(j + 1) - ch.GetPosByAryIndex(j)); };
    float longest = 0;
    for (int j = i0; j < i1 - 1; ++j)
        if (ofKind(j) && pulse(j) > longest)
            longest = pulse(j);
    const float floor = static_cast<float>(longest * 0.08695652173913043);
    float shortest = 0;
    for (int j = i0; j < i1 - 1; ++j)
        if (ofKind(j) && pulse(j) > floor && (shortest == 0 || pulse(j) < shortest))
            shortest = pulse(j);
    if (shortest <= 0)
        return 0;
    float sum = 0;
    int bits = 0, counted = 0;
    for (int j = i0; j < i1 && counted < 20; ++j) {
        if (!ofKind(j))
            continue;
        const float w = pulse(j);
        if (w >= shortest && w <= 1.15f * shortest)
            bits += 1;
        else if (w >= 2 * shortest && w <= 2.3f * shortest)
            bits += 2;
        else
            continue;
        sum += w;
        ++counted;
    }
    return bits > 0 ? static_cast<uint32_t>(sum / static_cast<float>(bits)) : 0;
}

bool DecodeUart(const CBPOParamters& record, uint8_t* block, CBusDataArray& store,
                const PacketItemRecord* items, int64_t dataBits)
{
    // 1. Channel.
    const int channels = record.GetChannelCount();
    if (channels < 1)
        return false;
    UartSettings s = ReadUartSettings(block);
    const CBPOSubItem* ch = nullptr;
    for (int i = 0; i < channels && !ch; ++i)
        if (record.GetChannel(i) && record.GetChannel(i)->m_nChannel == s.channel)
            ch = record.GetChannel(i);
    if (!ch) {
        ch = record.GetChannel(0);
        if (!ch)
            return false;
        s.channel = ch->m_nChannel;
        WriteUartSettings(s, block);
    }

    // 2. Range.
    const uint32_t limit = record.m_nRecordLength > 0 ? static_cast<uint32_t>(record.m_nRecordLength) : 0;
    int64_t s0 = static_cast<int64_t>(record.GetUnknowSize()) + 1;
    if (s0 < 1)
        s0 = 1;
    int64_t end = limit;
    if (record.m_bDecodeRange) {
        if (record.m_nRangeStart > s0)
            s0 = record.m_nRangeStart;
        end = record.m_nRangeEnd;
    }

    // 3. Validation: a bad block goes back to the defaults; dataBits stays for this run.
    if (s.radix < 0 || s.radix > 4) {
        s.radix = 2;
        WriteUartSettings(s, block);
    }
    if (!UartSettingsValid(s)) {
        ResetUartSettings(block);
        s = ReadUartSettings(block);
    }

    Scan sc;
    sc.ch = ch;
    sc.store = &store;
    sc.items = items;
    sc.limit = limit;
    sc.inverted = s.inverted != 0;
    sc.startEdge = sc.inverted ? 0 : 1;

    // 4. Start.
    store.Clear();
    sc.AddKind(s0, uart_kind::Unknown);

    // 5. Bit time.
    const double rate = record.m_dSampleFreq;
    if (!(std::fabs(rate) <= kMaxSampleRate))
        return false; // a rate no unit samples at (or not a number): the block stays as it is
    if (s.autoBaud == 1) {
        const uint32_t from = static_cast<uint32_t>(s0 > 0xFFFFFFFFll ? 0xFFFFFFFFll : s0);
        const uint32_t to = static_cast<uint32_t>(end > 0xFFFFFFFFll ? 0xFFFFFFFFll : (end < 0 ? 0 : end));
        const uint32_t m = MeasureUartBitTime(*ch, from, to, sc.startEdge);
        if (m == 0)
            return false;
        sc.spb = m;
        char text[64];
        std::snprintf(text, sizeof text, "%f", rate / m);
        const int32_t measured = static_cast<int32_t>(std::atoi(text));
        if (measured != s.measuredBaud) {
            s.measuredBaud = measured;
            WriteUartSettings(s, block);
        }
    } else {
        sc.spb = rate / s.baudRate;
    }
    if (!(sc.spb >= 1.0) || !std::isfinite(sc.spb)) {
        std::string text = UartString(kMessageBaudTooHigh);
        const size_t at = text.find("XXXX");
        if (at != std::string::npos)
            text.replace(at, 4, FormatFrequencyText(4.0 * s.baudRate));
        UartShowMessage(text);
        return false;
    }

    const double sp = s.samplePoint;
    const double stopLength = s.stopBits == 1 ? 1.5 : (s.stopBits == 2 ? 2.0 : 1.0);
    const double w = stopLength == 1.0 ? sc.spb / 2 : sc.spb;
    const bool packets = s.packetMode == 1;
    const int count = ch->GetAryCount();

    // 6. Scan from candidate edge to candidate edge.
    int k = sc.inverted ? 0 : 1;
    int64_t cand = sc.P(k);
    bool armed = true;
    int64_t resume = 0;
    int64_t p = s0;
    int16_t parityKind = 0;
    if (count == k)
        sc.AddKind(s0, uart_kind::Unknown);
    auto idleCheck = [&] {
        if (sc.EdgeType(p) == -1 && armed && p >= resume) {
            sc.AddKind(p, uart_kind::Unknown);
            armed = false;
        }
    };
    while (p < end && k < count) {
        idleCheck();
        if (p < cand) {
            p = cand;
            idleCheck();
        }
        if (sc.EdgeType(p) != sc.startEdge) {
            while (k < count && sc.P(k) < p)
                k += 2;
            if (k < count)
                cand = sc.P(k);
            ++p;
            continue;
        }

        // 7. One character at start edge st.
        const int64_t st = p;
        const int64_t startPoint = sc.At(st, sp);
        if (sc.Level(startPoint) == 0 &&
            sc.IndexOf(st) == sc.IndexOf(startPoint > 0xFFFFFFFFll ? 0xFFFFFFFFll : startPoint)) {
            if (!packets)
                sc.AddKind(st, uart_kind::PacketStart);
            sc.AddKind(st, uart_kind::Start);
            armed = true;
        }
        const int64_t d = sc.At(st, 1);
        int64_t q = d;
        int64_t x = sc.At(st, 1 + sp);
        int ones = 0;
        if (store.MatchLastFlag(uart_kind::Start)) {
            uint64_t value = 0;
            int64_t n = 0;
            for (int64_t i = 0; i < dataBits; ++i) {
                const int64_t pt = sc.At(st, 1.0 + static_cast<double>(i) + sp);
                if (pt >= end)
                    break;
                const int bit = sc.Level(pt);
                const int64_t e = s.bitOrder != 0 ? i : dataBits - 1 - i;
                if (bit && e >= 0 && e < 64)
                    value |= uint64_t{1} << e;
                ones += bit;
                ++n;
            }
            if (d > end)
                return true;
            if (n == dataBits)
                sc.Add(d, uart_kind::Data, static_cast<int64_t>(value));
            else
                sc.AddKind(d, uart_kind::Unknown);
            x = sc.At(st, static_cast<double>(n + 1) + sp);
            if (x > end)
                return true;
            q = sc.At(st, static_cast<double>(n + 1));
            // Parity.
            if (s.parity != 0 && store.MatchLastFlag(uart_kind::Data)) {
                const int b = sc.Level(x);
                const int pr = (b + ones) % 2;
                const bool ok = s.parity == 1 ? pr == 1 : pr == 0;
                parityKind = ok ? (s.parity == 1 ? uart_kind::OddParity : uart_kind::EvenParity)
                                : (b == 1 ? uart_kind::Error0 : uart_kind::Error1);
                sc.AddKind(q, parityKind);
                // The stop bit follows one bit later, counted from the start edge.
                x = sc.At(st, static_cast<double>(n + 2) + sp);
                q = sc.At(st, static_cast<double>(n + 2));
            }
        }
        // Stop bit.
        const bool levelOk = sc.Level(x) == 1;
        const bool afterField = s.parity != 0 ? store.MatchLastFlag(parityKind) : store.MatchLastFlag(uart_kind::Data);
        const bool validStop = levelOk && afterField;
        if (validStop) {
            if (!packets)
                sc.AddKind(q, uart_kind::PacketEnd);
            sc.AddKind(q, uart_kind::Stop);
        }

        // 8. Resume.
        int64_t frameEnd, a;
        if (validStop || (levelOk && s.parity == 0 && !store.MatchLastFlag(uart_kind::Data))) {
            frameEnd = static_cast<int64_t>(std::trunc(static_cast<double>(q) + stopLength * sc.spb));
            resume = frameEnd;
            a = static_cast<int64_t>(std::trunc(static_cast<double>(frameEnd) - w));
        } else {
            resume = q;
            frameEnd = q;
            a = static_cast<int64_t>(std::trunc(static_cast<double>(q) - w));
        }
        if (a < st)
            a = st;
        while (k < count && sc.P(k) < a)
            k += 2;
        if (k < count) {
            cand = sc.P(k);
            if (cand > frameEnd) {
                sc.AddKind(frameEnd, uart_kind::Unknown);
                armed = false;
            }
            p = a + 1;
        } else {
            const int64_t last = static_cast<int64_t>(std::trunc(static_cast<double>(frameEnd) + w));
            sc.AddKind(last, uart_kind::Unknown);
            p = last + 1;
        }
    }
    return true;
}
