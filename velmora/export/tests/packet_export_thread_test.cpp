// The packet export's part files: names and folders, the parts written from
// the job's own rows, the failures, and the size stamp.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "kept_file.h"
#include "ordinary_user.h"
#include "packet_export_thread.h"
#include "platform/message_box.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct PartsFixture : ::testing::Test {
    fs::path dir;
    std::vector<std::string> messages, opened;
    int finished = 0;
    plat::MessageBoxHandler previousBox;
    PacketExportHooks previousHooks;
    void SetUp() override
    {
        std::string pattern = "/tmp/velmora_export_parts_XXXXXX";
        dir = mkdtemp(pattern.data());
        previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return plat::IDOK;
        });
        PacketExportHooks hooks;
        hooks.finished = [this] { ++finished; };
        hooks.open = [this](const std::string& p) { opened.push_back(p); };
        previousHooks = SetPacketExportHooks(hooks);
    }
    void TearDown() override
    {
        SetPacketExportHooks(previousHooks);
        plat::SetMessageBoxHandler(previousBox);
        fs::remove_all(dir);
    }
    // A job of n one-field packets for path, packets first..last, perFile a file, pure data CSV.
    std::unique_ptr<PacketExportJob> Job(const std::string& path, int n, int first, int last, int perFile)
    {
        auto job = std::make_unique<PacketExportJob>();
        for (int i = 1; i <= n; ++i) {
            auto* row = new CPacketRow;
            row->m_packet.SetText(std::to_string(i));
            row->m_name.SetText("Bus1");
            row->m_timeStamp.SetText("0");
            row->m_length.SetText("");
            auto* f = new CPacketField;
            f->SetTitle("D");
            f->SetText("v" + std::to_string(i));
            row->AddField(f);
            job->rows.AddRow(row);
        }
        job->request.path = path;
        job->request.firstPacket = first;
        job->request.lastPacket = last;
        job->request.packetsPerFile = perFile;
        job->request.fileType = 2;
        job->request.dataFormat2 = 4;
        job->options.customColumns = 1;  // pure data form
        std::fill(std::begin(job->options.columns), std::end(job->options.columns), 0);
        job->options.columns[0] = 1;
        job->options.rows = &job->rows;
        return job;
    }
    // The packet numbers of a part file (pure data form: one line per packet after the section head).
    static std::vector<int> Packets(const fs::path& p)
    {
        std::vector<int> n;
        std::stringstream s(Read(p));
        int line = 0;
        for (std::string l; std::getline(s, l); ++line)
            if (line >= 5)
                n.push_back(std::stoi(l));
        return n;
    }
};

TEST(PacketPartNames, FoldersAndNumbers)
{
    struct Case {
        int first, last, perFile;
        bool folder;
        const char* part0;
        const char* part1;
    } cases[] = {
        {1, 100, 100, false, "/o/run.csv", "/o/run.csv"},
        {1, 101, 100, true, "/o/run/run_0.csv", "/o/run/run_1.csv"},
        {4000, 6000, 5000, false, "/o/run.csv", "/o/run.csv"},  // one file keeps the chosen name
        {1, 99, 100, false, "/o/run.csv", "/o/run.csv"},
        {1, 5000, 5000, false, "/o/run.csv", "/o/run.csv"},
    };
    for (const Case& c : cases) {
        const ExportPartPlan plan = PlanPacketParts("/o/run.csv", c.first, c.last, c.perFile);
        EXPECT_EQ(plan.folder, c.folder) << c.last;
        EXPECT_EQ(ExportPartPath(plan, 0), c.part0) << c.last;
        EXPECT_EQ(ExportPartPath(plan, 1), c.part1) << c.last;
    }
    EXPECT_EQ(PlanPacketParts("/o/run.csv", 1, 101, 100).folderPath, "/o/run");
}

