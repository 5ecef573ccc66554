// The waveform view's mouse and keys: bar drags with edge snapping, the zoom
// box and the hand, the wheel, tooltips, the Delete key and the keyboard
// services that the frame's panes share.
#include "channel_spans.h"
#include "platform/string_table.h"
#include "platform/profile.h"
#include "wave_format.h"
#include "wave_view.h"
#include "velmora_doc.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace velmora {

namespace {
int Profile(const char* section, const char* key, int def)
{
    return plat::CProfile::Default()->GetInt(section, key, def);
}

// Cuts toward zero, so -0.4 becomes 0 and not -1. Code that must tell a position just before the
// record from sample 0 has to look at the uncut value.
int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

// Several ids share one Qt shape, such as the snap cursors for left and right. The exact id is
// kept in m_nCursorId.
Qt::CursorShape ShapeOf(int id)
{
    switch (id) {
    case kCursorZoom: return Qt::CrossCursor;
    case kCursorHand: return Qt::OpenHandCursor;
    case kCursorBarA: case kCursorBarB: case kCursorBarOther: return Qt::SizeHorCursor;
    case kCursorSnapLeftA: case kCursorSnapLeftB: case kCursorSnapLeftOther:
    case kCursorSnapRightA: case kCursorSnapRightB: case kCursorSnapRightOther: return Qt::SplitHCursor;
    case kCursorWait: return Qt::WaitCursor;
    default: return Qt::ArrowCursor;
    }
}

// Index of the bus value covering a position, -1 before the first.
int BusValueAt(const IWaveBusData& bus, int a)
{
    // Binary search that relies on ascending value starts. With starts 0, 10 and 25 and a = 12,
    // the middle value 10 fits and is remembered, then 25 is too high, and the result is 1. A bus
    // without values gives -1.
    int lo = 0, hi = bus.GetValueCount() - 1, found = -1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (static_cast<int64_t>(bus.GetValueStart(mid)) <= a) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}
}  // namespace

void CWaveView::SetCursorId(int id)
{
    m_nCursorId = id;
    viewport()->setCursor(ShapeOf(id));
}

bool CWaveView::SearchWindowOpen() const
{
    if (!m_doc)
        return false;
    for (const auto& open : m_doc->m_bFindOpen)
        if (open.load())
            return true;
    return false;
}

// Counts the hidden rows from the top row of the view up to, but not including, r. Callers
// subtract it to turn a list index into a screen row: with top row 2, r = 6 and row 4 hidden, the
// screen row is 6 - 2 - 1 = 3. The document must be set.
int CWaveView::HiddenRowsBefore(int r) const
{
    int h = 0;
    for (int i = std::max(0, m_doc->GetCurrentRow()); i < r && i < m_doc->GetViewItemCount(); ++i)
        h += m_doc->GetViewItem(i)->IsShown() ? 0 : 1;
    return h;
}

// ---- hit tests and cursors ----

int CWaveView::HitTestBar(int x, int y)
{
    if (!m_doc)
        return -1;
    const int count = m_doc->GetBars().GetBarCount();
    // Bars may have been deleted since the last call; an index past the end falls back to bar 0
    // before it is used.
    if (m_barPanel.GetCurrentBar() >= count || m_barPanel.GetSelectedBar() >= count) {
        m_barPanel.SetCurrentBar(0);
        m_barPanel.SelectBar(0);
    }
    // The current bar is tested first, so it keeps the grip when other bars lie on top of it.
    const int active = m_barPanel.GetCurrentBar();
    if (active != -1 && m_barPanel.HitTest(active, x, y))
        return active;
    const bool rangeBars = m_doc->m_bAnalyticRange && !m_doc->m_bRunning.load();
    // Higher numbers win where bars overlap. The loop stops at 1, so bar 0 is hit only through the
    // test of the current bar above. Bars 3 and 4 count here only while the analysis range is on
    // and no run is active.
    for (int i = count - 1; i >= 1; --i) {
        if ((i == 3 || i == 4) && !rangeBars)
            continue;
        if (m_barPanel.HitTest(i, x, y))
            return i;
    }
    return -1;
}

int CWaveView::RowAtPoint(int, int y) const
{
    if (!m_doc || m_doc->GetViewItemCount() == 0 || m_nRowHeight <= 0)
        return -1;
    const int band = GetDsoAreaHeight() + kLabelStrip;
    const int top = m_doc->GetCurrentRow();
    if (y <= band || top < 0)
        return -1;
    // Rounds up to a 1-based screen row. With rows 20 high, 45 pixels below the band give 2 + 1 =
    // 3, and exactly 40 give 2.
    int k = (y - band) / m_nRowHeight + ((y - band) % m_nRowHeight ? 1 : 0);
    if (k > m_doc->GetShownItemCount())
        return -1;
    int n = 0;
    // Finds the k-th shown row from the top row on, stepping over hidden ones.
    for (int i = top; i < m_doc->GetViewItemCount(); ++i) {
        n += m_doc->GetViewItem(i)->IsShown() ? 1 : 0;
        if (n == k)
            return i;
    }
    // Reached when the view is scrolled so far that fewer than k shown rows follow the top row;
    // the selected row then stands in.
    return m_doc->GetSelectedRow();
}

void CWaveView::SetHoverCursor(int x, int y)
{
    if (!m_doc)
        return;
    const auto cursorFor = [y](int n) -> int {
        // Near the top, where the labels are, a bar shows the hand; lower down it shows the sizing
        // cursor of its kind.
        if (y < 15)
            return kCursorHand;
        return n == 1 ? kCursorBarA : n == 2 ? kCursorBarB : kCursorBarOther;
    };
    const int count = m_doc->GetBars().GetBarCount();
    const bool rangeBars = m_doc->m_bAnalyticRange && !m_doc->m_bRunning.load();
    int cursor = kCursorArrow;
    for (int i = count - 1; i >= 1; --i) {
        if ((i == 3 || i == 4) && !rangeBars)
            continue;
        if (m_barPanel.HitTest(i, x, y)) {
            cursor = cursorFor(i);
            break;
        }
    }
    // The selected bar is tested last and overrides the loop, so where bars overlap the cursor
    // speaks for the selected one.
    const int h = m_barPanel.GetSelectedBar();
    if (h >= 1 && h < count && m_barPanel.HitTest(h, x, y))
        cursor = cursorFor(h);
    SetCursorId(cursor);
}

void CWaveView::SetEdgeCursorLeft(int bar)
{
    SetCursorId(bar == 1 ? kCursorSnapLeftA : bar == 2 ? kCursorSnapLeftB : kCursorSnapLeftOther);
}

void CWaveView::SetEdgeCursorRight(int bar)
{
    SetCursorId(bar == 1 ? kCursorSnapRightA : bar == 2 ? kCursorSnapRightB : kCursorSnapRightOther);
}

