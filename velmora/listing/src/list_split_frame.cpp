/*
 * Builds the listing window: an outer splitter holds the header pane and a nested splitter, which
 * holds the position column and the data view, all bound to one document. Menu items, keys and the
 * context menu meet in one command table, where an id has a handler and usually an updater that
 * enables or checks it. Bar commands change the document's bar list and then bring the panes into
 * line; the place commands use the click point stored when the context menu opened. The panes must
 * exist before their initial updates and the activation, and on closing they let go of the
 * document before the frame goes away.
 */
#include "list_split_frame.h"

#include "color_presets.h"
#include "doc_host.h"
#include "model_options.h"
#include "find_dlg.h"
#include "icon_menu.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "select_bar_dialog.h"
#include "velmora_doc.h"
#include "view_hints.h"
#include "view_item.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>

#include <cstdio>
#include <utility>

namespace velmora {

namespace {

constexpr int kNestedId = 1;
constexpr int kViewId = 2;
constexpr uint32_t kOuterStyle = 6;   // stacked: the header pane's height is the split size
constexpr uint32_t kNestedStyle = 5;  // side by side: the position column's width

// The formats in menu order: menu id, pop-up id, format.
struct FormatCommand {
    // Both ids of an entry get the same handler and updater in RegisterCommands, so the menu and
    // the pop-up cannot disagree about a format. The number is what SetListFormat stores and what
    // the check mark is compared with.
    unsigned menu, popup;
    int format;
};
const FormatCommand kFormats[] = {
    {ID_LIST_HEX, ID_POP_HEX, 1},       {ID_LIST_DEC, ID_POP_DEC, 2},   {ID_LIST_BIN, ID_POP_BIN, 3},
    {ID_LIST_ASCII, ID_POP_ASCII, 4},   {ID_LIST_SIGNED, ID_POP_SIGNED, 5}, {ID_LIST_GRAY, ID_POP_GRAY, 6},
    {ID_LIST_COMPLEMENT, ID_POP_COMPLEMENT, 7},
};

// Menu 182 "LISTFRAME": text, id (0 separator).
struct PopupItem {
    const char* text;
    unsigned id;
};
// BuildContextMenu walks this table in order, so the order here is the order on screen. Text after
// a tab is a fixed key name; Find Data Value and Normal have none because their keys are looked up
// when the menu is built.
const PopupItem kPopup[] = {
    {"Find Data Value ...", ID_POP_FIND}, {nullptr, 0},
    {"Go To T Bar\tT", ID_POP_GOTO_T}, {"Go To A Bar\tA", ID_POP_GOTO_A}, {"Go To B Bar\tB", ID_POP_GOTO_B},
    {"Go To More...", ID_POP_GOTO_MORE}, {nullptr, 0},
    {"Place A Bar", ID_POP_PLACE_A}, {"Place B Bar", ID_POP_PLACE_B}, {"Place Ds Bar", ID_POP_PLACE_DS},
    {"Place Dp Bar", ID_POP_PLACE_DP}, {"Place More...", ID_POP_PLACE_MORE},
    {"Add Bar", ID_POP_ADD_BAR}, {nullptr, 0},
    {"Hand\tH", ID_POP_HAND}, {"Normal", ID_POP_NORMAL}, {nullptr, 0},
    {"&Hexadecimal", ID_POP_HEX}, {"&Decimal", ID_POP_DEC}, {"&Binary", ID_POP_BIN}, {"&ASCII", ID_POP_ASCII},
    {"Decimal(Signed)", ID_POP_SIGNED}, {"Gray Code", ID_POP_GRAY}, {"Complement", ID_POP_COMPLEMENT}, {nullptr, 0},
    {"All Data", ID_POP_ALL_DATA}, {"Sampling Changed Dot(Compression)", ID_POP_SAMPLING_DOTS},
    {"Data Changed Dot(Compression)", ID_POP_DATA_DOTS},
};

// The icons of menu 182's items (command, icon resource).
constexpr std::pair<unsigned, unsigned> kPopupIcons[] = {
    {ID_POP_FIND, 317}, {ID_POP_GOTO_T, 334}, {ID_POP_GOTO_A, 305}, {ID_POP_GOTO_B, 310},
    {ID_POP_HAND, 335}, {ID_POP_NORMAL, 341}, {ID_POP_ADD_BAR, 306},
};

}  // namespace

// Makes no panes yet: OnCreateClient must follow and can fail. The commands are registered first,
// so their lambdas hold only the frame and read the pane pointers when a command runs, not now.
CListSplitFrame::CListSplitFrame(CVelmoraDoc* doc, IWaveFrameHost* host, const TopPaneChoosers& choosers,
                                 IListMemoryAnalyzer* analyzer, QWidget* parent)
    : QMdiSubWindow(parent), m_doc(doc), m_host(host), m_choosers(choosers), m_analyzer(analyzer)
{
    setObjectName("ListSplitFrame");
    // The frame deletes itself once closed, so it must live on the heap and a pointer to it is
    // dead after an accepted close.
    setAttribute(Qt::WA_DeleteOnClose);
    RegisterCommands();
    // Becoming the active child window hands the main frame's panels this document.
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] { OnSetFocus(); });
}

// Covers a frame that is deleted without being closed, as after a failed OnCreateClient. After a
// normal close the work is already done and the call returns at once.
CListSplitFrame::~CListSplitFrame()
{
    OnDestroy();
}

