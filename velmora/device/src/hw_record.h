// The records shared in memory with the unit library come from its own header;
// this adds the sizes the unit-access layer checks indexes against.
#pragma once
#include "hwproc.h"

inline constexpr int kHwTriggerChannels = HWPROC_CHANNELS;
inline constexpr int kHwPorts = HWPROC_PORTS;
