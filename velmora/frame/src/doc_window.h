// The window of a document inside the frame's multiple-document area: the
// waveform child frame, which stays open while its document captures.
#pragma once
#include "wave_split_frame.h"

class QMdiArea;

namespace velmora {

class CFrameDocument;

// Creates the waveform window of a document in the area; null when its panes cannot be built.
// A close request during a run does nothing; after a run it waits (pumping) up to waitMs for a
// capture thread that is still ending, and the window stays while it runs.
// main: the main frame's services the waveform view keeps in step (null: none); contrast: the
// data contrast whose differences the view marks (null: none).
CWaveSplitFrame* CreateDocumentChild(QMdiArea* area, CFrameDocument& doc, IWaveFrameHost* host, int waitMs,
                                     IWaveMainServices* main = nullptr, const IWaveContrast* contrast = nullptr);

} // namespace velmora
