// The waveform view's commands: value formats, waveform styles, the search
// windows, going to and placing bars, new bars at the click, the previous
// zoom and the bus colours; the rows menu (menu 147) with its entry states.
#include "bc_menu.h"
#include "bus_data_item.h"
#include "color_presets.h"
#include "doc_dialogs.h"
#include "doc_host.h"
#include "platform/command_router.h"
#include "platform/string_table.h"
#include "tree_doc_ops.h"
#include "velmora_doc.h"
#include "wave_menu_icons.h"
#include "wave_view.h"

#include <cmath>

namespace velmora {

namespace {

// Cuts toward zero rather than down: 1234.8 gives 1234, and -0.4 gives 0, so a click less than one
// sample left of the record's start still counts as sample 0.
int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

// Read in both directions: ValueFormatOfCommand goes from id to format, UpdateMenuStates ticks the
// entry whose format the view holds. A format must not be 0, since 0 is the answer for "not a
// format command".
struct FormatCommand {
    unsigned id;
    int format;
};
// In the order the entry states are set.
constexpr FormatCommand kFormatCommands[] = {
    {kViewCmdFormatBinary, 3}, {kViewCmdFormatHex, 1},  {kViewCmdFormatDecimal, 2},    {kViewCmdFormatSigned, 5},
    {kViewCmdFormatAscii, 4},  {kViewCmdFormatGray, 6}, {kViewCmdFormatComplement, 7},
};

// Menu 147: the rows area's context menu (text null: a separator).
const std::vector<BCMenuItem> kMenu147 = {
    {kViewCmdFindData, "Find Data Value ...\tCtrl+F"},
    {kViewCmdFindPulseWidth, "Find Pulse Width..."},
    {0, nullptr},
    {kViewCmdNormalMode, "Normal\tEsc"},
    {kViewCmdZoomMode, "Zoom\tE"},
    {kViewCmdHandMode, "Hand\tH"},
    {kViewCmdShowAllData, "Show all Data"},
    {kViewCmdPreviousZoom, "Previous Zoom\tCtrl+Z"},
    {0, nullptr},
    {kViewCmdGoToT, "Go To T Bar\tT"},
    {kViewCmdGoToA, "Go To A Bar\tA"},
    {kViewCmdGoToB, "Go To B Bar\tB"},
    {kViewCmdGoToMore, "Go To More..."},
    {0, nullptr},
    {kViewCmdPlaceA, "Place A Bar"},
    {kViewCmdPlaceB, "Place B Bar"},
    {kViewCmdPlaceMore, "Place More..."},
    {kViewCmdPlaceDs, "Place Ds Bar"},
    {kViewCmdPlaceDp, "Place Dp Bar"},
    {kViewCmdAddBar, "Add Bar"},
    {0, nullptr},
    {kViewCmdSquareWave, "Square Waveform"},
    {kViewCmdSawtoothWave, "Sawtooth Waveform"},
    {0, nullptr},
    {kViewCmdFormatHex, "&Hexadecimal"},
    {kViewCmdFormatDecimal, "&Decimal"},
    {kViewCmdFormatBinary, "&Binary"},
    {kViewCmdFormatAscii, "&ASCII"},
    {kViewCmdFormatSigned, "Decimal(Signed)"},
    {kViewCmdFormatGray, "Gray Code"},
    {kViewCmdFormatComplement, "Complement"},
    {0, nullptr},
    {kViewCmdRowColor, "Color ..."},
    {kViewCmdBusDataColor, "Bus Data Color..."},
    {kViewCmdBusSingleDataColor, "Bus Single Data Color..."},
};

// The entries that show a main-frame command's current shortcut.
constexpr std::pair<unsigned, unsigned> kShortcutEntries[] = {
    {kViewCmdFindData, kFrameFindCommand},
    {kViewCmdNormalMode, kFrameNormalCommand},
    {kViewCmdShowAllData, kFrameShowAllCommand},
    {kViewCmdPreviousZoom, kFramePreviousZoomCommand},
};

// Marks the entry as touched as well. The state callback in RegisterCommands leaves untouched
// entries alone, so an entry written without this helper would not pass on its state there.
void Set(WaveMenuStates& m, unsigned id, bool enabled)
{
    WaveMenuState& s = m[id];
    s.enabled = enabled;
    s.touched = true;
}

// The two flags are independent here. UpdateMenuStates itself combines the tick with the idle-data
// condition, so that a greyed mode or format entry shows no tick.
void SetChecked(WaveMenuStates& m, unsigned id, bool enabled, bool checked)
{
    Set(m, id, enabled);
    m[id].checkable = true;
    m[id].checked = checked;
}

// The bus item of a bus row, null for a channel row or a bus without one.
CBusDataItem* BusItemOf(const CVelmoraDoc& doc, const CViewItem* row)
{
    if (!row || !row->IsBus())
        return nullptr;
    // The cast also gives null when the document has no bus of this id or the bus is of another
    // class, so callers have to test the result even for a bus row.
    return dynamic_cast<CBusDataItem*>(doc.GetBusById(row->GetId()));
}

}  // namespace

// Gives 0 for an id that is no format command; OnCommand relies on that to go on to its other
// cases.
int ValueFormatOfCommand(unsigned id)
{
    for (const FormatCommand& f : kFormatCommands)
        if (f.id == id)
            return f.format;
    return 0;
}

// ---- plain operations ----

bool CWaveView::SetWaveformMode(int mode)
{
    if (mode < 0)
        return false;
    m_nWaveformMode = mode;
    RedrawGrid();
    InvalidateView();
    return true;
}

bool CWaveView::SetValueFormat(int format)
{
    // The view keeps its own copy, so the format also holds while no document is shown.
    m_nValueFormat = format;
    if (m_doc)
        m_doc->SetValueFormat(format);
    RedrawGrid();
    InvalidateView();
    return true;
}

// For formats 5 to 7 the view and the document change, while an open Find window keeps the format
// it had.
void CWaveView::OnValueFormatCommand(int format)
{
    if (!m_doc)
        return;
    SetValueFormat(format);
    // The Find window knows the four plain formats only.
    if (format <= 4 && m_findDlg && m_findDlg->IsVisible())
        m_findDlg->SetValueFormat(format);
}

// Each window is created at its first opening and then kept by the view; later openings
// reinitialize the same one. The kind also indexes the document's open flags, so it must be 0
// (find) or 1 (pulse width).
void CWaveView::OpenSearchWindow(int kind)
{
    if (!m_doc)
        return;
    // A reference to the member, so that the window created below is stored in the view and found
    // again at the next call.
    std::unique_ptr<IWaveSearchWindow>& dlg = kind == 0 ? m_findDlg : m_pulseDlg;
    std::atomic<bool>& open = m_doc->m_bFindOpen[static_cast<size_t>(kind)];
    if (!dlg) {
        if (!m_sources.main)
            return;
        dlg = m_sources.main->CreateSearchWindow(m_doc, this, kind);
        if (!dlg)
            return;
        if (kind == 0)
            dlg->SetValueFormat(m_nValueFormat);
        // Centred across, and its own height below the upper third: in a 1000 x 600 client area a
        // 300 x 120 window goes to x = 350, y = 200 + 120 = 320. This happens at creation only, so
        // a later opening does not move it here.
        const int w = dlg->GetWidth(), h = dlg->GetHeight();
        dlg->Move((m_nClientWidth - w) / 2, m_nClientHeight / 3 + h);
        open = true;
    } else {
        open = true;
        // The view's format may have changed while the window was hidden, when
        // OnValueFormatCommand does not pass it on.
        if (kind == 0)
            dlg->SetValueFormat(m_nValueFormat);
        dlg->Reinitialize();
    }
    dlg->Show();
}

void CWaveView::OpenFindDialog()
{
    OpenSearchWindow(0);
}

void CWaveView::OpenPulseWidthDialog()
{
    OpenSearchWindow(1);
}

// A negative bar index is ignored, and the centre then stays where it is too.
void CWaveView::OnMoveBar(int position, int bar)
{
    if (!m_doc || bar < 0)
        return;
    m_doc->SetBarPos(bar, position);
    SetCenterPosition(position);
}

// Creates nothing: a window comes back only if it was opened before and its flag in the document
// is still set.
void CWaveView::ReshowSearchWindows()
{
    if (!m_doc)
        return;
    if (m_findDlg && m_doc->m_bFindOpen[0].load())
        m_findDlg->Show();
    if (m_pulseDlg && m_doc->m_bFindOpen[1].load())
        m_pulseDlg->Show();
}

void CWaveView::GoToMore()
{
    if (!m_doc || !m_sources.main)
        return;
    // The second argument tells the two uses of the dialog apart: false to go to a bar, true in
    // OnPlaceMore to place one.
    const int bar = m_sources.main->RunBarChoiceDialog(m_doc, false);
    if (bar < 0 || bar >= m_doc->GetBars().GetBarCount())
        return;
    SetDraggedBar(-1);
    SetCenterPosition(m_doc->GetBars().GetBarPosition(bar));
    // Follows the centre the view holds after the move, not the position asked for.
    SyncPacketList(m_dCenter);
    SyncMemoryAnalyzer(bar);
}

bool CWaveView::OnBarShortcut(unsigned id)
{
    if (!m_doc)
        return false;
    CBarList& bars = m_doc->GetBars();
    // Held until the method returns, so the bar pointer is used under the lock, and so are the
    // centring and panel calls made for a match.
    auto lock = bars.Lock();
    // Bars with an index below kDataStartBar are not matched here; the first bar with the id ends
    // the search.
    for (int i = CBarList::kDataStartBar; i < bars.GetBarCount(); ++i) {
        const CBarItem* bar = bars.GetBar(i);
        if (!bar || bar->m_nCommandId != id)
            continue;
        SetCenterPosition(bar->GetPosition());
        SyncPacketList(m_dCenter);
        m_barPanel.SelectBar(i);
        m_barPanel.SetCurrentBar(i);
        InvalidateView();
        return true;
    }
    return false;
}

// Works from the x last stored with SetContextX, so that has to be set before the command runs.
void CWaveView::OnPlaceBar(int bar)
{
    if (!m_doc)
        return;
    MoveBarToPixel(bar, m_nContextX);
    // The bar stands on a whole sample.
    m_doc->GetBars().PlaceBar(bar, PixelToPosition(m_nContextX));
    SyncMemoryAnalyzer(bar);
    InvalidateView();
}

bool CWaveView::BarNameExists(const std::string& name) const
{
    return m_doc && m_doc->GetBars().HasBarName(name);
}

void CWaveView::OnAddBar()
{
    if (!m_doc)
        return;
    std::unique_ptr<CBarItem> bar = CBarList::NewBar();
    if (!bar)
        return;
    // "A" is tried first, then MakeBarName(0), MakeBarName(1) and so on until a name is free. At
    // the end n is one more than the number the chosen name was made from.
    std::string name = "A";
    int n = 0;
    while (BarNameExists(name)) {
        name = CBarList::MakeBarName(n);
        n = n + 1;
        // Every name up to "ZZ" is taken: no more bars at the click.
        if (name.empty())
            return;
    }
    bar->SetName(name);
    // The offset undoes that extra step and skips the first two generated names: if MakeBarName(2)
    // gives the first free name, n is 3 and the bar gets preset 0; the next name gets preset 1.
    bar->SetColor(PresetColor(n - 3));
    // Taken before the bar list and the labels change, so the bar ends up at the position that was
    // under the click.
    const double p = PixelToPosition(m_nContextX);
    {
        // The lock ends with this block, before RebuildBarLabels makes all views update.
        auto lock = m_doc->LockBars();
        // The document registers the bar's shortcut (61653 + n for a letter name) and appends it.
        m_doc->AddBarShortcut(std::move(bar));
    }
    RebuildBarLabels();
    // The bar object was handed over above, so the new bar is reached by its index, the last one
    // after appending.
    const int last = m_doc->GetBars().GetBarCount() - 1;
    MoveBarToPixel(last, m_nContextX);
    m_doc->GetBars().PlaceBar(last, p);
    InvalidateView();
    if (m_sources.main) {
        m_sources.main->ResetContrast(true);
        m_sources.main->RefreshHeaderModule(false);
    }
}

void CWaveView::OnPlaceMore()
{
    if (!m_doc || !m_sources.main)
        return;
    const int b = m_sources.main->RunBarChoiceDialog(m_doc, true);
    // The two range bars are refused: OnPlaceDsBar places the start bar under its own limits,
    // which a move from here would bypass.
    if (b < 0 || b == CBarList::kDataStartBar || b == CBarList::kDataStopBar || b >= m_doc->GetBars().GetBarCount())
        return;
    // The trigger bar keeps the capture's position (MoveBarToPixel only moves its tag).
    MoveBarToPixel(b, m_nContextX);
    SyncMemoryAnalyzer(b);
    InvalidateView();
}

void CWaveView::OnPlaceDsBar()
{
    if (!m_doc)
        return;
    // The limits below are checked on the whole sample, the same value that is then stored.
    const int p = Trunc(PixelToPosition(m_nContextX));
    // The start bar may stand on the stop bar but not beyond it: with the stop bar at 5000, 5000
    // is accepted and 5001 refused. The record length is compared in 64 bits, so a length above
    // the int range does not turn negative.
    if (p < 0 || m_doc->GetBars().GetBarPosition(CBarList::kDataStopBar) < p ||
        p > static_cast<int64_t>(m_doc->GetRecordLength()) || !m_doc->m_bAnalyticRange)
        return;
    // Without wave data the bar stays put, yet the listing, the statistics and the views are still
    // told.
    if (m_doc->HasWaveData()) {
        m_doc->GetBars().SetBarPosition(CBarList::kDataStartBar, p);
        ResetCurrentBar();
    }
    for (CDocView* v : m_doc->GetViews())
        if (v->GetViewKind() == DocViewKind::ListDataView)
            v->InvalidateView();
    if (m_sources.main)
        m_sources.main->UpdateStatistics(m_doc);
    m_doc->UpdateAllViews(nullptr, HintBarsChanged);
}

// Sets the panel's selected bar, its current bar and the bar for the arrow keys together, so that
// all three name the same bar.
void CWaveView::ResetCurrentBar()
{
    m_barPanel.SelectBar(1);
    m_barPanel.SetCurrentBar(1);
    m_nSelectedBar = 1;
    // -1 excepts no bar, so every label is placed anew.
    PlaceBarLabels(-1);
    RedrawGrid();
    InvalidateView();
    NotifyNavigatorRedraw();
}

// The labels are reset even without a document; only the notices to the other views and the
// navigator need one.
void CWaveView::RebuildBarLabels()
{
    ResetBarLabels();
    if (!m_doc)
        return;
    m_doc->UpdateAllViews(nullptr, HintBarsChanged);
    NotifyNavigatorRedraw();
}

// Gives true in every case, also when there is nothing to restore.
bool CWaveView::PreviousZoom()
{
    if (!m_doc)
        return true;
    CParamClass& prm = m_doc->GetParam();
    if (!prm.IsZoomChanged())
        return true;
    prm.SetZoomScale(prm.GetPreviousZoomScale());
    // Clearing the flag makes this a single step: after a change from scale 2 to 4 the first call
    // returns to 2, and a second does nothing until the flag is set again. The menu entry is
    // greyed by the same flag.
    prm.SetZoomChanged(false);
    if (m_sources.main)
        m_sources.main->UpdateZoomText();
    m_doc->UpdateAllViews(nullptr, HintZoomChanged);
    return true;
}

void CWaveView::OnBusDataColor()
{
    if (!m_doc || !m_sources.main)
        return;
    WaveColorRule rule;
    if (!m_sources.main->RunBusDataColorDialog(m_doc, rule))
        return;
    // Looked up after the dialog has closed, so the rule goes to the bus selected at that moment.
    CBusDataItem* bus = BusItemOf(*m_doc, m_doc->GetSelectedViewItem());
    if (!bus)
        return;
    // The new rule joins the bus's rules first and takes effect through the ApplyFlagRules call
    // that follows.
    bus->AddFlagRule(rule.condition, rule.minimum, rule.maximum, rule.colour);
    bus->ApplyFlagRules();
    m_doc->SetModifiedFlag(true);
    m_doc->UpdateAllViews(nullptr, HintDisplayChanged);
}

void CWaveView::OnBusSingleDataColor()
{
    if (!m_doc)
        return;
    CBusDataItem* bus = BusItemOf(*m_doc, m_doc->GetSelectedViewItem());
    uint32_t colour = 0;
    // The bus is tested first, so the colour dialog does not open for a channel row or without a
    // selection.
    if (!bus || !RunColorDialogWithCustomColors(colour))
        return;
    const int p = Trunc(PixelToPosition(m_nContextX));
    // Samples before the unknown size are refused, the one exactly at it is accepted. The unsigned
    // cast below relies on this lower limit to keep negative positions out.
    if (p < m_doc->GetUnknowSize() || p > static_cast<int64_t>(m_doc->GetRecordLength()))
        return;
    // If no record gets marked, the document is neither set modified nor redrawn.
    if (bus->MarkRecord(bus->FindRecordAtPos(static_cast<uint32_t>(p)), colour)) {
        m_doc->SetModifiedFlag(true);
        m_doc->UpdateAllViews(nullptr, HintDisplayChanged);
    }
}

// The view itself does not scroll; the bar comes to the centre. False is given only without a
// document.
bool CWaveView::PlaceBarAtCentre(int bar)
{
    if (!m_doc)
        return false;
    // The bar stands on the whole sample at the centre, as a dragged bar does.
    m_doc->GetBars().PlaceBar(bar, m_dCenter);
    PlaceBarLabels(-1);
    InvalidateView();
    TellBarPlaced();
    return true;
}

// Touches the panel's highlight only. m_nSelectedBar keeps its value, so the arrow keys still have
// their bar.
bool CWaveView::ClearHighlightedBar()
{
    m_barPanel.SelectBar(-1);
    InvalidateView();
    return true;
}

// ---- dispatch ----

bool CWaveView::OnCommand(unsigned id)
{
    if (const int format = ValueFormatOfCommand(id)) {
        OnValueFormatCommand(format);
        return true;
    }
    // An id in this range counts as handled even when no bar carries it.
    if (id >= kViewCmdFirstBarShortcut && id <= kViewCmdLastBarShortcut) {
        OnBarShortcut(id);
        return true;
    }
    switch (id) {
    case kViewCmdSquareWave: SetWaveformMode(1); break;
    case kViewCmdSawtoothWave: SetWaveformMode(2); break;
    case kViewCmdFindData: OpenFindDialog(); break;
    case kViewCmdFindPulseWidth: OpenPulseWidthDialog(); break;
    case kViewCmdGoToT: GoToBarT(); break;
    case kViewCmdGoToA: GoToBarA(); break;
    case kViewCmdGoToB: GoToBarB(); break;
    case kViewCmdGoToMore: GoToMore(); break;
    case kViewCmdPlaceA: OnPlaceBar(1); break;
    case kViewCmdPlaceB: OnPlaceBar(2); break;
    case kViewCmdPlaceMore: OnPlaceMore(); break;
    case kViewCmdPlaceDs: OnPlaceDsBar(); break;
    case kViewCmdPlaceDp: OnPlaceDpBar(); break;
    case kViewCmdAddBar: OnAddBar(); break;
    case kViewCmdPreviousZoom: PreviousZoom(); break;
    case kViewCmdRowColor:
        if (m_doc)
            m_doc->ChooseRowColor();
        break;
    case kViewCmdBusDataColor: OnBusDataColor(); break;
    case kViewCmdBusSingleDataColor: OnBusSingleDataColor(); break;
    case kViewCmdNormalMode:
        OnNormal();
        SetToolCursor(0);
        break;
    case kViewCmdZoomMode:
        OnEnclose();
        // The cursor follows the mode flag as it stands after the call, so it falls back to the
        // arrow if the mode is not on then. The hand command below does the same.
        SetToolCursor(m_bZoomMode ? 1 : 0);
        break;
    case kViewCmdHandMode:
        OnHand();
        SetToolCursor(m_bHandMode ? 5 : 0);
        break;
    case kViewCmdShowAllData: OnShowAllData(); break;
    default: return false;
    }
    // Reached by the switch commands only; the format and bar shortcut handlers above invalidate
    // the view themselves when they change something.
    InvalidateView();
    return true;
}

WaveMenuStates CWaveView::UpdateMenuStates() const
{
    WaveMenuStates m;
    // Creates an entry for each command of the menu up front. BuildRowsMenu reads them with at(),
    // which throws for a missing id, and entries not set below stay untouched.
    for (const BCMenuItem& item : kMenu147)
        if (item.text)
            m[item.id];
    if (!m_doc)
        return m;
    const CVelmoraDoc& d = *m_doc;
    const bool data = d.HasWaveData();
    const bool running = d.m_bRunning.load();
    const IDocumentHost* host = GetDocumentHost();
    const bool optionsLoaded = host && host->GetModelOptions().IsLoaded();
    // Uses the host without testing it, so each use has to come behind a check of optionsLoaded,
    // as the short-circuit conditions below do.
    const auto option = [host](int i) { return host->GetModelOptions().GetOption(i) != 0; };

    const bool findOk = data && !running && !treeops::IsDsoStacked(d) && !treeops::AllRowsHidden(d) && optionsLoaded &&
                        option(8);
    Set(m, kViewCmdFindData, findOk);
    Set(m, kViewCmdFindPulseWidth, findOk);
    const bool idleData = data && !running;
    SetChecked(m, kViewCmdSquareWave, idleData, idleData && m_nWaveformMode == 1);
    // Options that are not loaded do not block this entry, whereas the two search entries above
    // need them loaded.
    SetChecked(m, kViewCmdSawtoothWave, idleData && (!optionsLoaded || option(1)), idleData && m_nWaveformMode == 2);
    Set(m, kViewCmdPreviousZoom, idleData && d.GetParam().IsZoomChanged());
    const bool formats = d.GetBusCount() > 0 && idleData;
    for (const FormatCommand& f : kFormatCommands)
        SetChecked(m, f.id, formats, formats && m_nValueFormat == f.format);
    const CParamClass& prm = d.GetParam();
    // Page 1 does not count: with page mode on, page 1 leaves the T bar entry to the other
    // conditions, and page 2 greys it.
    const bool pagedRun = prm.IsRunTriggerPageMode() && prm.GetRunTriggerPage() > 1;
    Set(m, kViewCmdGoToT,
        !pagedRun && !running && d.IsTriggered() && CBarList::IsTriggerBarVisible(prm, d.GetMemoryDepth()));
    for (unsigned id : {kViewCmdGoToA, kViewCmdGoToB, kViewCmdGoToMore, kViewCmdPlaceB, kViewCmdPlaceA, kViewCmdPlaceMore})
        Set(m, id, !running);
    const CViewItem* sel = d.GetSelectedViewItem();
    Set(m, kViewCmdRowColor, sel && !running);
    SetChecked(m, kViewCmdZoomMode, idleData, idleData && m_bZoomMode);
    SetChecked(m, kViewCmdNormalMode, idleData, idleData && m_bNormalMode);
    Set(m, kViewCmdShowAllData, idleData);
    SetChecked(m, kViewCmdHandMode, idleData, idleData && m_bHandMode);
    // Without a selected row, or for a bus without a data item, the two bus colour entries stay
    // untouched.
    if (sel) {
        if (!sel->IsBus()) {
            Set(m, kViewCmdBusDataColor, false);
            Set(m, kViewCmdBusSingleDataColor, false);
        } else if (const CBusDataItem* bus = BusItemOf(d, sel)) {
            Set(m, kViewCmdBusDataColor, !bus->IsProtocolBus());
            Set(m, kViewCmdBusSingleDataColor, !bus->IsProtocolBus());
        }
    }
    Set(m, kViewCmdAddBar, idleData && !d.IsSearchDialogOpen());
    Set(m, kViewCmdPlaceDs, IsRangeBarItemEnabled());
    Set(m, kViewCmdPlaceDp, IsRangeBarItemEnabled());
    return m;
}

void CWaveView::BuildRowsMenu(BCMenu& menu) const
{
    menu.LoadItems(kMenu147);
    const WaveMenuStates states = UpdateMenuStates();
    for (QAction* a : menu.actions()) {
        if (a->isSeparator())
            continue;
        const unsigned id = a->data().toUInt();
        const std::string text = a->text().toStdString();
        const size_t tab = text.find('\t');
        // Only the part before the tab is translated, so the string table needs no shortcut texts.
        // Without a tab, substr takes the whole text.
        const std::string head = plat::TranslateText(text.substr(0, tab));
        std::string shown = head + (tab == std::string::npos ? std::string() : text.substr(tab));
        for (const auto& [entry, command] : kShortcutEntries) {
            if (entry != id)
                continue;
            const std::string key = m_sources.main ? m_sources.main->GetShortcutText(command) : std::string();
            // The frame's current key replaces the fixed one: if it is Ctrl+U, "Previous
            // Zoom\tCtrl+Z" is shown with Ctrl+U. With no key, or no main frame, the entry shows
            // no shortcut at all.
            shown = key.empty() ? head : head + "\t" + key;
        }
        a->setText(QString::fromStdString(shown));
        if (const QIcon icon = WaveMenuIcon(id); !icon.isNull())
            a->setIcon(icon);
        // The id is sure to be found, because the menu and the states are both built from
        // kMenu147.
        const WaveMenuState& st = states.at(id);
        a->setEnabled(st.enabled);
        if (st.checkable) {
            a->setCheckable(true);
            a->setChecked(st.checked);
        }
    }
}

void CWaveView::ShowRowsContextMenu(const QPoint& client)
{
    BCMenu menu(this);
    BuildRowsMenu(menu);
    // An id of 0 means that no entry was chosen, and nothing runs.
    if (const unsigned id = menu.TrackPopupMenu(viewport()->mapToGlobal(client)))
        OnCommand(id);
}

// The handlers hold a plain pointer to this view, so the target must not call them once the view
// is gone.
void CWaveView::RegisterCommands(plat::CCommandTarget& target)
{
    const auto state = [this](plat::CCmdUI& ui) {
        // The states are worked out afresh at each query, so the target sees the current document,
        // selection and modes.
        const WaveMenuStates states = UpdateMenuStates();
        auto it = states.find(ui.GetId());
        if (it == states.end() || !it->second.touched)
            return;
        ui.Enable(it->second.enabled);
        if (it->second.checkable)
            ui.SetCheck(it->second.checked);
    };
    for (const BCMenuItem& item : kMenu147)
        if (item.text)
            target.OnCommand(item.id, [this, id = item.id] { OnCommand(id); }, state);
    // The bar shortcuts get no state callback, and the last id is included. They go straight to
    // OnBarShortcut, which does nothing for an id without a bar.
    for (unsigned id = kViewCmdFirstBarShortcut; id <= kViewCmdLastBarShortcut; ++id)
        target.OnCommand(id, [this, id] { OnBarShortcut(id); });
}

}  // namespace velmora