bool CWaveView::SetToolCursor(int kind)
{
    SetCursorId(kind == 1 ? kCursorZoom : kind == 5 ? kCursorHand : kind == 2 ? kCursorWait : kCursorArrow);
    return true;
}

// ---- mouse handlers ----

void CWaveView::OnLButtonDown(int x, int y)
{
    // Stored before the early return, since a later hand drag measures its first step from this
    // point.
    m_lastPoint = QPoint(x, y);
    if (!m_doc || m_doc->m_bRunning.load())
        return;
    CBarList& bars = m_doc->GetBars();
    // The range bars' positions at the press are kept so that the release can put a bar back when
    // it is dropped at a forbidden place. An unset end, below 0, counts as the record length.
    m_nDsAtPress = Trunc(bars.GetBarPosition(3));
    m_nDpAtPress = Trunc(bars.GetBarPosition(4));
    if (m_nDpAtPress < 0)
        m_nDpAtPress = static_cast<int>(m_doc->GetRecordLength());
    const int b = HitTestBar(x, y);
    m_downPoint = QPoint(x, y);
    m_bButtonDown = true;
    if (b != -1) {
        // The snap position starts as the bar's own position, so it holds a usable value before
        // any edge has been found.
        m_nSnapPos = Trunc(bars.GetBarPosition(b));
        m_barPanel.SelectBar(b);
        m_barPanel.SetCurrentBar(b);
    }
    // Zoom mode and hand mode take the press before rows and bars do, but only below the label
    // strip; in the strip, bars can still be dragged in either mode.
    if (m_bZoomMode && y > kLabelStrip) {
        SetToolCursor(1);
        m_drag.SetStart(x, y);
        m_drag.SetEnd(x, y);
        m_drag.SetDragging(true);
        m_bCaptured = true;
        m_barPanel.SetCurrentBar(b);
    } else if (m_bHandMode && y > kLabelStrip) {
        SetToolCursor(5);
        m_drag.SetPanning(true);
        m_bCaptured = true;
        m_barPanel.SetCurrentBar(b);
    } else {
        // A press selects a row only when it hits no bar. Only bars from 1 up are captured for
        // dragging, so bar 0 can't be dragged this way.
        const int r = RowAtPoint(x, y);
        if (r != -1 && r != m_doc->GetSelectedRow() && b == -1) {
            m_doc->SetSelectedRow(r);
            m_doc->UpdateAllViews(nullptr, HintSelectionChanged);
        } else if (b > 0) {
            m_nSnapX = m_barPanel.GetBarX(b);
            m_barPanel.SetCurrentBar(b);
            m_nSelectedBar = b;
            m_bCaptured = true;
            InvalidateView();
        }
    }
}

// Handles each movement in a fixed order: tooltip, then zoom box text, hand cursor or bar drag,
// then the end of the zoom box, then panning. Capture and the modes set by the press decide which
// parts run.
void CWaveView::OnMouseMove(int x, int y, bool leftHeld)
{
    if (!m_doc || m_doc->m_bRunning.load())
        return;
    const int a = m_barPanel.GetCurrentBar();
    const int r = RowAtPoint(x, y);
    const int h = r >= 0 ? HiddenRowsBefore(r) : 0;
    if (Profile("WaveTooltip", "show", 1) == 0) {
        m_bTipActive = false;
    } else if (QPoint(x, y) != m_tipPoint) {
        m_tipPoint = QPoint(x, y);
        UpdateTooltip(r, x, y);
    }
    if (m_bZoomMode && y > kLabelStrip) {
        SetToolCursor(1);
        if (m_bButtonDown) {
            // The width of the box in samples, taken from the press point to the pointer
            // regardless of direction; it is shown as a count or as a time, depending on the index
            // mode.
            const int d = Trunc(std::fabs(PixelToPosition(m_downPoint.x()) - PixelToPosition(x)));
            if (Profile("AreaDataMode", "IndexMode", 2) == 2) {
                m_strMeasure = "Address:" + std::to_string(d);
            } else {
                std::string value, unit;
                FormatSpanValue(d, value, unit, m_doc->ComputeSamplePeriod(), 1);
                m_strMeasure = "Time:" + value + unit;
            }
        }
    } else if (m_bHandMode && y > kLabelStrip) {
        SetToolCursor(5);
    } else if (m_bCaptured && a != -1) {
        // The bar follows the pointer only inside the client area. Beyond it the bar stays, and
        // the auto-scroll call below receives the outside x.
        if (x >= 0 && x <= m_nClientWidth) {
            MoveBarToPixel(a, x);
            SyncMemoryAnalyzer(a);
        }
        if (!m_bZoomMode)
            SetAutoScroll(a, x);
        if (Profile("WaveAutoClose", "auto", 1) != 0 && m_doc->HasWaveData()) {
            // The edge search reads the selected row, so the row under the pointer is selected
            // first; the bar then snaps to edges of the signal it is dragged over.
            if (r >= 0 && r != m_doc->GetSelectedRow()) {
                m_doc->SetSelectedRow(r);
                m_doc->UpdateAllViews(nullptr, HintSelectionChanged);
            }
            int leftPos = 0, rightPos = 0, leftX = 0, rightX = 0;
            // Both searches start at the position of the current bar, so they have to come after
            // MoveBarToPixel.
            m_bLeftFound = FindPrevEdge(leftPos);
            if (m_bLeftFound) {
                // An edge inside the unknown part is moved to the first known sample.
                if (m_doc->HasUnknowSamples() && leftPos < m_doc->GetUnknowSize())
                    leftPos = m_doc->GetUnknowSize();
                leftX = Trunc(PositionToPixel(leftPos));
            }
            m_bRightFound = FindNextEdge(rightPos);
            if (m_bRightFound)
                rightX = Trunc(PositionToPixel(rightPos));
            m_nLeftGap = std::abs(x - leftX);
            m_nRightGap = std::abs(x - rightX);
            if (r < 0)
                return;
            const int top = m_doc->GetCurrentRow();
            const int band = GetDsoAreaHeight();
            const auto highlight = [&](int sx) {
                m_nSnapX = sx;
                m_bSnapHighlight = true;
                m_nSnapHx = sx;
                // r - h - top is the screen row of the pointer. With r = 5, h = 1, top = 2, a row
                // height of 30 and no analog area above (band 0), the marker runs from 2 * 30 + 32
                // = 92 to 3 * 30 + 25 = 115.
                m_nSnapY1 = (r - h - top) * m_nRowHeight + band + 32;
                m_nSnapY2 = (r - h - top + 1) * m_nRowHeight + band + 25;
                InvalidateView();
            };
            // The nearer edge wins if it lies within kSnapReach, and with equal gaps the left one
            // does. The bar itself is not moved here; the position is only remembered for the
            // release.
            if (m_bLeftFound && m_nLeftGap <= m_nRightGap && m_nLeftGap <= kSnapReach) {
                m_nSnapPos = leftPos;
                SetEdgeCursorLeft(a);
                highlight(leftX);
            } else if (m_bRightFound && m_nLeftGap > m_nRightGap && m_nRightGap <= kSnapReach) {
                m_nSnapPos = rightPos;
                SetEdgeCursorRight(a);
                highlight(rightX);
            } else {
                m_bSnapHighlight = false;
                // Clearing both flags tells the release that there is nothing to snap to, so the
                // bar stays where the pointer drops it.
                m_bLeftFound = m_bRightFound = false;
                SetHoverCursor(x, y);
            }
        } else if (!m_doc->m_bDecoding.load()) {
            SetHoverCursor(x, y);
        }
    } else if (!m_doc->m_bDecoding.load()) {
        SetHoverCursor(x, y);
    }
    if (m_bCaptured && m_bZoomMode) {
        m_drag.SetEnd(x, y);
        InvalidateView();
    }
    if (leftHeld && m_bHandMode && y > kLabelStrip) {
        // The step is taken in samples since the last event, and the centre moves against it so
        // that the wave follows the hand: 20 samples to the right turn a centre of 1000 into 980.
        const double d = PixelToPosition(x) - PixelToPosition(m_lastPoint.x());
        if (d != 0) {
            SetCenterPosition(m_dCenter - d);
            SyncPacketList(m_dCenter);
        }
        const int dy = y - m_lastPoint.y();
        // Five pixels of vertical movement scroll one row. An upward step of 12 pixels gives 2
        // rows further down the list.
        const int steps = std::abs(dy) / 5;
        if (steps > 0) {
            int pos = m_nVertPos + (dy < 0 ? steps : -steps);
            const int fit = m_nRowHeight > 0 ? (m_nClientHeight - (GetDsoAreaHeight() + kLabelStrip)) / m_nRowHeight : 0;
            // The order of the two limits matters. With 4 shown rows and room for 10 the upper
            // limit is -6, and the limit to 0 afterwards brings the position back to the top.
            pos = std::min(pos, m_doc->GetShownItemCount() - fit);
            pos = std::max(pos, 0);
            m_nVertPos = pos;
            ApplyVertScrollPos();
        }
    }
    // Has to stay at the end, as the panning above needs the point of the previous event.
    m_lastPoint = QPoint(x, y);
}

