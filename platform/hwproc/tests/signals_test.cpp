// The bus traffic and clocks in a unit's memory, read back by small decoders
// written here from the bus rules alone; the expected bytes come from the
// plan's byte streams.
#include "sim_fixture.h"

#include <string>
#include <vector>

namespace hwproc::test {
namespace {

// Each traffic test calls CaptureTraffic first, because TimeOf and IndexAt turn record indexes
// into signal times with the info it fills. The decoders then find frames by their edges in the
// RAM image and compare each byte with the one the plan gives for the same frame.
class SimSignalsTest : public SimTest {
protected:
    // No trigger condition; by default 256K samples at 400 kHz: 655 ms of traffic.
    void CaptureTraffic(uint16_t rate = 400, uint16_t unit = 1, uint8_t ramCode = 5)
    {
        SetRate(rate, unit);
        rec.RamSizeCode = ramCode;
        rec.TriggerPosition = 100;
        // Capture gives -1 when the unit stays busy past the poll limit.
        ASSERT_GE(Capture(), 0);
        info = SimGetCaptureInfo(0);
        // The decoders read from the start of the record, so no entry may be unknown.
        ASSERT_EQ(info.unknownEntries, 0u);
    }
    int Level(size_t i, int channel) const { return Bit(Word(i), channel); }
    uint64_t TimeOf(size_t i) const
    {
        // Record index 0 is sample firstSample of the capture, so the index is shifted by it
        // before the plan turns it into a time.
        return SimSignalPlan::SampleTimeNs(info.armTimeNs, info.firstSample + int64_t(i), info.rateHz);
    }
    // First record index at or after signal time t.
    size_t IndexAt(uint64_t t) const
    {
        // The result is info.entries, one past the last index, when t lies after the record.
        size_t i = 0;
        while (i < info.entries && TimeOf(i) < t)
            ++i;
        return i;
    }
    SimCaptureInfo info;
};

TEST_F(SimSignalsTest, UartBytesAreRecoverableFromTheUartChannel)
{
    CaptureTraffic();
    // Kept as a fraction, since a bit need not be a whole number of samples; rounding it would
    // move the later sampling points away from the middle of their bits.
    const double bit = double(info.rateHz) / SimSignalPlan::kUartBaud;  // samples per bit
    const int ch = SimSignalPlan::kUartChannel;
    const SimSignalPlan plan = SimGetSignalPlan();
    // begin in the idle time before the first whole frame
    const uint64_t frame0 = SimSignalPlan::FrameAt(SimBus::Uart, TimeOf(0)) + 1;
    // The frame under way at sample 0 may be cut, so decoding starts with the next one. Going back
    // one bit time puts a high sample ahead of the start bit; the edge search needs a high sample
    // followed by a low one.
    size_t i = IndexAt(SimSignalPlan::FrameStartNs(SimBus::Uart, frame0)) - size_t(bit);
    std::vector<uint8_t> got;
    while (true) {
        while (i + 1 < info.entries && !(Level(i, ch) == 1 && Level(i + 1, ch) == 0))
            ++i;
        const double start = double(i + 1);
        // A frame takes ten bit times: start bit, eight data bits and stop bit. When no further
        // edge is found, start equals info.entries, so the loop ends here as well.
        if (start + 10 * bit >= info.entries)
            break;
        uint8_t byte = 0;
        // Data bits come lowest first and are read in their middle: bit 0 lies 1.5 bit times after
        // the falling edge, bit 7 lies 8.5 after it.
        for (int b = 0; b < 8; ++b)
            byte |= uint8_t(Level(size_t(start + (1.5 + b) * bit), ch) << b);
        ASSERT_EQ(Level(size_t(start + 9.5 * bit), ch), 1) << "stop bit of byte " << got.size();
        got.push_back(byte);
        // Resuming in the stop bit, where the line is high, keeps falling edges inside the data
        // from being taken for start bits.
        i = size_t(start + 9.5 * bit);
    }
    ASSERT_GE(got.size(), 50u);
    // Byte k must belong to frame frame0 + k, so a lost or extra frame would shift all later bytes
    // and fail.
    for (size_t k = 0; k < got.size(); ++k)
        ASSERT_EQ(got[k], plan.StreamByte(SimStream::Uart, frame0 + k)) << "byte " << k;
}

TEST_F(SimSignalsTest, I2cWritesCarryTheAddressAndTheI2cBytes)
{
    CaptureTraffic();
    const int scl = SimSignalPlan::kI2cSclChannel, sda = SimSignalPlan::kI2cSdaChannel;
    const SimSignalPlan plan = SimGetSignalPlan();
    // One START with the SDA level at each SCL rise after it, until a STOP closes it.
    struct Transfer {
        size_t at;
        std::vector<int> bits;
        bool stopped = false;
    };
    std::vector<Transfer> transfers;
    for (size_t i = 1; i < info.entries; ++i) {
        // SDA may change during a bit only while SCL is low. A change with SCL high in both
        // samples is therefore a START when SDA falls and a STOP when it rises.
        const bool sclHigh = Level(i, scl) && Level(i - 1, scl);
        if (sclHigh && Level(i - 1, sda) == 1 && Level(i, sda) == 0) {
            transfers.push_back({i, {}});
        } else if (sclHigh && Level(i - 1, sda) == 0 && Level(i, sda) == 1) {
            // A STOP before the first START ends a transfer that began before the record.
            if (!transfers.empty())
                transfers.back().stopped = true;
        } else if (!Level(i - 1, scl) && Level(i, scl) && !transfers.empty() && !transfers.back().stopped) {
            transfers.back().bits.push_back(Level(i, sda));
        }
    }
    int checked = 0;
    for (const Transfer &t : transfers) {
        if (!t.stopped)
            continue;  // cut by the record end
        // Two bytes with ACK make 18 bits and the SCL rise before the STOP adds one more: 19 / 9
        // is 2 in whole numbers.
        ASSERT_EQ(t.bits.size() / 9, 2u);  // two bytes with ACK; the clock of the STOP is no bit
        uint8_t address = 0, data = 0;
        // Bytes come highest bit first: bits 0-7 are the address byte and bits 9-16 the data, with
        // the ACKs at 8 and 17.
        for (int b = 0; b < 8; ++b) {
            address = uint8_t(address << 1 | t.bits[b]);
            data = uint8_t(data << 1 | t.bits[9 + b]);
        }
        // The seven address bits sit above the direction bit, which is 0 for a write.
        EXPECT_EQ(address, SimSignalPlan::kI2cAddress << 1);
        EXPECT_EQ(t.bits[8], 0) << "ACK";
        EXPECT_EQ(t.bits[17], 0) << "ACK";
        // The frame comes from the time of the START, not from a running count, so skipped
        // transfers do not shift the comparison.
        const uint64_t frame = SimSignalPlan::FrameAt(SimBus::I2c, TimeOf(t.at));
        EXPECT_EQ(data, plan.StreamByte(SimStream::I2c, frame));
        ++checked;
    }
    EXPECT_GE(checked, 25);
}

TEST_F(SimSignalsTest, SpiMovesOneMosiAndOneMisoBytePerSelect)
{
    CaptureTraffic();
    const SimSignalPlan plan = SimGetSignalPlan();
    const int sck = SimSignalPlan::kSpiSckChannel, cs = SimSignalPlan::kSpiCsChannel;
    int checked = 0;
    size_t i = 1;
    while (i < info.entries) {
        // Only a falling select starts a byte, so a transfer already selected at the start of the
        // record is passed over.
        if (!(Level(i - 1, cs) == 1 && Level(i, cs) == 0)) {
            ++i;
            continue;
        }
        const size_t selected = i;
        int mosi = 0, miso = 0, bits = 0;
        for (++i; i < info.entries && Level(i, cs) == 0; ++i) {
            // Both data lines are read at the rising SCK edge, highest bit first.
            if (!Level(i - 1, sck) && Level(i, sck)) {
                mosi = mosi << 1 | Level(i, SimSignalPlan::kSpiMosiChannel);
                miso = miso << 1 | Level(i, SimSignalPlan::kSpiMisoChannel);
                ++bits;
            }
        }
        if (i >= info.entries)
            break;  // cut by the record end
        ASSERT_EQ(bits, 8);
        const uint64_t frame = SimSignalPlan::FrameAt(SimBus::Spi, TimeOf(selected));
        EXPECT_EQ(mosi, plan.StreamByte(SimStream::SpiMosi, frame));
        EXPECT_EQ(miso, plan.StreamByte(SimStream::SpiMiso, frame));
        ++checked;
    }
    EXPECT_GE(checked, 500);
}

TEST_F(SimSignalsTest, ClocksHaveTheirPeriodsAndTheSeedChangesOnlyTheBytes)
{
    CaptureTraffic(10, 2, 3);  // 64K samples at 10 MHz
    struct Case {
        int clock;
        size_t period;  // samples at 10 MHz
    };
    // A sample lasts 100 ns, so 10 samples are 1 us and 2000 are 200 us. Even the slowest clock
    // fits about 32 periods into 65536 samples, and whole-sample periods allow an exact
    // comparison.
    const Case cases[] = {{0, 10}, {2, 4}, {3, 20}, {4, 100}, {5, 500}, {6, 2000}};
    for (const Case &c : cases) {
        const int ch = SimSignalPlan::kFirstClockChannel + c.clock;
        std::vector<size_t> rises;
        for (size_t i = 1; i < info.entries; ++i)
            if (!Level(i - 1, ch) && Level(i, ch))
                rises.push_back(i);
        ASSERT_GE(rises.size(), 3u) << "clock " << c.clock;
        for (size_t k = 1; k < rises.size(); ++k)
            ASSERT_EQ(rises[k] - rises[k - 1], c.period) << "clock " << c.clock;
    }
    // channels 24-31 hold the unit's constant lane
    for (size_t i = 0; i < info.entries; i += 101)
        ASSERT_EQ(Word(i) >> 24, SimSignalPlan::kUnitLaneBase + 0u);

    const SimSignalPlan a(1), b(2);
    int differ = 0;
    for (uint64_t k = 0; k < 64; ++k)
        differ += a.StreamByte(SimStream::Uart, k) != b.StreamByte(SimStream::Uart, k);
    // Different seeds may still give the same byte now and then, so at least 49 of 64 must differ
    // rather than all.
    EXPECT_GT(differ, 48);
    // Clears the four channels that carry data bytes; the bus clocks, the SPI select and all other
    // channels must not depend on the seed.
    const uint32_t timingMask = 0xFFFFFFFFu & ~(1u << SimSignalPlan::kUartChannel) &
                                ~(1u << SimSignalPlan::kI2cSdaChannel) & ~(1u << SimSignalPlan::kSpiMosiChannel) &
                                ~(1u << SimSignalPlan::kSpiMisoChannel);
    for (uint64_t t = 0; t < 2000000; t += 777)
        ASSERT_EQ(a.LevelsAt(t, 0) & timingMask, b.LevelsAt(t, 0) & timingMask) << t;
}

// The pulse-width trigger module: its output channel carries a short pulse at the end of each
// measured pulse whose width meets the condition, and nothing otherwise.
TEST(SimPulseWidthModuleTest, DrivesItsOutputAtTheEndOfEachPulseThatMeetsTheCondition)
{
    constexpr int kOut = 14;
    const uint32_t others = 0xFFFFFFFFu & ~(1u << kOut);
    // A row gives the module's condition, the instant asked for and the expected output level. In
    // the first, the 500 ns pulse ends at 3000 ns and fits 400-600, so the output is high from
    // 3000 up to, but not including, 3000 + kSimModulePulseNs.
    struct Case {
        const char* what;
        int measured;
        bool low;
        uint64_t minNs, maxNs;
        bool noMaximum;
        uint64_t atNs;
        bool high;
    };
    // Channel 15 is a 1 us clock (500 ns high, ending at whole microseconds); channel 1 is
    // counter bit 1 (2 us high, ending at multiples of 4 us); channel 8 carries UART.
    const Case cases[] = {
        {"a 500 ns pulse within 400-600 ns, at its end", 15, false, 400, 600, false, 3000, true},
        {"the same a little later", 15, false, 400, 600, false, 3000 + kSimModulePulseNs - 1, true},
        {"after the output pulse", 15, false, 400, 600, false, 3000 + kSimModulePulseNs, false},
        {"mid-pulse", 15, false, 400, 600, false, 3700, false},
        {"too short for 600 ns and up", 15, false, 600, 0, true, 3000, false},
        {"no maximum: 400 ns and up", 15, false, 400, 0, true, 5000, true},
        {"above the maximum", 15, false, 100, 400, false, 5000, false},
        {"low pulses end half-way", 15, true, 400, 600, false, 2500, true},
        {"low pulses not at the high ends", 15, true, 400, 600, false, 3000, false},
        {"counter bit 1: 2 us pulses", 1, false, 1500, 2500, false, 8000, true},
        {"counter bit 1 between its ends", 1, false, 1500, 2500, false, 6000, false},
        {"a channel without periodic pulses", 8, false, 0, 0, true, 3000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimPulseWidthModule m;
        m.active = true;
        m.measuredChannel = c.measured;
        m.outputChannel = kOut;
        m.lowPulses = c.low;
        m.minNs = c.minNs;
        m.maxNs = c.maxNs;
        m.noMaximum = c.noMaximum;
        // Trying all-ones and all-zero inputs shows that the module replaces the level of its own
        // channel and passes the other 31 through.
        EXPECT_EQ(SimApplyPulseWidthModule(m, 0xFFFFFFFFu, c.atNs), c.high ? 0xFFFFFFFFu : others);
        EXPECT_EQ(SimApplyPulseWidthModule(m, 0, c.atNs), c.high ? 1u << kOut : 0u);
    }
    SimPulseWidthModule off;
    off.outputChannel = kOut;
    EXPECT_EQ(SimApplyPulseWidthModule(off, 0xFFFFFFFFu, 3000), 0xFFFFFFFFu) << "an inactive module leaves the channel";
}

// A unit that carries the module triggers on its output; taken off by the setting, the module
// drives nothing and the same condition never triggers.
TEST_F(SimSignalsTest, TheUnitTriggersOnTheModulesOutputWhileItCarriesTheModule)
{
    constexpr int kOut = 24;  // constant low without the module
    SimPulseWidthModule m;
    m.active = true;
    m.measuredChannel = 15;
    m.outputChannel = kOut;
    m.minNs = 400;
    m.maxNs = 600;
    ASSERT_TRUE(SimHasTriggerModule());
    SimSetPulseWidthModule(m);
    SetRate(100, 2);  // 100 MHz
    rec.ChannelTriggerState[kOut] = HWPROC_TRIG_RISING;
    ASSERT_GE(Capture(), 0);
    // This local info hides the fixture's member, which TimeOf reads, so the trigger time is
    // worked out directly below.
    const SimCaptureInfo info = SimGetCaptureInfo(0);
    ASSERT_TRUE(info.triggered);
    const uint64_t t = SimSignalPlan::SampleTimeNs(info.armTimeNs, info.triggerSample, info.rateHz);
    // The measured clock's high pulse ends at whole microseconds, so the remainder is the time
    // since that end and must lie within the output pulse.
    EXPECT_LT(t % 1000, kSimModulePulseNs) << "the trigger lies at the end of a 1 us clock's high pulse";

    std::string error;
    ASSERT_TRUE(SimApplyConfigText("trigger_module = 0\n", &error)) << error;
    EXPECT_FALSE(SimHasTriggerModule());
    // The record still asks for a rising edge on kOut. The low poll limit ends the wait after 21
    // busy answers instead of the default 100001.
    EXPECT_EQ(Capture(20), -1) << "without the module nothing drives the channel";
    EXPECT_FALSE(SimApplyConfigText("trigger_module = 2\n", &error));
}

} // namespace
} // namespace hwproc::test
