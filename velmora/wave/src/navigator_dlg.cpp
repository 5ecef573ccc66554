/*
 * Draws a strip with the whole record squeezed into its width and turns mouse input on it into new
 * positions for the waveform view. A paint runs Render, which has PaintStrip work out the span box
 * from the view and the zoom and then lay lanes, blanked ends, name tags and the box over one
 * another. A click or a drag does not call the view: it stores a sample position, which Render
 * hands over after painting. The free functions at the top hold the box, label and colour
 * arithmetic without touching the widget. Both lane painters walk sample positions from left to
 * right and pass fractions of a pixel on through CNavCarry.
 */
#include "navigator_dlg.h"

#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "velmora_doc.h"
#include "view_hints.h"
#include "view_item.h"
#include "wave_sources.h"
#include "wave_view.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace velmora {

// With a record of 10000 samples, a view 1000 wide, zoom 30 and a client of 500, the fraction is
// 30000 / 150000 = 0.2 and the box 100 pixels wide; centre 5000 maps to pixel 250 and gives 200
// ... 300.
NavSpan NavSpanFromView(double centre, double recordLength, int viewWidth, double zoomScale, int clientRight,
                        double& fraction)
{
    fraction = 1;
    if (recordLength <= 0)
        return {0, clientRight};
    const double xc = static_cast<int>(centre) / recordLength * clientRight;
    fraction = viewWidth * zoomScale / (15.0 * recordLength);
    if (fraction > 1) {
        fraction = 1;
        return {0, clientRight};
    }
    const int b = static_cast<int>(clientRight * fraction);
    NavSpan box;
    box.left = static_cast<int>(xc - b / 2);
    // A box that would stick out is shifted, not cut: in the example above, centre 9900 gives 445
    // ... 545, which becomes 399 ... 499.
    if (box.left < 0) {
        box.left = 0;
        box.right = std::min(box.left + b, clientRight);
    } else {
        box.right = box.left + b;
        if (box.right > clientRight) {
            box.right = clientRight - 1;
            box.left = box.right - b;
        }
    }
    // A deep zoom on a long record truncates the width to 0; the box keeps one pixel so that it
    // can still be seen.
    if (clientRight * fraction < 1)
        box.right = box.left + 1;
    return box;
}

// Uses the visible fraction that NavSpanFromView last gave. With a client of 500, visible 0.2 and
// centre 0.5 the box becomes 200 ... 300; a centre of 0 or less, or of 1 or more, puts it flush
// against that end.
bool NavSpanFromFraction(NavSpan& box, double visible, double centreFraction, int clientRight)
{
    if (box.left == 0 && box.right == clientRight)
        return false;
    const int b = std::max(1, static_cast<int>(clientRight * visible));
    if (centreFraction <= 0) {
        box = {0, b};
    } else if (centreFraction >= 1) {
        box = {clientRight - b, clientRight};
    } else {
        const int previous = box.Width();
        int left = std::max(0, static_cast<int>(clientRight * centreFraction) - b / 2);
        int right = left + b;
        if (right > clientRight) {
            right = clientRight - 1;
            left = right - previous;
        }
        box = {left, right};
    }
    return true;
}

// A click puts the box's left edge at x, or its right edge where the box would not fit; a drag
// keeps the grabbed point under the mouse. The width stays the same. With width 100, client 500
// and record 10000, a click at 300 gives 300 ... 400 and position 7000, and a click at 450 gives
// 350 ... 450 and position 8000.
int NavJump(NavSpan& box, int x, bool dragging, int dragOffset, int clientRight, double recordLength)
{
    const int w = box.Width();
    int left = dragging ? x - dragOffset : x;
    int right;
    if (left + w <= clientRight) {
        left = std::max(left, 0);
        right = left + w;
    } else if (dragging) {
        right = clientRight - 1;
        left = right - w;
    } else {
        right = x;
        left = x - w;
        if (left < 0) {
            left = 0;
            right = w;
        }
    }
    box = {left, right};
    // Guards the division below against a strip without width.
    if (clientRight <= 0)
        return 0;
    return static_cast<int>(recordLength * (left + w / 2.0) / clientRight);
}

