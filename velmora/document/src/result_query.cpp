// Queries over the transition lists, the noise filter, the inserted-gap
// records and the forwards to the buses.
#include "velmora_doc.h"

namespace velmora {

namespace {
bool ValidChannel(int c)
{
    return c >= 0 && c < CVelmoraDoc::kDataChannels;
}
} // namespace

int CVelmoraDoc::GetChannelAryCount(int c) const
{
    return ValidChannel(c) ? static_cast<int>(m_transitions[static_cast<size_t>(c)].size()) : 0;
}

bool CVelmoraDoc::ClearChannelAry(int c)
{
    if (!ValidChannel(c))
        return false;
    m_transitions[static_cast<size_t>(c)].clear();
    return true;
}

void CVelmoraDoc::ClearAllChannelAry()
{
    for (auto& list : m_transitions)
        list.clear();
}

// Finds the span i with list[i] <= pos < list[i + 1], or last when pos lies at or beyond the final
// entry. With {0, 10, 25, 40}, pos 12 gives 1 and pos 50 gives 3. The caller must pass bounds that
// fit a non-empty list, as GetChannelAryIndexByPos does.
int CVelmoraDoc::ChannelBinarySearch(int c, uint32_t pos, int lo, int hi, int last) const
{
    if (!ValidChannel(c))
        return 0;
    const std::vector<uint32_t>& list = m_transitions[static_cast<size_t>(c)];
    for (;;) {
        if (lo == hi)
            return lo;
        const int mid = lo + (hi - lo) / 2;
        // Keeps the read of list[mid + 1] below inside the list.
        if (mid > last || mid + 1 > last)
            return last;
        const uint32_t q = list[static_cast<size_t>(mid)];
        const uint32_t r = list[static_cast<size_t>(mid) + 1];
        if (q <= pos && pos < r)
            return mid;
        if (pos < q) {
            hi = mid;
        } else {
            // In a window of two, mid equals lo, so lo can no longer advance. Returning last here
            // ends the search for positions past the final entry.
            if (mid + 1 == last)
                return last;
            lo = mid;
        }
    }
}

// An empty list gives -1, while a negative channel gives 0. With one entry the position is
// irrelevant and the result is 0.
int CVelmoraDoc::GetChannelAryIndexByPos(int c, uint32_t pos) const
{
    if (c < 0)
        return 0;
    const int n = GetChannelAryCount(c);
    if (n == 0)
        return -1;
    return ChannelBinarySearch(c, n == 1 ? 0 : pos, 0, n - 1, n - 1);
}

// An index past the end gives the record length, so the last span can be measured like the others
// as entry i + 1 minus entry i.
uint32_t CVelmoraDoc::GetChannelPosByAryIndex(int c, int i) const
{
    if (c < 0 || i < 0 || !ValidChannel(c))
        return 0;
    const std::vector<uint32_t>& list = m_transitions[static_cast<size_t>(c)];
    return static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : m_nRecordLength;
}

uint32_t CVelmoraDoc::GetChannelPosByPos(int c, uint32_t pos) const
{
    if (c < 0 || GetChannelAryCount(c) == 0)
        return 0;
    return GetChannelPosByAryIndex(c, GetChannelAryIndexByPos(c, pos));
}

bool CVelmoraDoc::GetChannelLevelAt(int c, uint32_t pos, int& level) const
{
    if (c < 0 || GetChannelAryCount(c) == 0)
        return false;
    // The level is not stored but follows from the index: even spans are high, odd spans are low.
    // Edits to a list must therefore keep this parity.
    level = (GetChannelAryIndexByPos(c, pos) & 1) ? 0 : 1;
    return true;
}

// With {0, 10, 25} and a record length of 100, pulse 2 is high and 75 wide. On a bad index the
// result is 0 and level keeps its old value.
uint32_t CVelmoraDoc::GetChannelPulseWidth(int c, int i, int& level) const
{
    const int n = GetChannelAryCount(c);
    if (c < 0 || i < 0 || i >= n)
        return 0;
    level = (i & 1) ? 0 : 1;
    return GetChannelPosByAryIndex(c, i + 1) - GetChannelPosByAryIndex(c, i);
}

// Returns the distance from pos to the end of its span and fills in the span's index, level and
// full width. With {0, 10, 25} and pos 12, the span is 1, low and 15 wide, and the result is 13.
uint32_t CVelmoraDoc::GetChannelEdgeInfo(int c, uint32_t pos, int& span, int& level, uint32_t& width) const
{
    if (c < 0 || !ValidChannel(c))
        return 0;
    const std::vector<uint32_t>& list = m_transitions[static_cast<size_t>(c)];
    const uint32_t L = m_nRecordLength;
    const size_t n = list.size();
    uint32_t result = 0;
    size_t i = 0;
    bool hit = false;
    for (; i < n; ++i) {
        const uint32_t v = list[i];
        if (v > pos) {
            const size_t k = i > 0 ? i - 1 : 0;
            span = static_cast<int>(k);
            width = v - list[k];
            result = v - pos;
            hit = true;
            break;
        }
        // A position exactly on an edge belongs to the span that starts there. The final entry has
        // no successor and is left to the case after the loop.
        if (v == pos && i + 1 < n) {
            span = static_cast<int>(i);
            width = list[i + 1] - v;
            result = list[i + 1] - pos;
            hit = true;
            break;
        }
    }
    // No later edge exists, so the span runs to the end of the record. A list of at most one entry
    // counts as a single high span over the whole record.
    if (!hit) {
        if (n <= 1) {
            span = 0;
            width = L;
        } else {
            span = static_cast<int>(n - 1);
            width = L - list[n - 1];
        }
        result = L - pos;
    }
    level = (span & 1) ? 0 : 1;
    return result;
}

bool CVelmoraDoc::ApplyNoiseFilter()
{
    const int w = m_param.GetNoiseFilter();
    if (w < 1)
        return false;
    for (int c = 0; c < CParamClass::kFilterChannels; ++c)
        FilterChannelNoise(c, static_cast<uint32_t>(w));
    return true;
}

// Returns the list size when no later span is longer than w. A span of exactly w counts as short.
int CVelmoraDoc::FindNextLongSpan(int c, int i, uint32_t w) const
{
    const std::vector<uint32_t>& list = m_transitions[static_cast<size_t>(c)];
    const int n = static_cast<int>(list.size());
    for (int g = i + 1; g < n; ++g) {
        const uint32_t end = g + 1 < n ? list[static_cast<size_t>(g) + 1] : m_nRecordLength;
        if (end - list[static_cast<size_t>(g)] > w)
            return g;
    }
    return n;
}

// Rebuilds the list so that spans of at most w samples merge into the long spans around them. With
// {0, 10, 12, 30}, record length 100 and w 3, the two-sample low span goes and the result is {0,
// 30, 100}.
void CVelmoraDoc::FilterChannelNoise(int c, uint32_t w)
{
    std::vector<uint32_t>& list = m_transitions[static_cast<size_t>(c)];
    const int n = static_cast<int>(list.size());
    if (n == 0)
        return;
    const uint32_t L = m_nRecordLength;
    auto endOf = [&](int i) { return i + 1 < n ? list[static_cast<size_t>(i) + 1] : L; };
    const uint32_t u = m_bHasUnknownSamples && m_nUnknownSize > 0 ? static_cast<uint32_t>(m_nUnknownSize) : 0;
    // Starts at the span that holds the end of the unknown prefix; earlier spans play no part in
    // the result.
    int i = std::max(GetChannelAryIndexByPos(c, u), 0);
    // The result is built apart because endOf and FindNextLongSpan go on reading the original list
    // during the walk.
    std::vector<uint32_t> out{0};
    int firstLong = -1;
    bool firstSpan = true;
    while (i < n) {
        bool isLong = endOf(i) - list[static_cast<size_t>(i)] > w;
        // Only the known part of the first span is measured. With u 50 and w 3, a span from 40 to
        // 52 has two known samples and is short.
        if (firstSpan && u > 0 && endOf(i) - u <= w)
            isLong = false; // a first span cut by the unknown prefix counts as short
        firstSpan = false;
        if (!isLong) {
            ++i;
            continue;
        }
        if (firstLong < 0)
            firstLong = i;
        const int g = FindNextLongSpan(c, i, w);
        // Two long neighbours keep the edge between them. For the last span g equals n as well,
        // and endOf supplies the record length.
        if (g == i + 1) {
            out.push_back(endOf(i));
            i = g;
        } else if (g == n) {
            out.push_back(L);
            break;
        } else if ((g & 1) == (i & 1)) {
            // Both long spans have the same level, so the short ones between them vanish without
            // an edge.
            i = g;
        } else {
            // The level differs across the short spans, so a single edge remains, placed where the
            // next long span starts.
            out.push_back(list[static_cast<size_t>(g)]);
            i = g;
        }
    }
    // When no span was long, {0, 0} is left. A lookup in it lands on index 1, so the channel reads
    // low.
    if (n > 1 && out.size() < 2)
        out.push_back(0);
    // If the first long span was low, an extra 0 makes an empty high span at index 0. {0, 2, 50}
    // with w 3 and length 100 becomes {0, 0, 50, 100}, which keeps the levels right.
    list.clear();
    if (firstLong >= 0 && (firstLong & 1))
        list.push_back(0);
    list.insert(list.end(), out.begin(), out.end());
}

// Positions outside the allocated buffer read as 0, the same as a real zero byte.
uint8_t CVelmoraDoc::GetRawSampleByte(int64_t pos) const
{
    if (pos < 0 || !m_pSampleBuffer || static_cast<uint64_t>(pos) >= m_nAllocatedSize)
        return 0;
    return m_pSampleBuffer[static_cast<size_t>(pos)];
}

bool CVelmoraDoc::AddInsert(uint32_t start, uint32_t clocks, uint32_t length)
{
    if (clocks == 0 || length == 0)
        return false;
    m_inserts.push_back({start, clocks, length});
    return true;
}

bool CVelmoraDoc::GetInsertRange(int i, uint32_t& start, uint32_t& length) const
{
    if (i < 0 || i >= GetInsertCount())
        return false;
    start = m_inserts[static_cast<size_t>(i)].start;
    length = m_inserts[static_cast<size_t>(i)].length;
    return true;
}

bool CVelmoraDoc::GetInsertInfo(int i, uint32_t& start, uint32_t& clocks) const
{
    if (i < 0 || i >= GetInsertCount())
        return false;
    start = m_inserts[static_cast<size_t>(i)].start;
    clocks = m_inserts[static_cast<size_t>(i)].clocks;
    return true;
}

// The end is inclusive: start 100 with length 20 matches 100 to 120. The 64-bit sum keeps a record
// near the top of the range from wrapping. If records overlap, the one added first wins.
bool CVelmoraDoc::FindInsertAt(uint32_t pos, int& index) const
{
    for (size_t i = 0; i < m_inserts.size(); ++i) {
        const CInsertRecord& r = m_inserts[i];
        if (r.start <= pos && static_cast<uint64_t>(pos) <= static_cast<uint64_t>(r.start) + r.length) {
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// In this and the following forwards an unknown bus id gives 0, which a caller cannot tell from a
// real zero result.
int CVelmoraDoc::GetBusAryCount(int32_t bus) const
{
    const IDocBus* b = GetBusById(bus);
    return b ? b->GetRecordCount() : 0;
}

uint32_t CVelmoraDoc::GetBusPerPos(int32_t bus, uint32_t pos) const
{
    const IDocBus* b = GetBusById(bus);
    return b ? b->GetRecordStartAtPos(pos) : 0;
}

uint64_t CVelmoraDoc::GetBusPerData(int32_t bus, uint32_t pos) const
{
    const IDocBus* b = GetBusById(bus);
    return b ? b->GetValueAtPos(pos) : 0;
}

uint16_t CVelmoraDoc::GetBusPerFlag(int32_t bus, uint32_t pos) const
{
    const IDocBus* b = GetBusById(bus);
    return b ? b->GetKindAtPos(pos) : 0;
}

int CVelmoraDoc::GetBusAryByPos(int32_t bus, uint32_t pos) const
{
    const IDocBus* b = GetBusById(bus);
    return b ? b->FindRecordAtPos(pos) : 0;
}

uint32_t CVelmoraDoc::GetBusPosByAry(int32_t bus, int i) const
{
    const IDocBus* b = GetBusById(bus);
    // Negative indexes stop here; the upper bound is left to the bus.
    return b && i >= 0 ? b->GetRecordPos(i) : 0;
}

uint32_t CVelmoraDoc::GetBusClrByAry(int32_t bus, int i) const
{
    const IDocBus* b = GetBusById(bus);
    return b && i >= 0 ? b->GetRecordColor(i) : 0;
}

// True means that the bus exists. The index goes to the bus unchecked, so the result says nothing
// about the record itself.
bool CVelmoraDoc::GetBusValueText(int32_t bus, int i, std::string& text) const
{
    const IDocBus* b = GetBusById(bus);
    if (!b)
        return false;
    b->GetRecordText(i, text);
    return true;
}

uint32_t CVelmoraDoc::ReadBusAryAtPos(int32_t bus, uint32_t pos, int& index, int64_t& value, int16_t& kind) const
{
    const IDocBus* b = GetBusById(bus);
    return b ? b->ReadRecordAtPos(pos, index, value, kind) : 0;
}

uint32_t CVelmoraDoc::ReadBusAry(int32_t bus, int i, int64_t& value, int16_t& kind) const
{
    // A negative index skips the bus lookup; value and kind then keep what the caller put in them.
    const IDocBus* b = i < 0 ? nullptr : GetBusById(bus);
    return b ? b->ReadRecord(i, value, kind) : 0;
}

// The result reports whether the bus was found, not whether it has an item of that kind.
bool CVelmoraDoc::GetBusPacketInfo(int32_t bus, int kind, uint32_t& colour, std::string& name, int& width) const
{
    const IDocBus* b = GetBusById(bus);
    if (!b)
        return false;
    b->FindPacketItem(kind, colour, name, width);
    return true;
}

} // namespace velmora
