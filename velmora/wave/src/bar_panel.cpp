/*
 * Keeps a label and a line for each bar of the document, draws them along with the ruler and tells
 * which bar the mouse is on. The two vectors run parallel: an index names the same bar in both and
 * in the document's list, and index 0 is the trigger bar with its own visibility switch. Rebuild
 * fills the vectors, AttachWindow then supplies the host without which no bar is drawn, and the x
 * positions must be set before DrawBars. While the document's bar count differs from the panel's,
 * DrawRuler and DrawBars refuse to draw.
 */
#include "bar_panel.h"

#include "velmora_doc.h"
#include "wave_format.h"
#include "platform/string_table.h"

#include <cstdlib>

namespace velmora {

namespace {
bool OffClient(const IWaveRulerHost* host, int x)
{
    return x < 0 || x > (host ? host->GetClientWidth() : 0) + 1;
}
}  // namespace

// extra carries the line on below its own length; DrawBars passes the height of the scope area.
void CBarLine::Draw(plat::CPainter& dc, int extra) const
{
    if (!host || OffClient(host, x))
        return;
    const plat::PainterState saved = dc.Save();
    dc.SetPen(plat::PenStyle::Solid, 1, color);
    dc.MoveTo(x, top);
    dc.LineTo(x, top + length + extra);
    dc.Restore(saved);
}

// Takes no extra length. DrawBars has already drawn the thin line, so a selected bar is thick over
// its own length and thin across the scope area.
void CBarLine::DrawSelected(plat::CPainter& dc) const
{
    if (!host || OffClient(host, x))
        return;
    const plat::PainterState saved = dc.Save();
    dc.SetPen(plat::PenStyle::Solid, 2, color);
    dc.MoveTo(x, top);
    dc.LineTo(x, top + length);
    dc.Restore(saved);
}

void CBarLabel::SetColors(plat::COLORREF c)
{
    background = c;
    textColor = LabelTextColor(c);
}

void CBarLabel::Draw(plat::CPainter& dc)
{
    // Measured before the visibility test because HitTest relies on the width kept from the last
    // draw.
    width = TagWidth();
    height = kHeight;
    if (!host || OffClient(host, x))
        return;
    const int left = x - width / 2, top = offset, right = left + width, bottom = top + kHeight;
    dc.FillRect(plat::PRect{left, top, right, bottom}, background);
    const plat::PainterState saved = dc.Save();
    dc.SetPen(plat::PenStyle::Solid, 1, 0);
    dc.MoveTo(left, bottom);
    dc.LineTo(right, bottom);
    dc.MoveTo(right, top);
    dc.LineTo(right, bottom);
    dc.SetFont("swiss", kTextTenths);
    dc.SetBkMode(plat::BkMode::Opaque);
    dc.SetBkColor(background);
    dc.SetTextColor(textColor);
    dc.TextOut(left + 3, top - 1, text);
    dc.SetPen(plat::PenStyle::Solid, 1, background);
    // left + width / 2 gives back exactly x, for odd widths too, so the tick meets the bar's line.
    dc.MoveTo(left + width / 2, bottom);
    dc.LineTo(left + width / 2, bottom + 4);
    dc.Restore(saved);
}

CBarPanel::CBarPanel() : m_ruler(0, 0, 800, 25) {}

// Only the number of bars is compared, so a new name or colour doesn't make the panel stale.
bool CBarPanel::IsStale() const
{
    return !m_doc || GetLineCount() != m_doc->GetBars().GetBarCount();
}

// Appends to what is there, so Clear has to come first when the panel isn't empty. The list stays
// locked while its bar pointers are in use.
void CBarPanel::Rebuild()
{
    if (!m_doc)
        return;
    const CBarList& bars = m_doc->GetBars();
    const auto lock = bars.Lock();
    for (int i = 0; i < bars.GetBarCount(); ++i) {
        const CBarItem* bar = bars.GetBar(i);
        auto label = std::make_unique<CBarLabel>();
        auto line = std::make_unique<CBarLine>();
        label->automatic = bar->IsAutoBar();
        label->SetColors(bar->GetColor());
        label->text = plat::AnsiForDisplay(bar->GetName());
        line->color = bar->GetColor();
        m_labels.push_back(std::move(label));
        m_lines.push_back(std::move(line));
    }
}

void CBarPanel::AttachWindow(const IWaveRulerHost* host)
{
    m_ruler.SetHost(host);
    for (size_t i = 0; i < m_labels.size(); ++i) {
        m_labels[i]->host = host;
        m_labels[i]->index = static_cast<int>(i);
    }
    for (size_t i = 0; i < m_lines.size(); ++i) {
        m_lines[i]->host = host;
        m_lines[i]->index = static_cast<int>(i);
    }
}

void CBarPanel::Clear()
{
    m_labels.clear();
    m_lines.clear();
}

// Label and line must move together, since HitTest reads the label's x near the top and the line's
// x below.
bool CBarPanel::SetBarX(int i, int x)
{
    if (!Valid(i))
        return false;
    m_labels[static_cast<size_t>(i)]->x = x;
    m_lines[static_cast<size_t>(i)]->x = x;
    return true;
}

int CBarPanel::GetBarX(int i) const
{
    return Valid(i) ? m_labels[static_cast<size_t>(i)]->x : 0;
}

int CBarPanel::GetLineX(int i) const
{
    return i >= 0 && i < GetLineCount() ? m_lines[static_cast<size_t>(i)]->x : 0;
}

bool CBarPanel::SetLabelOffset(int i, int y)
{
    if (!Valid(i))
        return false;
    m_labels[static_cast<size_t>(i)]->offset = y;
    return true;
}

int CBarPanel::GetLabelOffset(int i) const
{
    return Valid(i) ? m_labels[static_cast<size_t>(i)]->offset : 0;
}

bool CBarPanel::SetLineLength(int i, int length)
{
    if (!Valid(i))
        return false;
    m_lines[static_cast<size_t>(i)]->length = length;
    return true;
}

int CBarPanel::GetLineLength(int i) const
{
    return Valid(i) ? m_lines[static_cast<size_t>(i)]->length : 0;
}

// The index isn't range-checked here. DrawBars does that before drawing, so -1 selects nothing.
bool CBarPanel::SelectBar(int i)
{
    if (i == 0 && !m_showTrigger)
        return false;
    m_selectedBar = i;
    return true;
}

bool CBarPanel::DrawRuler(plat::CPainter& dc)
{
    return !IsStale() && m_ruler.Draw(dc);
}

// Goes through the bars in index order. A label not yet placed leads a stack, and later labels
// within kStackDistance of it move down one step each; past kMaxStack they share the lowest step.
// Distance is measured from the leader, not the neighbour: with a distance of 5, labels at 100,
// 104 and 108 put the second one step down and leave the third at 0.
void CBarPanel::LayoutLabels()
{
    const size_t n = std::min(m_lines.size(), m_labels.size());
    for (size_t i = 0; i < n; ++i)
        m_labels[i]->placed = false;
    for (size_t i = 0; i < n; ++i) {
        if (m_labels[i]->placed)
            continue;
        const int r = m_labels[i]->x;
        int j = 0;
        for (size_t k = i + 1; k < n; ++k) {
            CBarLabel& other = *m_labels[k];
            if (other.placed)
                continue;
            if (std::abs(r - other.x) <= kStackDistance) {
                if (j < kMaxStack) {
                    ++j;
                    other.offset = kStackStep * j;
                } else {
                    other.offset = kStackStep * kMaxStack;
                }
                other.placed = true;
            } else {
                other.offset = 0;
            }
        }
    }
}

bool CBarPanel::DrawBars(plat::CPainter& dc)
{
    if (IsStale())
        return false;
    LayoutLabels();
    const int n = GetLineCount();
    const IWaveRulerHost* host = m_ruler.GetHost();
    const int extra = host ? host->GetDsoAreaHeight() : 0;
    // Later drawing covers earlier, so the trigger bar goes over the ordinary bars and the
    // selected bar over everything.
    for (int i = 1; i < n; ++i) {
        m_labels[static_cast<size_t>(i)]->Draw(dc);
        m_lines[static_cast<size_t>(i)]->Draw(dc, extra);
    }
    if (n > 0 && m_showTrigger) {
        m_labels[0]->Draw(dc);
        m_lines[0]->Draw(dc, extra);
    }
    if (m_selectedBar >= 0 && m_selectedBar < n) {
        m_labels[static_cast<size_t>(m_selectedBar)]->Draw(dc);
        m_lines[static_cast<size_t>(m_selectedBar)]->DrawSelected(dc);
    }
    return true;
}

bool CBarPanel::HitTest(int i, int x, int y) const
{
    if (!Valid(i) || i == 0)
        return false;
    const CBarLabel& label = *m_labels[static_cast<size_t>(i)];
    if (label.automatic)
        return false;
    // The top strip tests the label, strictly inside its edges: x 200 and width 50 accept 176 to
    // 224. Lower down, up to 4 pixels either side of the line count.
    if (y < 15) {
        const int left = label.x - label.width / 2;
        return left < x && x < left + label.width;
    }
    return std::abs(x - m_lines[static_cast<size_t>(i)]->x) < 5;
}

// Moves only the panel's label and line; the bar in the document isn't touched.
bool CBarPanel::MoveBar(int i, int x)
{
    if (i == -1 || !Valid(i))
        return false;
    m_lines[static_cast<size_t>(i)]->x = x;
    m_labels[static_cast<size_t>(i)]->x = x;
    return true;
}

}  // namespace velmora
