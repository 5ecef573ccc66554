// The main frame's side of its toolbars: the toggle commands, the box writers
// that the run road and the child windows call, the RAM-size and trigger-page
// lists of the active document, and the fixed docking at every resize.
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>

#include "doc_host.h"
#include "frame_boxes.h"
#include "frame_document.h"
#include "main_frame.h"
#include "main_toolbars.h"
#include "modal_run.h"
#include "param_tables.h"
#include "warning_dialogs.h"
#include "toolbar_lists.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

// Selects a list entry of the page and count values, or shows the value in the edit part with no
// entry selected (also when the list is shorter than the entry's index).
void ShowChoice(QComboBox* box, int index, const std::string& text)
{
    // A frame without this box passes null here and nothing happens.
    if (!box)
        return;
    // Only an index the list really holds is selected; on an editable box Qt then copies the
    // entry's text into the edit part by itself.
    if (index >= 0 && index < box->count()) {
        box->setCurrentIndex(index);
        return;
    }
    // The selection goes first because dropping it empties the edit part; text written earlier
    // would be lost.
    box->setCurrentIndex(-1);
    // An index past the end of the list can still lie inside kPageCounts. With three entries in
    // the box and index 4, the edit shows kPageCounts[4] as long as the table reaches that far; a
    // negative index or one beyond the table shows the caller's text instead.
    const bool known = index >= 0 && index < static_cast<int>(kPageCounts.size());
    if (box->isEditable())
        box->setEditText(known ? QString::number(kPageCounts[static_cast<size_t>(index)]) : QString::fromStdString(text));
}

// Upper bound of the count that RefillTriggerCountList will show; anything outside 1 to 65535
// appears as 1.
constexpr int kMaxTriggerCount = 65535;

// Writes the edit part only and leaves the list selection as it was, so afterwards the current
// index need not match the shown text. A null box or one without an edit part is skipped.
void ShowText(QComboBox* box, const std::string& text)
{
    if (box && box->isEditable())
        box->setEditText(QString::fromStdString(text));
}

}  // namespace

// Gives each toolbar toggle its command and its check mark. The handlers look up m_toolbars when
// they run, not when they are registered, so it only has to exist by the first command or update.
void CMainFrame::RegisterToolbarCommands()
{
    for (unsigned id = ID_TOOLBAR_TOGGLE_FIRST; id <= ID_TOOLBAR_CONTRAST_SCREEN; ++id) {
        // The loop runs over the whole span up to the contrast screen id, which is not adjacent to
        // the other toggles by rule; ids in between that map to no toolbar get no handler.
        if (ToolbarIndexOfToggle(id) < 0)
            continue;
        m_frameTarget.OnCommand(id, [this, id] { m_toolbars->OnToolbarToggle(id); },
                                [this, id](plat::CCmdUI& ui) { ui.SetCheck(m_toolbars->IsToggleChecked(id)); });
    }
}

void CMainFrame::LoadToolbarState()
{
    m_toolbars->LoadToolbarState();
}

// Puts the toolbars back into their fixed rows after the base class has handled the new size. A
// resize that comes before the toolbars exist is passed to the base class alone.
void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_toolbars)
        m_toolbars->DockToolbars();
}

void CMainFrame::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click on a toolbar, on the empty dock area beside them or on the menu bar (the
    // frame's part the window manager leaves to it) opens the toolbar menu.
    QWidget* child = childAt(event->pos());
    // childAt returns the innermost widget, often a button or an edit inside a toolbar, so the
    // parents are walked up to the frame to see whether a bar holds it.
    bool onToolbar = false;
    for (QWidget* w = child; w && w != this; w = w->parentWidget())
        onToolbar = onToolbar || qobject_cast<QToolBar*>(w) != nullptr || qobject_cast<QMenuBar*>(w) != nullptr;
    // The dock area is the strip between the menu bar and the central widget. With a menu bar
    // ending at y 21 and a central widget starting at y 80, clicks from 22 to 79 count. Without a
    // central widget the lower edge is 0 and the strip is empty.
    const int dockTop = menuBar() ? menuBar()->geometry().bottom() : 0;
    const int dockBottom = centralWidget() ? centralWidget()->geometry().top() : 0;
    const bool onDockArea = !child && event->pos().y() > dockTop && event->pos().y() < dockBottom;
    if (!onToolbar && !onDockArea) {
        QMainWindow::contextMenuEvent(event);
        return;
    }
    // The order matters: the first call creates the menu's actions, the update then sets their
    // check marks, and only after that is the menu shown.
    QMenu* menu = m_toolbars->ToolbarMenu();
    UpdateCommandStates();
    menu->popup(event->globalPos());
    event->accept();
}

