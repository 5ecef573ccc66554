// The waveform view's side of the navigator: what it hands over and the
// notices it sends, and the jump the navigator sends back.
#include "navigator_dlg.h"
#include "platform/profile.h"
#include "velmora_doc.h"
#include "wave_view.h"

namespace velmora {

// Null when there is no main source or it has no navigator, so each caller tests the result before
// using it.
CNavigatorDlg* CWaveView::GetNavigator() const
{
    return m_sources.main ? m_sources.main->GetNavigator() : nullptr;
}

// Runs on opening and again on a colour change, so the navigator gets the current width and
// colours each time.
void CWaveView::SetUpNavigator()
{
    CNavigatorDlg* nav = GetNavigator();
    if (!nav)
        return;
    nav->SetWaveView(this);
    nav->SetBusProvider(m_sources.buses);
    const auto unknown = static_cast<plat::COLORREF>(
        plat::CProfile::Default()->GetInt("CustomColor", "UNKNOWLINE", static_cast<int>(plat::Rgb(51, 51, 51))));
    nav->SetViewInfo(m_nClientWidth, unknown, MakePaintParams().colours.background);
}

void CWaveView::NotifyNavigatorLayout()
{
    if (CNavigatorDlg* nav = GetNavigator())
        nav->OnNavigatorMessage(kNavLayout);
}

void CWaveView::NotifyNavigatorCentre()
{
    CNavigatorDlg* nav = GetNavigator();
    if (!nav || !m_doc)
        return;
    const double length = m_doc->GetRecordLength();
    // A centre of 250 in a record of 1000 gives 0.25; an empty record gives 0 instead of dividing
    // by zero.
    nav->SetCentreFraction(length > 0 ? m_dCenter / length : 0.0);
    nav->OnNavigatorMessage(kNavCentre);
}

void CWaveView::NotifyNavigatorRedraw()
{
    if (CNavigatorDlg* nav = GetNavigator())
        nav->OnNavigatorMessage(kNavRedraw);
    else if (m_sources.main)
        m_sources.main->NavigatorRedraw();
}

void CWaveView::NotifyNavigatorColors()
{
    CNavigatorDlg* nav = GetNavigator();
    if (!nav)
        return;
    nav->SetShowTriggerBar(m_barPanel.IsTriggerBarShown());
    // Hands over the colours before the notice below announces them.
    SetUpNavigator();
    nav->OnNavigatorMessage(kNavColours);
}

void CWaveView::OpenNavigator()
{
    CNavigatorDlg* nav = GetNavigator();
    if (!nav)
        return;
    // No null test on main is needed: GetNavigator returns non-null only through it.
    m_sources.main->ShowNavigatorBar(true);
    SetUpNavigator();
    nav->Reset();
}

void CWaveView::OnNavigatorJump(int position)
{
    // Must precede the packet list sync, which takes m_dCenter rather than the requested position.
    SetCenterPosition(position);
    if (m_sources.main && m_sources.main->IsPacketListFollowing()) {
        m_sources.main->PacketListSyncToPosition(m_dCenter);
        m_sources.main->PacketListUpdateScrollBar();
    }
}

}  // namespace velmora