plat::COLORREF NavTagTextColour(plat::COLORREF c)
{
    // The packed colour is compared as one number, so its highest colour byte nearly always
    // decides. 0x646464 lies just under the lower limit and gives 0x9B9B9B; 0x808080 falls between
    // the limits and gives black.
    if (c < 6579301u || c > 11184809u)
        return 16777215u - c;
    return 0;
}

std::string NavPinLabel(int channel)
{
    if (channel < 0 || channel > 31)
        return {};
    // Eight pins to a letter: channel 13 gives 'A' + 1 and 13 % 8, so "B5".
    return std::string(1, static_cast<char>('A' + channel / 8)) + std::to_string(channel % 8);
}

std::string NavChooserText(const CVelmoraDoc& doc, const CViewItem& row)
{
    std::string text = plat::AnsiForDisplay(row.GetName());
    // Returns before the indent as well, so a hidden bus member is listed without blanks in front.
    if (row.IsBus() || !row.IsShown())
        return text;
    const std::string pin = NavPinLabel(row.GetChannel());
    if (!pin.empty())
        text += "[" + pin + "]";
    if (doc.GetParentItem(&row))
        text = "    " + text;
    return text;
}

bool NavChooserCheckCount(const std::vector<bool>& checks)
{
    int n = 0;
    // Stops at the first tick over the limit; no tick at all fails in the last line.
    for (bool c : checks)
        if (c && ++n > kNavigatorMaxRows)
            return false;
    return n > 0;
}

namespace {

// Holds the document's views-busy flag while a paint reads its lists: the capture
// thread waits on it before decoding a new capture.
class CViewsBusyGuard {
public:
    explicit CViewsBusyGuard(CVelmoraDoc* doc) : m_doc(doc)
    {
        if (m_doc)
            m_doc->m_bViewsBusy = true;
    }
    // Clears the flag instead of restoring its earlier value, so two guards on one document must
    // not overlap: the first to end would clear it for both.
    ~CViewsBusyGuard()
    {
        if (m_doc)
            m_doc->m_bViewsBusy = false;
    }
    // A copy's destructor would clear the flag while the first guard is still in use.
    CViewsBusyGuard(const CViewsBusyGuard&) = delete;
    CViewsBusyGuard& operator=(const CViewsBusyGuard&) = delete;

private:
    CVelmoraDoc* m_doc;
};

void VLine(plat::CPainter& dc, int x, int y0, int y1, plat::COLORREF c)
{
    dc.FillRect({x, y0, x + 1, y1}, c);
}

void HLine(plat::CPainter& dc, int x0, int x1, int y, plat::COLORREF c)
{
    dc.FillRect({x0, y, x1, y + 1}, c);
}

// The narrow pieces of a lane: w of 1 or 2 pixels as vertical lines, then the carry line.
void NarrowLines(plat::CPainter& dc, int& x, int w, bool extra, int top, int bottom, plat::COLORREF c)
{
    // x is the caller's running position: each line moves it on by one pixel, so the next stretch
    // starts right after the last line.
    for (int i = 0; i < w; ++i)
        VLine(dc, x++, top + 1, bottom - 1, c);
    if (extra)
        VLine(dc, x++, top + 1, bottom - 1, c);
}

}  // namespace

CNavigatorDlg::CNavigatorDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName("Navigator");
    // Without tracking, Qt reports moves only while a button is held, and the cursor could not
    // change over the box.
    setMouseTracking(true);
    // Qt then skips erasing the background; this holds because paintEvent covers the whole client
    // with the rendered image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(60);
    m_busUnline = static_cast<plat::COLORREF>(
        plat::CProfile::Default()->GetInt("CustomColor", "Busunline", static_cast<int>(plat::Rgb(51, 51, 51))));
}

bool CNavigatorDlg::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    // A change of document drops the view, a drag and an unsent jump, since they belong to the old
    // record. SetWaveView therefore has to come after this call. Setting the same document again
    // keeps all three.
    if (doc != m_doc) {
        m_doc = doc;
        m_view = nullptr;
        m_bDragging = false;
        m_bJumpPending = false;
    }
    return true;
}

