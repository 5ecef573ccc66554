// ps2mod's one export: the static module table.
#include "ps2_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &ps2mod::Ps2Module::Instance().Table();
}
