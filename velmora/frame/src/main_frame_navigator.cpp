// The main frame's navigator: its dock bar titled "Navigator", the command that
// shows or hides it, and the document and waveform view it is handed as
// capture windows come and go.
#include <QDockWidget>
#include <QMdiArea>

#include "cool_bar.h"
#include "frame_strings.h"
#include "main_frame.h"
#include "frame_document.h"
#include "navigator_dlg.h"
#include "platform/string_table.h"
#include "velmora_doc.h"
#include "wave_view.h"

namespace velmora {

struct CMainFrame::CNavigatorBar {
    QDockWidget* dock = nullptr;
    CNavigatorDlg* nav = nullptr;
};

void CMainFrame::CNavigatorBarDeleter::operator()(CNavigatorBar* bar) const
{
    delete bar;
}

void CMainFrame::CreateNavigator()
{
    m_navigator.reset(new CNavigatorBar);
    auto* dock = new CCoolBar(this);
    dock->setObjectName("NavigatorBar");
    dock->Create(QString::fromStdString(plat::LoadString(kIdsNavigatorBarTitle)), this, QSize(48, 48), true, 123);
    auto* nav = new CNavigatorDlg(dock);
    dock->SetPanel(nav);
    addDockWidget(Qt::BottomDockWidgetArea, dock, Qt::Vertical);  // the whole width, bars one above another
    m_navigator->dock = dock;
    m_navigator->nav = nav;
    // Available with a child window, also during a run; the bar's state shows in the bar itself.
    m_frameTarget.OnCommand(ID_NAVIGATOR, [this] { OnNavigator(); },
                            [this](plat::CCmdUI& ui) { ui.Enable(HasActiveChild()); });
}

CCoolBar* CMainFrame::NavigatorDockBar() const
{
    return m_navigator ? static_cast<CCoolBar*>(m_navigator->dock) : nullptr;
}

CNavigatorDlg* CMainFrame::GetNavigator() const
{
    return m_navigator ? m_navigator->nav : nullptr;
}

bool CMainFrame::IsNavigatorVisible() const
{
    return m_navigator && m_navigator->dock && m_navigator->dock->isVisible();
}

void CMainFrame::ShowNavigator(bool show, bool reset)
{
    if (!m_navigator)
        return;
    if (reset) {
        m_navigator->nav->Suspend();
        m_navigator->nav->OnNavigatorMessage(kNavReset);
    }
    m_navigator->dock->setVisible(show);
}

void CMainFrame::OnNavigator()
{
    CNavigatorDlg* nav = GetNavigator();
    if (!nav || !HasActiveChild())
        return;
    CFrameDocument* active = GetActiveDocument();
    CVelmoraDoc* doc = active ? &active->GetDoc() : nullptr;
    AttachNavigator(doc);
    ShowNavigator(!IsNavigatorVisible(), false);
    if (doc)
        for (CDocView* view : doc->GetViews())
            if (auto* wave = dynamic_cast<CWaveView*>(view))
                wave->SetUpNavigator();
    nav->Reset();
    nav->update();
}

void CMainFrame::AttachNavigator(CVelmoraDoc* doc)
{
    if (CNavigatorDlg* nav = GetNavigator()) {
        nav->SetDocument(doc);
        nav->Reset();
    }
}

bool CMainFrame::HasNavigator() const
{
    return GetNavigator() != nullptr;
}

void CMainFrame::NavigatorSetDocument(CVelmoraDoc* doc)
{
    CNavigatorDlg* nav = GetNavigator();
    if (!nav)
        return;
    // Null: the window of the shown document closes, and the strip forgets it.
    if (!doc)
        nav->ForgetDocument(nullptr);
    else
        AttachNavigator(doc);
}

void CMainFrame::NavigatorSetWaveView(CWaveView* view)
{
    if (view && GetNavigator() && GetNavigator()->GetDocument() == view->GetDocument())
        view->SetUpNavigator();
}

void CMainFrame::NavigatorRedraw()
{
    if (CNavigatorDlg* nav = GetNavigator())
        nav->OnNavigatorMessage(kNavFocus);
}

void CMainFrame::ReleaseNavigatorDoc(CFrameDocument* doc)
{
    CNavigatorDlg* nav = GetNavigator();
    if (!nav || !doc)
        return;
    if (nav->GetDocument() == &doc->GetDoc())
        nav->ForgetDocument(&doc->GetDoc());
    if (GetDocumentCount() <= 1)
        ShowNavigator(false, true);
}

}  // namespace velmora
