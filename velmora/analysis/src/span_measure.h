// Span measurement of the statistics panel: high and low spans and full periods
// of one channel's transition list between two samples, the counts within the
// condition limits, the warning rule, the Selected Data cell and probe labels.
// Plain C++: the panel hands in the lists and the limits.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// Limits of the conditional counts in hundred-thousandths of a sample. They are
// 64-bit so that spans and limits of more than 42,949 samples compare rightly.
struct CStatConditions {
    bool on = false;
    uint64_t fullMax = 0;
    uint64_t highMax = 0;
    uint64_t lowMax = 0;
    uint64_t fullMin = 0;
    uint64_t highMin = 0;
    uint64_t lowMin = 0;
};

// The warning band of the full period (bounds A and B in samples).
struct CStatWarning {
    bool on = false;
    bool periodMode = true;
    bool frequencyMode = false;
    bool maxPeriodCheck = true;
    bool minPeriodCheck = true;
    bool maxFrequencyCheck = false;
    bool minFrequencyCheck = false;
    double boundA = 0;
    double boundB = 0;
};

// What one measurement counted (samples or counts).
struct CSpanResults {
    uint64_t highTotal = 0;
    uint64_t lowTotal = 0;
    uint64_t highCount = 0;
    uint64_t lowCount = 0;
    uint64_t fullCount = 0;
    uint64_t highTotalAtFull = 0;
    uint64_t lowTotalAtFull = 0;
    uint64_t periodAccumulator = 0;
    uint64_t currentHigh = 0;
    uint64_t currentLow = 0;
    uint64_t conditionalFull = 0;
    uint64_t conditionalHigh = 0;
    uint64_t conditionalLow = 0;
    bool warningFired = false;
};

// Scale of the condition limits: hundred-thousandths of a sample.
constexpr uint64_t kConditionScale = 100000;

// Counts spans one after the other and closes a full period after every second one.
class CSpanCounter {
public:
    CSpanCounter(const CStatConditions& conditions, const CStatWarning& warning)
        : m_conditions(conditions), m_warning(warning)
    {
    }
    void Reset() { m_r = CSpanResults{}; }
    // One counted span of len samples at a level (1 high, 0 low).
    void Step(uint64_t len, int level);
    // The whole spans from..to-1 of a transition list, one step each.
    void StepSpans(const std::vector<uint32_t>& list, uint32_t recordLength, int from, int to);
    const CSpanResults& Results() const { return m_r; }

private:

    CStatConditions m_conditions;
    CStatWarning m_warning;
    CSpanResults m_r;
};

// Index of the span of a transition list that holds pos; -1 for an empty list.
int SpanIndexAt(const std::vector<uint32_t>& list, uint32_t pos);
// Level (1 or 0) of span i.
inline int SpanLevel(int i) { return (i & 1) ? 0 : 1; }

// Counts the spans from s to e, the partial spans at both ends cut at s and e.
// False when e lies before s, or the list is empty.
bool MeasurePartialSpans(const std::vector<uint32_t>& list, uint32_t recordLength, uint32_t s, uint32_t e,
                         CSpanCounter& counter);
// Counts only the whole spans between the span holding s and the one holding e.
bool MeasureCompleteSpans(const std::vector<uint32_t>& list, uint32_t recordLength, uint32_t s, uint32_t e,
                          CSpanCounter& counter);

// The levels from start to end inclusive as "1"/"0" text, and the value of the first
// (end - start) of them, first sample most significant (all 64 bits kept).
uint64_t ReadSelectedBits(const std::vector<uint32_t>& list, int64_t start, int64_t end, std::string& bits);
// Radix of the Selected Data cell.
enum StatRadix { kRadixHex = 1, kRadixDecimal = 2, kRadixBinary = 3 };
// The Selected Data cell over d levels: "0X.." (hex), decimal or the digits themselves.
std::string FormatSelectedData(int radix, uint64_t value, int64_t d, const std::string& bits);
// Up to four '1'/'0' characters as one upper-case hexadecimal digit.
std::string BitsToHexDigit(const std::string& bits);
// The Selected Data cell between two samples; empty when the distance is not 1..64.
std::string SelectedDataText(const std::vector<uint32_t>& list, int64_t start, int64_t end, int radix);

// "B[01]" for channel 9: port letter A..P and the bit; empty outside 0..127.
std::string GetProbeLabel(int channel);

// The six condition texts in the order full max, high max, low max, full min, high min, low min.
using ConditionTexts = std::array<std::string, 6>;
// Turns the condition texts into limits at a sampling frequency; texts that are empty or
// do not read leave their limit as it was.
void ComputeConditionLimits(const ConditionTexts& texts, double sampleRate, CStatConditions& limits);

// The four warning texts: maximum period, minimum period, maximum frequency, minimum frequency.
using WarningTexts = std::array<std::string, 4>;
// Sets the bounds A and B in samples from the texts of the warning's mode.
void ComputeWarningLimits(const WarningTexts& texts, double sampleRate, CStatWarning& warning);

}  // namespace velmora
