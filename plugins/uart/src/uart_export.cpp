// uartmod's one export: the static module table.
#include "uart_module.h"

#ifdef UARTMOD_WITH_SETUP
#include "uart_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (uartmod::InstallUartSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &uartmod::UartModule::Instance().Table();
}
