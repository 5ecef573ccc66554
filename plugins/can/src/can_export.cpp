// canmod's one export: the static module table.
#include "can_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &canmod::CanModule::Instance().Table();
}
