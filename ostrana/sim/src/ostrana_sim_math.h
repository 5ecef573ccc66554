// The simulated box's math channels: a formula of the math language ("ch1-ch2",
// "(divv(1)*ch1/ch2)", "sqrt(ch1*ch1)+t", ...) read once and worked out at every point. The
// box computes on the vertical sample scale: a channel is its signal in counts above its own
// position (32768 a division), "t" the index of the point among the 50000 of a record,
// "divv(x)" x vertical divisions in counts and "divh(x)" x horizontal divisions in points. The
// result, in counts, is drawn around the math channel's position.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostranasim {

inline constexpr double kCountsPerDivision = 32768.0;
inline constexpr double kPointsPerDivision = 5000.0;

class CMathFormula {
public:
    // nullopt when the text is not a formula of the language (an empty one included).
    static std::optional<CMathFormula> Parse(const std::string& text);
    // The value at one point: channels[c] is channel c's value in counts, t the point's index.
    // Not finite where the formula is not defined (a division by 0, the log of 0...).
    double Evaluate(const double channels[4], double t) const;

    struct Node;

private:
    std::shared_ptr<const Node> m_root;
};

} // namespace ostranasim
