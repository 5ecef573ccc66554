/*
 * Paints two kinds of analog trace along a sample axis: a bus read as one number per value, and
 * the channels of a stacked oscilloscope. DrawBusAnalogBand decides whether a bus row qualifies,
 * and DrawBusAnalogCurve turns its value list into a polyline. DrawDsoChannels lays out the scope
 * rows and hands those with data to DrawDsoTrace, which steps analyzer position and scope index
 * side by side and asks LevelOf for the height. Both walks use up a pixel budget from the paint
 * parameters and carry fractions of a pixel, so long traces keep in step with the axis.
 */
#include "analog_painter.h"

#include "row_painter.h"
#include "time_text.h"
#include "velmora_doc.h"
#include "wave_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include "platform/c_number.h"

namespace velmora {

// Uses the same test by which DrawDsoChannels gives a channel a row, so the sum is the height of
// the rows it lays out. Change the two together.
int IWaveDsoHost::GetExpandedHeight() const
{
    int h = 0;
    for (int i = 0; i < kChannels; ++i)
        if (IsChannelShown(i) && IsChannelExpanded(i))
            h += GetChannelHeight(i);
    return h;
}

int IWaveDsoHost::GetShownHeight() const
{
    int h = 0;
    for (int i = 0; i < kChannels; ++i)
        if (IsChannelShown(i))
            h += GetChannelHeight(i);
    return h;
}

int IWaveDsoHost::GetVisibleChannelCount() const
{
    int n = 0;
    for (int i = 0; i < kChannels; ++i)
        n += IsChannelShown(i) ? 1 : 0;
    return n;
}

// Hidden channels are skipped and keep their own expanded state.
void IWaveDsoHost::SetAllExpanded(bool on)
{
    for (int i = 0; i < kChannels; ++i)
        if (IsChannelShown(i))
            SetChannelExpanded(i, on);
}

// The sources are copied, but the document and the parameters are held by reference and must
// outlive the painter.
CAnalogPainter::CAnalogPainter(const CVelmoraDoc& doc, const WaveSources& sources, const WavePaintParams& params)
    : m_doc(doc), m_sources(sources), m_p(params)
{
}

bool CAnalogPainter::DrawBusAnalogBand(plat::CPainter& dc, const plat::PRect& band, CViewItem& busRow, double L, double P)
{
    const IWaveBusData* bus = m_sources.buses ? m_sources.buses->GetBusById(busRow.GetId()) : nullptr;
    if (!bus || bus->GetChannelCount() < 4 || bus->IsProtocolBus()) {
        // A row that can't be a curve loses both flags. Missing wave data, tested below, also
        // returns false but leaves them as they are.
        busRow.m_bMixedAnalog = 0;
        busRow.m_bSingleAnalog = 0;
        return false;
    }
    if (!m_doc.HasWaveData())
        return false;
    return DrawBusAnalogCurve(dc, band, busRow, L, P);
}

bool CAnalogPainter::DrawBusAnalogCurve(plat::CPainter& dc, const plat::PRect& band, const CViewItem& busRow, double L, double P)
{
    const IWaveBusData* bus = m_sources.buses ? m_sources.buses->GetBusById(busRow.GetId()) : nullptr;
    if (!bus || P <= 0)
        return false;
    const int top = band.top + kMargin, bottom = band.bottom - kMargin;
    if (bottom <= top)
        return false;
    // 2^n - 1 without overflow for a 64-member bus.
    const int n = std::clamp(bus->GetChannelCount(), 1, 64);
    // A shift by 64 is undefined in C++, so the full width has its own case. Eight channels give
    // 255.
    const uint64_t maxValue = n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    const int count = bus->GetValueCount();
    if (count == 0)
        return false;
    const double dp = std::trunc(m_p.dp);
    int last = count - 1;
    if (m_p.rangeMode) {
        if (std::trunc(L) > dp)
            return false;
        // Finds the last value that starts at or before dp, relying on starts in ascending order.
        // lo ends as the number of such values, and the clamp covers the case of none.
        int lo = 0, hi = count;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (bus->GetValueStart(mid) <= dp)
                lo = mid + 1;
            else
                hi = mid;
        }
        last = std::clamp(lo - 1, 0, count - 1);
    }
    int budget = m_p.budget;
    double x0 = 0;
    if (m_p.hasUnknown) {
        // The unknown stretch over the band, drawn and labelled as in the bus row.
        const plat::PainterState font = dc.Save();
        // The font is selected before the metrics are read, because the average character width
        // passed on must belong to it.
        dc.SetFont("Swiss", m_p.RowFontTenths());
        dc.SetBkMode(plat::BkMode::Transparent);
        dc.SetTextColor(m_p.colours.busText);
        const plat::TextMetrics tm = dc.GetTextMetrics();
        int64_t x = 0;
        CRowPainter(m_doc, m_sources, m_p)
            .DrawUnknownSpan(nullptr, dc, band, L, P, m_p.rangeMode ? std::trunc(m_p.ds) : 0.0, tm.aveCharWidth, x);
        dc.Restore(font);
        x0 = static_cast<double>(x);
    } else if (m_p.rangeMode && m_p.ds > L) {
        // The pixels left of Ds stay free of the curve: ds 30, L 10 and P 2 start it at x 40. The
        // cap keeps the later conversion to int in range however far away Ds lies.
        x0 = std::min((std::trunc(m_p.ds) - L) * P, 9999.0);
        L = std::trunc(m_p.ds);
    } else if (L < 0) {
        x0 = -L * P;
        L = 0;
    }
    budget -= static_cast<int>(x0);
    int x = static_cast<int>(x0);
    const double a = std::trunc(L);
    // The same search for the left edge: the curve begins with the last value starting at or
    // before it, or with the first value when none does.
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (bus->GetValueStart(mid) <= a)
            lo = mid + 1;
        else
            hi = mid;
    }
    int i = std::max(0, lo - 1);

    const plat::PainterState saved = dc.Save();
    dc.SetPen(plat::PenStyle::Solid, m_p.colours.analogPen, m_p.colours.analog);
    const bool single = busRow.m_bSingleAnalog != 0;
    // With top 5, bottom 85 and eight channels, the value 128 lands at 85 - 40 = 45. The wide
    // product matters for large buses, where 64 bits would overflow.
    auto yOf = [&](uint64_t v) {
        // (bottom - top) x v / max in 128-bit arithmetic, truncating.
        const unsigned __int128 num = static_cast<unsigned __int128>(bottom - top) * std::min(v, maxValue);
        return bottom - static_cast<int>(num / maxValue);
    };
    std::vector<plat::PPoint> points;
    double carry = 0;
    bool firstValue = true;
    for (; i <= last && budget > 0; ++i) {
        double end = static_cast<double>(bus->GetValueStart(i)) + bus->GetValueLength(i);
        // The last value ends at Dp, whatever its own length says.
        if (m_p.rangeMode && i == last)
            end = dp;
        // The first value is measured from L, since its earlier part lies left of the window: L
        // 10.5, an end of 14 and P 2 make it 7 pixels wide.
        double w = firstValue ? (end - a) * P - (L - a) * P : (end - bus->GetValueStart(i)) * P;
        firstValue = false;
        w = std::clamp(w, 0.0, static_cast<double>(budget));
        int whole = static_cast<int>(w);
        // Fractions are saved until they make a whole pixel, so widths of 2.5 come out as 2, 3, 2,
        // 3. Dropping them would shift later values to the left.
        carry += w - whole;
        if (carry >= 1) {
            whole += static_cast<int>(carry);
            carry -= std::trunc(carry);
        }
        // The carried pixel can push the width past what is left of the budget.
        whole = std::min(whole, budget);
        // The extra column gives even a value of zero width a visible fill. The curve is drawn
        // after the loop so that the fills don't cover it.
        if (single)
            dc.FillRect(plat::PRect{x, band.top, x + whole + 1, band.bottom}, kSingleFill);
        const int y = yOf(bus->GetValue(i));
        // There is one point at the left edge of a value, so neighbours are joined by a slope
        // rather than a step. The closing point below holds the last value level to its end.
        points.push_back({x, y});
        x += whole;
        budget -= whole;
        if (budget <= 0 || i == last) {
            points.push_back({x, y});
            break;
        }
    }
    dc.Polyline(points);
    dc.Restore(saved);
    return true;
}

