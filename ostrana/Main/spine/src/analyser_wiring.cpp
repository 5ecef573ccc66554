// The analyser control panel and window in the program.
#include "ostrana/analyser_wiring.h"

#include "ostrana/controle_analyser.h"
#include "ostrana/panels.h"
#include "ostrana/scope_wiring.h"
#include "ostrana/setup_files.h"
#include "ostrana/trace_a.h"
#include "platform/cvi_panel.h"

namespace ostrana {

int OuvrirControleAnalyser()
{
    // The menus' panels and folders are the scope menus' (installed with them).
    static const bool registered = (InstallScopeMenus(), true);
    (void)registered;
    // False keeps the FFTOuverte flag that ScopeState already holds, while the session and link
    // flags are copied afresh before the panel is created.
    BindScopeState(false);
    const int panel = CreateControleAnalyser();
    gToolbar = ToolbarAnalyser();
    // Both handles must be positive, so a failed creation leaves the main window's width as it
    // was.
    if (panel > 0 && FenPrinc[kPanelMain] > 0) {
        int width = 0;
        cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, width);
        cvi::SetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_WIDTH, width);
    }
    return panel;
}

void RafraichirControleAnalyser()
{
    // ScopeState holds copies of the link's values, so a session reopened since the last refresh
    // reaches the panel through this call.
    BindScopeState(false);
    MAJ_controleAnalyser();
}

void InstallAnalyserPanel(SpineParts& parts)
{
    parts.CreateControleAnalyser = [] { return OuvrirControleAnalyser(); };
    parts.MAJ_controleAnalyser = [] { RafraichirControleAnalyser(); };
}

ITraceWindows& InstallAnalyserWindow(ITraceWindows& below, TraceEnvironment& environment)
{
    // Built once, over the `below` of the first call; a later call returns this same object
    // whatever it passes, but still sets the refresh hook in its own environment.
    static AnalyserWindows windows(below);
    RegisterPanelTraceA();
    environment.TacheRefreshTraceA = [] { return TacheRefreshTraceA(); };
    return windows;
}

} // namespace ostrana
