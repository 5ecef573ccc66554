// The scope trace window's tools (markers, cursors, zoom, references) on the program's scope
// control panel: the window's hooks into the panel, and the panel's into the window.
#pragma once
#include "ostrana/trace_window.h"

namespace ostrana {

// Fills the window's formatter, cursor transfer, panel refresh and channel scales, and the
// scope control panel's zoom, cursor, reference and read-out calls into the window.
void BindScopeTools(ScopeWindowEnvironment& environment);

} // namespace ostrana
