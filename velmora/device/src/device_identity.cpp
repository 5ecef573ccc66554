/*
 * Answers questions about a model by looking its id up in two constant tables. Most getters go
 * through FindModel with the id stored by SetModelId, while the hardware type code comes from a
 * separate table. An id missing from a table is no error: the getters fall back to 0, an empty
 * text or "Unknown".
 */
#include "device_identity.h"

#include <array>

namespace velmora {
namespace {

struct ModelRow {
    uint16_t id;
    const char* name;
    int family;
    int ramChoices;
    int channels;
};

const std::array<ModelRow, 1> kModels = {{
    {kKnownModelId, kKnownModelName, 3, 6, 16},
}};

struct TypeCodeRow {
    uint16_t id;
    int code;
};

// Hardware type codes of the older models; project files of those models carry them.
const std::array<TypeCodeRow, 7> kTypeCodes = {{
    {28681, 4352}, {28682, 4353}, {28683, 4609}, {28684, 4610},
    {28685, 4611}, {28686, 4354}, {28694, 4355},
}};

// Returns null for an unknown id, so callers must test the pointer before reading the row. The
// initial id 0x7000 is such a case.
const ModelRow* FindModel(uint16_t id)
{
    for (const ModelRow& r : kModels)
        if (r.id == id)
            return &r;
    return nullptr;
}

const char* kBannerRule = "=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=";

} // namespace

bool CDeviceIdentity::SetModelId(uint16_t id)
{
    m_modelId = id;
    return true;
}

int CDeviceIdentity::GetModelFamily() const
{
    const ModelRow* r = FindModel(m_modelId);
    return r ? r->family : 0;
}

int CDeviceIdentity::GetRamSizeChoiceCount() const
{
    const ModelRow* r = FindModel(m_modelId);
    return r ? r->ramChoices : 0;
}

int CDeviceIdentity::GetChannelCount() const
{
    const ModelRow* r = FindModel(m_modelId);
    return r ? r->channels : 0;
}

// Lets a caller test and fetch in one step: 28944 comes back as 28944, while 28681 comes back as
// 0.
uint16_t CDeviceIdentity::GetKnownModelId(int) const
{
    return FindModel(m_modelId) ? m_modelId : 0;
}

int CDeviceIdentity::GetHardwareTypeCode() const
{
    for (const TypeCodeRow& r : kTypeCodes)
        if (r.id == m_modelId)
            return r.code;
    return 0;
}

std::string CDeviceIdentity::GetModelName() const
{
    const ModelRow* r = FindModel(m_modelId);
    return r ? r->name : "";
}

std::string CDeviceIdentity::GetDisplayModelName() const
{
    const ModelRow* r = FindModel(m_modelId);
    return r ? r->name : kUnknownModelName;
}

std::string CDeviceIdentity::GetModelNameOfId(uint16_t id, int& found) const
{
    found = 1;
    const ModelRow* r = FindModel(id);
    return r ? r->name : kUnknownModelName;
}

std::string CDeviceIdentity::GetEditionModelName(uint16_t id) const
{
    const ModelRow* r = FindModel(id);
    return r ? r->name : kUnknownModelName;
}

bool CDeviceIdentity::IsModelPairAccepted(int, int) const
{
    return true;
}

std::string CDeviceIdentity::GetEditionText() const
{
    return "Standard V3.12(CN01)";
}

std::string CDeviceIdentity::GetExportBanner() const
{
    // The leading "//" makes each banner line a comment in the exported text.
    const std::string rule = "//" + std::string(34, ' ') + kBannerRule + "\n";
    std::string out = rule;
    out += "//" + std::string(35, ' ') + "Thanks for using Vexora Logic Analyzer\n";
    out += "//" + std::string(63, ' ') + "Version:V3.12\n";
    out += rule;
    return out;
}

} // namespace velmora
