// The waveform export's part files: the range split into parts of linesPerFile
// positions, the header in part 0, each part written and closed in turn on the
// export thread, then the busy indicator closed, part 0 stamped and opened.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "packet_export_thread.h"
#include "wave_export.h"

namespace velmora {

class ILoadingIndicator;

// The end of one export as its busy indicator sees it. The worker reports the end once; the
// indicator closes on the UI thread, and an end that comes before the indicator is up is kept,
// so the indicator is then not brought up at all.
class CExportCompletion : public std::enable_shared_from_this<CExportCompletion> {
public:
    // UI thread, as the indicator comes up: close is what ends it. False when the export has
    // ended already (close is not kept).
    bool AttachIndicator(std::function<void()> close);
    // UI thread, before the indicator goes: nothing will call its close any more.
    void DetachIndicator();
    // Any thread, once the export has ended (completed, aborted or failed).
    void Finish();
    bool IsFinished() const;

private:
    std::function<void()> TakeClose();
    mutable std::mutex m_lock;
    bool m_finished = false;
    std::function<void()> m_close;
};

// A waveform export as the thread gets it: its own copy of the request.
struct WaveExportJob {
    CExportRequest request;
    bool openWhenDone = false;
    std::shared_ptr<CExportCompletion> completion;  // may be null
};

// The parts of a waveform export over [start, end).
ExportPartPlan PlanWaveParts(const std::string& path, int start, int end, int linesPerFile);
// The number of parts: end - start positions, linesPerFile a part, at least one.
int WavePartCount(int start, int end, int linesPerFile);

// Writes every part now, on the calling thread; false when a folder or part could not be made or
// written. The end is reported to the job's completion.
bool RunWaveExport(const WaveExportJob& job);

// Starts an export thread on its own copy of the request; false (nothing written) when it cannot.
bool StartWaveExport(const CExportRequest& request, bool openWhenDone, std::shared_ptr<CExportCompletion> completion);

// UI thread: starts the export and runs the busy indicator modally (bound to the request's
// document, so that Escape asks the export to stop) until the export has ended; an export that
// ends before the indicator is up leaves it down. False when the export could not be started.
bool RunWaveExportWithIndicator(const CExportRequest& request, bool openWhenDone, ILoadingIndicator& indicator);

}  // namespace velmora
