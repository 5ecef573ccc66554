/*
 * Compares the captures of two documents for the main frame, driven either by a header module
 * loaded at run time or by the contrast dialog. The module works on two records owned here,
 * m_setup and m_results, whose lists borrow their memory from vectors of this class, so a changed
 * vector must be published again. Module requests are queued by PostRequest and carried out by
 * HandleRequest; a start checks the pair, the rows and the range before the engine runs. The
 * engine reports back through OnContrastResult, which builds the result lines, tells the module
 * and updates the pair in m_list. After a capture, AutoContrast repeats the module's comparison
 * and RefreshContrast the dialog's.
 */
#include "frame_contrast.h"

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "capture_host.h"
#include "contrast_strings.h"
#include "help_open.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora {

namespace {

// Every slot the frame calls is there (2, 7 and 13 are never called).
bool HasEverySlot(const VmHeaderModule& m)
{
    // Later code tests only m_module and then calls its slots directly. A module lacking one of
    // these is therefore not used at all.
    return m.Attach && m.SetRecords && m.Show && m.Release && m.GetBasicDocIndex && m.GetContrastDocIndex &&
           m.OnContrastDone && m.Refresh && m.SetResultsReady && m.IsShown && m.OnRunState &&
           m.PreviousDifference && m.NextDifference && m.CanStepDifferences && m.OnBarsChanged;
}

// Copying at most one character less than the field into zeroed memory guarantees a terminator,
// and a longer name is cut.
void CopyName(char (&field)[VM_BAR_NAME_SIZE], const char* name)
{
    std::memset(field, 0, sizeof field);
    std::strncpy(field, name, VM_BAR_NAME_SIZE - 1);
}

// A bar name field read up to its terminator or its end, whichever comes first.
std::string FieldText(const char (&field)[VM_BAR_NAME_SIZE])
{
    return std::string(field, strnlen(field, VM_BAR_NAME_SIZE));
}

}  // namespace

// The starting setup compares from bar "Ds" to bar "Dp" and repeats the comparison after a
// capture. The language set here is replaced when a header module is loaded.
CFrameContrast::CFrameContrast(IFrameContrastOps& ops) : m_ops(ops)
{
    RegisterContrastStrings();
    m_engine.SetHost(this);
    m_setup.beginAtTBar = 1;
    m_setup.language = 3;
    m_setup.rerunAfterCapture = 1;
    CopyName(m_setup.startBarName, "Ds");
    CopyName(m_setup.endBarName, "Dp");
}

CFrameContrast::~CFrameContrast()
{
    // A running comparison ends first, while everything its completion reaches is still here.
    m_engine.Abort();
    m_engine.SetHost(nullptr);
    // Queued calls capture this object and may use m_module, so they are cancelled before the
    // module is unloaded.
    m_calls.Cancel();
    UnloadHeaderModule();
}

// ---- binding ----

bool CFrameContrast::LoadHeaderModule(const std::string& folder, int language)
{
    // The result tells whether the library was opened, not whether its module is usable. When the
    // export, the operations or a slot is missing, the answer is still true but m_module is not
    // set, and the other methods check for that.
    const std::string path = folder + "/" + VM_HEADER_MODULE_FILE;
    m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        m_entries = nullptr;
        m_module = nullptr;
        return false;
    }
    auto get = reinterpret_cast<VmGetHeaderModule>(dlsym(m_library, VM_HEADER_MODULE_EXPORT));
    m_entries = get ? get() : nullptr;
    m_setup.language = language;
    VmHeaderModule* module = m_entries && m_entries->GetOperations ? m_entries->GetOperations() : nullptr;
    if (!module || !HasEverySlot(*module))
        return true;
    m_module = module;
    // The module gets this object as the first argument for its later PostRequest calls, then the
    // addresses of both records. Those records must stay in place for as long as the module is
    // loaded.
    m_module->Attach(m_module, this, &CFrameContrast::PostRequest);
    m_module->SetRecords(&m_setup, &m_results);
    return true;
}

void CFrameContrast::UnloadHeaderModule()
{
    // Release has to come before dlclose because its code lives in the library. The pointers are
    // cleared afterwards since they lead into unloaded memory.
    if (!m_library)
        return;
    if (m_module)
        m_module->Release();
    dlclose(m_library);
    m_library = nullptr;
    m_module = nullptr;
    m_entries = nullptr;
}

