/*
 * Reads and changes the oscilloscope settings in a state block owned elsewhere. The object keeps
 * only a reference, so the block must outlive it and changes land there directly. Access by
 * channel number goes through Channel, which turns a number out of range into null; the setters
 * then return false and the getters false or 0.
 */
#include "dso_module_host.h"

namespace velmora {

namespace {

// Indexed by the dialog's choice, largest step first: index 0 gives 3000 and index 9 gives 2.
constexpr int kMilliVoltsPerDivision[CDsoModuleHost::kVdivChoices] = {3000, 2000, 1000, 500, 200, 100, 50, 20, 5, 2};

} // namespace

int CDsoModuleHost::MilliVoltsPerDivision(int index)
{
    return index >= 0 && index < kVdivChoices ? kMilliVoltsPerDivision[index] : 0;
}

CDsoChannelState* CDsoModuleHost::Channel(int i)
{
    return i >= 0 && i < kChannels ? &m_s.m_channels[static_cast<size_t>(i)] : nullptr;
}

const CDsoChannelState* CDsoModuleHost::Channel(int i) const
{
    return i >= 0 && i < kChannels ? &m_s.m_channels[static_cast<size_t>(i)] : nullptr;
}

// Both flags must be set on the same channel; one enabled but hidden and another shown but
// disabled do not add up to a visible one.
bool CDsoModuleHost::HasVisibleChannel() const
{
    if (!IsStacking())
        return false;
    for (const CDsoChannelState& c : m_s.m_channels)
        if (c.m_bEnabled != 0 && c.m_bShown != 0)
            return true;
    return false;
}

bool CDsoModuleHost::IsChannelEnabled(int i) const
{
    const CDsoChannelState* c = Channel(i);
    return c && c->m_bEnabled != 0;
}

bool CDsoModuleHost::IsChannelShown(int i) const
{
    const CDsoChannelState* c = Channel(i);
    return c && c->m_bShown != 0;
}

bool CDsoModuleHost::SetChannelShown(int i, bool on)
{
    CDsoChannelState* c = Channel(i);
    if (!c)
        return false;
    c->m_bShown = on ? 1 : 0;
    return true;
}

bool CDsoModuleHost::IsChannelExpanded(int i) const
{
    const CDsoChannelState* c = Channel(i);
    return c && c->m_bExpanded;
}

bool CDsoModuleHost::SetChannelColor(int i, uint32_t color)
{
    CDsoChannelState* c = Channel(i);
    if (!c)
        return false;
    c->m_crColor = color;
    return true;
}

bool CDsoModuleHost::SetChannelScale(int i, int milliVolts)
{
    CDsoChannelState* c = Channel(i);
    if (!c)
        return false;
    c->m_nMilliVoltsPerDiv = milliVolts;
    // Must follow the new scale, since the labels are rebuilt from the channel's stored values.
    c->BuildGridLabels(m_s.m_nLevelCount);
    return true;
}

bool CDsoModuleHost::SetChannelVdivIndex(int i, int index)
{
    CDsoChannelState* c = Channel(i);
    if (!c)
        return false;
    // Stores the index alone. The scale and grid labels change only through SetChannelScale, for
    // example with 500 for index 3.
    c->m_nSettingB = index;
    return true;
}

int CDsoModuleHost::GetChannelVdivIndex(int i) const
{
    const CDsoChannelState* c = Channel(i);
    return c ? c->m_nSettingB : 0;
}

bool CDsoModuleHost::SetChannelHeight(int i, int height)
{
    CDsoChannelState* c = Channel(i);
    if (!c)
        return false;
    c->m_nRowHeight = height;
    return true;
}

void CDsoModuleHost::SetAllExpanded(bool on)
{
    for (CDsoChannelState& c : m_s.m_channels)
        c.m_bExpanded = on;
}

} // namespace velmora
