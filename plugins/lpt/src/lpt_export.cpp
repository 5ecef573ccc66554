// lptmod's one export: the static module table.
#include "lpt_module.h"

#ifdef LPTMOD_WITH_SETUP
#include "lpt_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (lpt::InstallLptSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &lpt::LptModule::Instance().Table();
}
