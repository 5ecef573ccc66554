// buscore: the bus-data classes for outside programs. The classes themselves
// are the decoder framework's; this library only exports them.
#include "busmodule/bus_data_array.h"
#include "busmodule/bus_module.h"

// The library's version, for outside callers that want to check what they loaded.
extern "C" __attribute__((visibility("default"))) int BusCoreVersion()
{
    return static_cast<int>(kBusModuleTableVersion);
}
