// The main frame's statistics panel and memory analyzer: their docking bars,
// the "Statistics Window..." and "Memory Analyzer ..." commands with their
// update rules, the documents they are handed and their refresh after a capture.
#include <QMdiArea>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include "cool_bar.h"
#include "dock_panels.h"
#include "frame_strings.h"
#include "main_frame.h"

#include <algorithm>
#include "memory_analyzer_dlg.h"
#include "model_options.h"
#include "platform/string_table.h"
#include "platform/ui_call.h"
#include "statistics_dlg.h"
#include "toolbar_edits.h"
#include "velmora_doc.h"
#include "view_hints.h"

namespace velmora {

namespace {

// Default sizes of the two bars.
constexpr QSize kStatisticsBarSize{400, 200};
constexpr QSize kMemoryAnalyzerBarSize{400, 290};
// Passed to CCoolBar::Create; the navigator and packet list bars pass 123 as well, so this number
// alone doesn't tell the bars apart.
constexpr int kStatisticsBarId = 123;
constexpr int kMemoryAnalyzerBarId = 456;
// Model option that allows the statistics window.
constexpr int kStatisticsOption = 12;

}  // namespace

// What the panels ask of the frame.
class CFramePanelHost : public IDockPanelHost {
public:
    // Keeps a reference, so the frame must outlive the host; CPanelBars owns the host and belongs
    // to the frame.
    explicit CFramePanelHost(CMainFrame& frame) : m_frame(frame) {}
    void ShowMemoryAnalyzer(bool show) override { m_frame.ShowMemoryAnalyzer(show); }

private:
    CMainFrame& m_frame;
};

// Shared by both panels and made by whichever create step runs first. The bars are raw pointers to
// widgets created under the frame; deleting this struct frees just the host.
struct CMainFrame::CPanelBars {
    CCoolBar* statBar = nullptr;
    IStatisticsPanel* stats = nullptr;
    CCoolBar* memBar = nullptr;
    IMemoryAnalyzerPanel* memory = nullptr;
    std::unique_ptr<CFramePanelHost> host;
};

// Defined where CPanelBars is complete, since delete on an incomplete type would not run its
// destructor.
void CMainFrame::CPanelBarsDeleter::operator()(CPanelBars* bars) const
{
    delete bars;
}

bool CMainFrame::HasActiveChild() const
{
    // currentSubWindow() still names the window when the application is in the background, where
    // activeSubWindow() may be null.
    return m_mdi && m_mdi->currentSubWindow() != nullptr;
}

CCoolBar* CMainFrame::GetDockBar(int which) const
{
    // Unknown numbers and bars not yet created both give null, so callers must test the result.
    switch (which) {
    case kStatisticsBar:
        return m_panels ? m_panels->statBar : nullptr;
    case kPacketListBar:
        return PacketListDockBar();
    case kMemoryAnalyzerBar:
        return m_panels ? m_panels->memBar : nullptr;
    case kNavigatorBar:
        return NavigatorDockBar();
    default:
        return nullptr;
    }
}

// ---- statistics ----

void CMainFrame::CreateStatistics()
{
    if (!m_panels) {
        m_panels.reset(new CPanelBars);
        m_panels->host = std::make_unique<CFramePanelHost>(*this);
    }
    auto* bar = new CCoolBar(this);
    bar->setObjectName("StatisticsBar");
    bar->Create(QString::fromStdString(plat::LoadString(kIdsStatisticsBarTitle)), this, kStatisticsBarSize, true,
                kStatisticsBarId);
    // The setup may supply its own panel; without a factory, or when it returns null, the built-in
    // dialog stands in.
    IStatisticsPanel* panel = m_setup.makeStatisticsPanel ? m_setup.makeStatisticsPanel(bar) : nullptr;
    if (!panel)
        panel = new CStatisticsDlg(bar);
    panel->Widget()->setMinimumHeight(std::max(panel->Widget()->minimumHeight(), kUsablePanelHeight));
    bar->SetPanel(panel->Widget());
    addDockWidget(Qt::BottomDockWidgetArea, bar, Qt::Vertical);  // the whole width, bars one above another
    bar->hide();
    m_panels->statBar = bar;
    m_panels->stats = panel;
    m_frameTarget.OnCommand(ID_STATISTICS_WINDOW, [this] { OnStatisticsWindow(); }, [this](plat::CCmdUI& ui) {
        // The check mark always tells whether the bar is shown.
        ui.SetCheck(IsStatisticsVisible());
        const CModelOptions* options = LoadedModelOptions();
        const CFrameDocument* doc = GetActiveDocument();
        // An option value of 0 greys the command, but having no loaded options doesn't; a missing
        // document counts as not running.
        ui.Enable(HasActiveChild() && !(options && options->GetOption(kStatisticsOption) == 0) &&
                  !(doc && doc->IsRunning()));
    });
}

IStatisticsPanel* CMainFrame::GetStatistics() const
{
    return m_panels ? m_panels->stats : nullptr;
}

bool CMainFrame::IsStatisticsVisible() const
{
    return m_panels && m_panels->statBar && m_panels->statBar->isVisible();
}

bool CMainFrame::ShowStatistics(bool show)
{
    if (m_panels && m_panels->statBar)
        m_panels->statBar->setVisible(show);
    return true;
}

// False means no active document or no panel, or is the panel's own answer to SetDocument.
bool CMainFrame::AttachStatistics()
{
    CFrameDocument* active = GetActiveDocument();
    IStatisticsPanel* stats = GetStatistics();
    if (!active || !stats)
        return false;
    return stats->SetDocument(&active->GetDoc());
}

// Ignores null, so the panel keeps its document; SetMemoryAnalyzerDoc in contrast passes null on.
void CMainFrame::AttachStatisticsDoc(CVelmoraDoc* doc)
{
    if (IStatisticsPanel* stats = GetStatistics(); stats && doc)
        stats->SetDocument(doc);
}

void CMainFrame::UpdateStatistics(CVelmoraDoc* doc)
{
    // The capture thread's refresh runs on the UI thread and waits for it, so it never
    // overlaps a refresh the user started there.
    if (!plat::UiCall::IsUiThread()) {
        plat::UiCall::Send([this, doc] { UpdateStatistics(doc); });
        return;
    }
    IStatisticsPanel* stats = GetStatistics();
    if (!stats || !IsStatisticsVisible())
        return;
    // The document goes in first, because the columns, rows and figures that follow are rebuilt
    // for it.
    stats->SetDocument(doc);
    stats->BuildColumns();
    stats->FillChannelRows();
    stats->Recalculate();
}

// Spares the rebuild when the panel already shows this document. The result is true whether or not
// anything was updated.
bool CMainFrame::UpdateStatisticsIfOtherDoc(CVelmoraDoc* doc)
{
    IStatisticsPanel* stats = GetStatistics();
    if (stats && IsStatisticsVisible() && stats->GetDocument() != doc)
        UpdateStatistics(doc);
    return true;
}

void CMainFrame::OnStatisticsWindow()
{
    IStatisticsPanel* stats = GetStatistics();
    if (!stats || !HasActiveChild())
        return;
    CFrameDocument* active = GetActiveDocument();
    // Its result isn't used: for a child window without a document the panel keeps the former
    // document and is rebuilt from that.
    AttachStatistics();
    // The panel is rebuilt also when the command hides it.
    stats->BuildColumns();
    stats->FillChannelRows();
    stats->Recalculate();
    ShowStatistics(!IsStatisticsVisible());
    if (active)
        active->GetDoc().UpdateAllViews(nullptr, HintDisplayChanged);
}

// ---- memory analyzer ----

void CMainFrame::CreateMemoryAnalyzer()
{
    // The host must exist before the factory call below, which dereferences it.
    if (!m_panels) {
        m_panels.reset(new CPanelBars);
        m_panels->host = std::make_unique<CFramePanelHost>(*this);
    }
    auto* bar = new CCoolBar(this);
    bar->setObjectName("MemoryAnalyzerBar");
    bar->Create(QString::fromStdString(plat::LoadString(kIdsMemoryAnalyzerBarTitle)), this, kMemoryAnalyzerBarSize,
                true, kMemoryAnalyzerBarId);
    // Unlike the statistics factory, this one also gets the host, through which the panel can show
    // or hide its own bar.
    IMemoryAnalyzerPanel* panel =
        m_setup.makeMemoryAnalyzerPanel ? m_setup.makeMemoryAnalyzerPanel(bar, *m_panels->host) : nullptr;
    if (!panel)
        panel = new CMemoryAnalyzerDlg(bar, m_panels->host.get());
    panel->Widget()->setMinimumHeight(std::max(panel->Widget()->minimumHeight(), kUsablePanelHeight));
    bar->SetPanel(panel->Widget());
    addDockWidget(Qt::BottomDockWidgetArea, bar, Qt::Vertical);  // the whole width, bars one above another
    bar->hide();
    m_panels->memBar = bar;
    m_panels->memory = panel;
    m_frameTarget.OnCommand(ID_MEMORY_ANALYZER, [this] { OnMemoryAnalyzer(); }, [this](plat::CCmdUI& ui) {
        ui.SetCheck(IsMemoryAnalyzerVisible());
        if (!HasActiveChild()) {
            ui.Enable(false);
            return;
        }
        const CFrameDocument* doc = GetActiveDocument();
        if (doc)  // a window without a document leaves the state as it was
            ui.Enable(!doc->IsRunning());
    });
}

IMemoryAnalyzerPanel* CMainFrame::GetMemoryAnalyzer() const
{
    return m_panels ? m_panels->memory : nullptr;
}

bool CMainFrame::IsMemoryAnalyzerVisible() const
{
    return m_panels && m_panels->memBar && m_panels->memBar->isVisible();
}

// The refresh comes after the bar is shown and only if it is really visible; a bar in a hidden
// frame isn't, whatever show says.
bool CMainFrame::ShowMemoryAnalyzer(bool show)
{
    if (!m_panels || !m_panels->memBar)
        return true;
    m_panels->memBar->setVisible(show);
    if (IsMemoryAnalyzerVisible())
        m_panels->memory->Refresh();
    return true;
}

void CMainFrame::SetMemoryAnalyzerDoc(CVelmoraDoc* doc)
{
    if (IMemoryAnalyzerPanel* memory = GetMemoryAnalyzer())
        memory->SetDocument(doc);
}

void CMainFrame::OnMemoryAnalyzer()
{
    IMemoryAnalyzerPanel* memory = GetMemoryAnalyzer();
    if (!memory || !HasActiveChild())
        return;
    // Work is needed just for opening. With the bar hidden, the active document (or null) goes in,
    // its buses are collected and the groups built, then the toggle shows the bar; with the bar
    // visible, the toggle alone hides it.
    if (!IsMemoryAnalyzerVisible()) {
        CFrameDocument* active = GetActiveDocument();
        memory->SetDocument(active ? &active->GetDoc() : nullptr);
        if (!memory->CollectBuses())
            return;  // nothing to analyse: the bar stays hidden
        memory->BuildGroups();
    }
    ShowMemoryAnalyzer(!IsMemoryAnalyzerVisible());
}

void CMainFrame::RefreshMemoryAnalyzer()
{
    if (IMemoryAnalyzerPanel* memory = GetMemoryAnalyzer(); memory && IsMemoryAnalyzerVisible())
        memory->RefreshAfterCapture();
}

// Folds a burst of marks into one queued refresh. Of three calls made before the event loop gets
// to run, the first finds false, sets true and queues the lambda; the other two find true and
// return.
void CMainFrame::MarkRowsRefresh()
{
    if (m_rowsRefreshMark.exchange(true))
        return;  // a refresh is already on its way
    QPointer<CMainFrame> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            // Cleared before the work, so a mark set while the panels refresh queues another pass
            // instead of being lost.
            self->m_rowsRefreshMark = false;
            CFrameDocument* active = self->GetActiveDocument();
            if (active)
                self->UpdateStatistics(&active->GetDoc());
            self->RefreshMemoryAnalyzer();
        },
        Qt::QueuedConnection);
}

// ---- a document goes ----

void CMainFrame::ReleasePanelDocs(CFrameDocument* doc)
{
    // Both panels must have been created once m_panels exists, since neither pointer is tested
    // below.
    if (!m_panels || !doc)
        return;
    CVelmoraDoc* gone = &doc->GetDoc();
    m_panels->stats->ForgetDocument(gone);
    m_panels->memory->ForgetDocument(gone);
    // One document or none counted hides both bars; with two, they stay as they are though this
    // document is forgotten.
    if (GetDocumentCount() <= 1) {
        ShowMemoryAnalyzer(false);
        ShowStatistics(false);
    }
}

}  // namespace velmora
