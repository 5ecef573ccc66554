/*
 * Shows the capture around a centre position in samples and turns scrolling, zooming, bar dragging
 * and printing into redraws. All x values follow from m_dCenter and m_dUnitTime, the time one
 * division stands for. Drawing has two layers: RedrawGrid paints rows, analog bands and
 * oscilloscope traces into m_grid, and OnDraw copies that to m_overlay and adds ruler, bars and
 * cursor for paintEvent. A change of data, scale or centre therefore needs RedrawGrid and a
 * repaint, while a moved bar or selection needs the repaint alone. Calls from worker threads are
 * handed to the UI thread through m_uiCalls.
 */
#include "wave_view.h"

#include "tree_form.h"

#include "analog_painter.h"
#include "device_identity.h"
#include "doc_host.h"
#include "platform/profile.h"
#include "row_painter.h"
#include "ui_thread_check.h"
#include "velmora_doc.h"
#include "platform/string_table.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace velmora {

namespace {
int ProfileInt(const char* section, const char* key, int def)
{
    return plat::CProfile::Default()->GetInt(section, key, def);
}
}  // namespace

namespace {
// The scroll request of a scroll bar action (Qt's slider actions in their order).
int ScrollCodeOf(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return kLineRight;
    case QAbstractSlider::SliderSingleStepSub: return kLineLeft;
    case QAbstractSlider::SliderPageStepAdd: return kPageRight;
    case QAbstractSlider::SliderPageStepSub: return kPageLeft;
    case QAbstractSlider::SliderToMinimum: return kScrollTop;
    case QAbstractSlider::SliderToMaximum: return kScrollBottom;
    case QAbstractSlider::SliderMove: return kThumbTrack;
    // Other actions become kEndScroll, which moves nothing: OnHScroll takes it as a step of 0 and
    // OnVScroll returns.
    default: return kEndScroll;
    }
}
}  // namespace

CWaveView::CWaveView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // Qt emits actionTriggered after moving the slider but before the value follows, so the
    // handlers can still put the slider where the view really went.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { OnHScrollAction(action); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { OnVScrollAction(action); });
    // A released thumb is the thumb-position request of the vertical bar.
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        if (!m_bSyncing)
            OnVScroll(kThumbPosition, verticalScrollBar()->sliderPosition());
        SyncScrollBars();
    });
    m_barPanel.AttachWindow(this);
    m_printRuler.SetHost(this);
    viewport()->setMouseTracking(true);
    viewport()->installEventFilter(this);
    installEventFilter(this);
    m_autoScroll.m_pOwner = this;
    // The worker's callback runs outside the UI thread and just sends the step across, because
    // AutoScrollStep moves the centre, the scroll bars and the bar labels.
    m_autoScrollWorker = std::make_unique<plat::CScrollWorker>(m_autoScroll, plat::ScrollEventTimings::waveStepMs,
                                                         [this](int direction) {
                                                             m_uiCalls.Send([this, direction] { AutoScrollStep(direction); });
                                                         });
}

CWaveView::~CWaveView()
{
    // A worker waiting in a call to this view is released first, then ended before its event goes.
    m_uiCalls.Cancel();
    m_autoScrollWorker->Stop();
    if (m_doc)
        m_doc->RemoveView(this);
}

void CWaveView::OnHScrollAction(int action)
{
    // Changes SyncScrollBars makes to the bars are no requests of the user.
    if (m_bSyncing)
        return;
    OnHScroll(ScrollCodeOf(action), horizontalScrollBar()->sliderPosition());
    // The bar shows where the centre is, whatever the action asked for.
    horizontalScrollBar()->setSliderPosition(m_hScroll.pos);
}

void CWaveView::OnVScrollAction(int action)
{
    if (m_bSyncing)
        return;
    QScrollBar* v = verticalScrollBar();
    const int code = ScrollCodeOf(action);
    // The rows follow the thumb when it is let go (or moved without a drag).
    if (code == kThumbTrack) {
        // While the thumb is held the slider is left where the mouse has it; the sliderReleased
        // handler does the scroll.
        if (v->isSliderDown())
            return;
        OnVScroll(kThumbPosition, v->sliderPosition());
    } else {
        // Jumps to the top or bottom become kEndScroll, which OnVScroll ignores, and the slider is
        // then put back to the accepted position.
        OnVScroll(code == kScrollTop || code == kScrollBottom ? kEndScroll : code);
    }
    v->setSliderPosition(m_vScroll.pos);
}

void CWaveView::OnUiThread(std::function<void()> fn)
{
    // On the UI thread the work is done before this returns; from another thread it is queued and
    // the caller goes on.
    if (!PostUnlessUiThread(m_uiCalls, fn))
        fn();
}

void CWaveView::SetDocument(CVelmoraDoc* doc, const WaveSources& sources)
{
    // The old document drops the view before the new one takes it. Either may be null. Scale,
    // centre and row height are not set here but in OnInitialUpdate.
    if (m_doc)
        m_doc->RemoveView(this);
    m_doc = doc;
    m_sources = sources;
    if (m_doc)
        m_doc->AddView(this);
    m_barPanel.SetDocument(doc);
}

int CWaveView::GetDsoAreaHeight() const
{
    // Collapsed channels take no room, so collapsing one moves all rows up. The result is part of
    // each row's y in GetRowRect.
    return m_sources.dso && m_sources.dso->HasVisibleChannel() ? m_sources.dso->GetExpandedHeight() : 0;
}

double CWaveView::GetSamplesPerTick() const
{
    const double period = m_doc ? m_doc->ComputeSamplePeriod() : 0;
    // After RecomputeUnitTime this equals the zoom scale; 0 stands for no document or no sample
    // period.
    return period > 0 ? m_dUnitTime / period : 0;
}

// Distance from the centre in divisions times the division width. With divisions of 10 pixels, 20
// samples per division and the centre 1000 at x = 400, position 1040 gives 400 + 10 x 2 = 420. The
// result is not limited to the window and can be negative; callers clamp or skip it.
double CWaveView::PositionToPixel(double p) const
{
    const double period = m_doc ? m_doc->ComputeSamplePeriod() : 0;
    if (m_dUnitTime <= 0)
        return GetCentreX();
    const double W = GetDivisionWidth();
    return p >= m_dCenter ? GetCentreX() + W * ((p - m_dCenter) * period / m_dUnitTime)
                          : GetCentreX() - W * ((m_dCenter - p) * period / m_dUnitTime);
}

double CWaveView::PixelToPosition(double x) const
{
    const double period = m_doc ? m_doc->ComputeSamplePeriod() : 0;
    const double W = GetDivisionWidth();
    // A view narrower than 50 pixels has no divisions: every x stands for the centre.
    if (W <= 0 || period <= 0)
        return m_dCenter;
    const double xc = GetCentreX();
    // The inverse of PositionToPixel: with 10 pixels and 20 samples per division and the centre
    // 1000 at x = 400, x = 420 gives 1040. The result can lie outside the record.
    return x >= xc ? m_dCenter + ((x - xc) / W * m_dUnitTime) / period
                   : m_dCenter - ((xc - x) / W * m_dUnitTime) / period;
}

int CWaveView::PositionToScrollUnits(double p) const
{
    const double period = m_doc ? m_doc->ComputeSamplePeriod() : 0;
    // A scroll unit is one whole division, cut down: position 1047 at 20 samples per division is
    // unit 52.
    return m_dUnitTime > 0 ? static_cast<int>(std::trunc(p * period / m_dUnitTime)) : 0;
}

