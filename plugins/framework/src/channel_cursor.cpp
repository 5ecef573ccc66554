// Channel cursor.
#include "busmodule/channel_cursor.h"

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
