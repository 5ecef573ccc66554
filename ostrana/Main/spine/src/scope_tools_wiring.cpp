/*
 * Joins the scope window and the scope control panel by giving each the other's functions as
 * callbacks. The window's environment receives unit formatting, cursor detection, the panel
 * refresh and a channel's scale from ScopeState. The panel's parts receive the window's redraw,
 * cursor and zoom actions, which find the window when they are called.
 */
#include "ostrana/scope_tools_wiring.h"

#include "ostrana/controle_scope.h"
#include "ostrana/scope_tools.h"
#include "ostrana/scope_wiring.h"
#include "ostrana/trace.h"
#include "platform/cvi_panel.h"

#include <cstring>
#include <string>

namespace ostrana {

void BindScopeTools(ScopeWindowEnvironment& environment)
{
    environment.FormatUnite = [](double value, const std::string& unit) { return Format_unite(value, unit); };
    environment.DetectionCurseurs = [] { return DetectionCurseurs(); };
    environment.MAJ_controleScope = [] { RafraichirControleScope(); };
    environment.Echelle = [](int channel) {
        const ScopePanelState& st = ScopeState();
        // The mask keeps the index within 0 to 3: channel 5, for example, reads entry 1.
        const EchelleVoie& e = st.dataTrace[channel & 3];
        EchelleCanal c;
        c.IndexBaseTemps = e.IndexBaseTemps;
        c.CoefSonde = e.CoefSonde;
        c.IndexSensibilite = e.IndexSensibilite;
        // strnlen bounds the copy when the unit fills its field without a terminator.
        c.Unite.assign(e.Unite, strnlen(e.Unite, sizeof e.Unite));
        c.sensibFct = st.sensibFct[channel & 3];
        return c;
    };
    ScopePanelParts& parts = ScopeParts();
    parts.AffichageZoomOff = [] { AffichageZoomOff(); };
    parts.MajPanelTrace = [] { MajPanelTrace(); };
    parts.AffichageCurseurs = [] { AffichageCurseurs(); };
    parts.ValeurCurseurs = [] { ValeurCurseurs(); };
    parts.PositionsCurseurs = [](double& x1, double& x2) { PositionsCurseurs(x1, x2); };
    parts.RazTableauPtRef = [](int channel) { RazTableauPtRef(channel); };
    // The window's zoom button (forced entry for the fastest time bases) or its zoom off.
    parts.ZoomTrace = [](bool zoomOff) {
        const int p = FenetreOuverte(kWinTrace);
        ControleTrace(p, zoomOff ? kTraceZoomOff : kTraceZoom, cvi::EVENT_COMMIT, nullptr, zoomOff ? 0 : 1, 0);
    };
    parts.DimZoomTrace = [](bool dimmed) {
        // FenetreOuverte gives 0 for a closed window, and the dimming is then skipped.
        if (const int p = FenetreOuverte(kWinTrace))
            cvi::SetCtrlAttribute(p, kTraceZoom, cvi::ATTR_DIMMED, dimmed ? 1 : 0);
    };
}

} // namespace ostrana
