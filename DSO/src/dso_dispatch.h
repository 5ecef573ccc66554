// The DSO module's table: the 35 slots and their dispatch by maker.
#pragma once
#include "dso_module.h"

namespace dso {

inline constexpr const char* kModuleDescription = "Oscilloscope MODULE V1.01.00(CN01)";
inline constexpr const char* kModuleName = "Oscilloscope";
inline constexpr const char* kModuleIdent = "DSO MODULE TQM-A-01";  // 19 characters

// The module table the export hands out.
DsoModuleTable* DsoModule();

// The OK counter of the DSO Settings dialog: Connect sets it to 0, each OK adds one.
int& OkCounter();

// Runs the DSO Settings dialog (the module's dialog installs it; none: nothing shown).
using SettingsDialogRunner = void (*)();
void SetSettingsDialogRunner(SettingsDialogRunner run);

} // namespace dso
