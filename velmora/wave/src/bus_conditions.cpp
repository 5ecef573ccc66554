/*
 * Folds the trigger conditions of a bus's members into one kind and one bit pattern, and prints a
 * pattern as hexadecimal text.
 */
#include "bus_conditions.h"

#include <cstdio>

namespace velmora {

BusTriggerValue ComputeBusTriggerValue(const std::vector<int>& conditions)
{
    BusTriggerValue out;
    bool allDontCare = true, mixed = false;
    for (size_t i = 0; i < conditions.size(); ++i) {
        const int c = conditions[i];
        allDontCare = allDontCare && c == 0;
        mixed = mixed || c == 0 || c >= 3;
        // The limit keeps the shift defined. High, low, high sets bits 0 and 2 and prints as 0X5;
        // an empty list stays all don't care.
        if (c == 1 && i < 64)
            out.value |= uint64_t{1} << i;
    }
    out.kind = allDontCare ? BusTriggerValue::kAllDontCare : mixed ? BusTriggerValue::kMixed : BusTriggerValue::kValue;
    if (out.kind != BusTriggerValue::kValue)
        out.value = 0;
    return out;
}

std::string BusTriggerText(const BusTriggerValue& v)
{
    if (v.kind != BusTriggerValue::kValue)
        return std::string();
    char buf[24];
    std::snprintf(buf, sizeof buf, "0X%llX", static_cast<unsigned long long>(v.value));
    return buf;
}

}  // namespace velmora
