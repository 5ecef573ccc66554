// The replay of a fuzz target in the ordinary build: every file of its seed folder (its seeds
// and the inputs of faults found before) goes through the target's entry once, as libFuzzer
// hands it over. A fault ends the case (a crash, or a sanitizer's report in a sanitized build).
#include <gtest/gtest.h>

#include "replay_inputs.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

// One suite name per target (FUZZ_REPLAY_SUITE), so CTest tells the replays apart.
TEST(FUZZ_REPLAY_SUITE, EverySeedRunsThroughTheTarget)
{
    if (LLVMFuzzerInitialize) {
        int argc = 0;
        char** argv = nullptr;
        LLVMFuzzerInitialize(&argc, &argv);
    }
    const std::vector<std::filesystem::path> inputs = ReplayInputs(FUZZ_SEED_DIR);
    ASSERT_FALSE(inputs.empty()) << "no seeds in " << FUZZ_SEED_DIR;
    for (const auto& file : inputs) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    }
    // The empty input too.
    static const uint8_t kNothing = 0;
    EXPECT_EQ(LLVMFuzzerTestOneInput(&kNothing, 0), 0);
}
