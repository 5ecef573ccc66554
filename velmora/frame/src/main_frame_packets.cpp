// The main frame's bus packet list: its dock bar, the "Bus Packet List..."
// command, the refresh after a capture, the document it shows, and what the
// waveform views ask of it.
#include <QDockWidget>

#include "main_frame.h"
#include "platform/string_table.h"
#include "packet_list_dlg.h"
#include "velmora_doc.h"
#include "view_hints.h"
#include "wave_services.h"

namespace velmora {

// The waveform views follow the list and move it only while its bar is shown.
class CPacketWaveServices : public IWaveMainServices {
public:
    explicit CPacketWaveServices(CMainFrame& frame) : m_frame(frame) {}
    bool IsPacketListFollowing() const override
    {
        return m_frame.IsPacketListVisible() && m_frame.GetPacketList()->IsSyncOn();
    }
    void PacketListSyncToPosition(double position) override
    {
        if (CPacketListDlg* list = m_frame.GetPacketList())
            list->SyncToPosition(position);
    }
    void PacketListUpdateScrollBar() override
    {
        if (CPacketListDlg* list = m_frame.GetPacketList())
            list->UpdateScrollBar();
    }

    CNavigatorDlg* GetNavigator() const override { return m_frame.GetNavigator(); }
    void ShowNavigatorBar(bool show) override { m_frame.ShowNavigator(show, false); }
    // The zoom box shows the active document's zoom after the views changed it.
    void UpdateZoomText() override
    {
        if (CFrameDocument* doc = m_frame.GetActiveDocument())
            m_frame.UpdateZoomText(doc->GetDoc().GetParam().GetZoomScale());
    }

private:
    CMainFrame& m_frame;
};

struct CMainFrame::CPacketListBar {
    QDockWidget* dock = nullptr;
    CPacketListDlg* list = nullptr;
    std::unique_ptr<CPacketWaveServices> services;
};

void CMainFrame::CPacketListBarDeleter::operator()(CPacketListBar* bar) const
{
    delete bar;
}

void CMainFrame::CreatePacketList()
{
    m_packets.reset(new CPacketListBar);
    auto* dock = new QDockWidget(this);
    dock->setObjectName("PacketListBar");
    dock->setWindowTitle(QString::fromStdString(plat::TranslateText("Bus Packet List")));
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    dock->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    auto* list = new CPacketListDlg(dock);
    dock->setWidget(list);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->hide();
    m_packets->dock = dock;
    m_packets->list = list;
    m_packets->services = std::make_unique<CPacketWaveServices>(*this);
    m_frameTarget.OnCommand(ID_BUS_PACKET_LIST, [this] { OnBusPacketList(); }, [this](plat::CCmdUI& ui) {
        ui.Enable(GetActiveDocument() != nullptr);
    });
}

CPacketListDlg* CMainFrame::GetPacketList() const
{
    return m_packets ? m_packets->list : nullptr;
}

bool CMainFrame::IsPacketListVisible() const
{
    return m_packets && m_packets->dock && m_packets->dock->isVisible();
}

IWaveMainServices* CMainFrame::WaveServices() const
{
    return m_packets ? m_packets->services.get() : nullptr;
}

void CMainFrame::SetPacketListDoc(CVelmoraDoc* doc)
{
    if (CPacketListDlg* list = GetPacketList())
        list->SetDocument(doc);
}

void CMainFrame::OnBusPacketList()
{
    CPacketListDlg* list = GetPacketList();
    CFrameDocument* active = GetActiveDocument();
    if (!list || !active)
        return;
    CVelmoraDoc& doc = active->GetDoc();
    list->SetDocument(&doc);
    list->BuildPackets();
    if (IsPacketListVisible()) {
        m_packets->dock->hide();
    } else {
        m_packets->dock->show();
        list->Refresh();
    }
    doc.UpdateAllViews(nullptr, HintDisplayChanged);
}

void CMainFrame::RefreshPacketList()
{
    CPacketListDlg* list = GetPacketList();
    if (!list || !IsPacketListVisible())
        return;
    if (list->IsSyncOn())
        list->RefreshAndSync();
    else
        list->Refresh();
}

void CMainFrame::ReleasePacketListDoc(CFrameDocument* doc)
{
    CPacketListDlg* list = GetPacketList();
    if (!list || !doc)
        return;
    if (list->GetDocument() == &doc->GetDoc()) {
        list->ClearPackets();
        list->SetDocument(nullptr);
    }
    if (GetDocumentCount() <= 1)
        m_packets->dock->hide();
}

}  // namespace velmora
