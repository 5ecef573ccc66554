/*
 * Converts a time and its unit index to 10 ns ticks in CheckTime, using two lookup tables that
 * fall back to the nanosecond row for an unknown unit.
 */
#include "trigger_module_logic.h"

#include <cmath>

namespace velmora::trigger_module {

const char* const kUnitNames[4] = {"ns", "us", "ms", "s"};

double TicksPerUnit(int unit)
{
    static const double kFactors[4] = {0.1, 100.0, 100000.0, 100000000.0};
    return unit >= 0 && unit < 4 ? kFactors[unit] : 0.1;
}

double UnitBound(int unit)
{
    static const double kBounds[4] = {42949672960.0, 42949672.96, 42949.7, 42.9497};
    return unit >= 0 && unit < 4 ? kBounds[unit] : kBounds[0];
}

TimeCheck CheckTime(int unit, double value)
{
    TimeCheck r;
    r.value = value;
    if (unit <= 0 || unit > 3) {
        if (value < 10 || value > UnitBound(0))
            return {false, 10.0, 0};
        // Only whole nanoseconds are compared: 1234 is refused with 1230, while 1230.5 passes and
        // gives 123 ticks.
        const double whole = std::trunc(value);
        const double multiple = std::trunc(whole / 10) * 10;
        if (whole != multiple)
            return {false, multiple, 0};
        r.ticks = static_cast<int64_t>(value / 10);
        return r;
    }
    if (value > UnitBound(unit))
        return {false, 1.0, 0};
    // Truncates, so 1.239 us gives 123 ticks.
    r.ticks = static_cast<int64_t>(value * TicksPerUnit(unit));
    return r;
}

}  // namespace velmora::trigger_module
