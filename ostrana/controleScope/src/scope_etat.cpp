// The state and the neighbours of the scope panel.
#include "ostrana/controle_scope.h"

#include "platform/cvi_popup.h"

#include <QProcess>
#include <QString>

namespace ostrana {

namespace {
// Single storage behind ScopeState() and ScopeParts(). Both accessors hand out references to these
// objects, and the resets assign into them in place, so a reference taken earlier stays valid and
// sees the reset values.
ScopePanelState g_state;
ScopePanelParts g_parts;
} // namespace

std::function<void(int panel, int control)> g_apresCallback;

ScopePanelState& ScopeState() { return g_state; }
void ResetScopeState()
{
    // Static because FenPrinc keeps pointing at it after the call. The 50 handles are zeroed one
    // by one, since assigning a fresh state below does not touch the array behind the pointer.
    static int ownFenPrinc[50];
    for (int& h : ownFenPrinc)
        h = 0;
    g_state = ScopePanelState{};
    // Has to come after the assignment above, which overwrites the pointer along with every other
    // field.
    g_state.FenPrinc = ownFenPrinc;
}

ScopePanelParts& ScopeParts() { return g_parts; }

void ResetScopeParts()
{
    // Each hook gets a callable that does nothing or returns a neutral result, because calling an
    // empty std::function throws. The set is built locally and moved in as a whole at the end.
    ScopePanelParts p;
    auto none = [] {};
    p.AfficheTraceFFT = p.AfficheTraceXY = [] { return false; };
    p.CreatePanelTraceFFT = p.ClosePanelTraceFFT = p.CloseTraceXY = none;
    p.AffichageZoomOff = p.AffichageZoomOffFFT = p.MajPanelTrace = p.MajPanelTraceFFT = none;
    p.AffichageCurseurs = p.AffichageCurseursFFT = p.ValeurCurseurs = p.ValeurCurseursFFT = none;
    p.ValeurCurseursXY = p.AfficheRepereFFT = none;
    p.ZoomTrace = [](bool) {};
    p.DimZoomTrace = [](bool) {};
    p.RazTableauPtRef = [](int) {};
    p.TexteAutoRange = [](const std::string&, bool) {};
    p.TexteCouplageTrig = [](const std::string&) {};
    p.CouleurTrig = [](int) {};
    p.InfosVoieTrace = [](int, const std::string&, bool) {};
    p.EditeurMath = [](int) {};
    p.ActiverFonction = [](int, int, const std::string&) {};
    p.EchelleMath = [](int, const std::string&, EchelleFonction&) { return false; };
    p.ParamTrigger = p.SourcesXY = p.MesureCurseurs = p.AstuceClavier = none;
    p.TitreMesures = [](int) {};
    p.LectureSignauxZoom = [] { return 0; };
    p.OuvrirZoomS = none;
    p.AfficherMessage = [](const std::string&, const std::string&) {};
    p.EffacerMessage = none;
    p.MajMenuScope = none;
    p.CocheReference = [](int, int) {};
    p.MenuReference = [](int) {};
    p.ItemMenu = [](const std::string&) { return 0; };
    p.LancerProgramme = [](const std::string& path) {
        // Runs detached with no arguments, so the program outlives this process; the path is
        // decoded from the local 8-bit encoding.
        QProcess::startDetached(QString::fromLocal8Bit(path.c_str()), {});
    };
    // Writes both outputs, so the caller reads defined positions.
    p.PositionsCurseurs = [](double& x1, double& x2) { x1 = 0, x2 = 0; };
    p.Message = [](const std::string& t, const std::string& m) { cvi::MessagePopup(t, m); };
    g_parts = std::move(p);
}

namespace {
// The stand-ins are in place from the start.
const bool g_partsReady = (ResetScopeParts(), ResetScopeState(), true);
} // namespace

} // namespace ostrana
