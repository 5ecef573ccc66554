// Records the largest single allocation made while a probe is armed.
#pragma once
#include <cstddef>

namespace probe {
void Arm();
void Disarm();
size_t Largest();
} // namespace probe