// Takes a snapshot of the boxes as they stand, with texts unparsed and an index of -1 where
// nothing is selected. Trigger count and page are given both as index and as text, since a typed
// value need not be an entry of the list.
FrameToolbarFields CMainFrame::GetToolbarFields() const
{
    FrameToolbarFields f;
    f.frequencyText = m_toolbars->RateBox()->currentText().toStdString();
    f.ramSizeIndex = m_toolbars->RamSizeBox()->currentIndex();
    f.triggerPositionText = m_toolbars->TriggerPosBox()->currentText().toStdString();
    f.triggerCountIndex = m_toolbars->TriggerCountBox()->currentIndex();
    f.triggerCountText = m_toolbars->TriggerCountBox()->currentText().toStdString();
    f.triggerPageIndex = m_toolbars->TriggerPageBox()->currentIndex();
    f.triggerPageText = m_toolbars->TriggerPageBox()->currentText().toStdString();
    f.indexMode = m_indexMode;
    return f;
}

// ---- box writers ----

bool CMainFrame::RamSizeBoxHasSelection() const
{
    return m_toolbars->RamSizeBox()->currentIndex() >= 0;
}

// Runs the command side of a RAM size choice; SetRamSizeIndex is the one that merely moves the
// selection in the box.
void CMainFrame::SelectRamSize(int index)
{
    BoxCommands().SelectRamSize(index);
}

void CMainFrame::ShowTriggerSettings() { BoxCommands().ShowTriggerSettings(); }

void CMainFrame::ShowItemHeight() { BoxCommands().ShowItemHeight(); }

void CMainFrame::ShowFontSize() { BoxCommands().ShowFontSize(); }

// The argument is not looked at. RefreshDelayBox is the form that first compares its document with
// the active one.
void CMainFrame::RefreshTriggerDelayBox(CVelmoraDoc*) { BoxCommands().ShowDocTriggerDelay(); }

// Signals are held back so that listeners to index changes do not take this for a new choice. An
// index outside the list clears the selection: 9 in a list of five entries becomes -1.
void CMainFrame::SetRamSizeIndex(int index)
{
    QComboBox* box = m_toolbars->RamSizeBox();
    box->blockSignals(true);
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    box->blockSignals(false);
}

void CMainFrame::SetTriggerPageText(const std::string& text) { ShowText(m_toolbars->TriggerPageBox(), text); }

void CMainFrame::SetTriggerCountText(const std::string& text) { ShowText(m_toolbars->TriggerCountBox(), text); }

void CMainFrame::SetRateText(const std::string& text) { ShowText(m_toolbars->RateBox(), text); }

void CMainFrame::SetTriggerPositionText(const std::string& text) { ShowText(m_toolbars->TriggerPosBox(), text); }

// Rebuilds the list from the full kPageCounts table and then shows the active document's count, or
// 1 without a document.
void CMainFrame::RefillTriggerCountList()
{
    CFrameDocument* active = GetActiveDocument();
    QComboBox* box = m_toolbars->TriggerCountBox();
    box->blockSignals(true);
    box->clear();
    for (int c : kPageCounts)
        box->addItem(QString::number(c));
    const int count = active ? active->GetDoc().GetParam().GetTriggerCount() : 1;
    // Written after the refill, because clearing the list and adding the first entry both change
    // the edit text. A count of 500 is shown as it is, while 0 or 70000 is shown as 1.
    ShowText(box, std::to_string(count >= 1 && count <= kMaxTriggerCount ? count : 1));
    box->blockSignals(false);
}

