// The waveform view's two search windows as the view drives them: "Waveform-Find"
// and "Pulse Width-Find ", each moving the view's bars through its OnMoveBar.
#pragma once
#include <memory>

namespace velmora {

class CVelmoraDoc;
class CWaveView;
class IWaveSearchWindow;

// kind 0 Find, 1 Find Pulse Width; null for another kind or without a document or view.
std::unique_ptr<IWaveSearchWindow> MakeWaveSearchWindow(CVelmoraDoc* doc, CWaveView* view, int kind);

}  // namespace velmora
