// The waveform export's part files: the split and the names, the header in part
// 0 only, CR LF line ends, abort after a part, the failures, the size stamp and
// the document's hold that ends the busy indicator however late it comes up.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "file_size_limit.h"
#include "kept_file.h"
#include "ordinary_user.h"
#include "wave_export_fixture.h"
#include "wave_export_thread.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using wave_export_test::Capture;

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The size line carries the file's size in kilobytes.
bool Stamped(const std::string& text)
{
    return std::regex_search(text, std::regex("\r\n//File size:[0-9]+ KB\r\n\r\n---"));
}

TEST(WavePartNames, SplitAndNamesByCount)
{
    struct Case {
        int start, end, perFile;
        int parts;
        bool folder;
        const char* part0;
        const char* part1;
    } cases[] = {
        {0, 1000, 1000, 1, false, "/o/run.txt", "/o/run.txt"},         // exactly L
        {0, 1001, 1000, 2, true, "/o/run/run_0.txt", "/o/run/run_1.txt"},  // L + 1
        {4000, 6000, 5000, 1, false, "/o/run.txt", "/o/run.txt"},     // one part keeps the chosen name
        {0, 3000, 1000, 3, true, "/o/run/run_0.txt", "/o/run/run_1.txt"},  // exact multiple: no empty part
        {10, 10, 1000, 1, false, "/o/run.txt", "/o/run.txt"},         // an empty range still has its file
    };
    for (const Case& c : cases) {
        const ExportPartPlan plan = PlanWaveParts("/o/run.txt", c.start, c.end, c.perFile);
        EXPECT_EQ(plan.folder, c.folder) << c.end;
        EXPECT_EQ(WavePartCount(c.start, c.end, c.perFile), c.parts) << c.end;
        EXPECT_EQ(ExportPartPath(plan, 0), c.part0) << c.end;
        EXPECT_EQ(ExportPartPath(plan, 1), c.part1) << c.end;
    }
    // Packets 4000..6000 with 5000 a file are one file of the chosen name too.
    EXPECT_EQ(ExportPartPath(PlanPacketParts("/o/run.txt", 4000, 6000, 5000), 0), "/o/run.txt");
    EXPECT_EQ(ExportPartPath(PlanPacketParts("/o/run.txt", 1, 5001, 5000), 1), "/o/run/run_1.txt");
}

struct WaveParts : ::testing::Test {
    Capture cap;
    fs::path dir;
    std::vector<std::string> messages, opened;
    plat::MessageBoxHandler previousBox;
    PacketExportHooks previousHooks;
    std::function<void(int call)> onWrite;
    int part = 0;  // the part being written
    void SetUp() override
    {
        std::string pattern = "/tmp/velmora_wave_parts_XXXXXX";
        dir = mkdtemp(pattern.data());
        previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return plat::IDOK;
        });
        PacketExportHooks hooks;
        hooks.open = [this](const std::string& p) { opened.push_back(p); };
        hooks.write = [this](const void* data, size_t n, FILE* f) -> size_t {
            // A part after the first begins with the data section's head.
            if (std::string(static_cast<const char*>(data), std::min<size_t>(n, 11)) == "//Sieve out")
                ++part;
            const int call = part;
            if (onWrite)
                onWrite(call);
            if (failAt == call) {
                errno = failError;
                return 0;
            }
            return std::fwrite(data, 1, n, f);
        };
        previousHooks = SetPacketExportHooks(hooks);
    }
    void TearDown() override
    {
        SetPacketExportHooks(previousHooks);
        plat::SetMessageBoxHandler(previousBox);
        fs::remove_all(dir);
    }
    // The whole capture, text table, 16 positions a file: parts of 16, 16 and 8 positions.
    WaveExportJob Job(const std::string& name, bool open)
    {
        WaveExportJob job;
        job.request = cap.Request();
        job.request.path = (dir / name).string();
        job.request.writeHeader = 1;
        job.request.linesPerFile = 16;
        job.openWhenDone = open;
        return job;
    }
    // Data lines of a text table part (after the heading).
    static int TableLines(const std::string& text)
    {
        const size_t heading = text.find("//Channel name:");
        if (heading == std::string::npos)
            return -1;
        int n = -1;  // the heading's own line end
        for (size_t at = text.find("\r\n", heading); at != std::string::npos; at = text.find("\r\n", at + 2))
            ++n;
        return n;
    }
    int failAt = -1;
    int failError = EIO;  // the error number of a failing write
};

