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
        // The channels the new sampling mode leaves out lose their statistics: 24..31 with
        // compression type 1, 16..31 with type 2.
        const int type = m_param.GetCompressionType();
        if (type == 1 || type == 2)
            m_param.ClearStatisticsChannels(type == 1 ? 3 : 2);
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
    // The rows are made anew: the built-in buses of old project files and the old SPI record's
    // rows are gone, and the logic analyzer arms first again in a stacked capture.
    CProjectFileState& p = m_project;
    p.m_nIicBusId = p.m_nUartRxBusId = p.m_nUartTxBusId = p.m_nSpiMosiBusId = p.m_nSpiMisoBusId = 0;
    p.m_bIicBus = p.m_bIicBus2 = p.m_bUartBus = p.m_bUartBus2 = 0;
    m_param.GetSpiParameter().ClearRowReferences();
    m_nDsoMaster = kDsoMasterAnalyzer;
    if (!reserveWaveform) {
        const uint32_t depth = static_cast<uint32_t>(m_param.GetRecordDepth());
        SetMemoryDepth(depth);
        SetRecordLength(depth);
        AllocSampleBuffer();
        SetHasData(false);
    }
    ApplyChannelSetup(&page);
    ApplyDsoStackedTrigger();
    AutoAdjustColors();
    for (CDocView* view : GetViews())
        view->ResetMouseModes();
    if (IDocumentHost* host = GetDocumentHost())
        host->UpdateStatistics(*this);
    // The next run sends the sampling settings to the unit again.
    SetSettingsChanged(true);
    UpdateAllViews(nullptr, 1);
    return true;
}

}  // namespace velmora