// Builds from the outside in: outer splitter, nested splitter in pane 1, header in pane 0, then
// data view and position column in the nested one. On false the frame is not usable and
// CreateListSplitFrame deletes it.
bool CListSplitFrame::OnCreateClient()
{
    auto* outer = new CBiSplitterWnd();
    if (!outer->Create(this, kOuterStyle, kBiPaneFirstId)) {
        delete outer;
        return false;
    }
    setWidget(outer);
    m_outer = outer;
    CBiSplitterWnd* nested = outer->CreateNestedSplitter(kNestedId, kNestedStyle);
    bool ok = nested && outer->SetPane(1, kBiSplitterPaneStyle, nullptr, nested);
    QWidget* top = outer->CreateView(
        [&](QWidget* parent) {
            auto* pane = new CListTopPane(parent);
            pane->SetDocument(m_doc, m_choosers);
            return pane;
        },
        kViewId);
    // The header is created even when the nested splitter failed; ok carries that earlier failure
    // along, so one test below covers both panes.
    ok = ok && top && outer->SetPane(0, kBiViewPaneStyle, "Top view", top);
    if (!ok) {
        outer->DestroyWindow();
        m_outer = nullptr;
        return false;
    }
    m_topPane = static_cast<CListTopPane*>(top);
    outer->SetSplitPos(kTopPaneHeight);

    m_nested = nested;
    // The data view comes before the position column although it sits in the later pane, because
    // the column is handed a pointer to it for its scroll steps and wheel.
    auto* data = static_cast<CListDataView*>(nested->CreateView(
        [&](QWidget* parent) {
            auto* v = new CListDataView(parent);
            v->SetDocument(m_doc);
            v->SetFrameKeys(this);
            // Group into Bus and Ungroup from Bus show the program's keys for them.
            v->SetShortcutTextSource(
                [this](unsigned command) { return m_host ? m_host->GetShortcutText(command) : std::string(); });
            return v;
        },
        kViewId));
    ok = data && nested->SetPane(1, kBiViewPaneStyle, "Wave view", data);
    QWidget* pos = nested->CreateView(
        [&](QWidget* parent) {
            auto* v = new CListPosView(parent);
            v->SetDocument(m_doc);
            v->SetDataView(data);
            v->SetFrameKeys(this);
            v->SetMemoryAnalyzer(m_analyzer);
            return v;
        },
        kViewId);
    ok = ok && pos && nested->SetPane(0, kBiViewPaneStyle, "Tree view", pos);
    if (!ok) {
        nested->DestroyWindow();
        m_nested = nullptr;
        return false;
    }
    // The members are set only when both panes are in place, so the failure path above leaves them
    // untouched and OnDestroy has no half-built view to detach.
    m_dataView = data;
    m_posColumn = static_cast<CListPosView*>(pos);
    nested->SetSplitPos(kPositionWidth);
    return true;
}

// Announces the frame to the document before it is shown, so whatever the activation sets off
// already finds it there. OnDestroy takes both entries back.
void CListSplitFrame::ActivateFrame()
{
    if (m_doc) {
        m_doc->SetFrameId(1, 1);
        m_doc->SetListFrame(this);
    }
    showMaximized();
    if (mdiArea())
        mdiArea()->setActiveSubWindow(this);
}

bool CListSplitFrame::event(QEvent* e)
{
    // The main window's activation reaches every child window, the ones behind the active one
    // too: only the document window in front takes the focus and the main frame's boxes.
    if (e->type() == QEvent::WindowActivate && mdiArea() && mdiArea()->currentSubWindow() == this)
        OnSetFocus();
    // The base class gets the event in either case; taking the focus is an addition to its own
    // activation handling, not a replacement.
    return QMdiSubWindow::event(e);
}

// Reached in two ways: when this child becomes the active one, and when the main window is
// activated with this child in front. The last item id belongs to CViewItem rather than to a
// document, so it is set again to this document's highest whenever the focus arrives.
void CListSplitFrame::OnSetFocus()
{
    SyncMainFrame();
    if (m_doc)
        CViewItem::SetLastId(m_doc->GetMaxViewItemId());
}

// Copies the document's settings into the main frame's boxes. It does nothing until the data view
// exists, so an activation during construction is ignored.
void CListSplitFrame::SyncMainFrame()
{
    if (!m_doc || !m_dataView || !m_host)
        return;
    SyncHostPanels(*m_host, m_doc, true);
    const CParamClass& p = m_doc->GetParam();
    m_host->SetFrequencyText(p.GetFrequencyText());
    m_host->SetRamSizeIndex(p.GetRamSizeIndex());
    SyncHostTriggerFields(*m_host, *m_doc);
    m_dataView->setFocus();
    m_doc->SetPositionMode(2);
    // The index mode comes from the profile, not from the document; without an entry it is 2, the
    // same value the position column starts with.
    m_host->SetIndexMode(plat::CProfile::Default()->GetInt("AreaDataMode", "IndexMode", 2));
}

// Without a document nothing counts as running, whereas IsBusy below answers true. Code that needs
// a document must therefore test for it separately and not rely on this one.
bool CListSplitFrame::IsRunning() const { return m_doc && m_doc->m_bRunning.load(); }

// Stricter than IsRunning: an open find window also counts. Commands that add bars, move columns
// or expand groups use it, so they stay grey while a search dialog is up.
bool CListSplitFrame::IsBusy() const
{
    if (!m_doc)
        return true;
    return IsRunning() || m_doc->m_bFindOpen[0].load() || m_doc->m_bFindOpen[1].load() || m_doc->m_bFindOpen[2].load();
}

// A close during a run is refused and the window stays. Otherwise the views are detached before
// the base class closes the window, since the close leads to the frame's deletion.
void CListSplitFrame::closeEvent(QCloseEvent* e)
{
    if (IsRunning()) {
        e->ignore();
        return;
    }
    OnDestroy();
    QMdiSubWindow::closeEvent(e);
}

