// The trace windows as the live display reaches them, with the scope window's operations
// done by this module (opening, its panel model, drawing) and every other one passed on to
// the windows given (the other windows' modules, or their stand-ins).
#pragma once
#include "ostrana/trace.h"

namespace ostrana {

class ScopeWindows : public ChainedTraceWindows {
public:
    explicit ScopeWindows(ITraceWindows& others) : ChainedTraceWindows(others) {}

    void CreatePanelTrace() override;
    bool PanelOpen(int panel) override;
    void DiscardPanel(int panel) override;
    void TraceCourbes(int modeTrame, int previousMode, int nbPointsTrame) override;

    // Refresh thread, model lock held: the scope window's markers, read-outs and references.
    void PositionTrigger() override;
    void AfficheRepere() override;
    void ValeurCurseurs() override;
    void AffichageReference() override;

protected:
    int OwnPanel(int panel) override;
};

} // namespace ostrana
