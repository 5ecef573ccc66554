/*
 * Shows the listing's position column beside the data view, with the bar tags in a strip at its
 * left. Rows are drawn by DrawToDC into m_image, and paintEvent only copies that image and puts
 * the tags on top, so a change to m_first, m_mode or the size needs RedrawBuffer before the
 * viewport is invalidated. A drag runs from LButtonDown through MouseMoveTo to LButtonUp, which
 * puts a data bar back if it was dropped at a forbidden place. Bar positions live in the document,
 * and other views are told of changes through it. Wheel turns and automatic scrolling go to the
 * data view instead of changing m_first here.
 */
#include "list_pos_view.h"

#include "bar_list.h"
#include "platform/profile.h"
#include "platform/scroll_event.h"
#include "platform/string_table.h"
#include "velmora_doc.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr const char* kColorSection = "CustomColor";
constexpr int kDefaultMode = 2;

int ProfileMode()
{
    const int mode = plat::CProfile::Default()->GetInt("AreaDataMode", "IndexMode", kDefaultMode);
    // A negative stored mode counts as unset.
    return mode < 0 ? kDefaultMode : mode;
}

// A point font as the painter's page wants it: on a printed page (a scaled painter) the points
// are those of the page's logical units, so the text keeps its size beside the rows.
QFont ScaledFont(QFont f, const QPainter& p)
{
    // m22 is the vertical scale. At a scale of 4 an 8-point font is set to 2 points, which the
    // painter enlarges again. A font sized in pixels reports a point size of -1 and is left alone.
    const double scale = std::fabs(p.worldTransform().m22());
    if (scale > 0 && scale != 1.0 && f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() / scale);
    return f;
}

QFont SwissFont(double points, const QPainter& p)
{
    QFont f(QStringLiteral("Helvetica"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    return ScaledFont(f, p);
}

}  // namespace

// ---------------------------------------------------------------- bar tag

void CBarTag::SetColor(uint32_t c)
{
    // The text colour is derived here, so both colours change together and Draw only reads them.
    m_back = c;
    m_textColor = BarTagTextColor(c);
}

void CBarTag::Draw(QPainter& p) const
{
    // Allows 6 pixels for each byte of the text plus 6: two bytes give 18, and the box is 23 wide.
    // y is the middle of the tag, whose box runs from y - 6 to y + 6 with the shadow line at y +
    // 7.
    const int width = 6 * static_cast<int>(m_text.size()) + 6;
    const QRect box(x, y - 6, width + 5, 13);
    p.fillRect(box, ListColor(m_back));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(x, y + 7, x + width + 5, y + 7);
    p.drawLine(x + width + 5, y - 6, x + width + 5, y + 7);
    p.setFont(SwissFont(7.6, p));
    p.setPen(ListColor(m_textColor));
    p.drawText(QRect(x + 3, y - 6, width + 2, 13), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               QString::fromLocal8Bit(m_text.c_str()));
}

// ---------------------------------------------------------------- view

struct CListPosView::Colors {
    QColor background, header, even, odd, grid, text;
};

CListPosView::CListPosView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName("ListPosView");
    // Only the horizontal bar: it keeps the column's rows level with the data view's.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setEnabled(false);
    setFocusPolicy(Qt::ClickFocus);
    // Qt does not clear the background with this set, so paintEvent has to cover the whole
    // viewport; the image does that.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button held must arrive too, because HitBar changes the cursor over a bar.
    viewport()->setMouseTracking(true);
    m_mode = ProfileMode();
    m_barPainter.SetLeft(m_geo.tagStrip);
    m_barPainter.SetTop(m_geo.headerHeight + m_geo.topMargin);
    m_tag.x = 0;
    m_tag.y = m_geo.headerHeight;
    // A bar held above or below the rows scrolls the data view (and with it this column)
    // one row per tick, on this thread, for as long as the view lives.
    m_autoScrollTimer.setInterval(plat::ScrollEventTimings::listStepMs.load());
    connect(&m_autoScrollTimer, &QTimer::timeout, this, [this] {
        if (!m_dataView)
            return;
        // m_autoScroll is set by SetAutoScroll: 1 scrolls up, 2 scrolls down, 0 is idle.
        if (m_autoScroll == 1)
            m_dataView->VScroll(kLineUp);
        else if (m_autoScroll == 2)
            m_dataView->VScroll(kLineDown);
    });
}

CListPosView::~CListPosView()
{
    // The calls posted through m_ui capture this, so they are cancelled before anything else is
    // taken down.
    m_ui.Cancel();
    m_autoScrollTimer.stop();
    if (m_doc)
        m_doc->RemoveView(this);
}

