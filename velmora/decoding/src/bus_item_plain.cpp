// Plain-value passes of a bus: the number formed by its channels' levels.
#include "bus_data_item.h"

namespace {
// Turns the levels of a bus's channels into records of position and value, with channel slot j
// giving bit j. DecodePlainBus chooses one of three passes by the document's settings; each
// empties m_store, walks the samples in order and passes values to AddValueRecord, which stores
// only changes from m_nPreviousValue. DecodeLatchedBus reads the channels only at the edges of a
// clock row and adds a record for each edge it takes, repeated value or not. ApplyWidthFilter then
// removes records that are too short.
constexpr int kValueBits = 64; // slots from 64 on have no bit in the value
}

// The unknown samples at the start are skipped only when some known ones follow: 100 of 1000 gives
// 100, but 100 of 80 gives 0, so a pass still has samples to walk.
uint32_t CBusDataItem::FirstStep(uint64_t end) const
{
    if (m_pDoc->HasUnknowSamples() && m_pDoc->GetUnknowSize() < end)
        return m_pDoc->GetUnknowSize();
    return 0;
}

void CBusDataItem::AddValueRecord(uint64_t position, int64_t value)
{
    // Values 3, 3, 5 at positions 10, 11, 12 leave two records, 3 at 10 and 5 at 12.
    if (value == m_nPreviousValue)
        return;
    m_store.Add(static_cast<uint32_t>(position), value, 0, m_crColor);
    m_nPreviousValue = value;
}

bool CBusDataItem::RawLevel(uint64_t offset, int channel) const
{
    // A slot with a negative channel reads as low, so its bit stays 0.
    if (channel < 0)
        return false;
    // Channel 10 is bit 2 of the sample's second byte.
    const uint8_t byte = m_pDoc->GetRawSampleByte(offset + static_cast<uint64_t>(channel) / 8);
    return ((byte >> (channel % 8)) & 1) != 0;
}

bool CBusDataItem::DecodePlainBus()
{
    if (!m_pDoc)
        return true;
    bool inverted = false;
    for (int j = 0; j < m_nChannelCount; ++j)
        inverted = inverted || m_pDoc->IsChannelInverted(m_nChannels[j]);
    const bool compressed = m_pDoc->IsCompressionOn();
    // This test comes first because the raw passes look at none of these three settings; it
    // therefore wins over compression and the filter too.
    if (m_pDoc->IsChannelStack() || m_pDoc->GetNoiseFilter() > 0 || inverted)
        DecodeFromTransitions();
    else if (compressed && m_pDoc->GetCompressionType() == 1)
        DecodeRaw(4, true);
    else if (compressed && m_pDoc->GetCompressionType() == 2)
        DecodeRaw(2, false);
    else if (m_pDoc->IsFilterOn())
        DecodeFiltered();
    else
        DecodeRaw(4, false);
    ApplyWidthFilter();
    return true;
}

void CBusDataItem::DecodeFromTransitions()
{
    m_store.Clear();
    m_nPreviousValue = -1;
    const uint64_t end = m_pDoc->GetRecordLength();
    const uint32_t first = FirstStep(end);
    const int n = m_nChannelCount;
    std::vector<CBPOSubItem> ch(static_cast<size_t>(n));
    std::vector<int> span(static_cast<size_t>(n));
    std::vector<uint64_t> next(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        const BusTransitionList list = m_pDoc->GetChannelAry(m_nChannels[j]);
        ch[j].SetTransitions(list.positions, list.count);
        ch[j].m_nEnd = m_pDoc->GetRecordLength();
        span[j] = ch[j].GetAryIndexByPos(first);
        // A negative index means that no span covers the start: the channel never advances and
        // adds no bit.
        next[j] = span[j] < 0 ? UINT64_MAX : ch[j].GetPosByAryIndex(span[j] + 1);
    }
    for (uint64_t i = first; i < end; ++i) {
        m_nRunningValue = 0;
        for (int j = 0; j < n; ++j) {
            if (span[j] < 0)
                continue;
            // With transitions at 0, 5 and 9, position 5 moves span from 0 to 1 and position 9
            // moves it to 2. That is the last entry, so nothing may end this span.
            while (i >= next[j] && span[j] + 1 < ch[j].GetAryCount()) {
                ++span[j];
                next[j] = ch[j].GetPosByAryIndex(span[j] + 1);
                if (span[j] + 1 >= ch[j].GetAryCount())
                    next[j] = UINT64_MAX;
            }
            // Even spans are high and odd ones low. The slot test also keeps the shift below 64,
            // beyond which it is undefined.
            if (span[j] % 2 == 0 && j < kValueBits)
                m_nRunningValue |= int64_t{1} << j;
        }
        AddValueRecord(i, m_nRunningValue);
    }
}

