// knxmod's one export: the static module table.
#include "knx_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &knx::KnxModule::Instance().Table();
}
