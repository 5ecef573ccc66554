// The update hints a capture document sends to its views, and the small
// record that goes with some of them.
#pragma once
#include <cstdint>

namespace velmora {

// Hint numbers passed to UpdateAllViews; 9, 13 and 16 to 19 are not used.
enum ViewHint : int {
    HintRowsChanged = 1,        // row list or a row's channel set changed
    HintBusCollapsed = 2,       // a bus row was collapsed (CViewHint: row index)
    HintBusExpanded = 3,        // a bus row was expanded (CViewHint: row index)
    HintSelectionChanged = 4,   // another row became the selected row
    HintRowHidden = 5,          // the selected row was hidden (CViewHint: row index)
    HintRowsReshown = 6,        // hidden rows came back
    HintTopRowChanged = 7,      // the top row of the waveform view or tree changed
    HintZoomChanged = 8,        // the zoom scale changed
    HintDisplayChanged = 10,    // colours or display settings changed
    HintBarsChanged = 11,       // bars added, removed or moved
    HintCentreMoved = 12,       // the waveform view scrolled (CViewHint: centre position)
    HintListingModeChanged = 14,// the listing's index or area mode changed
    HintRowHeightChanged = 15,  // row height or font size changed
    HintNavigator = 20,         // the mouse moves over the navigator
};

// Detail of a hint; the sender fills the field its hint uses.
struct CViewHint {
    int32_t m_nRow;       // row index
    double m_dPosition;   // sample position
};

} // namespace velmora
