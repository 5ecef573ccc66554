// The recorder window's two measurement cursors and their read-out column: AffichageCurseursR
// switches them on or off with the set-up, ValeurCurseursR keeps them inside one fault
// section in the ten-fault view, places them once on a channel's minimum and maximum when
// the Display menu asks for it, makes them follow a channel's trace when they are attached
// to it, and writes the dates and times of both cursors, dX, 1/dX and the channels' values.
//
// Threads: both run on the refresh thread and on the user-interface thread, with
// TraceModelMutex() held (the positions they keep between calls are part of the model): the
// members InstallCurseursR puts in TraceRParts() take it on the user-interface thread.
#pragma once
#include <cstdint>
#include <string>

namespace ostrana {

// Read-out controls of panel 35.
enum RecorderCursorControl {
    kCursRFrame = 6,
    kCursRX1Label = 13, kCursRX1Date = 12, kCursRX1Time = 11,
    kCursRX2Label = 16, kCursRX2Date = 15, kCursRX2Time = 14,
    kCursRDXLabel = 19, kCursRDXDays = 18, kCursRDXTime = 17,
    kCursRInvDX = 20,
};
// Per channel CH1-CH4: the frame of its value block, its name and its Y1, Y2, dY texts.
inline constexpr int kCursRBlockFrame[4] = {10, 9, 8, 7};
inline constexpr int kCursRChannelName[4] = {22, 26, 30, 34};

// Plot points of a recorder trace and the points of one fault section in the ten-fault view.
inline constexpr int kPointsSection = 50;
inline constexpr int kPointTrigSection = 10;   // a fault capture's trigger within its section
// Cursor heights where a followed trace has no sample, and the band cursors are held in.
inline constexpr std::int32_t kCursRDefaultY1 = 425984;
inline constexpr std::int32_t kCursRDefaultY2 = 622592;
inline constexpr std::int32_t kCursRYMin = 394178;
inline constexpr std::int32_t kCursRYMax = 654908;
inline constexpr int kCursRColour1 = 0x0000FF;
inline constexpr int kCursRColour2 = 0x800080;
inline constexpr int kGaucheGrapheCurseurs = 128;
inline constexpr int kGaucheGrapheSansCurseurs = -2;

// --- the rules, on plain values ---------------------------------------------------------
// The ten-fault view keeps both cursors in one section: the one that moved (cursor 1
// first) decides the section and the other is brought into it. x1, x2 are the cursors'
// positions and kept1, kept2 those of the previous call; returns the section.
int ConfinerCurseurs(double& x1, double& x2, double kept1, double kept2);

// The one-shot min/max placement over points [first, end) of a trace whose points without a
// sample hold `empty`: cursor 1 on the largest value (the lowest point of the signal),
// cursor 2 on the smallest, searched from the first point that is not empty. False, and
// nothing changed, when every point of the range is empty.
struct PlacementMinMax {
    int x1 = 0, x2 = 0;
    std::int32_t y1 = 0, y2 = 0;
};
bool ChercherMinMax(const std::int32_t* row, int first, int end, std::int32_t empty, PlacementMinMax& out);

// The height of a cursor following a trace at x: the point there (the default where it has
// no sample), held within the cursor band. False, and y unchanged, for an x outside the
// trace's 500 points.
bool HauteurCurseurSuivi(const std::int32_t* row, double x, std::int32_t missing, double& y);

// The time axis of the read-out: seconds per plot point, the time stamp of the origin
// (0 when the recording has none) and the point the origin sits at.
struct AxeTempsR {
    double dt = 0;
    std::uint32_t t0 = 0;
    int b = 0;
};
// duration: the recording's duration; capture: the fault-capture mode; x1: cursor 1 (its
// section chooses the fault in the ten-fault view); times: the 100 fault times.
AxeTempsR AxeTemps(double duration, int capture, int zoomDefaut, int currentDefault, int nbDefauts,
                   const std::uint32_t* times, double x1);

// The texts of one cursor's time (cursor 1 or 2) at T seconds (0.0005 already added): with
// a time stamp its date (month first in English) and time of day; without one the elapsed
// time, whole in the label below a day, else the label, the day count and the time.
struct TexteTempsCurseur {
    std::string label, date, time;
    bool dateTimeVisible = false;
};
TexteTempsCurseur TexteCurseurTemps(int cursor, double T, bool stamped, bool minMax, int langue);

// The texts of dX for v seconds between the cursors, and of 1/dX.
struct TexteEcart {
    std::string label, days, time, inverse;
    bool detailVisible = false;   // the day count and the time (a dX of a day or more)
};
TexteEcart TexteEcartCurseurs(double v, int langue);

// --- the operations on the recorder window -------------------------------------------------
// The text a person reads on a control: a text message's or a string's value, any other
// control's label; nothing for a control the panel does not have.
void TexteControle(int panel, int control, const std::string& text);
void AffichageCurseursR();
void ValeurCurseursR();
// The kept cursor positions back to their start values (for a new program run and tests).
void ResetCurseursR();
// Fills the cursor members of TraceRParts().
void InstallCurseursR();

} // namespace ostrana
