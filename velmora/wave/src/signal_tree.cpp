/*
 * Runs the signal tree: clicks become row selections in the document, and a right click opens a
 * menu whose commands edit the document's rows and buses. GetMenuStates works out which commands
 * are enabled, ShowContextMenu presents them and OnCommand calls the matching handler. Handlers
 * that regroup, add or remove rows change the row list first, then select a row by its new index,
 * and send the view hints after that. The selection indexes and the remembered right-click row are
 * kept beside the document's own selection, so edits that shift rows have to bring them up to
 * date.
 */
#include "signal_tree.h"

#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "tree_doc_ops.h"
#include "velmora_doc.h"
#include "wave_view.h"

#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <mutex>
#include <set>

namespace velmora {

namespace {

const plat::StringEntry kSignalTreeStrings[] = {
    {kTextBusLimit, "Each Bus allows 64 signal channels at most.", nullptr, nullptr},
    {kTextSameHardwareChannel, "In a bus, you cannot set two channels which represent the same channel in the hardware!",
     nullptr, nullptr},
    {kTextBusSameChannel, "The bus have a same channel!", nullptr, nullptr},
    {kTextAskDelete, "Do you want to delete the channel", nullptr, nullptr},
    {kTextAskRestore, "All the Buses and channels will restore to the default. Do you want to continue?", nullptr,
     nullptr},
    {kTextAskCopy, "Do you want to copy the channel", nullptr, nullptr},
    {kTextAskDeleteAll, "All the Buses and channels will be deleted. Do you want to continue?", nullptr, nullptr},
};

constexpr const char* kColorSection = "CustomColor";
constexpr const char* kBusRowColorKey = "WaveBusClr";
constexpr const char* kBusColorKey = "BKWaveClr";
constexpr uint32_t kDefaultBusRowColor = 0x008000;
constexpr int kAnalogMinChannels = 4;
// Passed to ChannelsBelow when GetMenuStates decides on the analog items: this one for compression
// type 1, the next for type 2.
constexpr int kType1ChannelLimit = 23;
constexpr int kType2ChannelLimit = 15;

// Menu 134 ("TREEVIEW"): id 0 a separator; a popup holds the items up to its end marker.
struct MenuEntry {
    unsigned id;
    const char* text;
    int popup;  // 1 opens a popup, -1 ends it, 0 a plain item
};
// The order here is the order on screen. Each text is also the key given to TranslateText, and for
// the two bus grouping items the part after the tab is only a default that the shortcutText
// service can replace.
const MenuEntry kMenu134[] = {
    {kCmdSamplingSetup, "Sampling Setup ...", 0},
    {kCmdChannelsSetup, "Channels Setup ...", 0},
    {kCmdBusProperty, "Bus Property ...", 0},
    {0, "Analog Waveform", 1},
    {kCmdSingleAnalog, "Single Analog Display", 0},
    {kCmdMixedAnalog, "Mixed Analog Display", 0},
    {0, nullptr, -1},
    {kCmdImageEncode, "Image Encode ...", 0},
    {kCmdReverse, "Reverse", 0},
    {0, nullptr, 0},
    {kCmdGroup, "Group into Bus\tCtrl+G", 0},
    {kCmdUngroup, "Ungroup from Bus\tCtrl+U", 0},
    {0, nullptr, 0},
    {kCmdAddChannel, "Add Channel ...", 0},
    {kCmdCopyChannel, "Copy Channel", 0},
    {kCmdDeleteChannel, "Delete Channel", 0},
    {kCmdDeleteAll, "Delete All Channels", 0},
    {kCmdRestoreDefault, "Restore Default Channels", 0},
    {0, nullptr, 0},
    {0, "Format Row", 1},
    {kCmdMoveUp, "Move Up", 0},
    {kCmdMoveDown, "Move Down", 0},
    {0, nullptr, 0},
    {kCmdHide, "Hide", 0},
    {kCmdShowAll, "Show All", 0},
    {0, nullptr, 0},
    {kCmdColor, "Color...", 0},
    {0, nullptr, -1},
    {kCmdRename, "Rename", 0},
};

// One runner shared by every tree control. As a function-local static it is constructed on first
// use, so SetMenuRunner may be called at any time; an empty runner means the menu is really shown.
CSignalTreeCtrl::MenuRunner& Runner()
{
    static CSignalTreeCtrl::MenuRunner runner;
    return runner;
}

// A row that is neither a bus nor inside one; a bus id of -1 stands for no bus. Null gives false,
// so callers may pass a missing selection straight in.
bool IsFreeChannel(const CViewItem* r)
{
    return r && !r->IsBus() && r->GetBusId() == -1;
}

bool IsMember(const CViewItem* r)
{
    return r && r->GetBusId() != -1;
}

// The tail is added after the string lookup, so it is not part of the looked-up text:
// kTextAskDelete with " ?" asks "Do you want to delete the channel ?". Callers go on only when the
// result is IDOK.
int Ask(unsigned id, const char* tail)
{
    return plat::MessageBox(plat::LoadString(id) + tail, plat::kMessageBoxCaption, plat::MB_OKCANCEL | plat::MB_ICONQUESTION);
}

void Warn(unsigned id)
{
    plat::MessageBox(plat::LoadString(id), plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
}

// The profile stores plain integers, so the colour is cast to int for the default and back for the
// result. Without a default profile the fallback is returned as it is.
uint32_t ProfileColour(const char* key, uint32_t fallback)
{
    auto profile = plat::CProfile::Default();
    return profile ? static_cast<uint32_t>(profile->GetInt(kColorSection, key, static_cast<int>(fallback))) : fallback;
}

}  // namespace

// Every tree constructor calls this, and call_once keeps the table from being registered again for
// the second and later trees.
void RegisterSignalTreeStrings()
{
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kSignalTreeStrings); });
}

