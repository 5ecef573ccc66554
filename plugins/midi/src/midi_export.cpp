// midimod's one export: the static module table.
#include "midi_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &midimod::MidiModule::Instance().Table();
}
