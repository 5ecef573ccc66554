// lptmod's one export: the static module table.
#include "lpt_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &lpt::LptModule::Instance().Table();
}
