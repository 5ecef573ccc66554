/*
 * Paints a column of buttons, one per laid-out document row, showing either filter or trigger
 * conditions, and turns clicks, menu commands and keys into changes of the document. The base
 * class does the layout, painting, selection and input; the two panes supply the cell content, the
 * click action, the menu and its commands. Render() refreshes the bus values and the row height
 * before it lays out and fills the buttons. The conditions themselves live in the document, and
 * the panes keep only per-bus results that are worked out from it again. Dialogs and the
 * oscilloscope are reached through the services given with the document.
 */
#include "button_pane.h"

#include "bus_data_item.h"
#include "doc_bus.h"
#include "doc_host.h"
#include "icon_menu.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "ui_thread_check.h"
#include "velmora_doc.h"
#include "wave_format.h"

#include <algorithm>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cstdio>
#include <map>
#include <mutex>

namespace velmora {

namespace {

constexpr unsigned kFilterHeaderId = 61787;
constexpr unsigned kTriggerHeaderId = 61451;
constexpr unsigned kCompressionWarningId = 61792;

const plat::StringEntry kButtonPaneStrings[] = {
    {kFilterHeaderId, "Filter", nullptr, nullptr},
    {kTriggerHeaderId, "Trigger", nullptr, nullptr},
    {kCompressionWarningId,
     "You have selected the Compression Mode. \nThe Signal Filter Setup is not available under this mode.", nullptr,
     nullptr},
};

const plat::COLORREF kGreyHeader = plat::Rgb(125, 125, 125);

bool Running(const CVelmoraDoc& doc)
{
    return doc.m_bRunning.load();
}

}  // namespace

void RegisterButtonPaneStrings()
{
    // Every pane's constructor comes through here, so the flag keeps the strings from being
    // registered again by the second pane.
    static std::once_flag once;
    std::call_once(once, [] { plat::StringTable::Instance().Register(kButtonPaneStrings); });
}

// ---- common part ----

CButtonPaneBase::CButtonPaneBase(QWidget* parent) : QWidget(parent)
{
    RegisterButtonPaneStrings();
    // The scroll bar only lines the client area up with the waveform view's, which has one.
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_hbar->setEnabled(false);
    // keyPressEvent() needs the keyboard focus, which the pane takes when it is clicked.
    setFocusPolicy(Qt::ClickFocus);
}

// The document keeps a pointer to this view, so the pane must sign off before it goes. A document
// that is still set must therefore be alive at this point; SetDocument() with null detaches the
// pane earlier.
CButtonPaneBase::~CButtonPaneBase()
{
    if (m_doc)
        m_doc->RemoveView(this);
}

// Signs off from the old document before joining the new one, so setting the same document twice
// leaves one registration. The oscilloscope host inside the services is used at every paint and
// has to stay valid as long as it is set here.
void CButtonPaneBase::SetDocument(CVelmoraDoc* doc, const ButtonPaneServices& services)
{
    if (m_doc)
        m_doc->RemoveView(this);
    m_doc = doc;
    m_services = services;
    if (m_doc)
        m_doc->AddView(this);
    update();
}

void CButtonPaneBase::InvalidateView()
{
    // Widgets may be touched on the UI thread only. When the helper takes the call over, this run
    // ends and the posted lambda calls the method again.
    if (PostUnlessUiThread(m_uiCalls, [this] { InvalidateView(); }))
        return;
    update();
}

void CButtonPaneBase::OnUpdate(CDocView*, int hint, const CViewHint*)
{
    // Hints outside this list cause no repaint. A new hint that changes rows, conditions or the
    // selection has to be added here, or the buttons keep showing the old state.
    switch (hint) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 10: case 12: case 15:
        InvalidateView();
        break;
    default:
        break;
    }
}

// Odd heights go up to the next even number: 15 becomes 16, and 16 stays 16. Without a document
// the height stored last is returned.
int CButtonPaneBase::RowHeight() const
{
    // Rounded like the waveform view's rows, so both stay lined up.
    return m_doc ? (m_doc->GetRowHeight() + 1) / 2 * 2 : m_rowHeight;
}

// The logic rows begin below the expanded oscilloscope rows. Painting and hit tests both take the
// start from here, which keeps a click on the row that is drawn under it.
int CButtonPaneBase::BandTop() const
{
    int dso = m_services.dso && m_services.dso->HasVisibleChannel() ? m_services.dso->GetExpandedHeight() : 0;
    return ButtonBandTop(dso);
}

int CButtonPaneBase::ClientHeight() const
{
    return std::max(0, height() - m_hbar->sizeHint().height());
}

void CButtonPaneBase::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    int h = m_hbar->sizeHint().height();
    m_hbar->setGeometry(0, height() - h, width(), h);
}

