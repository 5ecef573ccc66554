// HDQ's one export: the static module table.
#include "hdq_module.h"

#ifdef HDQ_WITH_SETUP
#include "hdq_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (hdq::InstallHdqSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &hdq::HdqModule::Instance().Table();
}
