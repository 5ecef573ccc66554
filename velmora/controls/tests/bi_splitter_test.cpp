// Geometry of the two-pane splitter: resize modes, clamps, collapse and
// restore, bar buttons, hit tests and the drag tracker.
#include "bi_splitter_layout.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Checks the splitter's arithmetic on plain layout objects, with no window involved. A test builds
// a layout here, which sets fields but computes nothing; SetSplitPos or RecalcLayout then fills in
// the bar and pane rectangles that the test reads. After a direct change to the client or to a
// pane's flags, RecalcLayout has to run before the rectangles are read. Style 0x05 places the
// panes side by side and 0x06 stacks them, and the expected positions follow from a bar 3 units
// thick and the border widths in the pane styles.
CBiSplitLayout MakeLayout(uint32_t style, int width, int height, uint32_t pane0 = 0x101, uint32_t pane1 = 0x101)
{
    CBiSplitLayout L;
    L.style = style;
    L.panes[0].style = pane0;
    L.panes[1].style = pane1;
    L.client = {0, 0, width, height};
    return L;
}

void ExpectRect(const PRect& r, int l, int t, int rr, int b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

}  // namespace

TEST(BiSplitLayout, ResizeModesAndClamps)
{
    struct Case {
        const char* what;
        uint32_t style;
        int startWidth, pos, newWidth, expected;
        uint32_t pane0, pane1;
    };
    // From 800 to 1000 wide, 0x05 keeps 138, 0x09 adds the 200 of growth to give 338, and 0x11
    // scales to 138 * 1000 / 800 = 172.5, rounded to 173. With a border of 2 the lower clamp is 2
    // * 2 = 4; with a border of 1 the upper one is 800 - 3 - 2 * 1 = 795. In a width of 5 with
    // borders of 2 the upper limit is 5 - 3 - 4 = -2, and that negative value stands.
    const Case cases[] = {
        {"first pane holds its size", 0x05, 800, 138, 1000, 138, 0x101, 0x101},
        {"first pane holds its size when narrowed", 0x05, 800, 138, 500, 138, 0x101, 0x101},
        {"second pane holds its size", 0x09, 800, 138, 1000, 338, 0x101, 0x101},
        {"second pane holds its size when narrowed", 0x09, 800, 300, 600, 100, 0x101, 0x101},
        {"split scales with the extent", 0x11, 800, 138, 1000, 173, 0x101, 0x101},
        {"split scales down", 0x11, 800, 400, 200, 100, 0x101, 0x101},
        {"lower clamp is twice pane 0's border", 0x05, 800, 0, 800, 4, 0x102, 0x101},
        {"upper clamp leaves pane 1's borders and the bar", 0x05, 800, 900, 800, 795, 0x101, 0x101},
        {"upper clamp wins when the limits cross", 0x05, 5, 3, 5, -2, 0x102, 0x102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBiSplitLayout L = MakeLayout(c.style, c.startWidth, 300, c.pane0, c.pane1);
        L.SetSplitPos(c.pos);
        // The client changes after the split is set, so RecalcLayout has an old and a new extent
        // to work from.
        L.client = {0, 0, c.newWidth, 300};
        L.RecalcLayout();
        EXPECT_EQ(L.splitPos, c.expected);
        EXPECT_EQ(L.bar.rect.left, c.expected);
        EXPECT_EQ(L.bar.rect.Width(), 3);
        EXPECT_EQ(L.panes[1].pane.left, c.expected + 3);
        EXPECT_EQ(L.panes[1].pane.right, c.newWidth);
    }
}

TEST(BiSplitLayout, SideBySideAndStackedRectangles)
{
    CBiSplitLayout side = MakeLayout(0x05, 800, 500);
    side.SetSplitPos(138);
    ExpectRect(side.panes[0].pane, 0, 0, 138, 500);
    ExpectRect(side.panes[0].client, 1, 1, 137, 499);
    ExpectRect(side.bar.rect, 138, 0, 141, 500);
    ExpectRect(side.panes[1].pane, 141, 0, 800, 500);
    EXPECT_TRUE(side.bar.shown);

    CBiSplitLayout stacked = MakeLayout(0x06, 800, 500, 0x101, 0x100);
    stacked.SetSplitPos(38);
    ExpectRect(stacked.panes[0].pane, 0, 0, 800, 38);
    ExpectRect(stacked.bar.rect, 0, 38, 800, 41);
    ExpectRect(stacked.panes[1].pane, 0, 41, 800, 500);
    // No border on a pane holding a nested splitter: its client is the whole pane.
    ExpectRect(stacked.panes[1].client, 0, 41, 800, 500);
}

TEST(BiSplitLayout, CollapseAndRestoreGiveBackThePreviousSplit)
{
    for (int pane = 0; pane < 2; ++pane) {
        SCOPED_TRACE(pane);
        CBiSplitLayout L = MakeLayout(0x05, 800, 400, 0x500, 0x101);
        L.SetSplitPos(120);
        L.TogglePane(pane);
        EXPECT_TRUE(L.panes[pane].collapsed);
        EXPECT_TRUE(L.bar.shown);
        if (pane == 0) {
            ExpectRect(L.bar.rect, 0, 0, 3, 400);
            ExpectRect(L.panes[1].pane, 3, 0, 800, 400);
        } else {
            // A collapsed pane gives up its space but the bar stays, here at 800 - 3 = 797, so it
            // can still be used to restore the pane.
            ExpectRect(L.bar.rect, 797, 0, 800, 400);
            ExpectRect(L.panes[0].pane, 0, 0, 797, 400);
        }
        // Widen the window while collapsed; the restored first pane is 120 wide again.
        L.client = {0, 0, 1000, 400};
        L.RecalcLayout();
        L.TogglePane(pane);
        EXPECT_FALSE(L.panes[0].collapsed);
        EXPECT_FALSE(L.panes[1].collapsed);
        // Style 0x05 holds the first pane, so the 200 of extra width goes to pane 1, which runs
        // from 120 + 3 to 1000 whichever pane was collapsed.
        EXPECT_EQ(L.splitPos, 120);
        ExpectRect(L.panes[0].pane, 0, 0, 120, 400);
        ExpectRect(L.panes[1].pane, 123, 0, 1000, 400);
    }

    // Stacked: collapsing the top pane puts the bar on the top edge.
    CBiSplitLayout S = MakeLayout(0x06, 600, 400);
    S.SetSplitPos(38);
    S.TogglePane(0);
    ExpectRect(S.bar.rect, 0, 0, 600, 3);
    S.TogglePane(0);
    EXPECT_EQ(S.splitPos, 38);
}

TEST(BiSplitLayout, PaneVisibilityTable)
{
    struct Case {
        bool shown0, shown1, collapsed0, collapsed1;
        BiRepaint repaint;
        bool barShown;
        int filledPane;  // -1 for the split layout or nothing
    };
    // With both panes gone the repaint depends on why: hidden panes need an erase, collapsed ones
    // nothing. A single shown pane takes the whole client without a bar, unlike a collapse, which
    // keeps the bar.
    const Case cases[] = {
        {false, false, false, false, BiRepaint::InvalidateErase, false, -1},
        {false, false, true, true, BiRepaint::None, false, -1},
        {false, true, false, false, BiRepaint::Invalidate, false, 1},
        {true, false, false, false, BiRepaint::Invalidate, false, 0},
    };
    for (const Case& c : cases) {
        CBiSplitLayout L = MakeLayout(0x05, 500, 300);
        L.panes[0].shown = c.shown0;
        L.panes[1].shown = c.shown1;
        L.panes[0].collapsed = c.collapsed0;
        L.panes[1].collapsed = c.collapsed1;
        EXPECT_EQ(L.RecalcLayout(), c.repaint);
        EXPECT_EQ(L.bar.shown, c.barShown);
        // The check keeps -1 from being used as an index into the panes.
        if (c.filledPane >= 0)
            ExpectRect(L.panes[c.filledPane].pane, 0, 0, 500, 300);
    }
}

TEST(BiSplitLayout, BarButtonsHitTestAndGlyphs)
{
    BiMetrics m;
    CBiSplitLayout L = MakeLayout(0x05, 800, 400, 0x500, 0x101);
    L.SetSplitPos(120);
    // Only pane 0 asked for an arrow button: centred on the bar, 2 x SM_CXSIZE above the middle.
    ExpectRect(L.bar.arrow[0].rect, 120, 200 - 2 * m.cxSize, 123, 200 - 2 * m.cxSize + m.cySize);
    ExpectRect(L.bar.arrow[1].rect, 0, 0, 0, 0);
    EXPECT_EQ(L.HitTest({121, 200 - 2 * m.cxSize + 1}), kHitArrow0);
    EXPECT_EQ(L.HitTest({121, 10}), kHitBar);
    EXPECT_EQ(L.HitTest({60, 10}), kHitNone);
    EXPECT_EQ(L.ArrowGlyph(0), 0);
    L.TogglePane(0);
    EXPECT_EQ(L.ArrowGlyph(0), 1);
    // The button moved with the bar to the left edge.
    EXPECT_EQ(L.bar.arrow[0].rect.left, 0);
    EXPECT_EQ(L.HitTest({1, 200 - 2 * m.cxSize + 1}), kHitArrow0);

    CBiSplitLayout S = MakeLayout(0x06, 600, 400, 0x101, 0x900);
    S.SetSplitPos(38);
    // Pane 1's button sits three cxSize further along than pane 0's place, even though pane 0 has
    // no button here; the middle of the 600 wide bar is 300.
    EXPECT_EQ(S.bar.arrow[1].rect.left, 300 - 2 * m.cxSize + 3 * m.cxSize);
    EXPECT_EQ(S.ArrowGlyph(0), 2);
    EXPECT_EQ(S.ArrowGlyph(1), 3);

    // A hidden bar has no hits.
    L.panes[1].shown = false;
    // The point tested next did hit the arrow above, so the miss comes from hiding pane 1 and not
    // from the coordinates.
    L.RecalcLayout();
    EXPECT_EQ(L.HitTest({1, 200 - 2 * m.cxSize + 1}), kHitNone);
}

TEST(BiSplitLayout, CaptionAndCloseButton)
{
    BiMetrics m;
    // Border 1, single edge, small caption, close button.
    CBiSplitLayout L = MakeLayout(0x05, 400, 300, 0x1 | 0x4 | 0x10 | 0x200, 0x101);
    L.SetSplitPos(200);
    const BiPane& p = L.panes[0];
    // Pane 0 ends at 200, so its border leaves 1 to 199. The close button is a square as high as
    // the small caption, one unit in from the right at 198, and the client starts where the
    // caption rectangle ends.
    ExpectRect(p.captionRect, 1, 1, 199, 1 + m.smallCaptionHeight + 1);
    ExpectRect(p.close.rect, 198 - m.smallCaptionHeight, 1, 198, 1 + m.smallCaptionHeight);
    ExpectRect(p.client, 1, 1 + m.smallCaptionHeight + 1, 199, 299);
    // The point is fixed while the button's size comes from the metrics: x = 190 is inside only if
    // the small caption is at least 8 high.
    EXPECT_EQ(L.HitTest({190, 5}), kHitClose0);
    // Too narrow for the close button.
    L.SetSplitPos(12);
    EXPECT_EQ(L.panes[0].close.rect.Width(), 0);
}

TEST(BiSplitLayout, Tracker)
{
    CBiSplitLayout L = MakeLayout(0x05, 800, 400);
    L.SetSplitPos(138);
    PRect t = L.bar.rect;
    ExpectRect(L.MoveTracker(t, {300, 50}), 300, 0, 303, 400);
    // Beyond the right limit the tracker's right edge sits on pane 1's client right edge.
    ExpectRect(L.MoveTracker(t, {900, 50}), 796, 0, 799, 400);
    ExpectRect(L.MoveTracker(t, {-20, 50}), 1, 0, 4, 400);
    // Above or below the client the tracker stays.
    ExpectRect(L.MoveTracker(t, {300, -5}), 138, 0, 141, 400);

    CBiSplitLayout S = MakeLayout(0x06, 800, 400);
    S.SetSplitPos(38);
    PRect st = S.bar.rect;
    ExpectRect(S.MoveTracker(st, {100, 200}), 0, 38, 800, 41);
}

TEST(BiSplitLayout, MulDivRounds)
{
    // Halves round away from zero, 172.5 to 173 and -1.5 to -2, and a zero divisor gives -1
    // instead of a division fault.
    EXPECT_EQ(CBiSplitLayout::MulDiv(138, 1000, 800), 173);
    EXPECT_EQ(CBiSplitLayout::MulDiv(-3, 1, 2), -2);
    EXPECT_EQ(CBiSplitLayout::MulDiv(5, 5, 0), -1);
}
