/*
 * Runs an export on a worker thread and supplies the header and parts of a packet-list file.
 * CExportFileThread must be started before a job is posted, and it takes one job, packet or wave,
 * in its lifetime. The job and the document's pin pass through a locked State that the object and
 * its detached worker share. RunPacketExport then divides the range into parts and gives
 * RunExportParts a callback that composes each one. StampFileSize works separately, on a file that
 * already exists.
 */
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
#include "platform/safe_file.h"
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
// Takes no lock itself, so callers must hold g_hooksLock while they use the reference.
PacketExportHooks& Hooks()
{
    static PacketExportHooks hooks;
    return hooks;
}
// Returns a copy made under the lock, so a caller can use the hooks without holding it, and a
// later SetPacketExportHooks does not alter that copy.
PacketExportHooks CurrentHooks()
{
    std::lock_guard<std::mutex> lock(g_hooksLock);
    return Hooks();
}

std::string S(unsigned id)
{
    return plat::LoadString(id);
}

// A "%d" form of an int (the forms the header's lines give).
std::string Format(const char* format, int v)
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

}  // namespace

void RegisterExportThreadStrings()
{
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kThreadStrings); });
}

PacketExportHooks SetPacketExportHooks(PacketExportHooks hooks)
{
    std::lock_guard<std::mutex> lock(g_hooksLock);
    // The old hooks are moved out before the new ones go in, so the caller can pass the result
    // back to restore them.
    PacketExportHooks previous = std::move(Hooks());
    Hooks() = std::move(hooks);
    return previous;
}

PacketExportHooks GetPacketExportHooks()
{
    return CurrentHooks();
}

ExportPartPlan PlanPacketParts(const std::string& path, int first, int last, int perFile)
{
    // Both ends are inclusive, so 5 to 12 is 8 packets. Widening before the subtraction keeps the
    // count from overflowing int.
    return PlanExportParts(path, static_cast<long long>(last) - first + 1, perFile);
}