// Returns false and notifies nobody when the row is already selected. It does not call update()
// itself: the repaint is left to the views that react to the hint.
bool CButtonPaneBase::SelectRow(int row)
{
    if (!m_doc || row == m_doc->GetSelectedRow())
        return false;
    m_doc->SetSelectedRow(row);
    m_doc->UpdateAllViews(nullptr, HintSelectionChanged);
    return true;
}

bool CButtonPaneBase::IsStackingOn() const
{
    return m_doc && m_doc->GetParam().GetStackedUnits().m_bEnabled != 0;
}

// Looks at the mode only, not at whether stacking is enabled, so callers test IsStackingOn()
// first.
bool CButtonPaneBase::IsMultiStacked() const
{
    return m_doc && m_doc->GetParam().GetStackedUnits().m_nMode == 1;
}

int CButtonPaneBase::StackTriggerChannel() const
{
    return m_doc ? m_doc->GetParam().GetStackedUnits().m_nSyncChannel : -1;
}

void CButtonPaneBase::DrawCentred(plat::CPainter& dc, const plat::PRect& r, int picture)
{
    DrawConditionPicture(dc, r.left + (r.Width() - kPictureSize) / 2, r.top + (r.Height() - kPictureSize) / 2, picture,
                         m_face);
}

// The text starts 8 pixels above the middle of the row, so a 30-pixel row puts it 7 pixels below
// the top. m_rowHeight must be current, which Render() sees to before it draws any cell.
void CButtonPaneBase::DrawCentredText(plat::CPainter& dc, const plat::PRect& r, const std::string& text)
{
    dc.SetFont("Swiss", 85);
    dc.SetTextColor(0x000000);
    dc.SetBkColor(m_face);
    dc.SetBkMode(plat::BkMode::Transparent);
    dc.DrawText(text, {r.left, r.top + m_rowHeight / 2 - 8, r.right, r.bottom}, plat::kDtCenter);
}

// Builds the whole picture anew in m_image, and paintEvent() then copies it to the screen. Without
// a document only the background and the header are drawn, and m_buttons stays empty.
QImage CButtonPaneBase::Render()
{
    // A QImage without width or height is null and cannot be painted on, so both sizes are at
    // least 1.
    const int w = std::max(1, width());
    const int h = std::max(1, ClientHeight());
    m_image = QImage(w, h, QImage::Format_RGB32);
    plat::CPainter dc(m_image);
    dc.FillRect({0, 0, w, h}, m_face);
    m_buttons.clear();
    if (m_doc) {
        // These two come before the layout and the cells: LayoutButtons() needs the row height,
        // and the cells show the bus values found here.
        UpdateBusValues();
        m_rowHeight = RowHeight();
    }
    // Header band.
    dc.SetPen(plat::PenStyle::Solid, 1, m_shadow);
    dc.MoveTo(0, kButtonHeaderHeight - 1);
    dc.LineTo(w, kButtonHeaderHeight - 1);
    dc.SetFont("MS Shell Dlg", 80);
    // The string is chosen by comparing the pane's own header text: exactly "Filter" takes the
    // filter string, and anything else takes the trigger string. A changed HeaderText() would
    // therefore change the choice too.
    const std::string header = plat::StringTable::Instance().LoadString(
        std::string(HeaderText()) == "Filter" ? kFilterHeaderId : kTriggerHeaderId);
    plat::TextMetrics tm = dc.GetTextMetrics();
    dc.SetBkMode(plat::BkMode::Transparent);
    dc.SetTextColor(HeaderGrey() ? kGreyHeader : 0x000000);
    // Centred by its length in the language's code page (a Chinese character is two bytes there,
    // three in UTF-8).
    const int headerBytes = static_cast<int>(plat::AnsiFromDisplay(header).size());
    // For a pane 60 wide, an average character width of 6 and the 6 bytes of "Filter", the text
    // starts at 30 - 18 = 12. 27 / 2 is 13, so a font 16 high starts at y = 5.
    dc.TextOut(w / 2 - tm.aveCharWidth * headerBytes / 2, 27 / 2 - tm.height / 2, header);
    if (!m_doc)
        return m_image;

    m_buttons = LayoutButtons(*m_doc, BandTop(), m_rowHeight, ButtonLeft(), w, h);
    const int selected = m_doc->GetSelectedRow();
    for (const ButtonRow& b : m_buttons) {
        const CViewItem& row = *m_doc->GetViewItem(b.row);
        const plat::PRect& r = b.rect;
        if (b.row == selected && row.GetChannel() < m_doc->GetChannelCount()) {
            // Sunken, with a drop-down mark: a right click opens the menu.
            dc.FillRect({r.left, r.top, r.right, r.top + 1}, m_dark);
            dc.FillRect({r.left, r.top, r.left + 1, r.bottom}, m_dark);
            dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, m_highlight);
            dc.FillRect({r.right - 1, r.top, r.right, r.bottom}, m_highlight);
            plat::PRect in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            dc.FillRect(in, m_selectedFace);
            // With in.right at 50, the dividing line stands at 42 and the triangle runs from 44 to
            // 48, with its tip at 46, 3 pixels below the middle.
            const int x = in.right - 8;
            dc.SetPen(plat::PenStyle::Solid, 1, m_shadow);
            dc.MoveTo(x, in.top);
            dc.LineTo(x, in.bottom);
            const int m = (in.top + in.bottom) / 2;
            dc.SetPen(plat::PenStyle::Solid, 1, 0x000000);
            dc.SetBrush(0x000000);
            dc.Polygon({{x + 2, m}, {x + 6, m}, {x + 4, m + 3}});
        } else {
            dc.FillRect(r, m_shadow);
            dc.FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, m_face);
        }
        // A row beyond the active channels keeps its button face but gets no content.
        if (row.GetChannel() >= m_doc->GetActiveChannelCount())
            continue;
        DrawContent(dc, row, r);
    }
    // Oscilloscope rows above the logic rows.
    IWaveDsoHost* dso = m_services.dso;
    // Boxes are stacked from the header downwards, and a channel that is hidden or collapsed takes
    // no height. BandTop() leaves room for them by the expanded height, so the channel heights
    // have to add up to that value.
    if (dso && dso->HasVisibleChannel()) {
        int y = kButtonHeaderHeight;
        bool first = true;
        for (int i = 0; i < IWaveDsoHost::kChannels; ++i) {
            if (!dso->IsChannelShown(i) || !dso->IsChannelExpanded(i))
                continue;
            const int bh = dso->GetChannelHeight(i);
            DrawDsoBox(dc, i, {0, y, w, y + bh}, first);
            first = false;
            y += bh;
        }
    }
    return m_image;
}

