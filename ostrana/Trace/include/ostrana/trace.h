// Live display: LancerAffichageTrace opens the trace window of an instrument mode and starts
// that mode's refresh task in a pool of one thread; FermerAffichageTrace stops the task
// (waiting for its running pass while the user-interface thread keeps handling events) and
// closes the mode's windows. The windows themselves are reached through ITraceWindows.
#pragma once
#include "ostrana/communication.h"
#include "ostrana/langue_textes.h"
#include "ostrana/trace_state.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace ostrana {

// Panel numbers of the windows the display opens and closes.
inline constexpr int kWinMain = 4;
inline constexpr int kWinScopeControls = 7;      // scope control panel
inline constexpr int kWinTrace = 32;     // scope trace window
inline constexpr int kWinTraceA = 33;
inline constexpr int kWinTraceFFT = 34;
inline constexpr int kWinTraceR = 35;
inline constexpr int kWinTraceXY = 36;
inline constexpr int kWinMesures = 19;    // automatic measurement panel

// Controls the display uses.
inline constexpr int kCtrlFftSwitch = 91;       // scope control panel: FFT display switch
inline constexpr int kCtrlFftHidden = 88;       // scope control panel: hidden with the FFT window
inline constexpr int kCtrlAcqIndicator = 84;    // scope control panel: trigger-state indicator
inline constexpr int kCtrlVdivFirst = 13;       // scope control panel: V/div of CH1 (CH4: 16)
inline constexpr int kCtrlPhaseText = 21;       // scope trace window
inline constexpr int kCtrlMarkerFirst = 48;     // scope trace window: marker of CH1 (CH4: 51)
inline constexpr int kCtrlFftPhaseText = 14;    // FFT window
inline constexpr int kMainHeightWithoutFft = 385;
inline constexpr int kEventCommit = 1;

struct PanelRect {
    int top = 0, left = 0, height = 0, width = 0;
};

// The windows and panels the display opens, closes and updates. Calls marked "refresh
// thread" come from the refresh task while it holds TraceModelMutex(): they write the
// windows' models and never a widget, and wait neither for DialCom nor for the
// user-interface thread (which takes the same lock to repaint). Later parts of the
// program fill them; TraceWindowsStandIn records the calls.
class ITraceWindows {
public:
    virtual ~ITraceWindows() = default;
    // User-interface thread.
    virtual void CreatePanelTrace() = 0;    // opens and shows the scope trace window
    virtual void CreatePanelTraceR() = 0;   // the recorder trace window
    virtual void CreatePanelTraceA() = 0;   // the analyser window
    virtual bool PanelOpen(int panel) = 0;  // its FenPrinc entry is set
    virtual PanelRect PanelGeometry(int panel) = 0;
    virtual void DiscardPanel(int panel) = 0;  // and clears its FenPrinc entry
    virtual void SetPanelHeight(int panel, int height) = 0;
    virtual bool MesuresAutoAffichees() = 0;
    virtual void CreatePanelMeas() = 0;
    virtual void ClosePanelMeas() = 0;
    virtual bool AfficheTraceXY() = 0;
    virtual void CreatePanelTraceXY() = 0;
    virtual void ClosePanelTraceXY() = 0;
    virtual bool AfficheTraceFFT() = 0;
    virtual void CreatePanelTraceFFT() = 0;
    virtual void ClosePanelTraceFFT() = 0;
    // Control callback of the scope control panel, on the user-interface thread; it takes
    // DialCom itself.
    virtual void ControleScope(int panel, int control, int event) = 0;

    // Either thread (the panel models).
    virtual void SetCtrlVal(int panel, int control, int value) = 0;
    virtual int GetCtrlVal(int panel, int control) = 0;
    virtual void SetCtrlText(int panel, int control, const std::string& text) = 0;
    virtual void SetCtrlVisible(int panel, int control, bool visible) = 0;
    virtual void AfficherMessage(int parentPanel, const std::string& title, const std::string& text) = 0;
    virtual void EffacerMessage() = 0;

    // Refresh thread: markers, read-outs, references and drawing of the scope windows.
    virtual void PositionTrigger() = 0;
    virtual void AfficheRepere() = 0;
    virtual void AfficheRepereXY() = 0;
    virtual void AfficheRepereFFT() = 0;
    virtual void ValeurCurseurs() = 0;
    virtual void ValeurCurseursXY() = 0;
    virtual void AffichageReference() = 0;
    // Draws Pt (or Ptz in a persistence frame): the frame's mode, the previous pass's mode
    // and the frame's points per curve block.
    virtual void TraceCourbes(int modeTrame, int previousMode, int nbPointsTrame) = 0;
    // The measurement block (284 bytes), or nullptr; it may send the measurement reference
    // channel on `session` and takes no lock: the task holds DialCom around it.
    virtual void LectureMesuresAutomatiques(const std::uint8_t* block) = 0;
};

// A window module in the live display's chain: the operations it does not take itself go to
// the windows below it (the next module, or the stand-ins).
class ChainedTraceWindows : public ITraceWindows {
public:
    explicit ChainedTraceWindows(ITraceWindows& others) : m_others(others) {}

