// The main frame's data contrast: "Data Contrast..." with the built-in window or
// the header module, the module bound beside the program at creation and
// released at the end, and what the documents and the capture thread ask of it.
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "frame_contrast.h"
#include "frame_document.h"
#include "main_frame.h"
#include "wave_services.h"
#include "platform/string_table.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

// Connects the frame to its data contrast. CreateContrast builds one part that holds the callbacks
// through which the contrast acts on the frame, the contrast itself and the built-in dialog, then
// installs the hooks and the menu command. That command offers the job to the module first and
// falls back to the dialog, which is made on first use. The remaining methods forward to the
// contrast or its engine, and those called from outside give a default or do nothing while the
// part does not exist.
constexpr unsigned ID_DATA_CONTRAST = 33158;

}  // namespace

// What the contrast asks of this frame.
class CFrameContrastOps : public IFrameContrastOps {
public:
    explicit CFrameContrastOps(CMainFrame& f) : m_f(f) {}
    std::string GetDocTitle(const CVelmoraDoc& doc) const override { return m_f.GetDocumentTitle(doc); }
    bool IsSingleRunPending() const override { return m_f.IsRunPending(); }
    void SetSingleRunPending() override { m_f.SetPendingSingleRun(true); }
    void PostShowLoading(int show, int modal) override { m_f.PostShowLoading(show, modal); }
    void PostEndLoading() override { m_f.PostEndLoading(); }
    void TileHorizontally() override { m_f.ArrangeChildWindows(MdiArrangement::TileHorizontal); }
    bool NotifyFrameRunState(int state) override
    {
        m_f.NotifyRunState(state);
        return true;
    }
    // Offsets 1 and 2 pass through unchanged; any other offset, 0 included, is reported as 3.
    int GetLanguage() const override
    {
        const int offset = plat::StringTable::Instance().GetLanguage();
        return offset == 1 || offset == 2 ? offset : 3;
    }
    // A minimized window is restored before it is activated; a document without a waveform window
    // is ignored.
    void BringForward(CVelmoraDoc& doc) override
    {
        CWaveSplitFrame* window = WindowOf(&doc);
        if (!window)
            return;
        if (window->isMinimized())
            window->showNormal();
        m_f.GetMdiArea()->setActiveSubWindow(window);
    }
    void SaveInProjectFolder(CVelmoraDoc& doc) override { doc.SaveInProjectFolder(); }
    // Leaves the contrast document and the basic document on view, one above the other, by
    // minimizing every other sub-window before tiling. WindowOf gives null for a missing basic
    // document, and null matches no listed window, so then just the contrast window is spared.
    void TileForContrast(CVelmoraDoc& contrast) override
    {
        QMdiArea* area = m_f.GetMdiArea();
        QMdiSubWindow* before = area->activeSubWindow();
        CWaveSplitFrame* contrastWindow = WindowOf(&contrast);
        CWaveSplitFrame* basicWindow = WindowOf(m_f.Contrast().DocList().GetBasicDoc());
        for (QMdiSubWindow* w : area->subWindowList()) {
            const bool compared = w == contrastWindow || w == basicWindow;
            if (!compared)
                w->showMinimized();
        }
        if (contrastWindow)
            area->setActiveSubWindow(contrastWindow);
        m_f.ArrangeChildWindows(MdiArrangement::TileHorizontal);
        // The steps above change the active window, so the one noted at the start is put back
        // last.
        if (before)
            area->setActiveSubWindow(before);
    }

private:
    // Finds the window by its active document. Sub-windows of another class fail the cast and are
    // passed over.
    CWaveSplitFrame* WindowOf(const CVelmoraDoc* doc) const
    {
        if (!doc)
            return nullptr;
        for (QMdiSubWindow* w : m_f.GetMdiArea()->subWindowList())
            if (auto* wave = dynamic_cast<CWaveSplitFrame*>(w); wave && wave->GetActiveDocument() == doc)
                return wave;
        return nullptr;
    }
    CMainFrame& m_f;
};

// The contrast is constructed from ops, so ops must stay declared before it; destruction in
// reverse order also ends the contrast first. The QPointer turns null by itself if the dialog is
// deleted elsewhere.
struct CMainFrame::CContrastPart {
    explicit CContrastPart(CMainFrame& f) : ops(f), contrast(ops) {}
    CFrameContrastOps ops;
    CFrameContrast contrast;
    QPointer<CDataContrastDlg> dialog;
};

void CMainFrame::CContrastPartDeleter::operator()(CContrastPart* part) const
{
    delete part;
}

