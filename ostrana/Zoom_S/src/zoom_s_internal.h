// What the files of the scope zoom window share.
#pragma once
#include "ostrana/zoom_s.h"

#include <string>

namespace ostrana::zs {

inline constexpr int kZsCursor1Colour = 0x0000FF;
inline constexpr int kZsCursor2Colour = 0x800080;

const ZoomSEnvironment& Env();
int* Fen();
int Open(int number);  // the panel of that number when it exists, else 0
void Text(int panel, int control, const std::string& text);
void Show(int panel, int control, bool on);
void Place(int panel, int control, int top, int left);
std::string Unite(double value, const char* unit);  // Format_unite, shown
bool InfosVoiesOn();
std::string SelectedLabel(int panel, int control);

// The panels built in code (the panel file's part).
void BuildZoomS(int panel);
void BuildInfoZS(int panel);
// The panel-size layout of the window.
void LayoutZS(int panel);
// The memory graph's traces (without its s/div read-out).
void PlotMemoryTraces(int panel);

} // namespace ostrana::zs
