// The live display's operations on the FFT window done by this module, every other one
// passed on to the windows given (chain it below ScopeWindows).
#pragma once
#include "ostrana/trace.h"

namespace ostrana {

class FftWindows : public ITraceWindows {
public:
    explicit FftWindows(ITraceWindows& others) : m_others(others) {}

    bool AfficheTraceFFT() override;
    void CreatePanelTraceFFT() override;
    void ClosePanelTraceFFT() override;
    void AfficheRepereFFT() override;  // refresh thread, model lock held
    void SetCtrlText(int panel, int control, const std::string& text) override;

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
    bool AfficheTraceXY() override { return m_others.AfficheTraceXY(); }
    void CreatePanelTraceXY() override { m_others.CreatePanelTraceXY(); }
    void ClosePanelTraceXY() override { m_others.ClosePanelTraceXY(); }
    void ControleScope(int panel, int control, int event) override { m_others.ControleScope(panel, control, event); }
    void SetCtrlVal(int panel, int control, int value) override { m_others.SetCtrlVal(panel, control, value); }
    int GetCtrlVal(int panel, int control) override { return m_others.GetCtrlVal(panel, control); }
    void SetCtrlVisible(int panel, int control, bool visible) override { m_others.SetCtrlVisible(panel, control, visible); }
    void AfficherMessage(int parent, const std::string& title, const std::string& text) override
    {
        m_others.AfficherMessage(parent, title, text);
    }
    void EffacerMessage() override { m_others.EffacerMessage(); }
    void PositionTrigger() override { m_others.PositionTrigger(); }
    void AfficheRepere() override { m_others.AfficheRepere(); }
    void AfficheRepereXY() override { m_others.AfficheRepereXY(); }
    void ValeurCurseurs() override { m_others.ValeurCurseurs(); }
    void ValeurCurseursXY() override { m_others.ValeurCurseursXY(); }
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
