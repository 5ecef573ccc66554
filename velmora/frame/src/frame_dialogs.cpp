/*
 * Runs the frame's document dialogs, each built for one call and shown modally, and links them
 * into the chain of document dialog handlers. InstallFrameDialogs puts the handler object in
 * front, and a dialog it does not override goes on to the handler behind it. The two debug dialogs
 * stand outside the chain as plain functions.
 */
#include "frame_dialogs.h"

#include "color_button.h"
#include "debug_dialogs.h"
#include "doc_dialogs.h"
#include "doc_host.h"
#include "dso_stacked_dlg.h"
#include "live_mode_dlgs.h"
#include "modal_run.h"
#include "multi_stack_dlg.h"
#include "noise_filter_dlg.h"
#include "setup_openers.h"
#include "trigger_sheet_opener.h"
#include "velmora_doc.h"

#include <QApplication>
#include <QDialog>

namespace velmora {

namespace {

// In front of the set-up dialogs.
class CFrameDocumentDialogs : public CSetupDocumentDialogs {
public:
    bool RunNoiseFilterDialog(CVelmoraDoc& doc, bool& selectionChanged) override;
    void RunFrequencyModeWindow(CVelmoraDoc& doc) override;
    void RunLogicModeWindow(CVelmoraDoc& doc) override;
    bool RunDsoStackedDialog(CVelmoraDoc& doc, CDsoStackedValues& values) override;
    bool RunMultiStackDialog(CVelmoraDoc& doc) override { return velmora::RunMultiStackDialog(doc); }
    // The colour dialog over the active window.
    bool RunColorDialog(uint32_t& color, std::array<uint32_t, 16>& custom) override
    {
        return ChooseColor(QApplication::activeWindow(), color, custom);
    }
};

bool CFrameDocumentDialogs::RunNoiseFilterDialog(CVelmoraDoc& doc, bool& selectionChanged)
{
    const IDocumentHost* host = GetDocumentHost();
    // Without a document host the dialog is still built and shown, with a null options pointer.
    CNoiseFilterDlg dialog(host ? &host->GetModelOptions() : nullptr);
    dialog.SetDocument(&doc);
    const bool ok = RunModal(dialog) == QDialog::Accepted;
    // Read whatever the answer was, so a cancelled dialog can still report a changed selection.
    selectionChanged = dialog.IsChanged();
    return ok;
}

void CFrameDocumentDialogs::RunFrequencyModeWindow(CVelmoraDoc& doc)
{
    CFrequencyModeDlg dialog;
    dialog.SetDocument(&doc);
    RunModal(dialog);
}

void CFrameDocumentDialogs::RunLogicModeWindow(CVelmoraDoc& doc)
{
    CLogicModeDlg dialog;
    dialog.SetDocument(&doc);
    RunModal(dialog);
}

bool CFrameDocumentDialogs::RunDsoStackedDialog(CVelmoraDoc& doc, CDsoStackedValues& values)
{
    CDsoStackedDlg dialog;
    // A document the dialog refuses keeps it from being shown at all; then, as on cancel, `values`
    // is left as the caller passed it.
    if (!dialog.SetDocument(&doc) || RunModal(dialog) != QDialog::Accepted)
        return false;
    values = dialog.Values();
    return true;
}

}  // namespace

void InstallFrameDialogs()
{
    // Static because the chain keeps a pointer to it after this call returns.
    static CFrameDocumentDialogs dialogs;
    // Already in front: the set-up dialogs are behind them. Installing those again now would
    // put them in front and close the chain into a ring.
    if (GetDocumentDialogs() == &dialogs)
        return;
    InstallSetupDialogs();
    // The inner call runs first: it puts this object in front and returns the handler that was
    // there, which becomes the next one. The set-up dialogs must therefore be installed before
    // this line.
    dialogs.SetNext(SetDocumentDialogs(&dialogs));
}

void RunParameterDumpDialog(CVelmoraDoc& doc)
{
    CParameterDumpDlg dialog;
    dialog.SetDocument(&doc);
    RunModal(dialog);
}

void RunMemoryDataDialog(CVelmoraDoc& doc)
{
    CMemoryDataDlg dialog;
    dialog.SetDocument(&doc);
    RunModal(dialog);
}

}  // namespace velmora
