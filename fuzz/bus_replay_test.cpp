// The replay of the decoder fuzz target in the ordinary build: each of the twenty staged decoder
// libraries is loaded as the host loads it, and every file of fuzz/seeds/fuzz_bus_decoders (and
// of fuzz/seeds/fuzz_<module>, where there is one) runs through its settings block and decode
// slots.
#include <gtest/gtest.h>

#include "replay_inputs.h"
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "busmodule/bus_module.h"

extern BusModuleTable* g_fuzzModuleTable;
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::string> BusModuleNames()
{
    std::vector<std::string> names;
    std::stringstream list(FUZZ_BUS_MODULES);
    for (std::string name; std::getline(list, name, ',');)
        names.push_back(name);
    return names;
}


class BusDecoderReplay : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(BusDecoderReplay, EverySeedRunsThroughTheLoadedLibrary)
{
    const std::string library = std::string(FUZZ_PLUGIN_DIR).append("/").append(GetParam()).append(".so");
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto get = reinterpret_cast<BusModuleTable* (*)()>(dlsym(handle, "QDLAGetBusModule"));
    ASSERT_NE(get, nullptr) << library;
    g_fuzzModuleTable = get();
    ASSERT_NE(g_fuzzModuleTable, nullptr);
    std::vector<std::filesystem::path> inputs = ReplayInputs(FUZZ_SEED_DIR);
    const std::vector<std::filesystem::path> own =
        ReplayInputs(std::filesystem::path(FUZZ_SEED_DIR).parent_path() / ("fuzz_" + GetParam()));
    inputs.insert(inputs.end(), own.begin(), own.end());
    ASSERT_FALSE(inputs.empty());
    for (const auto& file : inputs) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    }
    // The library stays loaded: its module keeps the host's table entries until the program ends.
}

INSTANTIATE_TEST_SUITE_P(Decoders, BusDecoderReplay, ::testing::ValuesIn(BusModuleNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
