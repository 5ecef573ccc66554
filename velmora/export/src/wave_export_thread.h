// The waveform export's part files: the range split into parts of linesPerFile
// positions, the header in part 0, each part written and closed in turn on the
// export thread (the export road), then part 0 stamped and opened and the
// document let go, which closes the busy indicator.
#pragma once
#include <memory>
#include <string>

#include "export_road.h"
#include "packet_export_thread.h"
#include "wave_export.h"

namespace velmora {

class CExportPin;
class ILoadingIndicator;

// A waveform export as the thread gets it: its own copy of the request.
struct WaveExportJob {
    CExportRequest request;
    bool openWhenDone = false;
};

// The parts of a waveform export over [start, end).
ExportPartPlan PlanWaveParts(const std::string& path, int start, int end, int linesPerFile);
// The number of parts: end - start positions, linesPerFile a part, at least one.
int WavePartCount(int start, int end, int linesPerFile);

// Writes every part now, on the calling thread, holding the request's document by the pin (taken
// here when none is given); false when a folder or part could not be made or written, or the
// document has an export running already.
bool RunWaveExport(const WaveExportJob& job, std::unique_ptr<CExportPin> pin = nullptr);

// UI thread: starts an export thread on its own copy of the request, which holds the document
// from here on; false (nothing written) when it cannot.
bool StartWaveExport(const CExportRequest& request, bool openWhenDone);

// UI thread: starts the export and runs the busy indicator modally (bound to the request's
// document, so that Escape asks the export to stop) until the export has ended; an export that
// ends before the indicator is up leaves it down. False when the export could not be started.
bool RunWaveExportWithIndicator(const CExportRequest& request, bool openWhenDone, ILoadingIndicator& indicator);

}  // namespace velmora