void CListPosView::SetDocument(CVelmoraDoc* doc)
{
    // Leaves the old document first, so the view is not registered with two. Null just detaches.
    // The document is not owned here.
    if (m_doc)
        m_doc->RemoveView(this);
    m_doc = doc;
    if (doc)
        doc->AddView(this);
}

bool CListPosView::IsRunning() const { return m_doc && m_doc->m_bRunning.load(); }

void CListPosView::OnInitialUpdate()
{
    // Bar 0 holds the first visible row; that is why HitBar starts at 1 and the drag code refuses
    // 0.
    if (m_doc)
        m_first = static_cast<int>(m_doc->GetBars().GetBarPositionAt(0));
}

void CListPosView::OnUpdate(CDocView*, int hint, const CViewHint*)
{
    // The posted call carries only the hint. The sender and the hint object are not used here, and
    // pointers to them might not outlive the wait.
    if (!plat::UiCall::IsUiThread()) {
        m_ui.Post([this, hint] { OnUpdate(nullptr, hint, nullptr); });
        return;
    }
    if (hint == HintDisplayChanged) {
        RedrawBuffer();
        InvalidateView();
    } else if (hint == HintBarsChanged) {
        ReloadIndexMode();
    }
}

void CListPosView::ReloadIndexMode()
{
    // The document's refresh after a capture calls in from the capture thread.
    if (!plat::UiCall::IsUiThread()) {
        m_ui.Post([this] { ReloadIndexMode(); });
        return;
    }
    // Read again each time, so a changed setting takes effect with the next bar or capture update.
    m_mode = ProfileMode();
    RedrawBuffer();
    InvalidateView();
}

void CListPosView::InvalidateView() { viewport()->update(); }

// ---------------------------------------------------------------- positions

double CListPosView::ToTriggerRelative(double p) const
{
    return m_doc ? ListTriggerRelative(ListRunTriggerFrame(*m_doc), p) : p;
}

std::string CListPosView::PositionText(double value) const
{
    const double period = m_doc ? m_doc->ComputeSamplePeriod() : 0.0;
    // Each mode other than 2 is written as a time here, never as a frequency.
    return ListFormatPosition(value, m_mode == 2 ? 2 : 1, false, period);
}

int CListPosView::LastDrawnRow() const
{
    const int64_t length = m_doc ? static_cast<int64_t>(m_doc->GetRecordLength()) : 0;
    // Includes one partly visible row after the whole ones: first 0 with 20 visible rows ends at
    // row 20. An empty record gives -1, so the drawing loop does not run.
    return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(m_first) + m_geo.VisibleRows(), length - 1));
}

std::string CListPosView::RowText(int r) const
{
    if (!m_doc || r < m_first || r > LastDrawnRow())
        return std::string();
    // In list data mode 0 a row is one sample, and its text is that sample's position relative to
    // the trigger.
    if (m_doc->GetListDataMode() == 0)
        return PositionText(ToTriggerRelative(r));
    const int dots = m_doc->GetChangedDotCount();
    // A row needs the dot after it to know where it ends, so the last dot has no row of its own.
    if (dots == 0 || r >= dots - 1)
        return std::string();
    const double a = ToTriggerRelative(m_doc->GetChangedDot(r));
    const double b = ToTriggerRelative(m_doc->GetChangedDot(r + 1));
    // The range stops one sample before the next change. With dots at 0, 7 and 12, no trigger
    // offset and mode 2, row 0 reads "0 ~ 6" and row 1 "7 ~ 11".
    return PositionText(a) + " ~ " + PositionText(std::trunc(b - 1));
}

std::string CListPosView::HeaderText() const
{
    return plat::TranslateText(m_mode == 2 ? "Address" : "    Time");
}

// ---------------------------------------------------------------- drawing

void CListPosView::LoadColors(Colors& c) const
{
    // The white page applies only while the document prints and the profile has not switched it
    // off. The grid colour is set before the early return because both cases use it.
    const bool print = m_doc && m_doc->IsPrinting() &&
                       plat::CProfile::Default()->GetInt(kColorSection, "WhilePrint", 1) != 0;
    c.grid = QApplication::palette().color(QPalette::Dark);
    if (print) {
        c.background = c.header = c.even = c.odd = Qt::white;
        c.text = Qt::black;
        return;
    }
    auto profile = [](const char* key, int fallback) {
        return ListColor(static_cast<uint32_t>(plat::CProfile::Default()->GetInt(kColorSection, key, fallback)));
    };
    c.background = Qt::black;
    c.header = QColor(186, 186, 186);
    c.even = profile("BKListClr1", 0);
    c.odd = profile("BKListClr2", 3223857);
    c.text = profile("ListTextClr", 16777215);
}