// Ends whatever the press began: a zoom box is applied, a dragged bar gets its final position, or
// a pan is closed. Each path clears the capture flag itself.
void CWaveView::OnLButtonUp(int x, int y)
{
    if (!m_doc || m_doc->m_bRunning.load())
        return;
    CBarList& bars = m_doc->GetBars();
    const int L = static_cast<int>(m_doc->GetRecordLength());
    int Ds = Trunc(bars.GetBarPosition(3));
    int Dp = Trunc(bars.GetBarPosition(4));
    const int U = m_doc->HasUnknowSamples() ? m_doc->GetUnknowSize() : 0;
    m_bButtonDown = false;
    m_bSnapHighlight = false;
    if (m_bCaptured && m_drag.IsDragging()) {
        if (m_bZoomMode) {
            // The width in divisions is stored in the drag object, where ZoomByBox reads it as the
            // factor.
            m_drag.SetValue(GetZoomBoxTicks());
            // The centre of the box is turned into a position before the zoom changes the scale;
            // afterwards the same pixel would stand for another sample.
            const double p = PixelToPosition(GetZoomBoxCentreX());
            if (m_drag.GetDirection() == 1)
                ZoomInToBox();
            else
                ZoomOutByBox();
            SetCenterPosition(p);
            SyncPacketList(p);
        }
        SetToolCursor(1);
        m_drag.SetDragging(false);
        m_bCaptured = false;
        InvalidateView();
    } else {
        const int a = m_barPanel.GetCurrentBar();
        SetHoverCursor(x, y);
        if (m_bCaptured && a != -1) {
            m_autoScroll.Reset();
            // A release outside the window counts as one at its nearest edge.
            int xc = std::clamp(x, 0, m_nClientWidth);
            const bool range = m_doc->m_bAnalyticRange && (a == 3 || a == 4);
            bool applyRange = false;
            if (Profile("WaveAutoClose", "auto", 1) != 0 && m_doc->HasWaveData() && y > GetDsoAreaHeight() + kLabelStrip) {
                // Snapping uses the flags and gaps left by the last mouse move; without an edge in
                // reach, an ordinary bar is placed at the pixel and a range bar goes through the
                // checks below.
                if ((m_bLeftFound || m_bRightFound) && (m_nLeftGap <= kSnapReach || m_nRightGap <= kSnapReach)) {
                    xc = m_nSnapX;
                    // The start of the range may not lie before the record, so a negative snap
                    // position is raised to 0 and the pixel recomputed.
                    if (a == 3 && m_nSnapPos < 0) {
                        m_nSnapPos = 0;
                        xc = Trunc(PositionToPixel(0));
                    }
                    MoveBarToPixel(a, xc);
                    // A pixel can cover many samples when zoomed out, so after the move by pixel
                    // the bar is set to the exact sample of the edge.
                    bars.PlaceBar(a, m_nSnapPos);
                } else if (!range) {
                    MoveBarToPixel(a, xc);
                } else {
                    applyRange = true;
                }
            } else {
                applyRange = range;
            }
            // Keeps the range bars in order. A start beyond the record or not before the end
            // returns to where it was pressed: with the end at 600 and a start pressed at 100, a
            // drop at 700 goes back to 100. An end not after the start, or inside the unknown
            // part, returns likewise, while one past the record is cut to its length.
            if (applyRange) {
                int p = 0;
                if (a == 3) {
                    p = Ds < 0 ? 0 : Ds;
                    if (p > L || p >= Dp)
                        p = m_nDsAtPress;
                } else {
                    p = Dp;
                    if (p <= Ds || p < U)
                        p = m_nDpAtPress;
                    else if (p > L)
                        p = L;
                }
                MoveBarToPixel(a, Trunc(PositionToPixel(p)));
                bars.PlaceBar(a, p);
            }
            // A moved range bar changes the range under analysis, so the grid and the statistics
            // are refreshed for either way of placing it.
            if (range) {
                RedrawGrid();
                if (m_sources.main)
                    m_sources.main->UpdateStatistics(m_doc);
            }
            PlaceBarLabels(-1);
            m_doc->UpdateAllViews(this, HintBarsChanged);
            m_autoScroll.m_nItem = -1;
            m_bCaptured = false;
            m_bLeftFound = m_bRightFound = false;
            InvalidateView();
        }
    }
    if (m_bCaptured && m_drag.IsPanning()) {
        SetToolCursor(5);
        m_drag.SetPanning(false);
        m_bCaptured = false;
        InvalidateView();
    }
}

