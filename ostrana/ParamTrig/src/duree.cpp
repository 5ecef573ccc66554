// The time controls of the advanced trigger: a count of 10 ns shown in ns, µs, ms or s.
#include "ostrana/param_trig.h"

#include "platform/cvi_panel.h"

#include <cmath>
#include <string>

namespace ostrana {
namespace {

// The micro sign as the view shows it (UTF-8); a label may also hold the single byte 0xB5.
constexpr const char* kMicro = "\xC2\xB5";

// Counts of 10 ns per shown unit, by the label's first character.
double FacteurUnite(const std::string& label)
{
    if (label.empty())
        return 0.1;
    const unsigned char first = static_cast<unsigned char>(label[0]);
    if (first == 'n')
        return 0.1;
    if (first == 0xB5 || label.rfind(kMicro, 0) == 0)
        return 100;
    if (first == 'm')
        return 100000;
    if (first == 's')
        return 100000000;
    return 0.1;
}

// Truncation toward zero into an unsigned 32-bit count (out-of-range values at the ends).
// A shown value is decimal and its double a hair below it (1.23 µs is 122.999... counts), so
// the product is nudged by a millionth of a count before the truncation: 1.2345 µs still
// gives 123.
std::uint32_t Compte(double v)
{
    v += 1e-6;
    if (!(v > 0))
        return 0;
    if (v >= 4294967295.0)
        return 4294967295u;
    return static_cast<std::uint32_t>(v);
}

} // namespace

int MajCtrlDuree(int panel, int control, std::uint32_t count, std::uint32_t minCount, std::uint32_t maxCount)
{
    const double t = 10.0 * double(count);
    const double lo = 10.0 * double(minCount), hi = 10.0 * double(maxCount);
    double d = 1;
    std::string unit = "ns";
    double increment = 10;
    if (t >= 1000) {
        increment = 0.1;
        if (t < 1000000) {
            d = 1000;
            unit = std::string(kMicro) + "s";
        } else if (t < 1000000000) {
            d = 1000000;
            unit = "ms";
        } else {
            d = 1000000000;
            unit = "s";
        }
    }
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_PRECISION, d == 1 ? 0 : 2);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_INCR_VALUE, increment);
    // Shown in ns, the field holds whole counts of 10 ns; in the larger units its last decimal is
    // a whole number of counts.
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_HOLDS_STEPS, d == 1 ? 1 : 0);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_MIN_VALUE, lo / d);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_MAX_VALUE, hi / d);
    cvi::SetCtrlVal(panel, control, cvi::Value(t / d));
    return cvi::SetCtrlAttribute(panel, control, cvi::ATTR_LABEL_TEXT, unit);
}

std::uint32_t AffichageEtCalculDuree(int panel, int control)
{
    double x = 0, lo = 0, hi = 0;
    std::string label;
    cvi::GetCtrlVal(panel, control, x);
    cvi::GetCtrlAttribute(panel, control, cvi::ATTR_LABEL_TEXT, label);
    cvi::GetCtrlAttribute(panel, control, cvi::ATTR_MIN_VALUE, lo);
    cvi::GetCtrlAttribute(panel, control, cvi::ATTR_MAX_VALUE, hi);
    const double k = FacteurUnite(label);
    const std::uint32_t count = Compte(x * k);
    MajCtrlDuree(panel, control, count, Compte(lo * k), Compte(hi * k));
    return count;
}

} // namespace ostrana
