// A tab control of panels on the panel model: a canvas control of a frame panel becomes a
// tab strip whose pages are child panels of the frame, one showing at a time. When a person
// picks a tab, the picked page becomes active and its panel callback gets EVENT_TAB_CHANGED.
#pragma once
#include <vector>

namespace cvi {

// Sent to the page panel that a person picked (its callback reads the active page back).
inline constexpr int EVENT_TAB_CHANGED = 6000;

// Attributes of a tab control (int).
inline constexpr int EASYTAB_ATTR_ACTIVE_PANEL = 3800;  // the showing page's panel handle
// Any other attribute number is kept as given and read back (the panel file's own settings).

// Height of the strip of tab titles above the pages, in pixels.
inline constexpr int kTabStripHeight = 24;

// Turns the canvas control into a tab control; returns its control id (the canvas's), or a
// negative UiError.
int EasyTab_ConvertFromCanvas(int panel, int canvasControl);
// Loads panels from their builders as pages (child panels of the frame, in order, tab titles
// their panel titles) into pages; the first page of an empty control becomes active. row is
// the tab row (only row 0 is drawn). Returns 0 or a negative UiError.
int EasyTab_LoadPanels(int panel, int tabControl, int row, const std::vector<int>& resourceIds,
                       std::vector<int>& pages);
int EasyTab_SetAttribute(int panel, int tabControl, int attribute, int value);
int EasyTab_GetAttribute(int panel, int tabControl, int attribute, int& value);

// The pages of a tab control in order (empty when it is none).
std::vector<int> TabPages(int panel, int control);
bool IsTabCtrl(int panel, int control);

// A person picks the tab of page: makes it active and sends EVENT_TAB_CHANGED to its panel
// callback. Refused (UIE_NOT_ACCESSIBLE) when the frame does not take input.
int OperateSelectTab(int panel, int tabControl, int page);

} // namespace cvi
