/*
 * Answers the trace display's window calls for one panel, kWinTrace, and hands panel requests it
 * does not serve to the chained m_others. The drawing calls go straight to the namespace's free
 * functions.
 */
#include "ostrana/scope_windows.h"

#include "ostrana/scope_tools.h"
#include "ostrana/trace_state.h"
#include "ostrana/trace_window.h"
#include "platform/cvi_panel.h"

namespace ostrana {

void ScopeWindows::CreatePanelTrace() { ostrana::CreatePanelTrace(); }

bool ScopeWindows::PanelOpen(int panel)
{
    // A closed kWinTrace gives false here, without asking m_others.
    return panel == kWinTrace ? FenetreOuverte(kWinTrace) != 0 : m_others.PanelOpen(panel);
}

void ScopeWindows::DiscardPanel(int panel)
{
    // p is 0 both for another panel and for a closed kWinTrace, so either case is forwarded.
    const int p = panel == kWinTrace ? FenetreOuverte(kWinTrace) : 0;
    if (!p) {
        m_others.DiscardPanel(panel);
        return;
    }
    cvi::DiscardPanel(p);
    // The zoom's scroll bar went with its panel.
    DataTrace.ScrollBarZoom = 0;
    // The table pointer may be null; otherwise its slot must not keep the discarded handle.
    if (int* fen = GetScopeWindowEnvironment().FenPrinc)
        fen[kWinTrace] = 0;
}

void ScopeWindows::TraceCourbes(int modeTrame, int previousMode, int nbPointsTrame)
{
    ostrana::TraceCourbes(modeTrame, previousMode, nbPointsTrame);
}

void ScopeWindows::PositionTrigger() { PositionTriggerImpl(); }
void ScopeWindows::AfficheRepere() { AfficheRepereImpl(); }
void ScopeWindows::ValeurCurseurs() { ValeurCurseursImpl(); }
void ScopeWindows::AffichageReference() { AffichageReferenceImpl(); }

// A result of 0 makes the ChainedTraceWindows methods, such as SetCtrlVal, pass the call to
// m_others.
int ScopeWindows::OwnPanel(int panel)
{
    return panel == kWinTrace ? FenetreOuverte(kWinTrace) : 0;
}

} // namespace ostrana
