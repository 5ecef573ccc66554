// The main frame's side of its toolbars: the toggle commands, the box writers
// that the run road and the child windows call, the RAM-size and trigger-page
// lists of the active document, and the fixed docking at every resize.
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "doc_host.h"
#include "main_frame.h"
#include "main_toolbars.h"
#include "toolbar_lists.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

// Selects a list entry, or shows the text in the edit part with no entry selected.
void ShowChoice(QComboBox* box, int index, const std::string& text)
{
    if (!box)
        return;
    if (index >= 0 && index < box->count()) {
        box->setCurrentIndex(index);
    } else {
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->setEditText(QString::fromStdString(text));
    }
}

void ShowText(QComboBox* box, const std::string& text)
{
    if (box && box->isEditable())
        box->setEditText(QString::fromStdString(text));
}

}  // namespace

void CMainFrame::RegisterToolbarCommands()
{
    for (unsigned id = ID_TOOLBAR_TOGGLE_FIRST; id <= ID_TOOLBAR_CONTRAST_SCREEN; ++id) {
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

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_toolbars)
        m_toolbars->DockToolbars();
}

void CMainFrame::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click on a toolbar or on the empty dock area beside them opens the toolbar menu.
    QWidget* child = childAt(event->pos());
    bool onToolbar = false;
    for (QWidget* w = child; w && w != this; w = w->parentWidget())
        onToolbar = onToolbar || qobject_cast<QToolBar*>(w) != nullptr;
    const int dockTop = menuBar() ? menuBar()->geometry().bottom() : 0;
    const int dockBottom = centralWidget() ? centralWidget()->geometry().top() : 0;
    const bool onDockArea = !child && event->pos().y() > dockTop && event->pos().y() < dockBottom;
    if (!onToolbar && !onDockArea) {
        QMainWindow::contextMenuEvent(event);
        return;
    }
    QMenu* menu = m_toolbars->ToolbarMenu();
    UpdateCommandStates();
    menu->popup(event->globalPos());
    event->accept();
}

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

void CMainFrame::SelectRamSize(int index)
{
    SetRamSizeIndex(index);
}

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

int CMainFrame::GetMaxTriggerPages() const
{
    CFrameDocument* doc = GetActiveDocument();
    if (!doc)
        return 1;
    return MaxTriggerPages(doc->GetDoc().GetParam().GetRamSizeIndex(), CurrentIdentity().GetModelFamily());
}

bool CMainFrame::FillTriggerPageList()
{
    CFrameDocument* doc = GetActiveDocument();
    if (!doc)
        return false;
    CPageCountCombo* box = m_toolbars->TriggerPageBox();
    const int count = PageListCount(GetMaxTriggerPages());
    box->blockSignals(true);
    box->clear();
    for (int i = 0; i < count; ++i)
        box->addItem(QString::number(kPageCounts[static_cast<size_t>(i)]));
    box->setCurrentIndex(-1);
    // The stored count stays in the text even when the new list no longer offers it.
    box->setEditText(QString::number(doc->GetDoc().GetParam().GetTriggerPage()));
    box->blockSignals(false);
    return true;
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

}  // namespace velmora
