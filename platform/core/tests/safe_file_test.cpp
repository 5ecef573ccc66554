// The safe writer and the user's runtime folder, over a scratch folder: what another user plants
// there (a link at the target, a folder of the same name) never steers a write or a lock.
#include "platform/safe_file.h"
#include "platform/user_folder.h"
#include "file_size_limit.h"
#include "ordinary_user.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // a user id that is not ours (when running as root)

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

mode_t ModeOf(const fs::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (velmora_test::OrdinaryUserTempBase() / "safe_file_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir;
};

// A new file follows the mask, a replaced one keeps its bits (never set-id ones); the data
// appear only at the commit, under the target's name, and no temporary file stays.
TEST_F(SafeFileTest, TheFileAppearsWholeAtTheCommitWithItsMode)
{
    const fs::path target = dir / "out.txt";
    const mode_t oldMask = ::umask(027);
    {
        plat::CSafeFile file(target.string());
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("first"));
        EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(ModeOf(file.TemporaryPath()), 0600u);  // nobody else may open it meanwhile
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(Read(target), "first");
    EXPECT_EQ(ModeOf(target), 0640u);
    ::umask(oldMask);

    ASSERT_EQ(::chmod(target.c_str(), 04604), 0);
    {
        plat::CSafeFile file(target.string());
        ASSERT_TRUE(file.Open());
        ASSERT_NE(file.Stream(), nullptr);
        std::fputs("second", file.Stream());
        EXPECT_EQ(Read(target), "first");
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(Read(target), "second");
    EXPECT_EQ(ModeOf(target), 0604u);

    // Written by name (as a library does) through the write path: the same new file.
    {
        plat::CSafeFile file(target.string());
        ASSERT_TRUE(file.Open());
        std::ofstream(file.WritePath(), std::ios::binary) << "by name";
        EXPECT_EQ(Read(target), "second");
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(Read(target), "by name");

    // Left uncommitted (or abandoned): the target stays as it was and the new file goes.
    {
        plat::CSafeFile file(target.string());
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("third"));
    }
    EXPECT_EQ(Read(target), "by name");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});

    // A target that cannot be replaced (a folder): false, nothing left behind.
    fs::create_directory(dir / "folder");
    EXPECT_FALSE(plat::WriteFileSafely((dir / "folder").string(), "x"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "out.txt"}));
    EXPECT_FALSE(plat::WriteFileSafely((dir / "missing" / "x.txt").string(), "x"));
}

// A link at the target is replaced, the file it names untouched; the project rule follows a link
// of this user's own but replaces one another user planted.
// The new file's name carries the writer's mark and its own alphabet, so a clean-up can tell the
// writer's leftovers from the user's own files of like names.
TEST_F(SafeFileTest, TheNewFilesNameIsTheWritersOwn)
{
    plat::CSafeFile file((dir / "LA.qvs").string());
    ASSERT_TRUE(file.Open());
    const std::string name = fs::path(file.TemporaryPath()).filename().string();
    EXPECT_EQ(name.rfind(plat::SafeFileTemporaryPrefix("LA.qvs"), 0), 0u) << name;
    EXPECT_TRUE(plat::IsSafeFileTemporaryName(name, "LA.qvs")) << name;
    EXPECT_FALSE(plat::IsSafeFileTemporaryName(name, "LB.qvs"));
    const std::string prefix = plat::SafeFileTemporaryPrefix("LA.qvs");
    for (const std::string& users : {std::string(".LA.qvs.backup"), std::string(".LA.qvs.notes1"),
                                     prefix + "0123ABCDEF", prefix + "0123abcde", prefix + "0123abcdefg",
                                     prefix + "0123abcd.f", std::string("LA.qvs")})
        EXPECT_FALSE(plat::IsSafeFileTemporaryName(users, "LA.qvs")) << users;
    EXPECT_TRUE(plat::IsSafeFileTemporaryName(prefix + "0123abcdef", "LA.qvs"));
}