int CSignalTreeCtrl::s_autoScrollIntervalMs = 30;

CSignalTreeCtrl::CSignalTreeCtrl(QWidget* parent) : CChannelTreeCtrl(parent)
{
    RegisterSignalTreeStrings();
    m_autoScrollTimer = new QTimer(this);
    // Each tick scrolls the wave views by one line, up for m_nAutoScroll 1 and down for 2; other
    // values let the tick pass without effect. The timer is only connected here, not started.
    connect(m_autoScrollTimer, &QTimer::timeout, this, [this] {
        if (m_nAutoScroll == 1)
            ScrollWaveViews(kLineUp);
        else if (m_nAutoScroll == 2)
            ScrollWaveViews(kLineDown);
    });
}

CSignalTreeCtrl::~CSignalTreeCtrl()
{
    StopAutoScroll();
}

// A null buses entry leaves the queries set earlier in force, while all the other services are
// replaced.
void CSignalTreeCtrl::SetServices(const SignalTreeServices& services)
{
    m_services = services;
    if (services.buses)
        SetBusQueries(services.buses);
}

CViewItem* CSignalTreeCtrl::Selected() const
{
    return m_pDoc ? m_pDoc->GetSelectedViewItem() : nullptr;
}

// Announces changed rows before the changed selection, so views hear of the new list before they
// are told of a selection in it. There is no test for a document here; callers must have made sure
// of one.
void CSignalTreeCtrl::Hints14()
{
    m_pDoc->UpdateAllViews(nullptr, HintRowsChanged);
    m_pDoc->UpdateAllViews(nullptr, HintSelectionChanged);
}

// Returns the remembered row only while it still exists. IsLiveRow has to come before GetId,
// because the pointer may refer to a deleted row; the id comparison then catches a new row that
// was created at the same address.
CViewItem* CSignalTreeCtrl::GetRightClickRow() const
{
    if (!m_pRightClickRow || !IsLiveRow(m_pRightClickRow) || m_pRightClickRow->GetId() != m_nRightClickId)
        return nullptr;
    return m_pRightClickRow;
}

void CSignalTreeCtrl::ForgetRightClickRowIfGone()
{
    if (!GetRightClickRow()) {
        m_pRightClickRow = nullptr;
        m_nRightClickId = -1;
    }
}

// Goes from the point to the tree item, then to its row and to the row's index in the document. A
// point outside the rows, or a tree without a document, gives -1, so a result of 0 or more also
// proves that m_pDoc is set.
int CSignalTreeCtrl::RowIndexAtPoint(const QPoint& p) const
{
    const CViewItem* row = GetRowOfItem(HitTest(p));
    return row && m_pDoc ? m_pDoc->FindRowByTreeItem(row->GetTreeItem()) : -1;
}

int CSignalTreeCtrl::FindRowIndexById(int32_t id) const
{
    return m_pDoc ? m_pDoc->FindViewItemIndex(id) : -1;
}

// Replaces the whole selection with one row. The row is looked up before anything is cleared, so
// an index without a row returns false and keeps the old selection.
bool CSignalTreeCtrl::SelectRowIndex(int index)
{
    CViewItem* row = m_pDoc ? m_pDoc->GetViewItem(index) : nullptr;
    if (!row)
        return false;
    ClearSelection();
    AddRowToSelection(row);
    SelectCaret(row->GetTreeItem());
    return true;
}

// Collapses the range to a single row: the lowest index, the anchor and the last clicked row all
// become i.
void CSignalTreeCtrl::SetSelectionIndexes(int i)
{
    m_nLowIndex = m_nAnchor = m_nLast = i;
}

// Gives the bus row itself for a bus and the parent row for a member. For a free channel or null
// it returns false and busRow is null, so callers must test the result before using busRow.
bool CSignalTreeCtrl::BusRowOf(const CViewItem* s, const CViewItem*& busRow) const
{
    busRow = nullptr;
    if (!s || !m_pDoc)
        return false;
    if (s->IsBus())
        busRow = s;
    else if (IsMember(s))
        busRow = m_pDoc->GetParentItem(s);
    return busRow != nullptr;
}

// ---- clicks ----

void CSignalTreeCtrl::OnLButtonDown(Qt::KeyboardModifiers mods, const QPoint& p)
{
    if (!m_pDoc)
        return;
    const int i = RowIndexAtPoint(p);
    // Ctrl and Shift clicks only lower m_nLowIndex, never raise it, since OnGroupIntoBus uses it
    // as the place for the new bus row. With a low index of 5, a Ctrl click on row 2 makes it 2
    // and a later one on row 7 leaves it at 2. The base class does the actual selecting.
    if ((mods & Qt::ControlModifier) && i != -1) {
        if (i >= 0 && i < m_nLowIndex)
            m_nLowIndex = i;
        m_bGesture = true;
        CChannelTreeCtrl::OnLButtonDown(mods, p);
    } else if ((mods & Qt::ShiftModifier) && i != -1) {
        m_nLast = i;
        if (i < m_nLowIndex)
            m_nLowIndex = i;
        m_bGesture = true;
        CChannelTreeCtrl::OnLButtonDown(mods, p);
    } else if (i != -1 && i != m_pDoc->GetSelectedRow()) {
        // A plain click on another row starts a new selection and goes through the document, which
        // then tells all views. A click on the row already selected, or beside the rows, is left
        // to the base class in the last branch.
        SetSelectionIndexes(i);
        m_bGesture = false;
        update();
        treeops::SelectRow(*m_pDoc, i);
        m_pDoc->UpdateAllViews(nullptr, HintSelectionChanged);
    } else {
        m_bGesture = false;
        CChannelTreeCtrl::OnLButtonDown(mods, p);
    }
}

