#include "setup_openers.h"

#include "channel_trigger_dlg.h"
#include "modal_run.h"
#include "sampling_setup_dlg.h"
#include "signal_filter_dlg.h"
#include "signal_page.h"

#include "doc_view.h"
#include "velmora_doc.h"

namespace velmora {

bool CSetupDialogHost::RunSamplingSetup(CVelmoraDoc& doc)
{
    CSamplingSetupDlg dlg(nullptr);
    dlg.SetDocument(&doc);
    return RunModal(dlg) == QDialog::Accepted;
}

bool CSetupDialogHost::RunSignalFilter(CVelmoraDoc& doc)
{
    return RunSignalFilterDialog(doc);
}

bool CSetupDialogHost::RunChannelsSetup(CVelmoraDoc& doc)
{
    return RunChannelsSetupDialog(doc);
}

bool OpenChannelTriggerSetup(CVelmoraDoc& doc)
{
    if (!RunChannelTriggerDialog(doc))
        return false;
    for (CDocView* view : doc.GetViews())
        if (view->GetViewKind() == DocViewKind::ButtonView)
            view->InvalidateView();
    return true;
}

void InstallSetupDialogs()
{
    static CSetupDialogHost host;
    SetSetupDialogHost(&host);
}

}  // namespace velmora
