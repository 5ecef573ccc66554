#include "row_painter.h"

#include "channel_spans.h"
#include "span_walk.h"
#include "velmora_doc.h"
#include "wave_format.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

using plat::PRect;

// The channel's spans for the walk, the last one ending at Dp in range mode.
struct ChannelSource {
    const CChannelSpans& spans;
    int last;
    bool clipLast;
    double dp;
    double End(int k) const { return clipLast && k == last ? dp : static_cast<double>(spans.SpanEnd(k)); }
    int FirstEndingAtOrAfter(int from, double s) const { return spans.FirstEndingAtOrAfter(from, s); }
    void Prefetch(int from, double s) const { spans.Prefetch(from, s); }
};

// Index of the bus value that covers pos (last value starting at or before it), 0 when none.
int BusValueAt(const IWaveBusData& bus, double pos)
{
    int lo = 0, hi = bus.GetValueCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (static_cast<double>(bus.GetValueStart(mid)) <= pos)
            lo = mid + 1;
        else
            hi = mid;
    }
    return std::max(0, lo - 1);
}

struct BusSource {
    const IWaveBusData& bus;
    int last;
    bool clipLast;
    double dp;
    double End(int k) const
    {
        if (clipLast && k == last)
            return dp;
        return static_cast<double>(bus.GetValueStart(k)) + bus.GetValueLength(k);
    }
    int FirstEndingAtOrAfter(int from, double s) const
    {
        int lo = from, hi = bus.GetValueCount();
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (End(mid) < s)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
};

}  // namespace

CRowPainter::CRowPainter(const CVelmoraDoc& doc, const WaveSources& sources, const WavePaintParams& params)
    : m_doc(doc), m_sources(sources), m_p(params)
{
}

void CRowPainter::DrawUnknownSpan(const CViewItem* channelRow, plat::CPainter& dc, const PRect& rc, double& L,
                                  double P, double R, int64_t wc, int64_t& x)
{
    const double U = m_p.unknownSize;
    if (U > L && U > R) {
        int64_t xe = static_cast<int64_t>((U - L) * P);
        int64_t cut = 0;
        bool isCut = false;
        if (m_p.printing) {
            const int64_t X = m_p.printWidth < m_p.clientWidth ? m_p.printWidth : m_p.clientWidth + 1;
            if (xe > X) {
                cut = xe - X;
                xe = X;
                isCut = true;
            }
        }
        const int m = (rc.top + rc.bottom) / 2;
        const plat::PainterState saved = dc.Save();
        dc.SetPen(plat::PenStyle::Solid, 1, m_p.colours.unknownLine);
        if (channelRow && !isCut) {
            CChannelSpans spans(m_doc, channelRow->GetDataChannel());
            bool level = false;
            if (spans.LevelAt(U, level)) {
                dc.MoveTo(static_cast<int>(xe), m);
                dc.LineTo(static_cast<int>(xe), level ? rc.top + 3 : rc.bottom - 2);
            }
        }
        const int64_t xs = std::max<int64_t>(0, xe - static_cast<int64_t>((U - R) * P));
        dc.MoveTo(static_cast<int>(xe), m);
        dc.LineTo(static_cast<int>(xs), m);
        dc.Restore(saved);
        const double need = 6.0 * static_cast<double>(wc) + 6;
        if ((U - R) * P > need && (!isCut || static_cast<double>(cut) < need))
            dc.TextOut(static_cast<int>(xe - 6 * wc - m_p.fontSize), rc.top, "Unknown");
        x = std::min<int64_t>(static_cast<int64_t>((U - L) * P), kMaxStartOffset);
        L = U;
    } else if (R >= L && U <= R) {
        x = std::min<int64_t>(static_cast<int64_t>((R - L) * P), kMaxStartOffset);
        L = R;
    }
}