// Files finished one after another take their names together: until the commit every older file
// stays; a finished file abandoned goes and leaves its older file; a finish the disk refuses
// leaves nothing.
TEST_F(SafeFileTest, FinishedFilesWaitForTheirCommit)
{
    std::vector<std::unique_ptr<plat::CSafeFile>> parts;
    for (const char* name : {"a.txt", "b.txt"}) {
        std::ofstream(dir / name) << "older " << name;
        parts.push_back(std::make_unique<plat::CSafeFile>((dir / name).string()));
        ASSERT_TRUE(parts.back()->Open());
        ASSERT_TRUE(parts.back()->Write(std::string("new ") + name));
        ASSERT_TRUE(parts.back()->Finish());
        EXPECT_FALSE(parts.back()->IsOpen());  // no descriptor stays
    }
    EXPECT_EQ(Read(dir / "a.txt"), "older a.txt");
    EXPECT_EQ(Read(dir / "b.txt"), "older b.txt");
    EXPECT_EQ(Names().size(), 4u);
    ASSERT_TRUE(parts[0]->Commit());
    parts[1]->Abandon();
    EXPECT_EQ(Read(dir / "a.txt"), "new a.txt");
    EXPECT_EQ(Read(dir / "b.txt"), "older b.txt");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"}));

    plat::CSafeFile big((dir / "b.txt").string());
    ASSERT_TRUE(big.Open());
    ASSERT_NE(big.Stream(), nullptr);
    {
        velmora_test::FileSizeLimit limit(4096);
        const std::string block(8192, 'x');
        std::fwrite(block.data(), 1, block.size(), big.Stream());  // unchecked: the finish finds it
        EXPECT_FALSE(big.Finish());
    }
    EXPECT_FALSE(big.Commit());
    EXPECT_EQ(Read(dir / "b.txt"), "older b.txt");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// Code that opens its file by name and never reports a failed write writes through the inlet:
// every byte reaches the file, and a byte the disk refuses is known at the end.
TEST_F(SafeFileTest, TheInletKnowsWhetherEveryByteReachedTheFile)
{
    const fs::path target = dir / "print.pdf";
    std::ofstream(target) << "an older print";
    const std::string data(300000, 'p');
    struct Case {
        const char* name;
        rlim_t limit;
        bool whole;
    } cases[] = {{"no limit", RLIM_INFINITY, true}, {"a size limit below the data", 20 * 1024, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::CSafeFile file(target.string());
        ASSERT_TRUE(file.Open());
        plat::CSafeFileInlet inlet(file);
        ASSERT_TRUE(inlet.Open());
        bool whole = false;
        {
            std::optional<velmora_test::FileSizeLimit> limit;
            if (c.limit != RLIM_INFINITY)
                limit.emplace(c.limit);
            // As a printer does: its own stream on the name, no check of what it wrote.
            std::FILE* other = std::fopen(inlet.Path().c_str(), "wb");
            ASSERT_NE(other, nullptr);
            std::fwrite(data.data(), 1, data.size(), other);
            std::fclose(other);
            whole = inlet.End();
        }
        EXPECT_EQ(whole, c.whole);
        if (whole)
            ASSERT_TRUE(file.Commit());
        else
            file.Abandon();
        EXPECT_EQ(Read(target), c.whole ? data : "an older print");
        EXPECT_EQ(Names(), std::vector<std::string>{"print.pdf"});
        std::ofstream(target) << "an older print";
    }
}

TEST_F(SafeFileTest, ALinkAtTheTargetIsReplacedNotFollowed)
{
    const fs::path victim = dir / "victim.txt";
    std::ofstream(victim) << "victim";
    fs::create_symlink(victim, dir / "planted.txt");
    ASSERT_TRUE(plat::WriteFileSafely((dir / "planted.txt").string(), "export"));
    EXPECT_EQ(Read(victim), "victim");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "planted.txt")));
    EXPECT_EQ(Read(dir / "planted.txt"), "export");

    fs::create_symlink("victim.txt", dir / "own.txt");
    ASSERT_TRUE(plat::WriteFileSafely((dir / "own.txt").string(), "project", plat::CSafeFile::kFollowOwnLink));
    EXPECT_TRUE(fs::is_symlink(dir / "own.txt"));
    EXPECT_EQ(Read(victim), "project");

    if (::geteuid() != 0) {
        GTEST_SKIP() << "a link of another user needs root to be made";
    }
    fs::create_symlink("victim.txt", dir / "foreign.txt");
    ASSERT_EQ(::lchown((dir / "foreign.txt").c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_TRUE(plat::WriteFileSafely((dir / "foreign.txt").string(), "save", plat::CSafeFile::kFollowOwnLink));
    EXPECT_EQ(Read(victim), "project");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "foreign.txt")));
    EXPECT_EQ(Read(dir / "foreign.txt"), "save");
}