void CFrameContrast::PostRequest(void* frame, uint32_t message, intptr_t wParam, intptr_t lParam)
{
    // The module's callback, with frame being the object passed to Attach. The request is queued
    // with its numbers copied, and the result of HandleRequest does not get back to the module.
    auto* self = static_cast<CFrameContrast*>(frame);
    if (!self)
        return;
    self->m_calls.Post([self, message, wParam, lParam] { self->HandleRequest(message, wParam, lParam); });
}

// ---- the shared lists ----

void CFrameContrast::Publish(StringStore& store, VmStringList& list)
{
    // The list holds bare pointers into store.text, and changing that vector can move or free its
    // strings. Call this after each change and before the module reads the list. An empty store
    // gives a null pointer and a count of 0.
    store.pointers.clear();
    for (const std::string& s : store.text)
        store.pointers.push_back(s.c_str());
    list.items = store.pointers.empty() ? nullptr : store.pointers.data();
    list.count = static_cast<int32_t>(store.pointers.size());
}

void CFrameContrast::PublishFlags()
{
    // Lends out the vector's own memory, so call it again whenever m_flags has been refilled.
    m_setup.channelFlags.items = m_flags.empty() ? nullptr : m_flags.data();
    m_setup.channelFlags.count = static_cast<int32_t>(m_flags.size());
}

bool CFrameContrast::ModuleDocs(CVelmoraDoc*& basic, CVelmoraDoc*& contrast) const
{
    // False means that one document or both are missing, yet one of the outputs may still be set.
    // A caller that ignores the result has to test both pointers.
    basic = contrast = nullptr;
    if (!m_module)
        return false;
    basic = m_list.GetDocAt(m_module->GetBasicDocIndex());
    contrast = m_list.GetDocAt(m_module->GetContrastDocIndex());
    return basic && contrast;
}

void CFrameContrast::FillBarNames()
{
    // Offers only bars inside the recorded data, as a comparison cannot begin or end elsewhere.
    // Without a module or a basic document the list is published empty.
    m_bars.text.clear();
    if (m_module)
        if (const CVelmoraDoc* basic = m_list.GetDocAt(m_module->GetBasicDocIndex())) {
            const CBarList& bars = basic->GetBars();
            // Held over the whole loop so that count, positions and names belong to the same state
            // of the bar list.
            auto lock = bars.Lock();
            const int64_t s = static_cast<int64_t>(bars.GetBarPosition(CBarList::kDataStartBar));
            const int64_t e = static_cast<int64_t>(bars.GetBarPosition(CBarList::kDataStopBar));
            for (int i = 0; i < bars.GetBarCount(); ++i) {
                const int64_t p = static_cast<int64_t>(bars.GetBarPositionAt(i));
                // Both ends count: with data from 0 to 1000, bars at 0 and 1000 are listed and one
                // at 1001 is not.
                if (s <= p && p <= e)
                    m_bars.text.push_back(bars.GetBarName(i));
            }
        }
    Publish(m_bars, m_setup.barNames);
}

void CFrameContrast::FillDocTitles()
{
    if (!m_module)
        return;
    // Titles keep the order of m_list, because the module answers with an index that GetDocAt uses
    // on the same list.
    m_titles.text.clear();
    for (int i = 0; i < m_list.GetDocCount(); ++i)
        m_titles.text.push_back(m_ops.GetDocTitle(*m_list.GetDocAt(i)));
    Publish(m_titles, m_setup.docTitles);
}

bool CFrameContrast::ShowModule()
{
    if (!m_module)
        return false;
    // Both lists are filled before the module's window appears, so it opens with current names.
    FillDocTitles();
    FillBarNames();
    m_module->Show(1);
    m_stop = false;
    return true;
}

bool CFrameContrast::IsModuleShown() const
{
    return m_module && m_module->IsShown() != 0;
}

void CFrameContrast::ClearContrastResultTable()
{
    m_resultLines.text.clear();
    m_counts.text.clear();
    // Publishing the emptied stores replaces pointers to strings that no longer exist.
    Publish(m_resultLines, m_results.results);
    Publish(m_counts, m_results.counts);
    m_results.status = 0;
}

