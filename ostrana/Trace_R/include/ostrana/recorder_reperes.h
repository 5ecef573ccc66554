// The recorder window's markers: for every channel present a channel marker at the graph's
// left edge (its zero line), the trigger-level markers of fault detection at the window's
// right edge and the trigger-type image; AfficheRepereR places them, and dropping a marker
// sets the channel's offset or trigger level through the recorder control panel, as if it
// had been typed there.
//
// Threads: AfficheRepereR runs on the refresh thread and on the user-interface thread with
// TraceModelMutex() held (the member InstallReperesR puts in TraceRParts() takes it on the
// user-interface thread); the drop callbacks run on the user-interface thread and take no
// lock (the recorder control panel takes DialCom itself).
#pragma once
#include <string>

namespace ostrana {

// Controls of panel 35 for channel k (0-3): first numbers, + k.
enum RecorderMarkerControl {
    kRepRVoie = 55,        // channel marker
    kRepRVoieLabel = 38,
    kRepRImage = 73,       // trigger-type image
    kRepRNiveau1 = 47,     // level-1 marker
    kRepRNiveau1Label = 51,
    kRepRNiveau2 = 43,     // level-2 marker
    kRepRNiveau2Label = 2,
};
// Controls of the recorder control panel (panel 6) the drops set, + k: the channel
// positions it shares with the scope panel's columns and its two trigger levels (the
// panel's own numbers, ostrana/controle_recorder.h).
enum RecorderDropTarget {
    kChuteOffset = 23,
    kChuteNiveau1 = 41,
    kChuteNiveau2 = 45,
};

// Positions are in 1/22 division from the centre: +88 the top edge, -88 the bottom edge.
inline constexpr int kPositionBord = 88;
// Marker widths on the plot and as a stub beyond an edge.
inline constexpr int kLargeurRepere = 10;
inline constexpr int kLargeurBout = 3;

// Where a marker at position v goes for a plot area H pixels high.
struct PlaceRepere {
    int top = 0, width = 0, labelTop = 0;
    bool horsPlot = false;  // beyond an edge: drawn as a stub
};
PlaceRepere PlacerRepere(double v, int H);

// A marker dropped with its top at t: the top counted (held within 7..H + 7), whether the
// drop was past an end (the marker and its label then move to the end), and the position
// in divisions from the centre (+4 at the top, -4 at the bottom).
struct ChuteRepere {
    int t = 0;
    bool borne = false;
    int markerTop = 0, labelTop = 0;
    double divisions = 0;
};
ChuteRepere ChuteRepereR(int t, int H);

// A scale S (unit per division) in the unit of its display prefix: 0.005 becomes 5 (mV).
double EchellePrefixee(double S);

// The image file of trigger type `type` (0-4) for channel k (0-3), in the bitmap folder;
// empty for a type outside 0-4.
std::string NomImageTypeTrig(int type, int channel);

// The program's folder, where the "bitmap" folder lies (empty: the working folder).
void SetDossierProgrammeR(const std::string& folder);

// --- the operations ------------------------------------------------------------------------
void AfficheRepereR();
int RefVoieR(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int RefLvl1(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int RefLvl2(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// The window's markers, images and cursor read-out controls, added to panel 35 as it is
// built (after its channel markers 55-58): draggable markers with their drop callbacks.
void AjouterReperesCurseursR(int panel);
// Binds "RefVoieR", "RefLvl1" and "RefLvl2" and fills the marker member of TraceRParts().
void InstallReperesR();

} // namespace ostrana
