// dmxmod's one export: the static module table.
#include "dmx_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &dmxmod::DmxModule::Instance().Table();
}
