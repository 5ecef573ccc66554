// The PS/2 decoder: one scan over the clock line's falling edges. Each falling
// edge is tried as the start of a host-to-device frame (the host held the
// clock low and pulled data low) and then of a device-to-host frame (data low
// at the edge after an idle clock); a frame then reads eight bits on its
// reading edge, the parity, the stop bit and, host to device, the device's
// acknowledge. With device decoding on, bytes become set-2 keys or the fields
// of four-byte mouse packets.
#include <array>
#include <cmath>
#include <vector>

#include "busmodule/channel_cursor.h"
#include "busmodule/time_text.h"
#include "ps2_module.h"

namespace ps2mod {

namespace {

// Size of the table indexed by kind, with slots 0 to LastRelease. The constructor and ColourOf
// both test against it, so a kind above that range gets colour 0 instead of a read past the end.
constexpr int kKinds = kind::LastRelease + 1;

// A timing window in nanoseconds: setup (data change to the next clock edge)
// and hold (clock edge to the data change); a bound pair is off when unset.
struct NsWindow {
    bool setupOn = false, holdOn = false;
    int64_t setupMin = -1, setupMax = -1, holdMin = -1, holdMax = -1;
};

// Make codes to press kinds, plain and after 0xE0.
struct KeyMaps {
    // Both maps start zeroed, so a code that kKeys lacks reads as 0, which InterpretKeyboardByte
    // takes as "no key".
    std::array<int16_t, 256> plain{}, extended{};
    KeyMaps()
    {
        for (const Ps2Key& k : kKeys)
            (k.extended ? extended : plain)[k.code] = k.press;
    }
};
const KeyMaps& Keys()
{
    // Built from kKeys on the first call and reused by later decodes.
    static const KeyMaps maps;
    return maps;
}

// The bytes a keyboard sends for Pause, indexed by pauseCounter. Set 2 has no separate release
// sequence for this key, so PressPause has no release to match.
constexpr uint8_t kPauseSequence[8] = {0xE1, 0x14, 0x77, 0xE1, 0xF0, 0x14, 0xF0, 0x77};

// One decode of one record. Run moves a sample position along the clock and hands falling edges to
// Frame; Frame, ReadFrameBody and StopBit then pass their progress through recordPos, a sample
// position, and u, a clock transition index. Mouse and keyboard state lives on from frame to
// frame, so each decode needs a new object, as DecodePs2 makes.
class Ps2Walk {
public:
    Ps2Walk(Ps2Module& m, CBPOParamters& r, const CBPOSubItem& clk, const CBPOSubItem& data, int64_t end);
    // The scan from start; false when a frame's stop bit reached the end.
    bool Run(int64_t start);

private:
    // ---- lines
    int64_t P(int64_t i) const
    {
        // Indices outside the transitions clamp to 0 or to the line's end. Callers can therefore
        // look ahead, as with P(s + 3), without a bounds check; a phase between two clamped
        // indices measures 0.
        if (i < 0)
            return 0;
        return i >= clkCount ? clkEnd : clkTransitions[i];
    }
    int64_t DataAt(int64_t i) const
    {
        if (i < 0)
            return 0;
        return i >= dataCount ? dataEnd : dataTransitions[i];
    }
    int DataLevel(int64_t x) { return dataCursor.RawLevel(x); }
    int ClockEdge(int64_t x) { return clkCursor.EdgeType(x); }
    int ClockIndex(int64_t x) { return clkCursor.Interval(x); }
    // A phase is the stretch between neighbouring clock transitions. One longer than W means the
    // clock is idle or held, not running.
    bool PhaseWithin(int64_t i) const { return P(i + 1) - P(i) <= W; }
    bool PhasesWithin(int64_t i) const { return P(i + 1) - P(i) <= W && P(i + 2) - P(i + 1) <= W; }
    // For a falling edge i this is the low phase before the high that leads to it: the clock was
    // held low for long and then released only briefly. The test on i keeps clamped positions out
    // of the measurement.
    bool PrecedingPhaseLong(int64_t i) const { return i >= 2 && P(i - 1) - P(i - 2) > W; }
    int64_t ReadClockBits(int64_t first, int count)
    {
        // Two transitions per bit keep the reads on edges of one direction, the first bit being
        // the least significant. Levels 1, 0, 1 give 5.
        int64_t v = 0;
        for (int k = 0; k < count; ++k)
            v |= static_cast<int64_t>(DataLevel(P(first + 2 * k))) << k;
        return v;
    }

