// Channel cursor.
#include "busmodule/channel_cursor.h"

#include <algorithm>

ChannelCursor::ChannelCursor(const CBPOSubItem& channel, bool inverted)
    : m_ch(&channel), m_inverted(inverted), m_count(channel.GetAryCount()), m_edge(inverted ? 0 : 1)
{
}

const CBPOSubItem* FindBusChannel(const CBPOParamters& record, int64_t number)
{
    const int channels = record.GetChannelCount();
    const CBPOSubItem* found = nullptr;
    for (int i = 0; i < channels; ++i)
        if (const CBPOSubItem* c = record.GetChannel(i); c && c->m_nChannel == number)
            found = c;
    return found ? found : (channels > 0 ? record.GetChannel(0) : nullptr);
}

uint32_t SampleSerialBits(ChannelCursor& line, int64_t firstBit, double bitTime, int bits, int* ones)
{
    uint32_t value = 0;
    const double b = static_cast<double>(firstBit);
    for (int k = 0; k < bits && k < 32; ++k) {
        const int bit = line.Level(TruncPosition(b + (2 * k + 1) * bitTime / 2));
        value |= static_cast<uint32_t>(bit) << k;
        if (ones)
            *ones += bit;
    }
    return value;
}

SerialScanRange ScanRangeOf(const CBPOSubItem& ch, const CBPOParamters& record)
{
    const int64_t rangeStart = record.m_nRangeStart, rangeEnd = record.m_nRangeEnd;
    const int64_t unknown = std::max<int64_t>(0, static_cast<int64_t>(record.GetUnknowSize()));
    int first = ch.GetAryIndexByPos(ChannelCursor::Clamp(unknown + 1));
    if (ch.GetPosByAryIndex(first) < rangeStart) {
        first = ch.GetAryIndexByPos(static_cast<uint32_t>(rangeStart));
        if (ch.GetPosByAryIndex(first) < rangeStart)
            ++first;
    }
    int end = ch.GetAryCount();
    if (rangeEnd < ch.m_nEnd)
        end = std::min(end, ch.GetAryIndexByPos(static_cast<uint32_t>(rangeEnd)));
    return {first, end};
}