void CSignalTreeCtrl::OnRButtonDown(const QPoint& p)
{
    if (!m_pDoc)
        return;
    const int i = RowIndexAtPoint(p);
    // A right click inside a multiple selection keeps it, so that the menu command applies to all
    // of its rows. A right click on a row outside it reduces the selection to that row first.
    if (GetSelectedCount() > 1 && i != -1) {
        CViewItem* row = m_pDoc->GetViewItem(i);
        if (!IsRowSelected(row)) {
            ClearSelection();
            AddRowToSelection(row);
            update();
            m_nLowIndex = i;
            treeops::SelectRow(*m_pDoc, i);
            m_pDoc->UpdateAllViews(nullptr, HintSelectionChanged);
        }
    } else if (i != -1 && i != m_pDoc->GetSelectedRow()) {
        m_nLowIndex = i;
        treeops::SelectRow(*m_pDoc, i);
        m_pDoc->UpdateAllViews(nullptr, HintSelectionChanged);
    }
    setFocus();
    CChannelTreeCtrl::OnRButtonDown(p);
}

void CSignalTreeCtrl::OnRButtonUp(const QPoint& p)
{
    const int i = RowIndexAtPoint(p);
    // A release beside the rows keeps the row remembered from an earlier right click. The id is
    // stored with the pointer so that GetRightClickRow can later tell whether it is still the same
    // row.
    if (i >= 0) {
        m_pRightClickRow = m_pDoc->GetViewItem(i);
        m_nRightClickId = m_pRightClickRow ? m_pRightClickRow->GetId() : -1;
    }
    ShowContextMenu(p);
}

// Accepting the event without calling the base class keeps the tree from scrolling by itself,
// which would put its rows out of line with the waveform rows.
void CSignalTreeCtrl::wheelEvent(QWheelEvent* e)
{
    // The tree scrolls with the waveform view only.
    e->accept();
}

// ---- context menu ----

std::map<unsigned, TreeMenuState> CSignalTreeCtrl::GetMenuStates() const
{
    // Every command gets an entry before the first early return, because ShowContextMenu reads the
    // map with at(), which throws for a missing id. Separators and popup markers have id 0 and get
    // none.
    std::map<unsigned, TreeMenuState> m;
    for (const MenuEntry& e : kMenu134)
        if (e.id)
            m[e.id] = {};
    if (!m_pDoc)
        return m;
    const CVelmoraDoc& d = *m_pDoc;
    const int n = d.GetViewItemCount();
    const int s = d.GetSelectedRow();
    CViewItem* S = Selected();
    const int K = GetSelectedCount();
    const bool busy = IsBusy();
    const bool running = d.IsRunning();
    const bool multi = d.IsMultiRowSelection();
    const CViewItem* rc = GetRightClickRow();
    const bool rcHidden = rc && !rc->IsShown();
    const bool compression = d.GetParam().GetCompression() != 0;
    auto chanOk = [&](const CViewItem* r) { return r && treeops::WithinCompressionLimit(d, *r); };
    auto anyShown = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            if (const CViewItem* r = d.GetViewItem(i); r && r->IsShown())
                return true;
        return false;
    };
    // A bus that the bus queries do not know, or a tree without bus queries, passes; only a known
    // bus can fail the compression check.
    auto busCheck = [&](const CViewItem* busRow) {
        return !m_buses || !m_buses->Exists(busRow->GetId()) || m_buses->PassesCompressionCheck(busRow->GetId());
    };

    // With nothing selected, a document of exactly one row still offers Hide for that row.
    const CViewItem* hideRow = S ? S : (n == 1 ? d.GetViewItem(0) : nullptr);
    m[kCmdHide].enabled = hideRow && !busy && !multi && !rcHidden && IsFreeChannel(hideRow);
    bool hiddenFree = false;
    for (int i = 0; const CViewItem* r = d.GetViewItem(i); ++i)
        hiddenFree = hiddenFree || (IsFreeChannel(r) && !r->IsShown());
    m[kCmdShowAll].enabled = !busy && n > 0 && hiddenFree;
    m[kCmdGroup].enabled = n > 0 && !busy && !rcHidden && IsFreeChannel(S) && chanOk(S);
    m[kCmdUngroup].enabled = n > 0 && !busy && !rcHidden && S && (S->IsBus() || IsMember(S));
    // A bus needs a row behind its whole group, not just behind its own row. For a bus at index 4
    // with 3 child rows in a list of 8, 4 + 3 < 7 is false, so the item is disabled although shown
    // members follow the bus row.
    m[kCmdMoveDown].enabled = S && s < n - 1 && !busy && !multi && S->IsShown() && anyShown(s + 1, n) &&
                              (!S->IsBus() || s + d.GetChildItemCount(S) < n - 1) && (S->IsBus() || chanOk(S));
    m[kCmdMoveUp].enabled = s > 0 && !busy && !multi && n > 0 && anyShown(0, s) && S && (S->IsBus() || chanOk(S));
    m[kCmdSamplingSetup].enabled = !busy && K <= 1;
    m[kCmdChannelsSetup].enabled = !busy;
    m[kCmdColor].enabled = !running && S && !multi && !rcHidden;
    bool renameOk = !running && S && !multi && !d.IsSearchDialogOpen() && !rcHidden;
    if (renameOk && compression)
        renameOk = S->IsBus() ? busCheck(S) : chanOk(S);
    m[kCmdRename].enabled = renameOk;
    m[kCmdBusProperty].enabled = n > 0 && !rcHidden && S && !busy && (S->IsBus() || IsMember(S));
    const bool deleteOk = n > 0 && !rcHidden && S && S->GetChannel() < d.GetChannelCount() && !S->IsBus() && !busy;
    m[kCmdDeleteChannel].enabled = deleteOk;
    m[kCmdCopyChannel].enabled = deleteOk;
    // The busy and selection count tests matter only once a row is selected; an empty list or a
    // missing selection enables Add Channel and Restore Default Channels on its own.
    const bool addOk = n == 0 || !S || (!busy && K <= 1);
    m[kCmdAddChannel].enabled = addOk;
    m[kCmdRestoreDefault].enabled = addOk;
    m[kCmdDeleteAll].enabled = n > 0 && !rcHidden && S && !busy && K <= 1;

    const CViewItem* busRow = nullptr;
    // The order of the conditions carries the null checks: busRow is set only when BusRowOf
    // succeeds, and m_buses is tested before it is used. Everything below that touches either of
    // them first requires analog to be true.
    bool analog = S && !running && !rcHidden && BusRowOf(S, busRow) && m_buses && m_buses->Exists(busRow->GetId()) &&
                  m_buses->GetChannelCount(busRow->GetId()) >= kAnalogMinChannels;
    if (analog && compression) {
        const int type = d.GetParam().GetCompressionType();
        if (type == 1)
            analog = m_buses->ChannelsBelow(busRow->GetId(), kType1ChannelLimit);
        else if (type == 2)
            analog = m_buses->ChannelsBelow(busRow->GetId(), kType2ChannelLimit);
    }
    analog = analog && !m_buses->IsProtocolBus(busRow->GetId());
    m[kCmdSingleAnalog] = {analog, analog && busRow->m_bSingleAnalog != 0};
    m[kCmdMixedAnalog] = {analog, analog && busRow->m_bMixedAnalog != 0};

    // Whether the item is offered depends on the right-clicked row being shown, but the
    // compression test looks at the document's selected row.
    bool reverse = d.HasWaveData() && !running && rc && rc->IsShown();
    if (reverse && compression && S)
        reverse = S->IsBus() ? busCheck(S) : chanOk(S);
    m[kCmdReverse].enabled = reverse;
    m[kCmdImageEncode].enabled = S && S->IsBus() && !running && m_buses && m_buses->HasModuleView(S->GetId());
    return m;
}

