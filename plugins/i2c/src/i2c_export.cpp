// i2cmod's one export: the static module table.
#include "i2c_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &i2cmod::I2cModule::Instance().Table();
}
