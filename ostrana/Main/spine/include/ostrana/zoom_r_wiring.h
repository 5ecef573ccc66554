// The recorder zoom window (panels 39 and 14) in the program: its places in `Setup`, the
// link, the instrument's names, the spine's close and relabel hooks, and the recorder
// panel's capture command and menus (through the recorder panel's parts).
#pragma once
#include "ostrana/startup.h"

namespace ostrana {

// Fills the zoom-window members of parts; the recorder panel the parts create reaches the
// window from then on.
void InstallZoomRecorder(SpineParts& parts);

} // namespace ostrana