// Relies on grid labels that fall with rising index. A value between two labels takes the index of
// the upper one: with labels 100 and 90, 95 gives 0 and 90 gives 1. Values above the first label
// are held at 0, and below the last label 0 serves as the lower bound. The scope source must be
// set, as DrawDsoChannels checks.
int CAnalogPainter::LevelOf(int channel, int v) const
{
    const IWaveDsoHost& h = *m_sources.dso;
    const int K = IWaveDsoHost::kLevelCount;
    if (v > h.GetGridLabel(channel, 0))
        return 0;
    for (int l = 0; l < K; ++l) {
        const int here = h.GetGridLabel(channel, l);
        const int next = l + 1 < K ? h.GetGridLabel(channel, l + 1) : 0;
        if (v == here || (next < v && v < here))
            return l;
    }
    return -1;
}

void CAnalogPainter::DrawDsoChannels(plat::CPainter& dc, int top, const DsoMapping& m)
{
    if (!m_sources.dso || !m_sources.dso->HasVisibleChannel())
        return;
    IWaveDsoHost& h = *m_sources.dso;
    const plat::PainterState saved = dc.Save();
    dc.SetFont("swiss", 85);
    dc.SetBkMode(plat::BkMode::Transparent);
    dc.SetTextColor(m_p.printing ? 0x000000 : 0xFFFFFF);
    const plat::COLORREF grid = m_p.printing ? plat::Rgb(220, 220, 220) : plat::Rgb(50, 50, 50);
    for (int i = 0; i < IWaveDsoHost::kChannels; ++i) {
        if (!h.IsChannelShown(i) || !h.IsChannelExpanded(i))
            continue;
        const int ht = h.GetChannelHeight(i);
        const plat::PRect row{0, top, m_p.clientWidth, top + ht};
        // Kept fractional so that rounding doesn't add up over the divisions: a height of 100 puts
        // the lines at 0, 12, 25, 37 and so on.
        const double d = ht / 8.0;
        dc.FillRect(row, m_p.colours.background);
        dc.SetPen(plat::PenStyle::Dot, 0, grid);
        for (int j = 0; j <= 8; ++j) {
            const int y = row.top + static_cast<int>(j * d);
            dc.MoveTo(row.left, y);
            dc.LineTo(row.right, y);
            if (j == 0) {
                const int x = m_p.printing ? 750 : m_p.clientWidth;
                dc.DrawText(DsoScaleCaption(h.GetChannelScale(i)),
                            plat::PRect{x - 100, row.top + 2, x, row.top + 2 + static_cast<int>(d)}, plat::kDtRight);
            }
        }
        // One level is a tenth of a division, so level 80 falls on the bottom line. In a row of
        // 160 pixels the step is 2 and level 40 lies 80 pixels down.
        if (h.HasChannelData(i))
            DrawDsoTrace(dc, row, i, d / 10, m);
        top += ht;
    }
    dc.Restore(saved);
}

