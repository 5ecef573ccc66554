// The scope mode's math editor (ostrana/Math), measurement panel (ostrana/Mesures) and XY
// window with its source panel (ostrana/Trace_XY, ostrana/SourcesXY) in the program: their
// panels registered, their places and folders in Setup, the scope menus' hooks.
#include "ostrana/controle_recorder.h"
#include "ostrana/math_fonctions.h"
#include "ostrana/menu_scope.h"
#include "ostrana/menu_scope_parts.h"
#include "ostrana/mesures.h"
#include "ostrana/panels.h"
#include "ostrana/scope_wiring.h"
#include "ostrana/setup_files.h"
#include "ostrana/sources_xy.h"
#include "ostrana/trace_xy.h"
#include "platform/ansi.h"
#include "platform/cvi_panel.h"

#include <string>

namespace ostrana {

// Runs again each time a scope or recorder panel opens, through InstallScopeWiring, and sets the
// same hooks again. The hooks read Setup, the panel table and the menus when called, so a value
// changed later is seen without a new installation.
void InstallScopeExtras()
{
    InstallMath();
    MathHooks& math = MathParts();
    math.RepFonction = [] { return plat::FieldText(Setup.RepFonction); };
    math.SetRepFonction = [](const std::string& folder) { plat::CopyToField(Setup.RepFonction, folder); };
    math.PositionFenetrePrincipale = [](int& top, int& left) {
        // Zeroed first, so the caller gets 0, 0 when there is no main window.
        top = left = 0;
        if (FenPrinc[kPanelMain] > 0) {
            cvi::GetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_TOP, top);
            cvi::GetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_LEFT, left);
        }
    };
    math.TailleMoniteur = [](int& height, int& width) { height = HautMonitor, width = LargMonitor; };
    math.InfosSourceXY = [](int axis, const std::string& info) { InfosSourceXY(axis, info); };

    InstallMesures();
    MesuresHooks& mesures = MesuresParts();
    // The place is read from and written to the same entry, Setup.Fenetres[6]; the two hooks must
    // keep the same index or the panel would reopen elsewhere.
    mesures.LirePosition = [](int& top, int& left) { top = Setup.Fenetres[6].top, left = Setup.Fenetres[6].left; };
    mesures.GarderPosition = [](int top, int left) { Setup.Fenetres[6].top = top, Setup.Fenetres[6].left = left; };
    // The measurement item exists in both the scope's and the recorder's menu bars. Each one is
    // unchecked on its own, and only when its bar and item have positive handles; the recorder's
    // panel must be open as well.
    mesures.DecocherMenus = [] {
        if (MenuScope().menuBar > 0 && MenuScope().MeasAuto > 0)
            cvi::SetMenuBarAttribute(MenuScope().menuBar, MenuScope().MeasAuto, cvi::ATTR_CHECKED, 0);
        const RecorderPanelState& recorder = RecorderState();
        if (FenPrinc[kPanelRecorder] > 0 && recorder.CtrlRMenuBar > 0 && recorder.menus.mesAuto > 0)
            cvi::SetMenuBarAttribute(recorder.CtrlRMenuBar, recorder.menus.mesAuto, cvi::ATTR_CHECKED, 0);
    };

    InstallTraceXY();
    InstallSourcesXY();
    // An address inside Setup, not a copy: whatever is written through it changes the settings
    // directly.
    TraceXYParts().FenetreXY = &Setup.Fenetres[3].top;
    TraceXYParts().NomDuScope = [] { return std::string(NomFichierScope); };

    ScopeMenuParts& menus = MenuParts();
    menus.CreatePanelMeas = [] { CreatePanelMeas(); };
    menus.ClosePanelMeas = [] { ClosePanelMeas(); };
    menus.AffichageCurseursXY = [] { AffichageCurseursXY(); };
    menus.AfficheRepereXY = [] { AfficheRepereXY(); };
}

} // namespace ostrana
