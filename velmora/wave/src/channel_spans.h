// Read access to one data channel's transition list: span k runs from
// transition k to transition k + 1 (to the record end after the last one);
// spans with an even index are high.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

class CVelmoraDoc;

class CChannelSpans {
public:
    // The channel's list in the document (empty for a channel outside 0..127).
    CChannelSpans(const CVelmoraDoc& doc, int dataChannel);
    // Over a list and a record length (for tools and tests).
    CChannelSpans(const std::vector<uint32_t>* list, uint32_t recordLength);

    // Number of transitions.
    int Count() const { return m_list ? static_cast<int>(m_list->size()) : 0; }
    // Index of the last transition at or before pos, -1 when none.
    int IndexByPos(double pos) const;
    // Position of transition i; the record length past the last one.
    uint32_t PosByIndex(int i) const
    {
        if (!m_list || i < 0)
            return 0;
        const size_t n = m_list->size();
        if (static_cast<size_t>(i) >= n)
            return n == 0 || m_recordLength >= (*m_list)[n - 1] ? m_recordLength : (*m_list)[n - 1];
        return (*m_list)[static_cast<size_t>(i)];
    }
    // End sample of span i (the next transition or the record end).
    uint32_t SpanEnd(int i) const { return PosByIndex(i + 1); }
    // Span holding pos: its index, level, full width; result = samples from pos to its end.
    int EdgeInfo(double pos, int& index, bool& level, int& width) const;
    // Width of span i and its level.
    int PulseWidth(int i, bool& level) const;
    // Level at pos; false when the channel has no transitions.
    bool LevelAt(double pos, bool& level) const;
    // First span index j >= from whose end is at least s (Count() when none).
    int FirstEndingAtOrAfter(int from, double s) const;
    // Starts loading the part of the list that FirstEndingAtOrAfter(from, s) is
    // likely to read, so a later search finds it in the cache.
    void Prefetch(int from, double s) const;

private:
    const std::vector<uint32_t>* m_list = nullptr;
    uint32_t m_recordLength = 0;
};

}  // namespace velmora
