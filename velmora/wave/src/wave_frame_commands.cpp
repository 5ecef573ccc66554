// The waveform window's commands of the Bus/Signal, Trigger, Tools and view
// menus and their keys: rows, trigger conditions, bars, pages and edges, zoom,
// mouse modes, formats, printing and the contrast steps. Each action has one
// implementation here or in the view, whichever menu sends its id.
#include "bus_data_item.h"
#include "button_pane.h"
#include "doc_host.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "tree_doc_ops.h"
#include "tree_form.h"
#include "velmora_doc.h"
#include "wave_frame_commands.h"
#include "wave_split_frame.h"
#include "wave_view.h"

#include <QApplication>
#include <QCursor>

#include <cmath>
#include <mutex>

namespace velmora {

namespace {

constexpr unsigned kTextSearchFailed = 61577;
const plat::StringEntry kFrameStrings[] = {
    {kTextSearchFailed, "The search is failed!", nullptr, nullptr},
};

void RegisterFrameStrings()
{
    // Several frames may register their commands, but the strings go into the table once per
    // process.
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kFrameStrings); });
}

// Without a document host an option counts as off; callers that must tell "off" from "not loaded"
// ask OptionsLoaded first.
bool OptionOn(int i)
{
    const IDocumentHost* host = GetDocumentHost();
    return host && host->GetModelOptions().GetOption(i) != 0;
}

bool OptionsLoaded()
{
    const IDocumentHost* host = GetDocumentHost();
    return host && host->GetModelOptions().IsLoaded();
}

bool AnyProtocolBus(const CVelmoraDoc& doc)
{
    // Bus entries that are not CBusDataItem fail the cast and are passed over.
    for (int i = 0; i < doc.GetBusCount(); ++i)
        if (const auto* bus = dynamic_cast<const CBusDataItem*>(doc.GetBusAt(i)); bus && bus->IsProtocolBus())
            return true;
    return false;
}

}  // namespace

