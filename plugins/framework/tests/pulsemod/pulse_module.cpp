// The tiny pulse decoder.
#include "pulse_module.h"

#include "busmodule/channel_cursor.h"

namespace pulsemod {

namespace {
// Turns the active pulses of one channel into records. The constructor fills the item rows and the
// default settings; DecodeRecord reads channel, minimum width and polarity from that block, then
// walks the active edges and closes each pulse with an idle record.
constexpr PacketItemRow kRows[] = {
    {kind::Idle, "Idle", "I", 0x333333, 0}, {kind::Glitch, "Glitch", "G", 0x0000FF, 0}, {kind::Pulse, "Pulse", "P", 0x00CC00, 32}};
constexpr BusStringEntry kStrings[] = {{1, "Pulse"}};
} // namespace

PulseModule::PulseModule()
    : BusModuleOf({&kIdentity, "PULSE MODULE V1.00.00", image.items, 3, settingsBlock, &kCodec, kStrings}, image.table)
{
    FillPacketItems(kRows, image.items);
    kCodec.Reset(settingsBlock);
}

void PulseModule::DecodeRecord(CBPOParamters& record)
{
    const CBPOSubItem* ch = record.GetChannel(0);
    // Without a matching channel number the first channel stays chosen; with several, the last
    // match wins.
    for (int i = 0; i < record.GetChannelCount(); ++i)
        if (record.GetChannel(i)->m_nChannel == kCodec.Int(settingsBlock, Channel))
            ch = record.GetChannel(i);
    const int64_t minWidth = kCodec.IntOrDefault(settingsBlock, MinWidth);
    ChannelCursor line(*ch, kCodec.Int(settingsBlock, Inverted) != 0);
    AddKindRecord(0, kind::Idle, 0);
    // A pulse runs from an active edge to the next transition.
    for (; line.HasEdge(); line.SeekEdge(line.Edge() + 1)) {
        const int64_t start = line.Edge();
        // After the last transition this is the end of the channel, so an unfinished pulse still
        // gets a width.
        const int64_t end = line.TransitionAt(line.EdgeIndex() + 1);
        if (start >= DecodeEnd())
            break;
        if (!line.IsActiveEdge(start))
            continue;
        const int64_t width = end - start;
        // With the default minimum of 2, one sample is a glitch and two are a pulse.
        AddKindRecord(start, width < minWidth ? kind::Glitch : kind::Pulse, width);
        AddKindRecord(end, kind::Idle, 0);
    }
}

} // namespace pulsemod
