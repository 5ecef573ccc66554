// The program's scope control panel: panel 7 of ostrana/controleScope for modes 0 and 16,
// its state read from the program's link, panel table and settings, and the advanced
// trigger behind its button.
#pragma once
#include "ostrana/startup.h"
#include "ostrana/trace_window.h"

#include <string>

namespace ostrana {

// Copies the link, the panel table, the folders and the settings into the panel's state;
// withWindowFlags also takes the FFT window's saved flag (at a rebuild).
void BindScopeState(bool withWindowFlags);
// The scope menus on the program's settings, folders, mode switch and panels (the other
// modes' menus reach the same).
void InstallScopeMenus();
// The scope panel's registration with the advanced trigger, the menus and the extras, once:
// the recorder panel, whose columns and menus are the scope's, needs them as well when the
// program starts in recorder mode.
void InstallScopeWiring();
// Registers the panel and the advanced trigger (once), binds the state, builds panel 7.
int OuvrirControleScope();
// The panel's refresh, with the state bound again; the FFT flag goes back to the settings.
void RafraichirControleScope();
// The scope window's s/div read-out of a time-base index ("2.00ms/div"), from the scope
// panel's scale table and formatter.
std::string TexteBaseDeTemps(int index);
// The scope window's hooks the scope panel fills.
void BindScopeWindowHooks(ScopeWindowEnvironment& environment);
// The FFT window (panel 34) in the program: registered, placed from the settings, its open
// flag read by the command layer. The live display's chain holds it below the scope window.
void InstallFftWindow();
// The math editor, the measurement panel and the XY window with its source panel:
// registered, placed from the settings, reached from the scope panel and menus.
void InstallScopeExtras();
// The scope zoom window (panels 40 and 15) in the program: registered with the scope
// panel's Capture, placed from the settings (fifth and sixth windows).
void InstallZoomS();
// The members of the spine's parts that show the scope panel and close its zoom window.
void InstallScopePanel(SpineParts& parts);

} // namespace ostrana
