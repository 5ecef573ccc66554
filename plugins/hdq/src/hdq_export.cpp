// HDQ's one export: the static module table.
#include "hdq_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &hdq::HdqModule::Instance().Table();
}
