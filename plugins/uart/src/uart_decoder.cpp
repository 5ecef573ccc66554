// The UART decoder: start, data, parity and stop fields of one channel.
//
// Positions are computed in samples from the character's start edge:
// trunc(s + x * samplesPerBit) for x bit times, with samplesPerBit the
// sampling rate over the bit rate (or the measured bit length). After a
// parity bit the stop bit is one bit on from the parity bit's truncated
// position and sampling point.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "busmodule/channel_cursor.h"
#include "busmodule/serial_common.h"
#include "uart_module.h"
#include "platform/c_number.h"

namespace uartmod {

namespace {

constexpr int kMessageBaudTooHigh = 41;
// Beyond this rate one bit at the lowest baud rate outlasts any record: positions would leave 64 bits.
constexpr double kMaxSampleRate = 4294967296.0;

int64_t Trunc(double v) { return static_cast<int64_t>(std::trunc(v)); }

// The kinds the decoder appends; their colours are looked up once a decode.
constexpr int16_t kAppended[] = {kind::Unknown, kind::PacketStart, kind::Start, kind::Data,
                                 kind::OddParity, kind::EvenParity, kind::Error0, kind::Error1,
                                 kind::PacketEnd, kind::Stop};
constexpr size_t SlotOf(int16_t k)
{
    size_t i = 0;
    while (i + 1 < std::size(kAppended) && kAppended[i] != k)
        ++i;
    return i;
}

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

bool DecodeUart(UartModule& m, const CBPOParamters& record, int64_t dataBits)
{
    // 1. Channel.
    const int channels = record.GetChannelCount();
    if (channels < 1)
        return false;
    const CBPOSubItem* ch = nullptr;
    for (int i = 0; i < channels && !ch; ++i)
        if (record.GetChannel(i) && record.GetChannel(i)->m_nChannel == m.Setting(Channel))
            ch = record.GetChannel(i);
    if (!ch) {
        ch = record.GetChannel(0);
        if (!ch)
            return false;
        m.SetSetting(Channel, ch->m_nChannel);
    }

    // 2. Range.
    int64_t s0 = static_cast<int64_t>(record.GetUnknowSize()) + 1;
    if (s0 < 1)
        s0 = 1;
    int64_t end = record.m_nRecordLength > 0 ? record.m_nRecordLength : 0;
    if (record.m_bDecodeRange) {
        if (record.m_nRangeStart > s0)
            s0 = record.m_nRangeStart;
        end = record.m_nRangeEnd;
    }

    // 3. Validation: a bad block goes back to the defaults; dataBits stays for this run.
    if (!kCodec.InRange(m.Settings(), Radix))
        kCodec.ResetField(m.Settings(), Radix);
    if (!m.SettingsValid())
        m.ResetSettings();

    ChannelCursor line(*ch, m.Setting(Inverted) != 0);
    CBusDataArray& store = m.MainStore();
    uint32_t colours[std::size(kAppended)];
    for (size_t i = 0; i < std::size(kAppended); ++i)
        colours[i] = m.GetFieldKindColour(kAppended[i]);
    auto add = [&](int64_t p, int16_t k, int64_t value) { m.AddBusRecord(p, value, k, colours[SlotOf(k)]); };
    auto mark = [&](int64_t p, int16_t k) { add(p, k, k); };

    // 4. Start. Every record position is clipped to the sample limit.
    m.SetDecodeEnd(static_cast<uint32_t>(record.m_nRecordLength > 0 ? record.m_nRecordLength : 0));
    store.Clear();
    mark(s0, kind::Unknown);

    // 5. Bit time.
    const double rate = record.m_dSampleFreq;
    if (!(std::fabs(rate) <= kMaxSampleRate))
        return false; // a rate no unit samples at (or not a number): the block stays as it is
    double spb;
    if (m.Setting(AutoBaud) == 1) {
        const uint32_t measured = MeasureUartBitTime(*ch, ChannelCursor::Clamp(s0), ChannelCursor::Clamp(end),
                                                     line.ActiveEdgeType());
        if (measured == 0)
            return false;
        // The measurement gives whole samples from the shortest pulses, off
        // the line's bit time by their edges' jitter and rounding: off by that
        // over a character, the wrong bits are read. The characters are read
        // at the bit time at which the line's characters line up, as a fraction.
        const int64_t stopCode = m.Setting(StopBits);
        const CharacterFrame frame{static_cast<int>(std::clamp<int64_t>(dataBits, 0, 64)) + 1 +
                                       (m.Setting(Parity) != 0 ? 1 : 0),
                                   stopCode == 1 ? 1.5 : (stopCode == 2 ? 2.0 : 1.0)};
        spb = FitBitTime(*ch, ChannelCursor::Clamp(s0), ChannelCursor::Clamp(end), measured, frame,
                         line.Inverted());
        char text[64];
        plat::SnprintfC(text, sizeof text, "%f", rate / measured);
        const int32_t baud = static_cast<int32_t>(std::atoi(text));
        if (baud != m.Setting(MeasuredBaud))
            m.SetSetting(MeasuredBaud, baud);
    } else {
        spb = rate / static_cast<double>(m.Setting(BaudRate));
    }
    if (!(spb >= 1.0) || !std::isfinite(spb)) {
        std::string text = m.LoadStringById(kMessageBaudTooHigh);
        const size_t at = text.find("XXXX");
        if (at != std::string::npos)
            text.replace(at, 4, FormatFrequencyText(4.0 * static_cast<double>(m.Setting(BaudRate))));
        m.ShowMessage(text);
        return false;
    }

    const double sp = kCodec.Float(m.Settings(), SamplePoint);
    const int64_t stopBits = m.Setting(StopBits);
    const double stopLength = stopBits == 1 ? 1.5 : (stopBits == 2 ? 2.0 : 1.0);
    const double w = stopLength == 1.0 ? spb / 2 : spb;
    const bool packets = m.Setting(PacketMode) == 1;
    const int64_t parity = m.Setting(Parity);
    const bool lsbFirst = m.Setting(BitOrder) != 0;
    auto at = [&](int64_t s, double x) { return Trunc(static_cast<double>(s) + x * spb); };
    // Bit k (the start bit is 0) is read at the sample point from the start
    // edge, held to the samples a transmitter off by its clock allowance puts
    // inside that bit.
    const BitSampleOffsets sampleAt(spb, sp, kSenderClockAllowance);
    // How late after a character's start edge the next one may come and
    // still follow it without idle: the character's exact end, plus what a
    // slow transmitter and the sample grid add over its bits.
    const double characterBits = 1.0 + static_cast<double>(dataBits) + (parity != 0 ? 1.0 : 0.0) + stopLength;
    // From the last edge of a character: bits counted from it, and what a
    // slow transmitter adds a bit (CharacterSlack without the grid's sample).
    const double perBit = 1.0 / spb;
    const double stopBitsWhole = std::ceil(stopLength);
    const double slackPerBit = CharacterSlack(spb, 1, kSenderClockAllowance) - 1.0;
    const double backToBack =
        characterBits * spb +
        CharacterSlack(spb, static_cast<int>(std::min(std::ceil(characterBits), 1e6)), kSenderClockAllowance);

    // 6. Scan from candidate edge to candidate edge.
    bool armed = true;
    int64_t resume = 0;
    int64_t p = s0;
    int16_t parityKind = 0;
    if (line.Count() == line.EdgeIndex())
        mark(s0, kind::Unknown);
    auto idleCheck = [&] {
        if (line.EdgeType(p) == -1 && armed && p >= resume) {
            mark(p, kind::Unknown);
            armed = false;
        }
    };
    while (p < end && line.HasEdge()) {
        idleCheck();
        if (p < line.Edge()) {
            p = line.Edge();
            idleCheck();
        }
        if (!line.IsActiveEdge(p)) {
            line.SeekEdge(p);
            ++p;
            continue;
        }

        // 7. One character at start edge st.
        const int64_t st = p;
        const int64_t startPoint = st + sampleAt[0];
        if (line.Level(startPoint) == 0 && line.Interval(st) == line.Interval(startPoint)) {
            if (!packets)
                mark(st, kind::PacketStart);
            mark(st, kind::Start);
            armed = true;
        }
        const int64_t d = at(st, 1);
        int64_t q = d;
        int64_t x = st + sampleAt[1];
        int64_t stopBit = 1; // the bit the stop bit is read as
        int ones = 0;
        if (store.MatchLastFlag(kind::Start)) {
            uint64_t value = 0;
            int64_t n = 0;
            for (int64_t i = 0; i < dataBits; ++i) {
                const int64_t pt = st + sampleAt[1 + i];
                if (pt >= end)
                    break;
                const int bit = line.Level(pt);
                const int64_t e = lsbFirst ? i : dataBits - 1 - i;
                if (bit && e >= 0 && e < 64)
                    value |= uint64_t{1} << e;
                ones += bit;
                ++n;
            }
            if (d > end)
                return true;
            if (n == dataBits)
                add(d, kind::Data, static_cast<int64_t>(value));
            else
                mark(d, kind::Unknown);
            x = st + sampleAt[n + 1];
            if (x > end)
                return true;
            q = at(st, static_cast<double>(n + 1));
            stopBit = n + 1;
            // 7.3 Parity; the stop bit follows one bit on from the truncated positions.
            if (parity != 0 && store.MatchLastFlag(kind::Data)) {
                const int b = line.Level(x);
                const int pr = (b + ones) % 2;
                const bool ok = parity == 1 ? pr == 1 : pr == 0;
                parityKind = ok ? (parity == 1 ? kind::OddParity : kind::EvenParity)
                                : (b == 1 ? kind::Error0 : kind::Error1);
                mark(q, parityKind);
                x = st + sampleAt[n + 2];
                q = at(q, 1);
                ++stopBit;
            }
        }
        // Stop bit.
        const int stopInterval = line.Interval(x);
        const bool levelOk = line.LevelIn(stopInterval) == 1;
        const bool afterField = parity != 0 ? store.MatchLastFlag(parityKind) : store.MatchLastFlag(kind::Data);
        const bool validStop = levelOk && afterField;
        if (validStop) {
            if (!packets)
                mark(q, kind::PacketEnd);
            mark(q, kind::Stop);
        }

        // 8. Resume. After a stop bit the character ends a stop length on,
        // counted from the last edge before the stop bit's read and the bit
        // that edge begins: a slow sender's last edges may lie past the end
        // the truncated positions give (at a bit time a hair under three
        // samples its parity bit began at the resume point and its stop bit
        // after the frame end), and no idle is marked before a character
        // sent back to back may begin.
        int64_t frameEnd, a;
        double latest = 0.0;
        if (validStop || (levelOk && parity == 0 && !store.MatchLastFlag(kind::Data))) {
            frameEnd = Trunc(static_cast<double>(q) + stopLength * spb);
            const int64_t edge = std::max(line.TransitionAt(stopInterval), st);
            // The bits from the start edge to that edge, rounded (not below 0: truncation is the floor).
            const int64_t bitsTo = static_cast<int64_t>(static_cast<double>(edge - st) * perBit + 0.5);
            const double bitsLeft = static_cast<double>(stopBit - std::min(bitsTo, stopBit));
            const double ends = static_cast<double>(edge) + (bitsLeft + stopLength) * spb;
            a = std::max(Trunc(static_cast<double>(frameEnd) - w), Trunc(ends - w));
            // CharacterSlack over the bits from that edge on.
            if (validStop)
                latest = std::max(static_cast<double>(st) + backToBack,
                                  ends + (bitsLeft + stopBitsWhole) * slackPerBit + 1.0);
            resume = std::max(frameEnd, Trunc(latest));
        } else {
            resume = q;
            frameEnd = q;
            a = Trunc(static_cast<double>(q) - w);
        }
        if (a < st)
            a = st;
        line.SeekEdge(a);
        if (line.HasEdge()) {
            if (line.Edge() > frameEnd && static_cast<double>(line.Edge()) > latest) {
                mark(frameEnd, kind::Unknown);
                armed = false;
            }
            p = a + 1;
        } else {
            const int64_t last = Trunc(static_cast<double>(frameEnd) + w);
            mark(last, kind::Unknown);
            p = last + 1;
        }
    }
    return true;
}

} // namespace uartmod