// Runs its body once, whether closeEvent or the destructor comes first. The three panes drop the
// document before the document is told that the frame is gone, so none of them still works on it
// from here on.
void CListSplitFrame::OnDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (m_dataView)
        m_dataView->SetDocument(nullptr);
    if (m_posColumn)
        m_posColumn->SetDocument(nullptr);
    if (m_topPane)
        m_topPane->SetDocument(nullptr);
    if (m_doc) {
        m_doc->SetFrameId(1, 0);
        // Another listing frame may have registered itself since; its entry must survive the end
        // of this one.
        if (m_doc->GetListFrame() == this)
            m_doc->SetListFrame(nullptr);
    }
}

// ---------------------------------------------------------------- bars

void CListSplitFrame::GoToBar(int bar)
{
    if (!m_doc || !m_dataView)
        return;
    // Bar positions are doubles and the cast cuts towards zero, so a bar at 12.9 centres sample
    // 12. Both panes get the same whole sample, which keeps their rows side by side.
    const double position = m_doc->GetBars().GetBarPosition(bar);
    if (m_posColumn)
        m_posColumn->CenterOnSample(static_cast<int64_t>(position));
    m_dataView->CenterOnSample(static_cast<int64_t>(position));
}

// Expects a document and a data view; the callers have tested both. The buffer is redrawn before
// the view is invalidated, so the repaint shows the bar's new place. Every position column of the
// document is refreshed, not just this frame's own.
void CListSplitFrame::RedrawAfterBarChange()
{
    m_dataView->RedrawBuffer();
    m_dataView->InvalidateView();
    for (CDocView* v : m_doc->GetViews())
        if (v->GetViewKind() == DocViewKind::ListPosView)
            v->ReloadIndexMode();
}

void CListSplitFrame::PlaceBarAtClick(int bar)
{
    if (!m_doc || !m_dataView)
        return;
    // The click was kept in screen coordinates, while SampleAtY works in those of the data view's
    // viewport, hence the mapping. When no row lies there the answer is -1 and the bar stays put,
    // but the views are still notified below.
    if (m_hasClick) {
        const QPoint local = m_dataView->viewport()->mapFromGlobal(m_click);
        const int s = m_dataView->SampleAtY(local.x(), local.y());
        if (s != -1) {
            m_doc->GetBars().PlaceBar(bar, s);
            RedrawAfterBarChange();
        }
    }
    m_doc->UpdateAllViews(nullptr, HintBarsChanged, nullptr);
}

// Unlike PlaceBarAtClick, a refused placement ends silently, without notifying the views.
void CListSplitFrame::PlaceRangeBarAtClick(int bar)
{
    if (!m_doc || !m_dataView || !m_hasClick)
        return;
    const QPoint local = m_dataView->viewport()->mapFromGlobal(m_click);
    const int s = m_dataView->SampleAtY(local.x(), local.y());
    if (s < 0 || !m_doc->IsAnalyticRange() || !m_doc->HasWaveData())
        return;
    const CBarList& bars = m_doc->GetBars();
    // Keeps the start bar strictly before the stop bar. With the stop bar at 500, a start bar may
    // go to 499 but not to 500, so the two can never be placed on the same sample here.
    const bool ok = bar == CBarList::kDataStartBar ? s < bars.GetBarPosition(CBarList::kDataStopBar)
                                                   : s > bars.GetBarPosition(CBarList::kDataStartBar);
    if (!ok)
        return;
    m_doc->GetBars().PlaceBar(bar, s);
    RedrawAfterBarChange();
    m_doc->UpdateAllViews(nullptr, HintBarsChanged, nullptr);
}

// A negative bar is accepted and ignored, and so is a missing or hidden panel. The panel moves
// only when the bar is the one it tracks; otherwise its position is left alone.
void CListSplitFrame::FollowBarInMemoryAnalyzer(int bar)
{
    if (bar < 0 || !m_doc || !m_analyzer || !m_analyzer->IsShown())
        return;
    // Must come before the question below: the tracked bar is checked first, so the comparison is
    // not made against an outdated one.
    m_analyzer->ValidateTrackedBar();
    if (m_analyzer->IsTrackedBar(bar))
        m_analyzer->GoToPosition(m_doc->GetBars().GetBarPosition(bar));
}

bool CListSplitFrame::BarNameExists(const std::string& name) const
{
    return m_doc->GetBars().HasBarName(name);
}

// Adds a bar at the clicked row and returns whether one was added. Everything that can fail is
// tested before the bar list is touched, so false means the list is unchanged.
bool CListSplitFrame::OnAddBar()
{
    if (!m_doc || !m_dataView || !m_hasClick)
        return false;
    const QPoint local = m_dataView->viewport()->mapFromGlobal(m_click);
    const int s = m_dataView->SampleAtY(local.x(), local.y());
    // Only a row of the record takes a bar.
    if (s < 0 || s >= static_cast<int64_t>(m_doc->GetRecordLength()))
        return false;
    std::string name = "A";
    int count = 0;
    // Tries names until one is free. If those of indexes 0 to 2 are taken and 3 is free, the loop
    // ends with the name of index 3 and count at 4, one past the index used. The colour below is
    // derived from that count, so changing the loop shifts the colours too.
    while (BarNameExists(name))
        name = BarNameFromIndex(count++);
    auto bar = CBarList::NewBar();
    if (!bar)
        return false;
    bar->SetName(name);
    bar->SetColor(PresetColor(count - kFirstUserBarCount));
    {
        // One lock spans adding and placing, so other code that takes it cannot meet the bar
        // before it has its position. The new bar is addressed as the last in the list. The block
        // ends the lock before the redraws and the callback.
        auto lock = m_doc->LockBars();
        m_doc->AddBarShortcut(std::move(bar));
        m_doc->GetBars().PlaceBar(m_doc->GetBars().GetBarCount() - 1, s);
    }
    RedrawAfterBarChange();
    // The waveform windows of the same document label their bars as well and must rebuild the
    // labels for the new one.
    for (CDocView* v : m_doc->GetViews())
        if (v->GetViewKind() == DocViewKind::WaveView)
            v->ResetBarLabels();
    if (m_barsAdded)
        m_barsAdded();
    m_doc->UpdateAllViews(nullptr, HintBarsChanged, nullptr);
    return true;
}

