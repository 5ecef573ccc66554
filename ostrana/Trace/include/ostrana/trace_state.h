// The display state that the trace windows and the refresh task share: DataTrace, the plot
// arrays, the reference traces, the colour tables and the run flags of the refresh task.
//
// Threads: the refresh task writes DataTrace's header fields, Pt, PtLectFFT and Ptz, and the
// window callbacks on the user-interface thread write the geometry, cursor and zoom fields.
// Both do so holding TraceModelMutex(), and the user-interface thread repaints from the
// model under the same lock; the flags below are atomics that one side writes and the other
// polls.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

namespace ostrana {

inline constexpr int kPlotPoints = 500;     // plot points of a displayed trace
inline constexpr int kFftSamples = 2500;    // words of an FFT curve block
inline constexpr int kFftReference = 1250;  // points of an FFT reference
inline constexpr int kImageBytes = 44000;   // persistence image: 176 rows of 250 bytes
inline constexpr int kUnitTextSize = 30;
inline constexpr int kRequestSize = 204;

struct DataTraceRecord {
    // The order the channels are drawn in on this pass (the scope drawing rotates it; the FFT
    // window follows it).
    int TabVoie[4] = {0, 1, 2, 3};
    std::int16_t PosVoie[4] = {};
    int GaucheGraphe = 0;
    int VoieActive[4] = {};
    unsigned MasqueVoies = 0;
    char RequeteCourbe[kRequestSize] = {};
    double RetardTrig = 0;
    double NiveauTrig[4] = {};
    int SourceTrig = 0;
    double XTrig = 0;
    double YTrig = 0;
    int HauteurGraphe = 345;
    int LargeurGraphe = 416;
    int NbCurseurs = 0;
    int CurseurTrig = 0;
    int Curseur1 = 0;
    int Curseur2 = 0;
    int CurseurPhase = 0;
    int VerrouTrig = 1;
    unsigned EtatAcquisition = 0xFFFFFFFFu;
    int EtatRunStop = -1;
    int ScrollBarZoom = 0;
    int ZoomActif = 0;
    double FacteurZoomMem = 100;
    std::uint16_t DebutZoomMem = 0;
    std::uint16_t IndexBdtZoomMem = 5;
    std::uint16_t IndexBdtZoomRef = 0;
    std::uint16_t NbDefauts = 0;
    std::uint16_t NbFichiersRec = 0;
    int ZoomActifFFT = 0;
    double FacteurZoomFFT = 100;
    std::uint16_t DebutZoomFFT = 0;
    std::uint16_t IndexZoomFFT = 0;
    std::uint16_t IndexZoomFFTRef = 0;
    int ScrollBarZoomFFT = 0;
    int HauteurGrapheFFT = 0;
    int LargeurGrapheFFT = 0;
    int NbCurseursFFT = 0;
    int Curseur1FFT = 0;
    int Curseur2FFT = 0;
    std::int16_t PosVoieFFT[4] = {};
    int HauteurGrapheXY = 0;
    int LargeurGrapheXY = 0;
    int Curseur1XY = 0;
    int Curseur2XY = 0;
};

extern DataTraceRecord DataTrace;

// Plot points of CH1-CH4 on the 20-bit sample scale (0 = no sample).
extern std::int32_t Pt[4][kPlotPoints];
extern std::int32_t PtRef[4][kPlotPoints];
extern std::int32_t PtRefFFT[4][kFftReference];
extern char UnitRef[4][kUnitTextSize];
extern char UnitRefFFT[4][kUnitTextSize];
// The last 2500-word curves, input of the FFT window.
extern std::int32_t PtLectFFT[4][kFftSamples];
// The last persistence image.
extern std::uint8_t Ptz[kImageBytes];

inline constexpr std::int32_t CouleurTrace[4] = {0xFF0000, 0x00A000, 0x6464FF, 0xFF00FF};
inline constexpr std::int32_t CouleurTraceRef[4] = {0xFF8080, 0x80FF80, 0xB0B0FF, 0xFF80FF};

// The refresh task may run; every wait of the task ends when it turns 0.
extern std::atomic<int> TacheTraceActivee;
// The display is frozen (the instrument is stopped).
extern std::atomic<int> StopRefresh;
// Handle of the one-thread pool of the refresh task; 0 when none runs.
extern std::atomic<int> poolHandle;
// The trigger marker must be placed again (zoom commands, scroll bar, refresh task).
extern std::atomic<int> newPos;
// New trigger settings were applied (trigger controls); the refresh task clears it.
extern std::atomic<int> ChangeTrig;

// The one lock of the display model (DataTrace, the plot arrays, the windows' panel
// models): held by the refresh task while it writes them and by the user-interface thread
// while it reads them to repaint. Not held across an exchange with the instrument.
std::mutex& TraceModelMutex();

// Sets every entry of Pt to 0.
void RazTableauPt();
// Clears reference n (0-3; 55 all four); any other n changes nothing.
void RazTableauPtRef(int n);

} // namespace ostrana
