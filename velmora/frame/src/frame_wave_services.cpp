/*
 * Answers the requests of the waveform and listing windows by passing them to the main frame's
 * panels, contrast object and dialogs. Most calls fetch their target from the frame at the moment
 * of use and do nothing when it is absent, so no panel pointer is stored here. The dialog calls
 * run modally and give back a result only when the user accepts.
 */
#include "frame_wave_services.h"

#include "bus_data_color_dlg.h"
#include "contrast_records.h"
#include "dock_panels.h"
#include "frame_contrast.h"
#include "frame_search_windows.h"
#include "main_frame.h"
#include "modal_run.h"
#include "packet_list_dlg.h"
#include "select_bar_dialog.h"
#include "velmora_doc.h"

#include <QDialog>

namespace velmora {

// ---- packet list, memory analyzer, statistics, navigator

bool CFrameWaveServices::IsPacketListFollowing() const
{
    // Visibility is tested first, and the short circuit means a hidden list is not asked for its
    // sync state.
    return m_frame.IsPacketListVisible() && m_frame.GetPacketList()->IsSyncOn();
}

void CFrameWaveServices::PacketListSyncToPosition(double position)
{
    if (CPacketListDlg* list = m_frame.GetPacketList())
        list->SyncToPosition(position);
}

void CFrameWaveServices::PacketListUpdateScrollBar()
{
    if (CPacketListDlg* list = m_frame.GetPacketList())
        list->UpdateScrollBar();
}

bool CFrameWaveServices::IsMemoryAnalyzerVisible() const
{
    return m_frame.IsMemoryAnalyzerVisible();
}

void CFrameWaveServices::MemoryAnalyzerValidateTrackedBar()
{
    if (IMemoryAnalyzerPanel* memory = m_frame.GetMemoryAnalyzer())
        memory->ValidateTrackedBar();
}

bool CFrameWaveServices::MemoryAnalyzerIsTrackedBar(int bar) const
{
    IMemoryAnalyzerPanel* memory = m_frame.GetMemoryAnalyzer();
    // Without an analyzer panel no bar counts as tracked, so the answer is false.
    return memory && memory->IsTrackedBar(bar);
}

void CFrameWaveServices::MemoryAnalyzerGoToPosition(double position)
{
    if (IMemoryAnalyzerPanel* memory = m_frame.GetMemoryAnalyzer())
        memory->GoToPosition(position);
}

// The zoom box shows the active document's zoom after the views changed it.
void CFrameWaveServices::UpdateZoomText()
{
    // The scale is read from the frame's active document, not from the view that asked; with no
    // active document the old text stays.
    if (CFrameDocument* doc = m_frame.GetActiveDocument())
        m_frame.UpdateZoomText(doc->GetDoc().GetParam().GetZoomScale());
}

void CFrameWaveServices::UpdateStatistics(CVelmoraDoc* doc)
{
    m_frame.UpdateStatistics(doc);
}

void CFrameWaveServices::NavigatorRedraw()
{
    if (m_frame.HasNavigator())
        m_frame.NavigatorRedraw();
}

CNavigatorDlg* CFrameWaveServices::GetNavigator() const
{
    return m_frame.GetNavigator();
}

void CFrameWaveServices::ShowNavigatorBar(bool show)
{
    m_frame.ShowNavigator(show, false);
}

std::string CFrameWaveServices::GetShortcutText(unsigned command) const
{
    return m_frame.GetShortcutText(command);
}

// ---- data contrast

void CFrameWaveServices::SyncContrastPartner(CVelmoraDoc* doc)
{
    CFrameContrast* c = m_frame.FindContrast();
    // The flag breaks a loop: moving the partner view can bring a call back here while the first
    // is still running, and that inner call returns at once. The flag belongs to this object, so
    // it covers both documents of the pair.
    if (!c || !doc || m_syncingPartner)
        return;
    m_syncingPartner = true;
    c->DocList().SyncPartnerView(doc, false);
    m_syncingPartner = false;
}

void CFrameWaveServices::ResetContrast(bool)
{
    // FindContrast may give null when there is no contrast object, and then there is nothing to
    // reset. The bool argument has no effect.
    if (CFrameContrast* c = m_frame.FindContrast())
        c->ResetContrast();
}

void CFrameWaveServices::RefreshHeaderModule(bool full)
{
    if (CFrameContrast* c = m_frame.FindContrast())
        c->RefreshHeaderModule(full);
}

void CFrameWaveServices::NotifyBarsMoved(CVelmoraDoc* doc)
{
    if (CFrameContrast* c = m_frame.FindContrast())
        c->OnBarMoved(doc);
}

bool CFrameWaveServices::CanStepDifference() const
{
    const CFrameContrast* c = m_frame.FindContrast();
    // Callers can use this to enable the step commands; without a contrast it is false, matching
    // StepDifference, which then does nothing.
    return c && c->CanStepDifference();
}

void CFrameWaveServices::StepDifference(bool next)
{
    if (CFrameContrast* c = m_frame.FindContrast())
        c->StepDifference(next);
}

// ---- dialogs and tools

int CFrameWaveServices::RunSelectBarDialog(CVelmoraDoc* doc)
{
    CSelectBarDlg dlg;
    dlg.SetDocument(doc);
    dlg.SetSkipAutoBars(true);
    // The selected bar is read while the dialog still exists, as it is a local object. Any result
    // other than Accepted gives -1, so callers must test for that before using the number as a
    // bar.
    return RunModal(dlg) == QDialog::Accepted ? dlg.GetSelBar() : -1;
}

int CFrameWaveServices::RunBarChoiceDialog(CVelmoraDoc* doc, bool place)
{
    CSelectBarDlg dlg;
    dlg.SetDocument(doc);
    // Unlike the dialog above, this one does not set the skipping of auto bars; it passes the
    // place flag instead. The result follows the same -1 rule.
    dlg.SetFlag(place);
    return RunModal(dlg) == QDialog::Accepted ? dlg.GetSelBar() : -1;
}

std::unique_ptr<IWaveSearchWindow> CFrameWaveServices::CreateSearchWindow(CVelmoraDoc* doc, CWaveView* view, int kind)
{
    return MakeWaveSearchWindow(doc, view, kind);
}

bool CFrameWaveServices::RunBusDataColorDialog(CVelmoraDoc* doc, WaveColorRule& rule)
{
    CBusColorRule chosen;
    // The namespace prefix is needed because this method has the same name and would hide the free
    // function. A null document or a cancelled dialog returns before the copy below, so the
    // caller's rule keeps its old values.
    if (!doc || !velmora::RunBusDataColorDialog(*doc, chosen))
        return false;
    rule.condition = chosen.condition;
    rule.minimum = chosen.minimum;
    rule.maximum = chosen.maximum;
    rule.colour = chosen.color;
    return true;
}

void CFrameWaveServices::CancelExport(CVelmoraDoc* doc)
{
    // This only raises a flag on the document and returns at once; it does not wait for an export
    // to end.
    if (doc)
        doc->m_bExportCancel = true;
}

bool CFrameWaveServices::ActivateCaptureTool()
{
    return m_frame.ActivateCaptureTool();
}

}  // namespace velmora