// The point at p itself is tested first, and a p beyond the record is pulled back to its last
// point. Points outside the labels are passed over. Use level only when the result is true, as a
// failed walk may leave -1 in it.
bool CAnalogPainter::FindDsoLevel(int channel, long long p, int step, int& level) const
{
    const IWaveDsoHost& h = *m_sources.dso;
    if (p < 1)
        return false;
    const int low = h.GetGridLabel(channel, IWaveDsoHost::kLevelCount - 1), high = h.GetGridLabel(channel, 0);
    for (long long q = std::min<long long>(p, h.GetRecordLength() - 1); q >= 0 && q < h.GetRecordLength(); q += step) {
        const int v = h.GetSample(channel, static_cast<int>(q));
        if (v < low || v > high)
            continue;
        level = LevelOf(channel, v);
        if (level >= 0)
            return true;
    }
    return false;
}

bool CAnalogPainter::FindPrevDsoLevel(int channel, long long p, int& level) const
{
    return FindDsoLevel(channel, p, -1, level);
}

bool CAnalogPainter::FindNextDsoLevel(int channel, long long p, int& level) const
{
    return FindDsoLevel(channel, p, 1, level);
}

// The delay goes through text: 1500 ps becomes "1.500000ns", which is read back as seconds. At 2
// GHz that makes 3 samples.
double CAnalogPainter::StackingDelaySamples(int delayPs, double sampleRate)
{
    char text[64];
    plat::SnprintfC(text, sizeof text, "%fns", delayPs / 1000.0);
    double seconds = 0;
    if (!CTimeText::TextToTime(text, seconds))
        return 0;
    return seconds * sampleRate;
}