// Refills the page list for the current limits. The typed or selected page is checked only if the
// refill returns true.
void CMainFrame::BoundTriggerPageCount()
{
    QComboBox* box = m_toolbars->TriggerPageBox();
    box->blockSignals(true);
    if (FillTriggerPageList())
        BoxCommands().CheckTriggerPage();
    box->blockSignals(false);
}

// Compares addresses, so an equal copy of the document does not count, and without an active
// document the answer is false. The toolbars show one document at a time; the refresh methods
// below use this to keep a background document from overwriting them.
bool CMainFrame::IsActiveDoc(const CVelmoraDoc& doc) const
{
    CFrameDocument* active = GetActiveDocument();
    return active && &active->GetDoc() == &doc;
}

void CMainFrame::RefreshTriggerBoxes(CVelmoraDoc& doc)
{
    if (IsActiveDoc(doc))
        BoxCommands().ShowTriggerSettings();
}

void CMainFrame::RefreshDelayBox(CVelmoraDoc& doc)
{
    if (IsActiveDoc(doc))
        BoxCommands().ShowDocTriggerDelay();
}

// Hands over the delay read from the given document here, where RefreshDelayBox leaves reading it
// to the box commands.
void CMainFrame::ShowTriggerDelay(CVelmoraDoc& doc)
{
    if (IsActiveDoc(doc))
        BoxCommands().ShowTriggerDelay(doc.GetParam().GetTriggerDelay());
}

void CMainFrame::SetTriggerDelayText(const std::string& text)
{
    if (QLineEdit* edit = m_toolbars->TriggerDelayEdit())
        edit->setText(QString::fromStdString(text));
}

// Passing true is only a request: the box stays disabled without an active document or while that
// document is running.
void CMainFrame::EnableFontSizeBox(bool on)
{
    CFrameDocument* active = GetActiveDocument();
    m_toolbars->FontSizeBox()->setEnabled(on && active && !active->IsRunning());
}

void CMainFrame::SetItemHeightText(const std::string& text) { ShowText(m_toolbars->HeightBox(), text); }

void CMainFrame::SetFontSizeText(const std::string& text) { ShowText(m_toolbars->FontSizeBox(), text); }

void CMainFrame::SetTriggerCountChoice(int index, const std::string& editText)
{
    ShowChoice(m_toolbars->TriggerCountBox(), index, editText);
}

void CMainFrame::SetTriggerPageChoice(int index, const std::string& editText)
{
    ShowChoice(m_toolbars->TriggerPageBox(), index, editText);
}

// ---- lists of the active document ----

void CMainFrame::FillRamSizeList(bool withoutTop)
{
    m_toolbars->FillRamSizeList(withoutTop);
}

// Refills the RAM size list and not the rate box; the stacked units, the compression and its type
// decide whether the top size is left out. The refill ends with no selection, so the index has to
// be set after it. If the stored index lies past the shortened list, nothing is selected.
void CMainFrame::UpdateRateList()
{
    CFrameDocument* doc = GetActiveDocument();
    if (!doc)
        return;
    const CParamClass& p = doc->GetDoc().GetParam();
    FillRamSizeList(IsWithoutTopRamSize(p.GetStackedUnits().m_bEnabled != 0, p.GetCompression() != 0,
                                        p.GetCompressionType()));
    SetRamSizeIndex(p.GetRamSizeIndex());
}

// Brings the RAM size list, its selection and the rate text in line with the document, provided it
// is the active one.
void CMainFrame::RefreshSamplingBoxes(CVelmoraDoc& doc)
{
    CFrameDocument* active = GetActiveDocument();
    if (!active || &active->GetDoc() != &doc)
        return;
    UpdateRateList();
    SetRateText(doc.GetParam().GetFrequencyText());
}