bool CRowPainter::StartRow(const CViewItem* channelRow, plat::CPainter& dc, const PRect& rc, double& L, double P,
                           int64_t wc, int& x0, int& budget)
{
    budget = m_p.budget;
    int64_t x = 0;
    const double ds = std::trunc(m_p.ds);
    if (m_p.hasUnknown) {
        DrawUnknownSpan(channelRow, dc, rc, L, P, m_p.rangeMode ? ds : 0.0, wc, x);
    } else if (m_p.rangeMode) {
        if (ds > L) {
            x = std::min<int64_t>(static_cast<int64_t>((ds - L) * P), kMaxStartOffset);
            L = ds;
        }
    } else if (L < 0) {
        x = -static_cast<int64_t>(L * P);
        L = 0;
    }
    x0 = static_cast<int>(x);
    budget -= x0;
    return true;
}

bool CRowPainter::DrawDifferenceMark(plat::CPainter& dc, const PRect& area)
{
    const int ym = area.top + (area.bottom - area.top) / 2;
    dc.SetPen(plat::PenStyle::Solid, 1, kDifferenceColour);
    int x = area.left + 1;
    bool down = true;
    dc.MoveTo(x, ym);
    while (x < area.right - 1) {
        // Each leg runs 3 pixels at 45 degrees; the last one stops at right - 1 on the same slope.
        const int step = std::min(3, area.right - 1 - x);
        const int y = down ? ym + step : ym + 3 - step;
        x += step;
        dc.LineTo(x, y);
        if (step < 3)
            break;
        down = !down;
    }
    return true;
}

bool CRowPainter::PaintContrastDifferences(plat::CPainter& dc, const PRect& rc, const std::vector<uint32_t>& differences,
                                           double L, double P)
{
    const CChannelSpans spans(&differences, static_cast<uint32_t>(m_doc.GetRecordLength()));
    const int count = spans.Count();
    if (count == 0 || P <= 0)
        return true;
    const int K = std::max(count - 1, 0);
    // The unknown prefix and a start left of the record push the first span right, as for the channel.
    int64_t x = 0;
    const double unknown = m_p.hasUnknown ? m_p.unknownSize : 0.0;
    if (L < unknown) {
        x = std::min<int64_t>(static_cast<int64_t>((unknown - L) * P), kMaxStartOffset);
        L = unknown;
    }
    const int x0 = static_cast<int>(x);
    const int budget = m_p.budget - x0;
    const int first = std::max(spans.IndexByPos(std::trunc(L)), 0);
    SpanWalkSetup setup{L, P, x0, budget, first, K};
    // In range mode the last difference span is given no width.
    ChannelSource src{spans, K, m_p.rangeMode, static_cast<double>(spans.PosByIndex(K))};
    WalkSpans(setup, src, [&](const DrawnSpan& d) {
        if (d.k % 2 == 1)
            DrawDifferenceMark(dc, PRect{d.x, rc.top + 5, d.x + d.n, rc.bottom - 5});
    });
    return true;
}

