/*
 * Keeps the capture settings of one document and works out what follows from them, such as record
 * depth, sampling rate and sampling mode. The constructor starts from the current model's profile
 * frequency, and SetInternalFrequency writes that profile value again. RAM size limits are asked
 * from the current model at each use, so a stored index is checked again before it selects a
 * depth. Bad RAM size and rate indexes fall back to entry 0, while bad port numbers are refused.
 */
#include "param_class.h"

#include "param_tables.h"
#include "time_text.h"

#include <algorithm>

PLAT_IMPLEMENT_SERIAL(CParamClass, 1)

namespace {

constexpr int kDontCare = 0;
constexpr int kUpperFilterChannel = 16;

bool IsPort(int port) { return port >= 0 && port < CParamClass::kPorts; }

} // namespace

CParamClass::CParamClass()
{
    // This array has no initializer in the class, so it must be filled here.
    std::fill(std::begin(m_nStatChannel), std::end(m_nStatChannel), 1);

    const param_tables::ModelInfo model = param_tables::CurrentModel();
    int32_t hz = param_tables::ReadFrequencyProfile(model.modelName, param_tables::kDefaultInternalFrequency);
    // A profile value above the reduced top rate is lowered for this model. The result is assigned
    // directly below, so constructing a block does not write the profile.
    if (param_tables::HasReducedRates(model) && hz > param_tables::kReducedTopFrequency)
        hz = param_tables::kReducedTopFrequency;
    m_nInternalFrequency = hz;

    m_SpiParameter.SetDefaults();
    // Half the depth puts the bar in the middle of the record. The RAM size index and stacked
    // units it depends on are already initialized here.
    m_nTriggerBarPos = GetRecordDepth() / 2;
}

void CParamClass::Serialize(plat::CArchive&) {}

// Stores hz without a range check.
void CParamClass::SetInternalFrequency(int hz)
{
    m_nInternalFrequency = hz;
    param_tables::WriteFrequencyProfile(param_tables::CurrentModel().modelName, hz);
}

void CParamClass::ClearFilterConditions(bool upperOnly)
{
    // With upperOnly the fill starts at channel 16, so channels 0 to 15 keep their conditions.
    std::fill(std::begin(m_nFilterCondition) + (upperOnly ? kUpperFilterChannel : 0), std::end(m_nFilterCondition),
              kDontCare);
}

bool CParamClass::SetTriggerPage(int pages)
{
    if (pages < 1)
        return false;
    m_nTriggerPage = pages;
    return true;
}

void CParamClass::TakeRunCopies()
{
    // Later changes to the trigger settings leave these copies alone until the next call.
    m_nRunTriggerPage = m_nTriggerPage;
    m_nRunTriggerDelay = m_nTriggerDelay;
    m_bRunTriggerPageMode = m_bTriggerPageMode;
}

double CParamClass::GetPortVoltage(int port) const { return IsPort(port) ? m_dPortVoltage[port] : -1.0; }

bool CParamClass::SetPortVoltage(int port, double volts)
{
    if (!IsPort(port))
        return false;
    m_dPortVoltage[port] = volts;
    return true;
}

int CParamClass::GetPortLevelType(int port) const { return IsPort(port) ? m_nPortLevelType[port] : -1; }

bool CParamClass::SetPortLevelType(int port, int type)
{
    if (!IsPort(port))
        return false;
    m_nPortLevelType[port] = type;
    return true;
}

int CParamClass::GetPortThresholdCode(int port) const { return IsPort(port) ? m_nPortThresholdCode[port] : -1; }

bool CParamClass::SetPortThresholdCode(int port, int code)
{
    if (!IsPort(port))
        return false;
    m_nPortThresholdCode[port] = code;
    return true;
}

int CParamClass::GetRamSizeCount() const
{
    // The clamp keeps the model's count within the table size. With a count of 0 every index falls
    // back to entry 0.
    return std::clamp(param_tables::CurrentModel().ramSizeChoices, 0, param_tables::kRamSizeCount);
}

