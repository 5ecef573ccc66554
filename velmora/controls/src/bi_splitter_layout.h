// The geometry and state of a two-pane splitter: pane and bar rectangles,
// the three resize modes, collapse and restore, hit testing and the drag
// tracker. The splitter window applies what this computes.
#pragma once
#include "platform/painter.h"

#include <cstdint>
#include <string>

namespace velmora {

using plat::PPoint;
using plat::PRect;

// Splitter style bits.
enum BiSplitterStyle : uint32_t {
    kBiSideBySide = 0x01,
    kBiStacked = 0x02,
    kBiResizeMask = 0x1C,
    kBiFixedFirst = 0x04,   // pane 0 keeps its size
    kBiFixedSecond = 0x08,  // pane 1 keeps its size
    kBiProportional = 0x10, // the split scales with the extent
    kBi3D = 0x20,
};

// Pane style bits.
enum BiPaneStyle : uint32_t {
    kPaneBorderMask = 0x003,
    kPaneEdgeMask = 0x00C,
    kPaneCaptionMask = 0x030,
    kPaneSmallCaption = 0x010,
    kPaneLargeCaption = 0x020,
    kPaneLookMask = 0x1C0,
    kPaneLookThin = 0x040,
    kPaneLookThick = 0x080,
    kPaneLookFlat = 0x100,
    kPaneCloseButton = 0x200,
    kPaneArrowMask = 0xC00,
    kPaneArrowLarge = 0x400,
    kPaneArrowSmall = 0x800,
};

// Button states.
enum BiButtonState { kButtonHot = 0, kButtonPressed = 1, kButtonNormal = 2 };

// Hit codes and mouse states: 0 none, 1 bar, 2/3 close button of pane 0/1, 4/5 bar button of pane 0/1.
enum BiHit { kHitNone = 0, kHitBar = 1, kHitClose0 = 2, kHitClose1 = 3, kHitArrow0 = 4, kHitArrow1 = 5 };

// System sizes the layout uses (small-caption and caption heights, caption button size).
struct BiMetrics {
    int smallCaptionHeight = 15;
    int captionHeight = 18;
    int cxSize = 18;
    int cySize = 18;
};

struct BiButton {
    PRect rect;
    int state = kButtonNormal;
};

struct BiPane {
    uint32_t style = 0;
    bool collapsed = false;
    bool shown = true;
    std::string caption;
    PRect pane;
    PRect captionRect;
    BiButton close;
    PRect client;
};

struct BiBar {
    PRect rect;
    bool shown = true;
    BiButton arrow[2];
};

// What a layout asks of the window afterwards.
enum class BiRepaint { None, Invalidate, InvalidateErase };

class CBiSplitLayout {
public:
    // True when rectangle r holds point p (right and bottom edges excluded).
    static bool Contains(const PRect& r, PPoint p);
    // Windows' MulDiv: a * b / c rounded, -1 for c == 0.
    static int MulDiv(int a, int b, int c);

    bool IsSideBySide() const { return (style & kBiSideBySide) != 0; }
    int BorderWidth(int i) const { return static_cast<int>(panes[i].style & kPaneBorderMask); }

    // Lays the panes and the bar into the client rectangle.
    BiRepaint RecalcLayout();
    // Sets the split position and the reference position and extent, then lays out.
    BiRepaint SetSplitPos(int pos);
    // Collapses an open pane or restores a collapsed one.
    BiRepaint TogglePane(int i);
    // Hit code of a client point.
    int HitTest(PPoint p) const;
    // Where the drag tracker goes for a pointer at p (side-by-side only; stacked keeps it).
    PRect MoveTracker(const PRect& tracker, PPoint p) const;
    // Glyph index (0 left, 1 right, 2 up, 3 down) of the bar button of pane i.
    int ArrowGlyph(int i) const;

    uint32_t style = kBiSideBySide | kBiFixedFirst;
    BiPane panes[2];
    BiBar bar;
    int barWidth = 3;
    int splitPos = 0;
    int refPos = 0;
    int refExtent = 0;
    PRect client;
    BiMetrics metrics;

private:
    void LayoutPane(int i, const PRect& r);
    void PlaceBar(const PRect& r);
    void PlaceBarButtons();
    void SplitLayout();
};

}  // namespace velmora
