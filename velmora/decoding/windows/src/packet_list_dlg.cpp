/*
 * Shows the rows of a packet model as scrollable lines and ties them to the waveform views, the
 * plug-in buttons and the export. Data goes from an IPacketListSource through BuildPackets into
 * m_model; ResetLayout then lays the rows out in lines, UpdateScrollBar takes its range from them
 * and paintEvent walks the visible ones, so new rows need these steps in that order. The scroll
 * position shared by scrolling, painting and tips is m_model.m_nFirstVisible, a line index and not
 * a row index. Plug-ins reach the toolbar through static callbacks, and their clicks come back
 * through OnCmdMsg to rebuild or filter the list.
 */
#include "packet_list_dlg.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QAction>
#include <QImage>
#include <QPixmap>
#include <QToolBar>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

#include "capture_host.h"
#include "modal_run.h"
#include "packet_list_doc.h"
#include "packet_list_setting_dlg.h"
#include "platform/message_box.h"
#include "doc_strings.h"
#include "view_hints.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "synch_param_dlg.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

// Ids, texts and m_buttons share one index: 0 setting, 1 refresh, 2 export, 3 synch. The
// constructor connects the clicks by these indexes, so a reordering has to be made in both arrays
// and in the connects.
constexpr int kButtonIds[4] = {CPacketListDlg::kIdSetting, CPacketListDlg::kIdRefresh, CPacketListDlg::kIdExport,
                               CPacketListDlg::kIdSynch};
constexpr const char* kButtonTexts[4] = {"Setting...", "Refresh", "Export...", "Synch Parameter..."};
constexpr int kHalf = 17;  // the caption half of a 35-pixel cell
constexpr int kPlugInBarX = 450;  // the plug-ins' toolbar, right of the four buttons

// Red sits in the lowest byte and blue in the third, the reverse of Qt's 0xRRGGBB: 0x0000FF gives
// pure red and 0xFF0000 pure blue.
QColor FromColorRef(uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

int ProfileInt(const char* section, const char* key, int def)
{
    return plat::CProfile::Default()->GetInt(section, key, def);
}

// The constructor measures this font for the model and paintEvent draws with it. Both must use the
// same one, or the text centring works with the wrong character sizes.
QFont ListFont()
{
    QFont f("tahoma");
    f.setPointSize(10);
    return f;
}

}  // namespace

CPacketListDlg::CPacketListDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName("PacketList");
    // Without tracking, Qt sends move events only while a mouse button is held, and the cell tips
    // would not appear on plain hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumHeight(120);
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = new QPushButton(QString::fromStdString(plat::TranslateText(kButtonTexts[i])), this);
        m_buttons[i]->setObjectName(QString("PacketButton%1").arg(kButtonIds[i]));
        m_buttons[i]->setFocusPolicy(Qt::NoFocus);
    }
    // The running state is tested again on the click because the buttons are greyed by a timer: a
    // document that has just started can leave them enabled until the next tick.
    connect(m_buttons[1], &QPushButton::clicked, this, [this] {
        if (!IsDocRunning())
            Refresh();
    });
    connect(m_buttons[0], &QPushButton::clicked, this, [this] { OnSetting(); });
    connect(m_buttons[2], &QPushButton::clicked, this, [this] { OnExport(); });
    connect(m_buttons[3], &QPushButton::clicked, this, [this] { OnSynchParameter(); });
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName("PacketPlugInBar");
    m_toolbar->setIconSize(QSize(kToolbarFaceWidth, kToolbarFaceHeight));
    // The bar is 24 pixels high: no margins of its own, so the faces are drawn at their size.
    m_toolbar->setContentsMargins(0, 0, 0, 0);
    m_toolbar->layout()->setContentsMargins(0, 0, 0, 0);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The plug-ins get this window as an opaque host pointer along with the static callbacks.
    // m_plugins is handed the address of the member, so the context has to stay in place as long
    // as the plug-ins may use it.
    m_toolbarContext = {this,           &ToolbarButtonCount,   &ToolbarAddBitmap,
                        &ToolbarInsertButton, &ToolbarButtonCommand, &ToolbarDeleteButton};
    m_plugins.SetToolbar(&m_toolbarContext);
    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->setObjectName("PacketScroll");
    m_scroll->setRange(0, 0);
    // actionTriggered comes from user actions and not from setValue or setRange, so
    // UpdateScrollBar can set the bar inside OnVScroll without calling it again.
    connect(m_scroll, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: OnVScroll(kPacketLineUp); break;
        case QAbstractSlider::SliderSingleStepAdd: OnVScroll(kPacketLineDown); break;
        case QAbstractSlider::SliderPageStepSub: OnVScroll(kPacketPageUp); break;
        case QAbstractSlider::SliderPageStepAdd: OnVScroll(kPacketPageDown); break;
        // While this signal is sent the new place is already in sliderPosition() but not yet in
        // value(), which would still give the old line.
        case QAbstractSlider::SliderMove: OnVScroll(kPacketThumbTrack, m_scroll->sliderPosition()); break;
        // Jumps to the minimum or maximum land here. OnVScroll leaves the first line as it is for
        // this code and sets the slider back to it.
        default: OnVScroll(kPacketOtherScroll); break;
        }
    });
    const QFontMetrics fm(ListFont());
    m_model.m_nAvgCharWidth = fm.averageCharWidth();
    m_model.m_nCharHeight = fm.height();
    ReadProfile();
    m_buttonTimer.setInterval(PacketListTimings::buttonUpdateMs);
    connect(&m_buttonTimer, &QTimer::timeout, this, [this] { UpdateButtons(); });
    m_buttonTimer.start();
    UpdateButtons();
}