void CListPosView::DrawHeader(QPainter& p, const Colors& c)
{
    const int W = m_geo.clientWidth, Hc = m_geo.clientHeight, H = m_geo.headerHeight, S = m_geo.tagStrip;
    // Paints the whole client, so this must come before the rows; the rows cover only their own
    // rectangles.
    p.fillRect(0, 0, W, Hc, c.background);
    p.fillRect(0, 0, S, Hc, c.header);
    p.fillRect(S + 1, 0, W - S - 1, H, c.header);
    const QFontMetrics fm(QApplication::font());
    p.setFont(ScaledFont(QApplication::font(), p));
    p.setPen(Qt::black);
    p.drawText((W - (S + 1)) / 3, H / 3 + fm.ascent(), QString::fromStdString(HeaderText()));
    p.setPen(QPen(c.grid, 1));
    p.drawLine(S, 0, S, Hc);
    p.drawLine(S, H, W, H);
}

// Returns the height in pixels of the rows drawn, or 0 without a document, when only the header is
// painted.
int CListPosView::DrawToDC(QPainter& p)
{
    // Held for the whole drawing. The mutex is not recursive, so nothing called from here may come
    // back into DrawToDC on the same thread.
    std::lock_guard<std::mutex> lock(m_paintLock);
    Colors c;
    LoadColors(c);
    DrawHeader(p, c);
    if (!m_doc)
        return 0;
    const int S = m_geo.tagStrip, R = m_geo.rowHeight, W = m_geo.clientWidth;
    // In pixels, as the data view's cells: the text fits its 12-pixel row whole (a point size
    // would be cut at the bottom of the row on most screens).
    QFont rowFont(QStringLiteral("Helvetica"));
    rowFont.setStyleHint(QFont::SansSerif);
    rowFont.setPixelSize(std::max(1, R - 1));
    p.setFont(rowFont);
    int total = 0;
    for (int r = m_first; r <= LastDrawnRow(); ++r) {
        const QRect row(S + 2, m_geo.headerHeight + m_geo.topMargin + (r - m_first) * R, W - S - 2, R);
        // The stripe follows the row number, not the place on the screen, so a row keeps its
        // colour while scrolling.
        p.fillRect(row, (r % 2) == 0 ? c.even : c.odd);
        p.setPen(c.text);
        p.drawText(row, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(RowText(r)));
        total += R;
    }
    // Drawn after the rows to cover whatever part of the last row runs into the bottom margin.
    p.fillRect(S + 1, m_geo.clientHeight - m_geo.bottomMargin, W - S - 1, m_geo.bottomMargin, c.header);
    // The changed-dot column carries its tags in the image as well.
    if (m_doc->GetListDataMode() != 0)
        DrawBarTags(p);
    return total;
}

void CListPosView::DrawBarTags(QPainter& p)
{
    if (!m_doc)
        return;
    const CBarList& bars = m_doc->GetBars();
    // One tag object serves all bars, so its colour, text and y must be set before each Draw. BarY
    // keeps y within the rows area.
    m_barPainter.DrawAll(p, *m_doc, m_first, m_geo.rowHeight, m_geo.clientWidth, m_geo.clientHeight, [&](int i) {
        m_tag.SetColor(bars.GetBarColor(i));
        m_tag.SetText(bars.GetBarName(i));
        m_tag.y = m_geo.BarY(bars.GetBarPosition(i), m_first);
        m_tag.Draw(p);
    });
}

void CListPosView::EnsureBuffer() { EnsureDesktopImage(m_image, m_geo.clientWidth, m_geo.clientHeight); }

// Changes only the image. The screen stays as it was until the caller invalidates or repaints the
// viewport.
bool CListPosView::RedrawBuffer()
{
    EnsureBuffer();
    QPainter p(&m_image);
    DrawToDC(p);
    return true;
}

bool CListPosView::Redraw()
{
    RedrawBuffer();
    InvalidateView();
    return true;
}

void CListPosView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.drawImage(0, 0, m_image);
    // Tags are drawn afresh at each paint from the document's current bars, over the copied rows.
    DrawBarTags(p);
}

void CListPosView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // Takes the viewport's size, not the widget's, because the horizontal bar uses part of the
    // height. SetClientSize redraws the image but leaves the invalidation to this method.
    SetClientSize(viewport()->width(), viewport()->height());
    InvalidateView();
}

