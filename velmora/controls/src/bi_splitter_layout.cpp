/*
 * Computes where two panes, their captions and close buttons, the bar and its arrow buttons go
 * inside a client rectangle, and keeps the split position across resizes. The shown and collapsed
 * flags choose the arrangement; only with both panes shown and open is the split position adjusted
 * and clamped. The client rectangle, style and metrics must be set before a layout. Hit testing
 * and dragging read the rectangles left by the last layout, so they match the screen only after
 * one has run.
 */
#include "bi_splitter_layout.h"

#include <cstdint>
#include <cstdlib>

namespace velmora {

// Leaving out the right and bottom edges means that adjoining rectangles share no point and an
// empty one holds none.
bool CBiSplitLayout::Contains(const PRect& r, PPoint p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The product is formed in 64 bits so that it cannot overflow, and half the divisor is added so
// that halves round away from zero: 100 * 3 / 8 gives (300 + 4) / 8 = 38, and -100 * 3 / 8 gives
// -38.
int CBiSplitLayout::MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    int64_t n = static_cast<int64_t>(a) * b;
    int64_t half = std::llabs(c) / 2;
    bool negative = (n < 0) != (c < 0);
    int64_t q = (std::llabs(n) + half) / std::llabs(c);
    return static_cast<int>(negative ? -q : q);
}

// Works inwards from the pane rectangle: border, then caption, then the client area in what is
// left. The caption and close rectangles are cleared first, so a pane that lost its caption or
// grew too narrow for the button keeps no stale clickable area.
void CBiSplitLayout::LayoutPane(int i, const PRect& r)
{
    BiPane& p = panes[i];
    p.pane = r;
    int b = BorderWidth(i);
    int e = static_cast<int>((p.style & kPaneEdgeMask) >> 2);
    uint32_t cap = p.style & kPaneCaptionMask;
    p.captionRect = {};
    p.close.rect = {};
    int captionHeight = 0;
    if (cap == kPaneSmallCaption || cap == kPaneLargeCaption) {
        int h = cap == kPaneSmallCaption ? metrics.smallCaptionHeight : metrics.captionHeight;
        bool threeD = (style & kBi3D) != 0;
        PRect c{r.left + b, r.top + b, r.right - b, 0};
        // In 3D the edge counts both above and below, otherwise once: a small caption of 15 with
        // an edge of 1 becomes 17 or 16 high.
        c.bottom = c.top + h + (threeD ? 2 * e : e);
        p.captionRect = c;
        captionHeight = c.Height();
        if ((p.style & kPaneCloseButton) && c.Width() - 2 * e >= h) {
            PRect k;
            k.right = c.right - e;
            k.left = k.right - h;
            k.top = c.top + (threeD ? e : 0);
            k.bottom = k.top + h;
            p.close.rect = k;
        }
    }
    p.client = {r.left + b, r.top + b + captionHeight, r.right - b, r.bottom - b};
}

void CBiSplitLayout::PlaceBarButtons()
{
    for (int i = 0; i < 2; ++i) {
        PRect& k = bar.arrow[i].rect;
        if (!(panes[i].style & kPaneArrowMask)) {
            k = {};
            continue;
        }
        if (IsSideBySide()) {
            k.left = bar.rect.left;
            k.right = bar.rect.right;
            // With sizes of 18 on a bar from 0 to 200, the buttons span 64 to 82 and 118 to 136,
            // evenly about the middle. Each keeps its place when the other is absent.
            k.top = bar.rect.top + bar.rect.Height() / 2 - 2 * metrics.cxSize + 3 * i * metrics.cySize;
            k.bottom = k.top + metrics.cySize;
        } else {
            k.top = bar.rect.top;
            k.bottom = bar.rect.bottom;
            k.left = bar.rect.left + bar.rect.Width() / 2 - 2 * metrics.cxSize + 3 * i * metrics.cxSize;
            k.right = k.left + metrics.cxSize;
        }
    }
}

void CBiSplitLayout::PlaceBar(const PRect& r)
{
    bar.rect = r;
    PlaceBarButtons();
}

void CBiSplitLayout::SplitLayout()
{
    const PRect& R = client;
    bool side = IsSideBySide();
    int E = side ? R.Width() : R.Height();
    // Leaving before the reference values are touched lets the split survive a client area that is
    // briefly empty.
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    if (refExtent == 0) {
        refExtent = E;
        refPos = splitPos;
    }
    switch (style & kBiResizeMask) {
    case kBiFixedSecond:
        // The split moves by the change in extent: position 150 of 400 becomes 250 of 500, so pane
        // 1 keeps its share. The reference is stored before clamping, so a split squeezed by a
        // small window returns when the window grows back.
        splitPos = E + refPos - refExtent;
        refExtent = E;
        refPos = splitPos;
        break;
    case kBiProportional:
        // The reference pair stays as it was set, so rounding errors do not add up over many
        // resizes: 100 of 400 gives 150 at 600.
        splitPos = MulDiv(refPos, E, refExtent);
        break;
    default:
        break;
    }
    int lower = 2 * BorderWidth(0);
    int upper = E - 2 * BorderWidth(1) - barWidth;
    if (splitPos < lower)
        splitPos = lower;
    // This test comes second, so the upper limit wins when the area is too small for both.
    if (splitPos > upper)
        splitPos = upper;
    int P = splitPos;
    if (side) {
        LayoutPane(0, {R.left, R.top, R.left + P, R.bottom});
        LayoutPane(1, {R.left + P + barWidth, R.top, R.right, R.bottom});
        PlaceBar({R.left + P, 0, R.left + P + barWidth, R.Height()});
    } else {
        LayoutPane(0, {R.left, R.top, R.right, R.top + P});
        LayoutPane(1, {R.left, R.top + P + barWidth, R.right, R.bottom});
        PlaceBar({0, R.top + P, R.right, R.top + P + barWidth});
    }
    bar.shown = true;
}

BiRepaint CBiSplitLayout::RecalcLayout()
{
    const PRect& R = client;
    const BiPane& a = panes[0];
    const BiPane& b = panes[1];
    bool side = IsSideBySide();
    if (!a.shown && !b.shown) {
        bar.shown = false;
        return a.collapsed && b.collapsed ? BiRepaint::None : BiRepaint::InvalidateErase;
    }
    if (!a.shown || !b.shown) {
        // A pane shown alone takes the whole client area, whether or not it is marked collapsed.
        LayoutPane(a.shown ? 0 : 1, R);
        bar.shown = false;
        return BiRepaint::Invalidate;
    }
    if (a.collapsed && b.collapsed)
        return BiRepaint::None;
    if (!a.collapsed && !b.collapsed) {
        SplitLayout();
        return BiRepaint::Invalidate;
    }
    // One pane collapsed: the bar goes to that pane's outer edge and the other pane fills the rest.
    if (b.collapsed) {
        if (side) {
            PlaceBar({R.right - barWidth, 0, R.right, R.Height()});
            LayoutPane(0, {R.left, R.top, R.right - barWidth, R.bottom});
        } else {
            PlaceBar({0, R.bottom - barWidth, R.right, R.bottom});
            LayoutPane(0, {R.left, R.top, R.right, R.bottom - barWidth});
        }
    } else {
        if (side) {
            PlaceBar({R.left, 0, R.left + barWidth, R.Height()});
            LayoutPane(1, {R.left + barWidth, R.top, R.right, R.bottom});
        } else {
            PlaceBar({0, R.top, R.right, R.top + barWidth});
            LayoutPane(1, {R.left, R.top + barWidth, R.right, R.bottom});
        }
    }
    bar.shown = true;
    return BiRepaint::Invalidate;
}

BiRepaint CBiSplitLayout::SetSplitPos(int pos)
{
    splitPos = pos;
    refPos = pos;
    // Taking the current extent as reference makes the resize modes leave the new position alone
    // in the layout that follows; only the clamping can still change it.
    refExtent = IsSideBySide() ? client.Width() : client.Height();
    return RecalcLayout();
}

BiRepaint CBiSplitLayout::TogglePane(int i)
{
    BiPane& p = panes[i];
    BiPane& other = panes[1 - i];
    if (p.collapsed) {
        p.collapsed = false;
        other.collapsed = false;
        // The collapsed pane kept the rectangle of its last layout: the previous split comes back.
        int pos;
        // Either pane yields the same split: with the client at 0 and a bar of 3, pane 0 ending at
        // 150 and pane 1 starting at 153 both give 150.
        if (IsSideBySide())
            pos = i == 0 ? p.pane.right - client.left : p.pane.left - barWidth - client.left;
        else
            pos = i == 0 ? p.pane.bottom - client.top : p.pane.top - barWidth - client.top;
        return SetSplitPos(pos);
    }
    p.collapsed = true;
    other.collapsed = false;
    return RecalcLayout();
}

int CBiSplitLayout::HitTest(PPoint pt) const
{
    for (int i = 0; i < 2; ++i) {
        const BiPane& p = panes[i];
        // Hidden and collapsed panes keep old button rectangles, so their flags must be checked
        // before the point is.
        if (p.shown && !p.collapsed && Contains(p.close.rect, pt))
            return kHitClose0 + i;
    }
    if (!bar.shown)
        return kHitNone;
    // The arrow buttons lie on the bar and must be tried before it, or the bar would take their
    // clicks.
    for (int i = 0; i < 2; ++i)
        if (Contains(bar.arrow[i].rect, pt))
            return kHitArrow0 + i;
    return Contains(bar.rect, pt) ? kHitBar : kHitNone;
}

// Puts the tracker's left edge at the pointer and keeps its width. Beyond the panes' outer client
// edges it stops at that edge; above or below the client area it stays where it was.
PRect CBiSplitLayout::MoveTracker(const PRect& tracker, PPoint p) const
{
    if (!IsSideBySide())
        return tracker;
    PRect limit{panes[0].client.left, client.top, panes[1].client.right, client.bottom};
    if (p.y < limit.top || p.y >= limit.bottom)
        return tracker;
    PRect t = tracker;
    int w = t.Width();
    if (p.x < limit.left) {
        t.left = limit.left;
        t.right = t.left + w;
    } else if (p.x >= limit.right) {
        t.right = limit.right;
        t.left = t.right - w;
    } else {
        t.left = p.x;
        t.right = t.left + w;
    }
    return t;
}

int CBiSplitLayout::ArrowGlyph(int i) const
{
    static const int kGlyphs[2][2][2] = {
        // side by side: pane 0 open/collapsed, pane 1 open/collapsed
        {{0, 1}, {1, 0}},
        // stacked
        {{2, 3}, {3, 2}},
    };
    return kGlyphs[IsSideBySide() ? 0 : 1][i][panes[i].collapsed ? 1 : 0];
}

}  // namespace velmora
