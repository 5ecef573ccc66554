// The program's analyser mode: the analyser control panel (ostrana/controleAnalyser) as the
// mode panel of mode 2 on the program's link, panel table and settings, its menus' panels,
// and the analyser window with its refresh task in the live display.
#pragma once
#include "ostrana/startup.h"
#include "ostrana/trace.h"

namespace ostrana {

// Binds the state, builds panel 5 and sizes the main window to it.
int OuvrirControleAnalyser();
void RafraichirControleAnalyser();
// The two members of the spine's parts that show the analyser panel, and the panel's own
// parts (menus) pointed at the program.
void InstallAnalyserPanel(SpineParts& parts);
// The analyser window and its task in the live display's environment, above the windows given.
ITraceWindows& InstallAnalyserWindow(ITraceWindows& below, TraceEnvironment& environment);

} // namespace ostrana
