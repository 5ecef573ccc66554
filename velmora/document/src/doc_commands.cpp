// The capture document's own commands: their enable and check rules, the
// handlers of the dialogs it runs, and the close prompt.
#include "capture_host.h"
#include "doc_commands.h"
#include "doc_dialogs.h"
#include "doc_host.h"
#include "doc_strings.h"
#include "velmora_doc.h"

#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"

#include <cstdio>
#include <filesystem>

namespace velmora {

namespace {

// Internal rates in Hz, the model's n rates being the first n.
constexpr int kRateList[] = {100,      500,      1000,     5000,      25000,     50000,
                             100000,   200000,   400000,   800000,    1000000,   10000000,
                             25000000, 50000000, 80000000, 100000000, 150000000, 200000000};
// Derived from the table, so adding a rate also moves the clamp in the clock rule.
constexpr int kRateCount = static_cast<int>(sizeof kRateList / sizeof kRateList[0]);
// Must equal the first entry of kRateList, as the clock-down rule stops at it.
constexpr int kLowestRate = 100;

// Model options read by the rules.
constexpr int kNoiseFilterOption = 2;
constexpr int kFullTriggerRangeOption = 10;
constexpr int kAnalyticRangeOption = 11;

// Returns null without a host or before the options are loaded. Each caller picks its own answer
// to that: the trigger position items keep their state, the analytic range is allowed and the
// noise filter is disabled.
const CModelOptions* LoadedOptions()
{
    const IDocumentHost* host = GetDocumentHost();
    if (!host || !host->GetModelOptions().IsLoaded())
        return nullptr;
    return &host->GetModelOptions();
}

} // namespace

std::string FormatInt(int n)
{
    // Sixteen bytes hold any 32-bit int: the longest, -2147483648, takes 11 characters plus the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

bool CVelmoraDoc::IsSearchDialogOpen() const
{
    // One open search dialog is enough to block the commands that would change channels, sampling
    // or bars under it.
    for (const auto& open : m_bFindOpen)
        if (open.load())
            return true;
    return false;
}

// Sets the state of one menu or toolbar item per call. Some cases set nothing on certain paths,
// which leaves the item's state as the caller had it; ids not listed go on to the display mode
// rules.
void CVelmoraDoc::UpdateCommandUI(plat::CCmdUI& ui) const
{
    const bool running = IsRunning();
    const CParamClass& p = m_param;
    // This compression mode rules out the signal filter and costs the largest RAM size, as used
    // below.
    const bool compressed24 = p.GetCompression() != 0 && p.GetCompressionType() == 1;
    switch (ui.GetId()) {
    case ID_CHANNELS_SETUP:
    case ID_SAMPLING_SETUP:
        ui.Enable(!running && !IsSearchDialogOpen());
        break;
    case ID_SIGNAL_FILTER:
        ui.Enable(!running && !p.GetStackedUnits().m_bEnabled && !compressed24);
        break;
    case ID_CUSTOMIZE:
    case ID_COLOR_SETTING:
        // Only ever disables: when no run is active, the item is left as it was.
        if (running)
            ui.Enable(false);
        break;
    case ID_RAM_SIZE_UP:
    case ID_RAM_SIZE_DOWN: {
        const int count = p.GetRamSizeCount();
        // Highest index that may be chosen. With 8 sizes it is 7, or 6 in this compression mode.
        // An index already above it disables both directions.
        const int top = compressed24 ? count - 2 : count - 1;
        const int index = p.GetRamSizeIndex();
        if (ui.GetId() == ID_RAM_SIZE_UP)
            ui.Enable(index < top && !running);
        else
            ui.Enable(index >= 1 && index <= top && !running);
        break;
    }
    case ID_CLOCK_UP:
    case ID_CLOCK_DOWN: {
        // Stepping the rate makes sense only in clock mode 1, the one in which the rules here look
        // at the internal frequency, and not while the trigger module is active.
        const bool usable = !running && !p.IsTriggerModuleActive() && p.GetClockMode() == 1;
        const int rate = p.GetInternalFrequency();
        if (ui.GetId() == ID_CLOCK_DOWN) {
            ui.Enable(usable && rate > kLowestRate);
        } else {
            int n = p.GetFrequencyCount();
            // Keeps n - 1 inside the table even if the model reports no rates or more than 18. A
            // count of 12 gives kRateList[11], so up is enabled below 10 MHz.
            n = n < 1 ? 1 : (n > kRateCount ? kRateCount : n);
            ui.Enable(usable && rate < kRateList[n - 1]);
        }
        break;
    }
    case ID_TRIGGER_POS_UP:
    case ID_TRIGGER_POS_DOWN:
        if (running) {
            // When idle but without loaded options, neither branch runs and the item keeps its
            // state.
            ui.Enable(false);
        } else if (const CModelOptions* options = LoadedOptions()) {
            // The option widens the range from 10..90 to 0..100 percent. At 90 percent, up is
            // therefore disabled without it and enabled with it.
            const bool full = options->GetOption(kFullTriggerRangeOption) != 0;
            const int percent = p.GetTriggerPercent();
            if (ui.GetId() == ID_TRIGGER_POS_UP)
                ui.Enable(percent < (full ? 100 : 90));
            else
                ui.Enable(percent > (full ? 0 : 10));
        }
        break;
    case ID_ADD_BAR:
    case ID_DELETE_BAR:
        ui.Enable(HasWaveData() && !running && !IsSearchDialogOpen());
        break;
    case ID_PULSE_WIDTH_TRIGGER_MODULE:
        ui.Enable(!running);
        break;
    case ID_SELECT_ANALYTIC_RANGE: {
        ui.SetCheck(m_bAnalyticRange);
        const CModelOptions* options = LoadedOptions();
        // Missing options count as permission here, unlike for the noise filter below.
        ui.Enable(!running && (!options || options->GetOption(kAnalyticRangeOption) != 0));
        break;
    }
    case ID_TRIGGER_MARK:
        ui.SetCheck(m_bTriggerMark);
        ui.Enable(!running && GetViewItemCount() > 0);
        break;
    case ID_NOISE_FILTER: {
        const CModelOptions* options = LoadedOptions();
        // Disables only; a model that has the option leaves the item untouched.
        if (running || !options || options->GetOption(kNoiseFilterOption) == 0)
            ui.Enable(false);
        break;
    }
    case ID_AUTO_SAVE:
        ui.Enable(!running);
        ui.SetCheck(m_autoSave.enabled);
        break;
    default:
        UpdateDisplayModeUI(ui);
        break;
    }
}

// The handlers and the shared rule capture this, so the target must not call them once the
// document is gone.
void CVelmoraDoc::RegisterCommands(plat::CCommandTarget& target)
{
    auto rule = [this](plat::CCmdUI& ui) { UpdateCommandUI(ui); };
    target.OnCommand(ID_CHANNELS_SETUP, [this] { OnChannelsSetup(); }, rule);
    target.OnCommand(ID_SAMPLING_SETUP, [this] { OnSamplingSetup(); }, rule);
    // Registered without a rule, so UpdateCommandUI is not consulted for this item, even during a
    // run.
    target.OnCommand(ID_TRIGGER_PROPERTY, [this] { OnTriggerProperty(); });
    target.OnCommand(ID_SIGNAL_FILTER, [this] { OnSignalFilter(); }, rule);
    target.OnCommand(ID_CUSTOMIZE, [this] { OnCustomize(); }, rule);
    target.OnCommand(ID_ADD_BAR, [this] { AddUserBar(); }, rule);
    target.OnCommand(ID_DELETE_BAR, [this] { OnDeleteBar(); }, rule);
    target.OnCommand(ID_SELECT_ANALYTIC_RANGE, [this] { OnSelectAnalyticRange(); }, rule);
    target.OnCommand(ID_COLOR_SETTING, [this] { OnColorSetting(); }, rule);
    target.OnCommand(ID_NOISE_FILTER, [this] { OnNoiseFilter(); }, rule);
    target.OnCommand(ID_AUTO_SAVE, [this] { OnAutoSave(); }, rule);
    target.OnCommand(ID_PULSE_WIDTH_TRIGGER_MODULE, [this] { OnPulseWidthTriggerModule(); }, rule);
    target.OnCommand(ID_TRIGGER_MARK, [this] { OnTriggerMark(); }, rule);
    // Carried out by the main frame's toolbar (or another piece); the document gives the rule.
    for (unsigned id : {ID_RAM_SIZE_DOWN, ID_RAM_SIZE_UP, ID_CLOCK_DOWN, ID_CLOCK_UP, ID_TRIGGER_POS_DOWN,
                        ID_TRIGGER_POS_UP})
        target.OnUpdate(id, rule);
    RegisterDisplayModeCommands(target);
}

void CVelmoraDoc::OnCustomize()
{
    IDocumentDialogs* dialogs = GetDocumentDialogs();
    ICaptureHost* host = GetCaptureHost();
    if (!dialogs || !host || !host->HasMainFrame())
        return;
    RegisterDocumentStrings();
    CCustomizeValues values;
    bool layoutChanged = false;
    // Everything inside this block happens only when the sheet is accepted; on cancel, values is
    // not used.
    if (dialogs->RunCustomizeSheet(*this, plat::LoadString(IDS_CUSTOMIZE), values)) {
        dialogs->ApplyCustomizeShortcuts();
        dialogs->WriteCommonSettings();
        host->UpdateIndexModeButton();
        dialogs->WriteToolbarSettings();
        // This call also flips the auto-save flag, so ApplyAutoSavePage has to stay behind it to
        // act on the record in its final folder state.
        OnAutoSave();
        dialogs->ApplyAutoSavePage(*this);
        host->LoadToolbarState();

        plat::CProfile& profile = *plat::CProfile::Default();
        profile.WriteInt("WaveGridline", "grid", values.grid ? 1 : 0);
        profile.WriteInt("WaveAutoClose", "auto", values.autoClose ? 1 : 0);
        profile.WriteInt("Setting", "UseFontSize", values.useFontSize ? 1 : 0);
        SetUseFontSize(values.useFontSize);
        host->EnableFontSizeBox(values.useFontSize);
        profile.WriteInt("Setting", "TBarMiddle", values.tbarMiddle ? 1 : 0);
        profile.WriteInt("setting", "scroll", values.scroll ? 1 : 0);

        // Zero or less means no height was given. An unchanged height still refreshes the toolbar
        // box, but is not written and does not force a new layout; the font size below follows the
        // same pattern.
        if (values.itemHeight > 0) {
            if (values.itemHeight != m_nRowHeight) {
                SetItemHeight(values.itemHeight);
                profile.WriteInt("Setting", "ItemHeight", values.itemHeight);
                layoutChanged = true;
            }
            host->SetItemHeightText(FormatInt(values.itemHeight));
        }
        if (values.fontSize > 0) {
            if (values.fontSize != m_nFontSize) {
                SetFontSize(values.fontSize);
                profile.WriteInt("Setting", "FontSize", values.fontSize);
                layoutChanged = true;
            }
            host->SetFontSizeText(FormatInt(values.fontSize));
        }
        // Read back from the profile after the settings were written, so the top panes get the
        // stored mode.
        const int mode = ReadIndexMode();
        for (CDocView* view : GetViews())
            if (view->GetViewKind() == DocViewKind::TopPane || view->GetViewKind() == DocViewKind::ListTopPane)
                view->SetIndexMode(mode);
    }
    // These two also run after a cancel, then with the plain display hint because layoutChanged is
    // still false.
    RefreshZoomDisplay();
    UpdateAllViews(nullptr, layoutChanged ? HintRowHeightChanged : HintDisplayChanged);
}

void CVelmoraDoc::OnDeleteBar()
{
    RunDeleteBarDialog();
}

bool CVelmoraDoc::RunDeleteBarDialog()
{
    IDocumentDialogs* dialogs = GetDocumentDialogs();
    // False also covers the case that no dialogs are installed.
    return dialogs && dialogs->RunDeleteBarDialog(*this);
}

void CVelmoraDoc::OnSelectAnalyticRange()
{
    ICaptureHost* host = GetCaptureHost();
    if (!host || !host->HasMainFrame())
        return;
    // Switching either way puts the two data bars back to the whole record, 0 to m_nRecordLength,
    // so a range set earlier does not survive the toggle.
    m_bAnalyticRange = !m_bAnalyticRange;
    SetBarPos(CBarList::kDataStartBar, 0);
    SetBarPos(CBarList::kDataStopBar, static_cast<double>(m_nRecordLength));
    // Views that lack the expected interface are skipped by the casts. The list views are redrawn
    // even without wave data.
    if (HasWaveData())
        if (auto* wave = dynamic_cast<IWaveViewOps*>(GetWaveView()))
            wave->RefreshWave();
    for (CDocView* view : GetViews())
        if (view->GetViewKind() == DocViewKind::ListDataView)
            if (auto* list = dynamic_cast<IListViewOps*>(view))
                list->RedrawBuffer();
    // The packet list is handed the document again after the bars have moved, so it can work from
    // the new range.
    host->SetPacketListDoc(*this);
    UpdateAllViews(nullptr, HintBarsChanged);
}

void CVelmoraDoc::OnColorSetting()
{
    IDocumentDialogs* dialogs = GetDocumentDialogs();
    if (!dialogs)
        return;
    RegisterDocumentStrings();
    // The outcome of the sheet is not looked at; the views are refreshed either way.
    dialogs->RunColorSheet(*this, plat::LoadString(IDS_COLOR_SETTING));
    UpdateAllViews(nullptr, HintDisplayChanged);
}

void CVelmoraDoc::OnNoiseFilter()
{
    IDocumentDialogs* dialogs = GetDocumentDialogs();
    if (!dialogs)
        return;
    bool selectionChanged = false;
    // A new run starts only if the dialog was accepted, the selection really changed and there are
    // samples to decode again.
    if (dialogs->RunNoiseFilterDialog(*this, selectionChanged) && selectionChanged && HasWaveData()) {
        // Must come before StartSingleRun, which otherwise would not be a replay of the samples in
        // memory.
        SetReplay(true);
        StartSingleRun(); // re-decodes the samples in memory with the new width
    }
}

void CVelmoraDoc::OnAutoSave()
{
    CAutoSaveSetting& record = m_autoSave;
    // The folder is created if needed. If that fails, the whole record goes back to its defaults,
    // and the flip below then acts on the default flag, not on the user's earlier one.
    if (!CAutoSaveSetting::IsFolderUsable(record.folder) && !CAutoSaveSetting::CreateFolderPath(record.folder))
        record.SetDefaults();
    record.enabled = !record.enabled;
}

// True means the document may close: nothing was modified, the user chose No, or the save
// succeeded. Cancel and a failed save return false.
bool CVelmoraDoc::SaveModified(const SaveDialogRunner& runDialog)
{
    if (!IsModified())
        return true;
    RegisterDocumentStrings();
    const int answer = plat::MessageBox(plat::LoadString(IDS_FILE_CHANGED), plat::kMessageBoxCaption,
                                        plat::MB_YESNOCANCEL, kFileChangedHelpId);
    if (answer == plat::IDCANCEL)
        return false;
    if (answer != plat::IDYES)
        return true; // No
    // A Save that is cancelled or fails keeps the document open: closing it then would lose the capture.
    return SaveBeforeClose(runDialog);
}

bool CVelmoraDoc::SaveBeforeClose(const SaveDialogRunner& runDialog)
{
    std::error_code ec;
    // An untitled document has no path to look up, so it gets an empty status and takes the
    // OnFileSave route below.
    const std::filesystem::file_status status =
        m_strPathName.empty() ? std::filesystem::file_status() : std::filesystem::status(m_strPathName, ec);
    const bool readable = !m_strPathName.empty() && !ec && std::filesystem::exists(status);
    // Looks at the owner's write bit alone: a file with mode 0444 counts as read-only, and so does
    // 0464 although its group may write.
    const bool readOnly =
        readable && (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
    // An untitled, missing or read-only file cannot simply be written in place, so it goes through
    // OnFileSave with the dialog runner. Otherwise the file is saved under its present path
    // without asking again.
    if (!readable || readOnly)
        return OnFileSave(runDialog);
    return OnSaveDocument(m_strPathName);
}

} // namespace velmora
