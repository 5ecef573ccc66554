// The DSO module's one export; loading the module installs its settings dialog.
#include "dso_dispatch.h"
#include "dso_settings_dlg.h"

namespace {
const bool g_dialogInstalled = (dso::SetSettingsDialogRunner(&dso::RunDsoSettingsDialog), true);
}

extern "C" __attribute__((visibility("default"))) DsoModuleTable* QDLAGetDSOModule() { return dso::DsoModule(); }
