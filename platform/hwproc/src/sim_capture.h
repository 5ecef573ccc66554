// One simulated capture: the settings a unit was sent, the trigger search and
// the sample memory that results.
#pragma once

#include "hwproc_sim.h"

#include <array>
#include <cstdint>
#include <vector>

namespace hwproc {

// RAM samples of a RAM size code (0 for an unknown code).
uint32_t RamSamplesOfCode(uint32_t code);
// Highest RAM size code a unit takes.
constexpr uint32_t kMaxRamCode = 9;
// Fastest sampling rate a unit takes.
constexpr uint32_t kMaxRateHz = 200000000;

// The parameter fields a unit was sent.
struct UnitConfig {
    uint32_t rateHz = 100000;
    uint32_t ramCode = 0;
    bool internalClock = true;
    bool externalRising = true;
    std::array<uint16_t, HWPROC_CHANNELS> trigger{};
    uint16_t triggerCount = 1;
    uint16_t triggerPage = 1;
    std::array<uint16_t, HWPROC_PORTS> level{};
    bool positionFromBar = true;
    int32_t position = 1023;
    bool filter = false;
    bool filterDelay = false;
    bool filterInsert = false;
    uint16_t delayEdge = 0;
    uint16_t delayTime = 0;
    std::array<uint16_t, HWPROC_CHANNELS> filterState{};
    std::array<uint8_t, HWPROC_PORTS> insertFlag{0x12, 0x34, 0x56, 0x78};
    bool compression = false;
    uint16_t compressionType = 1;
};

// Reads the parameter fields of a record (arrays from the library's own copies);
// false with the offending field named when a value is out of range.
bool ReadUnitConfig(const Analyzer_HardWare_Data_Struct &record, const uint16_t *trigger, const uint16_t *level,
                    const uint16_t *filter, UnitConfig *out, const char **badField);

// The stored form of one capture in a unit's memory.
struct CaptureMemory {
    std::vector<uint8_t> bytes;   // 4 x R bytes
    uint32_t validEntries = 0;    // entries at the end of the record that hold data
    uint32_t triggerAddress = 0;  // among the valid entries, with the odd flag for type 2
    bool triggerHeld = false;     // the trigger entry is inside the memory
    int64_t firstSample = 0;      // sample of the first valid entry
};

// A capture armed on a unit.
class Capture {
public:
    Capture(const SimSignalPlan &plan, const UnitConfig &cfg, int deviceIndex, uint64_t armNs,
            const SimPulseWidthModule &module = {});

    // Signal time from the arming to the end (UINT64_MAX when it never ends).
    uint64_t CaptureNs() const { return captureNs_; }
    // Sample of the trigger, -1 when it never comes.
    int64_t TriggerSample() const { return triggerSample_; }
    // Signal time from the arming to the trigger.
    uint64_t TriggerNs() const;
    // Record entry of the trigger in the finished memory.
    int64_t TriggerIndex() const { return triggerIndex_; }
    // Entries of the record (R, or R/2 words with compression type 2).
    uint32_t Entries() const { return entries_; }
    const UnitConfig &Config() const { return cfg_; }
    uint64_t ArmNs() const { return armNs_; }
    // The finished memory (only when the capture ends).
    CaptureMemory Finished() const;
    // The memory as it stands after `elapsedNs` of signal time.
    CaptureMemory At(uint64_t elapsedNs) const;

private:
    struct Entry {
        uint32_t word;
        int64_t sample;
        uint32_t run = 1;  // samples covered (compression type 1)
    };
    enum class Form { Plain, Filtered, Runs, Halves };

    uint32_t Levels(int64_t n) const;
    bool Kept(uint32_t levels) const;
    bool Matches(uint32_t prev, uint32_t cur) const;
    // Sample from which a trigger is taken: the part of the record before it is full then.
    int64_t PreTriggerFilled() const;
    void FindTrigger();
    // Entries before sample `end` (nearest first), at most `max`; stops at the arming.
    void Backward(int64_t end, size_t max, std::vector<Entry> &out) const;
    // Entries from sample `begin` on, skipping `skip`, until `max` are kept;
    // gives the sample after the last one, or -1 when the scan limit was hit.
    int64_t Forward(int64_t begin, int64_t skip, size_t max, std::vector<Entry> &out) const;
    CaptureMemory Store(const std::vector<Entry> &entries, uint32_t unknown, int64_t triggerEntry) const;

    const SimSignalPlan plan_;
    const UnitConfig cfg_;
    const int device_;
    const uint64_t armNs_;
    const SimPulseWidthModule module_;
    Form form_ = Form::Plain;
    uint32_t filterHigh_ = 0, filterLow_ = 0;  // channels the filter wants high or low
    uint32_t triggerMask_[6] = {};             // channels per trigger state
    uint32_t ramSamples_ = 0;
    uint32_t entries_ = 0;
    int64_t triggerSample_ = -1;
    int64_t triggerIndex_ = 0;
    int64_t endSample_ = -1;
    uint64_t captureNs_ = UINT64_MAX;
};

} // namespace hwproc