void CButtonPaneBase::paintEvent(QPaintEvent*)
{
    Render();
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

// Works in two steps. A click on another row only selects it and passes -1, which changes no
// condition; a click on the row already selected passes that row and acts on it. While the
// document is running, every click is treated like the first kind.
void CButtonPaneBase::ClickAt(int, int y)
{
    if (!m_doc)
        return;
    // A true answer drops the click completely, so not even the selection moves.
    if (m_services.inRunningContrast && m_services.inRunningContrast(*m_doc))
        return;
    const int row = RowAtPoint(*m_doc, y, BandTop(), RowHeight());
    if (row < 0)
        return;
    if (row != m_doc->GetSelectedRow() || Running(*m_doc)) {
        SelectRow(row);
        ClickSelected(-1);
        return;
    }
    ClickSelected(row);
}

// Selects the row under the pointer and tells whether the menu may open for the selected row. A
// click below the last row leaves the selection alone and can still open the menu for it. The
// selection may have changed even when the result is false.
bool CButtonPaneBase::RightClickAt(int, int y)
{
    if (!m_doc)
        return false;
    const int row = RowAtPoint(*m_doc, y, BandTop(), RowHeight());
    if (row >= 0)
        SelectRow(row);
    const CViewItem* sel = m_doc->GetSelectedViewItem();
    if (!sel || sel->GetChannel() >= m_doc->GetActiveChannelCount() || y <= BandTop())
        return false;
    // A bus without member channels has nothing to set, so it gets no menu.
    return !sel->IsBus() || m_doc->GetChildChannelCount(sel) > 0;
}

void CButtonPaneBase::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        ClickAt(p.x(), p.y());
    else if (e->button() == Qt::RightButton && m_doc) {
        // Selecting on the press shows the row as selected before the release opens the menu.
        // RightClickAt() looks the row up again, as the pointer may have moved in between.
        const int row = RowAtPoint(*m_doc, p.y(), BandTop(), RowHeight());
        if (row >= 0)
            SelectRow(row);
    }
    QWidget::mousePressEvent(e);
}

void CButtonPaneBase::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::RightButton && RightClickAt(p.x(), p.y()))
        OpenMenu(e->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(e);
}