// The place of a row depends on the shown rows from the top row down to it, hidden ones taking no
// space. With rows 3, 4 and 5, row 3 on top and row 4 hidden, row 5 gets k = 1 and stands one row
// height below row 3. A row above the top row or a hidden one gives false and an empty rectangle.
// A row below the window still gives true, so callers test the bottom themselves.
bool CWaveView::GetRowRect(int r, plat::PRect& rc) const
{
    if (!m_doc || r < 0 || r >= m_doc->GetViewItemCount())
        return false;
    const int top = m_doc->GetCurrentRow();
    const CViewItem* row = m_doc->GetViewItem(r);
    if (top < 0 || r < top || !row->IsShown()) {
        rc = plat::PRect{};
        return false;
    }
    int k = -1;
    for (int i = top; i <= r; ++i)
        k += m_doc->GetViewItem(i)->IsShown() ? 1 : 0;
    rc.top = GetDsoAreaHeight() + m_nRowHeight * k + kLabelStrip;
    rc.bottom = rc.top + m_nRowHeight;
    rc.left = 0;
    rc.right = m_nClientWidth;
    return true;
}

void CWaveView::RecomputeUnitTime()
{
    if (!m_doc)
        return;
    // A sample period of 5 at zoom scale 10 makes a division stand for 50, which is 10 samples.
    m_dUnitTime = m_doc->ComputeSamplePeriod() * m_doc->GetParam().GetZoomScale();
    // The document keeps the time per pixel for rulers, read-outs and exports.
    m_doc->SetSamplePeriod(m_dUnitTime);
}

void CWaveView::UpdateHorzScrollRange()
{
    if (PostUnlessUiThread(m_uiCalls, [this] { UpdateHorzScrollRange(); }))
        return;
    // The scale comes first, since the range is counted in divisions of it.
    RecomputeUnitTime();
    RefreshHorzScrollBar();
}

bool CWaveView::RefreshHorzScrollBar()
{
    if (!m_doc)
        return false;
    const double period = m_doc->ComputeSamplePeriod();
    m_hScroll.min = 0;
    // The range is the record in whole divisions plus 4: 2000 samples at 20 per division give 104.
    // Without a scale it is just the 4.
    m_hScroll.max = m_dUnitTime > 0 ? static_cast<int>(std::trunc(m_doc->GetRecordLength() * period / m_dUnitTime)) + 4 : 4;
    m_hScroll.page = kScrollPage;
    m_hScroll.pos = PositionToScrollUnits(m_dCenter);
    SyncScrollBars();
    CViewHint hint{0, m_dCenter};
    // This view's OnUpdate has no case for the centre hint, so sending it from here cannot start a
    // second round.
    m_doc->UpdateAllViews(nullptr, HintCentreMoved, &hint);
    return true;
}

// The common way to move the view: scroll bars, wheel, auto-scroll and found positions end here.
// The position is limited to 0 up to the record length, then scroll bars, labels, the other views,
// the contrast partner, the bitmap and the navigator follow.
bool CWaveView::SetCenterPosition(double p)
{
    if (!m_doc)
        return false;
    const double len = m_doc->GetRecordLength();
    if (p > len)
        p = len;
    if (p < 0)
        p = 0;
    m_dCenter = p;
    m_hScroll.pos = PositionToScrollUnits(m_dCenter);
    SyncScrollBars();
    // A bar being dragged keeps its x under the mouse; the others move with the centre. This
    // precedes RedrawGrid because the oscilloscope traces read the x of the Ds and Dp lines.
    PlaceBarLabels(m_autoScroll.m_nItem.load());
    CViewHint hint{0, m_dCenter};
    m_doc->UpdateAllViews(nullptr, HintCentreMoved, &hint);
    SyncContrastPartner();
    RedrawGrid();
    InvalidateView();
    NotifyNavigatorCentre();
    return true;
}

void CWaveView::ScrollToPosition(double p, int mode)
{
    if (PostUnlessUiThread(m_uiCalls, [this, p, mode] { ScrollToPosition(p, mode); }))
        return;
    if (!m_doc)
        return;
    const double len = m_doc->GetRecordLength();
    p = std::max(0.0, std::min(p, len));
    // The centre moves if the profile switch is on, as it is by default, or if the low 16 bits of
    // mode are 2; otherwise the view stays where it is. Unlike SetCenterPosition, this method
    // leaves the grid bitmap and the other views as they are.
    if (ProfileInt("Setting", "TBarMiddle", 1) != 0 || static_cast<int16_t>(mode) == 2)
        m_dCenter = p;
    m_hScroll.pos = PositionToScrollUnits(m_dCenter);
    SyncScrollBars();
    m_autoScroll.m_nItem = -1;
    PlaceBarLabels(-1);
    InvalidateView();
}

void CWaveView::ScrollByDivisions(int n)
{
    // No bar counts as dragged any more, so SetCenterPosition places all labels again.
    m_autoScroll.m_nItem = -1;
    const double period = m_doc ? m_doc->ComputeSamplePeriod() : 0;
    if (period > 0)
        SetCenterPosition(m_dCenter + n * m_dUnitTime / period);
}

void CWaveView::OnHScroll(int code, int trackPos)
{
    // The view does not scroll while a capture runs.
    if (!m_doc || m_doc->m_bRunning.load())
        return;
    int step = 0;
    switch (code) {
    case kLineLeft: step = -1; break;
    case kLineRight: step = 1; break;
    case kPageLeft: step = -kPageDivisions; break;
    case kPageRight: step = kPageDivisions; break;
    // The thumb gives a distance in divisions, so the centre keeps its place inside a division:
    // from centre 1047 at 20 samples per division (unit 52) a thumb at 60 is a step of 8 and leads
    // to 1207.
    case kThumbTrack: step = trackPos - m_hScroll.pos; break;
    default: break;
    }
    const double period = m_doc->ComputeSamplePeriod();
    if (period > 0)
        SetCenterPosition(m_dCenter + step * m_dUnitTime / period);
}

int CWaveView::GetOscRowCount() const
{
    return m_sources.dso && m_sources.dso->HasVisibleChannel() ? m_sources.dso->GetVisibleChannelCount() : 0;
}

int CWaveView::GetCollapsedOscRowCount() const
{
    int collapsed = 0;
    // The count in the loop condition also covers a view without an oscilloscope, whose pointer is
    // then not touched.
    for (int i = 0; GetOscRowCount() > 0 && i < IWaveDsoHost::kChannels; ++i)
        collapsed += m_sources.dso->IsChannelExpanded(i) ? 0 : 1;
    return collapsed;
}

int CWaveView::GetRowsFit() const
{
    // Whole rows below the label strip, as if there were no oscilloscope band.
    return m_nRowHeight > 0 ? std::max(0, (m_nClientHeight - kLabelStrip) / m_nRowHeight) : 0;
}

// Without an oscilloscope a page is the number of whole rows that fit. With one it is counted in
// scroll steps of average height, the summed channel heights (and the rows, if they all fit)
// divided by the number of channels. This call can also change the display: when everything fits
// it opens the channels again and tells the other views.
int CWaveView::GetVertPageSize(int scrollMax)
{
    const int area = m_nClientHeight - kLabelStrip;
    const int osc = GetOscRowCount();
    if (osc <= 0 || !m_doc)
        return m_nRowHeight > 0 ? std::max(0, area / m_nRowHeight) : 0;
    const int shown = m_doc->GetShownItemCount();
    const bool allFit = shown > 0 && shown <= GetRowsFit();
    int height = 0;
    for (int i = 0; i < IWaveDsoHost::kChannels; ++i)
        if (m_sources.dso->IsChannelShown(i))
            height += m_sources.dso->GetChannelHeight(i);
    if (allFit)
        height += shown * m_nRowHeight;
    const int average = height / osc;
    if (average <= 0)
        return 0;
    int page = area / average;
    if (height > area) {
        // A partly visible step does not count. Two channels of 200 in an area of 350 average 200:
        // one step with 150 left over, so the page becomes 0.
        if (area % average != 0)
            page = std::max(0, page - 1);
    } else if (allFit) {
        // Everything fits: every oscilloscope row comes back into the band.
        page = scrollMax + 1;
        for (int i = 0; i < IWaveDsoHost::kChannels; ++i)
            m_sources.dso->SetChannelExpanded(i, true);
        m_doc->UpdateAllViews(nullptr, HintDisplayChanged);
    }
    return page;
}