// The limit follows from the document's RAM size index and the model family; without a document a
// single page is allowed.
int CMainFrame::GetMaxTriggerPages() const
{
    CFrameDocument* doc = GetActiveDocument();
    if (!doc)
        return 1;
    return MaxTriggerPages(doc->GetDoc().GetParam().GetRamSizeIndex(), CurrentIdentity().GetModelFamily());
}

bool CMainFrame::FillTriggerPageList()
{
    return BoxCommands().FillTriggerPageList();
}

int CMainFrame::GetHeightChoiceCount() const
{
    return HeightChoiceCount(LoadedModelOptions());
}

int CMainFrame::GetPageChoiceCount() const
{
    return PageChoiceCount(LoadedModelOptions());
}

void CMainFrame::SetTriggerPageMode(CVelmoraDoc* doc)
{
    m_toolbars->TriggerPageBox()->SetDocument(doc);
}

// ---- the boxes' commands ----

CBoxCommands& CMainFrame::BoxCommands() const
{
    // The object exists only once WireBoxes has run, so every box writer that goes through here
    // depends on that call having been made.
    return m_boxWiring->commands;
}

// Connects the toolbar controls with their commands. The toolbars must already be created, because
// the loops below look up their boxes, edits and actions.
void CMainFrame::WireBoxes()
{
    m_boxWiring = std::make_unique<CBoxWiring>(*this, *m_toolbars, *m_setup.profile);
    CBoxCommands& c = m_boxWiring->commands;
    CFrameToolbarBoxes& boxes = m_boxWiring->boxes;
    // The state is worked out anew at each question, so the update handlers and the button
    // commands judge by the same current conditions.
    auto enabled = [this](unsigned id) {
        const bool hasChild = m_mdi && m_mdi->currentSubWindow() != nullptr;
        return IsBoxCommandEnabled(id, BoxCommands().UpdateState(hasChild));
    };
    // Makes an update handler for one id. It holds its own copy of the enabled function, so it
    // stays usable after WireBoxes has returned.
    auto rule = [enabled](unsigned id) { return [enabled, id](plat::CCmdUI& ui) { ui.Enable(enabled(id)); }; };
    // The buttons act only while enabled, also when reached by their keys (F2, F3).
    const std::pair<unsigned, void (CBoxCommands::*)()> buttons[] = {
        {ID_RAM_SIZE_UP, &CBoxCommands::OnRamSizeUp},       {ID_RAM_SIZE_NEXT, &CBoxCommands::OnRamSizeNext},
        {ID_CLOCK_UP, &CBoxCommands::OnClockUp},            {ID_CLOCK_NEXT, &CBoxCommands::OnClockNext},
        {ID_TRIGGER_POS_UP, &CBoxCommands::OnTriggerPosUp}, {ID_TRIGGER_POS_NEXT, &CBoxCommands::OnTriggerPosNext},
    };
    for (const auto& [id, handler] : buttons) {
        // Plain copies, since names from a structured binding cannot be captured by a lambda
        // before C++20.
        const unsigned command = id;
        const auto run = handler;
        m_frameTarget.OnCommand(command, [this, enabled, command, run] {
            if (enabled(command))
                (BoxCommands().*run)();
        }, rule(command));
    }
    // The boxes: their enable rules, their choices and Enter in their edits.
    struct BoxDef {
        // A null onChoice marks a control without a list, which has nothing to select from.
        unsigned id;
        IToolbarBoxes::Box box;
        void (CBoxCommands::*onChoice)();
    };
    const BoxDef defs[] = {
        {ID_RAM_SIZE_BOX, IToolbarBoxes::kRamSize, &CBoxCommands::OnRamSizeSelChange},
        {ID_CLOCK_BOX, IToolbarBoxes::kRate, &CBoxCommands::OnClockSelChange},
        {ID_TRIGGER_POS_BOX, IToolbarBoxes::kTriggerPos, &CBoxCommands::OnTriggerPosSelChange},
        {ID_TRIGGER_PAGE_BOX, IToolbarBoxes::kTriggerPage, &CBoxCommands::OnTriggerPageSelChange},
        {ID_TRIGGER_COUNT_BOX, IToolbarBoxes::kTriggerCount, &CBoxCommands::OnTriggerCountSelChange},
        {ID_HEIGHT_BOX, IToolbarBoxes::kHeight, &CBoxCommands::OnHeightSelChange},
        {ID_FONT_SIZE_BOX, IToolbarBoxes::kFontSize, &CBoxCommands::OnFontSizeSelChange},
        {ID_TRIGGER_DELAY_EDIT, IToolbarBoxes::kTriggerDelay, nullptr},
    };
    for (const BoxDef& d : defs) {
        m_frameTarget.OnUpdate(d.id, rule(d.id));
        // Found by the id that PlaceControl stored in the action; if no toolbar holds the control
        // there is nothing to add.
        if (QAction* action = m_toolbars->ControlAction(d.id))
            m_actions.emplace_back(action, d.id);
        if (QComboBox* combo = boxes.Combo(d.box); combo && d.onChoice) {
            const auto onChoice = d.onChoice;
            // activated is sent for a choice made by the user and not for setCurrentIndex, so the
            // writers above do not start these commands.
            connect(combo, &QComboBox::activated, this, [this, onChoice] {
                MarkSettingsChanged();
                (BoxCommands().*onChoice)();
                // A choice can change what the other controls may do, so their states are
                // refreshed at once.
                UpdateCommandStates();
            });
        }
        if (d.box == IToolbarBoxes::kRamSize)
            continue;  // a list without an edit part
        if (QLineEdit* edit = boxes.EditOf(d.box)) {
            // One filter serves both the edit and its combo and remembers which box it stands for.
            // Qt does not take ownership of it, so m_boxWiring keeps it alive; moving the
            // unique_ptr leaves the filter's address unchanged.
            auto filter = std::make_unique<CBoxEnterFilter>(*this, c, d.box);
            // An edit box keeps the focus itself and hands its keys to its edit part directly,
            // past the edit's filters: the key a person types is seen on the box.
            edit->installEventFilter(filter.get());
            if (QComboBox* combo = boxes.Combo(d.box))
                combo->installEventFilter(filter.get());
            m_boxWiring->filters.push_back(std::move(filter));
        }
    }
}

