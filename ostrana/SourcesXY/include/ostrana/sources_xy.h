// The XY source panel (panel 29): the X and Y source chosen among CH1-CH4 before the XY
// window opens. OK sends only a source that changed, under DialCom, and opens the window.
#pragma once

namespace ostrana {

inline constexpr int kPanelSrcXY = 29;
enum SourcesXYControl {
    kSrcOK = 2,
    kSrcX = 4,  // 4-7 X source CH1-CH4
    kSrcY = 9,  // 9-12 Y source CH1-CH4
};

// The X and Y source being chosen.
extern int SourceXY[2];

// Loads the panel with the set-up's sources; the caller shows it as a modal popup.
int CreatePanelSrcXY();
int Source_XY(int panel, int control, int event, void* data, int eventData1, int eventData2);
int ClosePanelSrcXYCallback(int panel, int event, void* data, int eventData1, int eventData2);
void ChangeLanguePanelSrc_XY(int panel);
// Registers panel 29 and its callbacks, and makes the scope panel's XY switch open it.
void InstallSourcesXY();

} // namespace ostrana