bool CListSplitFrame::IsBarKeyVisited(int digit) const
{
    const CBarList& bars = m_doc->GetBars();
    for (int i = CBarList::kFirstUserBar; i < bars.GetBarCount(); ++i)
        if (bars.GetBar(i)->GetKey() == digit && bars.GetBar(i)->IsVisited())
            return true;
    return false;
}

// Steps through the user bars that share a digit, one per press, using their visited marks. With
// two bars on key 3, the first press goes to the first and the second to the other; the third
// finds none left, clears the marks and starts over in the second pass. Automatic bars are passed
// over.
void CListSplitFrame::GoToBarByKey(int digit)
{
    if (!m_doc)
        return;
    for (int pass = 0; pass < 2; ++pass) {
        CBarList& bars = m_doc->GetBars();
        for (int i = CBarList::kFirstUserBar; i < bars.GetBarCount(); ++i) {
            CBarItem* bar = bars.GetBar(i);
            if (bar->GetKey() == digit && !bar->IsAutoBar() && !bar->IsVisited()) {
                bar->SetVisited(true);
                GoToBar(i);
                return;
            }
        }
        // With no visited bar on this digit there is nothing to start over, so the marks of the
        // other digits are kept.
        if (!IsBarKeyVisited(digit))
            return;
        // The marks of all user bars are cleared, whatever their digit, so a cycle under way on
        // another key starts again as well.
        for (int i = CBarList::kFirstUserBar; i < bars.GetBarCount(); ++i)
            bars.GetBar(i)->SetVisited(false);
    }
}

// An unsuitable row is refused, not moved to the nearest valid one, and the view stays as it was.
// StepUp and StepDown rely on this to stop at the ends of the record.
bool CListSplitFrame::SetFirstSample(int n)
{
    if (!m_doc || !m_dataView)
        return false;
    // The cast keeps the subtraction signed. A record shorter than the margin gives a negative
    // limit, and then every n is refused.
    if (n < 0 || n > static_cast<int64_t>(m_doc->GetRecordLength()) - kFirstSampleMargin)
        return false;
    // The first row is set before the scroll range and the rows are brought up to date, since both
    // should reflect the new row.
    m_dataView->SetFirstRow(n);
    m_dataView->SetVertRange();
    m_dataView->RedrawRows();
    return true;
}

// After SelectBarA or SelectBarB this moves that bar; otherwise it moves the listing by one
// sample.
void CListSplitFrame::StepDown()
{
    if (!m_doc || !m_dataView)
        return;
    if (m_steppedBar == 1 || m_steppedBar == 2) {
        const double next = m_doc->GetBars().GetBarPosition(m_steppedBar) + 1;
        // The bar moves while it stays within the rows on view. With the last sample at 42, a bar
        // at 41 goes to 42; the next press would give 43, so the listing scrolls a line and the
        // bar keeps its place.
        if (next <= m_dataView->GetLastSample()) {
            m_doc->GetBars().PlaceBar(m_steppedBar, next);
            m_doc->UpdateAllViews(nullptr, HintBarsChanged, nullptr);
            m_dataView->RedrawBuffer();
            m_dataView->InvalidateView();
        } else {
            m_dataView->VScroll(kLineDown);
        }
        return;
    }
    SetFirstSample(m_dataView->GetFirstSample() + 1);
}

void CListSplitFrame::StepUp()
{
    if (!m_doc || !m_dataView)
        return;
    if (m_steppedBar == 1 || m_steppedBar == 2) {
        const double next = m_doc->GetBars().GetBarPosition(m_steppedBar) - 1;
        if (next >= m_dataView->GetFirstSample() - 1) {
            m_doc->GetBars().PlaceBar(m_steppedBar, next);
            m_doc->UpdateAllViews(nullptr, HintBarsChanged, nullptr);
            m_dataView->RedrawBuffer();
            m_dataView->InvalidateView();
        } else {
            m_dataView->VScroll(kLineUp);
        }
        return;
    }
    // At the top this asks for sample -1, which SetFirstSample refuses, so no test is needed here.
    SetFirstSample(m_dataView->GetFirstSample() - 1);
}

// Mode and cursor are changed together, so the pointer shows which mode is on. During a run the
// call is ignored.
void CListSplitFrame::ToggleHandMode()
{
    if (!m_dataView || IsRunning())
        return;
    const bool on = !m_dataView->IsHandMode();
    m_dataView->SetHandMode(on);
    m_dataView->SetToolCursor(on ? CListDataView::kCursorHand : CListDataView::kCursorWait);
}

void CListSplitFrame::ScrollLeft()
{
    // The scroll codes are shared by both directions: a line up means a step to the left here, a
    // line down a step to the right.
    if (m_dataView)
        m_dataView->HScroll(kLineUp);
}

void CListSplitFrame::ScrollRight()
{
    if (m_dataView)
        m_dataView->HScroll(kLineDown);
}

void CListSplitFrame::ScrollCommand(int code)
{
    if (m_dataView)
        m_dataView->VScroll(code);
}

// Besides centring the bar, this makes the up and down keys move it from now on. The menu's go-to
// commands call GoToBar directly and leave that choice as it is.
void CListSplitFrame::SelectBarA()
{
    m_steppedBar = 1;
    GoToBar(1);
}

