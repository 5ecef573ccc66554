// midimod's one export: the static module table.
#include "midi_module.h"

#ifdef MIDIMOD_WITH_SETUP
#include "midi_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (midimod::InstallMidiSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &midimod::MidiModule::Instance().Table();
}
