// linmod's one export: the static module table.
#include "lin_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &linmod::LinModule::Instance().Table();
}
