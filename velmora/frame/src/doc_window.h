// The window of a document inside the frame's multiple-document area: the
// waveform child frame, with a close request that stops a running capture.
#pragma once
#include "wave_split_frame.h"

class QMdiArea;

namespace velmora {

class CFrameDocument;

// Creates the waveform window of a document in the area; null when its panes cannot be built.
// A close request stops the document's capture and waits (pumping) up to waitMs for its thread;
// the window stays while the thread still runs.
CWaveSplitFrame* CreateDocumentChild(QMdiArea* area, CFrameDocument& doc, IWaveFrameHost* host, int waitMs);

} // namespace velmora
