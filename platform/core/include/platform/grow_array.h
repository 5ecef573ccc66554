// Growable arrays: the framework's growth rule and std::vector aliases.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// The framework's growth step for an array of `count` elements: count/8, clamped to 4..1024.
constexpr size_t GrowStep(size_t count)
{
    const size_t step = count / 8;
    return step < 4 ? 4 : (step > 1024 ? 1024 : step);
}

// The capacity an array of `capacity` (holding `size`) takes to hold `newSize` elements.
constexpr size_t GrownCapacity(size_t size, size_t capacity, size_t newSize)
{
    if (newSize <= capacity)
        return capacity;
    const size_t grown = capacity + GrowStep(size);
    return newSize > grown ? newSize : grown;
}

// The arrays below are std::vector: its geometric growth never reallocates
// more often than the rule above (which grows by at most 1024 elements at a
// time and so copies quadratically on big arrays); use GrowStep only where a
// Part's behaviour depends on the step itself.
using CByteArray = std::vector<uint8_t>;
using CWordArray = std::vector<uint16_t>;
using CUIntArray = std::vector<uint32_t>;  // 32-bit, as on the original platform
using CDWordArray = std::vector<uint32_t>;
using CStringArray = std::vector<std::string>;

} // namespace plat
