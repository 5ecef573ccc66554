// Defaults of the DSO host's block.
#include "project_file_state.h"

#include <string>

namespace velmora {

void CDsoChannelState::AllocSamples(uint32_t n)
{
    m_samplesA.assign(n, 0);
    m_samplesB.assign(n, 0);
}

void CDsoChannelState::BuildGridLabels(uint32_t levels)
{
    m_gridLabels.clear();
    // Integer steps: 2000 mV per division gives 200, and 81 levels give a half of 40, so the
    // labels run from 8000 down to -8000.
    const int32_t step = m_nMilliVoltsPerDiv / 10;
    const int32_t half = static_cast<int32_t>(levels / 2);
    for (uint32_t i = 0; i < levels; ++i)
        m_gridLabels.push_back(step * (half - static_cast<int32_t>(i)));
}

CDsoHostState::CDsoHostState()
{
    // The member initialisers have already set the level count and record length that size each
    // channel here.
    for (int i = 0; i < kChannels; ++i) {
        CDsoChannelState& ch = m_channels[static_cast<size_t>(i)];
        ch.m_strName = "DSO_CH" + std::to_string(i + 1);
        ch.BuildGridLabels(m_nLevelCount);
        ch.AllocSamples(m_nRecordLength);
    }
}

} // namespace velmora