void CAnalogPainter::DrawDsoTrace(plat::CPainter& dc, const plat::PRect& rowIn, int channel, double step,
                                  const DsoMapping& m)
{
    if (!m_doc.HasWaveData() || m.P <= 0)
        return;
    const IWaveDsoHost& h = *m_sources.dso;
    const double R = h.GetSampleRatio();
    const int Np = h.GetRecordLength();
    if (R <= 0 || Np <= 0)
        return;
    plat::PRect row = rowIn;
    const double P = m.P;
    double L = m.L;
    // The last position from which a step may begin, one sample before Dp and not below 0.
    const double E = std::max(0.0, std::trunc(m_p.dp - 1));
    double x0 = 0;
    if (m_p.analyticRange) {
        if (L > m_p.dp)
            return;
        if (m_p.ds > L) {
            x0 = std::min((m_p.ds - L) * P, 9999.0);
            L = m_p.ds;
        }
    } else if (L < 0) {
        x0 = -L * P;
        L = 0;
    }
    double budget = m_p.budget - x0;
    double a = std::trunc(L);
    // The first step starts at L, not at its whole sample: only that fraction is taken off it
    // (the points skipped below are already counted in x0).
    const double lead = (L - a) * P;
    const double T = m.triggerPos;
    // The delay arrives in analyzer samples, while the record is indexed in points of R samples
    // each.
    const double D = std::trunc(m.delaySamples / R);
    auto roundHalf = [](double q) { return q - std::trunc(q) > 0.5 ? std::trunc(q) + 1 : std::trunc(q); };
    // The scope point at the left edge, counted from the trigger: with R 4, T 1000, a 1400,
    // trigger index 500 and D 20 it is 500 + 100 - 20 = 580. The two branches keep the argument of
    // roundHalf from going negative, where its test would not round.
    long long p = T < a ? static_cast<long long>(h.GetTriggerIndex() + roundHalf((a - T) / R) - D)
                        : static_cast<long long>(h.GetTriggerIndex() - roundHalf((T - a) / R) - D);
    // The record begins right of the left edge. With R below 1 the gap is jumped in one go: p -40,
    // R 0.25 and P 8 move a by 10 samples and x0 by 80 pixels. p is zeroed last because both
    // shifts need it.
    if (p < 0 && R < 1) {
        a += std::trunc(-p * R);
        x0 += -p * R * P;
        p = 0;
    }
    const plat::PainterState saved = dc.Save();
    dc.SetPen(plat::PenStyle::Solid, 1, h.GetChannelColor(channel));
    auto yOf = [&](int level) { return row.top + static_cast<int>(level * step); };
    double x = x0, carry = 0, acc = 0;
    bool firstStep = true, drawn = false;
    while (a <= E && budget > 0 && a >= 0 && p < Np) {
        double w = R * P;
        if (firstStep)
            w = std::max(0.0, w - lead);
        firstStep = false;
        w = std::min(w, budget);
        double whole = std::trunc(w);
        carry += w - whole;
        if (carry >= 1) {
            whole += std::trunc(carry);
            carry -= std::trunc(carry);
        }
        // x moves before drawing, so a point sits at the right end of its step.
        x += whole;
        if (p < 0)
            ++p;
        if (p >= 0 && p < Np) {
            const int l = LevelOf(channel, h.GetSample(channel, static_cast<int>(p)));
            // A point without a level is left out, and the next LineTo bridges the gap.
            if (l >= 0) {
                int px = static_cast<int>(x);
                // The trace stops at the Dp line (at the Ds line when the step began left of it).
                if (px > m.dpLineX)
                    px = x - whole > m.dsLineX ? m.dpLineX : m.dsLineX;
                const int y = yOf(l);
                if (!drawn) {
                    int earlier = -1;
                    // A lead-in from the left edge at the level of the point before the window.
                    if (FindPrevDsoLevel(channel, p - 1, earlier) && px > 0 && a > 0 && p != 1 && a != m_p.ds) {
                        dc.MoveTo(0, yOf(earlier));
                        dc.LineTo(px, y);
                    }
                    dc.MoveTo(px, y);
                    drawn = true;
                } else {
                    dc.LineTo(px, y);
                }
            }
        }
        ++p;
        if (p >= Np)
            break;
        budget -= whole;
        // a stays a whole sample while the fraction of R gathers in acc: R 2.5 takes a through 0,
        // 2, 5, 7, 10.
        acc += R - std::trunc(R);
        a = std::trunc(a + R);
        if (acc >= 1) {
            a += 1;
            acc = 0;
        }
    }
    // The trace goes on to the right edge (or the Dp line) at the level of the next point.
    if (p < Np && (budget <= 0 || a > E) && !m_p.printing) {
        // Both searches below test this point first, so its own level is used when it has one.
        const long long back = p - 1;
        int level = -1;
        if (drawn) {
            if (FindNextDsoLevel(channel, back, level)) {
                if (m.dpLineX > 0)
                    row.right = m.dpLineX;
                dc.LineTo(row.right, yOf(level));
            }
        } else if (FindPrevDsoLevel(channel, back, level)) {
            // No point was drawn in the window, so one line from the left edge joins the nearest
            // level before it to the nearest one after.
            dc.MoveTo(0, yOf(level));
            if (FindNextDsoLevel(channel, back, level))
                dc.LineTo(m.dpLineX > 0 ? m.dpLineX : row.right, yOf(level));
        }
    }
    dc.Restore(saved);
}

}  // namespace velmora