bool CRowPainter::PaintChannelRow(plat::CPainter& dc, const PRect& rc, const CViewItem& row, double L, double P)
{
    const CChannelSpans spans(m_doc, row.GetDataChannel());
    const int count = spans.Count();
    if (count == 0 || P <= 0)
        return true;
    const double dp = std::trunc(m_p.dp);
    if (m_p.rangeMode && std::trunc(L) > dp)
        return true;
    int K = m_p.rangeMode ? std::min(spans.IndexByPos(dp), count - 1) : count - 1;
    K = std::max(K, 0);

    const plat::PainterState saved = dc.Save();
    dc.SetFont("Swiss", m_p.RowFontTenths());
    dc.SetBkMode(plat::BkMode::Transparent);
    dc.SetTextColor(m_p.colours.time);
    const plat::TextMetrics tm = dc.GetTextMetrics();

    int x0 = 0, budget = 0;
    StartRow(&row, dc, rc, L, P, tm.aveCharWidth, x0, budget);
    const double a = std::trunc(L);

    const int ch = row.GetDataChannel();
    const bool reversed = ch >= 0 && ch < CVelmoraDoc::kDataChannels && m_doc.m_invert[static_cast<size_t>(ch)] != 0;
    const int lowWidth = reversed ? 1 : std::max(1, row.GetPenWidth());
    const int highWidth = reversed ? 1 : lowWidth + 1;
    const int yHigh = rc.top + 3, yLow = rc.bottom - 3;
    const int q = static_cast<int>(std::trunc(P));
    const bool sawtooth = m_p.waveformMode == 2;
    const int first = std::max(spans.IndexByPos(a), 0);
    const double dataStart = std::max(m_p.hasUnknown ? m_p.unknownSize : 0.0, m_p.rangeMode ? std::trunc(m_p.ds) : 0.0);

    SpanWalkSetup setup{L, P, x0, budget, first, K};
    ChannelSource src{spans, K, m_p.rangeMode, dp};
    WalkSpans(setup, src, [&](const DrawnSpan& d) {
        const bool high = d.k % 2 == 0;
        const int y = high ? yHigh : yLow;
        const int y2 = high ? yLow : yHigh;
        if (m_p.indexModeShow) {
            const PRect area{d.x, rc.top + ((rc.bottom - rc.top) - tm.height) / 2, d.x + d.n, rc.bottom};
            bool lv = false;
            int samples = spans.PulseWidth(d.k, lv);
            if (m_p.indexMode == 3) {
                samples = (!high && d.k - 1 >= first) ? samples + spans.PulseWidth(d.k - 1, lv) : 0;
            } else if (d.first && d.k == first) {
                const double s0 = spans.PosByIndex(d.k);
                if (dataStart > s0 && dataStart < spans.SpanEnd(d.k))
                    samples -= static_cast<int>(dataStart - s0);
            }
            // The pixels of this span's level line (a pen is centred on its y).
            const int pen = high ? highWidth : lowWidth;
            DrawSpanLabel(dc, area, samples, m_p.indexMode, tm.aveCharWidth, true, false,
                          SpanLine{y - (pen - 1) / 2, y + pen / 2, high, rc.top, rc.bottom});
        }
        const int xe = sawtooth ? d.x + d.n - std::min(q, d.budgetBefore) : d.x + d.n;
        dc.SetPen(plat::PenStyle::Solid, high ? highWidth : lowWidth, row.GetColor());
        dc.MoveTo(d.x, y);
        dc.LineTo(xe, y);
        const int xf = sawtooth ? std::min(xe + q, d.x + d.n) : xe;
        dc.SetPen(plat::PenStyle::Solid, lowWidth, row.GetColor());
        if (d.n != d.budgetBefore && d.k + 1 <= K)
            dc.LineTo(xf, y2 + 1);
        else
            dc.LineTo(xf, y);
    });
    dc.Restore(saved);
    return true;
}

