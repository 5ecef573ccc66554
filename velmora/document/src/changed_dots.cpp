// The changed-dot list: ascending sample positions at which a channel (and in
// the data mode a bus value) changes, for the listing's compressed modes.
#include "velmora_doc.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr int kListAllData = 0;
constexpr int kListDataChangedDots = 2;
} // namespace

bool CVelmoraDoc::AddChangedDot(uint32_t position)
{
    const auto it = std::lower_bound(m_changedDots.begin(), m_changedDots.end(), position);
    if (it == m_changedDots.end() || *it != position)
        m_changedDots.insert(it, position);
    return true;
}

uint32_t CVelmoraDoc::GetChangedDot(int i) const
{
    return i >= 0 && i < GetChangedDotCount() ? m_changedDots[static_cast<size_t>(i)] : 0;
}

bool CVelmoraDoc::BuildChangedDots()
{
    m_changedDots.clear();
    if (m_nListDataMode == kListAllData || !m_bHasWaveData || m_param.IsFilterOn())
        return true;
    if (m_rows.empty())
        return false;
    const uint32_t u = m_bHasUnknownSamples && m_nUnknownSize > 0 ? static_cast<uint32_t>(m_nUnknownSize) : 0;
    // 0 and the prefix length go in as they are; the collected positions are sorted in after them
    m_changedDots.push_back(0);
    if (m_bHasUnknownSamples)
        m_changedDots.push_back(static_cast<uint32_t>(m_nUnknownSize));
    for (const auto& row : m_rows) {
        if (!row->IsBus()) {
            const int c = row->GetDataChannel();
            const int n = GetChannelAryCount(c);
            for (int i = 0; i < n; ++i) {
                const uint32_t p = GetChannelPosByAryIndex(c, i);
                if (p >= u)
                    AddChangedDot(p);
            }
        } else if (m_nListDataMode == kListDataChangedDots) {
            const int n = GetBusAryCount(row->GetId());
            for (int i = 0; i < n; ++i) {
                const uint32_t p = GetBusPosByAry(row->GetId(), i);
                if (p >= u)
                    AddChangedDot(p);
            }
        }
    }
    m_changedDots.push_back(m_nRecordLength);
    return true;
}

} // namespace velmora