// Run as an ordinary user: a file the user may not write is refused and stays as it was; the
// user's own writable file in a folder that takes no new file is written in place; a new file
// takes the old one's bits only when the old one was the user's own.
TEST_F(SafeFileTest, WhatTheUserMayNotWriteIsRefused)
{
    enum Owner { kNone, kOwn, kForeign };
    struct Case {
        const char* name;
        mode_t folderMode;
        Owner owner;
        mode_t fileMode;
        bool written;
        bool inPlace;
        mode_t modeAfter;
    };
    const Case cases[] = {
        {"read-only file", 0755, kOwn, 0444, false, false, 0444},
        {"read-only file, closed folder", 0555, kOwn, 0444, false, false, 0444},
        {"writable file, closed folder", 0555, kOwn, 0640, true, true, 0640},
        {"new file, closed folder", 0555, kNone, 0, false, false, 0},
        {"own file, open folder", 0755, kOwn, 0604, true, false, 0604},
        {"another user's open file", 0777, kForeign, 0666, true, false, 0644},
    };
    ASSERT_EQ(::chmod(dir.c_str(), 0711), 0);
    const std::string old = "the older contents, longer than the new";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner == kForeign && ::geteuid() != 0) {
            std::printf("not run, %s: a file of another user needs root to be made\n", c.name);
            continue;
        }
        const fs::path folder = dir / c.name;
        const fs::path target = folder / "project.qvs";
        ASSERT_TRUE(fs::create_directory(folder));
        if (c.owner != kNone) {
            std::ofstream(target, std::ios::binary) << old;
            ASSERT_EQ(::chmod(target.c_str(), c.fileMode), 0);
        }
        if (c.owner != kForeign) {
            ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(folder.string()));
            if (c.owner == kOwn) {
                ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(target.string()));
            }
        }
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        struct stat before {};
        const bool existed = ::stat(target.c_str(), &before) == 0;
        bool ok = false;
        bool inPlace = false;
        int error = 0;
        {
            const mode_t oldMask = ::umask(022);
            velmora_test::CAsOrdinaryUser user;
            ASSERT_TRUE(user.Ok());
            plat::CSafeFile file(target.string());
            ok = file.Open() && file.Write("new") && (inPlace = file.InPlace(), file.Commit());
            error = file.Error();
            ::umask(oldMask);
        }
        EXPECT_EQ(ok, c.written) << std::strerror(error);
        EXPECT_EQ(inPlace, c.inPlace);
        if (!c.written && existed) {
            EXPECT_EQ(error, EACCES) << std::strerror(error);
        }
        struct stat after {};
        const bool exists = ::stat(target.c_str(), &after) == 0;
        EXPECT_EQ(exists, c.written || existed);
        if (exists) {
            EXPECT_EQ(Read(target), c.written ? "new" : old);
            EXPECT_EQ(after.st_mode & 07777, c.modeAfter);
            if (c.written) {
                EXPECT_EQ(after.st_uid, c.inPlace || c.owner != kForeign ? before.st_uid : velmora_test::OrdinaryUserId());
            }
            if (!c.written || c.inPlace) {
                EXPECT_EQ(after.st_ino, before.st_ino);
            }
        }
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, exists ? std::vector<std::string>{"project.qvs"} : std::vector<std::string>{});
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    }
}