// Each command's id is stored in its action, where OpenMenu() reads it back for RunCommand(). A
// command that has no entry in the states is enabled.
void CButtonPaneBase::FillMenu(QMenu& menu) const
{
    // The dialog commands of the two menus carry their icons.
    static const std::map<int, unsigned> kIcons = {{kCmdSignalFilter, 315},
                                                   {kCmdBusTriggerSetup, 312},
                                                   {kCmdChannelTriggerSetup, 327},
                                                   {kCmdTriggerProperty, 323}};
    const std::map<int, bool> states = MenuItemStates();
    for (const auto& [id, text] : MenuItems()) {
        // Id 0 stands for a separator, and its text is null, so it must be caught before the text
        // is converted.
        if (id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(QString::fromUtf8(text));
        a->setData(id);
        auto it = states.find(id);
        a->setEnabled(it == states.end() || it->second);
        if (auto icon = kIcons.find(id); icon != kIcons.end()) {
            a->setIcon(LoadMenuIcon(icon->second));
            a->setIconVisibleInMenu(true);
        }
    }
}

void CButtonPaneBase::OpenMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    FillMenu(menu);
    // exec() returns null when the menu is closed without a choice, and then no command runs.
    if (QAction* chosen = menu.exec(globalPos))
        RunCommand(chosen->data().toInt());
}

// Up and Down walk through the shown rows, starting from the selected one, so they do nothing
// without a selection. The keys in the list below go to the frame, if it gave a callback; other
// keys are ignored here.
void CButtonPaneBase::HandleKey(int key)
{
    if (!m_doc)
        return;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const int sel = m_doc->GetSelectedRow();
        if (sel < 0 || m_doc->GetShownItemCount() == 0)
            return;
        SelectRow(key == Qt::Key_Up ? m_doc->GetPrevShownRow(sel) : m_doc->GetNextShownRow(sel));
        return;
    }
    static const int kFrameKeys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_A, Qt::Key_B, Qt::Key_T};
    for (int k : kFrameKeys)
        if (k == key && m_services.frameKey)
            m_services.frameKey(key);
}

void CButtonPaneBase::keyPressEvent(QKeyEvent* e)
{
    HandleKey(e->key());
    QWidget::keyPressEvent(e);
}

// ---- Filter pane ----

CButtonEnableView::CButtonEnableView(QWidget* parent) : CButtonPaneBase(parent)
{
    // Numbers the panes so that each has its own object name: EnableClass1, then EnableClass2. A
    // plain int is enough because widgets are created on the UI thread.
    static int s_classCounter = 0;
    setObjectName(QString("EnableClass%1").arg(++s_classCounter));
}

const char* CButtonEnableView::HeaderText() const
{
    return "Filter";
}

bool CButtonEnableView::HeaderGrey() const
{
    return m_doc && IsCompressionType1(*m_doc);
}

// Starts from an empty map, so a bus that has left the document leaves no old value behind. The
// result is also written into the bus object if that is a CBusDataItem; other kinds of bus get an
// entry in the map only.
void CButtonEnableView::UpdateBusFilters()
{
    m_busFilters.clear();
    if (!m_doc)
        return;
    for (int r = 0; r < m_doc->GetViewItemCount(); ++r) {
        const CViewItem* row = m_doc->GetViewItem(r);
        if (!row->IsBus() || !m_doc->GetBusById(row->GetId()))
            continue;
        const BusFilterValue v = BusRowFilterValue(*m_doc, *row);
        m_busFilters[row->GetId()] = v;
        if (auto* item = dynamic_cast<CBusDataItem*>(m_doc->GetBusById(row->GetId()))) {
            item->SetFilterMode(v.mode);
            item->SetFilterValue(v.value);
        }
    }
}

BusFilterValue CButtonEnableView::GetBusFilter(int rowId) const
{
    auto it = m_busFilters.find(rowId);
    return it == m_busFilters.end() ? BusFilterValue{} : it->second;
}

// Any one of the three reasons blocks the row, and stacking blocks all rows at once. The document
// must be set, as it is not tested here.
bool CButtonEnableView::NotAvailable(const CViewItem& row) const
{
    return IsCompressionType1(*m_doc) || IsTriggerModuleChannel(*m_doc, row.GetChannel()) || IsStackingOn();
}

void CButtonEnableView::DrawContent(plat::CPainter& dc, const CViewItem& row, const plat::PRect& r)
{
    if (NotAvailable(row)) {
        DrawCentred(dc, r, kPictureNotAvailable);
        return;
    }
    if (row.IsBus()) {
        if (!m_doc->GetBusById(row.GetId())) {
            DrawCentredText(dc, r, "OX0");
            return;
        }
        const BusFilterValue v = GetBusFilter(row.GetId());
        // Mode 0 shows the value and mode 1 the don't care picture; with other modes the button
        // stays blank.
        if (v.mode == 0)
            DrawCentredText(dc, r, BusFilterText(v));
        else if (v.mode == 1)
            DrawCentred(dc, r, kPictureDontCare);
        return;
    }
    // Filter conditions exist for the first 32 channels only; other channels show none.
    if (row.GetChannel() >= 0 && row.GetChannel() < CParamClass::kFilterChannels)
        DrawCentred(dc, r, kPictureDontCare + SafeFilterCondition(*m_doc, row.GetChannel()));
}

