// The recorder mode in the program: the recorder control panel (ostrana/controleRecorder)
// as the mode panel of mode 1 and the recorder window with its refresh task
// (ostrana/Trace_R) in the live display, on the program's link, panel table and settings.
#pragma once
#include "ostrana/startup.h"

namespace ostrana {

// The recorder window's environment and the task in the live display (the window chain
// element is the caller's).
void BindRecorderDisplay(TraceEnvironment& environment);
// The three members of the spine's parts that show the recorder panel and window.
void InstallRecorderPanel(SpineParts& parts);

} // namespace ostrana