void CNavigatorDlg::ForgetDocument(CVelmoraDoc* doc)
{
    // Null forgets whatever document is set; another document than the current one leaves the
    // strip as it is.
    if (doc && doc != m_doc)
        return;
    m_doc = nullptr;
    m_view = nullptr;
    m_buses = nullptr;
    m_bDragging = false;
    m_bJumpPending = false;
    Repaint();
}

void CNavigatorDlg::SetViewInfo(int viewWidth, plat::COLORREF unknownLine, plat::COLORREF background)
{
    m_nViewWidth = viewWidth;
    m_unknownLine = unknownLine;
    m_background = background;
}

void CNavigatorDlg::Reset()
{
    // Does nothing while the data is not ready, so it has to be called again later. After a
    // Suspend this is the one place that lets messages through again.
    if (!m_bInitialised && DocReady()) {
        m_bInitialised = true;
        m_bIgnore = false;
    }
}

void CNavigatorDlg::Suspend()
{
    m_bIgnore = true;
    m_bInitialised = false;
}

bool CNavigatorDlg::DocReady() const
{
    return m_doc && m_doc->HasWaveData() && m_doc->m_bDataReady.load();
}

double CNavigatorDlg::RecordLength() const
{
    return m_doc ? static_cast<double>(m_doc->GetRecordLength()) : 0.0;
}

void CNavigatorDlg::Repaint()
{
    // update() only queues a paint, so several calls may end in one paint while the counter counts
    // each of them.
    ++m_nRepaints;
    update();
}

bool CNavigatorDlg::OnNavigatorMessage(int code)
{
    if (m_bIgnore || !m_doc || m_doc->m_bDecoding.load())
        return false;
    // kNavReset and unknown codes change nothing yet still count as handled.
    switch (code) {
    case kNavLayout:
        UpdateBoxFromView(width());
        Repaint();
        break;
    case kNavCentre:
        // Needs SetCentreFraction beforehand, and m_dVisible from the last UpdateBoxFromView. A
        // box that spans the client cannot move, so no repaint is asked for.
        if (NavSpanFromFraction(m_box, m_dVisible, m_dCentreFraction, width()))
            Repaint();
        break;
    case kNavRedraw:
    case kNavColours:
    case kNavFocus:
        Repaint();
        break;
    default:
        break;
    }
    return true;
}

void CNavigatorDlg::UpdateBoxFromView(int clientRight)
{
    double centre = 0;
    const CWaveView* view = m_doc ? dynamic_cast<CWaveView*>(m_doc->GetWaveView()) : nullptr;
    // The document's own view comes first; the stored one stands in only if it shows this
    // document. With neither, the centre stays 0 and the box sits at the left end.
    if (!view && m_view && m_doc && m_view->GetDocument() == m_doc)
        view = m_view;
    if (view)
        centre = view->GetCenterPosition();
    const double zoom = m_doc ? m_doc->GetParam().GetZoomScale() : 1.0;
    m_box = NavSpanFromView(centre, RecordLength(), m_nViewWidth, zoom, clientRight, m_dVisible);
}

QImage CNavigatorDlg::Render()
{
    // At least one pixel each way, since a QImage of size zero is null and cannot be painted on.
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    PaintStrip(image);
    // Sent after PaintStrip has returned, when its busy flag is down and its bar lock released, so
    // the view's handler does not run under either. The flag is cleared before the call so that a
    // paint caused by the jump does not send it again. Without a view the jump is dropped.
    if (m_bJumpPending) {
        m_bJumpPending = false;
        if (m_view)
            m_view->OnNavigatorJump(m_nJumpPosition);
    }
    return image;
}

