// Texts of the toolbar controls (string table ids) and their registration.
#pragma once

namespace velmora {

enum ToolbarString : unsigned {
    kIdsCountRange = 61561,        // "Please enter a number between 1 and 65535!"
    kIdsHeightRange180 = 61562,    // "Please enter a number between 1 and 180!"
    kIdsPercentRange = 61564,      // "Please enter a number between 0% and 100%!"
    kIdsPageRangeHead = 61595,     // "Please enter a number between!"
    kIdsPageRangeTail = 61596,     // " "
    kIdsPercentRange1to99 = 61793, // "Please enter a number between 1% and 99%!"
    kIdsHeightRangeHead = 61794,   // "Please enter a number between 1 and "
    kIdsCountLabel = 61447,        // " Count"
    kIdsHeightLabel = 61448,       // "Height"
    kIdsPageLabel = 61449,         // "Page"
    kIdsTbStandard = 61466,
    kIdsTbTrigger = 61467,
    kIdsTbRunStop = 61468,
    kIdsTbSampling = 61469,
    kIdsTbTriggerContent = 61470,
    kIdsTbDisplayMode = 61471,
    kIdsTbTriggerDelay = 61477,    // also the label "Trigger Delay"
    kIdsTbData = 61480,
    kIdsTbMousePattern = 61482,
    kIdsTbZoom = 61483,
    kIdsTbHeight = 61484,
    kIdsTbWindows = 61486,
    kIdsTbFontSize = 65004,        // also the label "Font Size"
    kIdsTbContrastScreen = 65059,
};

// Registers the texts (once).
void RegisterToolbarStrings();

}  // namespace velmora
