// microwiremod's one export: the static module table.
#include "microwire_module.h"

#ifdef MICROWIREMOD_WITH_SETUP
#include "microwire_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (microwiremod::InstallMicrowireSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &microwiremod::MicrowireModule::Instance().Table();
}
