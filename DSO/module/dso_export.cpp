// The DSO module's one export.
#include "dso_dispatch.h"

extern "C" __attribute__((visibility("default"))) DsoModuleTable* QDLAGetDSOModule() { return dso::DsoModule(); }
