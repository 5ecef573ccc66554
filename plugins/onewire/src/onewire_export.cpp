// onewiremod's one export: the static module table.
#include "onewire_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &onewire::OneWireModule::Instance().Table();
}
