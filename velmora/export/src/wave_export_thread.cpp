/*
 * Splits a waveform range into part files and writes them through the shared part runner.
 * StartWaveExport copies the request into a job and posts it to a new thread, while RunWaveExport
 * holds the document by a pin, limits the range, plans the parts and gives RunExportParts a
 * callback that fills part k. A per-file count of zero or less falls back to the default
 * throughout.
 */
#include "wave_export_thread.h"

#include <algorithm>

#include "doc_export.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

constexpr int kDefaultLinesPerFile = 60000;

}  // namespace

// Rounds up: 0 to 10 with 4 a part gives (10 + 3) / 4 = 3. An empty or reversed range still gives
// one part.
int WavePartCount(int start, int end, int linesPerFile)
{
    const long long count = std::max(0LL, static_cast<long long>(end) - start);
    const int l = linesPerFile > 0 ? linesPerFile : kDefaultLinesPerFile;
    return count == 0 ? 1 : static_cast<int>((count + l - 1) / l);
}

ExportPartPlan PlanWaveParts(const std::string& path, int start, int end, int linesPerFile)
{
    const int l = linesPerFile > 0 ? linesPerFile : kDefaultLinesPerFile;
    return PlanExportParts(path, std::max(0LL, static_cast<long long>(end) - start), l);
}

bool RunWaveExport(const WaveExportJob& job, std::unique_ptr<CExportPin> pin)
{
    RegisterWaveExportStrings();
    CExportRequest request = job.request;
    CVelmoraDoc* doc = request.document;
    if (!doc || (!pin && !(pin = CExportPin::Take(*doc))))
        return false;
    // The range never reaches past the record.
    const int length = static_cast<int>(doc->GetRecordLength());
    // The end is cut first because the start is clamped against it: 150 to 200 in a record of 100
    // becomes the empty range 100 to 100.
    request.end = std::min(request.end, length);
    request.start = std::clamp(request.start, 0, std::max(request.end, 0));
    const int l = request.linesPerFile > 0 ? request.linesPerFile : kDefaultLinesPerFile;

    ExportRun run;
    run.path = request.path;
    run.plan = PlanWaveParts(request.path, request.start, request.end, l);
    run.parts = WavePartCount(request.start, request.end, l);
    run.openWhenDone = job.openWhenDone;
    run.writePart = [&](int k, const std::string& fileName, CExportPartFile& file) {
        CExportRequest part = request;
        part.path.clear();
        part.start = request.start + k * l;
        // The last part may be short: 5 to 12 with 4 a part gives 5 to 9, then 9 to 12.
        part.end = std::min(part.start + l, request.end);
        std::string out;
        if (k == 0)
            WriteWaveHeader(part, fileName, out);
        if (doc->HasWaveData())
            WriteWaveData(part, out, &file);
        file.WriteText(out);
    };
    return RunExportParts(run, std::move(pin));
}

bool StartWaveExport(const CExportRequest& request, bool openWhenDone)
{
    auto job = std::make_unique<WaveExportJob>();
    job->request = request;
    job->openWhenDone = openWhenDone;
    CExportFileThread thread;
    return thread.Start() && thread.PostWaveExport(std::move(job));
}

bool RunWaveExportWithIndicator(const CExportRequest& request, bool openWhenDone, ILoadingIndicator& indicator)
{
    if (!request.document || !StartWaveExport(request, openWhenDone))
        return false;
    RunIndicatorUntilExportEnds(*request.document, indicator);
    return true;
}

}  // namespace velmora
