// The main frame's bus packet list: its dock bar, the "Bus Packet List..."
// command, the refresh after a capture, the document it shows, and what the
// waveform views ask of it.
#include <QDockWidget>

#include <algorithm>

#include "cool_bar.h"
#include "dock_panels.h"
#include "frame_strings.h"
#include "frame_wave_services.h"
#include "main_frame.h"
#include "platform/string_table.h"
#include "packet_list_dlg.h"
#include "velmora_doc.h"
#include "view_hints.h"

namespace velmora {

// Puts the bus packet list in a bottom dock and keeps it on the document the frame hands it. The
// menu command attaches the active document, builds the packets and toggles the dock, while a
// refresh after a capture acts just on a visible list. One heap struct holds the dock, the list
// and the services object that answers the waveform windows, so the accessors return null until
// the create step has run. Before a document goes, it must be released here, or the list would
// keep a pointer to it.
struct CMainFrame::CPacketListBar {
    QDockWidget* dock = nullptr;
    CPacketListDlg* list = nullptr;
    // What the waveform windows ask of the frame (one for every window).
    std::unique_ptr<CFrameWaveServices> services;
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
    // Raises the minimum height to kUsablePanelHeight when the list asks for less; a larger
    // minimum of its own stays.
    list->setMinimumHeight(std::max(list->minimumHeight(), kUsablePanelHeight));
    dock->SetPanel(list);
    addDockWidget(Qt::BottomDockWidgetArea, dock, Qt::Vertical);  // the whole width, bars one above another
    dock->hide();
    m_packets->dock = dock;
    m_packets->list = list;
    m_packets->services = std::make_unique<CFrameWaveServices>(*this);
    m_frameTarget.OnCommand(ID_BUS_PACKET_LIST, [this] { OnBusPacketList(); }, [this](plat::CCmdUI& ui) {
        const CFrameDocument* doc = GetActiveDocument();
        // A child window without a document still enables the command; a running document greys
        // it.
        ui.Enable(HasActiveChild() && !(doc && doc->IsRunning()));
        ui.SetCheck(IsPacketListVisible());
    });
}

CCoolBar* CMainFrame::PacketListDockBar() const
{
    return m_packets ? static_cast<CCoolBar*>(m_packets->dock) : nullptr;
}

// Asks for visibility again after setVisible(), because a dock inside a hidden frame stays
// invisible even when show is true; the list is then left alone.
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

IListMemoryAnalyzer* CMainFrame::ListMemoryAnalyzer() const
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
    // Built before the toggle, so a bar that opens already has its packets; the build runs also
    // when the command hides the bar.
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
    // Another document's packets stay. For this one the packets go before the pointer, while the
    // document still exists.
    if (list->GetDocument() == &doc->GetDoc()) {
        list->ClearPackets();
        list->SetDocument(nullptr);
    }
    if (GetDocumentCount() <= 1)
        m_packets->dock->hide();
}

}  // namespace velmora
