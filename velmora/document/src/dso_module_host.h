// The oscilloscope channels shown beside a capture, as the document's
// commands change them: a view on the DSO block the project file keeps.
#pragma once
#include "project_file_state.h"

#include <cstdint>

namespace velmora {

class CDsoModuleHost {
public:
    static constexpr int kChannels = CDsoHostState::kChannels;
    static constexpr int kVdivChoices = 10;

    explicit CDsoModuleHost(CDsoHostState& state) : m_s(state) {}

    // Millivolts per division of a dialog index (0..9), 0 for any other.
    static int MilliVoltsPerDivision(int index);

    bool IsStacking() const { return m_s.m_bStacking != 0; }
    // Stacking is on and some channel is both enabled and shown.
    bool HasVisibleChannel() const;
    // False for a channel outside 0..3.
    bool IsChannelEnabled(int i) const;
    bool IsChannelShown(int i) const;
    bool SetChannelShown(int i, bool on);
    bool IsChannelExpanded(int i) const;
    bool SetChannelColor(int i, uint32_t color);
    // Stores the scale and rebuilds the channel's grid labels.
    bool SetChannelScale(int i, int milliVolts);
    bool SetChannelVdivIndex(int i, int index);
    int GetChannelVdivIndex(int i) const;
    bool SetChannelHeight(int i, int height);
    void SetAllExpanded(bool on);
    bool IsOnlyDso() const { return m_s.m_bOnlyDso != 0; }
    void SetOnlyDso(bool on) { m_s.m_bOnlyDso = on ? 1 : 0; }
    bool IsFirstOpen() const { return m_s.m_bFirstOpen; }
    void ClearFirstOpen() { m_s.m_bFirstOpen = false; }
    CDsoChannelState* Channel(int i);
    const CDsoChannelState* Channel(int i) const;

private:
    CDsoHostState& m_s;
};

} // namespace velmora
