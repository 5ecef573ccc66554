// The main frame's bus packet list: its dock bar, the "Bus Packet List..."
// command, the refresh after a capture, the document it shows, and what the
// waveform views ask of it.
#include <QDockWidget>

#include "cool_bar.h"
#include "dock_panels.h"
#include "frame_contrast.h"
#include "frame_search_windows.h"
#include "frame_strings.h"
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

    // The memory analyzer and the statistics panel follow the view's bars.
    bool IsMemoryAnalyzerVisible() const override { return m_frame.IsMemoryAnalyzerVisible(); }
    void MemoryAnalyzerValidateTrackedBar() override
    {
        if (IMemoryAnalyzerPanel* memory = m_frame.GetMemoryAnalyzer())
            memory->ValidateTrackedBar();
    }
    bool MemoryAnalyzerIsTrackedBar(int bar) const override
    {
        IMemoryAnalyzerPanel* memory = m_frame.GetMemoryAnalyzer();
        return memory && memory->IsTrackedBar(bar);
    }
    void MemoryAnalyzerGoToPosition(double position) override
    {
        if (IMemoryAnalyzerPanel* memory = m_frame.GetMemoryAnalyzer())
            memory->GoToPosition(position);
    }
    void UpdateStatistics(CVelmoraDoc* doc) override { m_frame.UpdateStatistics(doc); }
    // The data contrast: the window or the header module follows the bars and steps.
    void ResetContrast(bool) override
    {
        if (CFrameContrast* c = m_frame.FindContrast())
            c->ResetContrast();
    }
    void RefreshHeaderModule(bool full) override
    {
        if (CFrameContrast* c = m_frame.FindContrast())
            c->RefreshHeaderModule(full);
    }
    void NotifyBarsMoved(CVelmoraDoc* doc) override
    {
        if (CFrameContrast* c = m_frame.FindContrast())
            c->OnBarMoved(doc);
    }
    bool CanStepDifference() const override
    {
        const CFrameContrast* c = m_frame.FindContrast();
        return c && c->CanStepDifference();
    }
    void StepDifference(bool next) override
    {
        if (CFrameContrast* c = m_frame.FindContrast())
            c->StepDifference(next);
    }
    // Find and Find Pulse Width of a waveform view.
    std::unique_ptr<IWaveSearchWindow> CreateSearchWindow(CVelmoraDoc* doc, CWaveView* view, int kind) override
    {
        return MakeWaveSearchWindow(doc, view, kind);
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
    auto* dock = new CCoolBar(this);
    dock->setObjectName("PacketListBar");
    dock->Create(QString::fromStdString(plat::LoadString(kIdsPacketListBarTitle)), this, QSize(800, 200), true, 123);
    auto* list = new CPacketListDlg(dock);
    dock->SetPanel(list);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->hide();
    m_packets->dock = dock;
    m_packets->list = list;
    m_packets->services = std::make_unique<CPacketWaveServices>(*this);
    m_frameTarget.OnCommand(ID_BUS_PACKET_LIST, [this] { OnBusPacketList(); }, [this](plat::CCmdUI& ui) {
        const CFrameDocument* doc = GetActiveDocument();
        ui.Enable(HasActiveChild() && !(doc && doc->IsRunning()));
        ui.SetCheck(IsPacketListVisible());
    });
}

CCoolBar* CMainFrame::PacketListDockBar() const
{
    return m_packets ? static_cast<CCoolBar*>(m_packets->dock) : nullptr;
}

bool CMainFrame::ShowPacketList(bool show)
{
    if (!m_packets || !m_packets->dock)
        return true;
    m_packets->dock->setVisible(show);
    if (IsPacketListVisible())
        m_packets->list->Refresh();
    return true;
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
    SetPacketListDoc(&doc);
    list->BuildPackets();
    ShowPacketList(!IsPacketListVisible());
    doc.UpdateAllViews(nullptr, HintDisplayChanged);
}

void CMainFrame::RefreshPacketList()
{
    CPacketListDlg* list = GetPacketList();
    if (!list || !IsPacketListVisible())
        return;
    if (list->IsSyncOn())
        list->RefreshAndSync();  // in step with the waveform's position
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
