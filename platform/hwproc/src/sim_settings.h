// Settings of the simulation: how many units, failures to inject, speed, seed.
#pragma once

#include "hwproc_sim.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hwproc {

constexpr int kMaxUnits = 4;

// One injected failure: an operation's code, or (lost) the poll at which a unit goes.
struct SimFailure {
    bool lost = false;
    SimOp op = SimOp::Start;
    int code = 0;          // result code, or the poll number for a loss
    int deviceIndex = -1;  // -1 every device
};

struct SimSettings {
    int units = 1;
    uint64_t seed = 1;
    uint32_t fastForward = 1;
    uint32_t pollSleepUs = kSimDefaultPollSleepUs;
    bool triggerModule = true;  // the pulse-width trigger module is attached
    std::vector<SimFailure> failures;
};

// Applies one "key = value" setting; false with a message when key or value is bad.
bool ApplySetting(const std::string &key, const std::string &value, SimSettings &s, std::string *error);
// Applies settings text line by line (# starts a comment); false with the first message.
bool ApplySettingsText(const std::string &text, SimSettings &s, std::string *error);
// Settings from the file named by VELMORA_SIM_CONFIG, then the VELMORA_SIM_* variables;
// bad entries are reported on stderr and skipped.
SimSettings LoadSettings();

} // namespace hwproc