bool CWaveView::UpdateVertScrollRange()
{
    if (!m_doc)
        return false;
    const int shown = m_doc->GetShownItemCount();
    const int osc = GetOscRowCount();
    const int collapsed = GetCollapsedOscRowCount();
    const int fit = GetRowsFit();
    int max = 0;
    // Three cases share the bar. If all rows fit, or if no row is on top, it scrolls the
    // oscilloscope channels alone. Otherwise channels and rows form one range, channels first:
    // four shown channels and 30 rows give a maximum of 33, and with all four collapsed and shown
    // row 5 on top the position is 9.
    if (osc > 0 && shown > 0 && shown <= fit) {
        max = osc;
        m_nVertPos = collapsed;
    } else if (m_doc->GetCurrentShownRow() < 0 && osc > 0) {
        max = osc - 1;
        m_nVertPos = collapsed;
    } else {
        max = shown + osc - 1;
        m_nVertPos = std::max(0, m_doc->GetCurrentShownRow()) + collapsed;
    }
    m_vScroll = WaveScrollInfo{0, max, GetVertPageSize(max), m_nVertPos};
    SyncScrollBars();
    return true;
}

void CWaveView::OnVScroll(int code, int thumbPos, bool fromControl)
{
    if (!m_doc || m_doc->m_bRunning.load())
        return;
    const int osc = GetOscRowCount();
    const int shown = m_doc->GetShownItemCount();
    const int fit = GetRowsFit();
    // The same two cases as in UpdateVertScrollRange, where the channels scroll and the rows stay;
    // OnDsoVScroll then does the whole job.
    if (osc > 0 && shown > 0 && shown <= fit) {
        OnDsoVScroll(code, thumbPos, 2);
        return;
    }
    if (osc > 0 && m_doc->GetCurrentShownRow() < 0) {
        OnDsoVScroll(code, thumbPos, 0);
        return;
    }
    int pos = m_nVertPos;
    switch (code) {
    case kLineUp: pos -= 1; break;
    case kLineDown: pos += 1; break;
    case kPageUp: pos -= fit; break;
    case kPageDown: pos += fit; break;
    case kThumbPosition: pos = thumbPos; break;
    default: return;
    }
    // What the tree is told: its own line steps, else the position counted without the scope rows.
    int forwardCode = code;
    int forwardPos = thumbPos;
    const auto withoutScope = [osc](int p) { return osc > 0 ? std::max(0, p - osc) : p; };
    // Line steps go to the tree as line steps. A page step or a thumb move goes as an absolute
    // position without the channels: a thumb at 9 with four channels is row 5 to the tree.
    if (code == kLineUp || code == kLineDown) {
        if (osc > 0 && pos <= osc)
            forwardCode = kLineUp, forwardPos = 0;
    } else {
        forwardCode = kThumbPosition;
        forwardPos = code == kPageDown && osc > 0 && pos + osc + fit > m_vScroll.max ? pos : withoutScope(pos);
    }
    // The last page stays full: 30 rows without an oscilloscope and room for 10 stop at 20. When
    // everything fits the limit is 0 or less, which the next step turns into 0.
    pos = std::min(pos, shown + osc - fit);
    if (pos < 0)
        pos = 0;
    m_nVertPos = pos;
    ApplyVertScrollPos();
    // A scroll that is marked as coming from the control is not sent on to the tree, so the two do
    // not keep answering each other.
    if (!fromControl)
        ForwardVertScroll(forwardCode, forwardPos);
}

void CWaveView::ForwardVertScroll(int code, int pos)
{
    if (!m_doc)
        return;
    for (CDocView* view : m_doc->GetViews())
        if (auto* form = dynamic_cast<CTreeForm*>(view))
            form->Tree()->OnVScroll(code, pos);
}

// m_nVertPos is the position asked for and m_vScroll.pos the one in force; a difference between
// them is the scroll still to be done. Equal values mean there is nothing to do.
bool CWaveView::ApplyVertScrollPos()
{
    if (!m_doc || m_nVertPos == m_vScroll.pos)
        return false;
    // The old position is kept before it is overwritten, because the top row moves by the
    // difference.
    const int old = m_vScroll.pos;
    m_vScroll.pos = m_nVertPos;
    SyncScrollBars();
    const int osc = GetOscRowCount();
    if (osc > 0)
        ApplyDsoScroll(0);
    if (osc <= 0) {
        const int top = m_doc->GetCurrentRow();
        if (top < 0)
            m_doc->SetCurrentRow(m_doc->GetFirstShownRow());
        else
            m_doc->SetCurrentRow(top + m_doc->CountRowsToShownStep(m_nVertPos - old));
    } else if (m_nVertPos > osc) {
        // From position 0 the first steps only close the channels: with four channels, going from
        // 0 to 6 moves the rows by 6 - 4 = 2. From any other position the full difference is used.
        m_doc->SetCurrentRow(m_doc->GetCurrentRow() + m_doc->CountRowsToShownStep(m_nVertPos - (old == 0 ? osc : old)));
    } else {
        // As long as the position lies within the channels, the rows start at the first shown one.
        m_doc->SetCurrentRow(m_doc->GetFirstShownRow());
    }
    m_doc->UpdateAllViews(nullptr, HintTopRowChanged);
    return true;
}

bool CWaveView::ApplyDsoScroll(int variant)
{
    if (GetOscRowCount() <= 0)
        return false;
    const int total = variant == 2 ? GetOscRowCount() - 1 : m_doc->GetShownItemCount();
    if (m_vScroll.max + 1 > total) {
        // Scrolling down takes the shown channels out of the band one by one.
        int q = m_vScroll.pos;
        // q is the number of channels scrolled out, raised by one for each channel not shown so
        // that it stays comparable with the index. With all four shown, position 0 opens all,
        // position 1 closes channel 0 and leaves 1 to 3 open, and position 4 closes all.
        for (int i = 0; i < IWaveDsoHost::kChannels; ++i) {
            if (!m_sources.dso->IsChannelShown(i)) {
                ++q;
                continue;
            }
            m_sources.dso->SetChannelExpanded(i, q == 0 || (q <= 4 && i >= q));
        }
    }
    return false;
}

