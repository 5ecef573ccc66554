// Manchester's one export: the static module table.
#include "manchester_module.h"

#ifdef MANCHESTER_WITH_SETUP
#include "manchester_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (manchester::InstallManchesterSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &manchester::ManchesterModule::Instance().Table();
}