void CFrameContrast::OnRowsRemoved(CVelmoraDoc& doc, int row)
{
    CVelmoraDoc* basic = nullptr;
    CVelmoraDoc* contrast = nullptr;
    if (m_module) {
        if (!ModuleDocs(basic, contrast) || (basic != &doc && contrast != &doc))
            return;
        if (row < 0) {
            m_resultLines.text.clear();
        } else if (row < static_cast<int>(m_resultLines.text.size())) {
            m_resultLines.text.erase(m_resultLines.text.begin() + row);
        }
        Publish(m_resultLines, m_results.results);
        RefreshHeaderModule(false);
        return;
    }
    // Without a module the pair is the one kept in m_list, and the dialog is refreshed instead.
    basic = m_list.GetBasicDoc();
    contrast = m_list.GetContrastDoc();
    if (basic && contrast && (basic == &doc || contrast == &doc))
        ResetContrast();
}

void CFrameContrast::RefreshHeaderModule(bool force)
{
    if (!m_module)
        return;
    // With no document left, or when forced, the contrast stops being active and its results go.
    // This comes before Refresh so that the module reads the cleared records.
    if (m_list.GetDocCount() == 0 || force) {
        m_setup.active = 0;
        ClearContrastResultTable();
    }
    FillBarNames();
    FillDocTitles();
    m_module->Refresh();
    HideHeaderModuleWhenEmpty();
}

void CFrameContrast::HideHeaderModuleWhenEmpty()
{
    if (m_module && m_list.GetDocCount() == 0)
        m_module->Show(0);
}

void CFrameContrast::OnBarMoved(CVelmoraDoc* doc)
{
    if (!doc)
        return;
    if (m_module) {
        // The listed bars come from the basic document alone, so a move in the other document
        // needs no update.
        if (doc == m_list.GetDocAt(m_module->GetBasicDocIndex())) {
            FillBarNames();
            m_module->OnBarsChanged();
        }
    } else if (m_dialog) {
        m_dialog->RefillBarLists();
    }
}

bool CFrameContrast::CanStepDifference() const
{
    // The dialog takes precedence over the module here and in StepDifference. Keep both in the
    // same order, or the command could be enabled for one and carried out by the other.
    if (m_dialog)
        return m_dialog->IsDiffNavigationEnabled();
    return m_module && m_module->CanStepDifferences() != 0;
}

void CFrameContrast::StepDifference(bool next)
{
    if (m_dialog) {
        m_dialog->GoToDifference(next);
    } else if (m_module) {
        if (next)
            m_module->NextDifference();
        else
            m_module->PreviousDifference();
    }
}

// ---- requests ----

int CFrameContrast::HandleRequest(uint32_t message, intptr_t wParam, intptr_t)
{
    // Requests arrive from the module through PostRequest, and the document window calls in
    // directly when its channels change. Unknown messages are ignored and the result is 0 in each
    // case.
    switch (message) {
    case VM_REQ_START: StartModuleContrast(); break;
    case VM_REQ_FILL_CHANNELS: FillChannels(); break;
    case VM_REQ_STORE_FLAGS: StoreChannelFlags(); break;
    case VM_REQ_VIEW_OPTIONS:
        // Turning the option off does not rearrange the windows, whereas synchronous scrolling
        // follows the setting both ways.
        if (m_setup.tileHorizontal)
            m_ops.TileHorizontally();
        m_list.SetSyncScroll(m_setup.syncScroll != 0);
        break;
    case VM_REQ_ARRANGE: ArrangeContrastWindows(static_cast<int>(wParam)); break;
    case VM_REQ_STOP: StopModuleContrast(); break;
    case VM_REQ_HELP:
        OpenHelpTopic("Velmora.chm", m_ops.GetLanguage() == 3 ? "Introduction to Logic Analysis/Data Contrast.htm"
                                                               : "Seting/Set Data Contrast.htm");
        break;
    case VM_REQ_CAPTURE_AGAIN: CaptureAgain(); break;
    case VM_REQ_NEXT: GoToDifference(true); break;
    case VM_REQ_PREVIOUS: GoToDifference(false); break;
    case VM_REQ_REFRESH_BARS:
        FillBarNames();
        if (m_module)
            m_module->Refresh();
        break;
    default: break;
    }
    return 0;
}

