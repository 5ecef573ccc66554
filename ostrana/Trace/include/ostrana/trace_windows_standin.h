// Trace windows that only record: every call is kept as a line ("CreatePanelTrace",
// "SetCtrlVal 7 84 1", ...), panels open and close in a table, controls keep their values
// and texts. Ostrana runs on it until the windows are built; tests read what the display
// asked for.
#pragma once
#include "ostrana/trace.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ostrana {

// Stands in for the real windows behind ITraceWindows, so the display logic can run with nothing
// on screen. Create and close requests go through Open and Close with a panel number and the line
// to record, and the AfficheTrace queries answer from IsOpen, so the caller sees the effect of its
// own earlier requests. Drawing and cursor requests leave just their name in the call list. Tests
// prepare panels with SetOpen and SetGeometry, run the display, then read the calls and control
// states back.
class TraceWindowsStandIn : public ITraceWindows {
public:
    // Called after each recorded call, outside the stand-in's lock.
    std::function<void(const std::string& call)> onCall;

    // Returns a copy, so a test can walk the list while another thread goes on recording.
    std::vector<std::string> Calls() const;
    int Count(const std::string& call) const;
    void ClearCalls();
    std::string Text(int panel, int control) const;
    bool Visible(int panel, int control) const;
    int PanelHeight(int panel) const;
    bool MessageShown() const;
    // Threads that ControleScope ran on.
    std::vector<std::thread::id> ControleScopeThreads() const;
    void SetGeometry(int panel, const PanelRect& r);
    void SetOpen(int panel, bool open);

    void CreatePanelTrace() override { Open(kWinTrace, "CreatePanelTrace"); }
    void CreatePanelTraceR() override { Open(kWinTraceR, "CreatePanelTraceR"); }
    void CreatePanelTraceA() override { Open(kWinTraceA, "CreatePanelTraceA"); }
    bool PanelOpen(int panel) override;
    PanelRect PanelGeometry(int panel) override;
    void DiscardPanel(int panel) override;
    void SetPanelHeight(int panel, int height) override;
    // The answer comes from the panel's open state rather than a flag of its own, so
    // CreatePanelMeas and ClosePanelMeas are what change it.
    bool MesuresAutoAffichees() override { return IsOpen(kMeasurePanel); }
    void CreatePanelMeas() override { Open(kMeasurePanel, "CreatePanelMeas"); }
    void ClosePanelMeas() override { Close(kMeasurePanel, "ClosePanelMeas"); }
    bool AfficheTraceXY() override { return IsOpen(kWinTraceXY); }
    void CreatePanelTraceXY() override { Open(kWinTraceXY, "CreatePanelTraceXY"); }
    void ClosePanelTraceXY() override { Close(kWinTraceXY, "ClosePanelTraceXY"); }
    bool AfficheTraceFFT() override { return IsOpen(kWinTraceFFT); }
    void CreatePanelTraceFFT() override { Open(kWinTraceFFT, "CreatePanelTraceFFT"); }
    void ClosePanelTraceFFT() override { Close(kWinTraceFFT, "ClosePanelTraceFFT"); }
    void ControleScope(int panel, int control, int event) override;

    void SetCtrlVal(int panel, int control, int value) override;
    int GetCtrlVal(int panel, int control) override;
    void SetCtrlText(int panel, int control, const std::string& text) override;
    void SetCtrlVisible(int panel, int control, bool visible) override;
    void AfficherMessage(int parentPanel, const std::string& title, const std::string& text) override;
    void EffacerMessage() override;

    void PositionTrigger() override { Record("PositionTrigger"); }
    void AfficheRepere() override { Record("AfficheRepere"); }
    void AfficheRepereXY() override { Record("AfficheRepereXY"); }
    void AfficheRepereFFT() override { Record("AfficheRepereFFT"); }
    void ValeurCurseurs() override { Record("ValeurCurseurs"); }
    void ValeurCurseursXY() override { Record("ValeurCurseursXY"); }
    void AffichageReference() override { Record("AffichageReference"); }
    // The three arguments are dropped: a test can count drawing passes, but cannot tell their mode
    // or number of points from the recorded line.
    void TraceCourbes(int, int, int) override { Record("TraceCourbes"); }
    void LectureMesuresAutomatiques(const std::uint8_t* block) override;

    // Public, so that tests can name the measurement window in calls such as SetOpen.
    static constexpr int kMeasurePanel = 19;

private:
    void Record(const std::string& call);
    void Open(int panel, const std::string& call);
    void Close(int panel, const std::string& call);
    bool IsOpen(int panel) const;

    // Mutable so that const readers can lock it. A std::mutex is not recursive: code already
    // holding it must not call a method that locks it again.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    // A set holds a panel number once, so opening 19 twice still leaves one entry to remove.
    std::set<int> m_open;
    std::map<int, PanelRect> m_geometry;
    // The key is panel then control, because control numbers repeat between panels: {7, 84} and
    // {32, 84} are separate entries.
    std::map<std::pair<int, int>, int> m_values;
    std::map<std::pair<int, int>, std::string> m_texts;
    std::map<std::pair<int, int>, bool> m_visible;
    std::map<int, int> m_heights;
    bool m_message = false;
    std::vector<std::thread::id> m_controleThreads;
};

} // namespace ostrana