void CNavigatorDlg::PaintStrip(QImage& image)
{
    const plat::PRect client{0, 0, image.width(), image.height()};
    m_nClientRight = client.right;
    if (client.Width() == 0)
        return;
    const plat::PRect plot{client.left, client.top + kNavigatorBand, client.right, client.bottom};
    m_nBoxTop = plot.top + 2;
    m_nBoxBottom = plot.bottom - 2;
    // Replaces what a drag or a centre message left in m_box: the strip shows where the view is,
    // not where the mouse put the box.
    UpdateBoxFromView(client.right);

    CViewsBusyGuard busy(m_doc);
    plat::CPainter dc(image);
    dc.FillRect(client, m_background);
    if (!m_doc)
        return;
    const double R = RecordLength();
    // From here on the order of drawing matters: lanes cover the whole width, the blanking then
    // hides what lies outside Ds ... Dp, and band, bars and box go on top.
    if (m_doc->HasWaveData() && m_doc->m_bDataReady.load() && R > 0)
        DrawLanes(dc, plot);
    if (R > 0) {
        // The inner block gives the lock back before DrawBars takes it for itself.
        auto lock = m_doc->LockBars();
        const CBarList& bars = m_doc->GetBars();
        // Bars 3 and 4 are read below, so at least five must exist. With 500 pixels, 10000 samples
        // and bar 3 at 1000, the left fill ends at pixel 49.
        if (bars.GetBarCount() > 4) {
            const int xDs = static_cast<int>(plot.Width() * bars.GetBar(3)->GetPosition() / R);
            const int xDp = static_cast<int>(plot.Width() * bars.GetBar(4)->GetPosition() / R);
            dc.FillRect({plot.left, plot.top, xDs - 1, plot.bottom}, m_background);
            dc.FillRect({xDp + 1, plot.top, plot.right, plot.bottom}, m_background);
        }
    }
    dc.FillRect({0, 0, plot.right, plot.top}, kNavigatorBandColour);
    if (R > 0)
        DrawBars(dc, plot);
    // The span box: a one-pixel outline, not filled.
    const plat::COLORREF c = kNavigatorBoxColour;
    // Keeps the outline's right edge from landing left of its left edge when the box is empty.
    const int l = m_box.left, r = std::max(m_box.right, m_box.left + 1);
    HLine(dc, l, r, m_nBoxTop, c);
    HLine(dc, l, r, m_nBoxBottom - 1, c);
    VLine(dc, l, m_nBoxTop, m_nBoxBottom, c);
    VLine(dc, r - 1, m_nBoxTop, m_nBoxBottom, c);
}

// The caller must have checked that the record length is above 0, for positions are divided by it.
void CNavigatorDlg::DrawBars(plat::CPainter& dc, const plat::PRect& plot)
{
    const double R = RecordLength();
    auto lock = m_doc->LockBars();
    const CBarList& bars = m_doc->GetBars();
    dc.SetFont("swiss", 76);
    dc.SetBkMode(plat::BkMode::Transparent);
    for (int i = 0; i < bars.GetBarCount(); ++i) {
        if (i == 0 && !m_bShowTriggerBar)
            continue;
        const CBarItem* bar = bars.GetBar(i);
        if (!bar)
            continue;
        const plat::COLORREF colour = bar->GetColor();
        const int x = static_cast<int>(plot.Width() * bar->GetPosition() / R);
        VLine(dc, plot.left + x, plot.top, plot.bottom, colour);
        const std::string ansi = bar->GetName();
        const std::string name = plat::AnsiForDisplay(ansi);
        // Six pixels for each byte of the stored name, not of the converted text, plus six of
        // margin: "Ds" gives 18, so the tag reaches 9 pixels to either side of the bar.
        const int w = 6 * static_cast<int>(ansi.size()) + 6;
        const plat::PRect tag{x - w / 2, plot.top - kNavigatorBand, x + w / 2, plot.top};
        dc.FillRect(tag, colour);
        dc.SetTextColor(NavTagTextColour(colour));
        const int textHeight = dc.GetTextMetrics().height;
        dc.DrawText(name, {tag.left, tag.top + (tag.Height() - textHeight) / 2, tag.right, tag.bottom},
                    plat::kDtCenter);
    }
}

