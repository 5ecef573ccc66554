#include "export_road.h"

#include <unistd.h>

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

// ---- the part files' life ----

CExportParts::CExportParts(ExportPartPlan plan) : m_plan(std::move(plan)) {}

CExportParts::~CExportParts()
{
    Abandon();
}

bool CExportParts::MakeFolder(const std::string& chosenPath)
{
    if (!m_plan.folder)
        return true;
    std::error_code ec;
    if (std::filesystem::create_directory(m_plan.folderPath, ec)) {
        m_madeFolder = true;
        return true;
    }
    std::error_code statusError;
    if (!ec || std::filesystem::exists(std::filesystem::symlink_status(m_plan.folderPath, statusError)))
        plat::MessageBox(S(IDS_EXPORT_CATALOG) + FileStem(chosenPath) + S(IDS_EXPORT_CATALOG_EXISTS),
                         plat::kMessageBoxCaption, plat::MB_ICONWARNING);
    else
        ShowExportFileFailure(ec.value());
    return false;
}

FILE* CExportParts::Open(int part, int& error)
{
    Drop();
    m_current = std::make_unique<plat::CSafeFile>(ExportPartPath(m_plan, part));
    FILE* f = m_current->Open() ? m_current->Stream() : nullptr;
    error = m_current->Error();
    if (!f)
        Drop();
    return f;
}

bool CExportParts::Finish(int& error)
{
    if (!m_current)
        return false;
    const bool ok = m_current->Finish();
    error = m_current->Error();
    if (ok)
        m_finished.push_back(std::move(m_current));
    Drop();
    return ok;
}

void CExportParts::Drop()
{
    if (m_current)
        m_current->Abandon();
    m_current.reset();
}

bool CExportParts::Commit(int& error)
{
    Drop();
    bool ok = true;
    for (std::unique_ptr<plat::CSafeFile>& part : m_finished) {
        if (ok && !part->Commit()) {
            ok = false;
            error = part->Error();
        }
        part->Abandon();  // after a failed commit: the new files of this part and the later ones
    }
    m_finished.clear();
    if (!ok)
        RemoveFolderIfEmpty();
    return ok;
}

void CExportParts::Abandon()
{
    Drop();
    for (std::unique_ptr<plat::CSafeFile>& part : m_finished)
        part->Abandon();
    m_finished.clear();
    RemoveFolderIfEmpty();
    m_madeFolder = false;  // the export's last word on its folder: nothing touches it after this
}

void CExportParts::RemoveFolderIfEmpty()
{
    // Only the folder this export made, and only while empty (rmdir removes nothing else).
    if (m_madeFolder && ::rmdir(m_plan.folderPath.c_str()) == 0)
        m_madeFolder = false;
}

bool RunExportParts(const ExportRun& run, std::unique_ptr<CExportPin> pin)
{
    // Export files carry a decimal point whatever the user's locale.
    const plat::CNumericScope numbers;
    RegisterExportThreadStrings();
    const PacketExportHooks hooks = GetPacketExportHooks();
    const std::atomic<bool>* cancel = pin ? &pin->Doc().m_bExportCancel : nullptr;
    CExportParts parts(run.plan);
    // The end: what was not committed goes, then the busy indicator closes once the pin goes;
    // nothing of the document or of the files is touched after.
    auto end = [&](bool ok) {
        parts.Abandon();
        if (hooks.finished)
            hooks.finished();
        if (pin)
            pin->Doc().m_bExportCancel = false;  // a stop request ends with its export
        pin.reset();
        return ok;
    };
    // A failed export leaves nothing of itself and every file that stood before as it was (a
    // retry with the same name must work): its new files and the folder it made go.
    auto fail = [&](int error) {
        parts.Abandon();
        ShowExportFileFailure(error);
        return end(false);
    };
    if (!parts.MakeFolder(run.path))
        return end(false);
    const std::string first = ExportPartPath(run.plan, 0);
    for (int k = 0; k < std::max(run.parts, 1); ++k) {
        const std::string path = ExportPartPath(run.plan, k);
        int error = 0;
        FILE* f = parts.Open(k, error);
        if (!f)
            return fail(error);
        CExportPartFile file(f, hooks.write, cancel);
        run.writePart(k, std::filesystem::path(path).filename().string(), file);
        if (!file.Ok())
            return fail(file.Error());
        if (file.Stopped()) {
            // Stopped in the middle of the part: the unfinished file goes, the parts before stay
            // (and the files the export did not reach stay as they were).
            parts.Drop();
            if (!parts.Commit(error))
                return fail(error);
            if (k > 0)
                StampOrSay(first);
            else
                parts.RemoveFolderIfEmpty();
            return end(true);
        }
        if (!parts.Finish(error))
            return fail(error);
        if (cancel && cancel->load()) {
            // Stopped after a finished part: it stays.
            if (!parts.Commit(error))
                return fail(error);
            StampOrSay(first);
            return end(true);
        }
    }
    // Every part is whole: they take their names together.
    int error = 0;
    if (!parts.Commit(error))
        return fail(error);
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
