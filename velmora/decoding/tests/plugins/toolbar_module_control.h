// What the toolbar test decoder library lets a test script and observe.
#pragma once
#include <cstdint>

struct ToolbarModuleControl {
    int captionLength = 0;     // > 0: button 0's caption is that many 'K's
    int checkedButton = -1;    // the button whose InitPlugIn writes 1 into the check state
    int inits = 0;             // InitPlugIn calls
    int lastIndex = -1;        // and the index of the last one
    int destroys = 0;          // DestroyPlugIn calls
    int events = 0;            // PlugInEventHandler calls
    int lastEvent = 0;         // and the command id of the last one
    int16_t filterKind = 4000; // what GetFiltrateFormat gives for the filter button
};

using ToolbarModuleControlFn = ToolbarModuleControl* (*)();

// The command ids of the library's two buttons.
inline constexpr int kToolbarEventCommand = 50100;
inline constexpr int kToolbarFilterCommand = 50101;
