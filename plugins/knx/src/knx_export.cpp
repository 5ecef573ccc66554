// knxmod's one export: the static module table.
#include "knx_module.h"

#ifdef KNXMOD_WITH_SETUP
#include "knx_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (knx::InstallKnxSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &knx::KnxModule::Instance().Table();
}
