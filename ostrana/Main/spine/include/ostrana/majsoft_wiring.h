// The firmware upgrade (ostrana/MAJSoft) in the program: the Utilities menus' item opens
// panel 12 as a modal popup, on the program's link, Setup and panels.
#pragma once

namespace ostrana {

void InstallFirmwareUpgrade();

} // namespace ostrana
