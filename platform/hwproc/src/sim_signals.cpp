// The signals the simulated units sample: counter, clocks, UART, I2C and SPI.
#include "hwproc_sim.h"

namespace hwproc {
namespace {

using u128 = unsigned __int128;

constexpr uint64_t kNsPerSecond = 1000000000ull;

// Clock periods of channels 15..23.
constexpr uint64_t kClockPeriods[SimSignalPlan::kClockCount] = {
    1000, 100, 400, 2000, 10000, 50000, 200000, 1000000, 5000000};

uint64_t Mix(uint64_t x)
{
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t UartBitAt(uint64_t t) { return uint64_t(u128(t) * SimSignalPlan::kUartBaud / kNsPerSecond); }

// Bit i of an I2C frame's 18 bit slots: address byte, ACK, data byte, ACK.
int I2cBit(int i, uint8_t data)
{
    constexpr uint8_t kAddressByte = uint8_t(SimSignalPlan::kI2cAddress << 1);
    if (i < 8)
        return (kAddressByte >> (7 - i)) & 1;
    if (i == 8 || i == 17)
        return 0;
    return (data >> (16 - i)) & 1;
}

// SCL in bit 0, SDA in bit 1.
uint32_t I2cLevels(uint64_t t, uint8_t data)
{
    const int q = int((t / SimSignalPlan::kI2cQuarterNs) % SimSignalPlan::kI2cFrameQuarters);
    if (q < 4)
        return 3;               // idle
    if (q < 6)
        return 1;               // START: SDA low while SCL high
    if (q < 78) {
        const int i = (q - 6) / 4, phase = (q - 6) % 4;
        const uint32_t scl = phase >= 2 ? 1 : 0;
        const int sda = phase == 0 ? (i == 0 ? 0 : I2cBit(i - 1, data)) : I2cBit(i, data);
        return scl | uint32_t(sda) << 1;
    }
    if (q == 78)
        return 0;               // SCL low, SDA low
    if (q == 79)
        return 1;               // SCL high, SDA low
    return 3;                   // STOP and idle
}

// SCK bit 0, MOSI bit 1, MISO bit 2, CS bit 3.
uint32_t SpiLevels(uint64_t t, uint8_t mosi, uint8_t miso)
{
    const int h = int((t / SimSignalPlan::kSpiHalfNs) % SimSignalPlan::kSpiFrameHalves);
    if (h < 4 || h >= 22)
        return 8;
    int bit = 7;
    uint32_t sck = 0;
    if (h < 20) {
        bit = 7 - (h - 4) / 2;
        sck = uint32_t((h - 4) % 2);
    } else {
        bit = 0;
    }
    return sck | uint32_t((mosi >> bit) & 1) << 1 | uint32_t((miso >> bit) & 1) << 2;
}

} // namespace

uint8_t SimSignalPlan::StreamByte(SimStream stream, uint64_t frame) const
{
    return uint8_t(Mix(seed_ + 0x9E3779B97F4A7C15ull * (frame * 4 + uint64_t(stream) + 1)));
}

uint64_t SimSignalPlan::ClockPeriodNs(int i) { return (i >= 0 && i < kClockCount) ? kClockPeriods[i] : 0; }

uint64_t SimSignalPlan::FrameAt(SimBus bus, uint64_t t)
{
    switch (bus) {
    case SimBus::Uart: return UartBitAt(t) / kUartFrameBits;
    case SimBus::I2c: return t / (kI2cQuarterNs * kI2cFrameQuarters);
    case SimBus::Spi: return t / (kSpiHalfNs * kSpiFrameHalves);
    }
    return 0;
}

uint64_t SimSignalPlan::FrameStartNs(SimBus bus, uint64_t frame)
{
    switch (bus) {
    case SimBus::Uart: {
        // first ns whose bit number reaches 12 * frame
        const u128 num = u128(frame) * kUartFrameBits * kNsPerSecond;
        return uint64_t((num + kUartBaud - 1) / kUartBaud);
    }
    case SimBus::I2c: return frame * kI2cQuarterNs * kI2cFrameQuarters;
    case SimBus::Spi: return frame * kSpiHalfNs * kSpiFrameHalves;
    }
    return 0;
}

uint64_t SimSignalPlan::SampleTimeNs(uint64_t armNs, int64_t n, uint32_t rateHz)
{
    if (rateHz == 0 || n <= 0)
        return armNs;
    return armNs + uint64_t(u128(uint64_t(n)) * kNsPerSecond / rateHz);
}

uint32_t SimSignalPlan::LevelsAt(uint64_t t, int deviceIndex) const
{
    uint32_t v = uint32_t(t / kCounterStepNs) & 0xFF;

    const uint64_t uartBit = UartBitAt(t);
    const int b = int(uartBit % kUartFrameBits);
    uint32_t uart = 1;
    if (b == 0)
        uart = 0;
    else if (b <= 8)
        uart = (StreamByte(SimStream::Uart, uartBit / kUartFrameBits) >> (b - 1)) & 1;
    v |= uart << kUartChannel;

    const uint64_t i2cFrame = FrameAt(SimBus::I2c, t);
    const uint32_t i2c = I2cLevels(t, StreamByte(SimStream::I2c, i2cFrame));
    v |= (i2c & 1) << kI2cSclChannel | (i2c >> 1 & 1) << kI2cSdaChannel;

    const uint64_t spiFrame = FrameAt(SimBus::Spi, t);
    const uint32_t spi = SpiLevels(t, StreamByte(SimStream::SpiMosi, spiFrame), StreamByte(SimStream::SpiMiso, spiFrame));
    v |= (spi & 1) << kSpiSckChannel | (spi >> 1 & 1) << kSpiMosiChannel | (spi >> 2 & 1) << kSpiMisoChannel |
         (spi >> 3 & 1) << kSpiCsChannel;

    for (int i = 0; i < kClockCount; ++i) {
        const uint64_t p = kClockPeriods[i];
        if (t % p >= p / 2)
            v |= 1u << (kFirstClockChannel + i);
    }
    v |= uint32_t(uint8_t(kUnitLaneBase + deviceIndex)) << 24;
    return v;
}

namespace {

// Period of a periodic channel (both halves equal, low first), 0 for any other channel.
uint64_t PeriodOfChannel(int channel)
{
    if (channel >= SimSignalPlan::kCounterChannel &&
        channel < SimSignalPlan::kCounterChannel + SimSignalPlan::kCounterChannels)
        return (uint64_t(2) << (channel - SimSignalPlan::kCounterChannel)) * SimSignalPlan::kCounterStepNs;
    const int clock = channel - SimSignalPlan::kFirstClockChannel;
    if (clock >= 0 && clock < SimSignalPlan::kClockCount)
        return SimSignalPlan::ClockPeriodNs(clock);
    return 0;
}

} // namespace

uint32_t SimApplyPulseWidthModule(const SimPulseWidthModule &m, uint32_t levels, uint64_t t)
{
    if (!m.active || m.outputChannel < 0 || m.outputChannel >= HWPROC_CHANNELS)
        return levels;
    const uint32_t bit = 1u << m.outputChannel;
    levels &= ~bit;
    const uint64_t period = PeriodOfChannel(m.measuredChannel);
    if (period == 0)
        return levels;
    const uint64_t width = period / 2;
    if (width < m.minNs || (!m.noMaximum && width > m.maxNs))
        return levels;
    // High pulses end where the period starts again, low ones half-way; the first full pulse
    // ends one period (high) or half a period (low) after time 0.
    const uint64_t end = m.lowPulses ? width : period;
    if (t >= end && (t - end) % period < kSimModulePulseNs)
        levels |= bit;
    return levels;
}

} // namespace hwproc