bool CRowPainter::PaintBusRow(plat::CPainter& dc, const PRect& rc, const CViewItem& row, double L, double P)
{
    const IWaveBusData* bus = m_sources.buses ? m_sources.buses->GetBusById(row.GetId()) : nullptr;
    if (!bus || bus->GetValueCount() == 0 || P <= 0)
        return true;
    const int count = bus->GetValueCount();
    const double dp = std::trunc(m_p.dp);
    if (m_p.rangeMode && std::trunc(L) > dp)
        return true;
    int K = m_p.rangeMode ? std::min(BusValueAt(*bus, dp), count - 1) : count - 1;
    K = std::max(K, 0);

    const plat::PainterState saved = dc.Save();
    dc.SetFont("Swiss", m_p.RowFontTenths());
    dc.SetBkMode(plat::BkMode::Transparent);
    dc.SetTextColor(m_p.colours.busText);
    const plat::TextMetrics tm = dc.GetTextMetrics();
    dc.SetPen(plat::PenStyle::Solid, row.GetPenWidth(), row.GetColor());

    int x0 = 0, budget = 0;
    StartRow(nullptr, dc, rc, L, P, tm.aveCharWidth, x0, budget);
    const int y1 = rc.top + 3, y2 = rc.bottom - 3, ym = y1 + (y2 - y1) / 2;
    const int rowBits = m_doc.GetChildChannelCount(&row);
    const int textY = rc.top + ((rc.bottom - rc.top) - tm.height) / 2;

    SpanWalkSetup setup{L, P, x0, budget, BusValueAt(*bus, std::trunc(L)), K};
    BusSource src{*bus, K, m_p.rangeMode, dp};
    WalkSpans(setup, src, [&](const DrawnSpan& d) {
        const int16_t kind = bus->GetKind(d.k);
        plat::COLORREF fill = bus->GetValueColor(d.k);
        const bool error = kind >= 3900 && kind <= 3998;
        if (kind == 1)
            fill = m_p.colours.busUnline;
        else if (kind == 2)
            fill = m_p.colours.background;
        else if (error)
            fill = m_p.colours.busError;
        if (m_p.printing && fill == 0)
            fill = m_p.colours.background;
        if (kind == 3)
            DrawMidLine(dc, kMidLineColour, d.x, d.x + d.n, ym);
        else
            DrawValueBox(dc, fill, d.x, d.x + 3, d.x + d.n - 3, d.x + d.n, y1, ym, y2);
        if (kind == 2 || kind == 3)
            return;
        BusFieldText ft = MakeBusFieldText(*bus, d.k, bus->GetValue(d.k), kind, m_p.valueFormat, rowBits);
        if (ft.text.empty())
            return;
        std::string text = ft.text;
        const int wc = tm.aveCharWidth;
        if (kind >= 4000 && kind <= 4998 && d.n < static_cast<int>(text.size()) * wc + 5 &&
            d.n > static_cast<int>(ft.valueOnly.size()) * wc + 5)
            text = ft.valueOnly;
        const int t = static_cast<int>(text.size()) * wc;
        if (d.n > t + 5)
            DrawBoxText(dc, text, ft.error ? m_p.colours.busErrorText : m_p.colours.busText, d.x, textY, d.n, t);
    });
    dc.Restore(saved);
    return true;
}

bool CRowPainter::DrawValueBox(plat::CPainter& dc, plat::COLORREF fill, int x0, int x1, int x2, int x3, int top,
                               int middle, int bottom)
{
    dc.SetBrush(fill);
    dc.Polygon({{x0, middle}, {x1, top}, {x2, top}, {x3, middle}, {x2, bottom}, {x1, bottom}});
    return true;
}

bool CRowPainter::DrawMidLine(plat::CPainter& dc, plat::COLORREF colour, int x0, int x1, int y)
{
    const plat::PainterState saved = dc.Save();
    dc.SetPen(plat::PenStyle::Solid, 1, colour);
    dc.MoveTo(x0, y);
    dc.LineTo(x1, y);
    dc.Restore(saved);
    return true;
}

bool CRowPainter::DrawBoxText(plat::CPainter& dc, const std::string& text, plat::COLORREF colour, int x, int y, int n, int t)
{
    const int A = m_p.areaWidth;
    int tx = 0;
    if (x == 0)
        tx = x + n >= A ? (A - t) / 2 : x + n - t - 15;
    else
        tx = x + n >= A ? x + 5 : x + (n - t) / 2;
    dc.SetTextColor(colour);
    dc.TextOut(tx, y, text);
    return true;
}

