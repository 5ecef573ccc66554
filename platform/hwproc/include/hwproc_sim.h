// Control and signal API of the simulated units behind hwproc.h.
//
// Tests use it to set the attached units, inject failures and speed captures
// up; decoders and their tests use the signal plan to know what the units'
// sample memory carries on which channel.
#pragma once

#include "hwproc.h"

#include <cstdint>
#include <string>

namespace hwproc {

// The byte streams the units send on their serial buses.
enum class SimStream : int { Uart = 0, I2c = 1, SpiMosi = 2, SpiMiso = 3 };

// The three framed buses of the plan.
enum class SimBus : int { Uart = 0, I2c = 1, Spi = 2 };

// What the units carry on which channel, as a function of signal time in ns. The serial buses
// follow what their decoders take without any setting, and are slow enough for the default
// sampling (100 kHz, 2K samples: 20 ms):
//
// - channels 0-7: a binary counter that counts at 1 MHz;
// - channel 8: UART 8N1 at 9600 baud, idle high; frame k is 20 bit times
//   (start, 8 data bits LSB first, stop, 10 idle bits) and sends UART byte k; the idle time is
//   longer than a character, so a decoder that starts inside a character finds the next one;
// - channels 9, 10: I2C SDA and SCL (SDA first, as the decoder takes its members) at 10 kHz;
//   frame k (84 quarter periods of 25 us) is START, address byte 0xA0 (address 0x50, write),
//   ACK, I2C byte k, ACK, STOP, idle; SDA changes a quarter period after SCL falls;
// - channels 11-14: SPI SCK, CS (active low), MOSI, MISO, mode 0 at 10 kHz, MSB first; the
//   first three in their order are the decoder's clock, select and data members; frame k
//   (24 half periods of 50 us) moves MOSI byte k and MISO byte k;
// - channels 15-23: square waves with the periods of ClockPeriodNs (low first);
// - channels 24-31: a constant 0x50 + device index, so each unit's block can be told apart.
class HWPROC_API SimSignalPlan {
public:
    static constexpr int kCounterChannel = 0;
    static constexpr int kCounterChannels = 8;
    static constexpr uint64_t kCounterStepNs = 1000;
    static constexpr int kUartChannel = 8;
    static constexpr uint32_t kUartBaud = 9600;
    static constexpr int kUartFrameBits = 20;
    static constexpr int kI2cSdaChannel = 9;
    static constexpr int kI2cSclChannel = 10;
    static constexpr uint8_t kI2cAddress = 0x50;
    static constexpr uint64_t kI2cQuarterNs = 25000;
    static constexpr int kI2cFrameQuarters = 84;
    static constexpr int kSpiSckChannel = 11;
    static constexpr int kSpiCsChannel = 12;
    static constexpr int kSpiMosiChannel = 13;
    static constexpr int kSpiMisoChannel = 14;
    static constexpr uint64_t kSpiHalfNs = 50000;
    static constexpr int kSpiFrameHalves = 24;
    static constexpr int kFirstClockChannel = 15;
    static constexpr int kClockCount = 9;
    static constexpr uint8_t kUnitLaneBase = 0x50;

    explicit SimSignalPlan(uint64_t seed = 1) : seed_(seed) {}

