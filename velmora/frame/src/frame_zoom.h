// The zoom box of the Zoom toolbar: its two lists, the text of a zoom scale
// (a percentage in sampling-site display, else the time one pixel spans), the
// accepted range of a scale and the reading of a typed percentage.
#pragma once
#include <array>
#include <string>

namespace velmora {

// A zoom scale is taken only strictly between these bounds.
inline constexpr double kZoomScaleLow = 0.001;
inline constexpr double kZoomScaleHigh = 1e9;
inline constexpr int kZoomListLength = 28;
// The display mode whose zoom box shows percentages (sampling site).
inline constexpr int kSamplingSiteMode = 2;

// The percentage list, largest magnification first.
const std::array<const char*, kZoomListLength>& ZoomPercentTexts();
// The scales whose times form the time list.
const std::array<double, kZoomListLength>& ZoomTimeScales();
// True when a scale lies strictly between the bounds.
bool IsZoomScaleAccepted(double zoom);
// The box text of a scale: "100%" style in mode 2, else the time of scale x sample period.
std::string ZoomText(int indexMode, double zoom, double samplePeriod);
// The leading decimal number of a text (blanks before it skipped, the rest ignored), 0 without one.
double LeadingDecimal(const std::string& text);

}  // namespace velmora
