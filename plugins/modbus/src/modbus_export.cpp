// modbusmod's one export: the static module table.
#include "modbus_module.h"

#ifdef MODBUSMOD_WITH_SETUP
#include "modbus_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (modbusmod::InstallModbusSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &modbusmod::ModbusModule::Instance().Table();
}