void CNavigatorDlg::DrawLanes(plat::CPainter& dc, const plat::PRect& plot)
{
    const int rows = m_doc->GetViewItemCount();
    int count = 0;
    for (int i = 0; i < rows; ++i)
        if (m_doc->GetViewItem(i)->IsInNavigator())
            ++count;
    // With no row chosen, the first four are marked in the document itself, so a paint can change
    // the selection that later paints and the chooser find.
    if (count == 0) {
        for (int i = 0; i < rows && i < kNavigatorMaxRows; ++i)
            m_doc->GetViewItem(i)->SetInNavigator(1);
        count = std::min(rows, kNavigatorMaxRows);
    }
    if (count == 0)
        return;
    // The 4 is the margin of two pixels above and below the lanes. The height is split into whole
    // pixels and a fraction, which is carried from lane to lane.
    const double h = (plot.Height() - 4) / static_cast<double>(count);
    const int step = static_cast<int>(h);
    double carry = 0;
    int top = plot.top + 2;
    for (int i = 0; i < rows; ++i) {
        CViewItem* row = m_doc->GetViewItem(i);
        if (!row->IsInNavigator())
            continue;
        carry += h - step;
        int bottom = top + step;
        if (carry >= 1) {
            carry -= 1;
            ++bottom;
        }
        if (row->IsBus())
            DrawBusLane(dc, *row, top, bottom, plot.right);
        else
            DrawChannelLane(dc, *row, top, bottom, plot.right);
        top += step;
    }
}

void CNavigatorDlg::DrawBusLane(plat::CPainter& dc, const CViewItem& row, int top, int bottom, int right)
{
    // Without a provider, or with a bus not decoded validly, the lane stays empty.
    const IWaveBusData* bus = m_buses ? m_buses->GetBusById(row.GetId()) : nullptr;
    if (!bus || !bus->IsValid())
        return;
    const double R = RecordLength();
    const double lw = right;
    const double ds = m_doc->GetBarPos(3);
    int x = static_cast<int>(lw * ds / R);
    const bool unknown = m_doc->HasUnknowSamples();
    const int unknownSize = m_doc->GetUnknowSize();
    int u = 0;
    if (unknown) {
        u = static_cast<int>(unknownSize - ds);
        if (u < 0 || u > unknownSize)
            u = 0;
    }
    auto unknownStretch = [&](double k) {
        const int w = static_cast<int>(lw * k / R);
        HLine(dc, x, x + w, bottom - 5, m_unknownLine);
        x += w;
    };
    const plat::COLORREF pen = row.GetColor();
    const bool ownColours = bus->IsProtocolBus();
    // Draws a value as a six-cornered cell with slanted ends. Kind 1 takes the configured colour
    // ahead of a protocol bus's own colours; other buses are filled with the row's colour. The
    // corners at x + 1 and x + w - 1 need a width of 3 or more to stay apart.
    auto cell = [&](int w, int i) {
        plat::COLORREF fill = bus->GetKind(i) == 1 ? m_busUnline : ownColours ? bus->GetValueColor(i) : pen;
        dc.SetPen(plat::PenStyle::Solid, 1, pen);
        dc.SetBrush(fill);
        dc.Polygon({{x, top + 5}, {x + 1, top + 1}, {x + w - 1, top + 1}, {x + w, top + 5}, {x + w - 1, bottom - 1},
                    {x + 1, bottom - 1}});
        x += w;
    };
    const int n = bus->GetValueCount();
    if (unknown)
        unknownStretch(u);
    // A lone value has no next start to measure to, so it fills the rest of the lane.
    if (n == 1) {
        if (right - x > 0)
            cell(right - x, 0);
        return;
    }
    CNavCarry carry;
    const double scale = lw / R;
    // Holds the start of value i from one pass to the next. A start of 0 is special: it is
    // replaced by the Ds position below.
    uint32_t next = n > 0 ? bus->GetValueStart(0) : 0;
    // Stops once the lane is full, however many values are left.
    for (int i = 0; i < n && x < right; ++i) {
        // A run of values under a pixel each: their widths carried at once.
        if (next != 0 && !(unknown && next < static_cast<uint32_t>(u))) {
            int k = i;
            uint32_t at = next, following = 0;
            // The test for at least `at` comes before the subtraction because the positions are
            // unsigned: a smaller start would wrap to a huge width.
            while (k + 1 < n && (following = bus->GetValueStart(k + 1)) >= at && (following - at) * scale < 1.0) {
                at = following;
                ++k;
            }
            // Draws the run as full-height lines, then goes on with value k, which is not part of
            // it. Forty values of half a pixel each give 20 lines.
            if (k > i) {
                for (int lines = carry.Run((at - next) * scale); lines > 0; --lines)
                    NarrowLines(dc, x, 0, true, top, bottom, pen);
                i = k;
                next = at;
            }
        }
        double start = next;
        if (start == 0)
            start = ds;
        // Has to be set before the skip below, or the next pass would start from the wrong value.
        // The last value ends at the record's end.
        next = i + 1 < n ? bus->GetValueStart(i + 1) : 0;
        const double end = i + 1 < n ? static_cast<double>(next) : R;
        if (unknown && start < u)
            start = u;
        if (end < start)
            continue;
        bool extra = false;
        // Two values of 2.5 pixels each come out as 2 and then 2 plus the carry pixel, 5 in all;
        // plain truncation would lose one, and the lane would drift left of the bars.
        const int w = carry.Step((end - start) * scale, extra);
        if (w >= 3)
            cell(w + (extra ? 1 : 0), i);
        else if (w > 0 || extra)
            NarrowLines(dc, x, w, extra, top, bottom, pen);
    }
}

