// i2cmod's one export: the static module table.
#include "i2c_module.h"

#ifdef I2CMOD_WITH_SETUP
#include "i2c_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (i2cmod::InstallI2cSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &i2cmod::I2cModule::Instance().Table();
}