void CWaveView::OnDsoVScroll(int code, int thumbPos, int variant)
{
    const int count = GetOscRowCount();
    if (count <= 0)
        return;
    int height = 0;
    for (int i = 0; i < IWaveDsoHost::kChannels; ++i)
        if (m_sources.dso->IsChannelShown(i))
            height += m_sources.dso->GetChannelHeight(i);
    // Variant 2 is the case where all rows fit; the rows before the top one then count in the
    // average height.
    if (variant == 2)
        height += std::max(0, m_doc->GetCurrentShownRow()) * m_nRowHeight;
    const int average = height / count;
    const int area = m_nClientHeight - kLabelStrip;
    int page = average > 0 ? area / average : 0;
    if (average > 0 && area % average != 0)
        page -= 1;
    if (variant == 2)
        page = std::max(0, page);
    const int collapsed = GetCollapsedOscRowCount();
    int p = m_vScroll.pos;
    switch (code) {
    case kLineUp: p -= 1; break;
    case kLineDown: p += 1; break;
    case kPageUp: p -= page; break;
    case kPageDown: p += page; break;
    case kThumbPosition:
        p = thumbPos;
        if (thumbPos + collapsed == m_vScroll.pos && thumbPos > 0)
            p = thumbPos + collapsed;
        break;
    default:
        return;
    }
    // Scrolling stops where the last page is full; a page larger than the number of channels leads
    // to 0.
    p = std::min(p, count - page);
    if (p < 0)
        p = 0;
    if (p == m_vScroll.pos)
        return;
    // Both positions are set together, since ApplyVertScrollPos would take a difference for a
    // scroll still to be done.
    m_nVertPos = p;
    m_vScroll.pos = p;
    SyncScrollBars();
    ApplyDsoScroll(variant);
    m_doc->UpdateAllViews(nullptr, HintTopRowChanged);
}

void CWaveView::KeepTopRowOnResize(int newHeight)
{
    // The first size of a new view leaves the top row as the document has it (a reopened
    // project shows the rows it was saved with).
    if (!m_doc || m_nClientHeight <= 0 || newHeight == m_nClientHeight || m_doc->GetCurrentRow() < 0)
        return;
    // A new height puts the first shown row back on top. The test needs the old height, so OnSize
    // calls this before it stores the new one; a change of width alone leaves the rows in place.
    m_doc->SetCurrentRow(m_doc->GetFirstShownRow());
    m_nVertPos = 0;
}

bool CWaveView::OnMouseWheel(int delta)
{
    if (!m_doc || m_doc->m_bRunning.load())
        return false;
    const int k = ProfileInt("setting", "scroll", 1) != 0 ? -1 : 1;
    // The wheel lets go of the selected and of the dragged bar, so all labels follow the new
    // centre.
    m_barPanel.SetCurrentBar(-1);
    m_barPanel.SelectBar(-1);
    m_autoScroll.m_nItem = -1;
    const double period = m_doc->ComputeSamplePeriod();
    if (period > 0)
        SetCenterPosition(m_dCenter + (delta * k / 12) * (m_dUnitTime / period));
    SyncPacketList(m_dCenter);
    return true;
}

bool CWaveView::StepSelectedRow(int type)
{
    if (!m_doc || m_doc->GetShownItemCount() == 0 || m_doc->GetSelectedRow() < 0)
        return false;
    const int sel = m_doc->GetSelectedRow();
    int row = sel;
    if (type == 1) {
        row = m_doc->GetNextShownRow(sel);
        plat::PRect rc;
        // The next row lies (partly) below the window: one line down brings it in.
        if (!GetRowRect(row, rc) || rc.bottom >= m_nClientHeight - 7)
            OnVScroll(kLineDown);
    } else {
        row = m_doc->GetPrevShownRow(sel);
        // A row before the top row is not visible; one line up brings it in.
        if (row < m_doc->GetCurrentRow())
            OnVScroll(kLineUp);
    }
    // The selection has not changed, so no hint goes out, yet the step counts as done.
    if (row == sel)
        return true;
    m_doc->SetSelectedRow(row);
    m_doc->UpdateAllViews(nullptr, HintSelectionChanged);
    return true;
}

double CWaveView::GetStackingDelaySamples() const
{
    if (!m_doc || !m_sources.dso)
        return 0;
    return CAnalogPainter::StackingDelaySamples(m_sources.dso->GetStackingDelayPs(), m_doc->GetSamplingFrequency());
}

int CWaveView::ExtraTicksForWidth(int width)
{
    // Fifty ticks of width / 50 pixels leave width % 50 pixels over, and the result is how many
    // more ticks fit there. A width of 870 has ticks of 17 pixels and 20 pixels left, so 1 more;
    // 130 has ticks of 2 and 30 left, so 15 more. Small widths return early, which also avoids
    // dividing by 0.
    return width < 100 ? 0 : (width % 50) / (width / 50);
}

int CWaveView::GetExtraTicks() const
{
    return ExtraTicksForWidth(m_nClientWidth);
}

// Copies the view's own scroll state to the Qt bars. Qt's maximum is the last position the slider
// can take, so the page is subtracted: a maximum of 29 with a page of 10 ends at 20. m_bSyncing
// tells the handlers that the change comes from here.
void CWaveView::SyncScrollBars()
{
    CheckUiThread("CWaveView scroll bars");
    m_bSyncing = true;
    QScrollBar* h = horizontalScrollBar();
    h->setRange(m_hScroll.min, std::max(m_hScroll.min, m_hScroll.max - m_hScroll.page + 1));
    h->setPageStep(m_hScroll.page);
    h->setValue(m_hScroll.pos);
    QScrollBar* v = verticalScrollBar();
    v->setRange(m_vScroll.min, std::max(m_vScroll.min, m_vScroll.max - m_vScroll.page + 1));
    v->setPageStep(std::max(1, m_vScroll.page));
    v->setValue(m_vScroll.pos);
    m_bSyncing = false;
}

bool CWaveView::PlaceBarLabels(int except)
{
    if (!m_doc)
        return false;
    for (int i = 0; i < m_doc->GetBars().GetBarCount(); ++i) {
        if (i == except)
            continue;
        int x = static_cast<int>(std::lround(PositionToPixel(m_doc->GetBars().GetBarPosition(i))));
        // Bars outside the window wait at its left or right edge. An except of -1 skips none.
        x = std::clamp(x, 0, m_nClientWidth);
        m_barPanel.SetBarX(i, x);
    }
    return true;
}

void CWaveView::PlaceAllBarLabels()
{
    if (PostUnlessUiThread(m_uiCalls, [this] { PlaceAllBarLabels(); }))
        return;
    RecomputeUnitTime();
    if (!m_doc)
        return;
    // These x values are cut, not rounded, and not limited to the window; RefreshBarsAndRanges
    // runs PlaceBarLabels afterwards to bring them to the edges.
    for (int i = 0; i < m_doc->GetBars().GetBarCount(); ++i)
        m_barPanel.SetBarX(i, static_cast<int>(PositionToPixel(m_doc->GetBars().GetBarPosition(i))));
}

void CWaveView::ShowFoundPosition(int position, int bar)
{
    if (!m_doc || bar < 0 || bar >= m_doc->GetBars().GetBarCount())
        return;
    // The bar is moved before the centre, so the labels and redraws that follow already use its
    // new position.
    m_doc->GetBars().PlaceBar(bar, position);
    SetCenterPosition(position);
    PlaceBarLabels(-1);
    InvalidateView();
    TellBarPlaced();
}

void CWaveView::RefreshBarsAndRanges()
{
    PlaceAllBarLabels();
    PlaceBarLabels(-1);
    RefreshHorzScrollBar();
    NotifyNavigatorCentre();
}

void CWaveView::SetDraggedBar(int bar)
{
    m_autoScroll.m_nItem = bar;
}

// Starts the auto-scroll when a dragged bar leaves the window and stops it when it is back inside.
// Bar, position and direction are stored before the event is set, because the worker's step reads
// them.
bool CWaveView::SetAutoScroll(int bar, int x)
{
    m_autoScroll.m_nPosition = x;
    m_autoScroll.m_nItem = bar;
    const int direction = x > m_nClientWidth ? plat::CScrollEvent::kForward
                          : x < 0                ? plat::CScrollEvent::kBackward
                                                 : plat::CScrollEvent::kNone;
    m_autoScroll.m_nDirection = direction;
    if (direction == plat::CScrollEvent::kNone)
        m_autoScroll.Reset();
    else
        m_autoScroll.Set();
    return true;
}

