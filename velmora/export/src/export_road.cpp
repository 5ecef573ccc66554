#include "export_road.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "device_identity.h"
#include "doc_export.h"
#include "doc_host.h"
#include "export_text.h"
#include "loading_indicator.h"
#include "packet_export_thread.h"
#include "param_class.h"
#include "platform/c_number.h"
#include "platform/message_box.h"
#include "platform/safe_file.h"
#include "platform/string_table.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

// What a writer keeps before it hands it to the file.
constexpr size_t kSpillSize = 1 << 16;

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

// ---- the part file ----

CExportPartFile::CExportPartFile(FILE* file, WriteFn write, const std::atomic<bool>* cancel)
    : m_file(file), m_write(std::move(write)), m_cancel(cancel)
{
}

bool CExportPartFile::Put(const char* data, size_t size)
{
    // A part cut short is removed: nothing more goes to it.
    if (!m_ok || m_stopped || size == 0)
        return m_ok;
    errno = 0;
    m_ok = (m_write ? m_write(data, size, m_file) : std::fwrite(data, 1, size, m_file)) == size;
    if (!m_ok)
        m_error = errno;
    return m_ok;
}

bool CExportPartFile::WriteRaw(const char* data, size_t size)
{
    return Put(data, size);
}

bool CExportPartFile::WriteText(const std::string& text)
{
    constexpr size_t kChunk = 1 << 16;
    std::vector<char> chunk(kChunk + 2);
    size_t used = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* stop = nl ? nl : end;
        while (p < stop) {
            const size_t n = std::min(static_cast<size_t>(stop - p), kChunk - used);
            std::memcpy(chunk.data() + used, p, n);
            used += n;
            p += n;
            if (used == kChunk) {
                if (!Put(chunk.data(), used))
                    return false;
                used = 0;
            }
        }
        if (nl) {
            chunk[used++] = '\r';
            chunk[used++] = '\n';
            p = nl + 1;
            if (used >= kChunk) {
                if (!Put(chunk.data(), used))
                    return false;
                used = 0;
            }
        }
    }
    return Put(chunk.data(), used);
}

bool CExportPartFile::Spill(std::string& out)
{
    if (out.size() < kSpillSize)
        return m_ok;
    const bool ok = WriteText(out);
    out.clear();
    return ok;
}

bool CExportPartFile::Stop()
{
    if (!m_ok || m_stopped)
        return true;
    if (m_cancel && m_cancel->load(std::memory_order_relaxed))
        m_stopped = true;
    return m_stopped;
}

// ---- the shared header lines ----

void AppendHeaderOpening(std::string& out, int rows, bool csv, const std::string& fileName)
{
    RegisterExportThreadStrings();
    if (csv) {
        out.append(static_cast<size_t>(std::max(rows, 0) + 1), ',');
        out += '\n';
    }
    out += CurrentIdentity().GetExportBanner();
    out += '\n';
    out += S(61640) + " " + fileName + "\n";
    out += S(IDS_EXPORT_FILE_SIZE);
    out += '\n';
}

void AppendHeaderRuleAndDate(std::string& out)
{
    RegisterExportThreadStrings();
    out.append(136, '-');
    out += '\n';
    char date[64];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "  %Y/%m/%d\n", &local);
    out += S(61598) + date;
}

void AppendSamplingLines(std::string& out, const CVelmoraDoc& doc)
{
    out += FormatSamplingModeLine(doc);
    out += FormatSamplingRateLine(doc);
}

void AppendTriggerPositionLine(std::string& out, const ::CParamClass& p)
{
    RegisterExportThreadStrings();
    char buf[32];
    plat::SnprintfC(buf, sizeof buf, " = %d", p.GetTriggerPercent());
    out += S(61633) + buf + "%\n";
}

void AppendPortThresholds(std::string& out, const ::CParamClass& p, const char* format, const char* lastFormat)
{
    const int family = CurrentIdentity().GetModelFamily();
    const bool compression = p.GetCompression() != 0;
    const bool type1 = compression && p.GetCompressionType() == 1;
    const int ports = family == 3 || family == 4 || family == 7 || family == 8 || (compression && !type1) ? 2
                      : type1                                                                         ? 3
                                                                                                      : 4;
    char buf[64];
    for (int i = 0; i < ports; ++i) {
        plat::SnprintfC(buf, sizeof buf, i == 3 ? lastFormat : format, 'A' + i, p.GetPortVoltage(i));
        out += buf;
    }
    if (ports < 4)
        out += '\n';
}