// The holders go while the toolbar and its faces still exist, since their callbacks use both. The
// model is then detached because m_docSource is declared after m_model and so is destroyed before
// it; the model would otherwise be left with a dangling pointer.
CPacketListDlg::~CPacketListDlg()
{
    m_plugins.DestroyHolders();
    m_model.SetDocument(nullptr);
}

// Refresh calls this each time, so a show flag changed only in the model is lost at the next
// refresh unless it is also written to the profile.
void CPacketListDlg::ReadProfile()
{
    m_model.m_nPositionMode = ProfileInt("AreaDataMode", "IndexMode", 2);
    m_model.m_bShowPacket = ProfileInt("Setting", "DispPacket", 1) != 0;
    m_model.m_bShowName = ProfileInt("Setting", "DispName", 1) != 0;
    m_model.m_bShowTimeStamp = ProfileInt("Setting", "DispTimeStamp", 1) != 0;
}

// Setting the same document again keeps the existing source. A new one gets its own
// CDocPacketSource, owned here, while the document stays with the caller. This method neither lays
// out nor repaints; Refresh does that.
bool CPacketListDlg::SetDocument(CVelmoraDoc* doc)
{
    if (doc == m_doc && (doc == nullptr || m_docSource))
        return true;
    m_doc = doc;
    m_docSource = doc ? std::make_unique<CDocPacketSource>(*doc) : nullptr;
    m_model.SetDocument(m_docSource.get());
    return true;
}

// The source stays the caller's property and must live until another one is set or the window is
// destroyed. Any document set before is dropped, so GetDocument() then returns null.
bool CPacketListDlg::SetSource(IPacketListSource* source)
{
    m_doc = nullptr;
    m_docSource.reset();
    m_model.SetDocument(source);
    return true;
}

bool CPacketListDlg::IsDocRunning() const
{
    const IPacketListSource* s = m_model.GetDocument();
    return s && s->IsRunning();
}

// Decoding counts as busy for the buttons, but the scrolling, tip and resize code asks
// IsDocRunning, so the list can still be scrolled while the document decodes. With no source both
// tests give false.
bool CPacketListDlg::IsDocBusy() const
{
    const IPacketListSource* s = m_model.GetDocument();
    return s && (s->IsRunning() || s->IsDecoding());
}

void CPacketListDlg::UpdateButtons()
{
    const bool on = !IsDocBusy();
    for (QPushButton* b : m_buttons)
        b->setEnabled(on);
    // Each plug-in button is asked for its state through the same OnCmdMsg path as a click, with
    // code -1. A button for which no holder answers keeps the state it has.
    for (QAction* a : m_toolbar->actions()) {
        PlugInCommandState state;
        if (OnCmdMsg(a->data().toInt(), -1, &state, nullptr)) {
            a->setEnabled(state.enabled);
            a->setChecked(state.checked);
        }
    }
}

QPushButton* CPacketListDlg::Button(int id) const
{
    for (int i = 0; i < 4; ++i)
        if (kButtonIds[i] == id)
            return m_buttons[i];
    return nullptr;
}

// The size goes in first because Relayout works from the size last given to the model.
void CPacketListDlg::ResetLayout()
{
    m_model.SetClientSize(width(), height());
    m_model.Relayout();
}

bool CPacketListDlg::BuildPackets()
{
    IPacketListSource* s = m_model.GetDocument();
    // Without a source, or during decoding, only the model is rebuilt and its result returned; the
    // plug-in modules and their buttons stay as they are.
    if (!s || s->IsDecoding())
        return m_model.BuildPackets();
    m_model.BuildPackets();
    // The order matters: modules are collected from the source, their libraries are looked up, and
    // then the plug-ins are initialised. The toolbar is laid out again only when that last step
    // reports true.
    m_plugins.CollectPlugInModules(*s);
    m_plugins.FindPlugInLibraries(*s);
    if (m_plugins.InitPacketPlugIns())
        LayoutToolbar();
    return true;
}

