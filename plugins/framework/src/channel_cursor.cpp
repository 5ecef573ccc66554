// Channel cursor.
#include "busmodule/channel_cursor.h"

ChannelCursor::ChannelCursor(const CBPOSubItem& channel, bool inverted)
    : m_ch(&channel), m_inverted(inverted), m_count(channel.GetAryCount()), m_edge(inverted ? 0 : 1)
{
}
