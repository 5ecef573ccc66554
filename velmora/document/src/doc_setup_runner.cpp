// The document's set-up runner and its two set-up commands.
#include "doc_host.h"
#include "doc_dialogs.h"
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

// Sampling Setup through the installed set-up dialogs, then the steps after its OK.
bool CVelmoraDoc::RunSamplingSetupDialog()
{
    ISetupDialogHost* dialogs = GetSetupDialogHost();
    if (!dialogs || !dialogs->RunSamplingSetup(*this))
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
        host->RefreshSamplingBoxes(*this);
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
    return DoSetupDialog(kSamplingSetup);
}

bool CVelmoraDoc::OnSignalFilter()
{
    // The program's set-up dialogs where installed, else the document's dialog hooks.
    ISetupDialogHost* setup = GetSetupDialogHost();
    IDocumentDialogs* dialogs = GetDocumentDialogs();
    const bool ok = setup ? setup->RunSignalFilter(*this) : (dialogs && dialogs->RunSignalFilterDialog(*this));
    if (!ok)
        return false;
    for (CDocView* view : GetViews())
        if (view->GetViewKind() == DocViewKind::ButtonEnableView)
            view->InvalidateView();
    return true;
}

bool CVelmoraDoc::AcceptChannelSetup(const CChannelSetupPage& page, bool reserveWaveform)
{
    if (!reserveWaveform) {
        const uint32_t depth = static_cast<uint32_t>(m_param.GetRecordDepth());
        SetMemoryDepth(depth);
        SetRecordLength(depth);
        AllocSampleBuffer();
        SetHasData(false);
    }
    ApplyChannelSetup(&page);
    m_param.GetSpiParameter().ClearRowReferences();
    AutoAdjustColors();
    if (IDocumentHost* host = GetDocumentHost())
        host->UpdateStatistics(*this);
    UpdateAllViews(nullptr, 1);
    return true;
}

}  // namespace velmora
