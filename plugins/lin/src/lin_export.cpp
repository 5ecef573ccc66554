// linmod's one export: the static module table.
#include "lin_module.h"

#ifdef LINMOD_WITH_SETUP
#include "lin_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (linmod::InstallLinSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &linmod::LinModule::Instance().Table();
}