void CWaveView::OnRButtonDown(int x, int y)
{
    // The x is kept even when no row is hit, because OnPlaceDpBar later turns it into the new bar
    // position.
    m_nContextX = x;
    const int r = RowAtPoint(x, y);
    if (r < 0 || !m_doc)
        return;
    m_doc->SetSelectedRow(r);
    m_doc->UpdateAllViews(nullptr, HintSelectionChanged);
}

void CWaveView::OnLButtonDblClk(int x, int y)
{
    if (!m_doc)
        return;
    if (y < kLabelStrip && m_sources.main) {
        int a = m_sources.main->RunSelectBarDialog(m_doc);
        // Bars 3 and 4 can't be chosen while the analysis range is off; the choice is then treated
        // as cancelled.
        if (!m_doc->m_bAnalyticRange && (a == 3 || a == 4))
            a = -1;
        if (a >= 0 && a < m_doc->GetBars().GetBarCount()) {
            m_barPanel.SelectBar(a);
            m_barPanel.SetCurrentBar(a);
            // Bar 0 may be selected in the panel but not moved by the arrow keys, so the key
            // selection becomes -1 and the arrows scroll the view.
            if (a != 0) {
                m_nSelectedBar = a;
            } else {
                m_autoScroll.m_nItem = -1;
                m_nSelectedBar = -1;
            }
        }
        InvalidateView();
    }
    if (!m_bZoomMode && !m_bHandMode && y > GetDsoAreaHeight() + kLabelStrip) {
        // The first click of the double click has already selected the row, so the colour is
        // chosen for the selected row. A bus without child channels has none to offer.
        const CViewItem* row = m_doc->GetSelectedViewItem();
        if (row && row->GetChannel() < m_doc->GetChannelCount() &&
            (!row->IsBus() || m_doc->GetChildChannelCount(row) > 0))
            m_doc->ChooseRowColor();
    }
    (void)x;
}

void CWaveView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDblClk(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
    QAbstractScrollArea::mouseDoubleClickEvent(e);
}

void CWaveView::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(p.x(), p.y());
    else if (e->button() == Qt::RightButton)
        OnRButtonDown(p.x(), p.y());
    QAbstractScrollArea::mousePressEvent(e);
}

// The test for the left button is exact: with a second button held down, leftHeld is false and the
// wave is not panned.
void CWaveView::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    OnMouseMove(p.x(), p.y(), e->buttons() == Qt::LeftButton);
    QAbstractScrollArea::mouseMoveEvent(e);
}

// The pre-filter: relays to the tooltip, holds right clicks and the wheel back while the
// left button is down, and takes Delete for the selected user bar.
bool CWaveView::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        // The left button is tracked here for the right button and wheel tests. Both the press and
        // the release of the right button are swallowed while it is down, so no half of a click
        // gets through.
        if (me->button() == Qt::LeftButton)
            m_bLeftHeld = e->type() == QEvent::MouseButtonPress;
        else if (me->button() == Qt::RightButton && m_bLeftHeld)
            return true;
        break;
    }
    case QEvent::Wheel:
        if (m_bLeftHeld)
            return true;
        break;
    case QEvent::KeyPress:
        // The key is consumed even when no bar could be deleted.
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
            DeleteSelectedUserBar();
            return true;
        }
        break;
    default:
        break;
    }
    return QAbstractScrollArea::eventFilter(watched, e);
}

// Bars 0 to 4 are fixed, so only indices from 5 up can be deleted, and not while a search window
// is open.
bool CWaveView::DeleteSelectedUserBar()
{
    const int n = m_barPanel.GetSelectedBar();
    if (!m_doc || n < 5 || n >= m_doc->GetBars().GetBarCount() || SearchWindowOpen())
        return false;
    // The arrow keys must not keep an index whose bar is gone; 0 makes MoveSelectedBarByDivision
    // do nothing.
    if (n == m_nSelectedBar)
        m_nSelectedBar = 0;
    m_doc->DeleteBar(n);
    // Labels belong to bar indices, so they are reset and placed anew after the deletion. The
    // panel's selection is cleared for the same reason, as n may now stand for another bar or for
    // none.
    ResetBarLabels();
    PlaceAllBarLabels();
    m_barPanel.SelectBar(-1);
    m_barPanel.SetCurrentBar(-1);
    InvalidateView();
    return true;
}

// ---- modes and zoom ----

void CWaveView::OnNormal()
{
    // Normal, zoom and hand mode exclude each other; the three handlers here set all three flags
    // together to keep it so.
    m_bNormalMode = true;
    m_bZoomMode = m_bHandMode = false;
}

// A second call leaves zoom mode and returns to normal mode. Hand mode is dropped either way.
void CWaveView::OnEnclose()
{
    m_bZoomMode = !m_bZoomMode;
    m_bNormalMode = !m_bZoomMode;
    m_bHandMode = false;
}

void CWaveView::OnHand()
{
    m_bHandMode = !m_bHandMode;
    m_bNormalMode = !m_bHandMode;
    m_bZoomMode = false;
}

// The range display is switched off first, because ZoomToShowAll would otherwise fit the analysis
// range instead of the record.
void CWaveView::OnShowAllData()
{
    if (m_sources.main)
        m_sources.main->SetRangeDisplay(false);
    ZoomToShowAll();
}

// The box's n divisions are measured against 50: 10 divisions at scale 2 give 10 / 50 * 2 = 0.4.
// No division, more than 50, or a result below the smallest scale is refused. The output may be
// written even when the result is false.
bool CWaveView::ZoomInRule(int n, double s, double& out)
{
    if (n <= 0 || n > 50)
        return false;
    out = n / 50.0 * s;
    return !(out > s || out < CBarList::kMinZoomScale);
}

// The wider the box, the stronger the zoom out: 10 divisions at scale 2 give 10 / 5 * 2 = 4, and 5
// leave the scale as it is. Fewer than 5 would zoom in and are refused.
bool CWaveView::ZoomOutRule(int n, double s, double& out)
{
    if (n < 5)
        return false;
    out = n / 5.0 * s;
    return !(out < s || out > CBarList::kMaxZoomScale);
}

// Normally the inverse of the background, so white gives black. The inverse of a middle grey is
// almost the same grey, 0x808080 giving 0x7F7F7F, so that range uses black instead.
plat::COLORREF CWaveView::ZoomBoxColour(plat::COLORREF b)
{
    return b > 0x646464 && b < 0xAAAAAA ? 0 : 0xFFFFFF - b;
}