void CFrameContrast::Warn(unsigned id) const
{
    plat::MessageBox(plat::LoadString(id), plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
}

void CFrameContrast::ChooseRows(CVelmoraDoc& basic, CVelmoraDoc& contrast)
{
    // The engine's list is rebuilt for each start, so rows from an earlier pair cannot remain in
    // it.
    m_engine.ClearChannels();
    for (CViewItem* row : ContrastCandidateRows(basic, contrast, INT_MAX))
        m_engine.AddChannel(row);
}

void CFrameContrast::MarkContrastChannels()
{
    // Flags are stored by data channel and not by place in the list, so a moved row keeps its own
    // mark. Buses have no flag set here.
    for (int i = 0; i < m_engine.GetChannelCount(); ++i)
        if (const CViewItem* row = m_engine.GetChannelAt(i); row && !row->IsBus())
            m_engine.SetChannelFlag(row->GetDataChannel(), row->m_bContrast ? 1 : 0);
}

bool CFrameContrast::HasMarkedContrastChannel() const
{
    return m_engine.HasMarkedChannel();
}

void CFrameContrast::Refuse()
{
    // Leaves a refused comparison without old results on show and without linked scrolling.
    m_list.SetSyncScroll(false);
    ClearContrastResultTable();
}

bool CFrameContrast::ReadModuleRange(CVelmoraDoc& basic, int64_t& start, int64_t& end) const
{
    // Bar positions are cut to whole samples before they are compared, and the range must not be
    // empty. Bars at 500.2 and 500.9 both become 500 and are refused, while 500 and 501 pass.
    start = static_cast<int64_t>(basic.GetBarPositionByName(FieldText(m_setup.startBarName)));
    end = static_cast<int64_t>(basic.GetBarPositionByName(FieldText(m_setup.endBarName)));
    return start < end;
}

void CFrameContrast::StartModuleContrast()
{
    if (!m_module)
        return;
    // The indices are compared before the documents are looked up, so choosing one file twice gets
    // its own message.
    if (m_module->GetBasicDocIndex() == m_module->GetContrastDocIndex()) {
        Warn(kIdsContrastSameFiles);
        Refuse();
        return;
    }
    CVelmoraDoc* basic = nullptr;
    CVelmoraDoc* contrast = nullptr;
    if (!ModuleDocs(basic, contrast))
        return;
    if (!basic->HasWaveData() || !contrast->HasWaveData()) {
        // When both documents are empty, the message names the basic one.
        Warn(basic->HasWaveData() ? kIdsContrastNoData : kIdsBasicNoData);
        Refuse();
        return;
    }
    ChooseRows(*basic, *contrast);
    if (!HasMarkedContrastChannel()) {
        Warn(kIdsAssignChannel);
        Refuse();
        return;
    }
    m_engine.SetBasicDoc(basic);
    m_engine.SetContrastDoc(contrast);
    MarkContrastChannels();
    int64_t start = 0, end = 0;
    if (!ReadModuleRange(*basic, start, end)) {
        Warn(kIdsStartAfterEnd);
        return;
    }
    m_engine.SetStartPosition(static_cast<double>(start));
    m_engine.SetEndPosition(static_cast<double>(end));
    // Mode 1 stands for a start at the T bar and mode 2 for the other choice. AutoContrastOnUi
    // must set it the same way, or a repeated run would align the captures differently.
    m_list.SetBeginMode(m_setup.beginAtTBar ? 1 : 2);
    // The notify code separates a start by the user from the rerun in AutoContrastOnUi. Results
    // come back through OnContrastResult.
    m_engine.Start(kNotifyModulePerform, m_setup.tolerance);
}

void CFrameContrast::FillChannels()
{
    // m_flags, m_names and m_listedRows run in parallel: entry j of each describes the same row.
    // They are cleared and filled together, because StoreChannelFlags relies on matching places.
    m_flags.clear();
    m_names.text.clear();
    m_listedRows.clear();
    m_engine.ClearChannels();
    CVelmoraDoc* basic = nullptr;
    CVelmoraDoc* contrast = nullptr;
    if (m_module) {
        ModuleDocs(basic, contrast);
    } else if (m_dialog) {
        basic = m_list.GetBasicDoc();
        contrast = m_list.GetContrastDoc();
    }
    // Tests both pointers because the result of ModuleDocs was not looked at above. With one
    // missing, empty lists are published.
    if (basic && contrast)
        for (CViewItem* row : ContrastCandidateRows(*basic, *contrast, INT_MAX)) {
            m_engine.AddChannel(row);
            m_flags.push_back(row->m_bContrast);
            m_names.text.push_back(ContrastRowLabel(*row));
            // The id is kept instead of a pointer, so a row deleted before the flags come back is
            // simply not found.
            m_listedRows.push_back(row->GetId());
        }
    // Published only after the loop, since a growing vector may move its memory.
    PublishFlags();
    Publish(m_names, m_setup.channelNames);
}

void CFrameContrast::StoreChannelFlags()
{
    // Each flag belongs to the row 0x4C9 listed at its place (rows gone since are skipped).
    CVelmoraDoc* basic = m_module ? m_list.GetDocAt(m_module->GetBasicDocIndex()) : nullptr;
    if (!basic)
        return;
    // The module can change the count in the shared record, so the smaller number applies: with 8
    // rows listed and a count of 6, six flags are read.
    const int count = std::min<int>(m_setup.channelFlags.count, static_cast<int>(m_listedRows.size()));
    const uint8_t* flags = m_setup.channelFlags.items;
    for (int j = 0; j < count && flags; ++j)
        if (CViewItem* row = basic->FindViewItemById(m_listedRows[static_cast<size_t>(j)]); row && !row->IsBus())
            row->m_bContrast = flags[j];
}

void CFrameContrast::ArrangeContrastWindows(int arrange)
{
    CVelmoraDoc* basic = nullptr;
    CVelmoraDoc* contrast = nullptr;
    if (!ModuleDocs(basic, contrast) || basic == contrast)
        return;
    // OnContrastResult passes 1 to keep the window order as it is. Any other value brings both
    // windows forward, the contrast document last.
    if (arrange != 1) {
        m_ops.BringForward(*basic);
        m_ops.BringForward(*contrast);
    }
    if (m_setup.active) {
        m_list.SetBasicDoc(basic);
        m_list.SetContrastDoc(contrast);
        // Has to come before IsShowDifferences is read two lines below. Differences are marked in
        // the contrast document only, so the basic one is switched off in either case.
        m_list.SetShowDifferences(m_setup.showDifferences != 0);
        basic->SetContrastShown(false);
        contrast->SetContrastShown(m_list.IsShowDifferences());
        if (m_setup.tileHorizontal)
            m_ops.TileForContrast(*contrast);
        m_list.SetSyncScroll(m_setup.syncScroll != 0);
    } else {
        // An inactive contrast gives up the pair, the marks and the linked scrolling together.
        m_list.SetContrastActive(false);
        m_list.SetBasicDoc(nullptr);
        m_list.SetContrastDoc(nullptr);
        basic->SetContrastShown(false);
        contrast->SetContrastShown(false);
        m_list.SetSyncScroll(false);
    }
    // SyncPartnerView needs the pair; with it cleared nothing moves.
    m_list.SyncPartnerView(basic, true);
    m_list.SyncPartnerView(contrast, true);
}

void CFrameContrast::StopModuleContrast()
{
    // While the contrast is active, a stop request only sets m_stop. Otherwise the pair is
    // released as well, and a missing document ends the call before m_stop is set.
    if (!m_setup.active) {
        CVelmoraDoc* basic = nullptr;
        CVelmoraDoc* contrast = nullptr;
        if (!ModuleDocs(basic, contrast))
            return;
        basic->SetContrastShown(false);
        contrast->SetContrastShown(false);
        m_list.SetSyncScroll(false);
        // Both views are synchronised while the pair is still set, because SyncPartnerView needs
        // it. Clearing the pair first would make these calls do nothing.
        m_list.SyncPartnerView(basic, true);
        m_list.SyncPartnerView(contrast, true);
        m_list.SetContrastActive(false);
        m_list.SetBasicDoc(nullptr);
        m_list.SetContrastDoc(nullptr);
    }
    m_stop = true;
}

void CFrameContrast::CaptureAgain()
{
    if (!m_module)
        return;
    // The basic capture is saved before the new run is requested. The pair goes into m_list now,
    // and the pending single run keeps AutoContrastOnUi from starting a comparison meanwhile.
    CVelmoraDoc* basic = m_list.GetDocAt(m_module->GetBasicDocIndex());
    if (basic)
        m_ops.SaveInProjectFolder(*basic);
    m_list.SetBasicDoc(basic);
    m_list.SetContrastDoc(m_list.GetDocAt(m_module->GetContrastDocIndex()));
    m_ops.SetSingleRunPending();
}

// ---- results and stepping ----

void CFrameContrast::BuildContrastResults()
{
    m_resultLines.text.clear();
    m_counts.text.clear();
    const CVelmoraDoc* basic = m_engine.GetBasicDoc();
    // Rows whose data channel lies outside the basic document are left out: with 32 channels, 0 to
    // 31 pass. Without a basic document the limit is 0 and no row passes.
    const int channels = basic ? basic->GetChannelCount() : 0;
    // Lines, marks and counts all read the row's data channel.
    for (const ContrastResultLine& line : velmora::BuildContrastResults(
             m_engine, [channels](const CViewItem& row) { return row.GetDataChannel() < channels; })) {
        m_resultLines.text.push_back(line.text);
        m_counts.text.push_back(line.count);
    }
    Publish(m_resultLines, m_results.results);
    Publish(m_counts, m_results.counts);
    // The module is told last, when both lists already point to the new lines.
    if (m_module)
        m_module->SetResultsReady(1);
}

void CFrameContrast::GoToDifference(bool forward)
{
    CVelmoraDoc* contrast = m_list.GetContrastDoc();
    // A document without a suitable waveform view gives null, and the step is then dropped without
    // a message.
    auto* view = contrast ? dynamic_cast<IWaveViewOps*>(contrast->GetWaveView()) : nullptr;
    const CViewItem* row = contrast ? contrast->GetSelectedViewItem() : nullptr;
    if (!view || !row)
        return;
    // Differences are looked up by data channel, so a selected bus cannot be stepped through.
    if (row->IsBus()) {
        Warn(kIdsBusNotFound);
        return;
    }
    const int ch = row->GetDataChannel();
    const double x = view->GetCenterPosition();
    const double z = contrast->GetParam().GetZoomScale();
    const int n = m_engine.GetDiffCount(ch);
    // The view's centre can lie before the first sample. It is raised to 0 because converting a
    // negative double to an unsigned integer is undefined.
    const int i = m_engine.FindDiffIndex(ch, static_cast<uint32_t>(std::max(0.0, std::trunc(x))));
    // The target index is always odd. From i = 4 the step goes to 5 or 3, and from i = 5 to 7 or
    // 3. With n = 6 the valid targets are 1, 3 and 5, so going forward from 5 gives 7 and counts
    // as not found.
    int b = forward ? (i % 2 == 0 ? i + 1 : i + 2) : (i % 2 == 0 ? i - 1 : i - 2);
    if (b < 1 || b >= n) {
        // With two entries, 1 is the only odd target. If the step leaves the range while the view
        // is not centred on entry 1, entry 0 is used instead of reporting a failed search.
        if (n == 2 && static_cast<double>(m_engine.GetDiffPosition(ch, 1)) != x && m_engine.HasResults()) {
            b = 0;
        } else {
            char name[64];
            std::snprintf(name, sizeof name, "%s:", row->GetName());
            plat::MessageBox(name + plat::LoadString(kIdsContrastSearchFailed), plat::kMessageBoxCaption,
                             plat::MB_OK | plat::MB_ICONWARNING);
            return;
        }
    }
    m_list.RequestMoveOnce();
    // The contrast document's present zoom scale is passed along with the new position.
    m_list.MoveBothViews(m_engine.GetDiffPosition(ch, b), z);
}

// ---- after a capture ----

bool CFrameContrast::AutoContrast(bool quiet)
{
    // Callers on another thread wait until the UI thread has done the work, because the answer is
    // needed and the checks can open message boxes.
    if (plat::UiCall::IsUiThread())
        return AutoContrastOnUi(quiet);
    return m_calls.SendFor<bool>([this, quiet] { return AutoContrastOnUi(quiet); }, false);
}

bool CFrameContrast::AutoContrastOnUi(bool quiet)
{
    // Repeats the comparison only when it is active, the option is on and no single run is
    // pending.
    if (m_ops.IsSingleRunPending() || !m_module || !m_setup.active || !m_setup.rerunAfterCapture)
        return false;
    CVelmoraDoc* basic = nullptr;
    CVelmoraDoc* contrast = nullptr;
    // A capture in a document outside the pair must not restart the comparison.
    if (!ModuleDocs(basic, contrast) || (m_captureDoc != basic && m_captureDoc != contrast))
        return false;
    // A quiet call leaves out the message box but still clears the results and the linked
    // scrolling. Returning false lets each check below end in one statement.
    auto refuse = [&](unsigned id) {
        if (!quiet)
            Warn(id);
        Refuse();
        return false;
    };
    if (m_module->GetBasicDocIndex() == m_module->GetContrastDocIndex())
        return refuse(kIdsContrastSameFiles);
    if (!basic->HasWaveData())
        return refuse(kIdsBasicNoData);
    if (!contrast->HasWaveData())
        return refuse(kIdsContrastNoData);
    ChooseRows(*basic, *contrast);
    if (!HasMarkedContrastChannel())
        return refuse(kIdsAssignChannel);
    m_engine.SetBasicDoc(basic);
    m_engine.SetContrastDoc(contrast);
    MarkContrastChannels();
    int64_t start = 0, end = 0;
    if (!ReadModuleRange(*basic, start, end)) {
        Warn(kIdsStartAfterEnd);
        return false;
    }
    m_engine.SetStartPosition(static_cast<double>(start));
    m_engine.SetEndPosition(static_cast<double>(end));
    m_list.SetBeginMode(m_setup.beginAtTBar ? 1 : 2);
    // The answer is the engine's reply to the start; the results follow later through
    // OnContrastResult.
    return m_engine.Start(kNotifyModuleRerun, m_setup.tolerance);
}

void CFrameContrast::RefreshContrast()
{
    auto run = [this] {
        // Serves the dialog only, as the module is served by AutoContrast. The document captured
        // last must be one of the active pair.
        if (m_dialog && m_list.IsContrastActive() && m_list.GetBasicDoc() && m_list.GetContrastDoc() && m_captureDoc &&
            (m_captureDoc == m_list.GetBasicDoc() || m_captureDoc == m_list.GetContrastDoc()))
            m_dialog->PerformContrast();
    };
    if (plat::UiCall::IsUiThread())
        run();
    else
        m_calls.Send(run);
}

void CFrameContrast::ResetContrast()
{
    // A hidden dialog is left alone.
    if (m_dialog && m_dialog->isVisible())
        m_dialog->RefreshControls();
}

void CFrameContrast::ClearContrastForActiveDoc(CVelmoraDoc* active)
{
    // Results are not cleared while the engine is busy producing them.
    if (!m_engine.IsIdle()) {
        Warn(kIdsContrastRunning);
        return;
    }
    if (active && m_dialog && (active == m_list.GetBasicDoc() || active == m_list.GetContrastDoc())) {
        // The engine's results go first, so that the dialog fills its list from the emptied state.
        m_engine.ClearResults();
        m_dialog->FillResultList();
    }
}

// ---- IContrastHost ----

void CFrameContrast::PostModuleRunState(bool done)
{
    // m_module is tested when the call runs and not when it is posted, since the module may be
    // unloaded in between.
    m_calls.Post([this, done] {
        if (m_module)
            m_module->OnRunState(done ? 1 : 0);
    });
}

void CFrameContrast::NotifyRunState(int state)
{
    // The frame is asked first, and when it answers true, neither the module nor the dialog hears
    // of the state.
    if (m_ops.NotifyFrameRunState(state))
        return;
    // The module hears of it on the UI thread, whichever thread reports.
    m_calls.Post([this, state] {
        if (m_module && m_setup.active)
            m_module->OnRunState(static_cast<uint8_t>(state));
        if (m_dialog && m_list.IsContrastActive())
            m_dialog->SetControlsEnabled(state != 0);
    });
    // State 0 means running: the loading display is switched on and the dialog's controls are
    // disabled. Any other state passes 0 instead, enables the controls and also ends the loading.
    m_ops.PostShowLoading(state ? 0 : 1, 0);
    if (state)
        m_ops.PostEndLoading();
}

void CFrameContrast::OnDialogRunEnd()
{
    if (m_dialog)
        m_dialog->OnRunEnd();
}

void CFrameContrast::OnContrastResult(int)
{
    // The shared result lists must be complete before OnContrastDone lets the module read them.
    // Arranging comes last and applies the marks and the pair without changing the window order.
    BuildContrastResults();
    if (m_module)
        m_module->OnContrastDone();
    ArrangeContrastWindows(1);
}

}  // namespace velmora
