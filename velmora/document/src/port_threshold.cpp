// Threshold codes: 6.88 V down to -7.09 V in steps of 0.11 V, with four
// entries set to the usual logic levels.
#include "port_threshold.h"

#include <array>
#include <cmath>

namespace velmora {

namespace {

struct ThresholdException {
    int code;
    double volts;
};
// These replace the computed 2.48, 1.60, 1.49 and -1.26 V. Each stays between its neighbours, so
// the table still falls strictly, which the binary search needs.
constexpr ThresholdException kExceptions[] = {{40, 2.50}, {48, 1.65}, {49, 1.50}, {74, -1.30}};

std::array<double, kThresholdCodes> BuildTable()
{
    std::array<double, kThresholdCodes> t{};
    // Rounding to hundredths gives the same double as the decimal literal, so a caller's 6.77 can
    // match code 1 exactly.
    for (int i = 0; i < kThresholdCodes; ++i)
        t[static_cast<size_t>(i)] = std::round((6.88 - 0.11 * i) * 100.0) / 100.0;
    for (const auto& e : kExceptions)
        t[static_cast<size_t>(e.code)] = e.volts;
    return t;
}

const std::array<double, kThresholdCodes>& Table()
{
    static const std::array<double, kThresholdCodes> table = BuildTable();
    return table;
}

} // namespace

double ThresholdVoltage(int code)
{
    return code >= 0 && code < kThresholdCodes ? Table()[static_cast<size_t>(code)] : 0.0;
}

int VoltageToThresholdCode(double v)
{
    const auto& t = Table();
    int lo = 0;
    int hi = kThresholdCodes - 1;
    // Narrows to two adjacent codes, with higher voltages towards lo. For 1.55 V it ends at 48
    // (1.65) and 49 (1.50), and 49 wins by 0.05 against 0.10. A tie goes to hi.
    for (;;) {
        const int step = (hi - lo) / 2;
        if (step == 0)
            break;
        const int mid = lo + step;
        if (t[static_cast<size_t>(mid)] == v)
            return mid;
        if (t[static_cast<size_t>(mid)] > v)
            lo = mid;
        else
            hi = mid;
    }
    const double dLo = std::fabs(std::fabs(v) - std::fabs(t[static_cast<size_t>(lo)]));
    const double dHi = std::fabs(std::fabs(v) - std::fabs(t[static_cast<size_t>(hi)]));
    return dHi <= dLo ? hi : lo;
}

} // namespace velmora
