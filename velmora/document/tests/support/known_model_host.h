// A document host of the known model with no unit connected, and the
// parameter tables' model source read from a device identity.
#pragma once
#include "doc_host.h"
#include "host_stubs.h"
#include "param_tables.h"

namespace velmora_test {

class KnownModelHost : public WithoutProgram<> {
public:
    KnownModelHost() { identity.SetModelId(velmora::kKnownModelId); }
    const velmora::CDeviceIdentity& GetIdentity() const override { return identity; }
    const velmora::CModelOptions& GetModelOptions() const override { return options; }
    bool IsUnitConnected() const override { return false; }
    void SetChannelTriggerState(int, int) override {}
    uint64_t GetFreePhysicalMemory() const override { return freeMemory; }
    velmora::CDeviceIdentity identity;
    uint64_t freeMemory = 0; // 0: not known
    velmora::CModelOptions options;
};

// The parameter tables take the model name, family and RAM size choices of id.
inline void UseModelSourceOf(const velmora::CDeviceIdentity& id)
{
    param_tables::SetModelSource([id] {
        param_tables::ModelInfo info;
        info.modelName = id.GetModelName();
        info.family = id.GetModelFamily();
        info.ramSizeChoices = id.GetRamSizeChoiceCount();
        return info;
    });
}

} // namespace velmora_test