TEST_F(WaveParts, PartsInOrderHeaderInPartZeroOnlyCrLfAndStampedWhenOpened)
{
    const WaveExportJob job = Job("run.txt", true);
    ASSERT_TRUE(RunWaveExport(job));
    EXPECT_FALSE(cap.doc->IsExportRunning());  // the document is let go
    const fs::path folder = dir / "run";
    ASSERT_TRUE(fs::is_directory(folder));
    const std::string p0 = Read(folder / "run_0.txt"), p1 = Read(folder / "run_1.txt"), p2 = Read(folder / "run_2.txt");
    EXPECT_FALSE(fs::exists(folder / "run_3.txt"));
    EXPECT_NE(p0.find("//Filename: run_0.txt\r\n"), std::string::npos);
    EXPECT_EQ(p1.find("//Filename:"), std::string::npos);
    EXPECT_EQ(p2.find("//File size:"), std::string::npos);
    EXPECT_EQ(TableLines(p0), 16);
    EXPECT_EQ(TableLines(p1), 16);
    EXPECT_EQ(TableLines(p2), 8);
    for (const std::string* p : {&p0, &p1, &p2})
        for (size_t at = p->find('\n'); at != std::string::npos; at = p->find('\n', at + 1))
            ASSERT_EQ((*p)[at - 1], '\r');
    // The first line of part 1 is position 16 (display index -3).
    EXPECT_NE(p1.find("\r\n-3 "), std::string::npos);
    EXPECT_TRUE(Stamped(p0));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (folder / "run_0.txt").string());
    EXPECT_TRUE(messages.empty());
}

// Escape during a part ends it at the next position: the unfinished part goes, the parts before
// stay (part 0 stamped), nothing opens. Escape once a part is finished keeps that part.
TEST_F(WaveParts, AStopRequestEndsTheExportAndLeavesOnlyFinishedParts)
{
    struct Case {
        int write;         // the write of part 1 (0 the head, 1 the positions) during which Escape comes
        bool partOneKept;
    } cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        int writes = 0;
        part = 0;
        opened.clear();
        onWrite = [&](int call) {
            if (call == 1 && writes++ == c.write)
                cap.doc->m_bExportCancel = true;
        };
        const WaveExportJob job = Job("run.txt", true);
        ASSERT_TRUE(RunWaveExport(job));
        EXPECT_FALSE(cap.doc->IsExportRunning());
        EXPECT_TRUE(fs::exists(dir / "run" / "run_0.txt"));
        EXPECT_EQ(fs::exists(dir / "run" / "run_1.txt"), c.partOneKept);
        if (c.partOneKept) {
            EXPECT_EQ(TableLines(Read(dir / "run" / "run_1.txt")), 16);
        }
        EXPECT_FALSE(fs::exists(dir / "run" / "run_2.txt"));
        EXPECT_TRUE(Stamped(Read(dir / "run" / "run_0.txt")));
        EXPECT_TRUE(opened.empty());
        EXPECT_FALSE(cap.doc->m_bExportCancel.load());
        fs::remove_all(dir / "run");
    }
}