void CSignalTreeCtrl::ShowContextMenu(const QPoint& client)
{
    if (height() <= kMinMenuHeight || !m_pDoc)
        return;
    const std::map<unsigned, TreeMenuState> states = GetMenuStates();
    QMenu menu(this);
    QMenu* target = &menu;
    for (const MenuEntry& e : kMenu134) {
        // Popup starts and ends are tested before the separator case, because their id is 0 too;
        // in the other order they would become separators. An end marker returns to the top menu
        // directly, so the table can hold popups one level deep only.
        if (e.popup == 1) {
            target = menu.addMenu(QString::fromStdString(plat::TranslateText(e.text)));
            continue;
        }
        if (e.popup == -1) {
            target = &menu;
            continue;
        }
        if (!e.id) {
            target->addSeparator();
            continue;
        }
        std::string text = e.text;
        // Only the part before the tab is translated here, and the service supplies the shortcut:
        // "Group into Bus\tCtrl+G" is cut to "Group into Bus" and gets the text for
        // kFrameGroupCommand after a new tab.
        if ((e.id == kCmdGroup || e.id == kCmdUngroup) && m_services.shortcutText) {
            const std::string head = text.substr(0, text.find('\t'));
            text = plat::TranslateText(head) + "\t" + m_services.shortcutText(e.id == kCmdGroup ? kFrameGroupCommand
                                                                                                : kFrameUngroupCommand);
        } else {
            text = plat::TranslateText(text);
        }
        QAction* a = target->addAction(QString::fromStdString(text));
        a->setData(e.id);
        const TreeMenuState st = states.at(e.id);
        a->setEnabled(st.enabled);
        if (e.id == kCmdSingleAnalog || e.id == kCmdMixedAnalog) {
            a->setCheckable(true);
            a->setChecked(st.checked);
        }
    }
    unsigned id = 0;
    if (Runner()) {
        id = Runner()(menu, states);
    } else if (QAction* chosen = menu.exec(mapToGlobal(client))) {
        id = chosen->data().toUInt();
    }
    // A dismissed menu leaves id 0, which has no entry, so nothing runs. The enabled test is
    // repeated because a menu runner can return any id, including that of a disabled item.
    auto it = states.find(id);
    if (it != states.end() && it->second.enabled)
        OnCommand(id);
}

