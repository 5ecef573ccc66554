/*
 * Collects the model facts that decide which internal rates apply, and keeps one frequency per
 * model name in the profile. CurrentModel asks the callable installed by SetModelSource, or builds
 * a ModelInfo from a default identity without options while none is installed. HasReducedRates
 * judges such a snapshot without touching shared state. The only state held here is that callable,
 * guarded by a mutex.
 */
#include "param_tables.h"

#include "device_identity.h"
#include "model_options.h"
#include "platform/profile.h"

#include <mutex>

namespace param_tables {

namespace {

std::mutex g_sourceMutex; // guards g_source
std::function<ModelInfo()> g_source;

constexpr int kRateOptionFamily4 = 16;
constexpr int kRateOptionFamily7 = 22;

} // namespace

bool HasReducedRates(const ModelInfo& model)
{
    if (!model.optionsLoaded)
        return false;
    return (model.family == 4 && model.option16 != 0) || (model.family == 7 && model.option22 != 0);
}

ModelInfo MakeModelInfo(const velmora::CDeviceIdentity& identity, const velmora::CModelOptions* options)
{
    ModelInfo info;
    info.modelName = identity.GetModelName();
    info.family = identity.GetModelFamily();
    info.ramSizeChoices = identity.GetRamSizeChoiceCount();
    if (options && options->IsLoaded()) {
        info.optionsLoaded = true;
        info.option16 = options->GetOption(kRateOptionFamily4);
        info.option22 = options->GetOption(kRateOptionFamily7);
    }
    return info;
}

ModelInfo CurrentModel()
{
    std::function<ModelInfo()> source;
    {
        // Copies the callable under the lock and runs it after the release, so a source that
        // itself calls CurrentModel or SetModelSource cannot block on this non-recursive mutex.
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        source = g_source;
    }
    if (source)
        return source();
    return MakeModelInfo(velmora::CDeviceIdentity(), nullptr);
}

void SetModelSource(std::function<ModelInfo()> source)
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_source = std::move(source);
}

int32_t ReadFrequencyProfile(const std::string& modelName, int32_t defaultValue)
{
    return plat::CProfile::Default()->GetInt(kFrequencySection, kFrequencyKeyPrefix + modelName, defaultValue);
}

void WriteFrequencyProfile(const std::string& modelName, int32_t value)
{
    plat::CProfile::Default()->WriteInt(kFrequencySection, kFrequencyKeyPrefix + modelName, value);
}

} // namespace param_tables
