// ssimod's one export: the static module table.
#include "ssi_module.h"

#ifdef SSIMOD_WITH_SETUP
#include "ssi_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (ssimod::InstallSsiSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &ssimod::SsiModule::Instance().Table();
}
