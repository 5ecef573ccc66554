// The XY window (panel 36): one scope channel against another. Opening at the saved place,
// closing, the layout on every resize, the source markers along the top and left edges that
// show and set the sources' vertical positions, the two measurement cursors with their
// read-outs. The XY curve itself is drawn by the scope refresh task.
//
// AfficheRepereXY and ValeurCurseursXY are also called by the refresh thread while it holds
// TraceModelMutex(): they write the panel model only.
#pragma once
#include "ostrana/trace.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace ostrana {

inline constexpr int kPanelTraceXY = 36;

// Controls of panel 36.
enum TraceXYControl {
    kXYGraphe = 10,
    kXYMarqueX = 15,      // 15-18 X markers of CH1-CH4 (top edge)
    kXYLabelX = 2,        // 2-5 their labels
    kXYMarqueY = 11,      // 11-14 Y markers of CH1-CH4 (left edge)
    kXYLabelY = 6,        // 6-9 their labels
    kXYInfoX = 31,
    kXYInfoY = 30,
    kXYRefX = 21,
    kXYRefY = 32,
    kXYCadreX = 19,
    kXYCadreY = 20,
    kXYNomX = 25,
    kXYNomY = 22,
    kXYX1 = 26, kXYX2 = 27, kXYdX = 28,
    kXYY1 = 23, kXYY2 = 24, kXYdY = 29,
};

// A marker was dropped: event data 1 its new top, event data 2 its new left.
inline constexpr int kEventMarqueurDepose = 21;  // cvi::EVENT_DROPPED
// Key code of Ctrl+C.
inline constexpr int kToucheCtrlCXY = 0x40043;
// Cursor colours.
inline constexpr int kCouleurCurseur1 = 0x0000FF;
inline constexpr int kCouleurCurseur2 = 0x800080;
// The graph's left edge with and without the cursor read-outs.
inline constexpr int kGaucheAvecCurseurs = 128;
inline constexpr int kGaucheSansCurseurs = -2;

// 1 while the window is open.
extern std::atomic<int> AfficheTraceXY;
// Remembered cursor positions (x, y of cursor 1 and cursor 2) in graph units.
extern double PosCurseursXY[2][2];

// What the window reaches outside this module; the program fills them.
struct TraceXYHooks {
    // Top, left, height, width of the XY window in Setup.
    std::int32_t* FenetreXY = nullptr;
    // The instrument's name for the title.
    std::function<std::string()> NomDuScope;
};
TraceXYHooks& TraceXYParts();
void ResetTraceXYParts();

int CreatePanelTraceXY();
int ClosePanelTraceXY();
int AjustTraceXY(int panel, int event, void* data, int eventData1, int eventData2);
void AfficheRepereXY();
void AffichageCurseursXY();
void ValeurCurseursXY();
int ReglageXY(int panel, int control, int event, void* data, int eventData1, int eventData2);
int RefVoieXY(int panel, int control, int event, void* data, int eventData1, int eventData2);
void ChangeLanguePanelTraceXY(int panel);
// Closes the window from the scope panel's XY switch: the XY display flag goes off.
void FermerTraceXY();
// Writes a source's description into the X (axis 0) or Y (axis 1) read-out.
void InfosSourceXY(int axis, const std::string& info);
// Registers panel 36 and its callbacks, and the scope panel's XY hooks.
void InstallTraceXY();

// The trace windows with the XY window of this module; every other call goes to the
// windows given.
class TraceXYWindows : public ITraceWindows {
public:
    explicit TraceXYWindows(ITraceWindows& others) : m_others(others) {}

    bool AfficheTraceXY() override { return ostrana::AfficheTraceXY.load() != 0; }
    void CreatePanelTraceXY() override { ostrana::CreatePanelTraceXY(); }
    void ClosePanelTraceXY() override { ostrana::ClosePanelTraceXY(); }
    void AfficheRepereXY() override { ostrana::AfficheRepereXY(); }
    void ValeurCurseursXY() override { ostrana::ValeurCurseursXY(); }

    void CreatePanelTrace() override { m_others.CreatePanelTrace(); }
    void CreatePanelTraceR() override { m_others.CreatePanelTraceR(); }
    void CreatePanelTraceA() override { m_others.CreatePanelTraceA(); }
    bool PanelOpen(int panel) override { return m_others.PanelOpen(panel); }
    PanelRect PanelGeometry(int panel) override { return m_others.PanelGeometry(panel); }
    void DiscardPanel(int panel) override { m_others.DiscardPanel(panel); }
    void SetPanelHeight(int panel, int height) override { m_others.SetPanelHeight(panel, height); }
    bool MesuresAutoAffichees() override { return m_others.MesuresAutoAffichees(); }
    void CreatePanelMeas() override { m_others.CreatePanelMeas(); }
    void ClosePanelMeas() override { m_others.ClosePanelMeas(); }
    bool AfficheTraceFFT() override { return m_others.AfficheTraceFFT(); }
    void CreatePanelTraceFFT() override { m_others.CreatePanelTraceFFT(); }
    void ClosePanelTraceFFT() override { m_others.ClosePanelTraceFFT(); }
    void ControleScope(int panel, int control, int event) override { m_others.ControleScope(panel, control, event); }
    void SetCtrlVal(int panel, int control, int value) override { m_others.SetCtrlVal(panel, control, value); }
    int GetCtrlVal(int panel, int control) override { return m_others.GetCtrlVal(panel, control); }
    void SetCtrlText(int panel, int control, const std::string& text) override { m_others.SetCtrlText(panel, control, text); }
    void SetCtrlVisible(int panel, int control, bool visible) override { m_others.SetCtrlVisible(panel, control, visible); }
    void AfficherMessage(int parent, const std::string& title, const std::string& text) override
    {
        m_others.AfficherMessage(parent, title, text);
    }
    void EffacerMessage() override { m_others.EffacerMessage(); }
    void PositionTrigger() override { m_others.PositionTrigger(); }
    void AfficheRepere() override { m_others.AfficheRepere(); }
    void AfficheRepereFFT() override { m_others.AfficheRepereFFT(); }
    void ValeurCurseurs() override { m_others.ValeurCurseurs(); }
    void AffichageReference() override { m_others.AffichageReference(); }
    void TraceCourbes(int modeTrame, int previousMode, int nbPointsTrame) override
    {
        m_others.TraceCourbes(modeTrame, previousMode, nbPointsTrame);
    }
    void LectureMesuresAutomatiques(const std::uint8_t* block) override { m_others.LectureMesuresAutomatiques(block); }

private:
    ITraceWindows& m_others;
};

} // namespace ostrana
