// The trigger value a bus takes from its members' trigger conditions, with
// "all don't care" and "mixed" kept apart from every real 64-bit value, so a
// bus of 64 members with all (or member 63) high is still a value.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct BusTriggerValue {
    enum Kind { kAllDontCare, kMixed, kValue };
    Kind kind = kAllDontCare;
    uint64_t value = 0;  // bit i: member i high (kValue only)
};

// From the members' conditions in member order (0 don't care, 1 high, 2 low, 3..5 edges).
BusTriggerValue ComputeBusTriggerValue(const std::vector<int>& memberConditions);
// "0X%I64X" for a value, empty otherwise.
std::string BusTriggerText(const BusTriggerValue& v);

}  // namespace velmora
