#include "packet_export_thread.h"

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "device_identity.h"
#include "doc_host.h"
#include "packet_export_file.h"
#include "param_class.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "time_text.h"
#include "velmora_doc.h"
#include "wave_export_thread.h"
#include "platform/c_number.h"

namespace velmora {

namespace {

const plat::StringEntry kThreadStrings[] = {
    {IDS_EXPORT_OPEN_FAILED, "Failed to Open/Create file!", nullptr, nullptr},
    {IDS_EXPORT_CATALOG, "It needs to create the new catalog for Export. The ", nullptr, nullptr},
    {IDS_EXPORT_CATALOG_EXISTS, " catalog  has existed, please reselect!", nullptr, nullptr},
    {IDS_EXPORT_FILE_SIZE, "//File size:", nullptr, nullptr},
    {IDS_EXPORT_DISK_TOO_LOW, "The software detects that the free hard disk space in your PC is too low!", nullptr,
     nullptr},
    {61640, "//Filename:", nullptr, nullptr},
    {61598, "// File created on:", nullptr, nullptr},
    {61608, "// RAM size", nullptr, nullptr},
    {61633, "// Trigger Properties: Trigger position", nullptr, nullptr},
    {61614, "//                    Trigger count", nullptr, nullptr},
    {61615, "//                    Trigger page", nullptr, nullptr},
    {61634, "//           Trigger delay ", nullptr, nullptr},
    {65071, "// Data Length:", nullptr, nullptr},
    {65076, "// Total Length:", nullptr, nullptr},
    {61613, "//                    Trigger level: \t", nullptr, nullptr},
    {61624, "// Channel name:", nullptr, nullptr},
    {61625, "// Signal Filter:", nullptr, nullptr},
};

std::mutex g_hooksLock;
PacketExportHooks& Hooks()
{
    static PacketExportHooks hooks;
    return hooks;
}
PacketExportHooks CurrentHooks()
{
    std::lock_guard<std::mutex> lock(g_hooksLock);
    return Hooks();
}

std::string S(unsigned id)
{
    return plat::LoadString(id);
}

std::string Format(const char* format, double v)
{
    char buf[64];
    plat::SnprintfC(buf, sizeof buf, format, v);
    return buf;
}

std::string Format(const char* format, long long v)
{
    char buf[64];
    plat::SnprintfC(buf, sizeof buf, format, v);
    return buf;
}

std::string Time(double seconds)
{
    std::string t;
    CTimeText::TimeToText(seconds, t);
    return t;
}

void Finish(const PacketExportHooks& hooks)
{
    if (hooks.finished)
        hooks.finished();
}

std::string FileStem(const std::string& path)
{
    return std::filesystem::path(path).stem().string();
}

}  // namespace

void RegisterExportThreadStrings()
{
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kThreadStrings); });
}

PacketExportHooks SetPacketExportHooks(PacketExportHooks hooks)
{
    std::lock_guard<std::mutex> lock(g_hooksLock);
    PacketExportHooks previous = std::move(Hooks());
    Hooks() = std::move(hooks);
    return previous;
}

PacketExportHooks GetPacketExportHooks()
{
    return CurrentHooks();
}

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

PacketPartPlan PlanPacketParts(const std::string& path, int first, int last, int perFile)
{
    return PlanExportParts(path, static_cast<long long>(last) - first + 1, perFile);
}

std::string PacketPartPath(const PacketPartPlan& plan, int part)
{
    return plan.numbered ? plan.base + "_" + std::to_string(part) + plan.extension : plan.base + plan.extension;
}

