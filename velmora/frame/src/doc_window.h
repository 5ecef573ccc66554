// The window of a document inside the frame's multiple-document area: the
// waveform child frame, which stays open while its document captures.
#pragma once
#include "wave_split_frame.h"

#include <functional>

class QMdiArea;

namespace velmora {

class CFrameContrast;
class CFrameDocument;

// Creates the waveform window of a document in the area; null when its panes cannot be built.
// A close request during a run does nothing; after a run it waits (pumping) up to waitMs for a
// capture thread that is still ending, and the window stays while it runs.
// main: the main frame's services the waveform view keeps in step; contrast: the data contrast
// whose differences the view marks and that follows the rows (null: none); refreshContrast: the
// main frame's contrast again after rows were reversed.
CWaveSplitFrame* CreateDocumentChild(QMdiArea* area, CFrameDocument& doc, IWaveFrameHost* host, int waitMs,
                                     IWaveMainServices* main, CFrameContrast* contrast,
                                     std::function<void()> refreshContrast);

} // namespace velmora