void CListSplitFrame::SelectBarB()
{
    m_steppedBar = 2;
    GoToBar(2);
}

void CListSplitFrame::SelectBarT()
{
    // Any value other than 1 or 2 gives the up and down keys back to scrolling; the trigger bar is
    // not stepped.
    m_steppedBar = -1;
    GoToBar(0);
}

// Returns the chosen bar, or -1 when the dialog is cancelled, so callers must test before using it
// as an index. A chooser set in m_selectBar takes the dialog's place entirely.
int CListSplitFrame::RunSelectBar(bool place)
{
    if (m_selectBar)
        return m_selectBar(m_doc, place);
    CSelectBarDlg dlg(this);
    dlg.SetDocument(m_doc);
    dlg.SetFlag(place);
    return dlg.exec() == QDialog::Accepted ? dlg.GetSelBar() : -1;
}

void CListSplitFrame::GoToMore(bool followAnalyzer)
{
    const int bar = RunSelectBar(false);
    if (bar < 0)
        return;
    GoToBar(bar);
    if (followAnalyzer)
        FollowBarInMemoryAnalyzer(bar);
}

void CListSplitFrame::PlaceMore()
{
    const int bar = RunSelectBar(true);
    // Greater than 0 leaves out both a cancelled choice (-1) and the trigger bar (0). The range
    // bars are left out too, since PlaceBarAtClick does not check their order as
    // PlaceRangeBarAtClick does.
    if (bar > 0 && bar != CBarList::kDataStartBar && bar != CBarList::kDataStopBar) {
        PlaceBarAtClick(bar);
        FollowBarInMemoryAnalyzer(bar);
    }
}

bool CListSplitFrame::IsOnlyDso() const { return m_doc && m_doc->GetDsoHost().IsOnlyDso(); }

// The flag names the state asked for: Expand is enabled with false, for a closed bus, and Collapse
// with true, for an open one. No selection or a plain signal gives false for both.
bool CListSplitFrame::HasSelectedBus(bool expanded) const
{
    const int row = m_doc->GetSelectedRow();
    const CViewItem* item = row >= 0 ? m_doc->GetViewItem(row) : nullptr;
    return item && item->IsBus() && item->IsExpanded() == expanded;
}

// Find Data Value: greyed with every row hidden, without decoded data, while running and (the
// pop-up always, the menu only without rows) in the scope-only display; else the model's option.
void CListSplitFrame::UpdateFind(plat::CCmdUI& ui, bool popup) const
{
    constexpr int kFindOption = 8;
    const bool noRows = m_doc->GetViewItemCount() == 0;
    if (m_doc->AreAllViewItemsHidden() || !m_doc->HasWaveData() || IsRunning() ||
        (IsOnlyDso() && (popup || noRows))) {
        ui.Enable(false);
        return;
    }
    // When the options are not loaded, Enable is not called at all. ExecuteCommand refuses only a
    // command that was expressly disabled, so the search can still run then.
    const IDocumentHost* docHost = GetDocumentHost();
    if (docHost && docHost->GetModelOptions().IsLoaded())
        ui.Enable(docHost->GetModelOptions().GetOption(kFindOption) != 0);
}

// ---------------------------------------------------------------- formats and modes

void CListSplitFrame::SetListFormat(int format)
{
    if (!m_doc || !m_dataView)
        return;
    m_doc->SetListFormat(format);
    m_dataView->SetFormat(format);
    // The columns are sized before the redraw because a format changes the text's length: an 8-bit
    // value takes two digits in hexadecimal and eight in binary.
    m_dataView->SetAutoSize();
    m_dataView->RedrawBuffer();
    m_dataView->InvalidateView();
    if (m_findDlg)
        m_findDlg->SetValueFormat(format);
}

// The dialog is made on first use and kept, so a later call starts it afresh through Reinitialize.
// The open flag is raised before the dialog initialises; from then on IsBusy is true for the
// document.
void CListSplitFrame::OnFind()
{
    if (!m_doc)
        return;
    if (!m_findDlg) {
        m_findDlg = std::make_unique<CFindDlg>(2, m_doc, [this](int position, int bar) { OnMoveBar(position, bar); },
                                               this);
        m_findDlg->SetValueFormat(m_doc->GetListFormat());
        const QSize client = widget() ? widget()->size() : size();
        // Centred across, and one dialog height below the upper third. In a 1000 by 600 client
        // area, a 400 by 150 dialog goes to x 300 and y 200 + 150 = 350, then to screen
        // coordinates.
        m_findDlg->move(mapToGlobal(QPoint((client.width() - m_findDlg->width()) / 2,
                                           client.height() / 3 + m_findDlg->height())));
        m_doc->m_bFindOpen[2] = true;
        m_findDlg->OnInitDialog();
    } else {
        m_doc->m_bFindOpen[2] = true;
        m_findDlg->SetValueFormat(m_doc->GetListFormat());
        m_findDlg->Reinitialize();
    }
    m_findDlg->show();
    m_findDlg->raise();
}

// The find dialog calls this with the sample it found and the bar to bring there. A negative bar
// means that none is to be moved, and the listing does not scroll either.
void CListSplitFrame::OnMoveBar(int position, int bar)
{
    if (!m_doc || !m_dataView || !m_posColumn || bar < 0)
        return;
    m_doc->GetBars().PlaceBar(bar, position);
    GoToBar(bar);
    RedrawAfterBarChange();
}