bool CWaveView::DrawZoomBox(plat::CPainter& dc)
{
    const WaveColours colours = LoadWaveColours(m_doc && m_doc->m_bPrinting.load());
    dc.SetPen(plat::PenStyle::Dot, 0, ZoomBoxColour(colours.background));
    const QPoint s = m_drag.GetStart(), c = m_drag.GetEnd();
    dc.MoveTo(s.x(), s.y());
    dc.LineTo(s.x(), c.y());
    dc.MoveTo(c.x(), s.y());
    dc.LineTo(c.x(), c.y());
    dc.MoveTo(s.x(), s.y());
    dc.LineTo(c.x(), s.y());
    dc.MoveTo(s.x(), c.y());
    dc.LineTo(c.x(), c.y());
    // The measure is written only once the box has opened by more than one pixel both ways, so a
    // plain click shows no text. It sits just above the corner under the pointer.
    if (std::abs(c.x() - s.x()) > 1 && std::abs(c.y() - s.y()) > 1) {
        dc.SetFont("swiss", 100);
        dc.SetBkMode(plat::BkMode::Transparent);
        dc.SetTextColor(ZoomBoxColour(colours.background));
        dc.TextOut(c.x(), c.y() - dc.GetTextMetrics().height, m_strMeasure);
    }
    return true;
}

// Whole divisions only: 130 pixels at a division width of 20 give 6. Without a division width the
// result is 0, which both zoom rules refuse.
int CWaveView::GetZoomBoxTicks() const
{
    const int W = GetDivisionWidth();
    return W > 0 ? std::abs(m_drag.GetEnd().x() - m_drag.GetStart().x()) / W : 0;
}

// Measured from the left edge, so the direction of the drag doesn't matter: 100 to 151 gives 100 +
// 25 = 125.
int CWaveView::GetZoomBoxCentreX() const
{
    return std::min(m_drag.GetStart().x(), m_drag.GetEnd().x()) + std::abs(m_drag.GetEnd().x() - m_drag.GetStart().x()) / 2;
}

// The number of divisions must have been stored in the drag object beforehand. When the rule
// refuses, neither the current nor the previous scale changes.
bool CWaveView::ZoomByBox(bool in)
{
    double s2 = 0;
    if (!m_doc)
        return false;
    CParamClass& prm = m_doc->GetParam();
    if (!(in ? ZoomInRule : ZoomOutRule)(m_drag.GetValue(), prm.GetZoomScale(), s2))
        return false;
    // Saved before the new scale overwrites it, so that the previous zoom can be restored.
    prm.SetPreviousZoomScale(prm.GetZoomScale());
    prm.SetZoomScale(s2);
    return ApplyZoomChange();
}

// The last step of a zoom change, to be called after the new scale is set. The flag and the zoom
// text are brought up to date before the views are told.
bool CWaveView::ApplyZoomChange()
{
    if (!m_doc)
        return false;
    m_doc->GetParam().SetZoomChanged(true);
    if (m_sources.main)
        m_sources.main->UpdateZoomText();
    m_doc->UpdateAllViews(nullptr, HintZoomChanged);
    return true;
}

bool CWaveView::ZoomToShowAll()
{
    if (!m_doc)
        return false;
    if (m_sources.main && m_sources.main->IsRangeDisplay()) {
        ZoomToAnalyticRange();
    } else {
        CParamClass& prm = m_doc->GetParam();
        prm.SetPreviousZoomScale(prm.GetZoomScale());
        const int c = std::max(1, GetCentreTick());
        const int len = static_cast<int>(m_doc->GetRecordLength());
        // Fits 110 % of the record into the 2 * c ticks of the window, which leaves a margin. With
        // 10000 samples and c = 500 the scale is 11000 / 1000 = 11. The centre tick is held at 1
        // or more to avoid a division by zero.
        prm.SetZoomScale(len * 1.1 / (2 * c));
        m_dCenter = len / 2 - 1;
        ApplyZoomChange();
    }
    SyncContrastPartner();
    return true;
}

bool CWaveView::ZoomToAnalyticRange()
{
    if (!m_doc)
        return false;
    CParamClass& prm = m_doc->GetParam();
    prm.SetPreviousZoomScale(prm.GetZoomScale());
    const double ds = m_doc->GetBars().GetBarPosition(3), dp = m_doc->GetBars().GetBarPosition(4);
    double d = dp - ds;
    // An empty or reversed range would give a scale of 0 or less, so it counts as one sample.
    if (d <= 0)
        d = 1.0;
    const int c = std::max(1, GetCentreTick());
    // The same 110 % rule as for the whole record: from 200 to 1200 with c = 500 the scale is 1.1,
    // and the centre becomes 700.
    prm.SetZoomScale(d * 1.1 / (2 * c));
    m_dCenter = ds + (dp - ds) / 2;
    ApplyZoomChange();
    return true;
}

// Time across the window divided by the sample period, then halved: 10 divisions of 0.001 at a
// period of 0.000001 give 5000 samples. Without a valid period the result is 0.
double CWaveView::GetHalfScreenSamples() const
{
    const double period = m_doc ? m_doc->ComputeSamplePeriod() : 0;
    return period > 0 ? GetDivisionCount() * m_dUnitTime / period / 2 : 0;
}

// Does nothing unless the packet list is set to follow the view; its scroll bar is updated after
// the list has taken the new position.
void CWaveView::SyncPacketList(double position)
{
    if (m_sources.main && m_sources.main->IsPacketListFollowing()) {
        m_sources.main->PacketListSyncToPosition(position);
        m_sources.main->PacketListUpdateScrollBar();
    }
}

int CWaveView::GetVisibleRowCount() const
{
    return m_nRowHeight > 0 ? (m_nClientHeight - (GetDsoAreaHeight() + kLabelStrip)) / m_nRowHeight : 0;
}

void CWaveView::ScrollRowsTo(int n)
{
    // The scroll range is updated before the thumb moves, so that the position is applied against
    // the current number of rows.
    UpdateVertScrollRange();
    RedrawGrid();
    OnVScroll(kThumbPosition, n);
    InvalidateView();
}

// ---- keyboard ----

void CWaveView::SelectBarForKeys(int type)
{
    // Type 3 selects bar 0, which the arrows don't move; an unknown type selects none, which makes
    // them scroll the view.
    m_nSelectedBar = type == 1 ? 1 : type == 2 ? 2 : type == 3 ? 0 : -1;
}

bool CWaveView::MoveSelectedBarByDivision(int type)
{
    if (m_nSelectedBar == 0 || m_nSelectedBar < 0)
        return false;
    const int W = GetDivisionWidth();
    if (W <= 0)
        return false;
    // The bar is first set on the division line at or left of it, then moved by one division. With
    // W = 20 and x = 47 the base is 40, so left goes to 20 and right to 60.
    int x = W * (m_barPanel.GetBarX(m_nSelectedBar) / W);
    x += type == 1 ? -W : W;
    if (x >= 0 && x <= m_nClientWidth) {
        MoveBarToPixel(m_nSelectedBar, x);
        SyncMemoryAnalyzer(m_nSelectedBar);
    }
    // Called with the target even when it lies outside the window and the bar was not moved, as
    // auto-scroll needs to see that the edge was passed.
    SetAutoScroll(m_nSelectedBar, x);
    return true;
}

