// ps2mod's one export: the static module table.
#include "ps2_module.h"

#ifdef PS2MOD_WITH_SETUP
#include "ps2_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (ps2mod::InstallPs2Setup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &ps2mod::Ps2Module::Instance().Table();
}
