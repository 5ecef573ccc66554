#include "wave_export_thread.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>
#include <filesystem>

#include "loading_indicator.h"
#include "platform/c_number.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "platform/ui_call.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

constexpr int kDefaultLinesPerFile = 60000;

std::string S(unsigned id)
{
    return plat::LoadString(id);
}

std::string FileStem(const std::string& path)
{
    return std::filesystem::path(path).stem().string();
}

void StampOrSay(const std::string& path)
{
    if (!StampFileSize(path))
        plat::MessageBox("Write EcPortFile Size Error");
}

}  // namespace

bool CExportCompletion::AttachIndicator(std::function<void()> close)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_finished)
        return false;
    m_close = std::move(close);
    return true;
}

void CExportCompletion::DetachIndicator()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_close = nullptr;
}

std::function<void()> CExportCompletion::TakeClose()
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::function<void()> close = std::move(m_close);
    m_close = nullptr;
    return close;
}

void CExportCompletion::Finish()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_finished)
            return;
        m_finished = true;
        if (!m_close)
            return;  // kept: the indicator sees it when it comes up
    }
    // The indicator belongs to the UI thread; it is taken there, so a detach in between wins.
    plat::UiCall::Post([self = shared_from_this()] {
        if (std::function<void()> close = self->TakeClose())
            close();
    });
}

bool CExportCompletion::IsFinished() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_finished;
}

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

bool RunWaveExport(const WaveExportJob& job)
{
    // Export files carry a decimal point whatever the user's locale.
    const plat::CNumericScope numbers;
    RegisterWaveExportStrings();
    const PacketExportHooks hooks = GetPacketExportHooks();
    auto finish = [&] {
        if (job.completion)
            job.completion->Finish();
    };
    CExportRequest request = job.request;
    CVelmoraDoc* doc = request.document;
    if (!doc) {
        finish();
        return false;
    }
    // The range never reaches past the record.
    const int length = static_cast<int>(doc->GetRecordLength());
    request.end = std::min(request.end, length);
    request.start = std::clamp(request.start, 0, std::max(request.end, 0));
    const int l = request.linesPerFile > 0 ? request.linesPerFile : kDefaultLinesPerFile;
    doc->m_bExportCancel = false;

    const ExportPartPlan plan = PlanWaveParts(request.path, request.start, request.end, l);
    if (plan.folder && !MakeExportFolder(plan.folderPath, request.path)) {
        finish();
        return false;
    }
    const int parts = WavePartCount(request.start, request.end, l);
    const std::string first = PacketPartPath(plan, 0);
    std::string out;
    for (int k = 0; k < parts; ++k) {
        const std::string path = PacketPartPath(plan, k);
        CExportRequest part = request;
        part.path.clear();
        part.start = request.start + k * l;
        part.end = std::min(part.start + l, request.end);
        errno = 0;
        FILE* f = std::fopen(path.c_str(), "wb");
        int error = errno;
        bool written = f != nullptr;
        if (written) {
            out.clear();
            CWavePartFile file(f, hooks.write);
            if (k == 0)
                WriteWaveHeader(part, std::filesystem::path(path).filename().string(), out);
            if (doc->HasWaveData())
                WriteWaveData(part, out, &file);
            written = file.WriteText(out) && file.Ok();
            error = file.Error();
            errno = 0;
            if (std::fclose(f) != 0 && written) {
                written = false;
                error = errno;
            }
        }
        if (!written) {
            // A failed export leaves nothing of itself (a retry with the same name must work):
            // its parts, the half-written one too, and the folder it made.
            RemoveFailedExport(plan, f ? k + 1 : k);
            ShowExportFileFailure(error);
            finish();
            return false;
        }
        if (doc->m_bExportCancel.exchange(false)) {
            StampOrSay(first);
            finish();
            return true;
        }
    }
    // Stamped and handed to the opener before the indicator closes, so that the export's work is
    // all done once the indicator is down.
    if (job.openWhenDone) {
        StampOrSay(first);
        if (hooks.open)
            hooks.open(first);
    }
    finish();
    return true;
}

bool StartWaveExport(const CExportRequest& request, bool openWhenDone, std::shared_ptr<CExportCompletion> completion)
{
    auto job = std::make_unique<WaveExportJob>();
    job->request = request;
    job->openWhenDone = openWhenDone;
    job->completion = std::move(completion);
    CExportFileThread thread;
    return thread.Start() && thread.PostWaveExport(std::move(job));
}

bool RunWaveExportWithIndicator(const CExportRequest& request, bool openWhenDone, ILoadingIndicator& indicator)
{
    auto completion = std::make_shared<CExportCompletion>();
    if (!StartWaveExport(request, openWhenDone, completion))
        return false;
    indicator.SetDocument(request.document);
    if (completion->AttachIndicator([&indicator] { indicator.End(); }))
        indicator.RunModal();
    completion->DetachIndicator();
    return true;
}

}  // namespace velmora
