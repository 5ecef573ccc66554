/*
 * Holds the two fixed zoom lists and converts between a zoom scale and the text of the zoom box. A
 * scale is the inverse of the magnification: in mode 2 its text is 100 / scale as a percentage, in
 * other modes the scale times the sample period as a time.
 */
#include "frame_zoom.h"

#include "time_text.h"

#include <cstdio>
#include <cstdlib>
#include "platform/c_number.h"

namespace velmora {

const std::array<const char*, kZoomListLength>& ZoomPercentTexts()
{
    static const std::array<const char*, kZoomListLength> texts = {
        "100000%", "20000%", "10000%", "5000%",   "2000%",   "1000%",    "800%",      "500%",       "400%", "200%",
        "100%",    "50%",    "20%",    "10%",     "5%",      "2%",       "1%",        "0.2%",       "0.1%", "0.02%",
        "0.01%",   "0.002%", "0.001%", "0.0002%", "0.0001%", "0.00001%", "0.000001%", "0.0000001%"};
    return texts;
}

// Entry i is the scale of percentage entry i, so both lists must keep one order: index 6 holds
// 0.125, and 100 / 0.125 gives 800%.
const std::array<double, kZoomListLength>& ZoomTimeScales()
{
    static const std::array<double, kZoomListLength> scales = {
        0.001, 0.005, 0.01,  0.02,  0.05,   0.1,    0.125,  0.2,    0.25,    0.5,      1,         2,         4,   10,
        20,    50,    100,   500,   1000,   5000,   10000,  50000,  100000,  500000,   1000000,   10000000,  1e8, 1e9};
    return scales;
}

bool IsZoomScaleAccepted(double zoom)
{
    return zoom > kZoomScaleLow && zoom < kZoomScaleHigh;
}

std::string ZoomText(int indexMode, double zoom, double samplePeriod)
{
    std::string text;
    if (indexMode == kSamplingSiteMode) {
        char buf[64];
        // Seven decimals just reach the end of the list: 100 / 1e9 prints as 0.0000001.
        plat::SnprintfC(buf, sizeof buf, "%0.7f", 100.0 / zoom);
        text = buf;
        CTimeText::TrimNumberText(text);
        return text + "%";
    }
    CTimeText::TimeToText(zoom * samplePeriod, text);
    return text;
}

double LeadingDecimal(const std::string& text)
{
    // strtod skips the leading blanks and stops at the first character that is not part of it.
    return plat::StrtodC(text.c_str(), nullptr);
}

}  // namespace velmora