void CWaveView::AutoScrollStep(int direction)
{
    // The view scrolls first and the bar is then placed under the same pixel, so it travels along
    // with the scrolling. In the other order it would lag one division behind.
    OnHScroll(direction == plat::CScrollEvent::kBackward ? kLineLeft : kLineRight);
    const int bar = m_autoScroll.m_nItem.load();
    if (bar >= 0)
        MoveBarToPixel(bar, m_autoScroll.m_nPosition.load());
}

bool CWaveView::MoveBarToPixel(int bar, int x)
{
    if (!m_doc)
        return false;
    x = std::clamp(x, 0, m_nClientWidth);
    m_barPanel.SetBarX(bar, x);
    // A bar stands on the sample under the pixel: one whole position that every window (the
    // listing's rows, the read-outs, the exports) reads alike.
    if (bar > 0)
        m_doc->GetBars().PlaceBar(bar, PixelToPosition(x));
    PlaceBarLabels(-1);
    InvalidateView();
    TellBarPlaced();
    return true;
}

// Callers have made sure there is a document; it is not tested here.
void CWaveView::TellBarPlaced()
{
    m_doc->UpdateAllViews(this, HintBarsChanged);
    NotifyNavigatorRedraw();
    if (m_sources.main)
        m_sources.main->NotifyBarsMoved(m_doc);
}

void CWaveView::OnSize(int width, int height)
{
    // This must come before the new height is stored, as it compares the two. A size change during
    // printing leaves the top row alone.
    if (!m_doc || !m_doc->m_bPrinting.load())
        KeepTopRowOnResize(height);
    m_nClientWidth = width;
    m_nClientHeight = height;
    m_barPanel.SetDocument(m_doc);
    m_barPanel.SetRulerWidth(width);
    m_barPanel.SetRulerHeight(kLabelStrip);
    m_printRuler.FitToWidth(width);
    m_printRuler.SetHeight(kLabelStrip);
    // The bitmaps get the new size before the grid is drawn, and the scroll ranges come last
    // because they depend on the stored height.
    EnsureImages();
    RedrawGrid();
    PlaceBarLabels(-1);
    UpdateVertScrollRange();
    RefreshHorzScrollBar();
}

void CWaveView::EnsureImages()
{
    // A side is at least 1 pixel, so a painter can open the image even while the view has no size.
    // New bitmaps are blank, so a RedrawGrid has to follow a change of size.
    const int w = std::max(1, m_nClientWidth), h = std::max(1, m_nClientHeight);
    if (m_grid.width() != w || m_grid.height() != h) {
        m_grid = QImage(w, h, QImage::Format_RGB32);
        m_grid.fill(QColor(0xC1, 0xC1, 0xC1));
        m_overlay = m_grid.copy();
    }
}

void CWaveView::OnInitialUpdate()
{
    if (!m_doc)
        return;
    plat::CProfile& profile = *plat::CProfile::Default();
    profile.WriteString(kCurrentVersionSection, "CurrentModel", CurrentIdentity().GetDisplayModelName());
    profile.WriteString(kCurrentVersionSection, "CurrentVersion", kCurrentVersionText);
    // The row height is rounded up to an even number: 19 becomes 20 and 20 stays.
    m_nRowHeight = (m_doc->GetRowHeight() + 1) / 2 * 2;
    // The view starts at one sample per division, centred on bar 0. Both values are needed before
    // the bars get their x below; the zoom scale comes in with the next RecomputeUnitTime.
    m_dUnitTime = m_doc->ComputeSamplePeriod();
    m_doc->SetSamplePeriod(m_dUnitTime);
    m_dCenter = m_doc->GetBars().GetBarPosition(0);
    m_barPanel.SetDocument(m_doc);
    m_barPanel.Clear();
    m_barPanel.Rebuild();
    m_barPanel.AttachWindow(this);
    for (int i = 0; i < 3; ++i)
        m_barPanel.SetBarX(i, static_cast<int>(PositionToPixel(m_doc->GetBars().GetBarPosition(i))));
    m_nValueFormat = m_doc->m_nValueFormat;
    m_doc->UpdateAllViews(nullptr, HintBarsChanged);
}

void CWaveView::ResetBarLabels()
{
    OnUiThread([this] {
        m_barPanel.Clear();
        m_barPanel.Rebuild();
        m_barPanel.AttachWindow(this);
        // Rebuilt lines take the length of the rows last drawn on the screen.
        for (int i = 0; i < m_barPanel.GetLineCount(); ++i)
            m_barPanel.SetLineLength(i, m_nRowsHeight);
    });
}

void CWaveView::RedrawAfterData()
{
    // Drawn on the UI thread; the capture thread waits on the display event, not on this call.
    OnUiThread([this] {
        // The oscilloscope traces end at the Ds and Dp lines: their x must stand for this
        // capture's bars before the bitmap is drawn (a capture rebuilds the bar lines at 0).
        PlaceBarLabels(-1);
        RedrawGrid();
        // Placed once more because the redraw can change the scale and, with an analytic range,
        // move the Ds and Dp bars.
        PlaceBarLabels(-1);
        // The event is set after the bitmap is finished, so the thread waiting for it does not go
        // on before the drawing is done.
        if (m_doc)
            m_doc->SetViewEvent(CDisplayEvents::kWaveDisplay, true);
        InvalidateView();
        NotifyNavigatorColors();
    });
}

void CWaveView::InvalidateView()
{
    OnUiThread([this] {
        CheckUiThread("CWaveView repaint");
        viewport()->update();
    });
}

void CWaveView::RelayoutRows()
{
    m_barPanel.SetDocument(m_doc);
    // The height is read again before the redraw, since GetRowRect and the number of rows that fit
    // depend on it.
    if (m_doc)
        m_nRowHeight = (m_doc->GetRowHeight() + 1) / 2 * 2;
    RedrawGrid();
    UpdateVertScrollRange();
    InvalidateView();
    NotifyNavigatorColors();
}

void CWaveView::OnUpdate(CDocView* sender, int hint, const CViewHint* detail)
{
    // The caller's hint object may be gone by the time a queued call runs, so the call carries a
    // copy of it.
    std::optional<CViewHint> copy;
    if (detail)
        copy = *detail;
    if (PostUnlessUiThread(m_uiCalls, [this, sender, hint, copy] { OnUpdate(sender, hint, copy ? &*copy : nullptr); }))
        return;
    switch (hint) {
    case HintRowsChanged: case HintBusCollapsed: case HintBusExpanded: case HintRowHidden:
    case HintRowsReshown: case HintTopRowChanged: case HintRowHeightChanged:
        RelayoutRows();
        break;
    case HintSelectionChanged:
        InvalidateView();
        break;
    case HintZoomChanged:
        // The new scale comes first; grid, scroll range and labels are all computed from it.
        RecomputeUnitTime();
        RedrawGrid();
        InvalidateView();
        RefreshHorzScrollBar();
        PlaceBarLabels(-1);
        NotifyNavigatorLayout();
        break;
    case HintDisplayChanged:
        RedrawGrid();
        InvalidateView();
        NotifyNavigatorColors();
        break;
    case HintBarsChanged:
        PlaceBarLabels(-1);
        InvalidateView();
        // An open data contrast and the header module read the bars again.
        if (m_sources.main) {
            m_sources.main->ResetContrast(true);
            m_sources.main->RefreshHeaderModule(false);
        }
        break;
    default:
        break;
    }
}