void CBusDataItem::DecodeRaw(int bytesPerSample, bool repeatCounts)
{
    m_store.Clear();
    m_nPreviousValue = -1;
    const uint64_t end = m_pDoc->GetSampleCount();
    const uint32_t first = FirstStep(end);
    // Runs apart from i when samples carry repeat counts: a count byte of 3 in the next sample
    // places that sample 4 positions further on.
    uint64_t position = first;
    for (uint64_t i = first; i < end; ++i) {
        const uint64_t offset = i * static_cast<uint64_t>(bytesPerSample);
        m_nRunningValue = 0;
        for (int j = 0; j < m_nChannelCount && j < kValueBits; ++j)
            if (RawLevel(offset, m_nChannels[j]))
                m_nRunningValue |= int64_t{1} << j;
        AddValueRecord(repeatCounts ? position : i, m_nRunningValue);
        // Compression type 1: the port D byte of the next sample repeats this one.
        if (repeatCounts && i + 1 < end)
            position += m_pDoc->GetRawSampleByte((i + 1) * 4 + 3) + 1u;
    }
}

void CBusDataItem::DecodeFiltered()
{
    m_store.Clear();
    m_nPreviousValue = -1;
    const uint64_t end = m_pDoc->GetSampleCount();
    // The output position; it leaves the sample index i behind once a marker inserts a gap.
    uint64_t counter = FirstStep(end);
    for (uint64_t i = counter; i < end; ++i) {
        m_nRunningValue = 0;
        for (int j = 0; j < m_nChannelCount && j < kValueBits; ++j)
            if (RawLevel(i * 4, m_nChannels[j]))
                m_nRunningValue |= int64_t{1} << j;
        AddValueRecord(counter, m_nRunningValue);
        ++counter;
        uint32_t gap = 0;
        // The range test keeps the cast from wrapping to a low sample number.
        if (m_pDoc->IsFilterBarShown() && i + 1 <= 0xFFFFFFFFu &&
            m_pDoc->FindInsertMarker(static_cast<uint32_t>(i + 1), gap)) {
            m_store.Add(static_cast<uint32_t>(counter), -1, 0, m_crColor);
            // Makes the first sample after the gap differ from the previous value, so it gets a
            // record even if the level did not change.
            m_nPreviousValue = -1;
            // Style 0 keeps the gap's own length, style 1 gives it a fixed width, and other styles
            // give it none.
            const int style = m_pDoc->GetFilterBarStyle();
            if (style == 0)
                counter += gap;
            else if (style == 1)
                counter += m_pDoc->GetFilterBarWidth();
            // With the loop's own step this passes over the marker and the sample after it: a
            // marker found at 11 while i is 10 resumes at 13.
            i += 2;
        }
    }
}

void CBusDataItem::DecodeLatchedBus()
{
    m_store.Clear();
    if (!m_pDoc || !m_bLatchRowKnown || !m_pDoc->HasRow(m_nLatchClockRowId))
        return;
    const int c = m_pDoc->GetRowChannel(m_nLatchClockRowId);
    const BusTransitionList clockList = m_pDoc->GetChannelAry(c);
    CBPOSubItem clock;
    clock.SetTransitions(clockList.positions, clockList.count);
    clock.m_nEnd = m_pDoc->GetRecordLength();
    std::vector<CBPOSubItem> members(static_cast<size_t>(m_nChannelCount));
    for (int j = 0; j < m_nChannelCount; ++j) {
        const BusTransitionList list = m_pDoc->GetChannelAry(m_nChannels[j]);
        members[j].SetTransitions(list.positions, list.count);
        members[j].m_nEnd = m_pDoc->GetRecordLength();
    }
    // Covers the stretch before the first edge taken.
    m_store.Add(0, 0, 0, m_crColor);
    const int n = clock.GetAryCount();
    const uint32_t unknown = m_pDoc->GetUnknowSize();
    for (int i = 1; i < n; ++i) {
        // Entry i starts span i, so edge setting 0 takes changes to high, 1 changes to low and 2
        // both; other settings take none.
        const bool take = m_nLatchEdge == 0 ? i % 2 == 0 : (m_nLatchEdge == 1 ? i % 2 == 1 : m_nLatchEdge == 2);
        if (!take)
            continue;
        const uint32_t d = clock.GetPosByAryIndex(i);
        // With no unknown samples this still drops an edge at 0, where the opening record already
        // stands.
        if (d <= unknown)
            continue;
        int64_t value = 0;
        for (int j = 0; j < m_nChannelCount && j < kValueBits; ++j)
            if (members[j].GetPerSignal(d))
                value |= int64_t{1} << j;
        m_store.Add(d, value, 0, m_crColor);
    }
    ApplyWidthFilter();
}

void CBusDataItem::ApplyWidthFilter()
{
    if (!m_pDoc || !m_pDoc->IsWidthFilterOn())
        return;
    const uint64_t w = m_pDoc->GetWidthFilter();
    int i = 0;
    while (i + 1 < m_store.GetAryCount()) {
        const uint64_t here = m_store.GetBusPosByAry(i);
        const uint64_t next = m_store.GetBusPosByAry(i + 1);
        // The next record moves into slot i, so i stays. With a width of 5, positions 0, 100, 102,
        // 200 become 0, 102, 200, and the record at 0 now reaches 102.
        if (next - here <= w)
            m_store.Delete(i);
        else
            ++i;
    }
    const int n = m_store.GetAryCount();
    // The last record has no follower, so its width runs to the end of the recording; a lone
    // record is kept.
    if (n >= 2 && static_cast<uint64_t>(m_pDoc->GetRecordLength()) - m_store.GetBusPosByAry(n - 1) <= w)
        m_store.Delete(n - 1);
}