TEST_F(PartsFixture, PartsSplitTheRangeInAFolderNamedAfterTheFile)
{
    const std::string path = (dir / "run.csv").string();
    ASSERT_TRUE(RunPacketExport(*Job(path, 250, 1, 250, 100)));
    EXPECT_TRUE(fs::is_directory(dir / "run"));
    EXPECT_FALSE(fs::exists(dir / "run.csv"));
    std::vector<int> expected;
    for (int i = 1; i <= 100; ++i)
        expected.push_back(i);
    EXPECT_EQ(Packets(dir / "run" / "run_0.csv"), expected);
    EXPECT_EQ(Packets(dir / "run" / "run_2.csv").size(), 50u);
    EXPECT_EQ(Packets(dir / "run" / "run_2.csv").front(), 201);
    EXPECT_FALSE(fs::exists(dir / "run" / "run_3.csv"));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(PartsFixture, OnePartWithoutAFolderAndOpenedWhenAsked)
{
    const std::string path = (dir / "one.txt").string();
    auto job = Job(path, 10, 3, 7, 100);
    job->request.fileType = 1;
    job->options.popUp = 1;
    ASSERT_TRUE(RunPacketExport(*job));
    EXPECT_EQ(Packets(path), (std::vector<int>{3, 4, 5, 6, 7}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], path);
    EXPECT_TRUE(messages.empty());  // a file without a size line is stamped unchanged
}

TEST_F(PartsFixture, FailuresAreReportedAndNothingIsCalledWritten)
{
    // A part file that cannot be made.
    auto job = Job((dir / "missing" / "x.csv").string(), 5, 1, 5, 100);
    EXPECT_FALSE(RunPacketExport(*job));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Failed to Open/Create file!");
    EXPECT_EQ(finished, 1);
    // A folder that exists already.
    fs::create_directory(dir / "twice");
    messages.clear();
    EXPECT_FALSE(RunPacketExport(*Job((dir / "twice.csv").string(), 300, 1, 300, 100)));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "It needs to create the new catalog for Export. The twice catalog  has existed, please reselect!");
    EXPECT_TRUE(fs::is_empty(dir / "twice"));
}

// Exported by an ordinary user over a read-only file of the user's: the export's message, and
// the file stays as it was.
TEST_F(PartsFixture, AReadOnlyFileIsNotReplaced)
{
    const fs::path target = dir / "kept.csv";
    std::ofstream(target) << "an older list";
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(dir.string()));
    ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(target.string()));
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    auto job = Job(target.string(), 5, 1, 5, 100);
    bool exported = true;
    {
        velmora_test::CAsOrdinaryUser user;
        ASSERT_TRUE(user.Ok());
        exported = RunPacketExport(*job);
    }
    EXPECT_FALSE(exported);
    EXPECT_EQ(messages, std::vector<std::string>{"Failed to Open/Create file!"});
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "an older list");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Older files at the packet list's names (one file, or parts 0..3 that appeared in the new
// folder while part 0 was written): a failed write or the disk's size limit leaves each as it
// was, the same file with the same bytes, and no file of the export's own.
TEST_F(PartsFixture, AFailedExportLeavesTheOlderFilesAsTheyWere)
{
    struct Case {
        const char* name;
        bool split;         // 100 packets a part (three parts), else one file
        int failingWrite;   // the write that fails (-1: none, the size limit stops the export)
    } cases[] = {
        {"one file, a failed write", false, 0},
        {"one file, the size limit", false, -1},
        {"parts, a failed write in the last part", true, 2},
        {"parts, the size limit", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const fs::path folder = c.split ? dir / "list" : dir;
        std::vector<velmora_test::KeptFile> older;
        auto plant = [&] {
            if (!c.split) {
                older.push_back(velmora_test::KeptFile::Make(dir / "list.csv", "an older list"));
                return;
            }
            for (int k = 0; k < 4; ++k)
                older.push_back(velmora_test::KeptFile::Make(folder / ("list_" + std::to_string(k) + ".csv"),
                                                             "an older part " + std::to_string(k)));
        };
        if (!c.split)
            plant();
        PacketExportHooks failing = GetPacketExportHooks();
        int writes = 0;
        failing.write = [&](const void* data, size_t size, FILE* file) -> size_t {
            if (c.split && older.empty())
                plant();
            if (writes++ == c.failingWrite) {
                errno = EIO;
                return 0;
            }
            return std::fwrite(data, 1, size, file);
        };
        const PacketExportHooks kept = SetPacketExportHooks(failing);
        bool exported = true;
        {
            std::optional<velmora_test::FileSizeLimit> limit;
            if (c.failingWrite < 0)
                limit.emplace(256);
            exported = RunPacketExport(*Job((dir / "list.csv").string(), 300, 1, 300, c.split ? 100 : 1000));
        }
        SetPacketExportHooks(kept);
        EXPECT_FALSE(exported);
        EXPECT_EQ(messages, std::vector<std::string>{"Failed to Open/Create file!"});
        ASSERT_EQ(older.size(), c.split ? 4u : 1u);
        std::vector<std::string> names;
        for (const velmora_test::KeptFile& f : older) {
            EXPECT_TRUE(f.Unchanged());
            names.push_back(f.Path().filename().string());
        }
        EXPECT_EQ(velmora_test::NamesIn(folder), names);
        fs::remove_all(dir / "list");
        fs::remove(dir / "list.csv");
    }
}

// A disk that fills up: the export ends with the low-disk message, nothing stays under the
// target's name, and the next export runs. First writes that fail as on a full disk (the write
// hook), then a real tmpfs of 1 MB in a mount namespace of its own, where the
// system allows one (the case runs itself again inside it).
TEST_F(PartsFixture, AFullDiskEndsTheExportWithItsMessageAndLeavesNothing)
{
    const char* const kFull = "The software detects that the free hard disk space in your PC is too low!";
    auto bigJob = [&](const fs::path& path) {
        return Job(path.string(), 100000, 1, 100000, 100000);  // about 1.4 MB, one file
    };
    const char* inner = std::getenv("VELMORA_FULL_DISK_DIR");
    if (inner) {
        const fs::path full(inner);
        EXPECT_FALSE(RunPacketExport(*bigJob(full / "big.csv")));
        EXPECT_EQ(messages, std::vector<std::string>{kFull});
        EXPECT_FALSE(fs::exists(full / "big.csv"));
        messages.clear();
        ASSERT_TRUE(RunPacketExport(*Job((full / "small.csv").string(), 5, 1, 5, 100)));
        EXPECT_EQ(Packets(full / "small.csv"), (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_TRUE(messages.empty());
        return;
    }
    const fs::path full = dir / "full.csv";
    PacketExportHooks failing = GetPacketExportHooks();
    size_t room = 64 * 1024;
    failing.write = [&room](const void* data, size_t size, FILE* file) -> size_t {
        if (size > room) {
            errno = ENOSPC;
            return 0;
        }
        room -= size;
        return std::fwrite(data, 1, size, file);
    };
    const PacketExportHooks kept = SetPacketExportHooks(failing);
    EXPECT_FALSE(RunPacketExport(*bigJob(full)));
    SetPacketExportHooks(kept);
    EXPECT_EQ(messages, std::vector<std::string>{kFull});
    EXPECT_FALSE(fs::exists(fs::symlink_status(full)));  // nothing under the target's name
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string().rfind(".full.csv", 0), 0u) << e.path();  // nor beside it
    messages.clear();
    // A link at the name (here to the full device) is replaced by the export, never written through.
    fs::create_symlink("/dev/full", full);
    ASSERT_TRUE(RunPacketExport(*Job(full.string(), 5, 1, 5, 100)));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(full)));
    EXPECT_EQ(Packets(full), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(messages.empty());

    const fs::path mountPoint = dir / "tmpfs";
    fs::create_directory(mountPoint);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command =
        "unshare -rm sh -c 'mount -t tmpfs -o size=1m tmpfs \"$0\" 2>/dev/null || exit 77; "
        "VELMORA_FULL_DISK_DIR=\"$0\" exec \"$1\" --gtest_brief=1 "
        "--gtest_filter=PartsFixture.AFullDiskEndsTheExportWithItsMessageAndLeavesNothing' \"" +
        mountPoint.string() + "\" \"" + self + "\" > \"" + (dir / "inner.log").string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        RecordProperty("tmpfs", "not available: the failing file only");
        return;
    }
    std::ifstream log(dir / "inner.log");
    std::stringstream text;
    text << log.rdbuf();
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0 && text.str().find("unshare") != std::string::npos &&
        text.str().find("[") == std::string::npos) {
        RecordProperty("tmpfs", "no mount namespace: the failing file only");
        return;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text.str();
    EXPECT_NE(text.str().find("PASSED"), std::string::npos) << text.str();
}