// Hands back the former runner so that the caller can put it in place again afterwards. An empty
// runner brings back the real menu.
CSignalTreeCtrl::MenuRunner CSignalTreeCtrl::SetMenuRunner(MenuRunner runner)
{
    MenuRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

// Does not look at the menu states, so a direct caller relies on the handlers' own checks. The
// result says only that the id is known: a handler that returned early, for instance after Cancel,
// still gives true.
bool CSignalTreeCtrl::OnCommand(unsigned id)
{
    switch (id) {
    case kCmdSamplingSetup: OnSamplingSetup(); break;
    case kCmdChannelsSetup: OnChannelsSetup(); break;
    case kCmdBusProperty: OnBusProperty(); break;
    case kCmdSingleAnalog: OnSingleAnalogDisplay(); break;
    case kCmdMixedAnalog: OnMixedAnalogDisplay(); break;
    case kCmdImageEncode: OnImageEncode(); break;
    case kCmdReverse: OnReverse(); break;
    case kCmdGroup: OnGroupIntoBus(); break;
    case kCmdUngroup: OnUngroupFromBus(); break;
    case kCmdAddChannel: OnAddChannel(); break;
    case kCmdCopyChannel: OnCopyChannel(); break;
    case kCmdDeleteChannel: OnDeleteChannel(); break;
    case kCmdDeleteAll: OnDeleteAllChannels(); break;
    case kCmdRestoreDefault: OnRestoreDefaultChannels(); break;
    case kCmdMoveUp: OnMoveUp(); break;
    case kCmdMoveDown: OnMoveDown(); break;
    case kCmdHide: OnHide(); break;
    case kCmdShowAll: OnShowAll(); break;
    case kCmdColor: OnColor(); break;
    case kCmdRename: OnRename(); break;
    default: return false;
    }
    // The command may have deleted the row that was right-clicked, so the stored pointer is
    // dropped here if it no longer fits.
    ForgetRightClickRowIfGone();
    return true;
}

// ---- commands ----

void CSignalTreeCtrl::OnSamplingSetup()
{
    if (m_pDoc)
        m_pDoc->DoSetupDialog(CVelmoraDoc::kSamplingSetup);
}

void CSignalTreeCtrl::OnChannelsSetup()
{
    if (m_pDoc)
        m_pDoc->DoSetupDialog(2);
}

void CSignalTreeCtrl::OnBusProperty()
{
    if (m_pDoc && m_services.busPropertyDialog && m_services.busPropertyDialog(*m_pDoc))
        m_pDoc->UpdateAllViews(nullptr, HintDisplayChanged);
}

void CSignalTreeCtrl::OnSingleAnalogDisplay()
{
    if (m_pDoc)
        if (auto* view = dynamic_cast<CWaveView*>(m_pDoc->GetWaveView()))
            view->ToggleAnalogDisplay(0);
}

void CSignalTreeCtrl::OnMixedAnalogDisplay()
{
    if (m_pDoc)
        if (auto* view = dynamic_cast<CWaveView*>(m_pDoc->GetWaveView()))
            view->ToggleAnalogDisplay(1);
}

void CSignalTreeCtrl::OnImageEncode()
{
    if (m_pDoc && m_services.showBusModuleView)
        m_services.showBusModuleView(*m_pDoc);
}

void CSignalTreeCtrl::OnReverse()
{
    CViewItem* S = Selected();
    if (!m_pDoc || m_pDoc->GetSelectedRow() < 0 || !S)
        return;
    // The flag belongs to the data channel, not to the row, and is switched before the samples are
    // changed, so the new flag selects the operation: 0 becomes 1 and inverts, any other value
    // becomes 0 and restores. Channels outside 0 to kDataChannels - 1 are skipped, which also
    // guards the array index.
    auto flip = [this](const CViewItem& row) {
        const int dc = row.GetDataChannel();
        if (dc < 0 || dc >= CVelmoraDoc::kDataChannels)
            return;
        uint8_t& flag = m_pDoc->m_invert[static_cast<size_t>(dc)];
        flag = flag ? 0 : 1;
        if (flag)
            treeops::InvertChannel(*m_pDoc, dc);
        else
            treeops::RestoreChannel(*m_pDoc, dc);
    };
    const int count = TakeSelectionSnapshot();
    for (int i = 0; i < count; ++i) {
        const CViewItem* row = GetSnapshotRow(i);
        if (!row)
            continue;
        // A bus has no samples of its own to flip here, so each of its member rows is flipped
        // instead. Buses are rebuilt once after the loop, when all channels have their new state.
        if (row->IsBus()) {
            for (int k = 0; const CViewItem* member = m_pDoc->GetViewItem(k); ++k)
                if (!member->IsBus() && member->GetBusId() == row->GetId())
                    flip(*member);
        } else {
            flip(*row);
        }
    }
    update();
    m_pDoc->RebuildBuses(true);
    m_pDoc->RefreshAllViews();
    if (m_services.refreshContrast)
        m_services.refreshContrast();
}

void CSignalTreeCtrl::OnGroupIntoBus()
{
    if (!m_pDoc)
        return;
    const uint32_t rowColour = ProfileColour(kBusRowColorKey, kDefaultBusRowColor);
    const uint32_t busColour = ProfileColour(kBusColorKey, 0);
    const int k = GetSelectedCount();
    if (k < 1)
        return;
    if (k > kMaxBusChannels) {
        plat::MessageBox(plat::LoadString(kTextBusLimit), plat::kMessageBoxCaption, plat::MB_OK);
        return;
    }
    std::vector<CViewItem*> rows;
    for (int i = 0; i < k; ++i)
        if (CViewItem* r = GetSelectedRow(i))
            rows.push_back(r);
    // All refusals, up to a failed MakeDocBus, come before the first insertion, so a refused
    // grouping leaves the row list as it was. A selection holding a bus or a member of one ends
    // without a message.
    for (const CViewItem* r : rows)
        if (r->IsBus() || r->GetBusId() != -1)
            return;
    std::set<int> channels;
    // insert() reports false for a data channel already in the set, which finds two rows of the
    // same channel. Hidden rows are left out here and again when the rows are moved, so they
    // neither block the grouping nor join the bus.
    for (const CViewItem* r : rows)
        if (r->IsShown() && !channels.insert(r->GetDataChannel()).second) {
            Warn(kTextSameHardwareChannel);
            return;
        }
    auto busRow = std::make_unique<CViewItem>("NONENAME");
    std::unique_ptr<IDocBus> bus = MakeDocBus(*m_pDoc, m_pDoc->GetRecordLength(), busRow->GetId());
    if (!bus)
        return;
    busRow->SetIsBus(1);
    // The count is taken before the new bus is inserted, so with two buses present the name
    // becomes "Bus3".
    busRow->SetName(("Bus" + std::to_string(m_pDoc->GetBusCount() + 1)).c_str());
    busRow->SetColor(rowColour);
    const int sel = m_pDoc->GetSelectedRow();
    // The bus row goes to the smaller of the low index and the selected row: low 2 and selected 5
    // give 2, low 6 and selected 3 give 3. A single row uses its own index. The clamp turns a -1
    // for no selection into 0.
    if (k < 2 || m_nLowIndex > sel)
        m_nLowIndex = sel;
    m_nLowIndex = std::clamp(m_nLowIndex, 0, m_pDoc->GetViewItemCount());
    const int p = m_nLowIndex;
    // The plain pointer and the id are taken before the move, since busRow is empty after it and
    // the document owns the row.
    CViewItem* group = busRow.get();
    const int32_t busId = group->GetId();
    m_pDoc->InsertViewItemNoUpdate(p, std::move(busRow));
    IDocBus* item = bus.get();
    bus->SetGroupRow(group);
    bus->SetColor(busColour);
    m_pDoc->InsertBusInRowOrder(group, std::move(bus));
    int placed = 0;
    for (CViewItem* r : rows) {
        if (!r->IsShown())
            continue;
        // Indexes are looked up by id on each turn, because every removal and insertion shifts
        // them. With the bus at index 2, the first row lands at 3 and the second at 4, so they
        // keep the order in which they were collected.
        std::unique_ptr<CViewItem> taken = m_pDoc->RemoveViewItemNoUpdate(FindRowIndexById(r->GetId()));
        if (!taken)
            continue;
        taken->SetBusId(busId);
        const int dataChannel = taken->GetDataChannel();
        m_pDoc->InsertViewItemNoUpdate(FindRowIndexById(busId) + 1 + placed++, std::move(taken));
        // taken is empty by now, which is why the data channel was read earlier. The bus pointer
        // is used only if the document still returns that same object for the id.
        if (m_pDoc->GetBusById(busId) == item)
            item->AddChannel(dataChannel);
    }
    m_pDoc->RebuildBuses(false);
    const int at = FindRowIndexById(busId);
    treeops::SelectRow(*m_pDoc, at);
    Hints14();
    m_nLowIndex = at;
    m_nAnchor = m_nLast = m_nLowIndex;
}

void CSignalTreeCtrl::OnUngroupFromBus()
{
    CViewItem* S = Selected();
    const int s = m_pDoc ? m_pDoc->GetSelectedRow() : -1;
    if (!m_pDoc || s < 0 || !S)
        return;
    int32_t b = -1;
    if (S->IsBus()) {
        b = S->GetId();
        S->SetIsBus(0);
        m_pDoc->RemoveViewItemNoUpdate(s);
    } else if (S->GetBusId() != -1) {
        // Ungrouping one member dissolves its entire bus: the group row is removed here and the
        // loop below frees all rows that carry its id.
        b = S->GetBusId();
        const int g = FindRowIndexById(b);
        if (CViewItem* group = m_pDoc->GetViewItem(g)) {
            group->SetIsBus(0);
            m_pDoc->RemoveViewItemNoUpdate(g);
        }
    } else {
        return;
    }
    for (int i = 0; CViewItem* row = m_pDoc->GetViewItem(i); ++i)
        if (row->GetBusId() == b) {
            // Members can be hidden inside their bus, so each freed row is also shown; otherwise
            // it would stay invisible with no bus row left above it.
            row->SetBusId(-1);
            row->SetShown(1);
        }
    m_pDoc->RebuildBuses(false);
    treeops::SelectRow(*m_pDoc, s);
    Hints14();
}

void CSignalTreeCtrl::OnAddChannel()
{
    if (!m_pDoc || !m_services.addChannelDialog)
        return;
    AddChannelChoice choice;
    if (!m_services.addChannelDialog(*m_pDoc, choice))
        return;
    const int c = choice.channel;
    if (c < 0 || c > CViewItem::kMaxDataChannel)
        return;
    const int s = m_pDoc->GetSelectedRow();
    const CViewItem* S = Selected();
    // The new row takes the selected row's index and pushes that row down: with row 3 selected it
    // becomes row 3. Without a selection it goes to the top.
    const int index = std::clamp(s < 0 ? 0 : s, 0, m_pDoc->GetViewItemCount());
    // When a member is selected the new channel joins the same bus, which is why the data channel
    // is first compared with those already in it. Outside a bus, duplicates are allowed.
    const int32_t bus = IsMember(S) ? S->GetBusId() : -1;
    if (bus != -1)
        for (int i = 0; const CViewItem* r = m_pDoc->GetViewItem(i); ++i)
            if (r->GetBusId() == bus && r->GetDataChannel() == c) {
                Warn(kTextBusSameChannel);
                return;
            }
    int condition = 0;
    // Takes over the trigger condition of a row already showing this channel. The loop does not
    // stop at a match, so the last such row decides; without one the condition is 0.
    for (int i = 0; const CViewItem* r = m_pDoc->GetViewItem(i); ++i)
        if (!r->IsBus() && r->GetChannel() == c)
            condition = r->GetTriggerCondition();
    auto row = std::make_unique<CViewItem>("NONENAME");
    row->SetChannel(c % (CViewItem::kMaxUnitChannel + 1));
    row->SetDataChannel(c);
    row->SetName(choice.name.c_str());
    row->SetColor(choice.color);
    row->SetBusId(bus);
    row->SetTriggerCondition(condition);
    // Read before the insertion and set again after it, so adding a row does not change the
    // current row. If nothing was selected, the current row becomes 0.
    const int top = m_pDoc->GetCurrentRow();
    m_pDoc->InsertViewItemNoUpdate(index, std::move(row));
    m_pDoc->RebuildBuses(false);
    treeops::ApplyDsoStackedTrigger(*m_pDoc);
    SetSelectionIndexes(index);
    m_pDoc->SetCurrentRow(s < 0 ? 0 : top);
    treeops::SelectRow(*m_pDoc, index);
    Hints14();
}

void CSignalTreeCtrl::OnCopyChannel()
{
    const CViewItem* S = Selected();
    const int s = m_pDoc ? m_pDoc->GetSelectedRow() : -1;
    if (!m_pDoc || s < 0 || !S)
        return;
    if (Ask(kTextAskCopy, " ?") != plat::IDOK)
        return;
    int index = s;
    // For a member, the copies are inserted at the index of its bus row, so they land above the
    // group instead of between its members.
    if (IsMember(S))
        for (int i = 0; const CViewItem* r = m_pDoc->GetViewItem(i); ++i)
            if (r->GetId() == S->GetBusId())
                index = i;
    // The rows are collected before the first insertion, so the new copies cannot change what the
    // loop below goes through.
    std::vector<CViewItem*> rows;
    for (int i = 0; i < GetSelectedCount(); ++i)
        if (CViewItem* r = GetSelectedRow(i))
            rows.push_back(r);
    for (const CViewItem* r : rows) {
        auto copy = std::make_unique<CViewItem>("NONENAME");
        copy->SetChannel(r->GetChannel());
        copy->SetDataChannel(r->GetDataChannel());
        copy->SetName(r->GetName());
        copy->SetColor(r->GetColor());
        copy->SetTriggerCondition(r->GetTriggerCondition());
        m_pDoc->InsertViewItemNoUpdate(index, std::move(copy));
    }
    treeops::ApplyDsoStackedTrigger(*m_pDoc);
    SetSelectionIndexes(index);
    treeops::SelectRow(*m_pDoc, index);
    Hints14();
}

void CSignalTreeCtrl::OnDeleteChannel()
{
    const CViewItem* S = Selected();
    const int s = m_pDoc ? m_pDoc->GetSelectedRow() : -1;
    if (!m_pDoc || s < 0 || !S || S->IsBus())
        return;
    if (Ask(kTextAskDelete, " ?") != plat::IDOK)
        return;
    // By id: a removal can take a bus row (and shift the indexes) with its last member.
    std::vector<int32_t> ids;
    for (int i = 0; i < GetSelectedCount(); ++i)
        if (const CViewItem* r = GetSelectedRow(i))
            ids.push_back(r->GetId());
    int last = 0;
    for (int32_t id : ids) {
        const int index = FindRowIndexById(id);
        // The returned owner is a temporary, so the row is destroyed at the end of this condition
        // and no pointer to it may be used afterwards. An id that is already gone gives a negative
        // index and is skipped.
        if (index >= 0 && m_pDoc->RemoveViewItemNoUpdate(index))
            last = index;
    }
    ClearSelection();
    m_pDoc->RebuildBuses(false);
    int chosen = s;
    const int n = m_pDoc->GetViewItemCount();
    if (n > 0) {
        // The selection stays at the same index, which now holds the row that followed, and falls
        // back to 0 when the index is past the end: deleting row 4 of 5 leaves 4 rows, so row 0 is
        // selected.
        if (chosen < 0 || chosen >= n)
            chosen = 0;
        treeops::SelectRow(*m_pDoc, chosen);
    } else {
        m_pDoc->SetHasData(false);
        treeops::SelectRow(*m_pDoc, -1);
        m_pDoc->SetCurrentRow(-1);
    }
    SetSelectionIndexes(chosen);
    m_pDoc->ClearUnusedFilterConditions();
    Hints14();
    if (parentWidget())
        parentWidget()->update();
    if (m_services.contrastChannelsChanged)
        m_services.contrastChannelsChanged();
    if (m_services.contrastRowsRemoved)
        m_services.contrastRowsRemoved(*m_pDoc, last);
}

void CSignalTreeCtrl::OnDeleteAllChannels()
{
    if (!m_pDoc || Ask(kTextAskDeleteAll, "") != plat::IDOK)
        return;
    // Buses go before the rows, because each grouped bus was handed a plain pointer to its group
    // row.
    m_pDoc->DeleteAllBuses();
    m_pDoc->DeleteAllViewItems();
    ClearSelection();
    m_pDoc->SetHasData(false);
    m_pDoc->ClearUnusedFilterConditions();
    treeops::SelectRow(*m_pDoc, -1);
    m_pDoc->SetCurrentRow(-1);
    Hints14();
    if (m_services.contrastRowsRemoved)
        m_services.contrastRowsRemoved(*m_pDoc, -1);
}

void CSignalTreeCtrl::OnRestoreDefaultChannels()
{
    if (!m_pDoc || Ask(kTextAskRestore, "") != plat::IDOK)
        return;
    m_pDoc->DeleteAllBuses();
    m_pDoc->DeleteAllViewItems();
    ClearSelection();
    m_pDoc->CreateDefaultChannels();
    treeops::ApplyDsoStackedTrigger(*m_pDoc);
    // Default rows are meant to start without inversion, so the flag and the samples are reset
    // together for each of their channels. A second row with the same channel finds the flag
    // already 0 and is skipped, so the samples are not restored twice.
    for (int i = 0; const CViewItem* r = m_pDoc->GetViewItem(i); ++i) {
        const int dc = r->GetDataChannel();
        if (r->IsBus() || dc < 0 || dc >= CVelmoraDoc::kDataChannels || !m_pDoc->m_invert[static_cast<size_t>(dc)])
            continue;
        m_pDoc->m_invert[static_cast<size_t>(dc)] = 0;
        treeops::RestoreChannel(*m_pDoc, dc);
    }
    m_pDoc->RefreshAllViews();
    SetSelectionIndexes(0);
    m_pDoc->ClearUnusedFilterConditions();
    treeops::SelectRow(*m_pDoc, 0);
    m_pDoc->SetCurrentRow(0);
    Hints14();
}

// Empties the list as Delete All Channels does, but without asking, without changing the has-data
// state and without telling the contrast service.
void CSignalTreeCtrl::ClearAllRows()
{
    if (!m_pDoc)
        return;
    m_pDoc->DeleteAllBuses();
    m_pDoc->DeleteAllViewItems();
    ClearSelection();
    m_pDoc->ClearUnusedFilterConditions();
    treeops::SelectRow(*m_pDoc, -1);
    m_pDoc->SetCurrentRow(-1);
    Hints14();
}

void CSignalTreeCtrl::OnMoveDown()
{
    CViewItem* S = Selected();
    const int s = m_pDoc ? m_pDoc->GetSelectedRow() : -1;
    if (!m_pDoc || !S)
        return;
    const int n = m_pDoc->GetViewItemCount();
    int moved = -1;
    if (S->GetBusId() == -1) {
        // Looks for the next shown row outside any bus. Members are passed over, so a row outside
        // a bus moves past a whole group and never lands inside it.
        int j = s + 1;
        for (; j < n; ++j)
            if (const CViewItem* r = m_pDoc->GetViewItem(j); r->IsShown() && r->GetBusId() == -1)
                break;
        if (j >= n)
            return;
        // The neighbour is moved up to s instead of moving the selected row. If it is a bus with 2
        // members and s is 2, three rows are inserted at 2 and the selected row ends at 2 + 1 + 2
        // = 5. For a single row it ends at s + 1, and the members of a selected bus stay right
        // behind it.
        if (m_pDoc->GetViewItem(j)->IsBus()) {
            std::unique_ptr<CViewItemList> group = m_pDoc->DetachViewItemGroup(j);
            if (!group)
                return;
            const int members = static_cast<int>(group->size()) - 1;
            m_pDoc->InsertViewItemGroup(s, std::move(*group));
            moved = s + 1 + members;
        } else {
            m_pDoc->InsertViewItem(s, m_pDoc->RemoveViewItem(j));
            moved = s + 1;
        }
        SetSelectionIndexes(moved);
    } else {
        const int j = m_pDoc->GetNextShownRow(s);
        const CViewItem* t = j != s ? m_pDoc->GetViewItem(j) : nullptr;
        // A member moves only within its bus. The first row after the last member has bus id -1,
        // whether it is a free channel or another bus row, and ends the move.
        if (!t || t->GetBusId() == -1)
            return;
        const int32_t bus = S->GetBusId();
        std::unique_ptr<CViewItem> row = m_pDoc->RemoveViewItemNoUpdate(j);
        row->SetBusId(bus);
        m_pDoc->InsertViewItemNoUpdate(s, std::move(row));
        moved = s + 1;
    }
    treeops::SelectRow(*m_pDoc, moved);
    Hints14();
}

void CSignalTreeCtrl::OnMoveUp()
{
    CViewItem* S = Selected();
    const int s = m_pDoc ? m_pDoc->GetSelectedRow() : -1;
    if (!m_pDoc || !S)
        return;
    int moved = -1;
    if (S->GetBusId() == -1) {
        int j = s - 1;
        for (; j >= 0; --j)
            if (const CViewItem* r = m_pDoc->GetViewItem(j); r->IsShown() && r->GetBusId() == -1)
                break;
        if (j < 0)
            return;
        // j is smaller than s, so taking rows out at s leaves j valid as the place to insert. A
        // bus is taken out with its members, since moving only its own row would separate it from
        // them.
        if (S->IsBus()) {
            std::unique_ptr<CViewItemList> group = m_pDoc->DetachViewItemGroup(s);
            if (!group)
                return;
            m_pDoc->InsertViewItemGroup(j, std::move(*group));
        } else {
            m_pDoc->InsertViewItem(j, m_pDoc->RemoveViewItem(s));
        }
        moved = j;
        SetSelectionIndexes(moved);
    } else {
        const int j = m_pDoc->GetPrevShownRow(s);
        const CViewItem* t = j != s ? m_pDoc->GetViewItem(j) : nullptr;
        if (!t || t->GetBusId() == -1)
            return;
        const int32_t bus = S->GetBusId();
        std::unique_ptr<CViewItem> row = m_pDoc->RemoveViewItemNoUpdate(s);
        row->SetBusId(bus);
        m_pDoc->InsertViewItemNoUpdate(j, std::move(row));
        moved = j;
    }
    treeops::SelectRow(*m_pDoc, moved);
    Hints14();
}

void CSignalTreeCtrl::OnHide()
{
    if (!m_pDoc)
        return;
    // Kept before the selection moves on, because HintRowHidden tells the views which row was
    // selected when the rows were hidden. The hint is a local object, valid only during the
    // UpdateAllViews call.
    const int former = m_pDoc->GetSelectedRow();
    CViewHint hint{former, 0.0};
    for (int i = 0; i < GetSelectedCount(); ++i)
        if (CViewItem* r = GetSelectedRow(i))
            r->SetShown(0);
    const int first = m_pDoc->FindFirstShownRow();
    if (first >= 0) {
        treeops::SelectRow(*m_pDoc, first);
        m_pDoc->SetCurrentRow(first);
        SetSelectionIndexes(first);
    } else {
        treeops::SelectRow(*m_pDoc, -1);
        m_pDoc->SetCurrentRow(-1);
        SetSelectionIndexes(former);
    }
    m_pDoc->UpdateAllViews(nullptr, HintRowHidden, &hint);
    Hints14();
}

void CSignalTreeCtrl::OnShowAll()
{
    if (!m_pDoc)
        return;
    // Only free channels are shown again. Members of a bus keep their state, just as the menu
    // enables this command only for hidden free channels.
    for (int i = 0; CViewItem* r = m_pDoc->GetViewItem(i); ++i)
        if (IsFreeChannel(r) && !r->IsShown())
            r->SetShown(1);
    m_pDoc->SetCurrentRow(0);
    treeops::SelectRow(*m_pDoc, 0);
    m_pDoc->UpdateAllViews(nullptr, HintRowsReshown);
}

void CSignalTreeCtrl::OnColor()
{
    if (m_pDoc)
        m_pDoc->ChooseRowColor();
}

void CSignalTreeCtrl::OnRename()
{
    // Selected() is also null without a document, so this one test covers both cases.
    if (const CViewItem* S = Selected())
        EditLabel(S->GetTreeItem());
}

}  // namespace velmora
