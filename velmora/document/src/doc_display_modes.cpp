// The commands that change how a capture is taken or shown: unit stacking, the
// scope channels beside the logic rows, the analog display of a bus, the Logic
// and Frequency Mode windows, the bus-width filter and a module's own view;
// and the small row and channel queries those commands and the views share.
#include "capture_host.h"
#include "doc_commands.h"
#include "doc_dialogs.h"
#include "doc_host.h"
#include "io_control.h"
#include "velmora_doc.h"

#include "platform/command_router.h"

#include <mutex>

namespace velmora {

namespace {

// Binds the display and stacking commands to their handlers and to one shared rule that enables
// and checks their menu items. A settings handler runs its dialog, stops without changes of its
// own on Cancel, and after OK writes the result to the parameters, the scope state or the project,
// then sends view hints. Changes that make the rows unfit for the capture rebuild rows and buses
// before the views hear of them. Bus lookups here mostly run under m_busMutex, while row and
// selection state is used without a lock.
constexpr int kMemoryStack = 1;
constexpr int kChannelStack = 2;
constexpr int kAnalogMinChannels = 4;      // a bus needs more than 3 channels to be drawn as a trace
constexpr int kCompressed24TopChannel = 23;
constexpr int kCompressed16TopChannel = 15;
constexpr int kFindSearch = 0;             // m_bFindOpen: waveform Find
constexpr int kFindPulseWidthSearch = 1;   // m_bFindOpen: Find Pulse Width

// Raw sample widths by model family.
constexpr int kNarrowFamilies[] = {3, 4, 7, 8};
constexpr int kWideFamilies[] = {1, 2, 5, 6};

template <size_t N>
bool IsIn(const int (&list)[N], int v)
{
    for (int x : list)
        if (x == v)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- rules

const CViewItem* CVelmoraDoc::GetAnalogBusRow() const
{
    const CViewItem* row = GetSelectedViewItem();
    // A channel inside a bus stands for its parent, so selecting either gives the same bus row. A
    // bus id of -1 means the channel has no parent; such a channel is returned as it is, which is
    // why callers still have to test IsBus.
    if (row && !row->IsBus() && row->GetBusId() != -1)
        row = GetParentItem(row);
    return row;
}

bool CVelmoraDoc::IsAnalogBusUsable() const
{
    const CViewItem* row = GetAnalogBusRow();
    if (!row || !row->IsBus())
        return false;
    // The bus pointer is valid only as long as the list keeps the bus, so the lookup and the tests
    // on it share one lock.
    std::lock_guard<std::recursive_mutex> lock(m_busMutex);
    IDocBus* bus = GetBusById(row->GetId());
    // A bus of 3 channels is refused and one of 4 passes; a protocol bus is refused whatever its
    // width.
    if (!bus || bus->GetChannelCount() < kAnalogMinChannels || bus->IsProtocolBus())
        return false;
    // Compression types 1 and 2 each put a limit on the channels a bus may use; with compression
    // off, or with another type, the channel numbers do not matter.
    if (m_param.GetCompression() != 0) {
        if (m_param.GetCompressionType() == 1 && !bus->AreChannelsBelow(kCompressed24TopChannel))
            return false;
        if (m_param.GetCompressionType() == 2 && !bus->AreChannelsBelow(kCompressed16TopChannel))
            return false;
    }
    return true;
}

// Works out the state of one menu or toolbar item from the document as it is now and changes
// nothing in it. The registered commands share this rule, so a new command needs a case here as
// well as a handler; an id without a case leaves the item untouched.
void CVelmoraDoc::UpdateDisplayModeUI(plat::CCmdUI& ui) const
{
    const bool running = IsRunning();
    const CParamClass& p = m_param;
    // The rules only read the scope channels.
    const CDsoModuleHost host(const_cast<CDsoHostState&>(m_project.m_dso));
    const unsigned id = ui.GetId();
    switch (id) {
    case ID_SINGLE_ANALOG_DISPLAY:
    case ID_MIXED_ANALOG_DISPLAY:
    case ID_ANALOG_BUS_CHECK: {
        bool usable = IsAnalogBusUsable();
        // The two display commands also need an idle document and a frame that is not the listing,
        // whereas the check item asks only whether the bus itself qualifies. Without a capture
        // host the listing test counts as not active.
        if (id != ID_ANALOG_BUS_CHECK) {
            const ICaptureHost* frame = GetCaptureHost();
            usable = usable && !running && !(frame && frame->IsListingFrameActive());
        }
        const CViewItem* row = GetAnalogBusRow();
        // The check item counts as mixed here, so its mark follows m_bMixedAnalog just as the
        // mixed command's does.
        const bool mixed = id != ID_SINGLE_ANALOG_DISPLAY;
        ui.Enable(usable);
        ui.SetCheck(usable && row && (mixed ? row->m_bMixedAnalog : row->m_bSingleAnalog) != 0);
        break;
    }
    case ID_MULTI_STACK_SETTINGS: {
        const CIoControl* io = GetIoControl();
        // Without unit access the state is passed as -1 and the found count as 0, so the presence
        // test still gets defined values.
        const bool present = p.GetStackedUnits().AreUnitsPresent(io ? io->GetState() : -1,
                                                                  io ? io->GetFoundUnitCount() : 0);
        // Stack settings may replace the rows and drop the data, so the item is held back while
        // either search is open, as it is during a run.
        const bool searching = m_bFindOpen[kFindSearch].load() || m_bFindOpen[kFindPulseWidthSearch].load();
        const bool compressed16 = p.GetCompression() != 0 && p.GetCompressionType() == 2;
        ui.Enable(!running && GetViewItemCount() > 0 && present && !searching && !compressed16 && !p.IsFilterOn());
        break;
    }
    case ID_DSO_STACKED_SETTINGS_TOOLS:
        ui.Enable(GetPositionMode() == 1 && !running);
        break;
    case ID_DSO_STACKED_SETTINGS:
        ui.Enable(true);
        break;
    case ID_ONLY_DSO:
        ui.Enable(host.HasVisibleChannel());
        ui.SetCheck(host.IsOnlyDso());
        break;
    case ID_LOGIC_MODE:
    case ID_FREQUENCY_MODE:
        ui.Enable(!running);
        break;
    case ID_BUS_WIDTH_FILTER: {
        // One bus that is not a protocol bus is enough, and the loop stops at the first one found.
        // Rows whose id has no bus behind them are passed over.
        bool plainBus = false;
        {
            std::lock_guard<std::recursive_mutex> lock(m_busMutex);
            for (int i = 0; i < GetViewItemCount() && !plainBus; ++i)
                if (const CViewItem* row = GetViewItem(i); row && row->IsBus())
                    if (const IDocBus* bus = GetBusById(row->GetId()))
                        plainBus = !bus->IsProtocolBus();
        }
        ui.Enable(GetViewItemCount() > 0 && !running && plainBus);
        break;
    }
    case ID_IMAGE_ENCODE: {
        const CViewItem* row = GetSelectedViewItem();
        bool view = false;
        // The cheap tests on the row and the run state come first, so the bus lock is taken only
        // when a bus row could have a view.
        if (row && row->IsBus() && !running && !host.IsOnlyDso()) {
            std::lock_guard<std::recursive_mutex> lock(m_busMutex);
            const IDocBus* bus = GetBusById(row->GetId());
            view = bus && bus->IsProtocolBus() && bus->HasModuleView();
        }
        ui.Enable(view);
        break;
    }
    default:
        // The scope channel ids are consecutive, so the distance from the first id is the channel
        // index: ID_DSO_CHANNEL_FIRST + 2 gives channel 2.
        if (id >= ID_DSO_CHANNEL_FIRST && id <= ID_DSO_CHANNEL_LAST) {
            const int i = static_cast<int>(id - ID_DSO_CHANNEL_FIRST);
            ui.Enable(host.IsStacking() && host.IsChannelEnabled(i));
            ui.SetCheck(host.IsChannelShown(i));
        }
        break;
    }
}

void CVelmoraDoc::RegisterDisplayModeCommands(plat::CCommandTarget& target)
{
    // The lambdas hold this document's pointer, so the target must not call them after the
    // document is gone.
    auto rule = [this](plat::CCmdUI& ui) { UpdateDisplayModeUI(ui); };
    target.OnCommand(ID_SINGLE_ANALOG_DISPLAY, [this] { ToggleAnalogDisplay(0); }, rule);
    target.OnCommand(ID_MIXED_ANALOG_DISPLAY, [this] { ToggleAnalogDisplay(1); }, rule);
    // The empty handler makes the id a known command, so that its rule can run; choosing it does
    // nothing.
    target.OnCommand(ID_ANALOG_BUS_CHECK, [] {}, rule);
    target.OnCommand(ID_MULTI_STACK_SETTINGS, [this] { OnStackSettings(); }, rule);
    target.OnCommand(ID_DSO_STACKED_SETTINGS_TOOLS, [this] { OnDsoStackedSettings(); }, rule);
    target.OnCommand(ID_DSO_STACKED_SETTINGS, [this] { OnDsoStackedSettings(); }, rule);
    for (unsigned id = ID_DSO_CHANNEL_FIRST; id <= ID_DSO_CHANNEL_LAST; ++id) {
        // The index is copied into the lambda; capturing the loop variable by reference would
        // leave it dangling once the loop ends.
        const int i = static_cast<int>(id - ID_DSO_CHANNEL_FIRST);
        target.OnCommand(id, [this, i] { ToggleDsoChannel(i); }, rule);
    }
    target.OnCommand(ID_ONLY_DSO, [this] { OnOnlyDsoToggle(); }, rule);
    target.OnCommand(ID_LOGIC_MODE, [this] { OnLogicMode(); }, rule);
    target.OnCommand(ID_FREQUENCY_MODE, [this] { OnFrequencyMode(); }, rule);
    target.OnCommand(ID_BUS_WIDTH_FILTER, [this] { OnBusWidthFilter(); }, rule);
    target.OnCommand(ID_IMAGE_ENCODE, [this] { OnImageEncode(); }, rule);
}

// ---------------------------------------------------------------- stacking

int CVelmoraDoc::RawSampleWidthFor(int family, bool compression, int compressionType, int current)
{
    if (IsIn(kNarrowFamilies, family))
        return 16;
    // A family in neither list keeps the width passed in, whatever the compression.
    if (!IsIn(kWideFamilies, family))
        return current;
    // For a wide family, compression off gives 32, type 1 gives 24, type 2 gives 16 and another
    // type falls back to 32. Family 5 with compression type 1 thus gives 24, while family 3 gives
    // 16 with the same settings.
    if (!compression)
        return 32;
    if (compressionType == 1)
        return 24;
    if (compressionType == 2)
        return 16;
    return 32;
}

bool CVelmoraDoc::SetStackedUnitSizes()
{
    CStackedUnits& stack = m_param.GetStackedUnits();
    stack.m_nSamplesPerUnit = m_param.GetRamSizeSamples();
    // Each channel takes one bit per sample, so 1024 samples need 1024 / 8 = 128 bytes per
    // channel, times the channels of a unit. The division comes first, so a remainder below 8
    // samples is dropped.
    stack.m_nBytesPerUnit = stack.m_nSamplesPerUnit / 8 * CStackedUnits::kChannelsPerUnit;
    return stack.AssignByteOffsets(stack.m_nBytesPerUnit);
}

// Hands the stacking record to the unit access as one complete plan. Sizes and offsets are copied
// as they stand, so SetStackedUnitSizes has to run first when the memory size or the stacking has
// changed. Returns false, with nothing passed on, when there is no unit access.
bool CVelmoraDoc::CopyStackedUnitsToUnitAccess()
{
    CIoControl* io = GetIoControl();
    if (!io)
        return false;
    const CStackedUnits& stack = m_param.GetStackedUnits();
    CIoStackPlan plan;
    plan.enabled = stack.m_bEnabled != 0;
    plan.mode = stack.m_nMode;
    plan.syncChannel = stack.m_nSyncChannel;
    plan.syncCondition = stack.m_nSyncCondition;
    plan.bytesPerUnit = stack.m_nBytesPerUnit;
    for (int u = 0; u < CStackedUnits::kUnits; ++u)
        plan.units[static_cast<size_t>(u)] = {stack.m_Units[u].m_bUsed != 0, stack.m_Units[u].m_nDeviceIndex,
                                              stack.m_Units[u].m_nByteOffset};
    io->SetStackPlan(plan);
    return true;
}

// Makes the sync channel the only row with a trigger condition: the other channel rows are set to
// 0, which also removes conditions set earlier. Bus rows are left alone. Returns false outside
// channel stacking, with no row touched.
bool CVelmoraDoc::ApplyDsoStackedTrigger()
{
    const CStackedUnits& s = m_param.GetStackedUnits();
    if (s.GetStackMode() != kChannelStack)
        return false;
    for (const auto& row : m_rows)
        if (row && !row->IsBus())
            row->SetTriggerCondition(row->GetChannel() == s.m_nSyncChannel ? s.m_nSyncCondition : 0);
    return true;
}

// Runs the stacking dialog and brings the document in line with the record it wrote. Returns false
// without dialogs or on Cancel; after OK it either refreshes the views or rebuilds everything,
// depending on what changed.
bool CVelmoraDoc::OnStackSettings()
{
    IDocumentDialogs* dialogs = GetDocumentDialogs();
    if (!dialogs)
        return false;
    CStackedUnits& stack = m_param.GetStackedUnits();
    // The dialog writes into this same record, so the old mode, unit count and switch must be read
    // before it runs; afterwards there would be nothing to compare with.
    const int modeBefore = stack.GetStackMode();
    const int unitsBefore = stack.m_nUnitCount;
    const bool wasOn = stack.m_bEnabled != 0;
    const CDeviceIdentity& identity = CurrentIdentity();
    if (!dialogs->RunMultiStackDialog(*this))
        return false;

    SetSampleChannelWidth(RawSampleWidthFor(identity.GetModelFamily(), m_param.GetCompression() != 0,
                                            m_param.GetCompressionType(), m_nActiveChannelCount));
    const int mode = stack.GetStackMode();
    m_nSampleCount = static_cast<uint32_t>(m_param.GetRecordDepth());
    if (mode == kMemoryStack || mode == kChannelStack) {
        SetChannelCount(mode == kMemoryStack ? identity.GetChannelCount() : stack.GetTotalChannels());
        m_param.SetTriggerPageMode(true);
        if (mode == kMemoryStack)
            m_param.SetTriggerPage(1);
        // With the same mode and number of units the rows still fit, so the captured data stays.
        // Going from 2 units to 2 ends here; going from 2 to 3 goes on to new sizes and new rows.
        if (mode == modeBefore && stack.m_nUnitCount == unitsBefore) {
            if (mode == kChannelStack)
                ApplyDsoStackedTrigger();
            UpdateAllViews(nullptr, HintRowsChanged);
            return true;
        }
        SetStackedUnitSizes();
    } else {
        SetChannelCount(identity.GetChannelCount());
        // Stacking was off before and still is, so rows and data remain valid. If it was on, the
        // rows were made for the stack and must be rebuilt below.
        if (!wasOn) {
            UpdateAllViews(nullptr, HintRowsChanged);
            return true;
        }
    }
    // The capture no longer fits the rows: rows and buses are made anew and the data dropped.
    AllocSampleBuffer();
    // Rows go before buses, and the new buses are made from the new rows, so CreateBusesFromRows
    // has to come after CreateDefaultChannels.
    DeleteAllViewItems();
    DeleteAllBuses();
    CreateDefaultChannels();
    CreateBusesFromRows();
    // The trigger condition sits on the rows, so it must be set again now that they are new.
    if (mode == kChannelStack)
        ApplyDsoStackedTrigger();
    SetHasData(false);
    SelectRow(0);
    m_nCurrentRow = 0;
    UpdateAllViews(nullptr, HintRowsChanged);
    return true;
}

// ---------------------------------------------------------------- scope channels

bool CVelmoraDoc::OnDsoStackedSettings()
{
    IDocumentDialogs* dialogs = GetDocumentDialogs();
    if (!dialogs)
        return false;
    CDsoModuleHost host = GetDsoHost();
    CDsoStackedValues values;
    for (int i = 0; i < CDsoModuleHost::kChannels; ++i) {
        // The dialog starts from the present state of each channel, so an OK without edits writes
        // the same settings back.
        const CDsoChannelState& c = *host.Channel(i);
        values.channels[static_cast<size_t>(i)] = {c.m_nSettingB, c.m_crColor, c.m_nRowHeight, c.m_bShown != 0};
    }
    values.onlyDso = host.IsOnlyDso();
    if (!dialogs->RunDsoStackedDialog(*this, values))
        return false;
    host.ClearFirstOpen();
    for (int i = 0; i < CDsoModuleHost::kChannels; ++i) {
        const CDsoStackedValues::Channel& c = values.channels[static_cast<size_t>(i)];
        // The scale is derived from the same index that is stored on the next line; the two have
        // to change together.
        host.SetChannelScale(i, CDsoModuleHost::MilliVoltsPerDivision(c.vdivIndex));
        host.SetChannelVdivIndex(i, c.vdivIndex);
        host.SetChannelColor(i, c.color);
        host.SetChannelHeight(i, c.height);
        host.SetChannelShown(i, c.shown);
    }
    // Must follow the loop, since it judges the visibility just written. If no channel is visible
    // it turns the rows back on instead, and nothing is expanded.
    if (CheckDsoChannelsShown())
        host.SetAllExpanded(true);
    host.SetOnlyDso(values.onlyDso);
    if (values.onlyDso && HasViewOfKind(DocViewKind::TreeForm)) {
        // The signal tree is emptied: only the scope channels remain.
        DeleteAllBuses();
        DeleteAllViewItems();
        ClearUnusedFilterConditions();
        // Both calls store -1 when they find no row, so neither index is left pointing into the
        // emptied list.
        SelectRow(-1);
        SetCurrentRow(-1);
        UpdateAllViews(nullptr, HintRowsChanged);
        UpdateAllViews(nullptr, HintSelectionChanged);
    }
    UpdateAllViews(nullptr, HintRowsReshown);
    UpdateAllViews(nullptr, HintDisplayChanged);
    return true;
}

// Flips one scope channel between shown and hidden; false for an index without a channel. Hiding
// the last visible one also ends the scope-only display, through CheckDsoChannelsShown, so that
// the window does not end up with nothing in it.
bool CVelmoraDoc::ToggleDsoChannel(int i)
{
    CDsoModuleHost host = GetDsoHost();
    if (!host.Channel(i))
        return false;
    host.SetChannelShown(i, !host.IsChannelShown(i));
    CheckDsoChannelsShown();
    UpdateAllViews(nullptr, HintDisplayChanged);
    return true;
}

// Switches between scope channels alone and scope channels with the rows. The row flags are
// overwritten as a whole, so a row the user had hidden singly is shown again after switching on
// and off.
bool CVelmoraDoc::OnOnlyDsoToggle()
{
    CDsoModuleHost host = GetDsoHost();
    host.SetOnlyDso(!host.IsOnlyDso());
    const bool only = host.IsOnlyDso();
    for (const auto& row : m_rows)
        if (row)
            row->SetShown(only ? 0 : 1);
    if (!only)
        m_nCurrentRow = 0;
    UpdateAllViews(nullptr, HintRowsReshown);
    UpdateAllViews(nullptr, HintDisplayChanged);
    return true;
}

// Keeps the scope-only display from outliving its last visible channel: when none is visible, it
// clears the mode and shows the rows again. Returns whether a channel is visible, which callers
// may use to decide on further steps.
bool CVelmoraDoc::CheckDsoChannelsShown()
{
    CDsoModuleHost host = GetDsoHost();
    if (host.HasVisibleChannel())
        return true;
    host.SetOnlyDso(false);
    for (const auto& row : m_rows)
        if (row)
            row->SetShown(1);
    UpdateAllViews(nullptr, HintRowsReshown);
    return false;
}

// ---------------------------------------------------------------- buses

bool CVelmoraDoc::OnBusWidthFilter()
{
    IDocumentDialogs* dialogs = GetDocumentDialogs();
    // The buses are rebuilt after OK: never while a capture or a decode runs.
    if (!dialogs || IsRunning() || m_bDecoding.load())
        return false;
    // The dialog edits local copies, so Cancel leaves the project's width and switch as they were.
    int32_t width = m_project.m_nBusWidthFilterWidth;
    bool filterOn = m_project.m_bBusWidthFilter != 0;
    if (!dialogs->RunBusWidthFilterDialog(*this, width, filterOn, ReadIndexMode()))
        return false;
    m_project.m_nBusWidthFilterWidth = width;
    m_project.m_bBusWidthFilter = filterOn ? 1 : 0;
    // The new width must already be in the project when the buses are rebuilt, and the views are
    // told last.
    RebuildBuses(false);
    UpdateAllViews(nullptr, HintDisplayChanged);
    return true;
}

bool CVelmoraDoc::OnImageEncode()
{
    const CViewItem* row = GetSelectedViewItem();
    if (!row || IsRunning() || !row->IsBus())
        return false;
    // Ds and Dp as whole samples.
    auto bar = [this](int n) {
        const double v = GetBarPos(n);
        // A position outside the 32-bit range would make the conversion undefined, so it becomes
        // 0, as does NaN, which fails the first comparison. 12.9 gives 12 and -3 gives 0.
        return v > 0 && v < 4294967296.0 ? static_cast<uint32_t>(v) : 0u;
    };
    const uint32_t ds = bar(CBarList::kDataStartBar);
    const uint32_t dp = bar(CBarList::kDataStopBar);
    const ICaptureHost* frame = GetCaptureHost();
    void* mainWindow = frame ? frame->GetMainWindowHandle() : nullptr;
    IDocBus* bus = nullptr;
    {
        // The list's lock only for the lookup: the module's view is modal, and no lock stays
        // held across it. The list changes on this thread alone (row edits, rebuilds), which the
        // modal view keeps from happening meanwhile.
        std::lock_guard<std::recursive_mutex> lock(m_busMutex);
        bus = GetBusById(row->GetId());
        if (!bus || !bus->IsProtocolBus())
            return false;
    }
    return bus->ShowModuleView(ds, dp, mainWindow);
}

// ---------------------------------------------------------------- windows

void CVelmoraDoc::OnLogicMode()
{
    if (IDocumentDialogs* dialogs = GetDocumentDialogs())
        dialogs->RunLogicModeWindow(*this);
}

void CVelmoraDoc::OnFrequencyMode()
{
    if (IDocumentDialogs* dialogs = GetDocumentDialogs())
        dialogs->RunFrequencyModeWindow(*this);
}

// Passes the toggle to the waveform view, with style 0 for single and 1 for mixed. Returns false
// when there is no such view or it does not offer IWaveViewOps.
bool CVelmoraDoc::ToggleAnalogDisplay(int style)
{
    auto* wave = dynamic_cast<IWaveViewOps*>(GetWaveView());
    if (!wave)
        return false;
    wave->ToggleAnalogDisplay(style);
    return true;
}

// ---------------------------------------------------------------- rows and channels

bool CVelmoraDoc::InsertLeadingTransition(int c)
{
    std::vector<uint32_t>* list = GetTransitionList(c);
    if (!list || list->empty())
        return false;
    // Each entry moves up by one, so indexes and iterators taken from this list earlier no longer
    // fit. An empty list is refused above and stays empty.
    list->insert(list->begin(), 0u);
    return true;
}

bool CVelmoraDoc::RemoveLeadingTransition(int c)
{
    std::vector<uint32_t>* list = GetTransitionList(c);
    if (!list || list->empty())
        return false;
    // Undoes InsertLeadingTransition, but drops the first entry without looking at its value, so
    // call it only after a matching insert.
    list->erase(list->begin());
    return true;
}

// Asks the bus for the category of a code. With an unknown bus id the result is false and category
// keeps the caller's value.
bool CVelmoraDoc::GetBusCodeCategory(int32_t busId, uint16_t code, int& category) const
{
    std::lock_guard<std::recursive_mutex> lock(m_busMutex);
    const IDocBus* bus = GetBusById(busId);
    return bus && bus->GetCodeRadix(code, category);
}

bool CVelmoraDoc::HasTwoShownChannels() const
{
    int shown = 0;
    for (const auto& row : m_rows) {
        if (!row)
            return false;
        // A bus row counts only if its bus exists: one shown channel and one shown row without a
        // bus make 1, so the answer is false.
        if (!row->IsShown() || (row->IsBus() && !HasBusWithId(row->GetId())))
            continue;
        // Two are enough, so the rest of the rows need not be looked at.
        if (++shown >= 2)
            return true;
    }
    return false;
}

// A document without rows counts as all hidden, so true does not prove that rows exist.
bool CVelmoraDoc::AreAllViewItemsHidden() const
{
    for (const auto& row : m_rows)
        if (row && row->IsShown())
            return false;
    return true;
}

// Moves the current row, with two kinds of failure: an index without a row clears it to -1, while
// a hidden row is refused and the previous one stays. A caller that gets false must read the index
// to tell them apart.
bool CVelmoraDoc::SetCurrentRow(int index)
{
    const CViewItem* row = GetViewItem(index);
    if (!row) {
        m_nCurrentRow = -1;
        return false;
    }
    if (!row->IsShown())
        return false;
    m_nCurrentRow = index;
    return true;
}

// Follows the same rules as SetCurrentRow but for the selection, which is a separate index;
// setting one does not move the other. No view is told, so the caller sends the hint.
bool CVelmoraDoc::SelectRow(int index)
{
    const CViewItem* row = GetViewItem(index);
    if (!row) {
        m_nSelectedRow = -1;
        return false;
    }
    if (!row->IsShown())
        return false;
    m_nSelectedRow = index;
    return true;
}

} // namespace velmora
