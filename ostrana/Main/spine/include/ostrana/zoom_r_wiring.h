// The recorder zoom window (panels 39 and 14) in the program: its places in `Setup`, the
// link, the instrument's names, the spine's close and relabel hooks, and the recorder panel's
// zoom command.
#pragma once
#include "ostrana/startup.h"

namespace ostrana {

// The "CAPTURE..." command the recorder panel gets while it has none of its own.
inline constexpr int kRecorderCaptureButton = 90;

// Registers the panels, binds the window to the program's state and fills the zoom-window
// members of parts; the recorder panel the parts create gets the "CAPTURE..." command.
void InstallZoomRecorder(SpineParts& parts);

} // namespace ostrana