bool CRowPainter::DrawSpanLabel(plat::CPainter& dc, const PRect& area, int samples, int mode, int wc, bool show,
                                bool nullText, const SpanLine& line)
{
    if (samples == 0 || !show)
        return true;
    std::string value, unit;
    FormatSpanValue(samples, value, unit, m_doc.ComputeSamplePeriod(), mode);
    const int w = area.Width();
    const auto chars = [&](const std::string& t) { return static_cast<int>(t.size()) * wc; };
    if (chars(value) > w)
        return true;
    if (nullText) {
        value = "null";
        unit.clear();
    }
    // A length without its unit reads as another number: with the unit or not at all.
    const std::string text = value + unit;
    if (w <= chars(text))
        return true;
    const int x = area.left + (w - dc.GetTextWidth(text)) / 2;
    int y = area.top + area.Height() / 2 - m_p.fontSize;
    if (line.top <= line.bottom) {
        // The glyphs of digits and unit letters stand between about a quarter of the text
        // height below its top and the baseline, four fifths down. They go in the middle of
        // the span's room beside its line (below a high line, above a low one), one pixel
        // clear of the line however little room there is.
        const int h = dc.GetTextMetrics().height;
        const int inkTop = h / 4, inkBottom = (4 * h + 4) / 5;
        const int roomTop = line.roomBelow ? line.bottom + 2 : line.rowTop;
        const int roomBottom = line.roomBelow ? line.rowBottom : line.top - 2;
        y = (roomTop + roomBottom) / 2 - (inkTop + inkBottom) / 2;
        if (line.roomBelow)
            y = std::max(y, roomTop - inkTop);
        else
            y = std::min(y, roomBottom - inkBottom);
    }
    dc.TextOut(x, y, text);
    return true;
}

bool CRowPainter::DrawDisplayBars(plat::CPainter& dc, int top, int bottom, double centre)
{
    if (!m_doc.HasWaveData() || !m_sources.inserts)
        return false;
    const IWaveInsertRecords& ins = *m_sources.inserts;
    const double s = m_p.samplesPerDivision;
    const double left = centre - m_p.centreTick * s;
    const double right = centre + m_p.centreTick * s + 10 * s;
    const int n = ins.GetInsertCount();
    for (int i = 0; i < n; ++i) {
        int start = 0, width = 0, gap = 0, gs = 0;
        if (!ins.GetInsertRange(i, start, width))
            continue;
        if (std::trunc(left) > static_cast<double>(start) + width)
            continue;
        if (start > std::trunc(right))
            break;
        ins.GetInsertInfo(i, gs, gap);
        if (m_p.analyticRange) {
            const int ds = static_cast<int>(m_p.ds), dp = static_cast<int>(m_p.dp);
            if (start + width < ds)
                continue;
            if (start < ds && ds < start + width) {
                width = start + width - ds;
                start = ds;
            }
            if (start > dp)
                continue;
            if (start < dp && dp < start + width)
                width = dp - start;
        }
        DrawDisplayBar(dc, top, bottom, left, start, width, gap, i == n - 1);
    }
    return true;
}

bool CRowPainter::DrawDisplayBar(plat::CPainter& dc, int top, int bottom, double left, int start, int width, int gap,
                                 bool last)
{
    const double P = m_p.divisionWidth / m_p.samplesPerDivision;
    const int x = static_cast<int>((start - left) * P);
    const int w = static_cast<int>(width * P);
    if (w < 1)
        return true;
    if (m_p.hasUnknown && start < m_p.unknownSize)
        return true;
    if (start < left && start + gap < left)
        return true;
    dc.FillRect(PRect{x, top, x + w + 2, bottom}, m_p.colours.enableBar);
    if (m_p.indexModeShow) {
        const plat::PainterState saved = dc.Save();
        dc.SetFont("Swiss", 85);
        dc.SetTextColor(m_p.colours.time);
        dc.SetBkMode(plat::BkMode::Transparent);
        const int wc = dc.GetTextMetrics().aveCharWidth;
        DrawSpanLabel(dc, PRect{x, top + 28, x + w + 2, bottom}, gap, m_p.indexMode, wc, true, last);
        dc.Restore(saved);
    }
    return true;
}

}  // namespace velmora