// ---- the parts ----

ExportPartPlan PlanExportParts(const std::string& path, long long count, int perFile)
{
    ExportPartPlan plan;
    const size_t cut = path.size() >= 4 ? path.size() - 4 : 0;
    plan.base = path.substr(0, cut);
    plan.extension = path.substr(cut);
    if (perFile <= 0 || count <= perFile)
        return plan;
    // More than one part: a folder named after the file, numbered parts inside it.
    plan.folder = true;
    plan.numbered = true;
    plan.folderPath = plan.base;
    const std::string target = plan.folderPath + "/" + FileStem(path) + plan.extension;
    plan.base = target.substr(0, target.size() - plan.extension.size());
    return plan;
}

std::string ExportPartPath(const ExportPartPlan& plan, int part)
{
    return plan.numbered ? plan.base + "_" + std::to_string(part) + plan.extension : plan.base + plan.extension;
}

bool RunExportParts(const ExportRun& run, std::unique_ptr<CExportPin> pin)
{
    // Export files carry a decimal point whatever the user's locale.
    const plat::CNumericScope numbers;
    RegisterExportThreadStrings();
    const PacketExportHooks hooks = GetPacketExportHooks();
    const std::atomic<bool>* cancel = pin ? &pin->Doc().m_bExportCancel : nullptr;
    // The end: the busy indicator closes once the pin goes; nothing of the document is read after.
    auto end = [&](bool ok) {
        if (hooks.finished)
            hooks.finished();
        if (pin)
            pin->Doc().m_bExportCancel = false;  // a stop request ends with its export
        pin.reset();
        return ok;
    };
    if (run.plan.folder && !MakeExportFolder(run.plan.folderPath, run.path))
        return end(false);
    const std::string first = ExportPartPath(run.plan, 0);
    for (int k = 0; k < std::max(run.parts, 1); ++k) {
        const std::string path = ExportPartPath(run.plan, k);
        // Each part is written as a new file that takes the part's name once it is complete.
        plat::CSafeFile part(path);
        FILE* f = part.Open() ? part.Stream() : nullptr;
        int error = part.Error();
        bool written = f != nullptr;
        bool cut = false;
        if (f) {
            CExportPartFile file(f, hooks.write, cancel);
            run.writePart(k, std::filesystem::path(path).filename().string(), file);
            written = file.Ok();
            error = file.Error();
            cut = file.Stopped();
            if (cut)
                part.Abandon();
            else if (written && !part.Commit()) {
                written = false;
                error = part.Error();
            }
        }
        if (!written) {
            // A failed export leaves nothing of itself (a retry with the same name must work):
            // its parts, the half-written one too, and the folder it made.
            part.Abandon();
            RemoveFailedExport(run.plan, f ? k + 1 : k);
            ShowExportFileFailure(error);
            return end(false);
        }
        if (cut) {
            // Stopped in the middle of the part: the unfinished file goes, the parts before stay.
            std::error_code ec;
            std::filesystem::remove(path, ec);
            if (k > 0)
                StampOrSay(first);
            else if (run.plan.folder)
                std::filesystem::remove(run.plan.folderPath, ec);  // only when empty
            return end(true);
        }
        if (cancel && cancel->load()) {
            // Stopped after a finished part: it stays.
            StampOrSay(first);
            return end(true);
        }
    }
    // Stamped and handed to the opener before the indicator closes, so that the export's work is
    // all done once the indicator is down.
    if (run.openWhenDone) {
        StampOrSay(first);
        if (hooks.open)
            hooks.open(first);
    }
    return end(true);
}

void RunIndicatorUntilExportEnds(CVelmoraDoc& doc, ILoadingIndicator& indicator)
{
    // Kept here: a close while the indicator is up may take the document with it.
    const std::shared_ptr<CExportState> state = doc.GetExportState().shared_from_this();
    indicator.SetDocument(&doc);
    if (state->AttachIndicator([&indicator] {
            indicator.SetDocument(nullptr);
            indicator.End();
        }))
        indicator.RunModal();
    state->DetachIndicator();
    indicator.SetDocument(nullptr);
}

}  // namespace velmora