    // Seed of the byte streams.
    uint64_t Seed() const { return seed_; }
    // Byte number `frame` of a stream.
    uint8_t StreamByte(SimStream stream, uint64_t frame) const;
    // The 32 channel levels at a signal time (bit c = channel c) for a device index.
    uint32_t LevelsAt(uint64_t timeNs, int deviceIndex) const;
    // Period of clock i (channel kFirstClockChannel + i).
    static uint64_t ClockPeriodNs(int i);
    // Number of the frame of a bus that is under way at a signal time.
    static uint64_t FrameAt(SimBus bus, uint64_t timeNs);
    // Signal time at which a frame of a bus starts.
    static uint64_t FrameStartNs(SimBus bus, uint64_t frame);
    // Signal time of sample n of a capture armed at armNs (n >= 0).
    static uint64_t SampleTimeNs(uint64_t armNs, int64_t n, uint32_t rateHz);

private:
    uint64_t seed_;
};

// The outside pulse-width trigger module the simulated unit carries (unless the setting
// "trigger_module" takes it off). It measures the pulses of one channel and, at the end of each
// pulse whose width meets its condition, drives a short high pulse on its output channel, which
// the unit samples in place of that channel's own signal; the unit triggers on it as on any
// signal. It measures the periodic channels (the counter 0-7 and the clocks 15-23); on the
// others it finds no pulse.
struct SimPulseWidthModule {
    bool active = false;
    int measuredChannel = 0;
    int outputChannel = 1;
    bool lowPulses = false;   // the widths of the low pulses, else of the high ones
    uint64_t minNs = 0;
    uint64_t maxNs = 0;
    bool noMaximum = false;   // any width from minNs up
};
// Width of the module's output pulse.
constexpr uint64_t kSimModulePulseNs = 20;
// The levels of the channels at signal time t with the module's output in place of its channel.
HWPROC_API uint32_t SimApplyPulseWidthModule(const SimPulseWidthModule &module, uint32_t levels, uint64_t timeNs);

// Unit operations that take an injected failure code.
enum class SimOp : int { Check, Config, Param, Reset, Start, Stop, Busy, Status, Read, Count };

// What the last capture of a unit looked like (sample indices count from the arming).
struct SimCaptureInfo {
    bool armed = false;
    bool triggered = false;        // the trigger came before completion or stop
    bool complete = false;         // the memory holds a finished capture
    bool stopped = false;          // stopped before it finished
    uint32_t rateHz = 0;
    uint32_t ramSamples = 0;       // R of the RAM size code
    uint32_t entries = 0;          // stored units of the record: R words, R/2 with compression type 2
    int compressionType = 0;       // 0 off, 1 or 2
    bool filtered = false;         // signal filter in effect (no compression)
    uint64_t armTimeNs = 0;        // signal time of sample 0
    int64_t triggerSample = -1;    // sample of the trigger, -1 when it never came
    int64_t firstSample = 0;       // sample held by the first valid record entry
    uint32_t unknownEntries = 0;   // record entries before the first valid one
    int64_t triggerIndex = 0;      // record entry of the trigger (negative: before the record)
    uint64_t captureNs = 0;        // signal time from the arming to the end of the capture
    uint32_t busyPolls = 0;        // busy answers before the first 0 (UINT32_MAX: never)
    uint32_t pollsAnswered = 0;    // busy answers given so far
    uint32_t triggerAddress = 0;
    uint32_t stopAddress = 0;
    uint32_t nowAddress = 0;
};

// Unit time that one busy poll stands for, before the fast-forward factor.
constexpr uint64_t kSimPollPeriodNs = 1000000;
// Samples, once the part of the record before the trigger is full, within which the trigger
// must come; later it never comes.
constexpr int64_t kSimTriggerSearchSamples = int64_t(1) << 21;
// Real time a busy answer takes unless set otherwise.
constexpr uint32_t kSimDefaultPollSleepUs = 1000;

// Back to the start state: settings from VELMORA_SIM_CONFIG and the environment, units idle.
HWPROC_API void SimReset();
// Number of attached units (0 to 4).
HWPROC_API void SimSetUnitCount(int count);
// Current number of attached units.
HWPROC_API int SimGetUnitCount();
// Makes an operation return `code` on a device (-1: every device) until cleared.
HWPROC_API void SimSetFailure(SimOp op, int code, int deviceIndex = -1);
// Removes every injected failure and loss.
HWPROC_API void SimClearFailures();
// The device disappears at busy poll number `poll` (1-based; 0 never; -1 device: all).
HWPROC_API void SimSetLostAtPoll(int poll, int deviceIndex = -1);
// Unit time of one busy poll is kSimPollPeriodNs times this factor (at least 1).
HWPROC_API void SimSetFastForward(uint32_t factor);
// Seed of the signal plan's byte streams.
HWPROC_API void SimSetSeed(uint64_t seed);
// Real time a busy answer takes.
HWPROC_API void SimSetPollSleepUs(uint32_t us);
// The signal plan in force.
HWPROC_API SimSignalPlan SimGetSignalPlan();
// State of a device's last capture.
HWPROC_API SimCaptureInfo SimGetCaptureInfo(int deviceIndex);
// The latest capture armed on a device: as it stands while the unit holds it, then as it stood
// when the unit was reset (a run's end resets the unit, which clears SimGetCaptureInfo). Not armed
// until the device's first capture.
HWPROC_API SimCaptureInfo SimGetLastCaptureInfo(int deviceIndex);
// Applies settings text ("key = value" lines); false with a message on the first bad line.
HWPROC_API bool SimApplyConfigText(const std::string &text, std::string *error);
// Whether the unit carries the pulse-width trigger module, and attaching or taking it off.
HWPROC_API bool SimHasTriggerModule();
HWPROC_API void SimSetTriggerModuleAttached(bool attached);
// The module's settings as last sent to it; the next armed capture follows them.
HWPROC_API void SimSetPulseWidthModule(const SimPulseWidthModule &module);
HWPROC_API SimPulseWidthModule SimGetPulseWidthModule();
// Holds every later call of an operation at its start, before it reaches the unit, until the
// hold is lifted (false): a test's gate at one moment of a run. SimReset lifts every hold.
HWPROC_API void SimSetHold(SimOp op, bool held);
// Calls of an operation waiting at its hold now.
HWPROC_API int SimHeldCalls(SimOp op);
// Name of an operation in the failure list ("start", "read", ...).
HWPROC_API const char *SimOpName(SimOp op);

} // namespace hwproc
