// i2smod's one export: the static module table.
#include "i2s_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &i2smod::I2sModule::Instance().Table();
}