// Entry j of the transition list starts a segment that ends at entry j + 1, or at the record's end
// for the last entry. An even index draws high and an odd one low, so the level follows from the
// index alone.
void CNavigatorDlg::DrawChannelLane(plat::CPainter& dc, const CViewItem& row, int top, int bottom, int right)
{
    const CParamClass& param = m_doc->GetParam();
    // The trigger module's input channel has no lane while the module is active.
    if (param.IsTriggerModuleActive() && row.GetDataChannel() == m_doc->GetTriggerModuleInChannel())
        return;
    if (row.GetChannel() >= m_doc->GetChannelCount())
        return;
    const int c = row.GetDataChannel();
    const std::vector<uint32_t>* list = m_doc->GetTransitionList(c);
    if (!list)
        return;
    const double R = RecordLength();
    const double lw = right;
    const bool unknown = m_doc->HasUnknowSamples();
    const uint32_t unknownSize = static_cast<uint32_t>(std::max(0, m_doc->GetUnknowSize()));
    const plat::COLORREF pen = row.GetColor();
    int x = 0;
    const int count = static_cast<int>(list->size());
    const int last = m_doc->GetChannelAryIndexByPos(c, static_cast<uint32_t>(R));
    const int first = unknown ? std::max(0, m_doc->GetChannelAryIndexByPos(c, unknownSize)) : 0;
    const int n = last - first;
    auto unknownStretch = [&] {
        const int w = static_cast<int>(lw * unknownSize / R);
        HLine(dc, x, x + w, bottom - 5, m_unknownLine);
        x += w;
    };
    if (unknown)
        unknownStretch();
    // No transition in the drawn stretch: one flat line, at the level the document gives just
    // after the bar. The level starts at 0, so a lookup that sets nothing draws low.
    if (n <= 0) {
        int level = 0;
        const double at = m_doc->GetBarPos(unknown ? 0 : 3);
        // Clamped because converting a negative double to an unsigned type is undefined.
        m_doc->GetChannelLevelAt(c, static_cast<uint32_t>(std::max(0.0, at)) + 1, level);
        HLine(dc, x, right, level ? top + 1 : bottom - 1, pen);
        return;
    }
    CNavCarry carry;
    const double scale = lw / R;
    const uint32_t* pos = list->data();
    // The run loop reads pos[k + 1], so k may not pass count - 2. With a single entry this is -1
    // and no run is tried.
    const int runEnd = std::min(last, count - 2);  // segments that end at a transition
    for (int j = first; j <= last && j < count && x < right; ++j) {
        // A run of segments under a pixel each: their widths carried at once.
        if (!(unknown && pos[j] < unknownSize)) {
            int k = j;
            while (k <= runEnd && (pos[k + 1] - pos[k]) * scale < 1.0)
                ++k;
            if (k > j) {
                for (int lines = carry.Run((pos[k] - pos[j]) * scale); lines > 0; --lines)
                    NarrowLines(dc, x, 0, true, top, bottom, pen);
                // The loop's ++j lands on k, so its conditions are tested again before that
                // segment is drawn. Segment k is too wide for a run or past runEnd, so the next
                // pass finds no run there and draws it.
                j = k - 1;
                continue;
            }
        }
        double start = pos[j];
        const double end = j + 1 < count ? static_cast<double>(pos[j + 1]) : R;
        // A segment that straddles the end of the unknown stretch is drawn from that end on; one
        // wholly inside it fails the next test and is skipped.
        if (unknown && start < unknownSize)
            start = unknownSize;
        if (end < start)
            continue;
        bool extra = false;
        const int w = carry.Step((end - start) * scale, extra);
        // Too thin for a line so far; its width stays in the carry for the segments that follow.
        if (w == 0 && !extra)
            continue;
        if (w >= 3) {
            const int width = w + (extra ? 1 : 0);
            const bool high = (j & 1) == 0;
            HLine(dc, x, x + width, high ? top + 1 : bottom - 1, pen);
            x += width;
            // The edge stands on the first pixel of the next segment and does not move x.
            VLine(dc, x, top + 1, bottom - 1, pen);
        } else {
            // At one or two pixels a level could not be told apart, so full-height lines stand for
            // the activity.
            NarrowLines(dc, x, w, extra, top, bottom, pen);
        }
    }
}