// Fills the frame's command table, pairing most ids with an action and a rule for their enabled or
// checked state. The lambdas keep raw pointers to the document and the waveform view taken at this
// moment, so both must be set before the call and outlive the table. Without a document no command
// is registered.
void CWaveSplitFrame::RegisterFrameCommands()
{
    RegisterFrameStrings();
    plat::CCommandTarget& t = m_commands;
    CVelmoraDoc* d = m_doc;
    if (!d)
        return;
    // Wraps a yes-or-no rule as a menu updater. The rule runs each time the updater does, so it
    // reads the document's state of that moment, not of registration.
    const auto enable = [](std::function<bool()> rule) {
        return [rule = std::move(rule)](plat::CCmdUI& ui) { ui.Enable(rule()); };
    };
    const auto idle = [d] { return !d->m_bRunning.load(); };
    const auto idleData = [d] { return d->HasWaveData() && !d->m_bRunning.load(); };
    // Brings the trigger pane up to date after a condition changed. The pane is looked up on each
    // call, and when there is none, nothing happens.
    const auto trigger = [this] {
        if (CDocView* pane = FindPaneView(PaneKindTrigger))
            if (auto* view = dynamic_cast<CButtonView*>(pane)) {
                view->UpdateBusTriggers();
                view->InvalidateView();
            }
    };

    // ---- rows
    t.OnCommand(kFrameCmdExpand, [d] { waveframe::Expand(*d); }, enable([d] { return waveframe::CanExpand(*d); }));
    t.OnCommand(kFrameCmdCollapse, [d] { waveframe::Collapse(*d); }, enable([d] { return waveframe::CanCollapse(*d); }));
    t.OnCommand(kFrameCmdHide, [d] { waveframe::Hide(*d); }, enable([d] { return waveframe::CanHide(*d); }));
    t.OnCommand(kFrameCmdShowAll, [d] { waveframe::ShowAll(*d); }, enable([d] { return waveframe::CanShowAll(*d); }));
    t.OnCommand(kFrameCmdGroup, [this] { if (CTreeForm* f = TreeForm()) f->OnGroupRows(); },
                enable([d] { return waveframe::CanGroup(*d); }));
    t.OnCommand(kFrameCmdUngroup, [this] { if (CTreeForm* f = TreeForm()) f->OnUngroupRows(); },
                enable([d] { return waveframe::CanUngroup(*d); }));
    t.OnCommand(kFrameCmdMoveUp, [d] { waveframe::MoveUp(*d); }, enable([d] { return waveframe::CanMoveUp(*d); }));
    t.OnCommand(kFrameCmdMoveDown, [d] { waveframe::MoveDown(*d); }, enable([d] { return waveframe::CanMoveDown(*d); }));
    t.OnCommand(kFrameCmdRename, [this, d] {
        // The row and the tree form are both tested here, since the selection or the form can be
        // missing when the command runs.
        const CViewItem* row = d->GetSelectedViewItem();
        if (CTreeForm* f = TreeForm(); f && row)
            f->EditRowLabel(row->GetTreeItem());
    }, enable([d] { return waveframe::CanRename(*d); }));
    t.OnCommand(kFrameCmdColor, [d] { d->ChooseRowColor(); }, enable([d] { return waveframe::CanColor(*d); }));

    // ---- trigger conditions
    struct Code {
        unsigned id;
        int code;
        bool edge;
    };
    // One table row per condition. The code and the edge flag are copied into the lambdas, because
    // c is gone after its turn of the loop. The flag lets CanSetTrigger rule separately on rising,
    // falling and either edge.
    for (const Code c : {Code{kFrameCmdTrigDontCare, 0, false}, Code{kFrameCmdTrigHigh, 1, false},
                         Code{kFrameCmdTrigLow, 2, false}, Code{kFrameCmdTrigRising, 3, true},
                         Code{kFrameCmdTrigFalling, 4, true}, Code{kFrameCmdTrigEither, 5, true}}) {
        t.OnCommand(c.id, [d, trigger, code = c.code] {
            // The pane is refreshed only when SetTrigger reports success, as with the reset and
            // cycle commands below.
            if (waveframe::SetTrigger(*d, code))
                trigger();
        }, enable([d, edge = c.edge] { return waveframe::CanSetTrigger(*d, edge); }));
    }
    t.OnCommand(kFrameCmdTrigReset, [d, trigger] {
        if (waveframe::ResetTriggers(*d))
            trigger();
    }, enable([d] { return d->GetSelectedRow() >= 0 && !d->m_bRunning.load(); }));
    t.OnCommand(kFrameCmdCycleTrigger, [d, trigger] {
        if (waveframe::CycleTrigger(*d))
            trigger();
    });

    // ---- dialogs
    t.OnCommand(kFrameCmdBusTrigger, [this, d] {
        if (m_panes.buttonServices.busTriggerSheet)
            m_panes.buttonServices.busTriggerSheet(*d);
        // The sheet's result is not looked at, so the trigger pane is redrawn after it in any
        // case. The channel dialog below redraws only when it returns true.
        if (CDocView* pane = FindPaneView(PaneKindTrigger))
            pane->InvalidateView();
    }, enable([d] { return d->GetBusCount() >= 1 && !waveframe::IsEditLocked(*d) && !treeops::IsDsoStacked(*d); }));
    t.OnCommand(kFrameCmdChannelTrigger, [this, d] {
        if (m_panes.buttonServices.channelTriggerDialog && m_panes.buttonServices.channelTriggerDialog(*d))
            if (CDocView* pane = FindPaneView(PaneKindTrigger))
                pane->InvalidateView();
    }, enable([this, d] {
        // A visible oscilloscope channel is enough to open the dialog, even with no row selected.
        const bool scope = m_panes.sources.dso && m_panes.sources.dso->HasVisibleChannel();
        return !d->m_bRunning.load() && (d->GetSelectedRow() >= 0 || scope) && !treeops::IsDsoStacked(*d);
    }));
    t.OnCommand(kFrameCmdBusProperty, [this, d] {
        if (m_panes.treeServices.busPropertyDialog && m_panes.treeServices.busPropertyDialog(*d))
            d->UpdateAllViews(nullptr, HintDisplayChanged);
    }, [d](plat::CCmdUI& ui) {
        ui.Enable(d->GetViewItemCount() > 0 && !treeops::AllRowsHidden(*d));
        // With a selected row this second answer replaces the first: the row must be a bus or have
        // a bus id other than -1, and editing must not be locked. Without a selection the first
        // answer stands.
        if (const CViewItem* row = d->GetSelectedViewItem())
            ui.Enable(!waveframe::IsEditLocked(*d) && (row->IsBus() || row->GetBusId() != -1));
    });
    t.OnCommand(kFrameCmdRefreshProtocol, [d] {
        // The buses are rebuilt before the views are told, so the repaint reads the new records.
        d->RebuildBuses(false);
        d->UpdateAllViews(nullptr, HintDisplayChanged);
    }, enable([d] { return !d->m_bRunning.load() && AnyProtocolBus(*d); }));
    t.OnCommand(kFrameCmdSpiSetup, [] {}, [](plat::CCmdUI&) {});

    // ---- bars, pages, rows and edges (the view does the moving)
    CWaveView* v = m_waveView;
    t.OnCommand(kFrameCmdGoToA, [v] { v->GoToBarA(); }, enable(idle));
    t.OnCommand(kFrameCmdGoToB, [v] { v->GoToBarB(); }, enable(idle));
    t.OnCommand(kFrameCmdGoToT, [v] { v->GoToBarT(); }, enable([d] {
        const CParamClass& prm = d->GetParam();
        // In run-trigger page mode a page above 1 disables the command: page 3 fails here whatever
        // the trigger state, page 1 goes on to the other tests.
        return !(prm.IsRunTriggerPageMode() && prm.GetRunTriggerPage() > 1) && !d->m_bRunning.load() &&
               d->IsTriggered() && CBarList::IsTriggerBarVisible(prm, d->GetMemoryDepth());
    }));
    t.OnCommand(kFrameCmdGoToMore, [v] { v->GoToMore(); }, enable(idle));
    // The moving keys are the view's input: during a run they do nothing, as the view's own
    // keys and mouse do not (the key is still taken, so it reaches no other window).
    const auto centre = [v, idle](double p) {
        if (!idle())
            return;
        v->SetDraggedBar(-1);
        v->SetCenterPosition(p);
        v->SyncPacketList(p);
    };
    t.OnCommand(kFrameCmdHome, [centre] { centre(0.0); });
    t.OnCommand(kFrameCmdEnd, [centre, d] { centre(d->GetRecordLength()); });
    const auto page = [v, idle](int divisions) {
        if (!idle())
            return;
        v->SetDraggedBar(-1);
        v->ScrollByDivisions(divisions);
    };
    t.OnCommand(kFrameCmdPageDown, [page] { page(CWaveView::kPageDivisions); });
    t.OnCommand(kFrameCmdPageUp, [page] { page(-CWaveView::kPageDivisions); });
    // The arguments 1 and 2 are direction codes for down and up, not numbers of rows.
    t.OnCommand(kFrameCmdDown, [v, idle] {
        if (idle())
            v->StepSelectedRow(1);
    });
    t.OnCommand(kFrameCmdUp, [v, idle] {
        if (idle())
            v->StepSelectedRow(2);
    });
    t.OnCommand(kFrameCmdPlaceACentre, [v] { v->PlaceBarAtCentre(1); });
    t.OnCommand(kFrameCmdPlaceBCentre, [v] { v->PlaceBarAtCentre(2); });
    // One rule serves both edge commands. An edge search needs a single channel's row with
    // captured data, so buses and rows whose channel number is not below the channel count are
    // ruled out.
    const auto edgeRule = enable([d] {
        const CViewItem* row = d->GetSelectedViewItem();
        return row && row->GetChannel() < d->GetChannelCount() && d->HasWaveData() && !d->m_bRunning.load() &&
               !row->IsBus();
    });
    t.OnCommand(kFrameCmdNextEdge, [this] { OnEdgeCommand(true); }, edgeRule);
    t.OnCommand(kFrameCmdPrevEdge, [this] { OnEdgeCommand(false); }, edgeRule);
    t.OnCommand(kFrameCmdEscape, [this] { OnEscape(); });
    t.OnCommand(kFrameCmdNextFile, [this] { OnOpenAdjacentCapture(2); });
    // Capture Window: greyed while a capture runs.
    t.OnCommand(kFrameCmdCaptureWindow, [this] { OnCaptureWindow(); }, enable(idle));
    t.OnCommand(kFrameCmdPrevFile, [this] { OnOpenAdjacentCapture(1); });

    // ---- searches
    const auto findRule = enable([d] {
        // Option 8 counts only once the options are loaded; until then it does not hold the
        // searches back.
        return !treeops::AllRowsHidden(*d) && d->HasWaveData() && !d->m_bRunning.load() &&
               (!OptionsLoaded() || OptionOn(8));
    });
    t.OnCommand(kFrameCmdFind, [v] { v->OpenFindDialog(); }, findRule);
    t.OnCommand(kFrameCmdFindPulse, [v] { v->OpenPulseWidthDialog(); }, findRule);

    // ---- zoom and range
    const auto zoom = [this, d](bool in) {
        if (d->m_bRunning.load())
            return;
        d->GetParam().SetZoomChanged(true);
        if (in)
            d->ZoomIn();
        else
            d->ZoomOut();
        if (Main())
            Main()->UpdateZoomText();
        d->UpdateAllViews(nullptr, HintZoomChanged);
    };
    t.OnCommand(kFrameCmdZoomIn, [zoom] { zoom(true); }, enable(idleData));
    t.OnCommand(kFrameCmdZoomOut, [zoom] { zoom(false); }, enable(idleData));
    t.OnCommand(kFrameCmdPreviousZoom, [v] { v->PreviousZoom(); },
                enable([d] { return d->HasWaveData() && d->GetParam().IsZoomChanged() && !d->m_bRunning.load(); }));
    // Only a state rule is registered for the zoom list here, no action.
    t.OnUpdate(kFrameCmdZoomList, enable(idleData));
    t.OnCommand(kFrameCmdShowAllData, [v, d] {
        if (!d->m_bRunning.load())
            v->ZoomToShowAll();
    }, enable(idleData));
    // Range display is switched off before zooming, and the Ds/Dp command below switches it on.
    // Unlike kFrameCmdShowAllData, this command stays enabled during a run.
    t.OnCommand(kFrameCmdShowAllWave, [this, v] {
        if (Main())
            Main()->SetRangeDisplay(false);
        v->ZoomToShowAll();
    }, enable([d] { return d->HasWaveData(); }));
    t.OnCommand(kFrameCmdDsDpRange, [this, v] {
        if (Main())
            Main()->SetRangeDisplay(true);
        v->ZoomToAnalyticRange();
    });

    // ---- mouse modes
    t.OnCommand(kFrameCmdNormal, [v] { v->OnNormal(); }, [v, d](plat::CCmdUI& ui) {
        const bool running = d->m_bRunning.load();
        ui.Enable(!running);
        ui.SetCheck(!running && v->IsNormalMode());
    });
    t.OnCommand(kFrameCmdZoomMode, [v] { v->OnEnclose(); }, [v, d](plat::CCmdUI& ui) {
        // This updater can change the document, not just the menu: with no rows and no visible
        // scope channel it clears the data flag, and the rules that test HasWaveData then turn
        // their commands off too.
        if (d->GetViewItemCount() == 0) {
            ui.Enable(false);
            ui.SetCheck(false);
            // Without rows there is nothing to zoom into; but with only the oscilloscope shown
            // the capture stays, since its traces are drawn from it.
            const IWaveDsoHost* dso = v->GetSources().dso;
            if (!dso || !dso->HasVisibleChannel())
                d->SetHasData(false);
            return;
        }
        const bool on = d->HasWaveData() && !d->m_bRunning.load();
        ui.Enable(on);
        ui.SetCheck(on && v->IsZoomMode());
    });
    t.OnCommand(kFrameCmdHand, [v] { v->OnHand(); }, [v, d](plat::CCmdUI& ui) {
        const bool on = d->HasWaveData() && !d->m_bRunning.load();
        ui.Enable(on);
        ui.SetCheck(on && v->IsHandMode());
    });

    // ---- formats and waveform modes
    struct Format {
        unsigned id;
        int format;
    };
    // The numbers are the view's value format codes, so the check mark is a plain comparison with
    // the current format. With no bus or no data, none of the seven is checked.
    for (const Format f : {Format{kFrameCmdHex, 1}, Format{kFrameCmdDecimal, 2}, Format{kFrameCmdBinary, 3},
                           Format{kFrameCmdAscii, 4}, Format{kFrameCmdSigned, 5}, Format{kFrameCmdGray, 6},
                           Format{kFrameCmdComplement, 7}}) {
        t.OnCommand(f.id, [v, format = f.format] { v->SetValueFormat(format); },
                    [v, d, format = f.format](plat::CCmdUI& ui) {
                        const bool on = d->GetBusCount() > 0 && d->HasWaveData() && !d->m_bRunning.load();
                        ui.Enable(on);
                        ui.SetCheck(on && v->GetValueFormat() == format);
                    });
    }
    t.OnCommand(kFrameCmdSquare, [v] { v->SetWaveformMode(1); }, [v, d](plat::CCmdUI& ui) {
        const bool on = d->HasWaveData() && !d->m_bRunning.load();
        ui.Enable(on);
        ui.SetCheck(on && v->GetWaveformMode() == 1);
    });
    t.OnCommand(kFrameCmdSawtooth, [v] { v->SetWaveformMode(2); }, [v, d](plat::CCmdUI& ui) {
        // Until the options are loaded the enabled state is left alone and only the check mark is
        // set. Once they are, option 1, captured data and no run are all needed; if one fails, the
        // check mark is left untouched.
        bool off = false;
        if (OptionsLoaded()) {
            off = !OptionOn(1) || !d->HasWaveData() || d->m_bRunning.load();
            ui.Enable(!off);
        }
        if (!off)
            ui.SetCheck(v->GetWaveformMode() == 2);
    });

    // ---- printing and the contrast steps
    // Printing goes through the document's first top pane.
    for (unsigned id : {kFrameCmdPrint, kFrameCmdPrintDirect, kFrameCmdPrintPreview})
        t.OnCommand(id, [this, d, id] {
            // A print service, when set, takes over all three commands and gets the id to tell
            // them apart.
            if (m_panes.print) {
                m_panes.print(*d, id);
                return;
            }
            // Without the service the first top pane found does the work and the loop ends there.
            // Printing and direct printing then take the same path; only preview differs.
            for (CDocView* v : d->GetViews())
                if (auto* top = v->GetViewKind() == DocViewKind::TopPane ? dynamic_cast<CCTopPaneView*>(v) : nullptr) {
                    if (id == kFrameCmdPrintPreview)
                        top->OnFilePrintPreview();
                    else
                        top->OnFilePrint();
                    return;
                }
        });
    const auto stepRule = enable([this, d] { return Main() && Main()->CanStepDifference() && !d->m_bRunning.load(); });
    t.OnCommand(kFrameCmdContrastNext, [this] { if (Main()) Main()->StepDifference(true); }, stepRule);
    t.OnCommand(kFrameCmdContrastUp, [this] { if (Main()) Main()->StepDifference(false); }, stepRule);
}

