#include "ostrana/scope_windows.h"

#include "ostrana/scope_tools.h"
#include "ostrana/trace_state.h"
#include "ostrana/trace_window.h"
#include "platform/cvi_panel.h"

namespace ostrana {

void ScopeWindows::CreatePanelTrace() { ostrana::CreatePanelTrace(); }

bool ScopeWindows::PanelOpen(int panel)
{
    return panel == kWinTrace ? FenetreOuverte(kWinTrace) != 0 : m_others.PanelOpen(panel);
}

PanelRect ScopeWindows::PanelGeometry(int panel)
{
    const int p = panel == kWinTrace ? FenetreOuverte(kWinTrace) : 0;
    if (!p)
        return m_others.PanelGeometry(panel);
    PanelRect r;
    cvi::GetPanelAttribute(p, cvi::ATTR_TOP, r.top);
    cvi::GetPanelAttribute(p, cvi::ATTR_LEFT, r.left);
    cvi::GetPanelAttribute(p, cvi::ATTR_HEIGHT, r.height);
    cvi::GetPanelAttribute(p, cvi::ATTR_WIDTH, r.width);
    return r;
}

void ScopeWindows::DiscardPanel(int panel)
{
    const int p = panel == kWinTrace ? FenetreOuverte(kWinTrace) : 0;
    if (!p) {
        m_others.DiscardPanel(panel);
        return;
    }
    cvi::DiscardPanel(p);
    // The zoom's scroll bar went with its panel.
    DataTrace.ScrollBarZoom = 0;
    if (int* fen = GetScopeWindowEnvironment().FenPrinc)
        fen[kWinTrace] = 0;
}

void ScopeWindows::SetCtrlVal(int panel, int control, int value)
{
    if (const int p = panel == kWinTrace ? FenetreOuverte(kWinTrace) : 0)
        cvi::SetCtrlVal(p, control, value);
    else
        m_others.SetCtrlVal(panel, control, value);
}

int ScopeWindows::GetCtrlVal(int panel, int control)
{
    int v = 0;
    if (const int p = panel == kWinTrace ? FenetreOuverte(kWinTrace) : 0)
        cvi::GetCtrlVal(p, control, v);
    else
        v = m_others.GetCtrlVal(panel, control);
    return v;
}

void ScopeWindows::SetCtrlText(int panel, int control, const std::string& text)
{
    if (const int p = panel == kWinTrace ? FenetreOuverte(kWinTrace) : 0)
        cvi::SetCtrlVal(p, control, text);
    else
        m_others.SetCtrlText(panel, control, text);
}

void ScopeWindows::SetCtrlVisible(int panel, int control, bool visible)
{
    if (const int p = panel == kWinTrace ? FenetreOuverte(kWinTrace) : 0)
        cvi::SetCtrlAttribute(p, control, cvi::ATTR_VISIBLE, visible ? 1 : 0);
    else
        m_others.SetCtrlVisible(panel, control, visible);
}

void ScopeWindows::TraceCourbes(int modeTrame, int previousMode, int nbPointsTrame)
{
    ostrana::TraceCourbes(modeTrame, previousMode, nbPointsTrame);
}

void ScopeWindows::PositionTrigger() { PositionTriggerImpl(); }
void ScopeWindows::AfficheRepere() { AfficheRepereImpl(); }
void ScopeWindows::ValeurCurseurs() { ValeurCurseursImpl(); }
void ScopeWindows::AffichageReference() { AffichageReferenceImpl(); }

} // namespace ostrana
