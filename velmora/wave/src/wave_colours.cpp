/*
 * Builds the waveform colour set from the profile's "CustomColor" section, passing a built-in
 * default along with each key. For printing, the frame turns white, and unless the profile turns
 * it off, the background, bus text and time colours read before are replaced as well.
 */
#include "wave_paint_params.h"

#include "platform/profile.h"

namespace velmora {

namespace {
plat::COLORREF Colour(const char* key, plat::COLORREF def)
{
    return static_cast<plat::COLORREF>(plat::CProfile::Default()->GetInt("CustomColor", key, static_cast<int>(def)));
}
}  // namespace

WaveColours LoadWaveColours(bool printing)
{
    WaveColours c;
    c.background = Colour("BKWaveClr", 0x000000);
    c.busText = Colour("WaveBusTextClr", 0xFFFFFF);
    c.time = Colour("TimeClr", 0xFFFFFF);
    c.cursor = Colour("CURSOR", 0xFFFFFF);
    c.busUnline = Colour("Busunline", 0x333333);
    c.busError = Colour("BusError", 0x0000FF);
    c.busErrorText = Colour("BusErrorText", 0xFFFFFF);
    c.unknownLine = Colour("UNKNOWLINE", 0x333333);
    c.enableBar = Colour("EnableBar", 0x818080);
    c.analog = Colour("AnalogClr", 0xFFFFFF);
    c.analogPen = plat::CProfile::Default()->GetInt("CustomColor", "AnalogPen", 0);
    if (printing) {
        c.frame = 0xFFFFFF;
        // On by default. A stored 0 keeps the screen colours on paper, though the frame above
        // stays white either way.
        if (plat::CProfile::Default()->GetInt("CustomColor", "WhilePrint", 1) != 0) {
            c.background = 0xFFFFFF;
            c.busText = 0x000000;
            c.time = 0x000000;
        }
    }
    return c;
}

}  // namespace velmora
