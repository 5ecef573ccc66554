// profibusmod's one export: the static module table.
#include "profibus_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &profibus::ProfibusModule::Instance().Table();
}