// A write that fails (a full disk, any other cause) removes every part and the folder the export
// made, says why, and the same export then runs again under the same name.
TEST_F(WaveParts, AFailedWriteRemovesWhatTheExportMadeAndTheRetryRuns)
{
    struct Case {
        int error;
        const char* message;
    } cases[] = {
        {ENOSPC, "The software detects that the free hard disk space in your PC is too low!"},
        {EIO, "Failed to Open/Create file!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        messages.clear();
        part = 0;
        failAt = 1;
        failError = c.error;
        const WaveExportJob job = Job("full.txt", true);
        EXPECT_FALSE(RunWaveExport(job));
        EXPECT_FALSE(cap.doc->IsExportRunning());  // the document is let go
        EXPECT_FALSE(fs::exists(dir / "full"));
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(opened.empty());

        messages.clear();
        part = 0;
        failAt = -1;
        ASSERT_TRUE(RunWaveExport(Job("full.txt", true)));
        EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
        EXPECT_EQ(TableLines(Read(dir / "full" / "full_2.txt")), 8);
        opened.clear();
        fs::remove_all(dir / "full");
    }
    // A single file that fails is removed too.
    messages.clear();
    part = 0;
    failAt = 0;
    failError = ENOSPC;
    WaveExportJob one = Job("one.txt", true);
    one.request.linesPerFile = 60000;
    EXPECT_FALSE(RunWaveExport(one));
    EXPECT_FALSE(fs::exists(dir / "one.txt"));
    EXPECT_EQ(messages, std::vector<std::string>{cases[0].message});
}

// Older files at the export's names (one file, or parts 0..3 that appeared in the new folder
// while part 0 was written): a failure (a failed write, the disk's size limit) or a stop in the
// middle of a part leaves every older file it did not finish as it was, the same file with the
// same bytes, and no file of its own; a stop keeps the parts finished before it.
TEST_F(WaveParts, OlderFilesStayWhenTheExportFailsOrStops)
{
    enum How { kFailedWrite, kSizeLimit, kEscape };
    struct Case {
        const char* name;
        bool split;     // 16 positions a part (three parts), else one file
        How how;
        int part;       // the part during which it happens
        bool exported;
        std::vector<int> replaced;  // the older parts a finished part replaced
    } cases[] = {
        {"one file, a failed write", false, kFailedWrite, 0, false, {}},
        {"one file, the size limit", false, kSizeLimit, 0, false, {}},
        {"one file, Escape", false, kEscape, 0, true, {}},
        {"parts, a failed write in part 2", true, kFailedWrite, 2, false, {}},
        {"parts, the size limit", true, kSizeLimit, 0, false, {}},
        {"parts, Escape in part 2", true, kEscape, 2, true, {0, 1}},
        {"parts, Escape in part 0", true, kEscape, 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        opened.clear();
        part = 0;
        failAt = c.how == kFailedWrite ? c.part : -1;
        failError = EIO;
        const fs::path folder = c.split ? dir / "run" : dir;
        std::vector<velmora_test::KeptFile> older;
        auto plant = [&] {
            if (!c.split) {
                older.push_back(velmora_test::KeptFile::Make(dir / "run.txt", "an older table"));
                return;
            }
            for (int k = 0; k < 4; ++k)
                older.push_back(velmora_test::KeptFile::Make(folder / ("run_" + std::to_string(k) + ".txt"),
                                                             "an older part " + std::to_string(k)));
        };
        if (!c.split)
            plant();
        int writes = 0;
        onWrite = [&](int call) {
            if (c.split && older.empty())
                plant();  // the folder is the export's own: the older parts come while it runs
            if (c.how == kEscape && call == c.part && writes++ == 0)
                cap.doc->m_bExportCancel = true;
        };
        WaveExportJob job = Job("run.txt", false);
        job.request.linesPerFile = c.split ? 16 : 60000;
        bool exported = !c.exported;
        {
            std::optional<velmora_test::FileSizeLimit> limit;
            if (c.how == kSizeLimit)
                limit.emplace(512);
            exported = RunWaveExport(job);
        }
        EXPECT_EQ(exported, c.exported);
        EXPECT_EQ(messages, c.exported ? std::vector<std::string>{}
                                       : std::vector<std::string>{"Failed to Open/Create file!"});
        ASSERT_EQ(older.size(), c.split ? 4u : 1u);
        std::vector<std::string> names;
        for (size_t k = 0; k < older.size(); ++k) {
            names.push_back(older[k].Path().filename().string());
            const bool replaced =
                std::find(c.replaced.begin(), c.replaced.end(), static_cast<int>(k)) != c.replaced.end();
            if (replaced) {
                EXPECT_EQ(TableLines(Read(older[k].Path())), 16) << k;
            } else {
                EXPECT_TRUE(older[k].Unchanged()) << k;
            }
        }
        if (c.split) {
            EXPECT_EQ(velmora_test::NamesIn(dir), std::vector<std::string>{"run"});
        }
        EXPECT_EQ(velmora_test::NamesIn(folder), names);  // nothing of the export's own is left
        EXPECT_FALSE(cap.doc->m_bExportCancel.load());
        fs::remove_all(dir / "run");
        fs::remove(dir / "run.txt");
    }
}

// A folder that cannot be made for another reason than being there is not "has existed".
TEST_F(WaveParts, AFolderThatCannotBeMadeSaysSoAndLeavesNothing)
{
    std::ofstream(dir / "plain", std::ios::binary) << "a file, not a folder";
    WaveExportJob job = Job("plain/run.txt", true);
    EXPECT_FALSE(RunWaveExport(job));
    EXPECT_FALSE(cap.doc->IsExportRunning());  // the document is let go
    EXPECT_EQ(messages, std::vector<std::string>{"Failed to Open/Create file!"});
    EXPECT_EQ(Read(dir / "plain"), "a file, not a folder");
    if (geteuid() != 0) {  // permissions bind everyone but the superuser
        messages.clear();
        fs::create_directory(dir / "ro");
        fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(RunWaveExport(Job("ro/run.txt", true)));
        EXPECT_EQ(messages, std::vector<std::string>{"Failed to Open/Create file!"});
        EXPECT_TRUE(fs::is_empty(dir / "ro"));
        fs::permissions(dir / "ro", fs::perms::owner_all);
    }
}

TEST_F(WaveParts, RefusalsWriteNothing)
{
    // The folder exists already.
    fs::create_directory(dir / "twice");
    WaveExportJob job = Job("twice.txt", true);
    EXPECT_FALSE(RunWaveExport(job));
    EXPECT_FALSE(cap.doc->IsExportRunning());  // the document is let go
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "It needs to create the new catalog for Export. The twice catalog  has existed, please reselect!");
    EXPECT_TRUE(fs::is_empty(dir / "twice"));
    // A part file that cannot be created.
    messages.clear();
    job = Job("none/x.txt", true);
    job.request.linesPerFile = 60000;
    EXPECT_FALSE(RunWaveExport(job));
    EXPECT_EQ(messages, std::vector<std::string>{"Failed to Open/Create file!"});
    EXPECT_TRUE(opened.empty());
}

// Exported by an ordinary user over a read-only file of the user's (after "replace it?" Yes): the
// export's message, and the file stays as it was.
TEST_F(WaveParts, AReadOnlyFileIsNotReplaced)
{
    const fs::path target = dir / "kept.txt";
    std::ofstream(target) << "an older table";
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(dir.string()));
    ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(target.string()));
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    WaveExportJob job = Job("kept.txt", true);
    job.request.linesPerFile = 60000;
    bool exported = true;
    {
        velmora_test::CAsOrdinaryUser user;
        ASSERT_TRUE(user.Ok());
        exported = RunWaveExport(job);
    }
    EXPECT_FALSE(exported);
    EXPECT_EQ(messages, std::vector<std::string>{"Failed to Open/Create file!"});
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "an older table");
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(WaveParts, AStampThatFailsIsReportedAndTheFileStillOpens)
{
    // The stamped file is a few bytes longer than the export: with a file size limit of the
    // export's own size, the export is written and the stamp's new file cannot be.
    fs::create_directory(dir / "probe");
    WaveExportJob probe = Job("probe/one.txt", false);  // not opened: not stamped
    probe.request.linesPerFile = 60000;
    ASSERT_TRUE(RunWaveExport(probe));
    const auto size = fs::file_size(dir / "probe" / "one.txt");
    opened.clear();
    messages.clear();
    WaveExportJob job = Job("one.txt", true);
    job.request.linesPerFile = 60000;
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit lower = old;
    lower.rlim_cur = static_cast<rlim_t>(size);
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lower), 0);
    const bool ran = RunWaveExport(job);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, signal);
    ASSERT_TRUE(ran);
    EXPECT_EQ(messages, std::vector<std::string>{"Write EcPortFile Size Error"});
    EXPECT_NE(Read(dir / "one.txt").find("//File size:\r\n"), std::string::npos);  // left as it was
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(WaveParts, TheRangeNeverPassesTheRecord)
{
    WaveExportJob job = Job("one.csv", false);
    job.request.fileType = 2;
    job.request.linesPerFile = 60000;
    job.request.start = 30;
    job.request.end = 41;  // one past the record
    ASSERT_TRUE(RunWaveExport(job));
    const std::string text = Read(dir / "one.csv");
    // Ten data lines, 30..39: each begins with a line end, the last has none after it.
    size_t lines = 0;
    for (size_t at = text.find("//Channel name,"); (at = text.find("\r\n", at + 1)) != std::string::npos;)
        ++lines;
    EXPECT_EQ(lines, 11u);  // the heading's end and ten data lines
    EXPECT_NE(text.find("\r\n20,"), std::string::npos);  // position 39
    EXPECT_EQ(text.find("\r\n21,"), std::string::npos);
}