void CListPosView::SetClientSize(int width, int height)
{
    m_geo.clientWidth = width;
    m_geo.clientHeight = height;
    RedrawBuffer();
}

bool CListPosView::CenterOnSample(int64_t sample)
{
    if (!m_doc)
        return false;
    // Leaves out the margins, so c can be one more than VisibleRows: with the default sizes a
    // height of 290 gives 20 here and 19 there.
    const int c = (m_geo.clientHeight - m_geo.headerHeight) / m_geo.rowHeight;
    m_first = ListCentreFirstRow(sample, c, m_doc->GetRecordLength());
    Redraw();
    return true;
}

// ---------------------------------------------------------------- bars and the mouse

int CListPosView::HitBar(int x, int y)
{
    if (!m_doc)
        return -1;
    // Held to the end of the method, because the loop uses pointers to bars that belong to the
    // document's list.
    auto lock = m_doc->LockBars();
    const CBarList& bars = m_doc->GetBars();
    int hit = -1;
    for (int i = 1; i < bars.GetBarCount(); ++i) {
        const CBarItem* bar = bars.GetBar(i);
        const bool dataBar = i == CBarList::kDataStartBar || i == CBarList::kDataStopBar;
        // A bar is caught within 4 pixels of its y and only inside the tag strip. Automatic bars
        // cannot be caught, and the data start and stop bars only while the analytic range is on.
        // Later bars overwrite earlier ones, so of several at the same height the highest index
        // wins.
        if (std::abs(m_geo.BarY(bars.GetBarPosition(i), m_first) - y) < 5 && x <= m_geo.tagStrip && bar &&
            !bar->IsAutoBar() && (m_doc->IsAnalyticRange() || !dataBar))
            hit = i;
    }
    // The cursor is set on each call, which is why MouseMoveTo calls this without using the
    // result.
    viewport()->setCursor(hit >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    return hit;
}

void CListPosView::MoveBarTo(int y)
{
    if (!m_doc || m_draggedBar <= 0)
        return;
    // Keeps y inside the limits of SampleAtY, so a pointer outside the rows places the bar at the
    // edge row instead of getting -1.
    y = std::clamp(y, m_geo.headerHeight + m_geo.topMargin, m_geo.clientHeight - m_geo.bottomMargin);
    const int s = m_geo.SampleAtY(y, m_first);
    // Other views are told only when the sample changes, not for each pixel moved within one row.
    if (s != static_cast<int>(m_doc->GetBarPos(m_draggedBar))) {
        m_doc->GetBars().PlaceBar(m_draggedBar, s);
        m_doc->UpdateAllViews(this, HintBarsChanged, nullptr);
    }
    RedrawBuffer();
    // repaint draws at once, where update would wait for the event loop, so the bar keeps up with
    // the mouse.
    viewport()->repaint();
}

void CListPosView::SetAutoScroll(int y)
{
    if (y > m_geo.clientHeight - m_geo.bottomMargin)
        m_autoScroll = 2;
    else if (y < m_geo.headerHeight + m_geo.topMargin)
        m_autoScroll = 1;
    else
        m_autoScroll = 0;
    // A running timer is left alone: starting it again would restart its interval, and steady
    // mouse moves could hold off the next tick.
    if (m_autoScroll == 0)
        m_autoScrollTimer.stop();
    else if (!m_autoScrollTimer.isActive())
        m_autoScrollTimer.start();
}

void CListPosView::LButtonDown(int x, int y)
{
    // Both start as the same bar, but m_draggedBar ends with the button release while m_pressedBar
    // stays as the target of the Delete key.
    m_draggedBar = m_pressedBar = HitBar(x, y);
    if (m_doc) {
        // Kept so that LButtonUp can undo a drag that leaves the data range invalid.
        m_savedDs = static_cast<int>(m_doc->GetBarPos(CBarList::kDataStartBar));
        m_savedDp = static_cast<int>(m_doc->GetBarPos(CBarList::kDataStopBar));
    }
}

void CListPosView::MouseMoveTo(int x, int y, bool leftHeld)
{
    HitBar(x, y);
    // Bars stay put during a run. An index of 0 or below means the first-row bar or no bar at all.
    if (!leftHeld || !m_doc || IsRunning() || m_draggedBar <= 0)
        return;
    {
        // The block ends the lock before MoveBarTo, so it is not held while other views are being
        // notified.
        auto lock = m_doc->LockBars();
        const CBarItem* bar = m_doc->GetBars().GetBar(m_draggedBar);
        if (!bar || bar->IsAutoBar())
            return;
    }
    MoveBarTo(y);
    SetAutoScroll(y);
    // Comes after the move, so the analyzer goes to the bar's new position.
    if (m_analyzer && m_analyzer->IsShown()) {
        m_analyzer->ValidateTrackedBar();
        if (m_analyzer->IsTrackedBar(m_draggedBar))
            m_analyzer->GoToPosition(m_doc->GetBarPos(m_draggedBar));
    }
}

void CListPosView::LButtonUp()
{
    if (!m_doc || m_draggedBar == -1) {
        m_draggedBar = -1;
        return;
    }
    // This y is the first one inside the rows area, so the call sets the state to 0 and stops the
    // timer.
    SetAutoScroll(m_geo.headerHeight + m_geo.topMargin);
    const int64_t length = m_doc->GetRecordLength();
    const int ds = static_cast<int>(m_doc->GetBarPos(CBarList::kDataStartBar));
    const int dp = static_cast<int>(m_doc->GetBarPos(CBarList::kDataStopBar));
    // The start bar must lie within 0 to length and before the stop bar. With a range of 100 to
    // 500, dropping the start on 500 sends it back to 100.
    if (m_draggedBar == CBarList::kDataStartBar && (ds < 0 || ds > length || ds >= dp)) {
        m_doc->SetBarPos(CBarList::kDataStartBar, m_savedDs);
        ReloadIndexMode();
    } else if (m_draggedBar == CBarList::kDataStopBar) {
        const int unknown = m_doc->HasUnknowSamples() ? m_doc->GetUnknowSize() : 0;
        // The stop bar must come after the start, not exceed the length and not fall below the
        // unknown size, which counts as 0 when there are no such samples.
        if (dp < unknown || dp > length || dp <= ds) {
            m_doc->SetBarPos(CBarList::kDataStopBar, m_savedDp);
            ReloadIndexMode();
        }
    }
    m_draggedBar = -1;
    InvalidateView();
    m_doc->UpdateAllViews(this, HintBarsChanged, nullptr);
}

void CListPosView::DeletePressedBar()
{
    // Bars numbered below kFirstUserBar cannot be deleted, and neither can any bar while the
    // search dialog is open.
    if (!m_doc || m_pressedBar < CBarList::kFirstUserBar || m_doc->IsSearchDialogOpen())
        return;
    m_doc->DeleteBar(m_pressedBar);
    // The wave views reset their labels before the general update makes the views redraw.
    for (CDocView* v : m_doc->GetViews())
        if (v->GetViewKind() == DocViewKind::WaveView)
            v->ResetBarLabels();
    m_doc->UpdateAllViews(nullptr, HintBarsChanged, nullptr);
    // A second Delete without a new press then does nothing.
    m_pressedBar = -1;
}

void CListPosView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const QPoint p = e->position().toPoint();
        LButtonDown(p.x(), p.y());
    }
    QAbstractScrollArea::mousePressEvent(e);
}

