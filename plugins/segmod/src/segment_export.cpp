// segmod's one export: the static module table.
#include "segment_module.h"

#ifdef SEGMOD_WITH_SETUP
#include "segment_setup.h"

namespace {
// The setup sheet joins the module's slots when the library loads.
const bool kSetupInstalled = (segmod::InstallSegmentSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &segmod::SegmentModule::Instance().Table();
}