void WritePacketHeader(const PacketExportRequest& r, const std::string& fileName, std::string& out, int* headerLength)
{
    if (!r.busOutput || !r.doc)
        return;
    RegisterExportThreadStrings();
    CVelmoraDoc& doc = *r.doc;
    CParamClass& p = doc.GetParam();
    const PacketExportHooks hooks = CurrentHooks();
    const int rows = doc.GetViewItemCount();
    const bool compression1 = p.GetCompression() && p.GetCompressionType() == 1;
    const bool compression2 = p.GetCompression() && p.GetCompressionType() != 1;
    const double period = doc.ComputeSamplePeriod();
    const bool counts = r.dataFormat2 == 2;
    char date[64];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "  %Y/%m/%d\n", std::localtime(&now));
    auto port = [&](int i, const char* format) { return Format(format, p.GetPortVoltage(i)); };
    const std::string delay = counts ? "Clock = " + std::to_string(p.GetTriggerDelay())
                                     : "Time = " + Time(period * p.GetTriggerDelay());

    if (r.fileType == 2) {
        out.append(static_cast<size_t>(rows + 1), ',');
        out += '\n';
    }
    out += CurrentIdentity().GetExportBanner();
    out += '\n';
    out += S(61640) + " " + fileName + "\n";
    out += S(IDS_EXPORT_FILE_SIZE);
    out += '\n';
    if (headerLength)
        *headerLength = static_cast<int>(out.size());
    out.append(136, '-');
    out += '\n';
    out += S(61598) + date;
    if (hooks.samplingModeLine)
        out += hooks.samplingModeLine(doc);
    if (hooks.samplingRateLine)
        out += hooks.samplingRateLine(doc);
    out += S(61608) + Format(":%dKB\n", static_cast<long long>(p.GetRecordDepth() / 1024));
    out += S(61633) + Format(" = %d", static_cast<long long>(p.GetTriggerPercent())) + "%\n";
    out += S(61613) + port(0, "Port A = %0.2fV      ") + port(1, "Port B = %0.2fV      ");
    const int family = CurrentIdentity().GetModelFamily();
    if (family == 3 || family == 4 || family == 7 || family == 8 || compression2)
        out += '\n';
    else if (compression1)
        out += port(2, "Port C = %0.2fV      ") + "\n";
    else
        out += port(2, "Port C = %0.2fV      ") + port(3, "Port D = %0.2fV\n");
    out += S(61614) + Format("%d \n", static_cast<long long>(p.GetTriggerCount()));
    if (p.IsRunTriggerPageMode())
        out += S(61615) + Format("%d \n", static_cast<long long>(p.GetTriggerPage()));
    else
        out += S(61634) + delay + "\n";
    if (counts)
        out += S(65071) + Format("%d\t", static_cast<long long>(r.sampleCount));
    else
        out += S(65071) + Time(r.sampleCount * period) + "\t";
    out += '\n';
    if (counts)
        out += S(65076) + Format("%d", static_cast<long long>(p.GetRamSizeSamples()));
    else
        out += S(65076) + Time(period * p.GetRamSizeSamples());
    out += '\n';
    out.append(62, '-');
    out += '\n';
    if (rows > 0) {
        const char banks[4] = {'A', 'B', 'C', 'D'};
        const bool csv = r.fileType == 2;
        auto padded = [&](const std::string& t) {
            out += t;
            if (!csv && t.size() < 22)
                out.append(22 - t.size(), ' ');
        };
        padded(S(61624));
        for (int i = 0; i < 32; ++i) {
            out += banks[i / 8];
            out += static_cast<char>('0' + i % 8);
            out += csv ? "," : " ";
            if (!csv && i % 8 == 7)
                out += "     ";
        }
        out += '\n';
        padded(S(61625));
        for (int i = 0; i < 32; ++i) {
            const int c = p.GetFilterCondition(i);
            out += c == 1 ? 'H' : c == 2 ? 'L' : 'X';
            out += csv ? "," : "  ";
            if (!csv && i % 8 == 7)
                out += "     ";
        }
        out += '\n';
    }
}

bool StampFileSize(const std::string& path)
{
    if (path.empty())
        return false;
    RegisterExportThreadStrings();
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        std::ostringstream all;
        all << in.rdbuf();
        if (in.bad())
            return false;
        text = all.str();
    }
    const std::string marker = S(IDS_EXPORT_FILE_SIZE);
    const size_t at = text.find(marker);
    if (at == std::string::npos)
        return true;
    // The marker line (up to its own line end, which stays) becomes the marker and the size.
    size_t lineEnd = text.find('\n', at);
    if (lineEnd == std::string::npos)
        lineEnd = text.size();
    else if (lineEnd > at && text[lineEnd - 1] == '\r')
        --lineEnd;
    const std::string stamped = marker + Format("%lld KB", static_cast<long long>(text.size() / 1024));
    text.replace(at, lineEnd - at, stamped);
    // Written beside the file and renamed over it, so a failed write leaves the file as it was.
    const std::string temp = path + ".stamp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

void ShowExportFileFailure(int error)
{
    const bool full = error == ENOSPC || error == EDQUOT;
    plat::MessageBox(S(full ? IDS_EXPORT_DISK_TOO_LOW : IDS_EXPORT_OPEN_FAILED), plat::kMessageBoxCaption,
                     plat::MB_ICONWARNING);
}

bool MakeExportFolder(const std::string& folder, const std::string& chosenPath)
{
    std::error_code ec;
    if (std::filesystem::create_directory(folder, ec))
        return true;
    std::error_code statusError;
    if (!ec || std::filesystem::exists(std::filesystem::symlink_status(folder, statusError)))
        plat::MessageBox(S(IDS_EXPORT_CATALOG) + FileStem(chosenPath) + S(IDS_EXPORT_CATALOG_EXISTS),
                         plat::kMessageBoxCaption, plat::MB_ICONWARNING);
    else
        ShowExportFileFailure(ec.value());
    return false;
}

void RemoveFailedExport(const PacketPartPlan& plan, int partsMade)
{
    std::error_code ec;
    for (int k = 0; k < partsMade; ++k)
        std::filesystem::remove(PacketPartPath(plan, k), ec);
    if (plan.folder)
        std::filesystem::remove(plan.folderPath, ec);  // only when empty: nothing of the user's goes
}

