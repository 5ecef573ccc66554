// The live display's operations on the FFT window done by this module, every other one
// passed on to the windows given (chain it below ScopeWindows).
#pragma once
#include "ostrana/trace.h"

namespace ostrana {

class FftWindows : public ChainedTraceWindows {
public:
    explicit FftWindows(ITraceWindows& others) : ChainedTraceWindows(others) {}

    bool AfficheTraceFFT() override;
    void CreatePanelTraceFFT() override;
    void ClosePanelTraceFFT() override;
    void AfficheRepereFFT() override;  // refresh thread, model lock held
    void SetCtrlText(int panel, int control, const std::string& text) override;
};

} // namespace ostrana