void CListSplitFrame::SetListMode(int mode)
{
    if (!m_doc || !m_dataView)
        return;
    m_doc->SetListDataMode(mode);
    // The changed-dot modes need their table before the view is centred. Showing all data does
    // without it, so the work is skipped.
    if (mode != 0)
        m_doc->BuildChangedDots();
    // All data opens around the trigger bar, the other modes at 0.
    m_dataView->CenterOnSample(mode == 0 ? static_cast<int64_t>(m_doc->GetBars().GetBarPosition(0)) : 0);
}

// ---------------------------------------------------------------- capture window

CCaptureTool::Result CListSplitFrame::OnCaptureWindow()
{
    // Set at each launch, so a language changed since the last one reaches the tool.
    m_pipeHeader.SetLanguage(CurrentToolLanguage());
    return CCaptureTool::Launch(m_pipeHeader, m_toolSetup);
}

// ---------------------------------------------------------------- context menu and commands

QMenu* CListSplitFrame::BuildContextMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName("LISTFRAME");
    for (const PopupItem& item : kPopup) {
        if (!item.text) {
            menu->addSeparator();
            continue;
        }
        const unsigned id = item.id;
        // Translated before the key is added, so the lookup sees the bare text and a changed
        // shortcut needs no new translation.
        std::string text = plat::TranslateText(item.text);
        // Find Data Value and Normal show the keys of their commands (Ctrl+F, Esc).
        const unsigned keyCommand = id == ID_POP_FIND     ? static_cast<unsigned>(ID_LIST_FIND)
                                  : id == ID_POP_NORMAL ? static_cast<unsigned>(ID_KEY_ESC)
                                                        : 0u;
        if (keyCommand && m_host) {
            const std::string key = m_host->GetShortcutText(keyCommand);
            if (!key.empty())
                text += "\t" + key;
        }
        QAction* a = menu->addAction(QString::fromStdString(text));
        a->setData(id);
        for (const auto& [command, icon] : kPopupIcons)
            if (command == id)
                a->setIcon(LoadMenuIcon(icon));
        const plat::CCmdUI ui = UpdateCommand(id);
        a->setEnabled(ui.IsEnabled());
        // Only commands whose updater sets a check become checkable; the rest keep no check mark,
        // not even an empty one.
        if (ui.WasCheckSet()) {
            a->setCheckable(true);
            a->setChecked(ui.IsChecked());
        }
        // Goes through ExecuteCommand, not straight to the handler, so a run that began while the
        // menu was open still blocks the command.
        connect(a, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    }
    return menu;
}

void CListSplitFrame::ShowContextMenu(int x, int y)
{
    if (IsRunning())
        return;
    // Kept before the menu opens, since popup returns at once and the place commands ask for the
    // point later. The point is in screen coordinates, as the menu's position is.
    SetClickPoint(QPoint(x, y));
    QMenu* menu = BuildContextMenu();
    // Each right click builds a menu owned by the frame; without this they would pile up until the
    // frame is deleted.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QPoint(x, y));
}

// Asks the updater first, so a key cannot do what its greyed menu item forbids. A command whose
// updater does not set the enabled state, or that has none, goes through.
bool CListSplitFrame::ExecuteCommand(unsigned id)
{
    plat::CCmdUI ui(id);
    if (m_commands.Update(ui) && ui.WasEnableSet() && !ui.IsEnabled())
        return false;
    return m_commands.Execute(id);
}

plat::CCmdUI CListSplitFrame::UpdateCommand(unsigned id) const
{
    plat::CCmdUI ui(id);
    m_commands.Update(ui);
    return ui;
}