// Without a selected bar, or with a range bar selected, the arrow scrolls the view by a division
// instead. Range bars thus can't be pushed past each other by keys.
void CWaveView::StepLeft()
{
    if (m_nSelectedBar == -1 || m_nSelectedBar == 3 || m_nSelectedBar == 4)
        ScrollByDivisions(-1);
    else
        MoveSelectedBarByDivision(1);
}

void CWaveView::StepRight()
{
    if (m_nSelectedBar == -1 || m_nSelectedBar == 3 || m_nSelectedBar == 4)
        ScrollByDivisions(1);
    else
        MoveSelectedBarByDivision(2);
}

// Any drag is ended first, then the bar becomes the target of the arrow keys and the view is
// centred on it. The packet list gets m_dCenter, so it has to follow the centring.
void CWaveView::GoToBarA()
{
    if (!m_doc)
        return;
    SetDraggedBar(-1);
    SelectBarForKeys(1);
    SetCenterPosition(m_doc->GetBars().GetBarPosition(1));
    SyncPacketList(m_dCenter);
    SyncMemoryAnalyzer(1);
    m_barPanel.SelectBar(1);
    m_barPanel.SetCurrentBar(1);
}

void CWaveView::GoToBarB()
{
    if (!m_doc)
        return;
    SetDraggedBar(-1);
    SelectBarForKeys(2);
    SetCenterPosition(m_doc->GetBars().GetBarPosition(2));
    SyncPacketList(m_dCenter);
    m_barPanel.SelectBar(2);
    m_barPanel.SetCurrentBar(2);
}

void CWaveView::GoToBarT()
{
    if (!m_doc)
        return;
    SetDraggedBar(-1);
    SetCenterPosition(m_doc->GetBars().GetBarPosition(0));
    SyncPacketList(m_dCenter);
    // Unlike bars A and B, this bar is not handed to the arrow keys; after the jump they scroll
    // the view.
    SelectBarForKeys(-1);
    m_barPanel.SelectBar(0);
}

void CWaveView::ToggleZoomMode()
{
    if (!m_doc || !m_doc->HasWaveData())
        return;
    OnEnclose();
    SetToolCursor(m_bZoomMode ? 1 : 2);
}

void CWaveView::ToggleHandMode()
{
    if (!m_doc || !m_doc->HasWaveData())
        return;
    OnHand();
    SetToolCursor(m_bHandMode ? 5 : 2);
}

bool CWaveView::GoToBarByKey(int digit, int& out)
{
    // Preset to 0, which stays when no bar carries the digit; the key handler then selects bar 0.
    out = 0;
    if (!m_doc)
        return false;
    SetDraggedBar(-1);
    CBarList& bars = m_doc->GetBars();
    auto lock = bars.Lock();
    // Repeated presses step through the bars that share a digit, using their visited marks. With
    // bars 5 and 7 on one digit, the first press finds 5, the second 7. The third finds both
    // visited, clears the marks, and the second pass finds 5 again. If no bar matches, the first
    // pass already ends the search.
    for (int pass = 0; pass < 2; ++pass) {
        bool visited = false;
        for (int i = 5; i < bars.GetBarCount(); ++i) {
            CBarItem* bar = bars.GetBar(i);
            if (!bar || bar->GetKey() != digit || bar->IsAutoBar())
                continue;
            if (bar->IsVisited()) {
                visited = true;
                continue;
            }
            bar->SetVisited(true);
            out = i;
            SetCenterPosition(bar->GetPosition());
            SyncPacketList(m_dCenter);
            return true;
        }
        if (!visited)
            return false;
        // Clears the marks of all user bars, so cycles for other digits start again too.
        for (int i = 5; i < bars.GetBarCount(); ++i)
            if (CBarItem* bar = bars.GetBar(i))
                bar->SetVisited(false);
    }
    return false;
}

bool CWaveView::IsTriggerInRecord() const
{
    if (!m_doc)
        return false;
    const CParamClass& prm = m_doc->GetParam();
    if (prm.IsRunTriggerPageMode())
        return prm.GetRunTriggerPage() <= 1;
    const int64_t depth = m_doc->GetMemoryDepth();
    // The trigger's place in the record is the part after the trigger percentage plus the delay.
    // With a depth of 1000 and 30 percent it is 700; a delay of 400 makes it 1100, which is
    // outside.
    return depth * (100 - prm.GetTriggerPercent()) / 100 + prm.GetTriggerDelay() < depth;
}

// The return value tells the frame whether the key was used. During a run no key is taken, and T
// is left alone when the trigger is not in the record.
bool CWaveView::OnFrameKey(int key)
{
    if (!m_doc || m_doc->m_bRunning.load())
        return false;
    switch (key) {
    case Qt::Key_Left: StepLeft(); return true;
    case Qt::Key_Right: StepRight(); return true;
    case Qt::Key_A: GoToBarA(); return true;
    case Qt::Key_B: GoToBarB(); return true;
    case Qt::Key_T:
        if (!IsTriggerInRecord())
            return false;
        GoToBarT();
        return true;
    default: return false;
    }
}

// Digits are accepted even during a run, when they do nothing, so they don't travel on to another
// handler. Keys without a case go to the base class, which decides about the event itself.
void CWaveView::keyPressEvent(QKeyEvent* e)
{
    const bool idle = m_doc && !m_doc->m_bRunning.load();
    const int key = e->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        if (idle) {
            int bar = 0;
            GoToBarByKey(key - Qt::Key_0, bar);
            // Bar is still 0 if the search found nothing, so an unused digit moves the selection
            // to bar 0.
            m_barPanel.SelectBar(bar);
            m_barPanel.SetCurrentBar(bar);
            m_nSelectedBar = bar;
            InvalidateView();
        }
        e->accept();
        return;
    }
    switch (key) {
    case Qt::Key_Left: if (idle) StepLeft(); break;
    case Qt::Key_Right: if (idle) StepRight(); break;
    case Qt::Key_Up: StepSelectedRow(2); break;
    case Qt::Key_Down: StepSelectedRow(1); break;
    case Qt::Key_A: if (idle) GoToBarA(); break;
    case Qt::Key_B: if (idle) GoToBarB(); break;
    case Qt::Key_T:
        if (idle && IsTriggerInRecord())
            GoToBarT();
        break;
    case Qt::Key_E: ToggleZoomMode(); break;
    case Qt::Key_H: ToggleHandMode(); break;
    default:
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    e->accept();
}

