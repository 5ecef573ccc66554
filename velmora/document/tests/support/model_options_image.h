// Model options built in a test: the 442-byte option image with the given
// switches and limits, read and marked loaded.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "model_options.h"

namespace velmora_test {

// Loaded model options with the given switches (index, value) and limits (index, value).
inline velmora::CModelOptions MakeOptions(std::initializer_list<std::pair<int, int>> switches,
                                          std::initializer_list<std::pair<int, int>> limits = {})
{
    using namespace velmora;
    std::vector<uint8_t> image(kModelOptionFileSize, 0);
    auto put = [&](size_t at, int32_t v) {
        for (int b = 0; b < 4; ++b)
            image[at + static_cast<size_t>(b)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b));
    };
    const size_t switchesAt = 4 + 4 + 2 + 8 * 4;
    for (auto [i, v] : switches)
        put(switchesAt + static_cast<size_t>(i) * 4, v);
    for (auto [i, v] : limits)
        put(switchesAt + kModelOptionCount * 4 + static_cast<size_t>(i) * 4, v);
    CModelOptions options;
    EXPECT_TRUE(options.ReadImage(image.data(), image.size()));
    options.SetLoaded(true);
    return options;
}

}  // namespace velmora_test
