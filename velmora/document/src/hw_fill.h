// Filling the unit-access layer's hardware record from a parameter block.
// Nothing here talks to the unit: the caller sends the record afterwards.
#pragma once
#include "io_control.h"
#include "param_class.h"

namespace velmora {

// The rate split into a value and a unit (0 Hz, 1 kHz, 2 MHz).
struct RateSplit {
    int value;
    int unit;
};

// Splits a frequency in Hz into the largest whole unit.
RateSplit SplitSampleRate(int hz);
// True when a unit is open (the unit-access state is not -1).
bool IsUnitOpen(const CIoControl& io);
// Fills the record for a capture run; false (after the run copies) when no unit is open.
bool ApplyToUnit(CParamClass& params, CIoControl& io);
// The neutral fill for the probe captures of the live modes; nothing without an open unit.
void ApplyNeutralToUnit(const CParamClass& params, CIoControl& io);
// Writes the trigger position alone; true.
bool ApplyTriggerPosition(CParamClass& params, CIoControl& io);

} // namespace velmora