bool RunPacketExport(const PacketExportJob& job)
{
    // Export files carry a decimal point whatever the user's locale.
    const plat::CNumericScope numbers;
    RegisterExportThreadStrings();
    const PacketExportHooks hooks = CurrentHooks();
    const PacketExportRequest& r = job.request;
    const int perFile = r.packetsPerFile > 0 ? r.packetsPerFile : 5000;
    const PacketPartPlan plan = PlanPacketParts(r.path, r.firstPacket, r.lastPacket, perFile);
    if (plan.folder && !MakeExportFolder(plan.folderPath, r.path)) {
        Finish(hooks);
        return false;
    }
    PacketWriterOptions options;
    std::copy(std::begin(job.options.columns), std::end(job.options.columns), options.columns);
    options.layout = job.options.customColumns;
    options.rows = job.options.rows;
    std::string out;  // one buffer for every part: it keeps its size from part to part
    for (int k = 0; r.lastPacket >= r.firstPacket + static_cast<long long>(k) * perFile; ++k) {
        const std::string path = PacketPartPath(plan, k);
        out.clear();
        if (k == 0)
            WritePacketHeader(r, std::filesystem::path(path).filename().string(), out);
        WritePacketBody({r.firstPacket, r.lastPacket}, k, perFile, r.dataFormat2, r.fileType, options, out);
        errno = 0;
        FILE* f = std::fopen(path.c_str(), "wb");
        int error = errno;
        bool written = f != nullptr;
        if (f) {
            if (hooks.write ? hooks.write(out.data(), out.size(), f) != out.size()
                            : std::fwrite(out.data(), 1, out.size(), f) != out.size()) {
                written = false;
                error = errno;
            }
            errno = 0;
            if (std::fclose(f) != 0 && written) {
                written = false;
                error = errno;
            }
        }
        if (!written) {
            // A failed export leaves nothing of itself: the parts before and the folder go too.
            RemoveFailedExport(plan, f ? k + 1 : k);
            ShowExportFileFailure(error);
            Finish(hooks);
            return false;
        }
        if (r.lastPacket < r.firstPacket + static_cast<long long>(k + 1) * perFile)
            break;
    }
    Finish(hooks);
    if (job.options.popUp == 1) {
        const std::string first = PacketPartPath(plan, 0);
        if (!StampFileSize(first))
            plat::MessageBox("Write EcPortFile Size Error");
        if (hooks.open)
            hooks.open(first);
    }
    return true;
}

CExportFileThread::CExportFileThread() : m_state(std::make_shared<State>()) {}

CExportFileThread::~CExportFileThread()
{
    {
        std::lock_guard<std::mutex> lock(m_state->lock);
        m_state->quit = true;
    }
    m_state->wake.notify_all();
}

bool CExportFileThread::Start()
{
    if (m_bStarted)
        return false;
    std::thread worker([state = m_state] {
        std::unique_ptr<PacketExportJob> job;
        std::unique_ptr<WaveExportJob> wave;
        {
            std::unique_lock<std::mutex> lock(state->lock);
            state->wake.wait(lock, [&] { return state->job || state->wave || state->quit; });
            job = std::move(state->job);
            wave = std::move(state->wave);
        }
        if (job) {
            std::this_thread::sleep_for(std::chrono::milliseconds(PacketExportTimings::startDelayMs.load()));
            RunPacketExport(*job);
        }
        // The waveform export needs no pause: its end reaches the busy indicator whenever it comes.
        if (wave)
            RunWaveExport(*wave);
        std::lock_guard<std::mutex> lock(state->lock);
        state->done = true;
        state->wake.notify_all();
    });
    worker.detach();
    m_bStarted = true;
    return true;
}

bool CExportFileThread::PostExport(std::unique_ptr<PacketExportJob> job)
{
    {
        std::lock_guard<std::mutex> lock(m_state->lock);
        if (!m_bStarted || m_state->posted || !job)
            return false;
        m_state->job = std::move(job);
        m_state->posted = true;
    }
    m_state->wake.notify_all();
    return true;
}

bool CExportFileThread::PostWaveExport(std::unique_ptr<WaveExportJob> job)
{
    {
        std::lock_guard<std::mutex> lock(m_state->lock);
        if (!m_bStarted || m_state->posted || !job)
            return false;
        m_state->wave = std::move(job);
        m_state->posted = true;
    }
    m_state->wake.notify_all();
    return true;
}

bool CExportFileThread::IsFinished() const
{
    std::lock_guard<std::mutex> lock(m_state->lock);
    return m_state->done;
}

void CExportFileThread::Join()
{
    std::unique_lock<std::mutex> lock(m_state->lock);
    if (m_bStarted)
        m_state->wake.wait(lock, [this] { return m_state->done; });
}

void InstallPacketExportThread()
{
    PacketExportFactory f = GetPacketExportFactory();
    f.thread = [] { return std::make_shared<CExportFileThread>(); };
    SetPacketExportFactory(std::move(f));
}

}  // namespace velmora