// Offers Return and keypad Enter to the box commands. If OnEnter returns false, the key goes on to
// the widget like any other.
bool CBoxEnterFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_commands.OnEnter(m_box)) {
            m_frame.UpdateCommandStates();
            return true;  // the typed text is taken; the edit does not see the key
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- the boxes as the commands see them ----

QComboBox* CFrameToolbarBoxes::Combo(Box box) const
{
    // The trigger delay is a plain edit and ends in the default branch. The null result is what
    // sends GetText and SetText on to EditOf.
    switch (box) {
    case kRamSize: return m_bars.RamSizeBox();
    case kRate: return m_bars.RateBox();
    case kTriggerPos: return m_bars.TriggerPosBox();
    case kTriggerPage: return m_bars.TriggerPageBox();
    case kTriggerCount: return m_bars.TriggerCountBox();
    case kHeight: return m_bars.HeightBox();
    case kFontSize: return m_bars.FontSizeBox();
    default: return nullptr;
    }
}

QLineEdit* CFrameToolbarBoxes::EditOf(Box box) const
{
    // Also null for a combo without an edit part, as the RAM size box is, so callers have to test
    // the result.
    if (box == kTriggerDelay)
        return m_bars.TriggerDelayEdit();
    QComboBox* combo = Combo(box);
    return combo ? combo->lineEdit() : nullptr;
}

int CFrameToolbarBoxes::GetSelection(Box box) const
{
    QComboBox* combo = Combo(box);
    return combo ? combo->currentIndex() : -1;
}

// Silent like SetRamSizeIndex, with the same rule that an index outside the list clears the
// selection.
void CFrameToolbarBoxes::SetSelection(Box box, int index)
{
    if (QComboBox* combo = Combo(box)) {
        combo->blockSignals(true);
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        combo->blockSignals(false);
    }
}

std::string CFrameToolbarBoxes::GetText(Box box) const
{
    if (QComboBox* combo = Combo(box))
        return combo->currentText().toStdString();
    QLineEdit* edit = EditOf(box);
    return edit ? edit->text().toStdString() : std::string();
}

void CFrameToolbarBoxes::SetText(Box box, const std::string& text)
{
    // A combo that cannot be edited keeps its text; it does not fall through to the edit branch,
    // which is for the trigger delay.
    if (QComboBox* combo = Combo(box)) {
        if (combo->isEditable())
            combo->setEditText(QString::fromStdString(text));
    } else if (QLineEdit* edit = EditOf(box)) {
        edit->setText(QString::fromStdString(text));
    }
}

int CFrameToolbarBoxes::GetCount(Box box) const
{
    QComboBox* combo = Combo(box);
    return combo ? combo->count() : 0;
}

// An index outside the list gives an empty string, the same as a control without a list.
std::string CFrameToolbarBoxes::GetItemText(Box box, int index) const
{
    QComboBox* combo = Combo(box);
    return combo && index >= 0 && index < combo->count() ? combo->itemText(index).toStdString() : std::string();
}

// The whole text has to match: "10" does not find "100". No match and no list both give -1.
int CFrameToolbarBoxes::FindExact(Box box, const std::string& text) const
{
    QComboBox* combo = Combo(box);
    return combo ? combo->findText(QString::fromStdString(text), Qt::MatchExactly) : -1;
}

void CFrameToolbarBoxes::ClearList(Box box)
{
    if (QComboBox* combo = Combo(box)) {
        combo->blockSignals(true);
        combo->clear();
        combo->blockSignals(false);
    }
}

// Qt selects the first entry added to an empty combo, so the selection is dropped again after each
// one. Callers therefore set selection and text after the last entry has been added.
void CFrameToolbarBoxes::AddItem(Box box, const std::string& text)
{
    if (QComboBox* combo = Combo(box)) {
        combo->blockSignals(true);
        combo->addItem(QString::fromStdString(text));
        combo->setCurrentIndex(-1);
        combo->blockSignals(false);
    }
}

void CFrameToolbarBoxes::SelectAllText(Box box)
{
    if (QLineEdit* edit = EditOf(box))
        edit->selectAll();
}

// Takes effect only where the edit part is a CNumberEdit; for other controls the cast gives null
// and the value is dropped.
void CFrameToolbarBoxes::SetEditValue(Box box, int value)
{
    if (auto* edit = dynamic_cast<CNumberEdit*>(EditOf(box))) {
        edit->SetModified(true);
        edit->SetValue(value);
    }
}

// ---- the frame as the commands see it ----

CVelmoraDoc* CFrameBoxHost::ActiveDocument() const
{
    CFrameDocument* doc = m_frame.GetActiveDocument();
    return doc ? &doc->GetDoc() : nullptr;
}

const CModelOptions* CFrameBoxHost::Options() const
{
    return LoadedModelOptions();
}

int CFrameBoxHost::ModelFamily() const
{
    return CurrentIdentity().GetModelFamily();
}

std::string CFrameBoxHost::ModelName() const
{
    return param_tables::CurrentModel().modelName;
}

bool CFrameBoxHost::RunDoubleModeWarning()
{
    CWarningTipDlg dlg(nullptr, 0, 1);
    // Only an accepted dialog counts as consent; closing it in another way returns false.
    return RunModal(dlg) == QDialog::Accepted;
}

void CFrameBoxHost::UpdateStatistics(CVelmoraDoc& doc)
{
    // Without a document host the statistics are left as they are.
    if (IDocumentHost* host = GetDocumentHost())
        host->UpdateStatistics(doc);
}

}  // namespace velmora
