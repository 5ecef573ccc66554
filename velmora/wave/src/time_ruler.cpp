/*
 * Lays out and draws a time scale over a waveform: a band, a red centre marker, ticks, labels and
 * the grid lines below. FitToWidth sets the tick layout that the drawing, the grid and the labels
 * share, so it has to run after a width change and before drawing. Label values are worked out
 * from the host's centre position and samples per tick, less a trigger reference taken from the
 * document. The print variant replaces the centre position and the fitting, and stops at its edge.
 */
#include "time_ruler.h"

#include "platform/profile.h"
#include "time_text.h"
#include "top_pane.h"
#include "velmora_doc.h"

#include <cstdio>
#include <limits>
#include "platform/c_number.h"

namespace velmora {

namespace {
// Least room between two printed ruler labels, in the page's units.
constexpr int kPrintedLabelGap = 4;

int ProfileInt(const char* section, const char* key, int def)
{
    return plat::CProfile::Default()->GetInt(section, key, def);
}
}  // namespace

TickLayout FitTicks(int width)
{
    TickLayout t;
    // Width 800 gives spacing 16 and 50 ticks; width 1200 would give 24, so it becomes spacing 20
    // with 60 ticks. Below 50 pixels the spacing is 0.
    t.spacing = width / 50;
    if (t.spacing < 20) {
        t.count = 50;
    } else {
        t.spacing = 20;
        t.count = width / 20;
    }
    return t;
}

CTimeRuler::CTimeRuler(int left, int top, int width, int height)
    : m_left(left), m_top(top), m_width(width), m_height(height)
{
}

void CTimeRuler::FitToWidth(int width)
{
    m_width = width;
    m_layout = FitTicks(width);
}

void CPrintTimeRuler::FitToWidth(int width)
{
    m_layout = FitTicks(width);
    // The tick count of the full width is kept and squeezed: width 1200 gives 60 ticks, now 760 /
    // 60 = 12 pixels apart. The count is at least 50 here, so the division is never by zero.
    if (width > kPrintWidth)
        m_layout.spacing = kPrintWidth / m_layout.count;
    m_width = kPrintWidth;
}

double CTimeRuler::CentrePosition() const
{
    return m_host ? m_host->GetCenterPosition() : 0.0;
}

bool CTimeRuler::IsPrinting() const
{
    const CVelmoraDoc* doc = m_host ? m_host->GetRulerDocument() : nullptr;
    return doc && doc->m_bPrinting.load();
}

double CTimeRuler::TriggerReference() const
{
    const CVelmoraDoc* doc = m_host ? m_host->GetRulerDocument() : nullptr;
    if (!doc)
        return 0;
    const CParamClass& prm = doc->GetParam();
    const int64_t depth = doc->GetMemoryDepth();
    if (prm.IsRunTriggerPageMode()) {
        const int pages = prm.GetRunTriggerPage();
        double r = doc->GetBars().GetBarPosition(0);
        // With 3 pages, a depth of 1000 and bar 0 at 2500, the reference is 500.
        if (pages > 1)
            r -= static_cast<double>(pages - 1) * static_cast<double>(depth);
        return r;
    }
    // Depth 1000, 50 percent and no delay give m = 500 and a reference of 499; a delay of 600
    // gives m = 1100 and -100. Both m = 999 and m = 1000 give 0.
    const int64_t m = prm.GetRunTriggerDelay() + depth * (100 - prm.GetTriggerPercent()) / 100;
    return static_cast<double>(m < depth ? depth - m - 1 : depth - m);
}

std::string CTimeRuler::LabelText(int i, int rulerMode, int indexMode) const
{
    char buf[64];
    const int c = GetCentreTick();
    if (rulerMode == 0) {
        // Counts ticks from the centre: with c = 25, tick 30 reads 5 and tick 20 reads -5.
        std::snprintf(buf, sizeof buf, "%d", i - 5 * (c / 5));
        return buf;
    }
    const CVelmoraDoc* doc = m_host ? m_host->GetRulerDocument() : nullptr;
    double v = 0;
    // With the centre at 5000, 10 samples per tick and c = 25, tick 30 stands for 5050 before the
    // reference is taken off. Without a document the value stays 0.
    if (doc)
        v = CentrePosition() + (i - c) * m_host->GetSamplesPerTick() - TriggerReference();
    std::string text;
    if (indexMode == 2) {
        plat::SnprintfC(buf, sizeof buf, "%0.3f", v);
        text = buf;
        CTimeText::TrimNumberText(text);
    } else {
        CTimeText::TimeToText(v * (doc ? doc->ComputeSamplePeriod() : 0.0), text);
    }
    return text;
}

void CTimeRuler::DrawTicks(plat::CPainter& dc, bool stopAtEdge)
{
    const int t = m_top + m_height / 2 + 5;
    const int c = GetCentreTick();
    const int rulerMode = ProfileInt("AreaDataMode", "RulerMode", 1);
    const int indexMode = ProfileInt("AreaDataMode", "IndexMode", 2);
    const plat::PainterState saved = dc.Save();
    dc.SetPen(plat::PenStyle::Solid, 1, m_tickColor);
    dc.SetFont("swiss", kLabelTenths);
    dc.SetBkMode(plat::BkMode::Opaque);
    dc.SetBkColor(m_background);
    dc.SetTextColor(m_textColor);
    int x = m_left;
    // On paper a label that would touch the one before it is left out (the printer's glyphs
    // are measured): every printed label reads on its own.
    int lastRight = std::numeric_limits<int>::min() / 2;
    // The 20 extra ticks fill what the whole-pixel spacing leaves over: at width 849 the spacing
    // is 16 and tick 50 falls at 800.
    for (int i = 0; i <= m_layout.count + 20; ++i) {
        if (stopAtEdge && x > m_width + 1)
            break;
        if (i % 5 != 0) {
            dc.MoveTo(x, t + kMinorTick);
            dc.LineTo(x, t + kMajorTick);
        } else {
            // The centre tick is drawn three pixels wide; CentreTick gives a multiple of five, so
            // it is always a labelled tick.
            const int reach = i == c ? 1 : 0;
            for (int dx = -reach; dx <= reach; ++dx) {
                dc.MoveTo(x + dx, t + 1);
                dc.LineTo(x + dx, t + 9);
            }
            if (i != 0) {
                const std::string label = LabelText(i, rulerMode, indexMode);
                const int y = rulerMode == 0 ? t - 11 : t - 8;
                const int left = x - 2 * static_cast<int>(label.size());
                if (!stopAtEdge && !IsPrinting()) {
                    dc.TextOut(left, y, label);
                } else if (left >= lastRight + kPrintedLabelGap) {
                    dc.TextOut(left, y, label);
                    // A label left out does not move lastRight, so the next one is measured
                    // against the last label really drawn.
                    lastRight = left + PrintedTextWidth(dc, label);
                }
            }
        }
        x += m_layout.spacing;
        if (!stopAtEdge && IsPrinting() && x > m_width + 1)
            break;
    }
    dc.Restore(saved);
}

void CTimeRuler::DrawBand(plat::CPainter& dc, int width, bool stopAtEdge)
{
    dc.FillRect(plat::PRect{m_left, m_top, m_left + width, m_top + m_height}, m_background);
    const plat::PainterState saved = dc.Save();
    dc.SetPen(plat::PenStyle::Solid, 1, m_edgeColor);
    dc.MoveTo(m_left, m_top + m_height);
    dc.LineTo(m_left + width, m_top + m_height);
    const int c = GetCentreTick() * m_layout.spacing;
    dc.SetPen(plat::PenStyle::Solid, 1, plat::Rgb(255, 0, 0));
    dc.SetBrush(plat::Rgb(255, 0, 0));
    dc.Polygon({{c - 6, 0}, {c + 6, 0}, {c, 6}, {c - 6, 0}});
    dc.Restore(saved);
    DrawTicks(dc, stopAtEdge);
}

bool CTimeRuler::Draw(plat::CPainter& dc)
{
    DrawBand(dc, m_width, false);
    return true;
}

bool CPrintTimeRuler::Draw(plat::CPainter& dc)
{
    DrawBand(dc, kPrintWidth, true);
    return true;
}

void CTimeRuler::DrawGrid(plat::CPainter& dc, int bottom)
{
    const auto color = static_cast<plat::COLORREF>(ProfileInt("CustomColor", "GRID", static_cast<int>(plat::Rgb(192, 192, 192))));
    const plat::PainterState saved = dc.Save();
    dc.SetPen(plat::PenStyle::Solid, 1, color);
    // Same spacing and upper limit as DrawTicks, so the lines stand under the major ticks; tick 0
    // gets none.
    for (int i = 5; i <= m_layout.count + 20; i += 5) {
        const int x = m_left + i * m_layout.spacing;
        dc.MoveTo(x, 25);
        dc.LineTo(x, bottom);
    }
    dc.Restore(saved);
}

}  // namespace velmora
