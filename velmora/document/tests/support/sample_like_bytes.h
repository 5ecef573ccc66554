// Bytes that compress as sample memory does: a counter, clocks and a slow bus
// in the bytes of each 4-byte sample, or noise that does not compress.
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace velmora_test {

inline std::vector<uint8_t> SampleLikeBytes(size_t n, bool noise = false)
{
    std::vector<uint8_t> d(n);
    std::mt19937 rng(static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i)
        d[i] = noise ? static_cast<uint8_t>(rng())
                     : static_cast<uint8_t>(i % 4 == 0 ? (i / 4) % 255 : i % 4 == 1 ? ((i >> 5) & 3) : (i >> 16));
    return d;
}

} // namespace velmora_test
