/*
 * Carries out what a person does to a control (drop, loss of focus, click, scroll) and offers
 * scroll bars as controls of the panel model. Each entry point checks its target first and returns
 * a negative UiError before anything is touched. After the checks the model is changed and only
 * then the control's callback runs, so a callback that reads the model back sees the new state.
 * This code holds no state of its own: a scroll bar's range, page size, colour and size are
 * control attributes in the model.
 */
#include "platform/cvi_controls.h"

#include <algorithm>

namespace cvi {
namespace {

// ScrollBar_Create takes the first unused number from here upward: with 1000 and 1001 present on
// the panel, the next bar is 1002.
inline constexpr int kFirstScrollBarNumber = 1000;

// The result code of the read is dropped; v starts as fallback so that it is never read
// uninitialised.
int IntAttrOf(int panel, int control, Attr attr, int fallback = 0)
{
    int v = fallback;
    GetCtrlAttribute(panel, control, attr, v);
    return v;
}

// UIE_OK when a person may act on the control: it exists, is shown and not dimmed, and its
// panel takes input.
int Reachable(int panel, int control)
{
    if (!PanelExists(panel))
        return UIE_BAD_PANEL;
    if (!CtrlExists(panel, control))
        return UIE_BAD_CONTROL;
    if (!IsAccessible(panel) || !IntAttrOf(panel, control, ATTR_VISIBLE) || IntAttrOf(panel, control, ATTR_DIMMED))
        return UIE_NOT_ACCESSIBLE;
    return UIE_OK;
}

// Not a yes/no answer: UIE_OK means yes and a UiError says why not, so callers test for rc < 0.
int IsScrollBar(int panel, int control)
{
    if (!PanelExists(panel))
        return UIE_BAD_PANEL;
    if (!CtrlExists(panel, control) || GetCtrlKind(panel, control) != CtrlKind::ScrollBar)
        return UIE_BAD_CONTROL;
    return UIE_OK;
}

} // namespace

int OperateDropCtrl(int panel, int control, int top, int left)
{
    if (int rc = Reachable(panel, control); rc < 0)
        return rc;
    if (!IntAttrOf(panel, control, ATTR_DRAGGABLE))
        return UIE_NOT_ACCESSIBLE;
    // The new place is stored before the callback runs, which also receives it as event data.
    SetCtrlAttribute(panel, control, ATTR_TOP, top);
    SetCtrlAttribute(panel, control, ATTR_LEFT, left);
    CallCtrlCallback(panel, control, EVENT_DROPPED, top, left);
    return UIE_OK;
}

// Reachable is not asked here, so a control that was dimmed or hidden in the meantime still hears
// that it lost the focus.
int OperateLostFocus(int panel, int control)
{
    if (!PanelExists(panel))
        return UIE_BAD_PANEL;
    if (!CtrlExists(panel, control))
        return UIE_BAD_CONTROL;
    CallCtrlCallback(panel, control, EVENT_LOST_FOCUS);
    return UIE_OK;
}

int OperateLeftClick(int panel, int control)
{
    if (int rc = Reachable(panel, control); rc < 0)
        return rc;
    CallCtrlCallback(panel, control, EVENT_LEFT_CLICK);
    return UIE_OK;
}

int OperateScroll(int panel, int control, int value)
{
    // The kind is checked before reachability, so a control of another kind gives UIE_BAD_CONTROL
    // even when it is dimmed.
    if (int rc = IsScrollBar(panel, control); rc < 0)
        return rc;
    if (int rc = Reachable(panel, control); rc < 0)
        return rc;
    // The stored value is compared before and after the set, instead of trusting the argument;
    // asking for the value already held returns UIE_OK without an event.
    int before = 0, after = 0;
    GetCtrlVal(panel, control, before);
    SetCtrlVal(panel, control, Value(value));
    GetCtrlVal(panel, control, after);
    if (after != before)
        CallCtrlCallback(panel, control, EVENT_SCROLL_BAR_VALUE_CHANGED);
    return UIE_OK;
}

int ScrollBar_Create(int panel, int top, int left, int orientation, const std::string& callback,
                     void* callbackData)
{
    if (!PanelExists(panel))
        return UIE_BAD_PANEL;
    int number = kFirstScrollBarNumber;
    while (CtrlExists(panel, number))
        ++number;
    const int rc = NewCtrl(panel, CtrlKind::ScrollBar, number, "", top, left);
    if (rc < 0)
        return rc;
    // Any orientation other than SCROLLBAR_VERTICAL makes a horizontal bar.
    const bool vertical = orientation == SCROLLBAR_VERTICAL;
    SetCtrlAttribute(panel, number, ATTR_ORIENTATION, vertical ? 1 : 0);
    SetCtrlAttribute(panel, number, ATTR_WIDTH, vertical ? 16 : 120);
    SetCtrlAttribute(panel, number, ATTR_HEIGHT, vertical ? 120 : 16);
    SetCtrlVal(panel, number, Value(0));
    // An empty name leaves the bar without a callback. If binding fails, the bar is discarded
    // again, so an error never leaves a new control behind.
    if (!callback.empty()) {
        if (int bound = InstallCtrlCallback(panel, number, callback, callbackData); bound < 0) {
            DiscardCtrl(panel, number);
            return bound;
        }
    }
    return number;
}

int ScrollBar_SetAttribute(int panel, int control, int attr, int value)
{
    if (int rc = IsScrollBar(panel, control); rc < 0)
        return rc;
    // Both limits are needed below: a value must lie within them, ends included, while the minimum
    // must stay strictly under the maximum. With a range of 0 to 100, a minimum of 99 is taken and
    // 100 is refused.
    double lo = 0, hi = 0;
    GetCtrlAttribute(panel, control, ATTR_MIN_VALUE, lo);
    GetCtrlAttribute(panel, control, ATTR_MAX_VALUE, hi);
    switch (attr) {
    case SCROLLBAR_VALUE: {
        if (value < lo || value > hi)
            return UIE_BAD_VALUE;
        return SetCtrlVal(panel, control, Value(value));
    }
    case SCROLLBAR_PAGE_SIZE: return SetCtrlAttribute(panel, control, ATTR_PAGE_SIZE, std::max(value, 0));
    case SCROLLBAR_MINIMUM:
        if (value >= hi)
            return UIE_BAD_VALUE;
        return SetCtrlAttribute(panel, control, ATTR_MIN_VALUE, double(value));
    case SCROLLBAR_MAXIMUM:
        if (value <= lo)
            return UIE_BAD_VALUE;
        return SetCtrlAttribute(panel, control, ATTR_MAX_VALUE, double(value));
    case SCROLLBAR_COLOR: return SetCtrlAttribute(panel, control, ATTR_BACK_COLOR, value);
    case SCROLLBAR_WIDTH: return SetCtrlAttribute(panel, control, ATTR_WIDTH, value);
    case SCROLLBAR_HEIGHT: return SetCtrlAttribute(panel, control, ATTR_HEIGHT, value);
    case SCROLLBAR_PROPORTIONAL: return SetCtrlAttribute(panel, control, ATTR_PROPORTIONAL_THUMB, value != 0 ? 1 : 0);
    default: return UIE_BAD_ATTRIBUTE;
    }
}

int ScrollBar_GetAttribute(int panel, int control, int attr, int& value)
{
    if (int rc = IsScrollBar(panel, control); rc < 0)
        return rc;
    double d = 0;
    switch (attr) {
    case SCROLLBAR_VALUE: return GetCtrlVal(panel, control, value);
    case SCROLLBAR_PAGE_SIZE: return GetCtrlAttribute(panel, control, ATTR_PAGE_SIZE, value);
    case SCROLLBAR_MINIMUM:
    case SCROLLBAR_MAXIMUM: {
        // The limits are kept as doubles, so they are read into d and cut to int.
        const int rc = GetCtrlAttribute(panel, control, attr == SCROLLBAR_MINIMUM ? ATTR_MIN_VALUE : ATTR_MAX_VALUE, d);
        value = int(d);
        return rc;
    }
    case SCROLLBAR_COLOR: return GetCtrlAttribute(panel, control, ATTR_BACK_COLOR, value);
    case SCROLLBAR_WIDTH: return GetCtrlAttribute(panel, control, ATTR_WIDTH, value);
    case SCROLLBAR_HEIGHT: return GetCtrlAttribute(panel, control, ATTR_HEIGHT, value);
    case SCROLLBAR_PROPORTIONAL: return GetCtrlAttribute(panel, control, ATTR_PROPORTIONAL_THUMB, value);
    default: return UIE_BAD_ATTRIBUTE;
    }
}

} // namespace cvi