void CListPosView::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    MouseMoveTo(p.x(), p.y(), e->buttons() & Qt::LeftButton);
}

void CListPosView::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        LButtonUp();
    } else if (e->button() == Qt::RightButton && p.y() > m_geo.headerHeight && m_keys) {
        // The menu is placed in screen coordinates, so the point is mapped from the viewport
        // first.
        const QPoint g = viewport()->mapToGlobal(p);
        m_keys->ContextMenuAt(g.x(), g.y());
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(e);
}

void CListPosView::keyPressEvent(QKeyEvent* e)
{
    if (!m_keys)
        return;
    // With Ctrl or Alt held, the letter keys do nothing but are still consumed here; Shift makes
    // no difference.
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    switch (e->key()) {
    case Qt::Key_Left: m_keys->ScrollLeft(); return;
    case Qt::Key_Right: m_keys->ScrollRight(); return;
    case Qt::Key_A: if (plain) m_keys->SelectBarA(); return;
    case Qt::Key_B: if (plain) m_keys->SelectBarB(); return;
    case Qt::Key_T: if (plain) m_keys->SelectBarT(); return;
    case Qt::Key_Delete: DeletePressedBar(); return;
    default: break;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void CListPosView::wheelEvent(QWheelEvent* e)
{
    // The data view scrolls both panes.
    if (m_dataView)
        m_dataView->Wheel(e->angleDelta().y());
    // Accepted even without a data view, so the turn does not travel on to the parent widget.
    e->accept();
}

}  // namespace velmora