std::string CParamClass::GetRamSizeName(int index) const
{
    if (index < 0 || index >= GetRamSizeCount())
        index = 0;
    return param_tables::kRamSizes[index].name;
}

// Changes the stored index itself, which is why the depth getters that call it are not const.
void CParamClass::ClampRamSizeIndex()
{
    if (m_nRamSizeIndex < 0 || m_nRamSizeIndex >= GetRamSizeCount())
        m_nRamSizeIndex = 0;
}

int CParamClass::GetRamSizeSamples()
{
    ClampRamSizeIndex();
    return param_tables::kRamSizes[m_nRamSizeIndex].samples;
}

int CParamClass::GetRecordDepth()
{
    ClampRamSizeIndex();
    if (m_StackedUnits.GetStackMode() != 1)
        return param_tables::kRamSizes[m_nRamSizeIndex].samples;
    // memory stack: depths exist for indexes 0..8 only; 9 falls back to the first entry
    const int index = m_nRamSizeIndex < param_tables::kStackedRamSizeCount ? m_nRamSizeIndex : 0;
    const int perUnit = param_tables::kRamSizes[index].samples;
    const int units = m_StackedUnits.m_nUnitCount;
    // Only 2 to kUnits units multiply the depth: three units give three times perUnit, while a
    // count of 1 or one out of range gives a single unit's depth.
    if (units >= 2 && units <= CStackedUnits::kUnits)
        return perUnit * units;
    return perUnit;
}

void CParamClass::SetRamSizeIndex(int index)
{
    // The trigger bar position is not recalculated here.
    m_nRamSizeIndex = (index < 0 || index >= GetRamSizeCount()) ? 0 : index;
}

int CParamClass::GetFrequencyCount() const
{
    return param_tables::HasReducedRates(param_tables::CurrentModel()) ? param_tables::kReducedRateCount
                                                                        : param_tables::kRateCount;
}

std::string CParamClass::GetFrequencyName(int index) const
{
    // The bound is the whole table, not the model's count from GetFrequencyCount.
    if (index < 0 || index >= param_tables::kRateCount)
        index = 0;
    return param_tables::kRates[index].name;
}

std::string CParamClass::GetFrequencyText() const
{
    std::string text;
    CTimeText::FrequencyToText(m_nInternalFrequency, text);
    return text;
}

double CParamClass::GetSamplingFrequency() const
{
    // Any other clock mode, including an unknown one, uses the internal rate.
    if (m_nClockMode == 2 || m_nClockMode == 3)
        return m_dExternalClockFrequency;
    return m_nInternalFrequency;
}

void CParamClass::SetFrequencyIndex(int index)
{
    if (index < 0 || index >= param_tables::kRateCount)
        index = 0;
    // Going through SetInternalFrequency also updates the profile, even when the index fell back
    // to 0.
    SetInternalFrequency(param_tables::kRates[index].hz);
}

int CParamClass::GetSamplingMode() const
{
    // Compression wins over the signal filter: with both on, the result is 1 or 3, never 2. Any
    // type other than 1 counts as 3.
    if (m_bCompression)
        return m_wCompressionType == 1 ? 1 : 3;
    return m_bFilterOn ? 2 : 0;
}

// Assigning a fresh struct takes the defaults from its member initializers, so they are kept in
// one place.
void CParamClass::ResetTriggerModule() { m_TriggerModule = TriggerModuleSettings(); }

void CParamClass::ClearStatisticsChannels(int mode)
{
    int first = 0;
    if (mode == 3)
        first = 24;
    else if (mode == 2)
        first = 16;
    else
        return;
    // The end is fixed at 32, so mode 3 clears 8 channels, mode 2 clears 16, and channels 32 to
    // 127 stay as they are.
    std::fill(std::begin(m_nStatChannel) + first, std::begin(m_nStatChannel) + 32, 0);
}
