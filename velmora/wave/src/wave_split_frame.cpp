/*
 * Builds the waveform window of a document out of four nested splitters and keeps the main frame's
 * bars and the navigator in step with it. CreateWaveSplitFrame makes the frame, lets
 * OnCreateClient build the panes from the outside in, gives the panes their first update and then
 * activates the window. Later activations and focus changes go through OnSetFocus, which pushes
 * the document's state to the host. OnDestroy detaches the window from its document; it can be
 * reached from closeEvent and from the destructor, and m_destroyed lets it act once.
 */
#include "wave_split_frame.h"

#include "platform/profile.h"
#include "velmora_doc.h"
#include "tree_form.h"
#include "wave_view.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QMdiArea>

#include <cstdio>

namespace velmora {

namespace {

constexpr int kPaneFirstId = kBiPaneFirstId;
constexpr int kNestedId = 1;
constexpr int kViewId = 2;
constexpr uint32_t kRootStyle = kBiStacked | kBiFixedFirst;
constexpr uint32_t kNestedStyle = kBiSideBySide | kBiFixedFirst;
constexpr uint32_t kViewPaneStyle = kBiViewPaneStyle;
constexpr uint32_t kSplitterPaneStyle = kBiSplitterPaneStyle;
constexpr uint32_t kButtonBlockPaneStyle = 0x500;


}  // namespace

CWaveSplitFrame::CWaveSplitFrame(CVelmoraDoc* doc, IWaveFrameHost* host, const WaveFramePanes& panes, QWidget* parent)
    : QMdiSubWindow(parent), m_doc(doc), m_host(host), m_panes(panes)
{
    // The button panes' left, right, A, B and T are the frame's key commands of its view.
    if (!m_panes.buttonServices.frameKey)
        m_panes.buttonServices.frameKey = [this](int key) {
            // The view is looked up when a key arrives, not when the function is made, so it can
            // be installed here although OnCreateClient builds the view later.
            if (m_waveView)
                m_waveView->OnFrameKey(key);
        };
    // A text source the caller supplied is kept. The function holds the plain host pointer, so the
    // host must outlive the panes that use it.
    if (!m_panes.treeServices.shortcutText && host)
        m_panes.treeServices.shortcutText = [host](unsigned id) { return host->GetShortcutText(id); };
    setObjectName("CWaveSplitFrame");
    // Qt deletes the window after an accepted close, so a pointer to the frame must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] { OnSetFocus(); });
}

CWaveSplitFrame::~CWaveSplitFrame()
{
    OnDestroy();
}

// Every level follows the same pattern: nested splitter first, then the view beside it, then the
// split position. The chained ok keeps a null child from reaching SetPane. On failure the level at
// hand is taken down and false is returned; CreateWaveSplitFrame then deletes the frame.
bool CWaveSplitFrame::OnCreateClient()
{
    CVelmoraDoc* doc = m_doc;
    // 1. The outer splitter fills the frame.
    auto* outer = new CBiSplitterWnd();
    if (!outer->Create(this, kRootStyle, kPaneFirstId)) {
        // The splitter is not yet the window's widget, so it is deleted by hand; after setWidget
        // it belongs to the window.
        delete outer;
        return false;
    }
    setWidget(outer);
    m_outer = outer;

    // 2. Top pane over the tree splitter.
    CBiSplitterWnd* tree = outer->CreateNestedSplitter(kNestedId, kNestedStyle);
    bool ok = tree && outer->SetPane(1, kSplitterPaneStyle, nullptr, tree);
    auto* top = static_cast<CCTopPaneView*>(outer->CreateView(
        [&](QWidget* parent) {
            auto* v = new CCTopPaneView(parent);
            v->SetDocument(doc, m_panes.choosers);
            return v;
        },
        kViewId));
    ok = ok && top && outer->SetPane(0, kViewPaneStyle, "Top view", top);
    if (!ok) {
        outer->DestroyWindow();
        m_outer = nullptr;
        return false;
    }
    m_topPane = top;
    outer->SetSplitPos(kTopPaneHeight);

    // 3. Tree form left of the button splitter.
    m_treeSplitter = tree;
    CBiSplitterWnd* buttons = tree->CreateNestedSplitter(kNestedId, kNestedStyle);
    ok = buttons && tree->SetPane(1, kSplitterPaneStyle, nullptr, buttons);
    SignalTreeServices treeServices = m_panes.treeServices;
    // An oscilloscope named by the caller wins; otherwise the tree shares the one the waveform
    // view draws, so both work on the same expanded flags and heights.
    if (!treeServices.dso)
        treeServices.dso = m_panes.sources.dso;
    // A caller's factory may return another kind of widget, which is why the pane is kept as a
    // QWidget and TreeForm() can be null.
    CBiSplitterWnd::PaneFactory makeTree = m_panes.treeForm ? m_panes.treeForm : [&](QWidget* parent) -> QWidget* {
        auto* form = new CTreeForm(parent);
        form->SetDocument(doc, treeServices);
        return form;
    };
    QWidget* treeForm = tree->CreateView(makeTree, kViewId);
    ok = ok && treeForm && tree->SetPane(0, kViewPaneStyle, "Tree view", treeForm);
    if (!ok) {
        tree->DestroyWindow();
        m_treeSplitter = nullptr;
        return false;
    }
    m_treeForm = treeForm;
    tree->SetSplitPos(kTreeWidth);

    // 4. Button block left of the waveform view.
    m_buttonSplitter = buttons;
    CBiSplitterWnd* te = buttons->CreateNestedSplitter(kNestedId, kNestedStyle);
    ok = te && buttons->SetPane(0, kButtonBlockPaneStyle, nullptr, te);
    auto* wave = static_cast<CWaveView*>(buttons->CreateView(
        [&](QWidget* parent) {
            auto* v = new CWaveView(parent);
            v->SetDocument(doc, m_panes.sources);
            return v;
        },
        kViewId));
    ok = ok && wave && buttons->SetPane(1, kViewPaneStyle, "Wave view", wave);
    if (!ok) {
        buttons->DestroyWindow();
        m_buttonSplitter = nullptr;
        return false;
    }
    m_waveView = wave;
    // The frame's own commands first; the view's fill in the ids the frame does not handle.
    RegisterFrameCommands();
    wave->RegisterCommands(m_commands);
    buttons->SetSplitPos(kButtonBlockWidth);

    // 5. Trigger and filter columns.
    m_triggerEnableSplitter = te;
    ButtonPaneServices services = m_panes.buttonServices;
    if (!services.dso)
        services.dso = m_panes.sources.dso;
    if (!services.frameKey)
        services.frameKey = [wave](int key) { wave->OnFrameKey(key); };
    auto* trigger = static_cast<CButtonView*>(te->CreateView(
        [&](QWidget* parent) {
            auto* v = new CButtonView(parent);
            v->SetDocument(doc, services);
            return v;
        },
        kViewId));
    ok = trigger && te->SetPane(0, kViewPaneStyle, "Trigger", trigger);
    auto* filter = static_cast<CButtonEnableView*>(te->CreateView(
        [&](QWidget* parent) {
            auto* v = new CButtonEnableView(parent);
            v->SetDocument(doc, services);
            return v;
        },
        kViewId));
    ok = ok && filter && te->SetPane(1, kViewPaneStyle, "Enable", filter);
    if (!ok) {
        te->DestroyWindow();
        m_triggerEnableSplitter = nullptr;
        return false;
    }
    m_triggerPane = trigger;
    m_filterPane = filter;
    te->SetSplitPos(kTriggerWidth);
    return true;
}

void CWaveSplitFrame::ActivateFrame(int)
{
    if (m_doc) {
        // The document knows its frame before the window is shown, because showing it can activate
        // it and run OnSetFocus. OnDestroy takes both entries back.
        m_doc->SetFrameId(0, 1);
        m_doc->SetWaveFrame(this);
    }
    showMaximized();
    // A pending run starts once the window is up, and not for a document that already holds wave
    // data.
    if (m_doc && m_host && m_host->IsRunPending() && !m_doc->HasWaveData())
        m_host->StartPendingRun();
}

CDocView* CWaveSplitFrame::FindPaneView(int kind) const
{
    static const std::pair<int, DocViewKind> kKinds[] = {
        {PaneKindTree, DocViewKind::TreeForm}, {PaneKindTrigger, DocViewKind::ButtonView},
        {PaneKindWave, DocViewKind::WaveView}};
    if (!m_doc)
        return nullptr;
    // The search covers the document's views, not this frame's members, so with several waveform
    // views on one document the result can differ from m_waveView.
    CDocView* found = nullptr;
    for (const auto& [k, viewKind] : kKinds)
        if (k == kind)
            for (CDocView* v : m_doc->GetViews())
                if (v->GetViewKind() == viewKind)
                    found = v;
    return found;
}

CTreeForm* CWaveSplitFrame::TreeForm() const
{
    return qobject_cast<CTreeForm*>(m_treeForm);
}

int CWaveSplitFrame::TriggerCountToIndex(int value)
{
    // The namespace is needed: without it the call would find this member again and recurse
    // without end.
    return velmora::TriggerCountToIndex(value);
}

void CWaveSplitFrame::SyncMainFrameBars()
{
    CDocView* view = FindPaneView(PaneKindWave);
    if (!m_doc || !view || !m_host)
        return;
    CVelmoraDoc* doc = m_doc;
    SyncHostPanels(*m_host, doc);
    m_host->RefreshZoomBox(doc);
    const CParamClass& p = doc->GetParam();
    m_host->SetFrequencyText(p.GetFrequencyText());
    m_host->SetRamSizeIndex(p.GetRamSizeIndex());
    m_host->RefreshTriggerDelayBox(doc);
    SyncHostTriggerFields(*m_host, *doc);
    // CDocView is not itself a widget type here, hence the cast. The waveform view takes the
    // keyboard focus so that its keys work as soon as the window is in front.
    if (auto* w = dynamic_cast<QWidget*>(view))
        w->setFocus();
    doc->SetPositionMode(1);
    m_host->SetIndexMode(plat::CProfile::Default()->GetInt("AreaDataMode", "IndexMode", 2));
}

void CWaveSplitFrame::SyncNavigator(CVelmoraDoc* doc)
{
    if (!m_host || !m_host->HasNavigator())
        return;
    m_host->NavigatorSetDocument(doc);
    // The view comes from this frame's own document, whichever document was passed in.
    m_host->NavigatorSetWaveView(dynamic_cast<CWaveView*>(FindPaneView(PaneKindWave)));
    m_host->NavigatorRedraw();
}

void CWaveSplitFrame::OnSetFocus()
{
    SyncMainFrameBars();
    // The id counter belongs to the class and is shared by all documents, so it is set to this
    // document's highest id whenever its window comes to the front.
    if (m_doc)
        CViewItem::SetLastId(m_doc->GetMaxViewItemId());
    SyncNavigator(m_doc);
}

void CWaveSplitFrame::focusInEvent(QFocusEvent* e)
{
    QMdiSubWindow::focusInEvent(e);
    // A window that is closing hands nothing more to the main frame or the navigator.
    if (!m_destroyed)
        OnSetFocus();
}

void CWaveSplitFrame::closeEvent(QCloseEvent* e)
{
    // A window whose document is capturing stays open.
    if (m_doc && m_doc->m_bRunning.load()) {
        e->ignore();
        return;
    }
    if (m_host && m_host->HasNavigator())
        m_host->NavigatorSetDocument(nullptr);
    // Detaching before the base class closes the window sets m_destroyed, which keeps a focus
    // event during the close from reaching OnSetFocus.
    OnDestroy();
    QMdiSubWindow::closeEvent(e);
}

void CWaveSplitFrame::OnDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (m_doc) {
        m_doc->SetFrameId(0, 0);
        // Another window may have registered itself in the meantime; its entry is left alone.
        if (m_doc->GetWaveFrame() == this)
            m_doc->SetWaveFrame(nullptr);
    }
}

CWaveSplitFrame* CreateWaveSplitFrame(QMdiArea* area, CVelmoraDoc* doc, IWaveFrameHost* host,
                                      const WaveFramePanes& panes)
{
    auto* frame = new CWaveSplitFrame(doc, host, panes);
    if (!frame->OnCreateClient()) {
        delete frame;
        return nullptr;
    }
    // The area takes over the window. Without an area the returned window stands on its own.
    if (area)
        area->addSubWindow(frame);
    // The first updates set row height, scale and centre from the document, so they come after the
    // panes exist and before ActivateFrame shows them.
    if (CWaveView* view = frame->WaveView())
        view->OnInitialUpdate();
    if (CTreeForm* form = frame->TreeForm())
        form->OnInitialUpdate();
    if (CCTopPaneView* top = frame->TopPane())
        top->SetIndexMode(plat::CProfile::Default()->GetInt("AreaDataMode", "IndexMode", 2));
    frame->ActivateFrame();
    return frame;
}

}  // namespace velmora