TEST_F(PartsFixture, TheSizeStampReplacesTheMarkerLine)
{
    const fs::path p = dir / "s.txt";
    std::string body = "banner\n//Filename: s.txt\n//File size:\n" + std::string(3000, 'x') + "\n";
    std::ofstream(p, std::ios::binary) << body;
    ASSERT_TRUE(StampFileSize(p.string()));
    const std::string after = Read(p);
    // Only the marker line changes; every byte after it stays.
    EXPECT_EQ(after, "banner\n//Filename: s.txt\n//File size:2 KB\n" + std::string(3000, 'x') + "\n");
    EXPECT_FALSE(StampFileSize((dir / "none").string()));
    EXPECT_FALSE(StampFileSize(""));
}

TEST_F(PartsFixture, TheThreadWritesItsOwnCopy)
{
    const std::string path = (dir / "t.csv").string();
    {
        CExportFileThread thread;
        ASSERT_TRUE(thread.Start());
        EXPECT_FALSE(thread.Start());
        ASSERT_TRUE(thread.PostExport(Job(path, 4, 1, 4, 100)));
        EXPECT_FALSE(thread.PostExport(Job(path, 4, 1, 4, 100)));
        thread.Join();
        EXPECT_TRUE(thread.IsFinished());
    }
    EXPECT_EQ(Packets(path), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace velmora