// Moves the view to the next or previous edge of the selected row. True means the view moved; a
// missing document, row or view gives false silently, while a failed search also shows a message.
bool CWaveSplitFrame::OnEdgeCommand(bool next)
{
    CVelmoraDoc* d = m_doc;
    CWaveView* v = m_waveView;
    const CViewItem* row = d ? d->GetSelectedViewItem() : nullptr;
    if (!d || !row)
        return false;
    const auto fail = [] {
        plat::MessageBox(plat::LoadString(kTextSearchFailed), plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
        return false;
    };
    // The trigger module's input channel is refused before any search, with the same message as a
    // search that finds nothing.
    if (d->GetParam().IsTriggerModuleActive() && row->GetChannel() == d->GetTriggerModuleInChannel())
        return fail();
    if (!v)
        return false;
    uint32_t position = 0;
    // Qt stacks override cursors, so this needs exactly one restore. It comes before the failure
    // message, so the box does not appear under a wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The search starts from the view's centre, and a found edge becomes the new centre, so
    // repeating the command carries on from there.
    const bool found = waveframe::FindEdge(*d, v->GetCenterPosition(), next, position);
    QApplication::restoreOverrideCursor();
    if (!found)
        return fail();
    v->SetCenterPosition(position);
    v->SyncPacketList(position);
    return true;
}

void CWaveSplitFrame::OnZoomPercentage(int index)
{
    double scale = 0;
    // An index the zoom table does not accept leaves the scale and the views as they are.
    if (!m_doc || !waveframe::ZoomTableScale(index, scale))
        return;
    CParamClass& prm = m_doc->GetParam();
    // Must come before the new scale is set: going from 2 to 0.5 has to store 2, or the previous
    // zoom would equal the current one.
    prm.SetPreviousZoomScale(prm.GetZoomScale());
    prm.SetZoomScale(scale);
    prm.SetZoomChanged(true);
    if (Main())
        Main()->UpdateZoomText();
    m_doc->UpdateAllViews(nullptr, HintZoomChanged);
}

CCaptureTool::Result CWaveSplitFrame::OnCaptureWindow()
{
    // A tool that runs already only comes to the front.
    if (Main() && Main()->ActivateCaptureTool())
        return CCaptureTool::kAlreadyRunning;
    // The header is handed to Launch on the next line, so the language has to be in it by then.
    m_pipeHeader.SetLanguage(CurrentToolLanguage());
    return CCaptureTool::Launch(m_pipeHeader, m_toolSetup);
}

void CWaveSplitFrame::OnEscape()
{
    if (!m_doc || !m_waveView)
        return;
    // An export is cancelled in either case below, before the mouse mode or the bars are looked
    // at.
    if (Main())
        Main()->CancelExport(m_doc);
    CWaveView* v = m_waveView;
    // In zoom or hand mode Escape only returns to normal mode; the bar selection and highlight
    // survive until it is pressed again.
    if (v->IsZoomMode() || v->IsHandMode()) {
        v->OnNormal();
        v->SetToolCursor(2);
    } else {
        v->SelectBarForKeys(-1);
        v->ClearHighlightedBar();
    }
}

void CWaveSplitFrame::ToggleIndexModeShow()
{
    if (auto profile = plat::CProfile::Default())
        profile->WriteInt("AreaDataMode", "IndexModeShow", 0);
    if (!m_doc || !m_waveView)
        return;
    // The view's flag is flipped before the views are told, so the repaint already uses the new
    // mode.
    m_waveView->SetIndexModeShow(!m_waveView->IsIndexModeShow());
    m_doc->UpdateAllViews(nullptr, HintDisplayChanged);
}

// Opens the auto-saved capture next to the current one; the callers pass 2 for next and 1 for
// previous. False means that nothing was opened.
bool CWaveSplitFrame::OnOpenAdjacentCapture(int direction)
{
    CVelmoraDoc* d = m_doc;
    // Opening replaces the document's contents, so it is refused while a decode, a worker thread
    // or a run has it in use.
    if (!d || d->m_bDecoding.load() || d->m_bThreadBusy.load() || d->m_bRunning.load())
        return false;
    std::string path;
    // The neighbour is looked for before the save question, so nobody is asked about a modified
    // capture when there is no file to go to.
    if (!d->FindAutoSavedNeighbour(direction, path))
        return false;
    // A modified capture asks first; Cancel keeps it.
    if (m_panes.saveModified && !m_panes.saveModified(*d))
        return false;
    if (!d->OnOpenDocument(path))
        return false;
    // Path and title change only after the open succeeded, so a failure leaves the old ones.
    d->SetPathName(path);
    const size_t slash = path.find_last_of('/');
    // The title is the part after the last slash: "/captures/a.cap" gives "a.cap", and a path
    // without a slash is shown whole.
    setWindowTitle(QString::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1)));
    SyncMainFrameBars();
    d->UpdateAllViews(nullptr, HintRowsChanged);
    // The file was saved as any capture file is (an auto-saved one during a run): it is decoded
    // as an opened file, which also ends the run it was saved in.
    if (m_host)
        m_host->OnCaptureFileOpened(d);
    return true;
}

}  // namespace velmora