void CButtonEnableView::DrawDsoBox(plat::CPainter& dc, int channel, const plat::PRect& box, bool)
{
    dc.FillRect(box, plat::Rgb(150, 150, 150));
    dc.FillRect({box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, plat::Rgb(192, 192, 192));
    // Nine ticks bound eight divisions, and the division is rounded down: a box 100 high gives
    // steps of 12, with the last tick at 96.
    const int s = box.Height() / 8;
    const int scale = m_services.dso->GetChannelScale(channel);
    dc.SetFont("swiss", 80);
    dc.SetBkMode(plat::BkMode::Transparent);
    dc.SetTextColor(0x000000);
    dc.SetPen(plat::PenStyle::Solid, 1, 0x000000);
    for (int j = 0; j <= 8; ++j) {
        const int y = box.top + j * s;
        dc.MoveTo(box.right - 4, y);
        dc.LineTo(box.right, y);
    }
    // The labels keep whole left of the tick marks: a row whose widest label ("-2000mV") is wider
    // than the pane draws them all in a smaller font, down to 5 points.
    const int room = box.Width() - 6;
    int widest = 0;
    for (int j = 0; j <= 8; ++j)
        widest = std::max(widest, dc.GetTextWidth(DsoTickLabel(scale, j)));
    // Tries 75, 70 and so on down to 50 and stops at the first size at which the widest label
    // fits. At 50 the labels are drawn even if they are still too wide. The width has to be
    // measured again after each font change.
    for (int size = 75; widest > room && size >= 50; size -= 5) {
        dc.SetFont("swiss", size);
        widest = 0;
        for (int j = 0; j <= 8; ++j)
            widest = std::max(widest, dc.GetTextWidth(DsoTickLabel(scale, j)));
    }
    // Each label on its tick, inside this row's box: the next row's box would cover what ran out.
    const int line = dc.GetTextMetrics().height;
    for (const DsoLabelPlace& l : DsoLabelPlaces(box.top, box.Height(), line))
        dc.DrawText(DsoTickLabel(scale, l.tick), {box.left, l.top, box.right - 4, l.top + line}, plat::kDtRight);
}

// The filter switch is derived from the conditions, so this has to run after each change to one of
// them.
void CButtonEnableView::UpdateFilterOn()
{
    m_doc->GetParam().SetFilterOn(AnyFilterConditionSet(*m_doc));
}

// A negative row means that only the selection changed, so just the filter switch is brought up to
// date. The result is false when the click was refused or belonged to a bus, which is set through
// its dialog and not stepped.
bool CButtonEnableView::ClickSelected(int r)
{
    if (r < 0) {
        UpdateFilterOn();
        return true;
    }
    const CViewItem& row = *m_doc->GetViewItem(r);
    IDocumentHost* host = GetDocumentHost();
    // Only loaded model options can refuse the click here; without a host or before the options
    // are loaded it goes on to the next tests.
    if (host && host->GetModelOptions().IsLoaded() && host->GetModelOptions().GetOption(5) == 0)
        return false;
    if (IsTriggerModuleChannel(*m_doc, row.GetChannel()) || IsStackingOn())
        return false;
    if (row.IsBus()) {
        if (m_doc->GetChildChannelCount(&row) > 0) {
            if (IsCompressionType1(*m_doc))
                plat::MessageBox(plat::StringTable::Instance().LoadString(kCompressionWarningId),
                                 plat::kMessageBoxCaption, plat::MB_ICONWARNING);
            else
                RunCommand(kCmdBusFilterSetup);
        }
        return false;
    }
    if (IsCompressionType1(*m_doc)) {
        plat::MessageBox(plat::StringTable::Instance().LoadString(kCompressionWarningId), plat::kMessageBoxCaption,
                         plat::MB_ICONWARNING);
        return false;
    }
    const int channel = row.GetChannel();
    // The channel must be active and also have a filter condition, so channel 32 is left alone
    // even when it is active.
    if (channel >= 0 && channel < m_doc->GetActiveChannelCount() && channel < CParamClass::kFilterChannels) {
        m_doc->GetParam().SetFilterCondition(channel, NextFilterCondition(SafeFilterCondition(*m_doc, channel)));
        update();
    }
    UpdateFilterOn();
    return true;
}

std::vector<std::pair<int, const char*>> CButtonEnableView::MenuItems() const
{
    return {{kCmdBusFilterSetup, "Bus Filter Setup..."}, {kCmdSignalFilter, "&Signal Filter..."}, {0, nullptr},
            {kCmdFilterDontCare, "&Don't Care"}, {kCmdFilterHigh, "&High"}, {kCmdFilterLow, "&Low"}};
}

std::map<int, bool> CButtonEnableView::MenuItemStates() const
{
    std::map<int, bool> on;
    for (int id : {kCmdBusFilterSetup, kCmdSignalFilter, kCmdFilterDontCare, kCmdFilterHigh, kCmdFilterLow})
        on[id] = true;
    // Changes only the entries already in the map, so all ids have to be entered before it is
    // called.
    auto all = [&](bool v) { for (auto& [id, e] : on) e = v; };
    const CViewItem* row = m_doc ? m_doc->GetSelectedViewItem() : nullptr;
    if (!row || Running(*m_doc) || row->GetChannel() >= m_doc->GetChannelCount()) {
        all(false);
        return on;
    }
    // The condition commands act on a single channel and the bus dialog on a bus, so each kind of
    // row loses the other's entries.
    if (row->IsBus())
        on[kCmdFilterDontCare] = on[kCmdFilterHigh] = on[kCmdFilterLow] = false;
    else
        on[kCmdBusFilterSetup] = false;
    IDocumentHost* host = GetDocumentHost();
    if (host && host->GetModelOptions().IsLoaded()) {
        if (host->GetModelOptions().GetOption(5) == 0 || IsTriggerModuleChannel(*m_doc, row->GetChannel()) ||
            IsCompressionType1(*m_doc) || IsStackingOn())
            all(false);
    }
    return on;
}

void CButtonEnableView::RunCommand(int id)
{
    if (!m_doc)
        return;
    const CViewItem* row = m_doc->GetSelectedViewItem();
    switch (id) {
    case kCmdBusFilterSetup:
        // The pane is repainted only if the dialog reports true; a dialog that was not supplied
        // makes the command do nothing.
        if (m_services.busFilterDialog && m_services.busFilterDialog(*m_doc))
            update();
        return;
    case kCmdSignalFilter:
        if (m_services.signalFilterDialog && m_services.signalFilterDialog(*m_doc))
            update();
        return;
    case kCmdFilterDontCare:
    case kCmdFilterHigh:
    case kCmdFilterLow: {
        if (!row)
            return;
        const int channel = row->GetChannel();
        // The distance from the Don't Care id is stored as the condition, so the three ids must be
        // consecutive and in the order of the condition codes, starting at 0.
        if (channel >= 0 && channel < CParamClass::kFilterChannels)
            m_doc->GetParam().SetFilterCondition(channel, id - kCmdFilterDontCare);
        UpdateFilterOn();
        update();
        return;
    }
    default:
        return;
    }
}

// ---- Trigger pane ----

CButtonView::CButtonView(QWidget* parent) : CButtonPaneBase(parent)
{
    static int s_classCounter = 0;
    setObjectName(QString("TriggerClass%1").arg(++s_classCounter));
}

const char* CButtonView::HeaderText() const
{
    return "Trigger";
}

// Rebuilds the map from the member rows. A CBusDataItem receives the kind and the pattern
// separately, while any other bus has room for one word only and gets the kind folded into it.
void CButtonView::UpdateBusTriggers()
{
    m_busTriggers.clear();
    if (!m_doc)
        return;
    for (int r = 0; r < m_doc->GetViewItemCount(); ++r) {
        const CViewItem* row = m_doc->GetViewItem(r);
        IDocBus* bus = row->IsBus() ? m_doc->GetBusById(row->GetId()) : nullptr;
        if (!bus)
            continue;
        // A missing member row adds a 0 bit.
        const BusTriggerValue v = BusRowTriggerValue(*m_doc, *row);
        m_busTriggers[row->GetId()] = v;
        // The bus item keeps the markers apart from a pattern of the same bits.
        if (auto* item = dynamic_cast<CBusDataItem*>(bus))
            item->SetTrigger(v.kind == BusTriggerValue::kAllDontCare ? CBusDataItem::kTriggerAllDontCare
                             : v.kind == BusTriggerValue::kMixed     ? CBusDataItem::kTriggerMixed
                                                                     : CBusDataItem::kTriggerPattern,
                             v.value);
        else
            bus->SetTriggerValue(StoredBusTriggerValue(v));
    }
}

// A bus that is not in the map counts as all don't care with value 0.
BusTriggerValue CButtonView::GetBusTrigger(int rowId) const
{
    auto it = m_busTriggers.find(rowId);
    return it == m_busTriggers.end() ? BusTriggerValue{} : it->second;
}

// Passes when there is no bus object or no check was supplied, so only a supplied check can reject
// a bus.
bool CButtonView::BusChannelsOk(const CViewItem& busRow) const
{
    const IDocBus* bus = m_doc->GetBusById(busRow.GetId());
    return !bus || !m_services.busChannelsOk || m_services.busChannelsOk(*bus);
}

bool CButtonView::NotAvailable(const CViewItem& row) const
{
    if (IsTriggerModuleChannel(*m_doc, row.GetChannel()))
        return true;
    if (!IsStackingOn())
        return false;
    // With sync channel 3, mode 1 blocks channel 3 and leaves the others free; in any other mode
    // only channel 3 stays available.
    return IsMultiStacked() ? row.GetChannel() == StackTriggerChannel() : row.GetChannel() != StackTriggerChannel();
}

void CButtonView::DrawContent(plat::CPainter& dc, const CViewItem& row, const plat::PRect& r)
{
    if (NotAvailable(row)) {
        DrawCentred(dc, r, kPictureNotAvailable);
        return;
    }
    if (row.IsBus()) {
        if (!m_doc->GetBusById(row.GetId())) {
            DrawCentredText(dc, r, "0X0");
            return;
        }
        if (!BusChannelsOk(row)) {
            DrawCentred(dc, r, kPictureNotAvailable);
            return;
        }
        // Drawn from the kind, not the stored word: an all-high 64-bit value is a value.
        const BusTriggerValue v = GetBusTrigger(row.GetId());
        // A mixed bus matches neither branch, so its button stays blank.
        if (v.kind == BusTriggerValue::kAllDontCare)
            DrawCentred(dc, r, kPictureDontCare);
        else if (v.kind == BusTriggerValue::kValue)
            DrawCentredText(dc, r, BusTriggerText(v));
        return;
    }
    const int t = row.GetTriggerCondition();
    if (t >= 0 && t <= 5)
        DrawCentred(dc, r, kPictureDontCare + t);
}

void CButtonView::DrawDsoBox(plat::CPainter& dc, int, const plat::PRect& box, bool)
{
    dc.SetPen(plat::PenStyle::Solid, 2, plat::Rgb(180, 180, 180));
    dc.MoveTo(box.left, box.top);
    dc.LineTo(box.right - 1, box.top);
    dc.LineTo(box.right - 1, box.bottom - 1);
    dc.LineTo(box.left, box.bottom - 1);
    dc.LineTo(box.left, box.top);
}

// Sets the condition of one channel row; rows without a channel are passed over. The condition is
// stored before the member scan, which has to see the new code. The scan can only take the bus
// value away: a value comes back through UpdateBusTriggers().
void CButtonView::SetRowCondition(int r, int code)
{
    const CViewItem* row = m_doc->GetViewItem(r);
    if (!row || row->GetChannel() == -1)
        return;
    m_doc->SetChannelTriggerCondition(row->GetChannel(), code);
    // A member with an edge makes its bus's value "none" at once.
    if (row->GetBusId() != -1) {
        IDocBus* bus = m_doc->GetBusById(row->GetBusId());
        bool edge = false;
        for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
            const CViewItem* m = m_doc->GetViewItem(i);
            edge = edge || (m->GetBusId() == row->GetBusId() && m->GetTriggerCondition() >= CViewItem::TrigRising);
        }
        if (bus && edge && bus->GetTriggerValue() != IDocBus::kNoTriggerValue)
            bus->SetTriggerValue(IDocBus::kNoTriggerValue);
    }
}

