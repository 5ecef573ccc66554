// The trace windows as the live display reaches them, with the scope window's operations
// done by this module (opening, its panel model, drawing) and every other one passed on to
// the windows given (the other windows' modules, or their stand-ins).
#pragma once
#include "ostrana/trace.h"

namespace ostrana {

class ScopeWindows : public ITraceWindows {
public:
    explicit ScopeWindows(ITraceWindows& others) : m_others(others) {}

    void CreatePanelTrace() override;
    bool PanelOpen(int panel) override;
    PanelRect PanelGeometry(int panel) override;
    void DiscardPanel(int panel) override;
    void SetCtrlVal(int panel, int control, int value) override;
    int GetCtrlVal(int panel, int control) override;
    void SetCtrlText(int panel, int control, const std::string& text) override;
    void SetCtrlVisible(int panel, int control, bool visible) override;
    void TraceCourbes(int modeTrame, int previousMode, int nbPointsTrame) override;

    void CreatePanelTraceR() override { m_others.CreatePanelTraceR(); }
    void CreatePanelTraceA() override { m_others.CreatePanelTraceA(); }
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
    void AfficherMessage(int parent, const std::string& title, const std::string& text) override
    {
        m_others.AfficherMessage(parent, title, text);
    }
    void EffacerMessage() override { m_others.EffacerMessage(); }
    // Refresh thread, model lock held: the scope window's markers, read-outs and references.
    void PositionTrigger() override;
    void AfficheRepere() override;
    void AfficheRepereXY() override { m_others.AfficheRepereXY(); }
    void AfficheRepereFFT() override { m_others.AfficheRepereFFT(); }
    void ValeurCurseurs() override;
    void ValeurCurseursXY() override { m_others.ValeurCurseursXY(); }
    void AffichageReference() override;
    void LectureMesuresAutomatiques(const std::uint8_t* block) override { m_others.LectureMesuresAutomatiques(block); }

private:
    ITraceWindows& m_others;
};

} // namespace ostrana
