// The Qt side of the tab control (cvi_tab.h): a strip of tab titles that follows the model.
#pragma once

class QWidget;

namespace cvi {

// A tab strip for the tab control; picking a tab goes through OperateSelectTab.
QWidget* MakeTabStrip(int panel, int control, QWidget* parent);
// Brings the strip's titles and current tab in line with the model; false when widget is
// no tab strip (the caller then makes one).
bool SyncTabStrip(QWidget* widget, int panel, int control);

} // namespace cvi
