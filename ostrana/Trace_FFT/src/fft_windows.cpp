#include "ostrana/fft_windows.h"

#include "ostrana/trace_fft.h"
#include "platform/cvi_panel.h"

namespace ostrana {

// Asked from both threads; the refresh thread holds the model lock, so nothing here takes it.
bool FftWindows::AfficheTraceFFT() { return ostrana::AfficheTraceFFT != 0 && PanelTraceFFT() != 0; }
void FftWindows::CreatePanelTraceFFT() { ostrana::CreatePanelTraceFFT(); }
void FftWindows::ClosePanelTraceFFT() { ostrana::ClosePanelTraceFFT(); }
void FftWindows::AfficheRepereFFT() { ostrana::AfficheRepereFFT(); }

void FftWindows::SetCtrlText(int panel, int control, const std::string& text)
{
    if (const int p = panel == kWinTraceFFT ? PanelTraceFFT() : 0)
        cvi::SetCtrlVal(p, control, text);
    else
        m_others.SetCtrlText(panel, control, text);
}

} // namespace ostrana
