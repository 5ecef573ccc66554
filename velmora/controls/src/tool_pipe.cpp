/*
 * Starts a helper program with a header record on its standard input, and finds, lists or signals
 * processes by walking /proc. Launch refuses a second copy, checks the program file, starts it,
 * sends the record and closes the pipe. The QProcess it creates is kept in one static pointer,
 * which IsRunning and End read as well, so these three must agree on when it is null, finished or
 * running. Processes not started here are reached only by name, through a scan limited to the
 * current user.
 */
#include "tool_pipe.h"

#include "platform/message_box.h"
#include "platform/string_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr unsigned kIdsToolNotFound = 65078;
constexpr const char* kPipeCaption = "Vexora Logic Analyzer";

void RegisterToolStrings()
{
    static const plat::StringEntry kStrings[] = {
        {kIdsToolNotFound, "The Notewire.exe can't be found.", nullptr, nullptr},
    };
    // The registration runs inside the initialiser of a static, so it happens on the first call
    // only. It has to come before notFound loads the text.
    static const bool done = (plat::RegisterStrings(kStrings), true);
    (void)done;
}

// Hands out the pointer by reference so that Launch and End can replace it. Null means nothing is
// held; a non-null pointer may still belong to a tool that has already ended. Whoever overwrites
// it must delete the old object first.
QProcess*& RunningTool()
{
    static QProcess* tool = nullptr;
    return tool;
}

}  // namespace

ToolPipeHeader::ToolPipeHeader()
{
    PutInt(0, 0);
    PutInt(kLanguageOffset, kEnglish);
    // Five letters are copied without a terminator; the zeros already in m_bytes end the text. The
    // fields adjoin: 72 + 50 = 122, and 122 + 54 = 176, the end of the record.
    std::memcpy(&m_bytes[kText1Offset], "DATA1", 5);
    std::memcpy(&m_bytes[kText2Offset], "DATA2", 5);
}

// Shifting puts the lowest byte first whatever the host's byte order: language 3 becomes 03 00 00
// 00 at bytes 4 to 7. The offset is not checked and must be at most 172.
void ToolPipeHeader::PutInt(size_t offset, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (size_t i = 0; i < 4; ++i)
        m_bytes[offset + i] = static_cast<uint8_t>(u >> (8 * i));
}

void ToolPipeHeader::SetLanguage(int32_t language) { PutInt(kLanguageOffset, language); }

int32_t ToolPipeHeader::GetLanguage() const
{
    uint32_t u = 0;
    // Each byte is widened to 32 unsigned bits before the shift, so a high byte of 0x80 or more
    // does not run into the sign of an int.
    for (size_t i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(m_bytes[kLanguageOffset + i]) << (8 * i);
    return static_cast<int32_t>(u);
}

std::vector<uint8_t> ToolPipeHeader::WithPayload(const std::string& text) const
{
    // The result is 176 bytes, the text and one zero, so the empty text sent by Launch gives 177
    // bytes.
    std::vector<uint8_t> out(m_bytes.begin(), m_bytes.end());
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    return out;
}

int32_t CurrentToolLanguage()
{
    switch (plat::StringTable::Instance().GetLanguage()) {
    case plat::langSimplified: return ToolPipeHeader::kSimplifiedChinese;
    case plat::langTraditional: return ToolPipeHeader::kTraditionalChinese;
    default: return ToolPipeHeader::kEnglish;
    }
}

bool CCaptureTool::IsRunning()
{
    QProcess* p = RunningTool();
    // A tool that ended by itself leaves its object behind, so the state is tested as well as the
    // pointer.
    return p && p->state() != QProcess::NotRunning;
}

CCaptureTool::Result CCaptureTool::Launch(const ToolPipeHeader& header, const CaptureToolSetup& setup)
{
    RegisterToolStrings();
    // A running tool, ours or one started otherwise, is never started a second time.
    if (IsRunning())
        return kAlreadyRunning;
    // The caller's own check wins. Without one, only the default folder leads to a search by name,
    // under both the file name and the shown name.
    const bool elsewhere = setup.runningElsewhere ? setup.runningElsewhere()
                           : setup.folder.empty() ? IsUserProcessRunning({setup.program, setup.shownName})
                                                  : false;
    if (elsewhere)
        return kAlreadyRunning;
    const QString folder = setup.folder.empty() ? QCoreApplication::applicationDirPath()
                                                : QString::fromStdString(setup.folder);
    const QString path = QDir(folder).filePath(QString::fromStdString(setup.program));
    // Serves both the failed file check and the failed start. The file name inside the loaded text
    // is swapped for the shown name; a text without it is displayed unchanged.
    auto notFound = [&] {
        std::string text = plat::LoadString(kIdsToolNotFound);
        const std::string placeholder = "Notewire.exe";
        if (const size_t at = text.find(placeholder); at != std::string::npos)
            text.replace(at, placeholder.size(), setup.shownName);
        plat::MessageBox(text, kPipeCaption, plat::MB_ICONWARNING);
        return kNotFound;
    };
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return notFound();
    // IsRunning was false above, so this object belongs to a finished tool and deleting it stops
    // nothing.
    if (QProcess* old = RunningTool()) {
        delete old;
        RunningTool() = nullptr;
    }
    auto* process = new QProcess;
    // The tool writes to the program's own output; only its input is the pipe.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setWorkingDirectory(folder);
    process->start(path, {});
    // Blocks for up to five seconds. The new object is not yet in RunningTool, so it has to be
    // deleted here on failure.
    if (!process->waitForStarted(5000)) {
        delete process;
        return notFound();
    }
    const std::vector<uint8_t> bytes = header.WithPayload(std::string());
    const qint64 written = process->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // write only hands the bytes to QProcess's buffer; the wait pushes them towards the pipe. A
    // short or failed write skips the wait.
    const bool flushed = written == static_cast<qint64>(bytes.size()) && process->waitForBytesWritten(5000);
    // The write end closes after the record: the tool sees the end of its input.
    process->closeWriteChannel();
    // Stored even after a failed write, because the tool has started and IsRunning and End must
    // still know it.
    RunningTool() = process;
    if (!flushed) {
        plat::MessageBox("写入数据失败!", kPipeCaption, plat::MB_ICONWARNING);
        return kWriteFailed;
    }
    return kStarted;
}

void CCaptureTool::End()
{
    QProcess* p = RunningTool();
    if (!p)
        return;
    // Asks politely first, then kills after a second. The last wait gives a killed process time to
    // be collected before its object is deleted, so the call can block for about two seconds.
    if (p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(1000))
            p->kill();
        p->waitForFinished(1000);
    }
    delete p;
    RunningTool() = nullptr;
}

