// spimod's one export: the static module table.
#include "spi_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &spimod::SpiModule::Instance().Table();
}
