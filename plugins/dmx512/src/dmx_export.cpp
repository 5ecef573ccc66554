// dmxmod's one export: the static module table.
#include "dmx_module.h"

#ifdef DMXMOD_WITH_SETUP
#include "dmx_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (dmxmod::InstallDmxSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &dmxmod::DmxModule::Instance().Table();
}