double CWaveView::GetStartPosition() const
{
    const double period = m_doc ? m_doc->ComputeSamplePeriod() : 0;
    // The sample at the left edge: centre 1000, centre tick 25 and 20 samples per division give
    // 500. Near the start of the record it is negative.
    return period > 0 ? m_dCenter - GetCentreTick() * m_dUnitTime / period : 0;
}

double CWaveView::PixelsPerSample() const
{
    const double period = m_doc ? m_doc->ComputeSamplePeriod() : 0;
    double pps = m_dUnitTime > 0 ? GetDivisionWidth() * period / m_dUnitTime : 0;
    // A printed page spreads the same divisions over the print width. Divisions of 10 pixels with
    // 20 samples give 0.5 pixels per sample; on a print width of 2500 with 50 divisions it is 2.5.
    if (m_doc && m_doc->m_bPrinting.load() && GetDivisionWidth() > 0)
        pps *= static_cast<double>(m_nPrintWidth) / GetDivisionCount() / GetDivisionWidth();
    return pps;
}

WavePaintParams CWaveView::MakePaintParams() const
{
    WavePaintParams p;
    p.divisionCount = GetDivisionCount();
    p.divisionWidth = GetDivisionWidth();
    p.centreTick = GetCentreTick();
    p.samplesPerDivision = GetSamplesPerTick();
    p.clientWidth = m_nClientWidth;
    p.printWidth = m_nPrintWidth;
    p.areaWidth = p.divisionCount * p.divisionWidth;
    p.rowHeight = m_nRowHeight;
    p.valueFormat = m_nValueFormat;
    p.waveformMode = m_nWaveformMode;
    p.indexModeShow = ProfileInt("AreaDataMode", "IndexModeShow", 0) != 0 || m_bIndexModeShow;
    p.indexMode = ProfileInt("AreaDataMode", "IndexMode", 2);
    // Index mode 4 holds only while the time display is switched on, by the profile or by the
    // view; otherwise it is drawn as mode 3.
    if (p.indexMode == 4 && !p.indexModeShow)
        p.indexMode = 3;
    if (m_doc) {
        p.samplePeriod = m_doc->ComputeSamplePeriod();
        p.printing = m_doc->m_bPrinting.load();
        p.analyticRange = m_doc->m_bAnalyticRange;
        p.rangeMode = p.analyticRange || m_doc->GetParam().GetStackedUnits().GetStackMode() == 2;
        p.ds = m_doc->GetBars().GetBarPosition(3);
        p.dp = m_doc->GetBars().GetBarPosition(4);
        p.hasUnknown = m_doc->HasUnknowSamples();
        p.unknownSize = m_doc->GetUnknowSize();
        p.fontSize = m_doc->GetFontSize();
        p.useFontSize = m_doc->IsUseFontSize();
    }
    // On the screen the painters may run kExtraDivisions past the visible divisions, on paper no
    // further than the print width.
    p.budget = p.printing ? m_nPrintWidth : (p.divisionCount + kExtraDivisions) * p.divisionWidth;
    p.colours = LoadWaveColours(p.printing);
    return p;
}

bool CWaveView::RedrawGrid()
{
    EnsureImages();
    plat::CPainter dc(m_grid);
    return RedrawGrid(dc);
}

bool CWaveView::RedrawGrid(plat::CPainter& dc)
{
    return RedrawGridFrom(dc, false);
}

bool CWaveView::RedrawGridForPrint(plat::CPainter& dc)
{
    return RedrawGridFrom(dc, true);
}

// Draws all that depends on data and scale, in layers: frame colour, row backgrounds, grid lines,
// rows, analog bands, display bars, oscilloscope. The page and the screen differ in the start
// sample and in that the page leaves the screen's row height and bar lengths untouched. During
// decoding nothing is drawn and false is returned.
bool CWaveView::RedrawGridFrom(plat::CPainter& dc, bool forPrint)
{
    if (!m_doc || m_doc->m_bDecoding.load())
        return false;
    if (m_doc->m_bAnalyticRange) {
        CBarList& bars = m_doc->GetBars();
        const auto lock = bars.Lock();
        const double ds = std::trunc(bars.GetBarPosition(3)), dp = std::trunc(bars.GetBarPosition(4));
        // Ds and Dp are put in order under the bars' lock. Both tests use the values read before:
        // with Ds 800, Dp 300 and 1000 samples, Dp goes to 1000 and Ds to 0, so the whole record
        // is the range.
        if (dp < ds || dp < m_doc->GetUnknowSize())
            bars.SetBarPosition(4, m_doc->GetRecordLength());
        if (ds > dp)
            bars.SetBarPosition(3, 0);
    }
    RecomputeUnitTime();
    const WavePaintParams p = MakePaintParams();
    const double start = forPrint ? GetPrintRowStart() : GetStartPosition();
    dc.FillRect(plat::PRect{0, 0, dc.Width(), dc.Height()}, p.colours.frame);
    const int top = m_doc->GetCurrentRow();
    const int fit = m_nRowHeight > 0 ? (m_nClientHeight - kLabelStrip) / m_nRowHeight : 0;
    std::vector<int> drawn;
    if (top >= 0) {
        int pos = std::max(0, m_doc->GetCurrentShownRow());
        // One row more than fits is drawn, so a partly visible last row is not left blank. Hidden
        // rows do not count.
        const int limit = fit + pos + 1;
        for (int r = top; pos < limit && r < m_doc->GetViewItemCount(); ++r) {
            plat::PRect rc;
            if (GetRowRect(r, rc)) {
                dc.FillRect(rc, p.colours.background);
                drawn.push_back(r);
                ++pos;
            }
        }
    }
    const int rowsHeight = static_cast<int>(drawn.size()) * m_nRowHeight;
    if (!forPrint)
        m_nRowsHeight = rowsHeight;
    if (ProfileInt("WaveGridline", "grid", 0) != 0)
        m_barPanel.DrawGrid(dc, rowsHeight + kLabelStrip);
    for (int r : drawn) {
        plat::PRect rc;
        GetRowRect(r, rc);
        DrawRow(dc, rc, *m_doc->GetViewItem(r), p, start);
    }
    DrawAnalogBusRows(dc, p, start);
    CRowPainter rows(*m_doc, m_sources, p);
    rows.DrawDisplayBars(dc, 0, rowsHeight + kLabelStrip, m_dCenter);
    CAnalogPainter analog(*m_doc, m_sources, p);
    CAnalogPainter::DsoMapping dso;
    dso.L = start;
    dso.P = PixelsPerSample();
    dso.triggerPos = m_doc->GetBars().GetBarPosition(0);
    dso.delaySamples = GetStackingDelaySamples();
    // The traces use the x of the Ds and Dp lines as they stand now, so the labels must be placed
    // before this redraw.
    dso.dsLineX = m_barPanel.GetLineX(3);
    dso.dpLineX = m_barPanel.GetLineX(4);
    analog.DrawDsoChannels(dc, kLabelStrip, dso);
    if (!forPrint)
        for (int i = 0; i < m_barPanel.GetLineCount(); ++i)
            m_barPanel.SetLineLength(i, m_nRowsHeight);
    return true;
}