// ---- tooltips and edges ----

bool CWaveView::GetChannelSpanAt(int i, int a, int& width, int& start, int& end) const
{
    width = 0;
    if (!m_doc)
        return false;
    int d = m_doc->HasUnknowSamples() ? m_doc->GetUnknowSize() : 0;
    // The span is measured from the later of the first known sample and bar 3, so earlier samples
    // don't count toward it.
    d = std::max(d, Trunc(m_doc->GetBars().GetBarPosition(3)));
    const int len = static_cast<int>(m_doc->GetRecordLength());
    start = d;
    end = len;
    const CViewItem* row = i >= 0 && i < m_doc->GetViewItemCount() ? m_doc->GetViewItem(i) : nullptr;
    if (!row || row->GetChannel() >= m_doc->GetChannelCount())
        return false;
    // True with a width of 0 means the row is valid but there is no span at this position; false
    // is kept for a row without usable data.
    if (a < d || a > len)
        return true;
    CChannelSpans spans(*m_doc, row->GetDataChannel());
    const int k = spans.IndexByPos(a);
    if (k < 0)
        return true;
    // A span that begins before the limit is cut there: with a span from 100 to 250 and d = 120,
    // start is 120 and width 130.
    start = std::max(static_cast<int>(spans.PosByIndex(k)), d);
    end = static_cast<int>(spans.SpanEnd(k));
    width = end - start;
    return true;
}

bool CWaveView::GetBusSpanAt(int i, int a, int& width, int& start, int& end) const
{
    width = 0;
    if (!m_doc)
        return false;
    const int d = m_doc->HasUnknowSamples() ? m_doc->GetUnknowSize() : 0;
    const int len = static_cast<int>(m_doc->GetRecordLength());
    start = d;
    end = len;
    const CViewItem* row = i >= 0 && i < m_doc->GetViewItemCount() ? m_doc->GetViewItem(i) : nullptr;
    const IWaveBusData* bus = row && m_sources.buses ? m_sources.buses->GetBusById(row->GetId()) : nullptr;
    if (!bus)
        return false;
    if (a < d || a > len)
        return true;
    const int k = BusValueAt(*bus, a);
    if (k < 0)
        return true;
    start = std::max(static_cast<int>(bus->GetValueStart(k)), d);
    // A value lasts until the next one starts; the last lasts to the end of the record.
    end = k + 1 < bus->GetValueCount() ? static_cast<int>(bus->GetValueStart(k + 1)) : len;
    width = end - start;
    return true;
}

// Starts at the current bar and searches the selected row's channel, so both must be set before
// the call. The limits D and E come from the record and the analysis range.
bool CWaveView::FindEdge(int& position, bool next) const
{
    if (!m_doc)
        return false;
    const int n = m_barPanel.GetCurrentBar();
    const int len = static_cast<int>(m_doc->GetRecordLength());
    const int unknown = m_doc->HasUnknowSamples() ? m_doc->GetUnknowSize() : 0;
    int D = unknown;
    int E = next ? len - 1 : len;
    if (m_doc->m_bAnalyticRange) {
        const int ds = Trunc(m_doc->GetBars().GetBarPosition(3)) - (next ? 0 : 1);
        D = std::max(D, ds);
        E = Trunc(m_doc->GetBars().GetBarPosition(4));
    }
    // A range bar that is itself being dragged is not held by its own position; its side of the
    // range opens to the known part of the record.
    if (n == 3)
        D = unknown;
    if (n == 4)
        E = next ? len - 1 : len;
    const CViewItem* row = m_doc->GetSelectedViewItem();
    if (!row || row->GetChannel() >= m_doc->GetChannelCount() || row->GetDataChannel() < 0 || n < 0 ||
        n >= m_doc->GetBars().GetBarCount())
        return false;
    const int p = Trunc(m_doc->GetBars().GetBarPosition(n));
    if (p < D || p > E)
        return false;
    CChannelSpans spans(*m_doc, row->GetDataChannel());
    const int k = spans.IndexByPos(p);
    const int count = spans.Count();
    // Index k is the span that covers the bar, and its start is the previous edge, the start of k
    // + 1 the next. With edges at 100 and 250 and the bar at 180, previous gives 100 and next 250.
    // Before the first edge k is -1, so next still finds index 0.
    if (next) {
        if (k >= count - 1)
            return false;
        position = static_cast<int>(spans.PosByIndex(k + 1));
        return true;
    }
    // A channel without transitions (or a bar before the first one) has no edge before it.
    if (k < 0 || k > count - 1)
        return false;
    position = static_cast<int>(spans.PosByIndex(k));
    return true;
}

bool CWaveView::FindPrevEdge(int& position) const
{
    return FindEdge(position, false);
}

bool CWaveView::FindNextEdge(int& position) const
{
    return FindEdge(position, true);
}

// Draws at the coordinates OnMouseMove stored for the snapped edge, in the row's own colour, or in
// white when no row is selected.
bool CWaveView::DrawEdgeMarker(plat::CPainter& dc)
{
    const CViewItem* row = m_doc ? m_doc->GetSelectedViewItem() : nullptr;
    dc.SetPen(plat::PenStyle::Solid, 4, row ? row->GetColor() : 0xFFFFFF);
    dc.MoveTo(m_nSnapHx, m_nSnapY1);
    dc.LineTo(m_nSnapHx, m_nSnapY2);
    return true;
}

bool CWaveView::GetSerialNumberText(int busId, int position, std::string& out) const
{
    const IWaveBusData* bus = m_sources.buses ? m_sources.buses->GetBusById(busId) : nullptr;
    if (!bus || !bus->IsProtocolBus() || bus->GetValueCount() == 0)
        return false;
    // A position before the first value counts as the first one.
    const int last = std::min(std::max(BusValueAt(*bus, position), 0), bus->GetValueCount() - 1);
    int first = -1;
    // Walks back to the nearest packet start, or to a value of kind 1, where counting begins;
    // without such a value there is no number.
    for (int k = last; k >= 0; --k) {
        if (bus->IsPacketStartKind(bus->GetKind(k)) || bus->GetKind(k) == 1) {
            first = k;
            break;
        }
    }
    if (first < 0)
        return false;
    // Counts data values up to the position. Kind 3 leaves the count alone, other kinds that carry
    // no data reset it. Start, data, data, kind 3, data gives 3; if the position is on the kind 3
    // value itself, no number is shown.
    int n = 0;
    bool lastIsData = false;
    for (int k = first; k <= last; ++k) {
        const bool data = bus->IsDataKind(bus->GetKind(k));
        if (data)
            ++n;
        else if (bus->GetKind(k) != 3)
            n = 0;
        lastIsData = data;
    }
    if (n <= 0 || !lastIsData)
        return false;
    out = "\nSerial Number:" + std::to_string(n);
    return true;
}

