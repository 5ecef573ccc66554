// ssimod's one export: the static module table.
#include "ssi_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &ssimod::SsiModule::Instance().Table();
}
