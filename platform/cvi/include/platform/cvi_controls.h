// Controls of the panel model that a person moves: draggable markers (any control with
// ATTR_DRAGGABLE set; dropping it moves it and tells its callback EVENT_DROPPED with the new
// top in event data 1 and the new left in event data 2), the input focus leaving a control
// (EVENT_LOST_FOCUS) and a left click on a control (EVENT_LEFT_CLICK), which the view reports
// for the controls with ATTR_CLICK_EVENTS set, and the scroll bar: a
// control of kind ScrollBar with a whole-number value within minimum..maximum, a page size
// and a proportional thumb, whose callback hears EVENT_SCROLL_BAR_VALUE_CHANGED when a
// person moves it. The view (cvi_view.h) turns the mouse into the Operate* calls below;
// headless tests call them directly.
#pragma once
#include "platform/cvi_panel.h"

#include <string>

namespace cvi {

// --- a person's actions ------------------------------------------------------------------
// Drops a draggable control at (top, left): the control moves there, then its callback gets
// EVENT_DROPPED (top, left). Refused (UIE_NOT_ACCESSIBLE) for a control that may not be
// dragged, is hidden or dimmed, or lies behind a modal popup; an indicator may be dragged.
int OperateDropCtrl(int panel, int control, int top, int left);
// The control lost the input focus: its callback gets EVENT_LOST_FOCUS.
int OperateLostFocus(int panel, int control);
// A left press on the control: its callback gets EVENT_LEFT_CLICK (before any commit).
int OperateLeftClick(int panel, int control);
// Moves a scroll bar to value (kept within its range) and, when the value changed, tells
// its callback EVENT_SCROLL_BAR_VALUE_CHANGED. Refused like a dimmed or hidden control.
int OperateScroll(int panel, int control, int value);

// --- the scroll bar ----------------------------------------------------------------------
// Attribute numbers of the scroll-bar calls.
enum ScrollBarAttr {
    SCROLLBAR_VALUE = 1,         // within minimum..maximum
    SCROLLBAR_PAGE_SIZE = 2,     // the thumb's length in proportion to maximum - minimum
    SCROLLBAR_MINIMUM = 3,
    SCROLLBAR_MAXIMUM = 4,       // above the minimum
    SCROLLBAR_COLOR = 5,         // 0xRRGGBB
    SCROLLBAR_WIDTH = 6,         // pixels
    SCROLLBAR_HEIGHT = 7,
    SCROLLBAR_PROPORTIONAL = 9,  // 1: the thumb follows the page size
};
enum ScrollBarOrientation { SCROLLBAR_HORIZONTAL = 0, SCROLLBAR_VERTICAL = 1 };

// A new scroll bar on the panel (120 x 16 pixels lying, 16 x 120 standing), minimum 0,
// maximum 100, value 0, page 10, with the callback bound under that name (none when empty);
// returns its control number (the first free one from 1000), or an error.
int ScrollBar_Create(int panel, int top, int left, int orientation, const std::string& callback,
                     void* callbackData = nullptr);
// UIE_BAD_ATTRIBUTE for an unknown attribute; UIE_BAD_VALUE for a maximum not above the
// minimum or a minimum not below the maximum (the value then keeps within the new range).
int ScrollBar_SetAttribute(int panel, int control, int attr, int value);
int ScrollBar_GetAttribute(int panel, int control, int attr, int& value);
// The scroll bar goes with DiscardCtrl (cvi_panel.h).

} // namespace cvi