    // ---- records
    // Appends within the decode end; the new record's index, or -1 when dropped.
    int Add(int64_t pos, int16_t k, int64_t data)
    {
        // A record beyond the decode end is dropped, and comparing the counts is how that shows.
        // Mouse needs the true index because it edits its records later.
        const int before = store.GetAryCount();
        m.AddBusRecordWithinLimit(pos, data, k, ColourOf(k));
        if (store.GetAryCount() == before)
            return -1;
        // The very first record does not count as an idle start; from the second on, lastIdle is
        // the point from which StartPacketBookkeeping measures the gap before a frame.
        if (k == kind::Unknown && before >= 1) {
            haveIdle = true;
            lastIdle = pos;
        }
        return before;
    }
    int AddMarker(int64_t pos, int16_t k) { return Add(pos, k, k); }
    uint32_t ColourOf(int16_t k) const { return k >= 0 && k < kKinds ? colours[k] : 0; }
    void IdleRule(int64_t p)
    {
        // Frame sets the flag again at each attempt, so one attempt yields at most one idle
        // record, and none if the last record is already Unknown. Long idle stretches thus stay
        // one record.
        if (!idlePending)
            return;
        idlePending = false;
        if (!store.MatchLastFlag(kind::Unknown))
            Add(p, kind::Unknown, 1);
    }

    // ---- frames
    int64_t Frame(int64_t r0, int64_t s);
    void ReadFrameBody(int64_t first);
    bool ReadByte(int64_t first, int64_t& value, int& ones, int64_t& stopped, int64_t& parityPos);
    void Parity();
    void StopBit(int64_t stopEdge);
    bool DetectHostRequest(int64_t i, int64_t& pos);
    bool MeasureDataChange(int64_t a, int64_t b, const NsWindow& w, int64_t& change, bool& ok);
    bool CheckDataTiming(int64_t first, int64_t last, bool stableFirst, const NsWindow& w);
    void StartPacketBookkeeping(int64_t start);

    // ---- interpretation
    void Interpret(int64_t value, int64_t first);
    void Mouse(int64_t value, int64_t first);
    void Keyboard(int64_t value, int64_t first);
    int16_t InterpretKeyboardByte(uint8_t b);
    int16_t DetectPrintScreen(uint8_t b);
    int16_t DetectPause(uint8_t b);
    void RevertMousePacket(bool withMovement);
    void RevertOpenPacket();

    Ps2Module& m;
    CBusDataArray& store;
    ChannelCursor clkCursor, dataCursor;
    const uint32_t* clkTransitions;
    const uint32_t* dataTransitions;
    int64_t clkCount, dataCount, clkEnd, dataEnd;
    int64_t E;
    int64_t rangeStart;
    std::array<uint32_t, kKinds> colours{};

    // settings of this decode
    int64_t W = 0, H = 0, M = 0, twoMs = 0;
    // Samples per nanosecond. At 100 MHz it is 0.1, so a data change 500 samples before an edge
    // has a setup of 5000 ns.
    double nsUnit = 0;
    // window1 holds T1 and T2 for device-to-host frames, window2 holds T3 and T4 for
    // host-to-device frames.
    NsWindow window1, window2;
    bool deviceToHostCheck = false, hostToDeviceCheck = false;
    bool lsbFirst = true, deviceDecoding = false, keyboard = false;
    bool deviceRising = false, hostFalling = false;

    // frame state
    bool idlePending = true;
    bool timingOk = true;
    bool hostToDevice = false;
    bool readFalling = true;
    // Clock transition index of the bit in hand: data bit 0 first, 16 further on the parity, then
    // the stop edge.
    int64_t u = 0;
    int64_t recordPos = 0;
    bool ended = false;

    // mouse packet state
    int v = -1;
    // Store indices of the packet's records: buttons, X sign, Y sign and overflow from the first
    // byte, then X, Y and Z movement. Deleting a record shifts those after it, so each caller of
    // RevertMousePacket clears this list afterwards.
    std::vector<int> packet;
    int64_t firstByte = 0;
    bool packetValid = false, packetComplete = false;
    int64_t b0 = 0;
    int64_t G = 0;
    bool haveIdle = false;
    int64_t lastIdle = 0;

