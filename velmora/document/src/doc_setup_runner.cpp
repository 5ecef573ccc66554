// The document's set-up runner and its two set-up commands.
#include "doc_host.h"
#include "setup_dialogs.h"
#include "velmora_doc.h"

#include "platform/profile.h"

namespace velmora {

namespace {
ISetupDialogHost*& InstalledSetupHost()
{
    static ISetupDialogHost* host = nullptr;
    return host;
}
}  // namespace

ISetupDialogHost* GetSetupDialogHost()
{
    return InstalledSetupHost();
}

ISetupDialogHost* SetSetupDialogHost(ISetupDialogHost* host)
{
    ISetupDialogHost* previous = InstalledSetupHost();
    InstalledSetupHost() = host;
    return previous;
}

int CVelmoraDoc::GetTriggerModuleInChannel() const
{
    const CViewItem* row = FindViewItemById(m_param.GetTcInItemId());
    return row ? row->GetChannel() : 0;
}

bool CVelmoraDoc::DoSetupDialog(int which)
{
    ISetupDialogHost* dialogs = GetSetupDialogHost();
    if (which != 1 || !dialogs || !dialogs->RunSamplingSetup(*this))
        return false;
    IDocumentHost* host = GetDocumentHost();
    const bool modeChanged = m_param.IsSamplingModeChanged();
    if (modeChanged) {
        if (m_param.GetCompression())
            m_param.ClearStatisticsChannels(m_param.GetCompressionType() == 1 ? 3 : 2);
        if (host)
            host->UpdateStatistics(*this);
    }
    if (host) {
        host->RefillTriggerCountList();
        host->BoundTriggerPageCount();
    }
    int indexMode = kDefaultIndexMode;
    if (auto profile = plat::CProfile::Default())
        indexMode = profile->GetInt("AreaDataMode", "IndexMode", kDefaultIndexMode);
    for (CDocView* view : GetViews())
        if (view->GetViewKind() == DocViewKind::TopPane || view->GetViewKind() == DocViewKind::ListTopPane)
            view->SetIndexMode(indexMode);
    if (modeChanged)
        SetHasData(false);
    UpdateAllViews(nullptr, 1);
    return true;
}

bool CVelmoraDoc::OnSamplingSetup()
{
    return DoSetupDialog(1);
}

bool CVelmoraDoc::OnSignalFilter()
{
    ISetupDialogHost* dialogs = GetSetupDialogHost();
    if (!dialogs || !dialogs->RunSignalFilter(*this))
        return false;
    for (CDocView* view : GetViews())
        if (view->GetViewKind() == DocViewKind::ButtonEnableView)
            view->InvalidateView();
    return true;
}

}  // namespace velmora