bool CButtonView::ClickSelected(int r)
{
    if (r < 0)
        return true;
    const CViewItem& row = *m_doc->GetViewItem(r);
    if (IsTriggerModuleChannel(*m_doc, row.GetChannel()))
        return false;
    // Stricter than NotAvailable(): outside mode 1 even the sync channel, whose condition is
    // shown, cannot be changed by a click.
    if (IsStackingOn() && (!IsMultiStacked() || row.GetChannel() == StackTriggerChannel()))
        return false;
    if (row.IsBus()) {
        if (IsCompressionType1(*m_doc) && !BusChannelsOk(row))
            return false;
        if (m_doc->GetChildChannelCount(&row) == 0)
            return false;
        RunCommand(kCmdBusTriggerSetup);
        return false;
    }
    StepSelectedCondition();
    return true;
}

// Acts on the selected row and not on a row passed in. That agrees with ClickSelected(), since
// ClickAt() hands over a row only when it is the selected one.
void CButtonView::StepSelectedCondition()
{
    if (!m_doc)
        return;
    const int r = m_doc->GetSelectedRow();
    const CViewItem* row = m_doc->GetSelectedViewItem();
    if (!row || row->IsBus())
        return;
    const bool module = m_doc->GetParam().IsTriggerModuleActive();
    SetRowCondition(r, NextTriggerCondition(row->GetTriggerCondition(), module));
    update();
}