void CMainFrame::CreateContrast()
{
    m_contrast.reset(new CContrastPart(*this));
    CFrameContrast& c = m_contrast->contrast;
    // A missing or broken library leaves the frame with the built-in window, silently.
    c.LoadHeaderModule(QCoreApplication::applicationDirPath().toStdString(), m_contrast->ops.GetLanguage());
    // The hooks capture the frame, not the part, and test m_contrast at each call, so they answer
    // false or do nothing once the part is gone.
    FrameContrastHooks hooks;
    hooks.moduleContrastActive = [this] { return m_contrast && Contrast().HasModule() && Contrast().Setup().active; };
    hooks.moduleRunState = [this](bool done) {
        if (m_contrast)
            Contrast().PostModuleRunState(done);
    };
    hooks.dialogContrastActive = [this] { return m_contrast && m_contrast->dialog && Contrast().DocList().IsContrastActive(); };
    hooks.enableDialogControls = [this](bool on) {
        if (m_contrast && m_contrast->dialog)
            m_contrast->dialog->SetControlsEnabled(on);
    };
    SetContrastHooks(std::move(hooks));
    m_frameTarget.OnCommand(ID_DATA_CONTRAST, [this] { OnDataContrast(); });
    // The first branch that fits decides: no document or a running one disables the command, an
    // existing dialog disables it while visible, and a module disables it while shown.
    m_frameTarget.OnUpdate(ID_DATA_CONTRAST, [this](plat::CCmdUI& ui) {
        CFrameDocument* doc = GetActiveDocument();
        if (!doc || doc->IsRunning()) {
            ui.Enable(false);
        } else if (m_contrast && m_contrast->dialog) {
            ui.Enable(!m_contrast->dialog->isVisible());
        } else if (m_contrast && Contrast().HasModule()) {
            ui.Enable(!Contrast().IsModuleShown());
        }
    });
}

// Dereferences the part unchecked, so the caller must know that it exists; FindContrast returns
// null instead.
CFrameContrast& CMainFrame::Contrast() const
{
    return m_contrast->contrast;
}

CFrameContrast* CMainFrame::FindContrast() const
{
    return m_contrast ? &m_contrast->contrast : nullptr;
}

CDataContrastDlg* CMainFrame::GetDataContrastDlg() const
{
    return m_contrast ? m_contrast->dialog.data() : nullptr;
}

void CMainFrame::OnDataContrast()
{
    if (!m_contrast || !GetActiveDocument())
        return;
    CFrameContrast& c = Contrast();
    // A true result means the module has taken the command, and the built-in dialog is not needed.
    if (c.ShowModule())
        return;
    QPointer<CDataContrastDlg>& dlg = m_contrast->dialog;
    if (dlg) {
        dlg->RefreshControls();
    } else {
        dlg = new CDataContrastDlg(this);
        // Closing merely hides the dialog, so the next command finds the same object and refreshes
        // it.
        dlg->setAttribute(Qt::WA_DeleteOnClose, false);
        dlg->SetDocList(&c.DocList());
        dlg->SetEngine(&c.Engine());
        dlg->SetWindows(&m_contrast->ops);
        c.SetDialog(dlg);
        dlg->RefreshControls();
    }
    dlg->show();
    dlg->raise();
    // Lets the update handler disable the command now that the dialog is visible.
    UpdateCommandStates();
}

bool CMainFrame::IsContrastIdle() const
{
    return !m_contrast || Contrast().Engine().IsIdle();
}

void CMainFrame::ClearContrastResults()
{
    if (m_contrast)
        Contrast().Engine().ClearResults();
}

void CMainFrame::SyncPartnerView(CVelmoraDoc& doc)
{
    if (IWaveMainServices* services = WaveServices())
        services->SyncContrastPartner(&doc);
}

IDocContrast* CMainFrame::GetContrast()
{
    return m_contrast ? &Contrast().Engine() : nullptr;
}

void CMainFrame::LeaveContrastList(CVelmoraDoc& doc)
{
    if (CFrameContrast* contrast = FindContrast())
        contrast->DocList().RemoveDoc(&doc);
}

void CMainFrame::RefreshContrast()
{
    if (!m_contrast)
        return;
    // Handed over before each refresh, so the contrast works with the frame's present capture
    // document.
    Contrast().SetCaptureDoc(m_captureDoc);
    Contrast().RefreshContrast();
}

void CMainFrame::RunModuleContrast(int flag)
{
    if (!m_contrast)
        return;
    Contrast().SetCaptureDoc(m_captureDoc);
    Contrast().AutoContrast(flag != 0);
}

}  // namespace velmora