void CWaveView::DrawRow(plat::CPainter& dc, const plat::PRect& rc, CViewItem& row, const WavePaintParams& p,
                        double start)
{
    if (!m_doc->HasWaveData())
        return;
    CRowPainter painter(*m_doc, m_sources, p);
    const double L = start, P = PixelsPerSample();
    if (row.IsBus()) {
        // A bus without a provider, without member channels or with nothing to decode keeps its
        // empty background.
        const IWaveBusData* bus = m_sources.buses ? m_sources.buses->GetBusById(row.GetId()) : nullptr;
        if (bus && bus->GetChannelCount() > 0 && bus->IsValid())
            painter.PaintBusRow(dc, rc, row, L, P);
    } else if (row.GetChannel() < m_doc->GetChannelCount()) {
        // The outside trigger module's input channel is drawn only on models with option 25.
        if (m_doc->GetParam().IsTriggerModuleActive() && row.GetDataChannel() == m_doc->GetTriggerModuleInChannel()) {
            const IDocumentHost* host = GetDocumentHost();
            if (!host || host->GetModelOptions().GetOption(25) == 0)
                return;
        }
        painter.PaintChannelRow(dc, rc, row, L, P);
        // While a data contrast runs, the channel's differing stretches are marked over its line.
        const IWaveContrast* contrast = m_sources.contrast;
        if (m_sources.main && contrast && m_doc->IsContrastShown() && contrast->HasBothDocuments())
            if (const std::vector<uint32_t>* diffs = contrast->GetDifferences(row.GetDataChannel());
                diffs && !diffs->empty())
                painter.PaintContrastDifferences(dc, rc, *diffs, L, P);
    }
}

// Draws the analog band of a bus once, over its member rows. The band belongs to the first member
// row, and the list of finished buses keeps later members from drawing it again.
void CWaveView::DrawAnalogBusRows(plat::CPainter& dc, const WavePaintParams& p, double start)
{
    const int top = m_doc->GetCurrentRow();
    if (top < 0 || m_nRowHeight <= 0)
        return;
    CAnalogPainter analog(*m_doc, m_sources, p);
    const int fit = (m_nClientHeight - kLabelStrip - GetDsoAreaHeight()) / m_nRowHeight + 1;
    std::vector<int> done;
    int taken = 0;
    for (int r = top; r < m_doc->GetViewItemCount() && taken < fit; ++r) {
        plat::PRect rc;
        if (!GetRowRect(r, rc))
            continue;
        ++taken;
        CViewItem* row = m_doc->GetViewItem(r);
        if (row->GetBusId() == -1 || row->IsBus())
            continue;
        CViewItem* busRow = m_doc->GetParentItem(row);
        if (!busRow || !(busRow->m_bMixedAnalog || busRow->m_bSingleAnalog))
            continue;
        if (std::find(done.begin(), done.end(), row->GetBusId()) != done.end())
            continue;
        int bandTop = rc.top;
        if (r == top) {
            // If the top row lies inside a bus, the band begins above the window. When the top row
            // is the third member, k is 3 and the band starts two row heights higher; when k
            // exceeds the rows of a band, all of it has scrolled out.
            int k = 1;
            for (int j = r - 1; j >= 0 && !m_doc->GetViewItem(j)->IsBus(); --j)
                ++k;
            done.push_back(row->GetBusId());
            if (k > CAnalogPainter::kBandRows)
                continue;
            bandTop = rc.top - (k - 1) * m_nRowHeight;
        } else {
            done.push_back(row->GetBusId());
        }
        const plat::PRect band{0, bandTop, m_nClientWidth, bandTop + CAnalogPainter::kBandRows * m_nRowHeight};
        analog.DrawBusAnalogBand(dc, band, *busRow, start, PixelsPerSample());
    }
}

void CWaveView::DrawCursorLine(plat::CPainter& dc, plat::COLORREF colour)
{
    const int sel = m_doc->GetSelectedRow(), top = m_doc->GetCurrentRow();
    if (sel < 0 || top < 0 || sel < top)
        return;
    // The line runs just under the selected row: with two shown rows between the top row and it, y
    // is three row heights below the strip and the oscilloscope band, plus 1. A selection above
    // the top row has no line.
    int n = 0;
    for (int i = top; i < sel; ++i)
        n += m_doc->GetViewItem(i) && m_doc->GetViewItem(i)->IsShown() ? 1 : 0;
    const int y = GetDsoAreaHeight() + m_nRowHeight * (n + 1) + kLabelStrip + 1;
    dc.SetPen(plat::PenStyle::Dot, 0, colour);
    dc.MoveTo(0, y);
    dc.LineTo(m_nClientWidth, y);
}

void CWaveView::OnDraw()
{
    EnsureImages();
    // Each repaint starts from a fresh copy, so bars, cursor and zoom box can move without the
    // rows being drawn again.
    m_overlay = m_grid.copy();
    if (!m_doc)
        return;
    const CParamClass& prm = m_doc->GetParam();
    m_barPanel.SetShowTriggerBar(CBarList::IsTriggerBarVisible(prm, static_cast<int32_t>(m_doc->GetMemoryDepth())) &&
                                 m_doc->m_bTriggered.load());
    plat::CPainter dc(m_overlay);
    const WaveColours colours = LoadWaveColours(m_doc->m_bPrinting.load());
    m_barPanel.DrawRuler(dc);
    m_barPanel.DrawBars(dc);
    dc.SetBkColor(colours.background);
    DrawCursorLine(dc, colours.cursor);
    if (m_bSnapHighlight)
        DrawEdgeMarker(dc);
    if (m_bCaptured && m_drag.IsDragging())
        DrawZoomBox(dc);
}

QImage CWaveView::Render()
{
    RedrawGrid();
    OnDraw();
    return m_overlay;
}

double CWaveView::GetPrintPageStart()
{
    RecomputeUnitTime();
    // Pages count from 1: page 3 with 50 divisions of 20 samples starts at 2000.
    return (m_nPrintPage - 1) * GetDivisionCount() * GetSamplesPerTick();
}

int CWaveView::GetPrintPageCount()
{
    RecomputeUnitTime();
    if (!m_doc)
        return 0;
    // The span is the record or, with an analytic range, the distance between Ds and Dp in either
    // order. 2500 samples on pages of 1000 need 3 pages. Without a scale the answer is 1.
    double span = m_doc->GetRecordLength();
    if (m_doc->m_bAnalyticRange)
        span = std::fabs(std::trunc(m_doc->GetBars().GetBarPosition(4)) - std::trunc(m_doc->GetBars().GetBarPosition(3)));
    const double page = GetDivisionCount() * GetSamplesPerTick();
    return page > 0 ? static_cast<int>(span / page) + 1 : 1;
}

namespace {

// The bars of a printed page are drawn up to the print width, whatever the view's own width.
class CPrintBarHost : public IWaveRulerHost {
public:
    // Passes everything but the width on to the view. It holds a reference, so it must not outlive
    // the view; DrawPrintedBarsBy keeps it on the stack.
    CPrintBarHost(const IWaveRulerHost& view, int width) : m_view(view), m_width(width) {}
    const CVelmoraDoc* GetRulerDocument() const override { return m_view.GetRulerDocument(); }
    double GetCenterPosition() const override { return m_view.GetCenterPosition(); }
    double GetSamplesPerTick() const override { return m_view.GetSamplesPerTick(); }
    int GetClientWidth() const override { return m_width; }
    int GetDsoAreaHeight() const override { return m_view.GetDsoAreaHeight(); }

private:
    const IWaveRulerHost& m_view;
    int m_width;
};

}  // namespace