std::vector<std::pair<int, const char*>> CButtonView::MenuItems() const
{
    return {{kCmdTrigDontCare, "Don't Care"},    {kCmdTrigHigh, "High"},
            {kCmdTrigLow, "Low"},                {kCmdTrigRising, "Rising Edge"},
            {kCmdTrigFalling, "Falling Edge"},   {kCmdTrigEither, "Either Edge"},
            {0, nullptr},                        {kCmdBusTriggerSetup, "Bus Trigger Setup ..."},
            {kCmdChannelTriggerSetup, "Channel Trigger Setup ..."},
            {kCmdTriggerProperty, "Trigger Property ..."},
            {0, nullptr},                        {kCmdRowColor, "Color ..."}};
}

std::map<int, bool> CButtonView::MenuItemStates() const
{
    std::map<int, bool> on;
    for (const auto& item : MenuItems())
        if (item.first)
            on[item.first] = true;
    auto all = [&](bool v) { for (auto& [id, e] : on) e = v; };
    const CViewItem* row = m_doc ? m_doc->GetSelectedViewItem() : nullptr;
    if (!row || Running(*m_doc) || IsTriggerModuleChannel(*m_doc, row->GetChannel())) {
        all(false);
        return on;
    }
    // Stacking leaves only the colour and the trigger property. The tests below just turn entries
    // off and never touch these two, so both stay enabled.
    if (IsStackingOn() && (!IsMultiStacked() || row->GetChannel() == StackTriggerChannel())) {
        all(false);
        on[kCmdRowColor] = on[kCmdTriggerProperty] = true;
    }
    if (row->IsBus()) {
        for (int id : {kCmdTrigHigh, kCmdTrigLow, kCmdTrigRising, kCmdTrigFalling, kCmdTrigEither,
                       kCmdChannelTriggerSetup})
            on[id] = false;
        if (!BusChannelsOk(*row))
            on[kCmdTrigDontCare] = on[kCmdBusTriggerSetup] = false;
    } else if (m_doc->GetParam().IsTriggerModuleActive()) {
        on[kCmdTrigRising] = on[kCmdTrigFalling] = on[kCmdTrigEither] = false;
    }
    // The bus dialog needs at least one bus in the document, but not a selected bus row, so it
    // stays available on a channel row.
    if (m_doc->GetBusCount() < 1)
        on[kCmdBusTriggerSetup] = false;
    return on;
}

