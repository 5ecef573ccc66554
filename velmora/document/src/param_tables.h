// Fixed tables of the parameter block (RAM sizes, internal rates) and what
// the block needs to know of the attached model and the profile.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace velmora {
class CDeviceIdentity;
class CModelOptions;
} // namespace velmora

namespace param_tables {

struct RamSize {
    const char* name;
    int32_t samples;
};
struct Rate {
    const char* name;
    int32_t hz;
};

constexpr int kRamSizeCount = 10;
constexpr RamSize kRamSizes[kRamSizeCount] = {
    {"2K", 2048},      {"16K", 16384},    {"32K", 32768},   {"64K", 65536},    {"128K", 131072},
    {"256K", 262144},  {"512K", 524288},  {"1M", 1048576},  {"2M", 2097152},   {"4M", 4194304},
};
// Memory-stack depths exist for RAM size indexes 0..8.
constexpr int kStackedRamSizeCount = 9;

constexpr int kRateCount = 18;
constexpr int kReducedRateCount = 16; // the two top rates dropped
constexpr Rate kRates[kRateCount] = {
    {"100Hz", 100},           {"500Hz", 500},           {"1KHz", 1000},           {"5KHz", 5000},
    {"25KHz", 25000},         {"50KHz", 50000},         {"100KHz", 100000},       {"200KHz", 200000},
    {"400KHz", 400000},       {"800KHz", 800000},       {"1MHz", 1000000},        {"10MHz", 10000000},
    {"25MHz", 25000000},      {"50MHz", 50000000},      {"80MHz", 80000000},      {"100MHz", 100000000},
    {"150MHz", 150000000},    {"200MHz", 200000000},
};

constexpr int32_t kDefaultInternalFrequency = 100000;
constexpr int32_t kReducedTopFrequency = 100000000;
constexpr const char* kFrequencySection = "Settings";
constexpr const char* kFrequencyKeyPrefix = "Fre ";

// What the block needs of the current unit's model.
struct ModelInfo {
    std::string modelName;
    int family = 0;
    int ramSizeChoices = 0;
    bool optionsLoaded = false;
    int option16 = 0;
    int option22 = 0;
};

// True when the model drops the two top internal rates.
bool HasReducedRates(const ModelInfo& model);

// The model info of a device identity and its options (null when none are loaded).
ModelInfo MakeModelInfo(const velmora::CDeviceIdentity& identity, const velmora::CModelOptions* options);

// The current unit's model (an unchosen unit until start-up sets the source).
ModelInfo CurrentModel();
// Replaces where the model comes from (start-up wiring and tests); nullptr restores the default.
void SetModelSource(std::function<ModelInfo()> source);

// Reads the per-model internal frequency ("Settings", "Fre " + model name).
int32_t ReadFrequencyProfile(const std::string& modelName, int32_t defaultValue);
// Writes the per-model internal frequency.
void WriteFrequencyProfile(const std::string& modelName, int32_t value);

} // namespace param_tables