    // keyboard state
    bool extendedFlag = false, breakFlag = false, pausePrefix = false;
    // printA follows the Print Screen press, E0 12 E0 7C, and printB its release, E0 F0 7C E0 F0
    // 12. Both begin at E0 and drop out at the first byte that does not fit; printCounter is the
    // position in either.
    bool printA = false, printB = false, pauseFlag = false;
    int printCounter = 0, pauseCounter = 0;
};

// Samples of a time text at the record's frequency, rounded up.
int64_t CeilSamples(const char* text, double freq)
{
    // Rounding up keeps a short time from becoming zero samples at a low frequency: 100 us at 5
    // kHz is 0.5 samples and gives 1.
    return timetext::TruncateToInt64(std::ceil(timetext::TimeTextToSampleCount(text, freq)));
}

Ps2Walk::Ps2Walk(Ps2Module& mod, CBPOParamters& r, const CBPOSubItem& clk, const CBPOSubItem& data, int64_t end)
    : m(mod), store(mod.MainStore()), clkCursor(clk, false), dataCursor(data, false),
      clkTransitions(clk.m_pTransitions), dataTransitions(data.m_pTransitions), clkCount(clk.GetAryCount()),
      dataCount(data.GetAryCount()), clkEnd(clk.GetPosByAryIndex(clk.GetAryCount())),
      dataEnd(data.GetPosByAryIndex(data.GetAryCount())), E(end), rangeStart(r.m_nRangeStart)
{
    // Runs from the last row to the first, so where two rows share a kind the earlier row's colour
    // is the one that stays.
    for (int row = kItemRows - 1; row >= 0; --row) {
        const PacketItemRecord& item = m.Items()[row];
        const uint16_t k = static_cast<uint16_t>(item.kind);
        if (k < kKinds)
            colours[k] = item.colour;
    }
    const double freq = r.m_dSampleFreq;
    W = CeilSamples(timetext::MicrosecondsText(m.Checked(MaxClockWidthUs)).c_str(), freq);
    H = CeilSamples("100us", freq);
    twoMs = CeilSamples("2MS", freq);
    M = timetext::TruncateToInt64(freq * 0.001);
    lsbFirst = m.Setting(LsbFirst) != 0;
    deviceDecoding = m.Setting(DeviceDecoding) != 0;
    keyboard = m.Checked(DeviceKind) == 1;
    deviceRising = m.Checked(DeviceToHostEdge) == 1;
    hostFalling = m.Checked(HostToDeviceEdge) == 1;
    // Without a sampling frequency there is no time unit to measure with.
    const bool timing = m.Setting(TimingCheck) == 1 && freq > 0;
    nsUnit = freq * 1e-9;
    // A bound pair is on when the general timing check and its own check are both set; otherwise
    // its limits keep their -1 and go unused. The window comes in microseconds and is kept in
    // nanoseconds, the unit of MeasureDataChange.
    auto bounds = [&](int check, int minField, bool& on, int64_t& lo, int64_t& hi) {
        on = timing && m.Setting(check) == 1;
        if (!on)
            return;
        const TimingWindow w = m.Window(minField);
        lo = timetext::TruncateToInt64(w.min * 1000);
        hi = timetext::TruncateToInt64(w.max * 1000);
    };
    bounds(T1Check, T1MinUs, window1.setupOn, window1.setupMin, window1.setupMax);
    bounds(T2Check, T2MinUs, window1.holdOn, window1.holdMin, window1.holdMax);
    bounds(T3Check, T3MinUs, window2.setupOn, window2.setupMin, window2.setupMax);
    bounds(T4Check, T4MinUs, window2.holdOn, window2.holdMin, window2.holdMax);
    deviceToHostCheck = window1.setupOn || window1.holdOn;
    hostToDeviceCheck = window2.setupOn || window2.holdOn;
}

bool Ps2Walk::Run(int64_t start)
{
    int64_t p = start;
    int64_t c = 1;
    int64_t nextClock = P(1);
    while (p < E && c < clkCount) {
        const int here = ClockEdge(p);
        if (here == -1 || here == 0)
            IdleRule(p);
        // Nothing can start between clock transitions, so the scan jumps to the next one.
        if (p < nextClock)
            p = nextClock;
        int e = ClockEdge(p);
        if (e == -1) {
            // A falling edge one sample back counts as well. A start refused at the edge is
            // therefore tried once more with the data level one sample later.
            e = ClockEdge(p - 1);
            if (e == -1)
                IdleRule(p);
        }
        if (store.GetAryCount() == 0)
            Add(p, kind::Unknown, 1);
        if (e == 1) {
            const int64_t s = ClockIndex(p);
            // A falling edge whose phase does not end before the decode end cannot be judged as a
            // start, so the scan stops here.
            if (P(s + 1) >= E)
                break;
            const int64_t reached = Frame(p, s);
            if (ended)
                return false;
            // The scan never goes back (repeated transitions could otherwise hold it in place).
            if (reached > p)
                p = reached;
        }
        // c becomes the first transition not before p, and p then moves one sample on. This is why
        // Frame's paths return an edge's position minus one when that very edge is to be tried
        // next.
        while (c < clkCount && P(c) < p)
            ++c;
        nextClock = P(c);
        ++p;
    }
    // A decode that found nothing still leaves one idle record at the range start.
    if (store.GetAryCount() == 0)
        Add(rangeStart, kind::Unknown, 1);
    RevertOpenPacket();
    return true;
}

void Ps2Walk::StartPacketBookkeeping(int64_t start)
{
    // With no idle record tracked yet, G keeps its former value.
    if (haveIdle)
        G = start - lastIdle;
    // Four bytes count as a mouse packet only if the bus then rests for at least 1 ms. A frame
    // that follows sooner shows that the grouping was wrong, so the finished packet goes back to
    // plain data.
    if (packetComplete) {
        if (G < M)
            RevertMousePacket(true);
        packet.clear();
    }
}

int64_t Ps2Walk::Frame(int64_t r0, int64_t s)
{
    // Returns the position from which the scan goes on. A result equal to r0 means no frame was
    // found, and Run then steps ahead by itself.
    idlePending = true;
    timingOk = true;
    recordPos = r0;
    const int64_t r1 = P(s + 1);
    const int64_t rp = P(s - 1);

    // Host to device: the clock was held low and data fell before the release.
    if (clkCursor.RawLevel(r0 + 1) == 0) {
        // Looks for the last data fall up to the clock's release at r1. If the latest change is a
        // rise, the one before it is taken; the fall must lie within the low phase from r0 to r1.
        int64_t d = dataCursor.Interval(r1);
        bool request = false;
        if (d >= 0) {
            if (dataCursor.EdgeType(DataAt(d)) != 1)
                --d;
            const int64_t fall = DataAt(d);
            request = d >= 0 && dataCursor.EdgeType(fall) == 1 && fall >= r0 && fall <= r1;
        }
        if (request) {
            if (hostToDeviceCheck)
                timingOk = CheckDataTiming(s + 1, s + 3, true, window2);
            // Data must still be low at the release and the device's first low phase must be
            // short. Otherwise the scan resumes at the next falling edge, s + 2.
            if (!(DataLevel(r1) == 0 && P(s + 3) - P(s + 2) < W && timingOk)) {
                recordPos = P(s + 2) - 1;
                return recordPos;
            }
            hostToDevice = true;
            StartPacketBookkeeping(r1);
            AddMarker(r1, kind::Start);
            readFalling = hostFalling;
            // After the release at s + 1 the device clocks: s + 2 falls and s + 3 rises. Data bit
            // 0 is read at s + 3 on rising edges or at s + 4 on falling ones.
            u = readFalling ? s + 4 : s + 3;
            // A host byte cuts into whatever the device was sending, so half-read key sequences
            // and the packet count start afresh.
            extendedFlag = breakFlag = printA = printB = pauseFlag = false;
            printCounter = pauseCounter = 0;
            packetComplete = false;
            v = -1;
            ReadFrameBody(P(u));
            return recordPos;
        }
    }

    // Device to host: data low at a short low phase after an idle (or long-held) clock.
    const bool start = r1 - r0 < W && DataLevel(r0) == 0 && PhasesWithin(s) &&
                       (r0 - rp > W || PrecedingPhaseLong(s)) &&
                       (!deviceToHostCheck || CheckDataTiming(s, s + 2, true, window1)) && r0 >= rangeStart;
    if (!start) {
        // A short low phase with data low looks like a bit within a frame whose start was not
        // seen, so the scan moves on to the next falling edge.
        if (r1 - r0 < W && DataLevel(r0) == 0)
            recordPos = P(s + 2) - 1;
        return recordPos;
    }
    hostToDevice = false;
    StartPacketBookkeeping(r0);
    AddMarker(r0, kind::Start);
    readFalling = !deviceRising;
    u = readFalling ? s + 2 : s + 3;
    v = (v + 1) % 4;
    // A pause of 1 ms or more inside a packet means the earlier bytes did not belong to this one.
    // They become plain data again and this frame counts as byte 0.
    if (!packetComplete && v > 0 && v < 4 && G >= M) {
        RevertMousePacket(false);
        packet.clear();
        v = 0;
    }
    b0 = s + 2;
    if (v == 0) {
        // Bit 3 of a mouse packet's first byte is fixed at 1; its falling edge is s + 2 + 2 * 3 =
        // s + 8. Where it reads 0, v returns to -1 so that the next frame is tested as a first
        // byte instead.
        packetValid = ReadClockBits(s + 8, 1) != 0;
        if (!packetValid)
            v = -1;
    }
    packetComplete = false;
    ReadFrameBody(P(u));
    return recordPos;
}

void Ps2Walk::ReadFrameBody(int64_t first)
{
    recordPos = first;
    int64_t value = 0, stopped = first, parityPos = 0;
    int ones = 0;
    const bool read = ReadByte(first, value, ones, stopped, parityPos);
    if (read) {
        if (readFalling && deviceToHostCheck)
            timingOk = CheckDataTiming(u, u + 16, true, window1);
        else if (!readFalling && hostToDeviceCheck)
            timingOk = CheckDataTiming(u, u + 16, true, window2);
    }
    // Nothing has been stored for this byte yet, so one Error record at its first bit stands for
    // it. The scan goes on from the last transition that ReadByte reached.
    if (!read || !timingOk) {
        AddMarker(first, kind::Error);
        v = -1;
        recordPos = stopped;
        return;
    }
    Interpret(value, first);
    recordPos = parityPos;
    u += 16;
    // Parity: odd over the byte's ones and the parity bit.
    const int q = DataLevel(recordPos);
    // The parity bit must make the number of ones odd. 0x1C has three ones, so a parity bit of 0
    // gives 3 and passes as ParityPass0; a 1 gives 4 and becomes ParityFail0.
    const int sum = q + ones;
    const int16_t parity = (sum % 2) != 0 ? (q ? kind::ParityPass1 : kind::ParityPass0)
                                          : (q ? kind::ParityFail0 : kind::ParityFail1);
    const int64_t j = ClockIndex(recordPos);
    if (hostToDevice && hostToDeviceCheck)
        timingOk = CheckDataTiming(u, u + 2, true, window2);
    else if (!hostToDevice && deviceToHostCheck)
        timingOk = CheckDataTiming(u, u + 2, true, window1);
    // With host frames read on falling edges, the stop bit is taken at the rising edge right after
    // the parity edge. In the other cases it is two transitions on, at the next edge of the same
    // direction.
    const bool singleStep = hostToDevice && readFalling;
    const bool phases = singleStep ? PhaseWithin(j) : PhasesWithin(j);
    const int64_t stopEdge = j + (singleStep ? 1 : 2);
    if (!(timingOk && phases)) {
        AddMarker(recordPos, kind::Error);
        recordPos = P(stopEdge);
        Add(recordPos, kind::Unknown, 1);
        recordPos -= 1;
        return;
    }
    AddMarker(recordPos, parity);
    recordPos = P(stopEdge);
    u += singleStep ? 1 : 2;
    StopBit(stopEdge);
}

bool Ps2Walk::ReadByte(int64_t first, int64_t& value, int& ones, int64_t& stopped, int64_t& parityPos)
{
    // EdgeType gives 1 for a falling edge, 0 for a rising one and -1 where there is no edge.
    const int edge = readFalling ? 1 : 0;
    int64_t k = ClockIndex(first);
    if (k < 0)
        return false;
    int bits = 0;
    for (;;) {
        if (k >= clkCount) {
            stopped = P(k);
            return false;
        }
        const int64_t x = P(k);
        stopped = x;
        if (x > E)
            return false;
        if (ClockEdge(x) == edge) {
            const int level = DataLevel(x);
            // Levels 0, 0, 1, 1, 1, 0, 0, 0 in order of arrival give 0x1C with the least
            // significant bit first and 0x38 otherwise.
            value |= static_cast<int64_t>(level) << (lsbFirst ? bits : 7 - bits);
            ones += level;
            if (++bits == 8)
                break;
        }
        // A phase longer than W means the clock stopped in mid-byte.
        if (P(k + 1) - x > W)
            return false;
        ++k;
    }
    // The loop leaves k at the edge of the eighth bit, so the parity edge is two transitions
    // later.
    parityPos = P(k + 2);
    return parityPos - first <= twoMs;
}

void Ps2Walk::StopBit(int64_t stopEdge)
{
    const int64_t x = stopEdge + 1;
    const int64_t stopPos = P(stopEdge);
    // In a host frame data may change after the stop bit, since the device pulls it low to
    // acknowledge; in a device frame it must hold still.
    if (deviceToHostCheck)
        timingOk = CheckDataTiming(u, u + 1, !hostToDevice, window1);
    const bool valid = DataLevel(stopPos) == 1 && timingOk;
    if (!valid) {
        AddMarker(stopPos, kind::Error);
        recordPos = P(x) - 1;
        return;
    }
    if (stopPos >= E) {
        AddMarker(E, hostToDevice ? kind::HostToDevice : kind::DeviceToHost);
        // An open mouse packet is put back into plain data before the decode ends.
        RevertOpenPacket();
        ended = true;
        return;
    }
    AddMarker(stopPos, kind::Stop);
    u += 1;
    // DetectHostRequest moves the position of the closing records: to the data change if the host
    // is already asking to send, otherwise to the next clock edge or the decode end.
    int64_t pos = recordPos;
    const bool request = DetectHostRequest(x, pos);
    recordPos = pos;
    if (!hostToDevice) {
        AddMarker(recordPos, kind::DeviceToHost);
        Add(recordPos, kind::Unknown, 1);
    } else {
        if (deviceToHostCheck)
            timingOk = CheckDataTiming(u, u + 1, true, window1);
        if (timingOk) {
            // The device acknowledges by holding data low at this point; a high level means it did
            // not.
            if (recordPos < E)
                AddMarker(recordPos, DataLevel(recordPos) == 0 ? kind::Ack : kind::Nack);
        } else {
            AddMarker(recordPos, kind::Error);
        }
        recordPos = P(x + 1);
        AddMarker(recordPos, kind::HostToDevice);
        Add(recordPos, kind::Unknown, 1);
    }
    // The stop edge may itself begin the low phase of the host's request, so the scan goes back to
    // just before it and lets Frame try that edge.
    if (request)
        recordPos = stopPos - 1;
}

bool Ps2Walk::DetectHostRequest(int64_t i, int64_t& pos)
{
    if (i <= 0)
        return false;
    int64_t p = P(i);
    if (p > E)
        p = E;
    // The host asks to send by holding the clock low for over 100 us and pulling data low. The
    // phase measured is the one that ends at transition i, cut off at the decode end.
    if (DataLevel(p) == 0 && p - P(i - 1) > H) {
        pos = DataAt(dataCursor.Interval(p));
        return true;
    }
    pos = p;
    return false;
}

bool Ps2Walk::MeasureDataChange(int64_t a, int64_t b, const NsWindow& w, int64_t& change, bool& ok)
{
    ok = true;
    // Finds the first data change strictly between a and b. Without one it returns false and
    // leaves ok true, so a bit equal to the one before passes the timing check.
    int64_t j = dataCursor.Interval(a);
    if (j < 0)
        return false;
    if (DataAt(j) <= a)
        ++j;
    if (j >= dataCount || DataAt(j) >= b)
        return false;
    change = DataAt(j);
    const int64_t setup = timetext::TruncateToInt64(static_cast<double>(b - change) / nsUnit);
    const int64_t hold = timetext::TruncateToInt64(static_cast<double>(change - a) / nsUnit);
    if (w.setupOn && (setup < w.setupMin || setup > w.setupMax))
        ok = false;
    if (w.holdOn && (hold < w.holdMin || hold > w.holdMax))
        ok = false;
    return true;
}

bool Ps2Walk::CheckDataTiming(int64_t first, int64_t last, bool stableFirst, const NsWindow& w)
{
    // Walks the clock phases from first to last, alternating between those where data must hold
    // still and those where it may change. A range that runs past the decode end fails, as it
    // cannot be measured in full.
    if (first >= last || P(last) > E)
        return false;
    int64_t k = first, i = first + 1;
    int64_t a = P(k), b = P(i);
    bool stable = stableFirst;
    for (;;) {
        for (;;) {
            int64_t change = 0;
            bool ok = true;
            const bool found = MeasureDataChange(a, b, w, change, ok);
            if (found && stable)
                return false;
            if (!ok)
                return false;
            if (!found)
                break;
            // Further changes in the same phase are measured from the previous change, so a glitch
            // must meet the hold limit too.
            a = change;
        }
        // Data changing at the very sample of a clock edge leaves the level there undefined, so it
        // fails in either kind of phase.
        if (dataCursor.EdgeType(P(k)) != -1)
            return false;
        ++k;
        ++i;
        stable = !stable;
        if (i > last)
            return true;
        a = b;
        b = P(i);
    }
}

// ---------------------------------------------------------------- interpretation

void Ps2Walk::Interpret(int64_t value, int64_t first)
{
    // Only bytes from a keyboard become keys; what the host sends it are commands and stay Data.
    // In mouse mode a host frame has set v to -1, so if packetValid is still true its byte reaches
    // the default case of Mouse.
    if (!deviceDecoding)
        Add(first, kind::Data, value);
    else if (keyboard && !hostToDevice)
        Keyboard(value, first);
    else if (keyboard)
        Add(first, kind::Data, value);
    else if (packetValid)
        Mouse(value, first);
    else
        Add(first, kind::Data, value);
}

void Ps2Walk::Mouse(int64_t value, int64_t first)
{
    auto keep = [&](int index) {
        if (index >= 0)
            packet.push_back(index);
    };
    switch (v) {
    case 0: {
        static constexpr int16_t kButtons[8] = {3303, 3300, 3301, 3304, 3302, 3305, 3306, 3307};
        static constexpr int16_t kOverflow[4] = {kind::NoOverflow, kind::OverflowX, kind::OverflowY,
                                                 kind::OverflowXY};
        // The first byte is read again from the line, bit by bit, so that each field's record sits
        // at its own clock edge. 0x29 gives buttons 1, X sign 0 (Right), Y sign 1 (Down) and
        // overflow 0.
        const int64_t buttons = ReadClockBits(b0, 3);
        keep(Add(P(b0), kButtons[buttons], buttons));
        const int64_t x = ReadClockBits(b0 + 8, 1);
        keep(Add(P(b0 + 8), x ? kind::Left : kind::Right, x));
        const int64_t y = ReadClockBits(b0 + 10, 1);
        keep(Add(P(b0 + 10), y ? kind::Down : kind::Up, y));
        const int64_t o = ReadClockBits(b0 + 12, 2);
        keep(Add(P(b0 + 12), kOverflow[o], o));
        firstByte = value;
        break;
    }
    case 1:
    case 2:
        keep(Add(first, kind::Data, value));
        break;
    case 3: {
        keep(Add(first, kind::ZMovement, value));
        const size_t n = packet.size();
        // The X and Y bytes were stored as Data, since the packet might have broken off. With the
        // fourth byte in, the two entries before it get their movement kinds.
        if (n >= 3) {
            for (const auto& [entry, k] : {std::pair{n - 3, kind::XMovement}, std::pair{n - 2, kind::YMovement}}) {
                store.SetBusAryFlag(packet[entry], k);
                store.SetBusAryClr(packet[entry], ColourOf(k));
            }
        }
        packetComplete = true;
        v = -1;
        break;
    }
    default:
        packetValid = false;
        RevertMousePacket(false);
        packet.clear();
        Add(first, kind::Data, value);
        break;
    }
}

void Ps2Walk::RevertMousePacket(bool withMovement)
{
    if (packet.empty())
        return;
    auto valid = [&](size_t entry) { return entry < packet.size() && packet[entry] < store.GetAryCount(); };
    // Turns the first byte's four field records back into one: the buttons record takes the whole
    // byte as Data and the other three go.
    if (valid(0)) {
        store.SetBusAryData(packet[0], firstByte);
        store.SetBusAryFlag(packet[0], kind::Data);
        store.SetBusAryClr(packet[0], ColourOf(kind::Data));
    }
    if (withMovement)
        for (size_t entry : {4u, 5u, 6u})
            if (valid(entry))
                store.SetBusAryFlag(packet[entry], kind::Data);
    // Deletes from the highest index down, so that the indices still to be used stay right. The
    // movement entries come after these and were relabelled above for the same reason.
    for (size_t entry : {3u, 2u, 1u})
        if (valid(entry))
            store.Delete(packet[entry]);
}

void Ps2Walk::RevertOpenPacket()
{
    if (deviceDecoding && !keyboard && v >= 0 && v <= 3 && !packetComplete) {
        RevertMousePacket(false);
        packet.clear();
    }
}

void Ps2Walk::Keyboard(int64_t value, int64_t first)
{
    // A byte that completes a key becomes that key's record; prefixes and partial sequences are
    // stored as Data. Print Screen therefore shows as three Data records and PressPrintScreen at
    // its fourth byte.
    const uint8_t b = static_cast<uint8_t>(value);
    int16_t k = InterpretKeyboardByte(b);
    if (k == 0)
        k = DetectPrintScreen(b);
    if (k == 0)
        k = DetectPause(b);
    if (k != 0) {
        Add(first, k, value);
        return;
    }
    Add(first, kind::Data, value);
    printCounter = (printA || printB) ? printCounter + 1 : 0;
    if (pauseCounter == 7)
        pausePrefix = false;
    if (pauseFlag) {
        ++pauseCounter;
    } else {
        pauseCounter = 0;
        pausePrefix = false;
    }
}

int16_t Ps2Walk::InterpretKeyboardByte(uint8_t b)
{
    // Inside a Pause sequence 0x14 and 0x77 are not keys of their own, so interpretation is left
    // to DetectPause until the sequence ends or breaks.
    if (pausePrefix)
        return 0;
    if (extendedFlag && (b == 0x12 || b == 0x7C)) {
        // The shift codes inside the Print Screen sequence.
        extendedFlag = false;
        breakFlag = false;
        return 0;
    }
    switch (b) {
    case 0xE0: extendedFlag = true; return 0;
    case 0xF0: breakFlag = true; return 0;
    case 0xE1: pausePrefix = true; return 0;
    default: break;
    }
    const KeyMaps& keys = Keys();
    int16_t k = 0;
    // A release code that the extended map lacks is looked up in the plain map; a press code is
    // not.
    if (extendedFlag) {
        k = keys.extended[b];
        if (k == 0 && breakFlag)
            k = keys.plain[b];
    } else {
        k = keys.plain[b];
    }
    if (k == 0)
        return 0;
    // F0 1C gives the press kind of 0x1C plus kReleaseOffset.
    if (breakFlag)
        k = static_cast<int16_t>(k + kind::kReleaseOffset);
    extendedFlag = breakFlag = printA = printB = false;
    return k;
}

int16_t Ps2Walk::DetectPrintScreen(uint8_t b)
{
    int16_t k = 0;
    switch (printCounter) {
    case 0: printA = printB = b == 0xE0; break;
    case 1:
        printA = printA && b == 0x12;
        printB = printB && b == 0xF0;
        break;
    case 2:
        printA = printA && b == 0xE0;
        printB = printB && b == 0x7C;
        break;
    case 3:
        if (b == 0x7C && printA) {
            printA = false;
            k = kind::PressPrintScreen;
        } else {
            printB = printB && b == 0xE0;
        }
        break;
    case 4: printB = printB && b == 0xF0; break;
    case 5:
        if (b == 0x12 && printB)
            k = kind::ReleasePrintScreen;
        printB = false;
        break;
    default: printA = printB = false; break;
    }
    if (k != 0) {
        printCounter = 0;
        extendedFlag = breakFlag = false;
    }
    return k;
}

int16_t Ps2Walk::DetectPause(uint8_t b)
{
    // The first byte only arms the flag; Keyboard advances the counter after each byte that fits.
    // A byte out of place clears the flag, and Keyboard then resets the counter and the prefix.
    if (pauseCounter == 0) {
        pauseFlag = b == kPauseSequence[0];
        return 0;
    }
    if (pauseCounter > 7 || b != kPauseSequence[pauseCounter]) {
        pauseFlag = false;
        return 0;
    }
    if (pauseCounter == 7 && pauseFlag) {
        pauseFlag = false;
        pauseCounter = 0;
        pausePrefix = false;
        return kind::PressPause;
    }
    return 0;
}

} // namespace

bool DecodePs2(Ps2Module& m, CBPOParamters& record)
{
    CBusDataArray& store = m.MainStore();
    // Nothing of an earlier decode stays, whatever the outcome.
    store.Clear();
    int64_t E = record.m_nRecordLength > 0 ? record.m_nRecordLength : 0;
    // A decode range can move the start later but not earlier, while its end replaces the record
    // length outright.
    int64_t S = static_cast<int64_t>(record.GetUnknowSize()) + 1;
    if (record.m_bDecodeRange) {
        if (S < record.m_nRangeStart)
            S = record.m_nRangeStart;
        E = record.m_nRangeEnd;
    }
    m.SetDecodeEnd(static_cast<uint32_t>(E));
    const int n = record.GetChannelCount();
    if (n < 2)
        return false;
    int clk = FindChannelIndex(record, m.Setting(ClockChannel));
    int data = FindChannelIndex(record, m.Setting(DataChannel));
    // If either set channel is not in the record, both fall back to the record's first two. The
    // settings are rewritten to match, so the signal list names the channels really decoded.
    if (clk < 0 || data < 0) {
        clk = 0;
        data = 1;
        if (!record.GetChannel(0) || !record.GetChannel(1))
            return false;
        m.SetSetting(ClockChannel, record.GetChannel(0)->m_nChannel);
        m.SetSetting(DataChannel, record.GetChannel(1)->m_nChannel);
    }
    if (S > E)
        return false;
    Ps2Walk walk(m, record, *record.GetChannel(clk), *record.GetChannel(data), E);
    return walk.Run(S);
}

} // namespace ps2mod