namespace {

// The file name of a process's program (empty when it cannot be read).
std::string ProcessFileName(const std::string& base)
{
    std::string file;
    char exe[4096];
    // readlink adds no terminator, so one byte is held back for the zero written at exe[n]. A
    // failure gives -1 and leaves the name empty.
    const ssize_t n = readlink((base + "/exe").c_str(), exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        file = exe;
        if (const size_t slash = file.rfind('/'); slash != std::string::npos)
            file = file.substr(slash + 1);
    }
    return file;
}

// The name the system keeps for a process (its first 15 letters).
std::string ProcessCommandName(const std::string& base)
{
    std::string comm;
    if (FILE* f = std::fopen((base + "/comm").c_str(), "r")) {
        char buf[64] = {};
        if (std::fgets(buf, sizeof buf, f))
            comm = buf;
        std::fclose(f);
        // The kernel ends the name with a newline, which would defeat the comparison with names.
        while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r'))
            comm.pop_back();
    }
    return comm;
}

// Calls visit(pid) for every process of the current user but this one whose program file name
// (or, for a script, the name it was started by) is one of names; stops when visit says false.
template <typename Visit>
void ForEachUserProcessNamed(const std::vector<std::string>& names, Visit visit)
{
    DIR* proc = opendir("/proc");
    if (!proc)
        return;
    const uid_t me = getuid();
    const pid_t self = getpid();
    while (dirent* e = readdir(proc)) {
        char* end = nullptr;
        // /proc also holds entries that are not processes: "self" or "meminfo" parse to 0, and a
        // name with trailing letters leaves *end non-zero. This process is skipped too, so it can
        // neither find nor signal itself.
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end || pid == self)
            continue;
        const std::string base = std::string("/proc/") + e->d_name;
        struct stat st {};
        // A process may end between the directory read and this call; it is then passed over.
        if (stat(base.c_str(), &st) != 0 || st.st_uid != me)
            continue;
        const std::string file = ProcessFileName(base);
        // This name is cut at 15 characters, so a longer entry in names can match only through the
        // program's file name.
        const std::string comm = ProcessCommandName(base);
        const bool named = std::find(names.begin(), names.end(), file) != names.end() ||
                           std::find(names.begin(), names.end(), comm) != names.end();
        if (named && !visit(static_cast<pid_t>(pid)))
            break;
    }
    closedir(proc);
}

}  // namespace

int EndUserProcessesNamed(const std::vector<std::string>& names)
{
    int ended = 0;
    ForEachUserProcessNamed(names, [&ended](pid_t pid) {
        // Counts signals that were delivered, not processes that have ended; nothing here waits
        // for them.
        if (kill(pid, SIGTERM) == 0)
            ++ended;
        return true;
    });
    return ended;
}

bool IsUserProcessRunning(const std::vector<std::string>& names)
{
    bool found = false;
    ForEachUserProcessNamed(names, [&found](pid_t) {
        found = true;
        // One hit is enough, so the scan stops.
        return false;
    });
    return found;
}

// Unlike the scan by name, this walk takes in other users' processes and this one. An entry
// without either name is left out, while an unreadable owner only sets uid to -1.
std::vector<ProcessEntry> SnapshotProcesses()
{
    std::vector<ProcessEntry> list;
    DIR* proc = opendir("/proc");
    if (!proc)
        return list;
    while (dirent* e = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end)
            continue;
        const std::string base = std::string("/proc/") + e->d_name;
        std::string name = ProcessFileName(base);
        if (name.empty())
            name = ProcessCommandName(base);
        struct stat st {};
        const int64_t uid = stat(base.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_uid) : -1;
        if (!name.empty())
            list.push_back({static_cast<int64_t>(pid), name, uid});
    }
    closedir(proc);
    // readdir promises no order.
    std::sort(list.begin(), list.end(), [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return list;
}

void EndHelperTools()
{
    // The tool held by Launch is ended and waited for first; the scan by name then reaches copies
    // started elsewhere.
    CCaptureTool::End();
    EndUserProcessesNamed({"Grabwell", "Marquelle-C"});
}

}  // namespace velmora