// Run as an ordinary user, in a folder that takes no new file: a write in place that fails on
// the way (a file size limit), fails at the commit (the stream's data go out there) or is
// given up after some data leaves the file as it was, same inode, no other file beside it.
TEST_F(SafeFileTest, AWriteInPlaceThatDoesNotEndWellPutsBackWhatTheFileHeld)
{
    enum class Way { kWriteFails, kStreamFailsAtCommit, kGivenUp };
    const struct {
        const char* name;
        Way way;
    } cases[] = {
        {"a write beyond the size limit", Way::kWriteFails},
        {"the stream's data beyond the limit at the commit", Way::kStreamFailsAtCommit},
        {"given up after a write", Way::kGivenUp},
    };
    ASSERT_EQ(::chmod(dir.c_str(), 0711), 0);
    const std::string old(300, 'o');
    const std::string longer(5000, 'n');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir / ("case " + std::to_string(int(c.way)));
        const fs::path target = folder / "project.qvs";
        ASSERT_TRUE(fs::create_directory(folder));
        std::ofstream(target, std::ios::binary) << old;
        ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(folder.string()));
        ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(target.string()));
        ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        bool opened = false, inPlace = false, committed = true;
        {
            velmora_test::CAsOrdinaryUser user;
            ASSERT_TRUE(user.Ok());
            const velmora_test::FileSizeLimit limit(1000);
            plat::CSafeFile file(target.string());
            opened = file.Open();
            inPlace = file.InPlace();
            if (opened) {
                switch (c.way) {
                case Way::kWriteFails:
                    EXPECT_FALSE(file.Write(longer));
                    committed = file.Commit();
                    break;
                case Way::kStreamFailsAtCommit:
                    std::fwrite(longer.data(), 1, 800, file.Stream());
                    std::fflush(file.Stream());  // the first 800 bytes are in the file
                    std::fwrite(longer.data(), 1, longer.size(), file.Stream());
                    committed = file.Commit();
                    break;
                case Way::kGivenUp:
                    EXPECT_TRUE(file.Write(longer.substr(0, 200)));
                    file.Abandon();
                    committed = false;
                    break;
                }
            }
        }
        EXPECT_TRUE(opened);
        EXPECT_TRUE(inPlace);
        EXPECT_FALSE(committed);
        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(Read(target), old);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"project.qvs"});
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    }
}

class RuntimeFolderTest : public SafeFileTest {
protected:
    void SetUp() override
    {
        SafeFileTest::SetUp();
        for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
            saved.emplace_back(name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
        ::setenv("TMPDIR", dir.c_str(), 1);
        perUser = (dir / ("velmora-runtime-" + std::to_string(::geteuid()))).string();
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        SafeFileTest::TearDown();
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    std::string perUser;
};

// The runtime folder is used only when it is this user's own and closed (0700); otherwise the
// per-user folder is made and checked, and one that fails (a link, someone else's, open to others)
// is refused with a reason, never used.
TEST_F(RuntimeFolderTest, OnlyAFolderOfThisUserClosedToOthersIsUsed)
{
    std::string error;
    const fs::path runtime = dir / "run";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(plat::UserRuntimeFolder("velmora-runtime", error), runtime.string());
    EXPECT_EQ(error, "");

    // Open to others: not the runtime folder; the per-user folder is made closed.
    fs::permissions(runtime, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    const mode_t oldMask = ::umask(0);
    EXPECT_EQ(plat::UserRuntimeFolder("velmora-runtime", error), perUser);
    ::umask(oldMask);
    EXPECT_EQ(ModeOf(perUser), 0700u);
    EXPECT_EQ(plat::UserRuntimeFolder("velmora-runtime", error), perUser);  // found again by the next one
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(plat::UserRuntimeFolder("velmora-runtime", error), perUser);

    // The per-user folder open to others, or a link to a closed folder: refused.
    fs::permissions(perUser, fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec, fs::perm_options::add);
    EXPECT_EQ(plat::UserRuntimeFolder("velmora-runtime", error), "");
    EXPECT_NE(error.find(perUser), std::string::npos) << error;
    fs::remove(perUser);
    fs::create_directory_symlink(runtime, perUser);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    error.clear();
    EXPECT_EQ(plat::UserRuntimeFolder("velmora-runtime", error), "");
    EXPECT_NE(error, "");
    fs::remove(perUser);

    if (::geteuid() != 0) {
        GTEST_SKIP() << "a folder of another user needs root to be made";
    }
    // Planted by another user, closed as it should be: still not ours.
    ASSERT_EQ(::mkdir(perUser.c_str(), 0700), 0);
    ASSERT_EQ(::chown(perUser.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(plat::UserRuntimeFolder("velmora-runtime", error), "");
    ::setenv("XDG_RUNTIME_DIR", perUser.c_str(), 1);
    EXPECT_EQ(plat::UserRuntimeFolder("velmora-runtime", error), "");
    EXPECT_NE(error, "");
}

}  // namespace
