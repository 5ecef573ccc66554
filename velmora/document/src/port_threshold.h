// The threshold table of the unit's ports and the voltage-to-code rule.
#pragma once

namespace velmora {

inline constexpr int kThresholdCodes = 128;

// Voltage of threshold code i (0..127); 0.0 outside the table.
double ThresholdVoltage(int code);
// The 7-bit threshold code for a voltage (neighbours compared by magnitude).
int VoltageToThresholdCode(double volts);

} // namespace velmora
