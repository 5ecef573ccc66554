// canmod's one export: the static module table.
#include "can_module.h"

#ifdef CANMOD_WITH_SETUP
#include "can_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (canmod::InstallCanSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &canmod::CanModule::Instance().Table();
}
