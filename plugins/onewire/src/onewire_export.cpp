// onewiremod's one export: the static module table.
#include "onewire_module.h"

#ifdef ONEWIREMOD_WITH_SETUP
#include "onewire_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (onewire::InstallOneWireSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &onewire::OneWireModule::Instance().Table();
}
