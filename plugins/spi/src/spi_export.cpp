// spimod's one export: the static module table.
#include "spi_module.h"

#ifdef SPIMOD_WITH_SETUP
#include "spi_setup.h"

namespace {
// The setup windows join the module's slots when the library loads.
const bool kSetupInstalled = (spimod::InstallSpiSetup(), true);
} // namespace
#endif

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &spimod::SpiModule::Instance().Table();
}