// Goes back to the first line and, with the synch on, moves the waves to the list. RefreshAndSync
// works the other way round and moves the list to the waves.
bool CPacketListDlg::Refresh()
{
    ReadProfile();
    BuildPackets();
    m_model.m_nFirstVisible = 0;
    ResetLayout();
    UpdateScrollBar();
    update();
    if (m_model.IsSyncOn() && m_model.GetTotalLines() > 0)
        m_model.WaveFollowList();
    return true;
}

bool CPacketListDlg::RefreshAndSync()
{
    BuildPackets();
    m_model.m_nFirstVisible = 0;
    ResetLayout();
    if (IPacketListSource* s = m_model.GetDocument()) {
        const auto views = s->GetWaveViews();
        // The last wave view decides, and its centre is cut to a whole position: 1234.7 becomes
        // 1234. The scroll bar is set after this, so it shows the line the list ended up on.
        if (!views.empty())
            m_model.ShowPosition(std::trunc(views.back()->GetCenterPosition()));
    }
    UpdateScrollBar();
    update();
    return true;
}

void CPacketListDlg::ClearPackets()
{
    m_model.ClearPackets();
    HideTip();
    UpdateScrollBar();
    update();
}

void CPacketListDlg::SyncToPosition(double p)
{
    if (m_model.SyncToPosition(p))
        update();
}

void CPacketListDlg::ShowPosition(double p)
{
    m_model.ShowPosition(p);
    update();
}

void CPacketListDlg::UpdateScrollBar()
{
    const int total = m_model.GetTotalLines();
    // The range ends at the last line, not at the last full page, so the final line can be
    // scrolled to the top: 40 lines give 0 to 39. An empty list gives 0 to 0.
    const int top = total > 0 ? total - 1 : 0;
    m_bSettingScroll = true;
    m_scroll->setRange(0, top);
    m_scroll->setPageStep(std::max(1, m_model.GetVisibleLines()));
    m_scroll->setValue(std::min(m_model.m_nFirstVisible, top));
    m_bSettingScroll = false;
    m_scroll->show();
    m_scroll->update();
}

void CPacketListDlg::OnVScroll(int code, int pos)
{
    // By now the slider may have moved already, so a refused scroll has to put it back on the
    // list's line.
    if (IsDocRunning() || m_model.GetTotalLines() == 0) {
        UpdateScrollBar();
        return;
    }
    int& first = m_model.m_nFirstVisible;
    const int total = m_model.GetTotalLines();
    const int visible = m_model.GetVisibleLines();
    bool follow = true;
    switch (code) {
    case kPacketLineUp:
        if (first > 0)
            --first;
        break;
    case kPacketLineDown:
        if (first < total - 1)
            ++first;
        break;
    case kPacketPageUp: first = std::max(0, first - visible); break;
    case kPacketPageDown: first = std::min(total - 1, first + visible); break;
    case kPacketThumbTrack: first = pos; break;
    default: follow = false; break;
    }
    // An unknown code has not moved the list, so the wave views are left where they are.
    if (follow)
        m_model.WaveFollowList();
    m_model.ClampFirstVisible();
    UpdateScrollBar();
    update();
}

void CPacketListDlg::wheelEvent(QWheelEvent* event)
{
    // Accepted even when nothing scrolls, otherwise the event would go on to the parent widget.
    event->accept();
    if (IsDocRunning() || m_model.GetTotalLines() == 0)
        return;
    int& first = m_model.m_nFirstVisible;
    const int delta = event->angleDelta().y();
    // One event moves one line, whatever the size of its delta. At either end the method returns
    // early, so neither the waves nor the tip are touched.
    if (delta <= 0) {
        if (first >= m_model.GetTotalLines() - 1)
            return;
        ++first;
    } else {
        if (first <= 0)
            return;
        --first;
    }
    m_model.WaveFollowList();
    UpdateScrollBar();
    update();
    // The line under the pointer has changed without a mouse move, so the old tip would name the
    // wrong cell.
    HideTip();
}

void CPacketListDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The children are placed even without a document or while it runs; only the list's own layout
    // is held back then.
    PlaceChildren();
    if (!m_model.GetDocument() || IsDocRunning())
        return;
    ResetLayout();
    UpdateScrollBar();
    update();
    if (m_model.GetRowCount() > 0)
        m_model.WaveFollowList();
}

