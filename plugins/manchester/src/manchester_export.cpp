// Manchester's one export: the static module table.
#include "manchester_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &manchester::ManchesterModule::Instance().Table();
}
