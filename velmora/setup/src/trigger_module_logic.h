// The time checks of the Trigger Module dialog: a time and its unit (0 ns,
// 1 us, 2 ms, 3 s) to 10 ns ticks, with the corrected value when refused.
#pragma once
#include <cstdint>

namespace velmora::trigger_module {

// The unit list, in index order.
extern const char* const kUnitNames[4];
// Ticks of 10 ns per unit of index u (nanoseconds: 1 / 10).
double TicksPerUnit(int unit);
// The largest time of a unit: 42 949 672 960 ns, 42 949 672.96 us, 42 949.7 ms, 42.9497 s.
double UnitBound(int unit);

struct TimeCheck {
    bool ok = true;
    double value = 0;   // the corrected value when refused
    int64_t ticks = 0;
};
// A lower or upper time: nanoseconds 10 .. bound and a multiple of 10 (refused: 10, or the
// integer part down to a multiple of 10); other units up to their bound (refused: 1.0).
TimeCheck CheckTime(int unit, double value);

}  // namespace velmora::trigger_module