// ---- window ----

void CNavigatorDlg::paintEvent(QPaintEvent*)
{
    // Done before the painter opens on the widget, because Render may also call the view with a
    // pending jump.
    const QImage image = Render();
    QPainter p(this);
    p.drawImage(0, 0, image);
}

void CNavigatorDlg::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    update();
}

bool CNavigatorDlg::IsOverBox(int x, int y) const
{
    // The top and bottom come from the last PaintStrip; before the first paint both are 0 and no
    // point counts as over the box.
    return x >= m_box.left && x < m_box.right && y >= m_nBoxTop && y < m_nBoxBottom;
}

void CNavigatorDlg::OnLButtonDown(int x, int y)
{
    if (!m_doc || m_doc->IsRunning())
        return;
    // Grabbing the box sends no jump. The offset keeps it from leaping to the mouse: grabbed at
    // 230 with its left edge at 200, it has its left edge at 230 once the mouse is at 260.
    if (IsOverBox(x, y)) {
        m_bDragging = true;
        m_nDragOffset = x - m_box.left;
        return;
    }
    m_nJumpPosition = NavJump(m_box, x, false, 0, width(), RecordLength());
    m_bJumpPending = true;
    Repaint();
}

void CNavigatorDlg::OnMouseMove(int x, int y)
{
    setCursor(IsOverBox(x, y) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (m_bDragging) {
        m_nJumpPosition = NavJump(m_box, x, true, m_nDragOffset, width(), RecordLength());
        // Moves that arrive before the next paint overwrite the position, so the view gets only
        // the latest one.
        m_bJumpPending = true;
        Repaint();
    }
    // Runs on every move, dragging or not.
    if (m_doc)
        m_doc->UpdateAllViews(nullptr, HintNavigator);
}

void CNavigatorDlg::OnLButtonUp()
{
    m_bDragging = false;
}

void CNavigatorDlg::OnMouseLeave()
{
    // A jump still pending is kept and goes out with the next paint.
    m_bDragging = false;
}

void CNavigatorDlg::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(e->position().toPoint().x(), e->position().toPoint().y());
}

void CNavigatorDlg::mouseMoveEvent(QMouseEvent* e)
{
    OnMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}

void CNavigatorDlg::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonUp();
}

void CNavigatorDlg::leaveEvent(QEvent*)
{
    OnMouseLeave();
}

bool CNavigatorDlg::CanOfferMenu() const
{
    return m_doc && !m_doc->IsRunning() && DocReady();
}

void CNavigatorDlg::contextMenuEvent(QContextMenuEvent* e)
{
    if (!CanOfferMenu())
        return;
    QMenu menu(this);
    QAction* select = menu.addAction(QString::fromStdString(plat::TranslateText("Select Channel")));
    // exec waits for the choice and gives null when the menu is dismissed, which does not match
    // the action.
    if (menu.exec(e->globalPos()) == select)
        OnSelectChannel();
}

bool CNavigatorDlg::OnSelectChannel()
{
    if (!m_doc)
        return false;
    CSelectChannelDlg dlg(this);
    dlg.SetDocument(m_doc);
    // Comes after SetDocument, since the list is filled from that document's rows.
    dlg.OnInitDialog();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    Repaint();
    return true;
}

}  // namespace velmora