// The handlers capture the frame and look at its state when they run, so this can be done in the
// constructor. Conditions used by several commands are named once and shared, which keeps a menu
// item and its pop-up twin alike.
void CListSplitFrame::RegisterCommands()
{
    auto notRunning = [this](plat::CCmdUI& ui) { ui.Enable(!IsRunning()); };
    auto gotoT = [this](plat::CCmdUI& ui) {
        const CParamClass& p = m_doc->GetParam();
        // With trigger pages in use, the trigger bar can be reached only from page 1: a run set to
        // page 2 leaves the command grey.
        const bool pageOk = !p.IsTriggerPageMode() || p.GetRunTriggerPage() == 1;
        ui.Enable(!IsRunning() && pageOk && m_doc->IsTriggered() &&
                  CBarList::IsTriggerBarVisible(p, static_cast<int32_t>(m_doc->GetMemoryDepth())));
    };
    // "Find Data Value ..." of the main frame while the listing is active, and its pop-up twin.
    m_commands.OnCommand(ID_LIST_FIND, [this] { OnFind(); }, [this](plat::CCmdUI& ui) { UpdateFind(ui, false); });
    m_commands.OnCommand(ID_POP_FIND, [this] { OnFind(); }, [this](plat::CCmdUI& ui) { UpdateFind(ui, true); });
    m_commands.OnCommand(ID_LIST_GOTO_T, [this] { GoToBar(0); }, gotoT);
    m_commands.OnCommand(ID_POP_GOTO_T, [this] { GoToBar(0); }, gotoT);
    m_commands.OnCommand(ID_LIST_GOTO_A, [this] { GoToBar(1); }, notRunning);
    // The pop-up versions also move the memory analyzer if it tracks the bar; the menu versions
    // move only the listing.
    m_commands.OnCommand(ID_POP_GOTO_A, [this] { GoToBar(1); FollowBarInMemoryAnalyzer(1); }, notRunning);
    m_commands.OnCommand(ID_LIST_GOTO_B, [this] { GoToBar(2); }, notRunning);
    m_commands.OnCommand(ID_POP_GOTO_B, [this] { GoToBar(2); FollowBarInMemoryAnalyzer(2); }, notRunning);
    m_commands.OnCommand(ID_LIST_GOTO_MORE, [this] { GoToMore(false); }, notRunning);
    m_commands.OnCommand(ID_POP_GOTO_MORE, [this] { GoToMore(true); }, notRunning);
    m_commands.OnCommand(ID_POP_PLACE_A, [this] { PlaceBarAtClick(1); FollowBarInMemoryAnalyzer(1); }, notRunning);
    m_commands.OnCommand(ID_POP_PLACE_B, [this] { PlaceBarAtClick(2); FollowBarInMemoryAnalyzer(2); }, notRunning);
    m_commands.OnCommand(ID_POP_PLACE_MORE, [this] { PlaceMore(); }, notRunning);
    auto rangeBar = [this](plat::CCmdUI& ui) { ui.Enable(m_doc->IsAnalyticRange() && !IsBusy()); };
    m_commands.OnCommand(ID_POP_PLACE_DS, [this] { PlaceRangeBarAtClick(CBarList::kDataStartBar); }, rangeBar);
    m_commands.OnCommand(ID_POP_PLACE_DP, [this] { PlaceRangeBarAtClick(CBarList::kDataStopBar); }, rangeBar);
    // Bus/Signal's Expand and Collapse and Format Row's commands work on the selected column.
    m_commands.OnCommand(ID_LIST_EXPAND, [this] {
        const int row = m_doc->GetSelectedRow();
        m_doc->ExpandGroup(row);
        // The hint lives on the stack, so a view may read it only during the update call.
        CViewHint hint{row, 0.0};
        m_doc->UpdateAllViews(nullptr, HintBusExpanded, &hint);
    }, [this](plat::CCmdUI& ui) { ui.Enable(!IsBusy() && HasSelectedBus(false)); });
    m_commands.OnCommand(ID_LIST_COLLAPSE, [this] {
        const int row = m_doc->GetSelectedRow();
        m_doc->CollapseGroup(row);
        // The row is selected again after the collapse, so the selection and the hint below name
        // the same bus.
        m_doc->SetSelectedRow(row);
        CViewHint hint{row, 0.0};
        m_doc->UpdateAllViews(nullptr, HintBusCollapsed, &hint);
    }, [this](plat::CCmdUI& ui) { ui.Enable(!IsBusy() && HasSelectedBus(true)); });
    m_commands.OnCommand(ID_LIST_MOVE_LEFT, [this] {
        if (m_dataView && m_dataView->GetSelColumn() >= 0)
            m_dataView->MoveColumnLeft(m_dataView->GetSelColumn());
    }, [this](plat::CCmdUI& ui) { ui.Enable(m_dataView && m_dataView->GetSelColumn() >= 1 && !IsBusy()); });
    m_commands.OnCommand(ID_LIST_MOVE_RIGHT, [this] {
        if (m_dataView && m_dataView->GetSelColumn() >= 0)
            m_dataView->MoveColumnRight(m_dataView->GetSelColumn());
    }, [this](plat::CCmdUI& ui) {
        const int k = m_dataView ? m_dataView->GetSelColumn() : -1;
        // The last column has nowhere to go: with four items, columns 0 to 2 can move right and 3
        // cannot. A missing view gives -1 and fails the first test.
        ui.Enable(k >= 0 && k < m_doc->GetViewItemCount() - 1 && !IsBusy());
    });
    m_commands.OnCommand(ID_LIST_AUTO_SIZE, [this] { m_doc->UpdateAllViews(nullptr, HintRowsChanged, nullptr); },
                         [this](plat::CCmdUI& ui) { ui.Enable(m_doc->GetViewItemCount() > 0 && !IsOnlyDso()); });
    // The zoom, height and font size boxes belong to the waveform window.
    for (unsigned id : {ID_BOX_ZOOM, ID_BOX_HEIGHT, ID_BOX_FONT_SIZE})
        m_commands.OnCommand(id, [] {}, [](plat::CCmdUI& ui) { ui.Enable(false); });
    // The main frame's "Navigator" runs as ever; in this window it is greyed during a run and
    // checked while the navigator's bar is shown.
    m_commands.OnUpdate(ID_LIST_NAVIGATOR, [this](plat::CCmdUI& ui) {
        ui.Enable(!IsRunning());
        ui.SetCheck(m_host && m_host->IsNavigatorVisible());
    });
    m_commands.OnCommand(ID_POP_ADD_BAR, [this] { OnAddBar(); },
                         [this](plat::CCmdUI& ui) { ui.Enable(m_doc->HasWaveData() && !IsBusy()); });
    for (const FormatCommand& f : kFormats) {
        const int format = f.format;
        auto update = [this, format](plat::CCmdUI& ui) {
            // The formats apply to buses, so without at least one bus the whole group is grey and
            // unchecked.
            const bool on = m_doc->GetBusCount() >= 1 && m_doc->HasWaveData() && !IsRunning();
            ui.Enable(on);
            ui.SetCheck(on && m_dataView && m_dataView->GetFormat() == format);
        };
        m_commands.OnCommand(f.menu, [this, format] { SetListFormat(format); }, update);
        m_commands.OnCommand(f.popup, [this, format] { SetListFormat(format); }, update);
    }
    // The position in this table is the mode number given to SetListMode, so the pairs must stay
    // in this order.
    const unsigned modeIds[3][2] = {{ID_LIST_ALL_DATA, ID_POP_ALL_DATA},
                                    {ID_LIST_SAMPLING_DOTS, ID_POP_SAMPLING_DOTS},
                                    {ID_LIST_DATA_DOTS, ID_POP_DATA_DOTS}};
    for (int mode = 0; mode < 3; ++mode) {
        auto update = [this, mode](plat::CCmdUI& ui) {
            // With the filter on, the two changed-dot modes are offered even without decoded data;
            // showing all data is not.
            const bool data = m_doc->HasWaveData() || (mode != 0 && m_doc->GetParam().IsFilterOn());
            ui.Enable(data && !IsRunning());
            ui.SetCheck(m_doc->GetListDataMode() == mode);
        };
        for (unsigned id : modeIds[mode])
            m_commands.OnCommand(id, [this, mode] { SetListMode(mode); }, update);
    }
    // "Bus Trigger Setup ..." is always greyed while the listing is the active window.
    m_commands.OnCommand(ID_LIST_BUS_TRIGGER, [] {}, [](plat::CCmdUI& ui) { ui.Enable(false); });
    m_commands.OnCommand(ID_LIST_CAPTURE_WINDOW, [this] { OnCaptureWindow(); }, notRunning);
    // Printing goes through the document's first header pane.
    for (unsigned id : {ID_LIST_PRINT, ID_LIST_PRINT_PREVIEW})
        m_commands.OnCommand(id, [this, id] {
            for (CDocView* v : m_doc->GetViews())
                if (auto* top = v->GetViewKind() == DocViewKind::ListTopPane ? dynamic_cast<CListTopPane*>(v) : nullptr) {
                    if (id == ID_LIST_PRINT_PREVIEW)
                        top->OnFilePrintPreview();
                    else
                        top->OnFilePrint();
                    return;
                }
        });
    m_commands.OnCommand(ID_KEY_ESC, [this] {
        // A running export of this document stops.
        m_doc->m_bExportCancel = true;
        // Escape also ends the stepping of bar A or B, so the up and down keys scroll again.
        m_steppedBar = -1;
        if (m_dataView && m_dataView->IsHandMode()) {
            m_dataView->SetHandMode(false);
            m_dataView->SetToolCursor(CListDataView::kCursorWait);
        }
    });
    auto handUpdate = [this](plat::CCmdUI& ui) {
        ui.Enable(!IsRunning());
        ui.SetCheck(!IsRunning() && m_dataView && m_dataView->IsHandMode());
    };
    auto normalUpdate = [this](plat::CCmdUI& ui) {
        ui.Enable(!IsRunning());
        ui.SetCheck(m_dataView && m_dataView->IsNormalMode());
    };
    // Sets cursor 0, whereas leaving hand mode by Escape or by the toggle sets kCursorWait.
    auto normal = [this] {
        if (m_dataView) {
            m_dataView->SetHandMode(false);
            m_dataView->SetToolCursor(0);
        }
    };
    m_commands.OnCommand(ID_LIST_HAND, [this] { ToggleHandMode(); }, handUpdate);
    m_commands.OnCommand(ID_POP_HAND, [this] { ToggleHandMode(); }, handUpdate);
    m_commands.OnCommand(ID_LIST_NORMAL, normal, normalUpdate);
    m_commands.OnCommand(ID_POP_NORMAL, normal, normalUpdate);
    m_commands.OnCommand(ID_KEY_CTRL_A, [this] {
        if (m_dataView) {
            m_doc->GetBars().PlaceBar(1, m_dataView->GetCentreSample());
            GoToBar(1);
        }
    });
    m_commands.OnCommand(ID_KEY_CTRL_B, [this] {
        if (m_dataView) {
            m_doc->GetBars().PlaceBar(2, m_dataView->GetCentreSample());
            GoToBar(2);
        }
    });
    // The moving keys neither scroll the listing nor step a bar during a run (the key is taken).
    m_commands.OnCommand(ID_KEY_HOME, [this] { if (!IsRunning()) ScrollCommand(kTop); });
    m_commands.OnCommand(ID_KEY_END, [this] { if (!IsRunning()) ScrollCommand(kBottom); });
    m_commands.OnCommand(ID_KEY_PAGEUP, [this] { if (!IsRunning()) ScrollCommand(kPageUp); });
    m_commands.OnCommand(ID_KEY_PAGEDOWN, [this] { if (!IsRunning()) ScrollCommand(kPageDown); });
    m_commands.OnCommand(ID_KEY_DOWN, [this] { if (!IsRunning()) StepDown(); });
    m_commands.OnCommand(ID_KEY_UP, [this] { if (!IsRunning()) StepUp(); });
    for (unsigned id = ID_USER_BAR_FIRST; id <= ID_USER_BAR_LAST; ++id)
        m_commands.OnCommand(id, [this, id] {
            // The bars are searched at each press, so the whole range of ids can be registered
            // once and bars may come and go later. An id that no bar carries does nothing; if
            // several carry it, the last one found stays in view.
            const CBarList& bars = m_doc->GetBars();
            for (int i = CBarList::kDataStartBar; i < bars.GetBarCount(); ++i)
                if (bars.GetBar(i)->m_nCommandId == id)
                    GoToBar(i);
        });
}

// Returns null when the panes could not be made; the frame is already deleted then. The initial
// updates come after the frame has joined the area and before ActivateFrame shows it, so the panes
// are set up when they first appear. Without an area the frame has no parent to delete it.
CListSplitFrame* CreateListSplitFrame(QMdiArea* area, CVelmoraDoc* doc, IWaveFrameHost* host,
                                      const TopPaneChoosers& choosers, IListMemoryAnalyzer* analyzer)
{
    auto* frame = new CListSplitFrame(doc, host, choosers, analyzer);
    if (!frame->OnCreateClient()) {
        delete frame;
        return nullptr;
    }
    if (area)
        area->addSubWindow(frame);
    if (CListPosView* pos = frame->PositionColumn())
        pos->OnInitialUpdate();
    if (CListDataView* view = frame->DataView())
        view->OnInitialUpdate();
    if (CListTopPane* top = frame->TopPane())
        top->OnUpdate(nullptr, 0, nullptr);
    frame->ActivateFrame();
    return frame;
}

}  // namespace velmora
