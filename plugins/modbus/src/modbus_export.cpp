// modbusmod's one export: the static module table.
#include "modbus_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &modbusmod::ModbusModule::Instance().Table();
}