// Looks for the id among the condition commands first and returns after handling one; the dialog
// commands follow in the switch.
void CButtonView::RunCommand(int id)
{
    if (!m_doc)
        return;
    static const std::pair<int, int> kCodes[] = {{kCmdTrigDontCare, 0}, {kCmdTrigHigh, 1},    {kCmdTrigLow, 2},
                                                 {kCmdTrigRising, 3},   {kCmdTrigFalling, 4}, {kCmdTrigEither, 5}};
    const int r = m_doc->GetSelectedRow();
    const CViewItem* row = m_doc->GetSelectedViewItem();
    for (const auto& [cmd, code] : kCodes) {
        if (cmd != id)
            continue;
        if (!row)
            return;
        if (row->IsBus()) {
            // On a bus only Don't Care has an effect: it clears every member channel. Other
            // condition codes leave the members as they are.
            if (code == 0)
                for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
                    const CViewItem* m = m_doc->GetViewItem(i);
                    if (m->GetBusId() == row->GetId() && m->GetChannel() != -1)
                        m_doc->SetChannelTriggerCondition(m->GetChannel(), 0);
                }
        } else {
            SetRowCondition(r, code);
        }
        // The members have changed, so the bus values are worked out again before the repaint.
        UpdateBusTriggers();
        update();
        return;
    }
    switch (id) {
    case kCmdBusTriggerSetup:
        // The result of the sheet is not looked at, so the pane is repainted in any case, unlike
        // after the channel dialog below.
        if (m_services.busTriggerSheet)
            m_services.busTriggerSheet(*m_doc);
        update();
        return;
    case kCmdRowColor:
        if (m_services.chooseRowColor && row)
            m_services.chooseRowColor(*m_doc, r);
        return;
    case kCmdChannelTriggerSetup:
        if (m_services.channelTriggerDialog && m_services.channelTriggerDialog(*m_doc))
            update();
        return;
    case kCmdTriggerProperty:
        if (m_services.triggerPropertyDialog)
            m_services.triggerPropertyDialog(*m_doc);
        return;
    default:
        return;
    }
}

}  // namespace velmora
