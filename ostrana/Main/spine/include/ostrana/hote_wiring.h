// The program as the host of the network settings and Wi-Fi panels.
#pragma once

namespace ostrana {

class CSelection;
// Points `Hote()` at the selection panel (its panel, connect command and live test) and at
// the program's link, panel table, `Setup`, live display, control-panel refresh, shut-down
// and message panel.
void InstallerHote(CSelection& selection);

} // namespace ostrana
