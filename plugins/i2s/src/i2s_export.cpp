// i2smod's one export: the static module table.
#include "i2s_module.h"

#ifdef I2SMOD_WITH_SETUP
#include "i2s_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (i2smod::InstallI2sSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &i2smod::I2sModule::Instance().Table();
}
