// Bus item queries answered from the capture document.
#include "bus_doc_adapter.h"

#include "platform/profile.h"
#include "value_coding.h"
#include "velmora_doc.h"

#include <cstdint>
#include <limits>

namespace velmora {

namespace {

// Answers a bus item's questions about its capture by reading the capture document, or the
// application profile for the language. Nothing is cached, so each answer reflects the document at
// the moment of the call. Signed sizes and widths pass through one clamp before they are reported
// as unsigned, and row ids are looked up again for each query, an unknown id giving false, an
// empty name or -1. ClearRowChart alone sets fields of the document.
constexpr const char* kLanguagesSection = "Languages";
constexpr const char* kLanguageKey = "Language";

// Clamps instead of wrapping: -5 gives 0 and 5000000000 gives 4294967295, where a plain cast would
// turn -1 into a huge length.
uint32_t NonNegative(int64_t v)
{
    return v > 0 ? static_cast<uint32_t>(v > UINT32_MAX ? UINT32_MAX : v) : 0u;
}

} // namespace

uint32_t CBusDocAdapter::GetRecordLength() const
{
    return m_doc.GetRecordLength();
}

uint32_t CBusDocAdapter::GetSampleCount() const
{
    return m_doc.GetMemoryDepth();
}

double CBusDocAdapter::GetSamplingFrequency() const
{
    // The rate of the capture settings: a module set up before the first capture (or after the
    // rate changed) checks its timing against the rate the next capture samples at.
    return m_doc.GetParam().GetSamplingFrequency();
}

bool CBusDocAdapter::HasUnknowSamples() const
{
    return m_doc.HasUnknowSamples();
}

uint32_t CBusDocAdapter::GetUnknowSize() const
{
    return NonNegative(m_doc.GetUnknowSize());
}

// The result points into the document's own vector, so it is valid only while that list is neither
// resized nor destroyed. A missing list and an empty one both give a null pointer with count 0.
BusTransitionList CBusDocAdapter::GetChannelAry(int channel) const
{
    const std::vector<uint32_t>* list = m_doc.GetTransitionList(channel);
    if (!list || list->empty())
        return {};
    // The count field is a signed 32-bit number, so a longer list is cut at INT32_MAX entries
    // rather than given a negative count.
    const size_t n = list->size() > static_cast<size_t>(INT32_MAX) ? INT32_MAX : list->size();
    return {list->data(), static_cast<int32_t>(n)};
}

uint8_t CBusDocAdapter::GetRawSampleByte(uint64_t offset) const
{
    // The document takes a signed offset. Larger values would turn negative in the cast, so they
    // get the 0 that stands for outside the buffer.
    if (offset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return 0;
    return m_doc.GetRawSampleByte(static_cast<int64_t>(offset));
}

bool CBusDocAdapter::IsChannelInverted(int channel) const
{
    // The range test has to come first, because a channel of -1 (a row without one) would become a
    // huge index.
    return channel >= 0 && channel < CVelmoraDoc::kDataChannels && m_doc.m_invert[static_cast<size_t>(channel)] != 0;
}

bool CBusDocAdapter::IsChannelStack() const
{
    return m_doc.GetParam().GetStackedUnits().GetStackMode() == 2;
}

int CBusDocAdapter::GetNoiseFilter() const
{
    return m_doc.GetParam().GetNoiseFilter();
}

bool CBusDocAdapter::IsCompressionOn() const
{
    return m_doc.GetParam().GetCompression() != 0;
}

int CBusDocAdapter::GetCompressionType() const
{
    return m_doc.GetParam().GetCompressionType();
}

bool CBusDocAdapter::IsFilterOn() const
{
    return m_doc.GetParam().IsFilterOn();
}

bool CBusDocAdapter::IsFilterBarShown() const
{
    return m_doc.GetParam().IsFilterBarShown();
}

int CBusDocAdapter::GetFilterBarStyle() const
{
    return m_doc.GetParam().GetFilterBarStyle();
}

uint32_t CBusDocAdapter::GetFilterBarWidth() const
{
    return NonNegative(m_doc.GetParam().GetFilterBarWidth());
}

bool CBusDocAdapter::FindInsertMarker(uint32_t sample, uint32_t& gap) const
{
    // The document also reports a closing value, which bus items do not ask for, so it is dropped
    // here.
    uint32_t closing = 0;
    return m_doc.FindInsertMarker(sample, gap, closing);
}

bool CBusDocAdapter::IsTriggerModuleActive() const
{
    return m_doc.GetParam().IsTriggerModuleActive();
}

int CBusDocAdapter::GetTriggerModuleInChannel() const
{
    return m_doc.GetTriggerModuleInChannel();
}

bool CBusDocAdapter::IsWidthFilterOn() const
{
    return m_doc.GetProjectState().m_bBusWidthFilter != 0;
}

// The width is reported even while the filter is off, so callers have to check IsWidthFilterOn as
// well.
uint32_t CBusDocAdapter::GetWidthFilter() const
{
    return NonNegative(m_doc.GetProjectState().m_nBusWidthFilterWidth);
}

bool CBusDocAdapter::HasRow(int32_t rowId) const
{
    return m_doc.FindViewItemById(rowId) != nullptr;
}

std::string CBusDocAdapter::GetRowName(int32_t rowId) const
{
    const CViewItem* row = m_doc.FindViewItemById(rowId);
    return row ? std::string(row->GetName()) : std::string();
}

int CBusDocAdapter::GetRowChannel(int32_t rowId) const
{
    // The index of the row's transition list and of its bit in a raw sample.
    const CViewItem* row = m_doc.FindViewItemById(rowId);
    return row ? row->GetDataChannel() : -1;
}

// An unknown group and a missing nth child both end as -1, and the child lookup is skipped when
// there is no group.
int32_t CBusDocAdapter::GetChildRowId(int32_t groupRowId, int n) const
{
    const CViewItem* group = m_doc.FindViewItemById(groupRowId);
    const CViewItem* child = group ? m_doc.GetChildItem(group, n) : nullptr;
    return child ? child->GetId() : -1;
}

void CBusDocAdapter::ClearRowChart(int32_t rowId)
{
    // A bus outside the compression limits cannot be drawn as a chart in either analog mode.
    if (CViewItem* row = m_doc.FindViewItemById(rowId)) {
        row->m_bSingleAnalog = 0;
        row->m_bMixedAnalog = 0;
    }
}

int CBusDocAdapter::GetValueFormat() const
{
    return m_doc.m_nValueFormat;
}

std::string CBusDocAdapter::ValueToSignMagnitudeText(int32_t value, int width) const
{
    return CValueCoding::ValueToSignMagnitudeText(value, width);
}

int CBusDocAdapter::GetLanguage() const
{
    auto profile = plat::CProfile::Default();
    // Without a profile the language is 0, the same value as for a missing key.
    return profile ? profile->GetInt(kLanguagesSection, kLanguageKey, 0) : 0;
}

int32_t CBusDocAdapter::GetFileVersion() const
{
    return m_doc.GetFileVersion();
}

bool CBusDocAdapter::IsDecodeRangeOn() const
{
    // Both the project's switch and the document's analytic range flag must be set; either one
    // alone leaves the range off.
    return m_doc.GetProjectState().m_bDecodeRange != 0 && m_doc.m_bAnalyticRange;
}

double CBusDocAdapter::GetBarPosition(int bar) const
{
    return m_doc.GetBarPos(bar);
}

} // namespace velmora