TEST_F(WaveParts, StampReplacesTheMarkerLineAndKeepsTheRest)
{
    struct Case {
        std::string body;
        std::string stamped;
    } cases[] = {
        {"a\r\n//File size:\r\n" + std::string(2048, 'x') + "\r\nend", ""},
        {"a\n//File size:\nb\n", "a\n//File size:0 KB\nb\n"},
        {"no marker\nlast", "no marker\nlast"},
    };
    cases[0].stamped = "a\r\n//File size:2 KB\r\n" + std::string(2048, 'x') + "\r\nend";
    for (const Case& c : cases) {
        const fs::path p = dir / "s.txt";
        std::ofstream(p, std::ios::binary) << c.body;
        ASSERT_TRUE(StampFileSize(p.string()));
        EXPECT_EQ(Read(p), c.stamped);
    }
    EXPECT_FALSE(StampFileSize((dir / "missing.txt").string()));
    EXPECT_FALSE(StampFileSize(""));
}

// The document's hold on an export: an end before the indicator comes up keeps it down, an end
// after closes it once; a second export of a held document is refused and writes nothing.
TEST_F(WaveParts, TheHoldEndsTheIndicatorOnceAndRefusesASecondExport)
{
    CExportState& state = cap.doc->GetExportState();
    int closed = 0;
    {
        auto pin = CExportPin::Take(*cap.doc);
        ASSERT_NE(pin, nullptr);
        EXPECT_EQ(CExportPin::Take(*cap.doc), nullptr);
        EXPECT_FALSE(RunWaveExport(Job("second.txt", false)));
        EXPECT_FALSE(fs::exists(dir / "second.txt"));
        CExportFileThread thread;
        ASSERT_TRUE(thread.Start());
        EXPECT_FALSE(thread.PostWaveExport(std::make_unique<WaveExportJob>(Job("third.txt", false))));
        EXPECT_TRUE(state.AttachIndicator([&] { ++closed; }));
    }
    EXPECT_EQ(closed, 1);  // without a UI thread the close runs at once
    state.DetachIndicator();
    EXPECT_FALSE(state.AttachIndicator([&] { ++closed; }));  // ended: the indicator stays down
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(fs::exists(dir / "third.txt"));
}

TEST_F(WaveParts, TheThreadWritesItsOwnCopyWithoutAPause)
{
    WaveExportJob job = Job("t.txt", false);
    job.request.linesPerFile = 60000;
    const auto before = std::chrono::steady_clock::now();
    {
        CExportFileThread thread;
        ASSERT_TRUE(thread.Start());
        ASSERT_TRUE(thread.PostWaveExport(std::make_unique<WaveExportJob>(job)));
        job.request.path = (dir / "changed.txt").string();  // the thread has its own copy
        thread.Join();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
    EXPECT_FALSE(cap.doc->IsExportRunning());
    EXPECT_TRUE(fs::exists(dir / "t.txt"));
    EXPECT_FALSE(fs::exists(dir / "changed.txt"));
}

}  // namespace
}  // namespace velmora
