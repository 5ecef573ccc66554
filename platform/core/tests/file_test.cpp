// Memory and disk streams.
#include "test_util.h"

#include "file_size_limit.h"
#include "kept_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using plat::CArchive;
using plat::CMemFile;
using plat::CStdFile;

TEST(MemFile, ReadWriteSeek)
{
    CMemFile f;
    f.Write("abcdef", 6);
    EXPECT_EQ(f.GetPosition(), 6u);
    EXPECT_EQ(f.GetLength(), 6u);
    EXPECT_EQ(f.Remaining(), 0u);
    f.Seek(2);
    f.Write("XY", 2); // overwrites in place
    EXPECT_EQ(f.Data(), B({'a', 'b', 'X', 'Y', 'e', 'f'}));
    f.Seek(1);
    char buf[10] = {};
    // Ten bytes are asked for from position 1 of 6, so the read is cut to the 5 that remain and
    // reports that count. The zero-filled buffer supplies the terminator the string comparison
    // needs.
    EXPECT_EQ(f.Read(buf, 10), 5u);
    EXPECT_STREQ(buf, "bXYef");
    EXPECT_EQ(f.Read(buf, 1), 0u);
    // Seeking past the end is allowed. Position 8 with length 6 leaves bytes 6 and 7 as the gap.
    f.Seek(8);
    f.Write("Z", 1); // the gap reads as zeros
    EXPECT_EQ(f.Data(), B({'a', 'b', 'X', 'Y', 'e', 'f', 0, 0, 'Z'}));
    f.Seek(20);
    EXPECT_EQ(f.Read(buf, 1), 0u);
    // The size stays 9, so seeking to 20 and reading there did not extend the data. Detach also
    // resets length and position to 0.
    const Bytes taken = f.Detach();
    EXPECT_EQ(taken.size(), 9u);
    EXPECT_EQ(f.GetLength(), 0u);
    EXPECT_EQ(f.GetPosition(), 0u);
}

namespace {
std::string TempPath(const char* name)
{
    return ::testing::TempDir() + "/platform_core_" + name;
}
} // namespace

TEST(StdFile, ArchiveToDiskAndBack)
{
    const std::string path = TempPath("archive.bin");
    {
        CStdFile f;
        ASSERT_TRUE(f.Open(path, CStdFile::modeCreate));
        CArchive ar(&f, CArchive::store);
        ar.WriteDword(31100);
        ar.WriteString("case lemma");
        ar.WriteChars("note", 8);
        EXPECT_EQ(f.GetPosition(), 4u + 11 + 8);
        EXPECT_EQ(f.GetLength(), 4u + 11 + 8);
        ASSERT_TRUE(f.Commit());
    }
    Bytes whole;
    ASSERT_TRUE(plat::ReadWholeFile(path, whole));
    Bytes expected = B({0x7C, 0x79, 0, 0, 10});
    CatText(expected, "case lemma");
    Cat(expected, B({'n', 'o', 't', 'e', 0, 0, 0, 0}));
    EXPECT_EQ(whole, expected);

    CStdFile f;
    ASSERT_TRUE(f.Open(path, CStdFile::modeRead));
    EXPECT_EQ(f.GetLength(), expected.size());
    CArchive ar(&f, CArchive::load);
    EXPECT_EQ(ar.ReadDword(), 31100u);
    EXPECT_EQ(ar.Remaining(), expected.size() - 4);
    EXPECT_EQ(ar.ReadString(), "case lemma");
    EXPECT_EQ(ar.ReadCharsString(8), "note");
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_THROW(ar.ReadByte(), plat::CArchiveException);
    f.Seek(4);
    EXPECT_EQ(f.GetPosition(), 4u);
    EXPECT_EQ(ar.ReadByte(), 10);
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    std::remove(path.c_str());
}

TEST(StdFile, MissingFileDoesNotOpen)
{
    CStdFile f;
    EXPECT_FALSE(f.Open(TempPath("no/such/dir/file.bin"), CStdFile::modeRead));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_THROW(f.Write("a", 1), plat::CFileException);
    // Starts non-empty, so the check below shows that a failed read clears it.
    Bytes out = B({1});
    EXPECT_FALSE(plat::ReadWholeFile(TempPath("no/such/dir/file.bin"), out));
    EXPECT_TRUE(out.empty());
}

TEST(StdFile, EmptyFileReadsEmpty)
{
    const std::string path = TempPath("empty.bin");
    {
        CStdFile f;
        ASSERT_TRUE(f.Open(path, CStdFile::modeCreate));
        ASSERT_TRUE(f.Commit());
    }
    Bytes out = B({1});
    ASSERT_TRUE(plat::ReadWholeFile(path, out));
    EXPECT_TRUE(out.empty());
    std::remove(path.c_str());
}

// A file created over an older one replaces it only once committed: closed before, or with a
// write the disk refused, the older file stays (the same file, its bytes) and nothing of the
// write is left beside it.
TEST(StdFile, ACreatedFileReplacesTheOlderOneOnlyWhenCommittedWhole)
{
    const std::string folder = TempPath("created");
    std::filesystem::create_directories(folder);
    const auto older = velmora_test::KeptFile::Make(folder + "/project.bin", "the older project");
    const std::string big(64 * 1024, 'x');
    struct Case {
        const char* name;
        bool commit;
        size_t limit;  // 0: none
    };
    for (const Case& c : {Case{"closed without a commit", false, 0}, Case{"a write cut by a size limit", true, 4096}}) {
        SCOPED_TRACE(c.name);
        bool committed = true;
        {
            std::unique_ptr<velmora_test::FileSizeLimit> limit;
            if (c.limit)
                limit = std::make_unique<velmora_test::FileSizeLimit>(c.limit);
            CStdFile f;
            ASSERT_TRUE(f.Open(older.Path().string(), CStdFile::modeCreate));
            try {
                f.Write(big.data(), big.size());
            } catch (const plat::CFileException&) {
            }
            committed = c.commit && f.Commit();
        }
        EXPECT_FALSE(committed);
        EXPECT_TRUE(older.Unchanged());
        EXPECT_EQ(velmora_test::NamesIn(folder), std::vector<std::string>{"project.bin"});
    }
    CStdFile f;
    ASSERT_TRUE(f.Open(older.Path().string(), CStdFile::modeCreate));
    f.Write("new", 3);
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(velmora_test::KeptFile::Read(older.Path()), "new");
    std::filesystem::remove_all(folder);
}