bool CWaveView::GetSequenceNumberText(int busId, int position, std::string& out) const
{
    const IWaveBusData* bus = m_sources.buses ? m_sources.buses->GetBusById(busId) : nullptr;
    if (!bus || bus->IsProtocolBus())
        return false;
    // Numbers count from 1, so value index 4 shows 5. For a bus without values r is 0 and n is 1,
    // which the check below turns into -1, and the function returns false.
    const int r = std::max(BusValueAt(*bus, position), 0);
    int n = r + 1;
    if (n > bus->GetValueCount())
        n = bus->GetValueCount() - 1;
    if (n <= 0)
        return false;
    out = "\nSequence Number:" + std::to_string(n);
    return true;
}

void CWaveView::UpdateTooltip(int i, int x, int y)
{
    m_bTipActive = false;
    if (!m_doc || i < 0 || i >= m_doc->GetViewItemCount())
        return;
    const int h = HiddenRowsBefore(i);
    const double p = PixelToPosition(x);
    int a = Trunc(p);
    if (a == 0)
        a = p > 0.00001 ? 0 : -1;
    const CViewItem* row = m_doc->GetViewItem(i);
    const int band = GetDsoAreaHeight() + kLabelStrip;
    const int top = m_doc->GetCurrentRow();
    const int len = static_cast<int>(m_doc->GetRecordLength());
    if (!m_doc->HasWaveData() || m_doc->m_bRunning.load() || a < 0 || a >= len || y <= band ||
        y >= (m_doc->GetViewItemCount() - top) * m_nRowHeight + band)
        return;
    m_bTipActive = true;
    const int rowTop = (i - top - h) * m_nRowHeight + band;
    const int rowBottom = rowTop + m_nRowHeight;
    const int mode = Profile("AreaDataMode", "IndexMode", 2);
    const double period = m_doc->ComputeSamplePeriod();
    const auto timeText = [&](double samples) {
        std::string value, unit;
        FormatSpanValue(samples, value, unit, period, mode);
        return value + unit;
    };
    const auto px = [this](double pos) { return Trunc(PositionToPixel(pos)); };
    // The tip is shown text: the row's name in the language's code page, as the tree shows it.
    const std::string name = row ? plat::AnsiForDisplay(row->GetName()) : std::string();
    std::string text;
    int left = 0, right = 0;
    int insert = -1;
    if (m_doc->GetInsertCount() > 0 && m_doc->FindInsertAt(static_cast<uint32_t>(a), insert)) {
        uint32_t start = 0, gap = 0;
        m_doc->GetInsertInfo(insert, start, gap);
        left = px(start);
        right = px(static_cast<double>(start) + gap);
        const bool lastRecord = insert == m_doc->GetInsertCount() - 1;
        text = "Display Bar\n[Time] = ";
        text += lastRecord ? std::string("null") : timeText(gap);
    } else if (row->IsBus()) {
        int width = 0, start = 0, end = 0;
        GetBusSpanAt(i, a, width, start, end);
        left = std::max(0, px(start));
        right = px(end);
        if (left > m_nClientWidth)
            left = 0;
        std::string value;
        if (const IWaveBusData* bus = m_sources.buses ? m_sources.buses->GetBusById(row->GetId()) : nullptr) {
            const int k = BusValueAt(*bus, a);
            if (k >= 0)
                value = MakeBusFieldText(*bus, k, bus->GetValue(k), bus->GetKind(k), m_nValueFormat,
                                         m_doc->GetChildChannelCount(row)).text;
        }
        text = name + " = " + value + "\n" + name + "[Time] = " + timeText(width);
        std::string extra;
        if (GetSerialNumberText(row->GetId(), a, extra) || GetSequenceNumberText(row->GetId(), a, extra))
            text += extra;
    } else {
        int width = 0, start = 0, end = 0;
        GetChannelSpanAt(i, a, width, start, end);
        left = px(start);
        right = px(end);
        if (left < 0 || left > m_nClientWidth)
            left = 0;
        bool high = false;
        CChannelSpans(*m_doc, row->GetDataChannel()).LevelAt(a, high);
        text = name + " = " + (high ? "1" : "0") + "\n" + name + "[Time] = " + timeText(width);
    }
    if (m_doc->HasUnknowSamples() && a < m_doc->GetUnknowSize()) {
        text = "Unknown";
        left = 0;
        right = px(m_doc->GetUnknowSize());
    }
    m_strTip = text;
    m_tipRect = QRect(QPoint(left, rowTop), QPoint(right, rowBottom));
    if (isVisible())
        QToolTip::showText(viewport()->mapToGlobal(QPoint(x, y)), QString::fromStdString(text), viewport(), m_tipRect);
}

// ---- Dp bar and followers ----

bool CWaveView::IsRangeBarItemEnabled() const
{
    return m_doc && m_doc->m_bAnalyticRange && !m_doc->m_bRunning.load() && !SearchWindowOpen();
}

void CWaveView::OnPlaceDpBar()
{
    if (!m_doc)
        return;
    // Uses the pixel of the last right click. The position must not lie before bar 3, past the
    // record or in the unknown part, and the analysis range must be on; otherwise nothing changes.
    const int p = Trunc(PixelToPosition(m_nContextX));
    if (p < 0 || m_doc->GetBars().GetBarPosition(3) > p || p > static_cast<int>(m_doc->GetRecordLength()) ||
        (m_doc->HasUnknowSamples() && p < m_doc->GetUnknowSize()) || !m_doc->m_bAnalyticRange)
        return;
    if (m_doc->HasWaveData()) {
        m_doc->GetBars().SetBarPosition(4, p);
        m_barPanel.SelectBar(1);
        m_barPanel.SetCurrentBar(1);
        PlaceBarLabels(-1);
        RedrawGrid();
        InvalidateView();
    }
    if (m_sources.main)
        m_sources.main->UpdateStatistics(m_doc);
    m_doc->UpdateAllViews(nullptr, HintBarsChanged);
}

void CWaveView::SyncContrastPartner()
{
    if (m_sources.main)
        m_sources.main->SyncContrastPartner(m_doc);
}

void CWaveView::SyncMemoryAnalyzer(int bar)
{
    if (bar < 0 || !m_doc || !m_sources.main || !m_sources.main->IsMemoryAnalyzerVisible())
        return;
    // The tracked bar may have been deleted meanwhile, so it is checked before it is compared with
    // the moved bar.
    m_sources.main->MemoryAnalyzerValidateTrackedBar();
    if (m_sources.main->MemoryAnalyzerIsTrackedBar(bar))
        m_sources.main->MemoryAnalyzerGoToPosition(m_doc->GetBars().GetBarPosition(bar));
}

}  // namespace velmora