void CPacketListDlg::PlaceChildren()
{
    int x = 4;
    for (QPushButton* b : m_buttons) {
        // Captions wider than 70 pixels widen their button and push the next ones right. With four
        // buttons at the minimum, they start at x = 4, 80, 156 and 232.
        const int w = std::max(70, b->sizeHint().width());
        b->setGeometry(x, 3, w, 22);
        x += w + 6;
    }
    // The width is held at zero or more: a window 1000 pixels wide leaves 546 for the bar, one
    // narrower than 454 leaves 0.
    m_toolbar->setGeometry(kPlugInBarX, 2, std::max(0, width() - kPlugInBarX - 4), 24);
    m_scroll->setGeometry(width() - CPacketListModel::kRightMargin, CPacketListModel::kListTop,
                          CPacketListModel::kRightMargin, std::max(0, height() - CPacketListModel::kListTop));
}

bool CPacketListDlg::OnSynchParameter()
{
    if (IsDocRunning())
        return false;
    // The dialog or the runner works on copies, so a cancel leaves the model's three flags as they
    // were.
    bool on = m_model.m_bSyncOn, top = m_model.m_bListTop, middle = m_model.m_bWaveMiddle;
    bool ok = false;
    if (m_synchRunner) {
        ok = m_synchRunner(on, top, middle);
    } else {
        CSynchParamDlg dlg(this);
        dlg.SetSyncOn(on);
        dlg.SetListTop(top);
        dlg.SetWaveMiddle(middle);
        ok = dlg.exec() == QDialog::Accepted;
        on = dlg.IsSyncOn();
        top = dlg.IsListTop();
        middle = dlg.IsWaveMiddle();
    }
    if (!ok)
        return false;
    m_model.m_bSyncOn = on;
    m_model.m_bListTop = top;
    m_model.m_bWaveMiddle = middle;
    if (on && m_model.GetRowCount() > 0)
        m_model.WaveFollowList();
    return true;
}

void CPacketListDlg::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    QWidget::mousePressEvent(event);
}