double CWaveView::GetPrintRowStart() const
{
    if (!m_doc)
        return 0;
    const double s = GetSamplesPerTick();
    double start = (m_nPrintPage - 1) * GetDivisionCount() * s;
    if (m_doc->m_bAnalyticRange)
        start += m_doc->GetBars().GetBarPosition(3);
    // The first page keeps a centre that lies within its centre division.
    const int c = GetCentreTick();
    // With centre tick 25 and 20 samples per division this applies to a centre from 500 to 520. A
    // centre of 510 moves the start from 0 to 10, and GetPrintRulerCentre then gives 510 again.
    if (m_nPrintPage == 1 && c * s <= m_dCenter && m_dCenter <= (c + 1) * s)
        start += m_dCenter - 25 * s;
    return start;
}

double CWaveView::GetPrintRulerCentre() const
{
    return GetPrintRowStart() + GetCentreTick() * GetSamplesPerTick();
}

void CWaveView::PrintPage(plat::CPainter& dc)
{
    RedrawGridForPrint(dc);
    // The ruler is centred from the same start sample as the rows, so its marks stand over the
    // right samples. Ruler and bars are drawn after the rows, which fill the whole area.
    m_printRuler.SetCentrePosition(GetPrintRulerCentre());
    m_printRuler.Draw(dc);
    DrawPrintedBars(dc);
}

void CWaveView::PrintCurrentScreen(plat::CPainter& dc)
{
    // The screen redraw draws the oscilloscope band with the rows.
    RedrawGrid(dc);
    // The screen's own centre is used here, and the bars are placed around it instead of from a
    // page start.
    m_printRuler.SetCentrePosition(m_dCenter);
    m_printRuler.Draw(dc);
    DrawPrintedBarsCentred(dc);
}

double CWaveView::PositionToPrintX(double v) const
{
    const int N = GetDivisionCount();
    const double s = GetSamplesPerTick();
    if (!m_doc || N <= 0 || s <= 0)
        return -1.0;
    double A = (m_nPrintPage - 1) * N * s;
    if (m_doc->m_bAnalyticRange)
        A += m_doc->GetBars().GetBarPosition(3);
    if (v < A)
        return -1.0;
    // On page 2 with 50 divisions of 20 samples the page starts at 1000; position 1500 is 25
    // divisions in and, at 50 pixels each on a print width of 2500, lands at 1250. Positions
    // before the page give -1, which DrawPrintedBarsBy skips.
    return (v - A) / s * (m_nPrintWidth / N);
}

double CWaveView::PositionToPrintXCentred(double v) const
{
    const int N = GetDivisionCount();
    const double s = GetSamplesPerTick();
    if (N <= 0 || s <= 0)
        return -1.0;
    const int k = m_nPrintWidth / N;
    // The centre position stands at the centre tick, at 1250 for tick 25 and divisions of 50
    // pixels. Positions far to the left come out negative and are skipped by the caller.
    return k * GetCentreTick() + (v - m_dCenter) / s * k;
}

void CWaveView::DrawPrintedBars(plat::CPainter& dc)
{
    DrawPrintedBarsBy(dc, false);
}

void CWaveView::DrawPrintedBarsCentred(plat::CPainter& dc)
{
    DrawPrintedBarsBy(dc, true);
}

void CWaveView::DrawPrintedBarsBy(plat::CPainter& dc, bool centred)
{
    if (!m_doc)
        return;
    const CPrintBarHost host(*this, m_nPrintWidth);
    const CBarList& bars = m_doc->GetBars();
    for (int i = 0; i < bars.GetBarCount(); ++i) {
        // Labels and lines are made anew for the page, so the x values of the bars on the screen
        // stay as they are.
        CBarLabel label;
        CBarLine line;
        label.host = &host;
        line.host = &host;
        label.index = line.index = i;
        label.SetColors(bars.GetBarColor(i));
        label.text = plat::AnsiForDisplay(bars.GetBarName(i));
        line.color = bars.GetBarColor(i);
        line.length = m_nRowsHeight;
        const double pos = bars.GetBarPosition(i);
        const int x = static_cast<int>(centred ? PositionToPrintXCentred(pos) : PositionToPrintX(pos));
        label.x = line.x = x;
        if (x >= 0 && x <= m_nPrintWidth) {
            label.Draw(dc);
            line.Draw(dc, GetDsoAreaHeight());
        }
    }
}

void CWaveView::ToggleAnalogDisplay(int style)
{
    if (!m_doc)
        return;
    CViewItem* row = m_doc->GetSelectedViewItem();
    // A member channel stands for its bus, since the analog flags belong to the bus row.
    if (row && !row->IsBus())
        row = m_doc->GetParentItem(row);
    if (!row || !row->IsBus())
        return;
    // Style 0 switches the single display, any other the mixed one. Switching one on switches the
    // other off; switching it off leaves the bus without an analog band.
    if (style == 0) {
        row->m_bSingleAnalog = row->m_bSingleAnalog ? 0 : 1;
        if (row->m_bSingleAnalog)
            row->m_bMixedAnalog = 0;
    } else {
        row->m_bMixedAnalog = row->m_bMixedAnalog ? 0 : 1;
        if (row->m_bMixedAnalog)
            row->m_bSingleAnalog = 0;
    }
    RedrawGrid();
    InvalidateView();
}

void CWaveView::paintEvent(QPaintEvent*)
{
    if (m_bFirstPaint) {
        // The flag is cleared first, so a repaint caused by opening the navigator does not open it
        // again.
        m_bFirstPaint = false;
        OpenNavigator();
    }
    OnDraw();
    QPainter p(viewport());
    p.drawImage(0, 0, m_overlay);
}

void CWaveView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The viewport's size is used, which leaves out the scroll bars.
    OnSize(viewport()->width(), viewport()->height());
}

void CWaveView::wheelEvent(QWheelEvent* e)
{
    if (!OnMouseWheel(e->angleDelta().y()))
        e->ignore();
    else
        e->accept();
}

void CWaveView::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
        // Letting go of an arrow key stops an auto-scroll that is still stepping.
        m_autoScroll.Reset();
        InvalidateView();
    }
    QAbstractScrollArea::keyReleaseEvent(e);
}

}  // namespace velmora

namespace velmora {

void CWaveView::FillDsoMenu(QMenu& menu) const
{
    QAction* settings = menu.addAction(QStringLiteral("DSO-stacked Settings..."));
    // The command id travels in the action, and ShowDsoMenu hands it to the command handler.
    settings->setData(kDsoSettingsCommand);
    settings->setEnabled(!m_doc || !m_doc->m_bRunning.load());
}

void CWaveView::ShowDsoMenu(const QPoint& client)
{
    QMenu menu(this);
    FillDsoMenu(menu);
    // exec blocks until the menu closes and returns null when nothing was chosen.
    if (QAction* chosen = menu.exec(viewport()->mapToGlobal(client)); chosen && m_commandHandler)
        m_commandHandler(chosen->data().toUInt());
}

void CWaveView::mouseReleaseEvent(QMouseEvent* e)
{
    const int y = e->position().toPoint().y();
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(e->position().toPoint().x(), y);
    const int band = GetDsoAreaHeight();
    // Below the oscilloscope band a right click opens the rows menu, provided a row is selected.
    // Inside the band it opens the oscilloscope menu, and on the label strip neither.
    if (e->button() == Qt::RightButton && y > band + kLabelStrip) {
        if (m_doc && m_doc->GetSelectedViewItem())
            ShowRowsContextMenu(e->position().toPoint());
    } else if (e->button() == Qt::RightButton && band > 0 && y > kLabelStrip && y < kLabelStrip + band) {
        ShowDsoMenu(e->position().toPoint());
    }
    QAbstractScrollArea::mouseReleaseEvent(e);
}

}  // namespace velmora
