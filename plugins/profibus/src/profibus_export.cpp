// profibusmod's one export: the static module table.
#include "profibus_module.h"

#ifdef PROFIBUSMOD_WITH_SETUP
#include "profibus_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (profibus::InstallProfibusSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &profibus::ProfibusModule::Instance().Table();
}