void CPacketListDlg::keyPressEvent(QKeyEvent* event)
{
    // Qt passes an unhandled key on to the parent; Escape is taken here so that it does not reach
    // a parent that would act on it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- painting

void CPacketListDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(ListFont());
    const int w = width(), h = height();
    const QRect area(2, CPacketListModel::kListTop, std::max(0, w - CPacketListModel::kRightMargin - 2),
                     std::max(0, h - 2 - CPacketListModel::kListTop));
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.fillRect(area, Qt::white);
    p.setPen(QColor(0x7D, 0x7D, 0x7D));
    p.drawLine(area.left() + 1, area.top(), area.left() + 1, area.bottom());
    p.drawLine(area.left(), area.top(), area.right(), area.top());
    p.fillRect(0, h - 2, w, 2, palette().color(QPalette::Button));

    // Everything below is placed relative to this line, so a scroll needs only a new value and a
    // repaint.
    const int first = m_model.m_nFirstVisible;
    const int visible = m_model.GetVisibleLines();
    int row = 0, where = 0;
    if (m_model.GetTotalLines() > 0 && m_model.FindLineStart(first, row, where)) {
        const PacketListSettings& s = m_model.Settings();
        const int avg = m_model.m_nAvgCharWidth;
        const int charHeight = m_model.m_nCharHeight;
        // Unless mode 1 sets a fixed text colour, the caption takes the inverse of its cell
        // colour: 0xFF0000 (blue) ^ 0xFFFFFF = 0x00FFFF (yellow).
        auto captionColor = [&](uint32_t cellColor) {
            return FromColorRef(s.textColorMode == 1 ? s.textColor : (cellColor ^ 0xFFFFFF));
        };
        auto top = [&](int line) { return CPacketListModel::kListTop + (line - first) * CPacketListModel::kLineStep + 2; };
        auto shown = [&](int line) { return line >= first && line < first + visible; };
        // The text width is estimated from the average character width, not measured. Four
        // characters at 7 pixels give 4 * 7 * 1.15 = 32.2, so in a 100-pixel cell the text starts
        // at (100 - 32.2) / 2, cut to 33. Text estimated wider than the cell starts 2 pixels from
        // its left edge, so its beginning stays readable.
        auto centred = [&](int x, int y, int width, int height, const char* text, const QColor& colour) {
            const int len = static_cast<int>(std::string_view(text).size());
            const double textWidth = len * avg * 1.15;
            const int dx = textWidth > width ? 2 : static_cast<int>((width - textWidth) / 2);
            const int dy = std::max(0, (height - charHeight) / 2);
            p.setPen(colour);
            p.drawText(QRect(x + dx, y + dy, width, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                       QString::fromLatin1(text));
        };
        auto cell = [&](const PacketCellPlace& c) {
            if (!shown(c.line))
                return;
            const int y = top(c.line);
            const CPacketField& f = *c.field;
            const int bottomHeight = CPacketListModel::kLineHeight - kHalf;
            // A flagged cell gets neither a caption nor a frame of its own; it paints just its
            // lower half, and the caption callback draws one title and frame across the run. Other
            // cells draw both halves with a frame around each.
            if (!f.GetFlag()) {
                p.fillRect(c.x, y, c.width, kHalf, FromColorRef(f.m_crColor));
                centred(c.x, y, c.width, kHalf, f.GetTitle(), captionColor(f.m_crColor));
                p.setPen(Qt::black);
                // A one-pixel outline covers one pixel more than the size given to drawRect, so
                // the -1 keeps the frame inside its cell.
                p.drawRect(c.x, y, c.width - 1, kHalf - 1);
            }
            p.fillRect(c.x, y + kHalf, c.width, bottomHeight, FromColorRef(f.m_crBackground));
            centred(c.x, y + kHalf, c.width, bottomHeight, f.GetText(), Qt::black);
            if (!f.GetFlag()) {
                p.setPen(Qt::black);
                p.drawRect(c.x, y + kHalf, c.width - 1, bottomHeight - 1);
            }
        };
        auto caption = [&](const PacketRunCaption& c) {
            if (!shown(c.line) || !c.field)
                return;
            const int y = top(c.line);
            const int width = c.right - c.left;
            p.fillRect(c.left, y, width, kHalf, FromColorRef(c.field->m_crColor));
            centred(c.left, y, width, kHalf, c.field->GetTitle(), captionColor(c.field->m_crColor));
            p.setPen(Qt::black);
            p.drawLine(c.left, y + kHalf, c.right - 1, y + kHalf);
            p.drawRect(c.left, y, width - 1, CPacketListModel::kLineHeight - 1);
        };
        for (int r = row; r < m_model.GetRowCount(); ++r) {
            const int line = m_model.RowFirstLine(r);
            if (line < 0 || line >= first + visible)
                break;
            m_model.WalkRow(r, line, cell, caption);
        }
    }
    if (m_model.GetTotalLines() > 0) {
        // The middle-line marker: a red triangle at the left edge of line visible / 2 + 1.
        p.setPen(QColor(255, 0, 0));
        const int base = (visible / 2 + 1) * CPacketListModel::kLineStep;
        // The strokes grow and then shrink to form a triangle pointing right. With a 35-pixel line
        // height, i = 1 is one pixel at x = 4, i = 8 and i = 9 both reach x = 11, and later
        // strokes get shorter again.
        for (int i = 1; i <= CPacketListModel::kLineHeight / 2; ++i) {
            const int right = i <= CPacketListModel::kLineHeight / 4 ? i + 4 : 21 - i;
            p.drawLine(4, base + i, right - 1, base + i);
        }
    }
}

// ---------------------------------------------------------------- cell tips

QString CPacketListDlg::TipAt(const QPoint& pt, QRect* cellRect)
{
    const IPacketListSource* s = m_model.GetDocument();
    // The profile is read on each call, so switching the tips off takes effect without a restart
    // of the window.
    if (!s || s->IsRunning() || ProfileInt("WaveTooltip", "show", 1) == 0)
        return {};
    const int listRight = width() - CPacketListModel::kRightMargin;
    if (pt.x() < 2 || pt.x() >= listRight || pt.y() < CPacketListModel::kListTop || pt.y() >= height() - 2)
        return {};
    // Turns a y position into a line index. An offset of one to kLineStep pixels below kListTop
    // gives the first visible line, and kLineStep + 1 gives the next. The cell rectangle below
    // makes the final decision, as cells start 2 pixels into their line.
    const int line = static_cast<int>(std::ceil((pt.y() - CPacketListModel::kListTop) /
                                                static_cast<double>(CPacketListModel::kLineStep))) +
                     m_model.m_nFirstVisible - 1;
    int row = 0, where = 0;
    if (!m_model.FindLineStart(line, row, where))
        return {};
    const int first = m_model.m_nFirstVisible;
    QString tip;
    // The row is walked with the same places that paintEvent uses, so the tip rectangle fits the
    // drawn cell. Only flagged cells have tips, and the first match is kept.
    m_model.WalkRow(row, m_model.RowFirstLine(row), [&](const PacketCellPlace& c) {
        if (!tip.isEmpty() || c.line != line || !c.field || !c.field->GetFlag())
            return;
        const int y = CPacketListModel::kListTop + (c.line - first) * CPacketListModel::kLineStep + 2;
        const QRect r(c.x, y, c.width + 1, CPacketListModel::kLineHeight + 1);  // edges included
        if (r.contains(pt)) {
            tip = QString("Serial Number:%1").arg(c.runPlace);
            if (cellRect)
                *cellRect = r;
        }
    });
    return tip;
}

void CPacketListDlg::mouseMoveEvent(QMouseEvent* event)
{
    QRect r;
    const QString tip = TipAt(event->position().toPoint(), &r);
    if (tip.isEmpty()) {
        HideTip();
    } else if (tip != m_tip) {
        m_tip = tip;
        QToolTip::showText(event->globalPosition().toPoint(), tip, this, r);
    }
    QWidget::mouseMoveEvent(event);
}

void CPacketListDlg::HideTip()
{
    // Qt has one tip for the whole application, so the check avoids hiding a tip that another
    // widget is showing.
    if (!m_tip.isEmpty())
        QToolTip::hideText();
    m_tip.clear();
}

// ---------------------------------------------------------------- plug-in buttons

int CPacketListDlg::ToolbarButtonCount(void* host)
{
    return static_cast<int>(static_cast<CPacketListDlg*>(host)->m_toolbar->actions().size());
}

int CPacketListDlg::ToolbarAddBitmap(void* host, const uint32_t* pixels)
{
    if (!pixels)
        return -1;
    auto* dlg = static_cast<CPacketListDlg*>(host);
    // This QImage only wraps the caller's pixels; copy() below gives the icon memory of its own,
    // so the plug-in may free its buffer after the call. The index returned is the one
    // ToolbarInsertButton expects.
    const QImage image(reinterpret_cast<const uchar*>(pixels), kToolbarFaceWidth, kToolbarFaceHeight,
                       kToolbarFaceWidth * 4, QImage::Format_ARGB32);
    dlg->m_toolbarFaces.push_back(QIcon(QPixmap::fromImage(image.copy())));
    return static_cast<int>(dlg->m_toolbarFaces.size()) - 1;
}

int CPacketListDlg::ToolbarInsertButton(void* host, int position, int bitmapIndex, int32_t commandId, uint8_t state)
{
    auto* dlg = static_cast<CPacketListDlg*>(host);
    QToolBar* bar = dlg->m_toolbar;
    const QList<QAction*> actions = bar->actions();
    // Positions out of range are moved to the nearest end: with three buttons, 10 becomes 3, and
    // insertAction then gets null, which appends. A bitmap index outside the list gives a button
    // without an icon.
    position = std::clamp(position, 0, static_cast<int>(actions.size()));
    auto* action = new QAction(bar);
    action->setData(commandId);
    action->setCheckable(true);
    action->setChecked((state & kToolbarButtonChecked) != 0);
    action->setEnabled((state & kToolbarButtonEnabled) != 0);
    if (bitmapIndex >= 0 && bitmapIndex < static_cast<int>(dlg->m_toolbarFaces.size()))
        action->setIcon(dlg->m_toolbarFaces[static_cast<size_t>(bitmapIndex)]);
    QObject::connect(action, &QAction::triggered, dlg, [dlg, commandId] {
        // The list is rebuilt by the command, which takes this button away: act after the click.
        QMetaObject::invokeMethod(dlg, [dlg, commandId] { dlg->OnCmdMsg(commandId, 0, nullptr, nullptr); },
                                  Qt::QueuedConnection);
    });
    bar->insertAction(position < actions.size() ? actions[position] : nullptr, action);
    return 1;
}

int32_t CPacketListDlg::ToolbarButtonCommand(void* host, int position)
{
    // The result is the command id stored when the button was inserted, or -1 for a position
    // outside the bar.
    const QList<QAction*> actions = static_cast<CPacketListDlg*>(host)->m_toolbar->actions();
    return position >= 0 && position < actions.size() ? actions[position]->data().toInt() : -1;
}

int CPacketListDlg::ToolbarDeleteButton(void* host, int position)
{
    QToolBar* bar = static_cast<CPacketListDlg*>(host)->m_toolbar;
    // This is a snapshot from before the removal, so a size of 1 further down means that the bar
    // is now empty. Bitmap indexes start from 0 again after the faces are cleared.
    const QList<QAction*> actions = bar->actions();
    if (position < 0 || position >= actions.size())
        return 0;
    bar->removeAction(actions[position]);
    // Deleted later, since the action may still be in the middle of its own signal.
    actions[position]->deleteLater();
    // The buttons keep their own copies of the faces: an empty bar starts a new list.
    if (actions.size() == 1)
        static_cast<CPacketListDlg*>(host)->m_toolbarFaces.clear();
    return 1;
}

void CPacketListDlg::LayoutToolbar()
{
    // The plug-ins add their faces; the tips are their captions.
    for (QAction* a : m_toolbar->actions()) {
        std::string caption;
        if (m_plugins.GetPlugInCaption(a->data().toInt(), caption)) {
            const QString tip = QString::fromStdString(caption);
            a->setToolTip(tip);
            a->setText(tip);
        }
    }
    // A bar without buttons is hidden. The states are fetched last, once captions and places are
    // set, so new buttons don't have to wait for the timer.
    m_toolbar->setVisible(!m_toolbar->actions().isEmpty());
    PlaceChildren();
    UpdateButtons();
}

bool CPacketListDlg::OnCmdMsg(int id, int code, void* extra, void* handlerInfo)
{
    // Returns true only when a holder with a live instance owns the id and the code is -1 or 0;
    // any other call returns false.
    if (!handlerInfo && m_plugins.IsReady()) {
        if (!m_plugins.HasHolders())
            return false;
        for (int i = 0; i < m_plugins.GetHolderCount(); ++i) {
            const CToolbarPlugInHolder* h = m_plugins.GetHolder(i);
            if (!h->GetInstance())
                continue;
            // Outside the host bar, a toolbar with several buttons has them all enabled here, even
            // by a mere state query and before the id is compared.
            if (!m_bHostBar && m_toolbar->actions().size() > 1)
                for (QAction* a : m_toolbar->actions())
                    a->setEnabled(true);
            if (id != h->GetCommandId())
                continue;
            if (code == -1) {
                // A query without a state record still returns true, so it can be used to ask
                // whether the command exists.
                if (auto* state = static_cast<PlugInCommandState*>(extra)) {
                    state->enabled = true;
                    state->checked = h->GetChecked() != 0;
                }
                return true;
            }
            if (code == 0) {
                OnPlugInCommand(id, 0, extra, handlerInfo);
                return true;
            }
        }
    }
    return false;
}

void CPacketListDlg::OnPlugInCommand(int id, int code, void* extra, void* handlerInfo)
{
    // An event command changes the buses, so they are rebuilt first, then the list that is read
    // from them, then the other views. A filter command keeps the buses and works on the rows
    // already built.
    switch (m_plugins.OnPlugInCommand(id, code, extra, handlerInfo)) {
    case CPacketPlugIns::CommandKind::Event:
        if (IPacketListSource* s = m_model.GetDocument()) {
            s->RebuildBuses();
            Refresh();
            s->UpdateViews(HintDisplayChanged);
        }
        break;
    case CPacketPlugIns::CommandKind::Filter: ApplyFilter(); break;
    case CPacketPlugIns::CommandKind::None: break;
    }
}

void CPacketListDlg::ApplyFilter()
{
    if (m_plugins.HasFilter())
        m_model.ApplyPacketFilter([this](const CPacketRow& r) { return m_plugins.MatchesFilter(r); });
    else
        m_model.ApplyPacketFilter({});
    m_model.RenumberPackets();
    m_model.m_nFirstVisible = 0;
    ResetLayout();
    UpdateScrollBar();
    update();
    if (m_model.GetRowCount() > 0)
        m_model.WaveFollowList();
}

// ---------------------------------------------------------------- settings

bool CPacketListDlg::OnSetting()
{
    IPacketListSource* s = m_model.GetDocument();
    if (!s || IsDocRunning())
        return false;
    // The stored settings are loaded first, so the dialog starts from what was last saved.
    m_model.LoadSettings();
    CPacketListSettingDlg dlg(s, this);
    dlg.SetSettings(m_model.Settings());
    dlg.SetShowFlags(m_model.m_bShowPacket, m_model.m_bShowName, m_model.m_bShowTimeStamp);
    dlg.OnInitDialog();
    if (RunModal(dlg) != QDialog::Accepted)
        return false;
    m_model.Settings() = dlg.GetSettings();
    m_model.m_bShowPacket = dlg.GetShowPacket();
    m_model.m_bShowName = dlg.GetShowName();
    m_model.m_bShowTimeStamp = dlg.GetShowTimeStamp();
    // The flags must be in the profile before Refresh runs: it starts with ReadProfile, which
    // would otherwise bring back the old values and undo the user's choice.
    const auto profile = plat::CProfile::Default();
    profile->WriteInt("Setting", "DispPacket", m_model.m_bShowPacket ? 1 : 0);
    profile->WriteInt("Setting", "DispName", m_model.m_bShowName ? 1 : 0);
    profile->WriteInt("Setting", "DispTimeStamp", m_model.m_bShowTimeStamp ? 1 : 0);
    m_model.SaveSettings();
    UpdateScrollBar();
    Refresh();
    return true;
}

// ---------------------------------------------------------------- export

bool CPacketListDlg::OnExport()
{
    IPacketListSource* s = m_model.GetDocument();
    if (!s || s->IsRunning())
        return false;
    // A source with no bus can still be exported if it has wave data; with neither, no dialog is
    // opened.
    if (s->GetBusCount() == 0 && !s->HasWaveData())
        return false;
    const PacketExportFactory& factory = GetPacketExportFactory();
    if (!factory.dialog)
        return false;
    std::unique_ptr<IPacketExportDialog> dlg = factory.dialog(PacketExportDialogSetup{});
    if (!dlg)
        return false;
    m_model.LoadSettings();
    const int rows = m_model.GetRowCount();
    m_exportRequest.doc = s->GetVelmoraDoc();
    dlg->SetDocument(m_exportRequest.doc);
    dlg->SetPacketCount(rows);
    dlg->SetDataFormat(RadixToExportFormat(m_model.Settings().radix));
    // Packet numbers in the dialog count from 1: 25 rows offer 1 to 25, and an empty list offers 0
    // to 0.
    if (rows > 0)
        dlg->SetRange(1, rows);
    else
        dlg->SetRange(0, 0);
    dlg->SetColumns(m_exportColumns, m_bCustomColumns);
    if (!dlg->Run())
        return false;
    dlg->GetColumns(m_exportColumns, m_bCustomColumns);
    // Without a choice of the user's own, the first three columns follow what the list shows; the
    // last two keep the values the dialog returned.
    if (!m_bCustomColumns) {
        m_exportColumns[0] = m_model.m_bShowPacket ? 1 : 0;
        m_exportColumns[1] = m_model.m_bShowName ? 1 : 0;
        m_exportColumns[2] = m_model.m_bShowTimeStamp ? 1 : 0;
    }
    int fileType = 0;
    // The extension is completed before the check for an existing file, so the question concerns
    // the file that would really be written. This call also sets fileType.
    const std::string path = ExportPathWithExtension(dlg->GetPathName(), dlg->GetFilterIndex() == 0, fileType);
    if (ExportFileExists(path)) {
        RegisterDocumentStrings();
        // Anything but Yes ends the export here, but the column choice has already been taken over
        // and is offered again next time.
        if (plat::MessageBox(plat::LoadString(IDS_FILE_EXISTS_REPLACE), plat::kMessageBoxCaption,
                             plat::MB_YESNO | plat::MB_ICONWARNING) != plat::IDYES)
            return false;
    }
    const int format = dlg->GetDataFormat();
    const int radix = ExportFormatToRadix(format);
    // A result of 0 leaves the list's radix alone. Otherwise the rows are rebuilt in the chosen
    // radix, which is also saved, so the window shows it from then on. m_bForcedRadix is set just
    // for this one build and must be cleared afterwards, or later builds would be forced too.
    if (radix != 0 && (radix != m_model.Settings().radix || m_model.m_bModuleRadixSeen)) {
        m_model.Settings().radix = radix;
        m_model.SaveSettings();
        m_model.m_bForcedRadix = true;
        BuildPackets();
        m_model.m_bForcedRadix = false;
        ResetLayout();
        UpdateScrollBar();
        update();
    }
    // Counted again because the rebuild above may have changed the rows; the export range is
    // worked out from this number, not from the earlier one.
    const int count = m_model.GetRowCount();
    PacketExportRequest& r = m_exportRequest;
    r.busOutput = dlg->GetBusOutput() ? 1 : 0;
    r.dataFormat = r.dataFormat2 = format;
    r.fileType = fileType;
    r.fromChoice = dlg->GetFromChoice();
    r.toChoice = dlg->GetToChoice();
    r.packetsPerFile = dlg->GetPacketsPerFile();
    r.path = path;
    r.sampleCount = static_cast<int32_t>(s->IsCompressionOn() ? s->GetRecordLength() : s->GetSampleCount());
    ExportPacketRange(r.fromChoice, dlg->GetFromText(), r.toChoice, dlg->GetToText(), count, r.firstPacket,
                      r.lastPacket);

    std::shared_ptr<IPacketExportThread> thread = factory.thread ? factory.thread() : nullptr;
    if (!thread || !thread->Start())
        return false;
    PacketExportOptions& o = m_exportOptions;
    std::copy(std::begin(m_exportColumns), std::end(m_exportColumns), o.columns);
    o.radix = m_model.Settings().radix;
    o.customColumns = m_bCustomColumns ? 1 : 0;
    o.rowCount = count;
    o.popUp = dlg->GetPopUp() ? 1 : 0;
    // This record points at the window's live rows. The job copies the pointer along with the
    // other options, so it must be turned to the job's own rows below before the job is posted.
    o.rows = &m_model.ShownRows();
    // The thread gets both records and the rows as copies of its own: the list may be rebuilt while it writes.
    auto job = std::make_unique<PacketExportJob>();
    job->request = r;
    job->options = o;
    job->rows.CloneFrom(m_model.ShownRows());
    job->options.rows = &job->rows;
    // The job belongs to the thread from here on. A refused job returns false, and the thread is
    // not added to the list.
    if (!thread->PostExport(std::move(job)))
        return false;
    // Threads that are done are let go; the others end on their own.
    std::erase_if(m_exportThreads, [](const auto& t) { return t->IsFinished(); });
    // The list holds a reference to each thread until a later export finds it finished, so a
    // thread is not released by this window while it is still writing.
    m_exportThreads.push_back(thread);
    s->ShowBusyIndicator();
    return true;
}

}  // namespace velmora
