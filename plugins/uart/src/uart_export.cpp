// uartmod's one export: the static module table.
#include "uart_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &uartmod::UartModule::Instance().Table();
}
