// What the Sampling Setup dialog computes: the internal-rate grid, the rate and
// external-clock checks, the trigger position and the channel-limit hints.
#pragma once
#include <cstdint>
#include <string>

namespace velmora::sampling {

// Rounds a rate (Hz) up to the grid of its range, range by range.
int64_t RoundToRateGrid(int64_t hz);
// The highest internal rate a model family accepts (with its two option switches).
int64_t MaxInternalRate(int family, bool option16, bool option22);
// Parses a typed internal rate; false for a bad text or a rate outside 100 Hz .. max.
bool ParseInternalRate(const std::string& text, int64_t maxHz, int& hz);
// The external-clock range text of a family ("Min:0.001Hz, Max:100MHz").
std::string ExternalRangeText(int family);
// True when a family's external clock is at most 75 MHz.
bool HasSlowExternalClock(int family);
// Parses an external clock; false for a bad text or a value outside the family's range.
bool ParseExternalRate(const std::string& text, int family, double& hz);
// The trigger bar: samples x percent / 100, even in double mode, else one less when above 0.
int TriggerBarPosition(int samples, int percent, bool doubleMode);
// The channel-limit hint of a mode (0, 1, 2, 3) on a family; empty for families 3, 4, 7, 8.
std::string ChannelLimitHint(int mode, int family);
// True for the sixteen-channel families 3, 4, 7 and 8.
bool IsSixteenChannelFamily(int family);

}  // namespace velmora::sampling
