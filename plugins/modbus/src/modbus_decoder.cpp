// The Modbus decoder: serial-line characters of one channel, grouped into
// ASCII frames (':' ... LRC CR LF) or RTU frames (bytes between idle gaps,
// CRC-16 at the end).
//
// T is the bit time in samples (sampling rate over baud rate, or measured).
// A character's start edge is Q; its first data bit starts at b = Q + T and
// data bit k is sampled in its middle, b + (2k+1)·T/2; parity and stop bits
// follow at whole bit times from b. Every sampling point and record position
// is truncated toward zero. Positions are 64-bit, so points computed past the
// capture never wrap.
#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "busmodule/channel_cursor.h"
#include "busmodule/serial_common.h"
#include "busmodule/time_text.h"
#include "modbus_module.h"

namespace modbusmod {

namespace {

// Frame timing in bit times.
constexpr double kCharacterRoom = 9.5;   // room a character needs before the range end
constexpr double kRtuGap = 11.0;         // RTU: frame gap and break length
constexpr double kAsciiPause = 20.0;     // ASCII: a pause that abandons the frame
constexpr int kAutoBaudPulses = 20;      // idle pulses the bit-time measurement needs

int64_t Trunc(double v) { return TruncPosition(v); }

bool IsHexDigit(uint32_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
int HexValue(uint32_t c) { return c <= '9' ? static_cast<int>(c - '0') : static_cast<int>(c - 'A' + 10); }

// One character read at a start edge.
struct Character {
    int index;       // scan index of the start edge
    int64_t q;       // start edge
    int64_t b;       // first data bit
    uint32_t value;  // data bits, first received in bit 0
    int ones;        // data bits at 1
    uint32_t levels; // every bit's level, the start bit in bit 0
};

// How a character was finished.
struct Finish {
    bool ok = false;
    int next = 0;            // scan index to go on from
    int64_t end = 0;         // the character's end
    bool atNextEdge = false; // the next character starts right at the end
    int field = -1;          // record indexes (-1: not appended)
    int parity = -1;
    int stop = -1;
};

// A record of the frame that may be re-marked later.
struct Kept {
    int record;
    uint32_t value;
};

class ModbusDecoder {
public:
    ModbusDecoder(ModbusModule& m, const CBPOSubItem& ch, double bitTime, int64_t rangeEnd)
        : m_m(m), m_store(m.MainStore()), m_line(ch, m.Setting(InvertedLine) == 1), m_colour(m), m_t(bitTime),
          m_rangeEnd(rangeEnd), m_rtu(m.Checked(TransmissionMode) == 1), m_bits(m_rtu ? 8 : 7),
          m_parity(static_cast<int>(m.Checked(ParityMode))), m_twoStops(m.Setting(TwoStopBits) == 1),
          m_sampleAt(bitTime, 0.5, kSenderClockAllowance)
    {
    }

    void Run(int first, int last)
    {
        m_last = last;
        if (m_rtu)
            RunRtu(first);
        else
            RunAscii(first);
    }

private:
    int64_t At(int k) const { return m_line.TransitionAt(k); }

    int Add(int64_t position, int16_t kind, int64_t value)
    {
        const int before = m_store.GetAryCount();
        m_m.AddBusRecordWithinLimit(position, value, kind, m_colour(kind));
        return m_store.GetAryCount() > before ? before : -1;
    }
    void Remark(int record, int16_t kind, int64_t value)
    {
        if (record >= 0)
            m_store.Modify(record, m_store.GetBusPosByAry(record), value, kind, m_colour(kind));
    }
    void Remark(int record, int16_t kind, int64_t value, int64_t position)
    {
        if (record >= 0)
            m_store.Modify(record, ChannelCursor::Clamp(position), value, kind, m_colour(kind));
    }

    // Whether transition k opens a character: a start edge whose level holds half a bit on.
    bool StartsCharacter(int64_t q) { return m_line.IsActiveEdge(q) && m_line.Level(q + m_sampleAt[0]) == 0; }

    // The level of bit `bit` (the start bit is 0) of the character starting at
    // q, read in the middle of the bit, held to the samples a sender off by
    // its clock allowance puts inside it.
    int BitLevel(int64_t q, int bit) { return m_line.Level(q + m_sampleAt[bit]); }

    // The last bit of a character: its stop bit (the second of two).
    int LastBit() const { return m_bits + (m_parity == 2 ? (m_twoStops ? 2 : 1) : 2); }

    Character Read(int k)
    {
        Character c{k, At(k), Trunc(static_cast<double>(At(k)) + m_t), 0, 0, 0};
        // Each bit read from the last edge before it.
        c.levels = ReadCharacterLevels(m_line, c.q, m_sampleAt, LastBit(), 1);
        c.value = (c.levels >> 1) & ((1u << m_bits) - 1);
        c.ones = std::popcount(c.value);
        return c;
    }
    static int LevelOf(const Character& c, int bit) { return static_cast<int>(c.levels >> bit) & 1; }

    // The scan index of the transition that holds position, never behind `after`.
    int IndexAfter(int64_t position, int after)
    {
        return std::max(after + 1, m_line.Interval(position));
    }

    // Parity and stop bits of c, its records, and where the scan goes on.
    Finish FinishCharacter(const Character& c, int16_t kind, int64_t value)
    {
        Finish f;
        f.next = c.index + 1;
        const double b = static_cast<double>(c.b);
        if (m_rtu && static_cast<double>(m_rangeEnd) < b + kCharacterRoom * m_t)
            return f;
        // Positions whole bits on from the truncated first data bit, each
        // truncated where it is recorded.
        auto on = [this](double from, double bits) { return from + bits * m_t; };
        double p = 0, u, end;
        int16_t parityKind = 0;
        if (m_parity == 2) {
            u = on(b, m_bits);
            end = on(u, m_twoStops ? 2 : 1);
        } else {
            p = on(b, m_bits);
            const int bit = LevelOf(c, 1 + m_bits);
            const bool odd = (c.ones + bit) % 2 == 1;
            if (odd == (m_parity == 0))
                parityKind = m_parity == 0 ? kind::OddParity : kind::EvenParity;
            else
                parityKind = bit == 0 ? kind::Error1 : kind::Error0;
            u = on(p, 1);
            end = on(u, 1);
        }
        const int stopBit = 1 + m_bits + (m_parity == 2 ? 0 : 1);
        if (LevelOf(c, stopBit) != 1) {
            f.next = IndexAfter(Trunc(u), c.index);
            return f;
        }
        if (m_parity == 2 && m_twoStops && LevelOf(c, stopBit + 1) != 1) {
            f.next = IndexAfter(Trunc(u + m_t), c.index);
            return f;
        }
        f.ok = true;
        Add(c.q, kind::Start, 0);
        f.field = Add(c.b, kind, value);
        if (parityKind)
            f.parity = Add(Trunc(p), parityKind, parityKind);
        f.stop = Add(Trunc(u), kind::Stop, 0);

        // The next character may start right at this one's end.
        f.end = Trunc(end);
        const int holder = m_line.Interval(f.end);
        const int64_t opened = At(holder);
        if (m_line.Level(f.end) == 0 && m_line.IsActiveEdge(opened) && static_cast<double>(opened) > u + m_t / 2 &&
            opened <= f.end && holder > c.index) {
            Add(opened, kind::Unknown, 0);
            f.next = holder;
            f.atNextEdge = true;
        } else {
            Add(f.end, kind::Unknown, 0);
            f.next = std::max(c.index + 1, holder);
        }
        return f;
    }

    // The position of the first transition after a finished character.
    int64_t NextAfter(const Finish& f, int* index)
    {
        *index = f.atNextEdge ? f.next : m_line.Interval(f.end) + 1;
        return At(*index);
    }

    // ---------------------------------------------------------------- ASCII

    enum class Ascii { Hunting, Address, Function, Data, End };

    void StartFrame()
    {
        m_sum = 0;
        m_hexCount = 0;
        m_secondOfPair = false;
        m_lrcFirst = m_lrcSecond = {-1, 0};
    }
    void Abandon()
    {
        m_ascii = Ascii::Hunting;
        m_crSeen = false;
        StartFrame();
    }
    void AddHexDigit(uint32_t code)
    {
        m_sum += m_secondOfPair ? HexValue(code) : HexValue(code) * 16;
        ++m_hexCount;
        m_secondOfPair = !m_secondOfPair;
    }

    // The latest pair is the LRC: both re-marked LRC when right, Error 0 when wrong.
    void CheckLrc()
    {
        if (m_lrcFirst.record < 0 && m_lrcSecond.record < 0) {
            m_sum = m_hexCount = 0;
            return;
        }
        const bool pair = m_lrcSecond.record >= 0;
        const int64_t lrc = HexValue(m_lrcFirst.value) * 16 + (pair ? HexValue(m_lrcSecond.value) : 0);
        const int64_t before = ((m_sum - lrc) % 256 + 256) % 256;
        const bool right = pair && m_hexCount % 2 == 0 && lrc == (256 - before) % 256;
        for (const Kept& k : {m_lrcFirst, m_lrcSecond})
            Remark(k.record, right ? kind::Lrc : kind::Error, right ? k.value : 0);
        m_sum = m_hexCount = 0;
        m_lrcFirst = m_lrcSecond = {-1, 0};
    }

    // A character that is no valid one here: Start, Error and Unknown at the end of its data bits.
    int RecordInvalidCharacter(const Character& c)
    {
        const int64_t dataEnd = Trunc(static_cast<double>(c.b) + m_bits * m_t);
        Add(c.q, kind::Start, 0);
        Add(c.b, kind::Error, c.value);
        Add(dataEnd, kind::Unknown, 0);
        return IndexAfter(dataEnd, c.index);
    }

    // Whether the line rests 20 bit times or more after a finished character, inside the range.
    bool PausedAfter(const Finish& f)
    {
        if (f.atNextEdge || f.end >= m_rangeEnd || m_line.Level(f.end) != 1)
            return false;
        int next = 0;
        return static_cast<double>(NextAfter(f, &next) - f.end) >= kAsciiPause * m_t;
    }

    // The range ends after a CR: its End record becomes an Error, and its
    // parity and stop records idle marks (the stop record only when the
    // transitions ended); then the LRC.
    void CrWithoutLf(bool transitionsEnded)
    {
        Remark(m_cr.field, kind::Error, 0);
        const int64_t dataEnd = Trunc(static_cast<double>(m_crData) + m_bits * m_t);
        if (m_cr.parity >= 0) {
            Remark(m_cr.parity, kind::Unknown, 0, dataEnd);
            Remark(m_cr.stop, kind::Unknown, 0, Trunc(static_cast<double>(m_crData) + (m_bits + 1) * m_t));
        } else if (transitionsEnded) {
            Remark(m_cr.stop, kind::Unknown, 0, dataEnd);
        }
        if (!transitionsEnded || m_m.Setting(LrcCheck) == 1)
            CheckLrc();
    }

    void RunAscii(int k)
    {
        const bool lrcCheck = m_m.Setting(LrcCheck) == 1;
        const bool fixedEnd = m_m.Setting(FixedEndFormat) == 1;
        while (k < m_last) {
            const int64_t q = At(k);
            if (!m_line.IsActiveEdge(q)) {
                ++k;
                continue;
            }
            if (static_cast<double>(m_rangeEnd - q) < kCharacterRoom * m_t) {
                if (m_ascii == Ascii::End && m_crSeen)
                    CrWithoutLf(false);
                return;
            }
            if (BitLevel(q, 0) != 0) {
                ++k;
                continue;
            }
            const Character c = Read(k);
            switch (m_ascii) {
            case Ascii::Hunting: {
                if (c.value != ':') {
                    ++k;
                    break;
                }
                const Finish f = FinishCharacter(c, kind::Header, 0);
                k = f.next;
                if (f.ok && !PausedAfter(f)) {
                    StartFrame();
                    m_ascii = Ascii::Address;
                    m_pairPart = 0;
                }
                break;
            }
            case Ascii::Address:
            case Ascii::Function:
            case Ascii::Data: {
                if (!IsHexDigit(c.value)) {
                    if (m_ascii == Ascii::Data && fixedEnd) {
                        m_ascii = Ascii::End; // read again as the CR
                        break;
                    }
                    k = RecordInvalidCharacter(c);
                    if (m_ascii == Ascii::Data && lrcCheck)
                        CheckLrc();
                    Abandon();
                    break;
                }
                const int16_t fieldKind = m_ascii == Ascii::Address ? kind::Address7
                                          : m_ascii == Ascii::Function ? kind::Function7
                                                                       : kind::Data7;
                const Finish f = FinishCharacter(c, fieldKind, c.value);
                k = f.next;
                if (!f.ok) {
                    Abandon();
                    break;
                }
                const bool firstOfPair = !m_secondOfPair;
                if (m_ascii != Ascii::Data || lrcCheck)
                    AddHexDigit(c.value);
                if (m_ascii == Ascii::Data && lrcCheck) {
                    if (firstOfPair) {
                        m_lrcFirst = {f.field, c.value};
                        m_lrcSecond = {-1, 0};
                    } else {
                        m_lrcSecond = {f.field, c.value};
                    }
                }
                if (m_ascii != Ascii::Data && ++m_pairPart == 2) {
                    m_pairPart = 0;
                    m_ascii = m_ascii == Ascii::Address ? Ascii::Function : Ascii::Data;
                }
                if (PausedAfter(f))
                    Abandon();
                break;
            }
            case Ascii::End: {
                const uint32_t expected = m_crSeen ? 10 : 13;
                if (c.value != expected) {
                    k = RecordInvalidCharacter(c);
                    if (lrcCheck)
                        CheckLrc();
                    Abandon();
                    break;
                }
                const Finish f = FinishCharacter(c, kind::End, c.value);
                k = f.next;
                if (!f.ok) {
                    Abandon();
                } else if (m_crSeen) {
                    if (lrcCheck)
                        CheckLrc();
                    Abandon(); // the frame is complete: hunting again
                } else {
                    m_crSeen = true;
                    m_cr = f;
                    m_crData = c.b;
                    if (PausedAfter(f))
                        Abandon();
                }
                break;
            }
            }
        }
        if (m_ascii == Ascii::End && m_crSeen)
            CrWithoutLf(true);
    }

    // ---------------------------------------------------------------- RTU

    enum class Rtu { Address, Function, Data };

    void DropFrame()
    {
        m_rtuState = Rtu::Address;
        m_kept.clear();
        m_dataBytes = 0;
    }

    // CRC-16 over the kept bytes but the last two, against those two (low byte first).
    void CheckCrc()
    {
        const size_t n = m_kept.size();
        if (n < 2)
            return;
        std::vector<uint8_t> bytes;
        bytes.reserve(n - 2);
        for (size_t i = 0; i + 2 < n; ++i)
            bytes.push_back(static_cast<uint8_t>(m_kept[i].value));
        const uint16_t crc = ModbusCrc16(bytes.data(), bytes.size());
        const Kept& low = m_kept[n - 2];
        const Kept& high = m_kept[n - 1];
        if (crc == ((high.value << 8) | low.value)) {
            Remark(low.record, kind::Crc, low.value);
            Remark(high.record, kind::Crc, high.value);
        } else {
            Remark(low.record, kind::CrcError, crc & 0xFF);
            Remark(high.record, kind::CrcError, crc >> 8);
        }
    }

    void Keep(const Finish& f, uint32_t value)
    {
        if (m_crcCheck)
            m_kept.push_back({f.field, value});
    }

    // One RTU byte at transition k, noted as the last character attempted.
    std::pair<Character, Finish> Attempt(int k, int16_t kind, bool& attempted, double& nominalEnd)
    {
        const Character c = Read(k);
        attempted = true;
        nominalEnd = static_cast<double>(c.q) + kRtuGap * m_t;
        return {c, FinishCharacter(c, kind, c.value)};
    }

    void RunRtu(int k)
    {
        m_crcCheck = m_m.Setting(CrcCheck) == 1;
        bool attempted = false;
        double nominalEnd = 0; // start + 11·T of the last character attempted
        while (k < m_last) {
            const int64_t q = At(k);
            int next = k + 1;
            if (StartsCharacter(q)) {
                const double startLevelLength = static_cast<double>(At(k + 1) - q);
                switch (m_rtuState) {
                case Rtu::Address: {
                    if (k == m_last - 1)
                        return;
                    if (startLevelLength >= kRtuGap * m_t) { // a break
                        DropFrame();
                        break;
                    }
                    const auto [c, f] = Attempt(k, kind::Address8, attempted, nominalEnd);
                    next = f.next;
                    if (f.ok) {
                        Keep(f, c.value);
                        m_rtuState = Rtu::Function;
                    }
                    break;
                }
                case Rtu::Function: {
                    if (k == m_last - 1)
                        return;
                    const double idleBefore = static_cast<double>(q - At(k - 1));
                    if (startLevelLength >= kRtuGap * m_t && idleBefore >= kRtuGap * m_t) {
                        DropFrame();
                        break;
                    }
                    const auto [c, f] = Attempt(k, kind::Function8, attempted, nominalEnd);
                    next = f.next;
                    if (f.ok) {
                        Keep(f, c.value);
                        m_rtuState = Rtu::Data;
                    } else {
                        DropFrame();
                    }
                    break;
                }
                case Rtu::Data: {
                    const double b = static_cast<double>(Trunc(static_cast<double>(q) + m_t));
                    if (static_cast<double>(m_rangeEnd) - b < kCharacterRoom * m_t)
                        return;
                    const auto [c, f] = Attempt(k, kind::Data8, attempted, nominalEnd);
                    next = f.next;
                    if (!f.ok) {
                        if (m_dataBytes >= 2 && m_crcCheck)
                            CheckCrc();
                        DropFrame();
                        break;
                    }
                    Keep(f, c.value);
                    ++m_dataBytes;
                    int after = 0;
                    const double gap = static_cast<double>(NextAfter(f, &after)) - nominalEnd;
                    bool ended;
                    if (after < m_last)
                        ended = gap >= kRtuGap * m_t;
                    else if (static_cast<double>(m_rangeEnd) - nominalEnd >= kRtuGap * m_t)
                        ended = true;
                    else
                        return; // the frame may go on past the range: left open
                    if (ended) {
                        if (m_dataBytes >= 2 && m_crcCheck)
                            CheckCrc();
                        DropFrame();
                    }
                    break;
                }
                }
            }
            // A gap after the last character ends whatever frame was open.
            if (attempted && next < m_last && static_cast<double>(At(next)) - nominalEnd >= kRtuGap * m_t)
                DropFrame();
            k = next;
        }
    }

    ModbusModule& m_m;
    CBusDataArray& m_store;
    ChannelCursor m_line;
    KindColours m_colour;
    double m_t;
    int64_t m_rangeEnd;
    bool m_rtu;
    int m_bits;
    int m_parity;
    bool m_twoStops;
    BitSampleOffsets m_sampleAt; // where each bit of a character is read, from its start edge
    int m_last = 0;

    // ASCII frame state.
    Ascii m_ascii = Ascii::Hunting;
    int m_pairPart = 0;
    bool m_secondOfPair = false;
    int64_t m_sum = 0;
    int m_hexCount = 0;
    Kept m_lrcFirst{-1, 0}, m_lrcSecond{-1, 0};
    bool m_crSeen = false;
    Finish m_cr;
    int64_t m_crData = 0;

    // RTU frame state.
    Rtu m_rtuState = Rtu::Address;
    bool m_crcCheck = true;
    std::vector<Kept> m_kept;
    int m_dataBytes = 0;
};

// The bit time measured from the idle pulses between first + 2 and last - 2;
// t unchanged when fewer than 20 one- or two-bit pulses are found, or when
// the measurement comes out below one sample (false then). measured tells
// whether t is the measurement.
bool MeasureBitTime(double& t, int first, int last, const CBPOSubItem& ch, bool inverted, bool* measured = nullptr)
{
    if (measured)
        *measured = false;
    const int lo = first + 2, hi = last - 2;
    const int idle = inverted ? 1 : 0; // intervals at an even index are high
    const int j0 = ((lo % 2) + 2) % 2 == idle ? lo : lo + 1;
    auto length = [&](int j) { return static_cast<double>(ch.GetPosByAryIndex(j + 1)) - ch.GetPosByAryIndex(j); };
    double shortest = -1;
    for (int j = j0; j + 1 <= hi; j += 2)
        if (shortest < 0 || length(j) < shortest)
            shortest = length(j);
    if (shortest < 0)
        return true;
    double sum = 0;
    int bits = 0, counted = 0;
    for (int j = j0; j + 1 <= hi && counted < kAutoBaudPulses; j += 2) {
        const double w = length(j);
        if (w >= shortest && w <= 1.15 * shortest)
            bits += 1;
        else if (w >= 2 * shortest && w <= 2.3 * shortest)
            bits += 2;
        else
            continue;
        sum += w;
        ++counted;
    }
    if (counted < kAutoBaudPulses)
        return true;
    const double value = sum / bits;
    if (!(value >= 1.0))
        return false;
    t = value;
    if (measured)
        *measured = true;
    return true;
}

// The bit time at which the characters over transitions first .. last line
// up, from the pulses' mean.
double CharacterBitTime(const ModbusModule& m, const CBPOSubItem& ch, int first, int last, double measured)
{
    const int parity = static_cast<int>(m.Checked(ParityMode));
    const bool rtu = m.Checked(TransmissionMode) == 1;
    const CharacterFrame frame{1 + (rtu ? 8 : 7) + (parity != 2 ? 1 : 0),
                               parity == 2 && m.Setting(TwoStopBits) == 1 ? 2.0 : 1.0};
    const uint32_t from = ChannelCursor::Clamp(ch.GetPosByAryIndex(first));
    const uint32_t to = last < ch.GetAryCount() ? ChannelCursor::Clamp(ch.GetPosByAryIndex(last)) : ch.m_nEnd;
    return FitBitTime(ch, from, to, measured, frame, m.Setting(InvertedLine) == 1);
}

} // namespace

uint16_t ModbusCrc16(const uint8_t* bytes, size_t count)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

int64_t MeasureModbusBaud(const ModbusModule& m, const CBPOParamters& record, const CBPOSubItem& ch, bool inverted)
{
    if (ch.m_nEnd == 0 || ch.GetAryCount() <= 0)
        return 0;
    const auto [first, last] = ScanRangeOf(ch, record);
    if (last <= 2 || last - first <= 2)
        return 0;
    const double rate = record.m_dSampleFreq;
    double t = rate / static_cast<double>(m.Checked(BaudRate));
    if (!UsableBitTime(t) || !MeasureBitTime(t, first, last, ch, inverted) || !(t > 0))
        return 0;
    return std::min<int64_t>(timetext::RateOfSamples(t, rate), 2147483647);
}

double ModbusAutomaticBitTime(const ModbusModule& m, const CBPOParamters& record, const CBPOSubItem& ch)
{
    if (ch.m_nEnd == 0 || ch.GetAryCount() <= 0)
        return 0;
    const auto [first, last] = ScanRangeOf(ch, record);
    double t = record.m_dSampleFreq / static_cast<double>(m.Checked(BaudRate));
    bool measured = false;
    if (!UsableBitTime(t) || !MeasureBitTime(t, first, last, ch, m.Setting(InvertedLine) == 1, &measured) ||
        !measured)
        return 0;
    return CharacterBitTime(m, ch, first, last, t);
}

bool DecodeModbus(ModbusModule& m, const CBPOParamters& record)
{
    CBusDataArray& store = m.MainStore();
    store.Clear();
    // Records past the sample limit are dropped, whatever the range.
    m.SetDecodeEnd(record.m_nRecordLength > 0 ? static_cast<uint32_t>(record.m_nRecordLength) : 0);

    // 1. Channel: the configured one, else the bus's first (written back).
    const int index = FindChannelIndex(record, m.Setting(Channel));
    const CBPOSubItem* ch = record.GetChannel(index >= 0 ? index : 0);
    if (!ch)
        return false;
    if (index < 0)
        m.SetSetting(Channel, ch->m_nChannel);

    // 2. Range: records up to the limit, from the start on.
    int64_t limit = record.m_nRecordLength > 0 ? record.m_nRecordLength : 0;
    int64_t start = 0;
    if (record.m_bDecodeRange) {
        limit = record.m_nRangeEnd;
        if (record.m_nRangeStart != 0)
            start = record.m_nRangeStart;
    }
    if (limit < start)
        return false;
    m.AddBusRecordWithinLimit(start, 0, kind::Unknown, m.GetFieldKindColour(kind::Unknown));

    // 3. Bit time; a rate from a damaged block decodes at the default.
    const double rate = record.m_dSampleFreq;
    double t = rate / static_cast<double>(m.Checked(BaudRate));
    if (!UsableBitTime(t))
        return true;

    if (ch->GetAryCount() <= 0)
        return true;
    const auto [first, last] = ScanRangeOf(*ch, record);
    const int64_t rangeEnd = record.m_nRangeEnd;

    if (m.Setting(AutoBaud) == 1) {
        const bool inverted = m.Setting(InvertedLine) == 1;
        bool measured = false;
        if (MeasureBitTime(t, first, last, *ch, inverted, &measured)) {
            // As the sheet shows it: a bit of whole sample periods gives its rate.
            const int64_t detected = std::min<int64_t>(timetext::RateOfSamples(t, rate), 2147483647);
            if (detected != m.Setting(DetectedBaudRate))
                m.SetSetting(DetectedBaudRate, detected);
        }
        // The pulses' mean is off the line's bit time by their edges' jitter
        // (a noisy line's shortest pulses are short ones, and the longer one-bit
        // pulses fall out of the count): the characters are read at the bit
        // time at which the line's characters line up. The detected rate
        // shown stays the mean's.
        if (measured)
            t = CharacterBitTime(m, *ch, first, last, t);
    }

    ModbusDecoder decoder(m, *ch, t, rangeEnd);
    decoder.Run(first, last);
    return true;
}

} // namespace modbusmod
