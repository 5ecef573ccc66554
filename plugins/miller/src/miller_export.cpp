// millermod's one export: the static module table.
#include "miller_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &millermod::MillerModule::Instance().Table();
}
