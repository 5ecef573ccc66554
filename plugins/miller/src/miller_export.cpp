// millermod's one export: the static module table.
#include "miller_module.h"

#ifdef MILLERMOD_WITH_SETUP
#include "miller_setup.h"

namespace {
// The setup sheet joins the module's slots when the library loads.
const bool kSetupInstalled = (millermod::InstallMillerSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &millermod::MillerModule::Instance().Table();
}