    void CreatePanelTrace() override { m_others.CreatePanelTrace(); }
    void CreatePanelTraceR() override { m_others.CreatePanelTraceR(); }
    void CreatePanelTraceA() override { m_others.CreatePanelTraceA(); }
    bool PanelOpen(int panel) override { return m_others.PanelOpen(panel); }
    // The place of the module's own open window (OwnPanel) is read here, the others below.
    PanelRect PanelGeometry(int panel) override;
    void DiscardPanel(int panel) override { m_others.DiscardPanel(panel); }
    void SetPanelHeight(int panel, int height) override { m_others.SetPanelHeight(panel, height); }
    bool MesuresAutoAffichees() override { return m_others.MesuresAutoAffichees(); }
    void CreatePanelMeas() override { m_others.CreatePanelMeas(); }
    void ClosePanelMeas() override { m_others.ClosePanelMeas(); }
    bool AfficheTraceXY() override { return m_others.AfficheTraceXY(); }
    void CreatePanelTraceXY() override { m_others.CreatePanelTraceXY(); }
    void ClosePanelTraceXY() override { m_others.ClosePanelTraceXY(); }
    bool AfficheTraceFFT() override { return m_others.AfficheTraceFFT(); }
    void CreatePanelTraceFFT() override { m_others.CreatePanelTraceFFT(); }
    void ClosePanelTraceFFT() override { m_others.ClosePanelTraceFFT(); }
    void ControleScope(int panel, int control, int event) override { m_others.ControleScope(panel, control, event); }
    // The controls of the module's own open window (OwnPanel) are set here, the others below.
    void SetCtrlVal(int panel, int control, int value) override;
    int GetCtrlVal(int panel, int control) override;
    void SetCtrlText(int panel, int control, const std::string& text) override;
    void SetCtrlVisible(int panel, int control, bool visible) override;
    void AfficherMessage(int parent, const std::string& title, const std::string& text) override
    {
        m_others.AfficherMessage(parent, title, text);
    }
    void EffacerMessage() override { m_others.EffacerMessage(); }
    void PositionTrigger() override { m_others.PositionTrigger(); }
    void AfficheRepere() override { m_others.AfficheRepere(); }
    void AfficheRepereXY() override { m_others.AfficheRepereXY(); }
    void AfficheRepereFFT() override { m_others.AfficheRepereFFT(); }
    void ValeurCurseurs() override { m_others.ValeurCurseurs(); }
    void ValeurCurseursXY() override { m_others.ValeurCurseursXY(); }
    void AffichageReference() override { m_others.AffichageReference(); }
    void TraceCourbes(int modeTrame, int previousMode, int nbPointsTrame) override
    {
        m_others.TraceCourbes(modeTrame, previousMode, nbPointsTrame);
    }
    void LectureMesuresAutomatiques(const std::uint8_t* block) override { m_others.LectureMesuresAutomatiques(block); }

protected:
    // The panel handle of window number panel when it is this module's and open, else 0.
    virtual int OwnPanel(int /*panel*/) { return 0; }

    ITraceWindows& m_others;
};

// What the display reads of the program's settings (`Setup`) and its link.
struct TraceEnvironment {
    InstrumentLink* link = nullptr;
    ITraceWindows* windows = nullptr;
    double* VersionLogiciel = nullptr;      // firmware version of the instrument
    std::int32_t* FenetreFFTOuverte = nullptr;  // the FFT window was open
    std::int32_t* FenetreTrace = nullptr;   // top, left, height, width of the trace windows
    int* LangueAppli = nullptr;
    // The refresh tasks of the recorder and analyser modes, where built; without one the
    // mode opens its window and schedules nothing.
    std::function<int()> TacheRefreshTraceR;
    std::function<int()> TacheRefreshTraceA;
};

// Installs the environment (before the first LancerAffichageTrace).
void SetTraceEnvironment(const TraceEnvironment& environment);
const TraceEnvironment& GetTraceEnvironment();
// The program's language as the environment gives it (0 when unset or outside 0-4).
int EnvironmentLanguage();
// The instrument's firmware is older than 2.0 (false when the environment does not say).
bool FirmwareBelow2();

// Vertical auto-range switched on by the scope control panel.
extern std::atomic<int> AutoRangeV;

// The curve request of the link: "ZC:CAL:HTTP?\r" over USB, the HTTP request with the
// instrument's address otherwise; false (request empty) when that address is not a dotted
// IPv4 address.
bool BuildCurveRequest(bool usb, const char* address, char (&request)[kRequestSize]);

// Starts live display in mode 0 (scope), 16 (persistence), 1 (recorder) or 2 (analyser).
void LancerAffichageTrace(int mode);
// Stops live display: returns once the refresh task's pass has ended.
void FermerAffichageTrace(int mode);

// Timing of the scope task, in seconds (tests shorten them).
struct ScopeTaskTiming {
    double pass = 0.050;           // wait at the start of every pass
    double slowLink = 0.100;       // more for firmware below 2.0
    double dialPoll = 0.020;       // poll of DialCom
    double recoverCommand = 1.0;   // after draining the command link
    double recoverNetwork = 2.0;   // before draining on a network link
    double autoRange = 1.0;        // after a V/div change
    double autoRangeMath = 2.0;    // the same while a channel shows a math function
    double stopPoll = 0.020;       // step of the auto-range waits, which watch for a stop
};
extern ScopeTaskTiming g_scopeTiming;

// The scope refresh task (modes 0 and 16), run on the pool thread; returns 0 once
// TacheTraceActivee is found cleared.
int TacheRefreshTrace();
// The frozen-pass counter of the network link (0-99), kept from run to run.
int FrozenPassCounter();
void SetFrozenPassCounter(int value);

} // namespace ostrana