void WritePacketHeader(const PacketExportRequest& r, const std::string& fileName, std::string& out, int* headerLength)
{
    // On this early return out and headerLength both stay untouched, so a caller that reads the
    // length must set it beforehand.
    if (!r.busOutput || !r.doc)
        return;
    RegisterExportThreadStrings();
    CVelmoraDoc& doc = *r.doc;
    CParamClass& p = doc.GetParam();
    const int rows = doc.GetViewItemCount();
    const double period = doc.ComputeSamplePeriod();
    // Selects the unit of the trigger delay, data length and total length: sample counts for code
    // 2, otherwise counts multiplied by the sample period and shown as time.
    const bool counts = r.dataFormat2 == 2;
    const bool csv = r.fileType == 2;
    const std::string delay = counts ? "Clock = " + std::to_string(p.GetTriggerDelay())
                                     : "Time = " + Time(period * p.GetTriggerDelay());

    AppendHeaderOpening(out, rows, csv, fileName);
    // Measured right after the opening, so it leaves out the rest of the header but includes
    // anything out held on entry.
    if (headerLength)
        *headerLength = static_cast<int>(out.size());
    AppendHeaderRuleAndDate(out);
    AppendSamplingLines(out, doc);
    out += S(61608) + Format(":%dKB\n", static_cast<int>(doc.GetMemoryDepth() / 1024));
    AppendTriggerPositionLine(out, p);
    out += S(61613);
    AppendPortThresholds(out, p, "Port %c = %0.2fV      ", "Port %c = %0.2fV\n");
    out += S(61614) + Format("%d \n", static_cast<int>(p.GetTriggerCount()));
    // The page and the delay exclude each other: only the one that fits the trigger mode is
    // printed.
    if (p.IsRunTriggerPageMode())
        out += S(61615) + Format("%d \n", static_cast<int>(p.GetTriggerPage()));
    else
        out += S(61634) + delay + "\n";
    if (counts)
        out += S(65071) + Format("%d\t", static_cast<int>(r.sampleCount));
    else
        out += S(65071) + Time(r.sampleCount * period) + "\t";
    out += '\n';
    if (counts)
        out += S(65076) + Format("%d", static_cast<int>(p.GetRamSizeSamples()));
    else
        out += S(65076) + Time(period * p.GetRamSizeSamples());
    out += '\n';
    out.append(62, '-');
    out += '\n';
    if (rows > 0) {
        const char banks[4] = {'A', 'B', 'C', 'D'};
        // Pads the row labels to 22 characters in the text form, so that the names and the filters
        // start in the same column; CSV needs no padding.
        auto padded = [&](const std::string& t) {
            out += t;
            if (!csv && t.size() < 22)
                out.append(22 - t.size(), ' ');
        };
        padded(S(61624));
        for (int i = 0; i < 32; ++i) {
            // Channel 10 gives bank 10 / 8 = 1 and number 10 % 8 = 2, hence "B2".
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
            // One letter and two blanks match the width of a two-character channel name and its
            // single blank, which keeps each filter under its channel.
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
        // Binary mode keeps the line ends as they are in the file. The enclosing block closes the
        // stream before the file is replaced below.
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        std::ostringstream all;
        all << in.rdbuf();
        // An empty file is no read error: it passes here, has no marker, and the function returns
        // true without writing.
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
    // A marker on an unterminated last line is replaced up to the end of the text. With a "\r\n"
    // ending the step back leaves the '\r' in place.
    if (lineEnd == std::string::npos)
        lineEnd = text.size();
    else if (lineEnd > at && text[lineEnd - 1] == '\r')
        --lineEnd;
    // The size is that of the text before stamping, in whole KB rounded down: 10000 bytes give 9,
    // and fewer than 1024 give 0.
    const std::string stamped = marker + plat::FormatC("%lld KB", static_cast<long long>(text.size() / 1024));
    text.replace(at, lineEnd - at, stamped);
    // Written beside the file and renamed over it, so a failed write leaves the file as it was.
    return plat::WriteFileSafely(path, text);
}

void ShowExportFileFailure(int error)
{
    // A full disk and an exhausted quota share the disk space message; other errors get the
    // general open failure text.
    const bool full = error == ENOSPC || error == EDQUOT;
    plat::MessageBox(S(full ? IDS_EXPORT_DISK_TOO_LOW : IDS_EXPORT_OPEN_FAILED), plat::kMessageBoxCaption,
                     plat::MB_ICONWARNING);
}

bool RunPacketExport(const PacketExportJob& job, std::unique_ptr<CExportPin> pin)
{
    const PacketExportRequest& r = job.request;
    // A job posted to the thread arrives with its pin. A direct caller may pass none, and then the
    // document is pinned here or the export is refused.
    if (!pin && r.doc && !(pin = CExportPin::Take(*r.doc)))
        return false;
    // This one value feeds the plan, the part count and WritePacketBody, which must agree on where
    // parts begin. The fallback also keeps the divisor below positive.
    const int perFile = r.packetsPerFile > 0 ? r.packetsPerFile : 5000;
    ExportRun run;
    run.path = r.path;
    run.plan = PlanPacketParts(r.path, r.firstPacket, r.lastPacket, perFile);
    const long long count = static_cast<long long>(r.lastPacket) - r.firstPacket + 1;
    // Rounds up: 12 packets at 5 a file give 16 / 5 = 3 parts. An empty range still gives one
    // part, with headings but no packets.
    run.parts = count > 0 ? static_cast<int>((count + perFile - 1) / perFile) : 1;
    run.openWhenDone = job.options.popUp == 1;
    PacketWriterOptions options;
    std::copy(std::begin(job.options.columns), std::end(job.options.columns), options.columns);
    // A nonzero customColumns thus selects the pure data form in WritePacketBody.
    options.layout = job.options.customColumns;
    options.rows = job.options.rows;
    // The callback captures locals by reference, so it must not be called after this function
    // returns. Only part 0 gets the file header.
    run.writePart = [&](int k, const std::string& fileName, CExportPartFile& file) {
        std::string out;
        if (k == 0)
            WritePacketHeader(r, fileName, out);
        // Each part works on its own copy of the options, because the file pointer differs from
        // part to part.
        PacketWriterOptions o = options;
        o.file = &file;
        WritePacketBody({r.firstPacket, r.lastPacket}, k, perFile, r.dataFormat2, r.fileType, o, out);
        // Writes what the packet writers left in out after their last Spill.
        file.WriteText(out);
    };
    return RunExportParts(run, std::move(pin));
}

CExportFileThread::CExportFileThread() : m_state(std::make_shared<State>()) {}

// Does not wait for the worker. An idle one wakes and ends; a job already posted still runs, since
// the worker checks for jobs whether or not quit is set.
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
    // Captures the shared State and not this, so the worker can outlive the object.
    std::thread worker([state = m_state] {
        std::unique_ptr<PacketExportJob> job;
        std::unique_ptr<WaveExportJob> wave;
        std::unique_ptr<CExportPin> pin;
        {
            std::unique_lock<std::mutex> lock(state->lock);
            // The condition is tested before sleeping, so a job posted before the worker gets here
            // is not missed.
            state->wake.wait(lock, [&] { return state->job || state->wave || state->quit; });
            // Everything is moved out under the lock, and the export then runs without it, so
            // IsFinished stays callable meanwhile.
            job = std::move(state->job);
            wave = std::move(state->wave);
            pin = std::move(state->pin);
        }
        // No pause: the end reaches the busy indicator through the pin whenever it comes.
        if (job)
            RunPacketExport(*job, std::move(pin));
        // The posted flag admits a single job, so at most one of job and wave is set and the pin
        // is handed over only once.
        if (wave)
            RunWaveExport(*wave, std::move(pin));
        std::lock_guard<std::mutex> lock(state->lock);
        // Also set when the worker ends on quit without a job.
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
        // A refusal leaves posted unset, so another job can still be posted after a pin could not
        // be taken.
        if (!m_bStarted || m_state->posted || !job)
            return false;
        // The document is held from here, so a close that comes before the worker runs waits for it.
        if (job->request.doc && !(m_state->pin = CExportPin::Take(*job->request.doc)))
            return false;
        m_state->job = std::move(job);
        m_state->posted = true;
    }
    // Join waits on the same condition variable, so waking just one waiter could miss the worker.
    m_state->wake.notify_all();
    return true;
}

// Shares the posted flag with PostExport, so an accepted job of either kind blocks both.
bool CExportFileThread::PostWaveExport(std::unique_ptr<WaveExportJob> job)
{
    {
        std::lock_guard<std::mutex> lock(m_state->lock);
        if (!m_bStarted || m_state->posted || !job)
            return false;
        if (job->request.document && !(m_state->pin = CExportPin::Take(*job->request.document)))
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
    // Returns at once if the thread was never started. After Start it blocks until a posted job
    // has ended, so post first.
    if (m_bStarted)
        m_state->wake.wait(lock, [this] { return m_state->done; });
}

void InstallPacketExportThread()
{
    // Starts from the current factory so that its other members are kept. Each call of the new
    // entry makes a fresh object, as the limit of one job requires.
    PacketExportFactory f = GetPacketExportFactory();
    f.thread = [] { return std::make_shared<CExportFileThread>(); };
    SetPacketExportFactory(std::move(f));
}

}  // namespace velmora
