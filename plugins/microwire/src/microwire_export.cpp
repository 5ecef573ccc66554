// microwiremod's one export: the static module table.
#include "microwire_module.h"

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &microwiremod::MicrowireModule::Instance().Table();
}
