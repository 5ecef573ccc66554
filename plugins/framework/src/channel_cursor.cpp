// Channel cursor.
#include "busmodule/channel_cursor.h"

#include "busmodule/module_base.h"

ChannelCursor::ChannelCursor(const CBPOSubItem& channel, bool inverted)
    : m_ch(&channel), m_inverted(inverted), m_count(channel.GetAryCount()), m_edge(inverted ? 0 : 1)
{
}

const CBPOSubItem* FindBusChannel(const CBPOParamters& record, int64_t number)
{
    if (record.GetChannelCount() < 1)
        return nullptr;
    const int found = FindChannelIndex(record, number);
    return record.GetChannel(found < 0 ? 0 : found);
}
