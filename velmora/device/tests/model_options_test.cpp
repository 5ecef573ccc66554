/*
 * Checks how CModelOptions locates, loads, refuses and writes its option file. OptionImage builds
 * one reference image in memory; the ModelOptionsFile fixture puts it, or a resized copy, into a
 * temporary folder, from which LoadFromFile reads it back. The archive test takes the same image
 * through ReadImage and Serialize without touching the disk. The numbers expected from a loaded
 * record come from OptionImage, so a change to the image has to be carried into the tests.
 */
#include "model_options.h"

#include "platform/archive.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using velmora::CModelOptions;
namespace fs = std::filesystem;

namespace {

// Emits the low byte first: 28944 is 0x7110, so with two bytes it becomes 10 71.
void PutLe(std::vector<uint8_t>& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 442-byte option file: headers, default model id, eight values, switch i = 100 + i, limit i = 1000 + i.
std::vector<uint8_t> OptionImage()
{
    std::vector<uint8_t> b;
    // The field widths must add up to the accepted size: 4 + 4 + 2 + 8 x 4 + 50 x 4 + 50 x 4 =
    // 442.
    PutLe(b, 10000, 4);
    PutLe(b, 30000, 4);
    PutLe(b, 28944, 2);
    for (int i = 0; i < 8; ++i)
        PutLe(b, 7 - i, 4);
    for (int i = 0; i < 50; ++i)
        PutLe(b, 100 + i, 4);
    // The last limit is negative, stored as FB FF FF FF, to show that the sign survives loading.
    for (int i = 0; i < 50; ++i)
        PutLe(b, static_cast<uint32_t>(i == 49 ? -5 : 1000 + i), 4);
    return b;
}

class ModelOptionsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("velmora_opt_" + std::to_string(::getpid()) + "_"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // An output stream creates no folders, so OPT has to exist before Write runs.
        fs::create_directories(dir / "OPT");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::vector<uint8_t>& bytes)
    {
        const std::string path = CModelOptions::OptionFilePath(dir.string(), "KV2900-PC");
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a test opens the path.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    fs::path dir;
};

} // namespace

TEST(ModelOptions, FreshRecordAndIndexBounds)
{
    CModelOptions o;
    EXPECT_FALSE(o.IsLoaded());
    EXPECT_EQ(o.GetDefaultModelId(), 28672);
    // Valid indexes are 0 to 49; -1 and 50 test both edges and must give 0.
    for (int i = -1; i <= 50; ++i) {
        EXPECT_EQ(o.GetOption(i), 0);
        EXPECT_EQ(o.GetOption2(i), 0);
    }
    EXPECT_TRUE(o.SetLoaded(true));
    EXPECT_TRUE(o.IsLoaded());
}

TEST(ModelOptions, PathIsOptFolderBesideProgram)
{
    EXPECT_EQ(CModelOptions::OptionFilePath("/opt/velmora/bin", "KV2900-PC"), "/opt/velmora/bin/OPT/KV2900-PC.opt");
    EXPECT_EQ(CModelOptions::OptionFilePath("/opt/velmora/bin/", "KV2900-PC"), "/opt/velmora/bin/OPT/KV2900-PC.opt");
}

TEST_F(ModelOptionsFile, ReadsFieldsOfA442ByteFile)
{
    CModelOptions o;
    ASSERT_EQ(o.LoadFromFile(Write(OptionImage())), CModelOptions::loaded);
    EXPECT_TRUE(o.IsLoaded());
    EXPECT_EQ(o.GetDefaultModelId(), 28944);
    EXPECT_EQ(o.GetOption(0), 100);
    EXPECT_EQ(o.GetOption(10), 110);
    EXPECT_EQ(o.GetOption(49), 149);
    EXPECT_EQ(o.GetOption(50), 0);
    EXPECT_EQ(o.GetOption2(0), 1000);
    EXPECT_EQ(o.GetOption2(49), -5);
    EXPECT_EQ(o.GetOption2(-1), 0);
}

TEST_F(ModelOptionsFile, SizesAndUnreadableFiles)
{
    struct Case {
        const char* what;
        int size; // -1: a folder in place of the file, -2: no file
        CModelOptions::LoadResult result;
    };
    const Case cases[] = {
        {"empty", 0, CModelOptions::wrongSize},
        {"short", 441, CModelOptions::wrongSize},
        {"exact", 442, CModelOptions::loaded},
        {"long", 443, CModelOptions::wrongSize},
        {"folder", -1, CModelOptions::unreadable},
        {"missing", -2, CModelOptions::unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = CModelOptions::OptionFilePath(dir.string(), "KV2900-PC");
        // Clears what the previous case left, since create_directory could not replace a file and
        // the missing case needs an empty place.
        fs::remove_all(path);
        if (c.size >= 0) {
            std::vector<uint8_t> bytes = OptionImage();
            // Cuts the image down or pads it with 0xAB, so 441 lacks one byte and 443 has one too
            // many.
            bytes.resize(static_cast<size_t>(c.size), 0xAB);
            Write(bytes);
        } else if (c.size == -1) {
            fs::create_directory(path);
        }
        CModelOptions o;
        // Starting from true shows that a refused load actively clears the flag.
        o.SetLoaded(true);
        EXPECT_EQ(o.LoadFromFile(path), c.result);
        EXPECT_EQ(o.IsLoaded(), c.result == CModelOptions::loaded);
        // A refused file leaves the tables untouched.
        EXPECT_EQ(o.GetOption(0), c.result == CModelOptions::loaded ? 100 : 0);
        EXPECT_EQ(o.GetDefaultModelId(), c.result == CModelOptions::loaded ? 28944 : 28672);
    }
}

TEST(ModelOptions, ArchiveWritesTheSameLayout)
{
    const std::vector<uint8_t> image = OptionImage();
    CModelOptions o;
    ASSERT_TRUE(o.ReadImage(image.data(), image.size()));
    plat::CMemFile out;
    {
        // The inner scope destroys the archive before the bytes of the memory file are compared.
        plat::CArchive ar(&out, plat::CArchive::store);
        o.Serialize(ar);
    }
    EXPECT_EQ(out.Data(), image);

    // A short archive fails the read and leaves the record as it was.
    plat::CMemFile shortFile(std::vector<uint8_t>(image.begin(), image.begin() + 441));
    plat::CArchive in(&shortFile, plat::CArchive::load);
    CModelOptions fresh;
    EXPECT_THROW(fresh.Serialize(in), plat::CArchiveException);
    EXPECT_EQ(fresh.GetOption(0), 0);
}
