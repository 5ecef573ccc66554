// The sample block's zlib stream made on worker threads: read back by plain
// inflate byte for byte, framed like compress's stream, about as small, and
// carried through a project file save and load.
#include "parallel_deflate.h"
#include "parallel_pass.h"
#include "project_file_test_util.h"
#include "sample_like_bytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

using namespace velmora;

namespace {

enum class Kind { Random, Pattern, Zeros };

// Random and Pattern come from the same generator and differ by its flag; Zeros gives long runs
// that a match can follow across block borders.
std::vector<uint8_t> Data(Kind kind, size_t n)
{
    return kind == Kind::Zeros ? std::vector<uint8_t>(n, 0) : velmora_test::SampleLikeBytes(n, kind == Kind::Random);
}

// The parts form one zlib stream only when joined in order, with nothing between them.
std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class ParallelDeflateTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Both settings are static and shared by the whole process, so a small block size or a
        // fixed thread count would otherwise carry over into later tests.
        ParallelDeflate::blockBytes = kDefaultBlock;
        ParallelPass::threads = 0;
    }
    // Read during static initialisation, before a test body can change the setting.
    static inline const uint32_t kDefaultBlock = ParallelDeflate::blockBytes.load();
};

} // namespace

TEST_F(ParallelDeflateTest, PlainInflateReadsTheStreamByteForByte)
{
    struct Case {
        const char* name;
        Kind kind;
        size_t size;
        uint32_t block;
    };
    // The sizes 4095, 4096 and 4097 fall just below, on and just above a block border. 5 * 4096 +
    // 7 = 20487 leaves a last block of 7 bytes, and 200000 zeros in blocks of 1000 let deflate's
    // 32 KiB window reach back over many blocks.
    const Case cases[] = {
        {"empty", Kind::Pattern, 0, 4096},
        {"one byte", Kind::Random, 1, 4096},
        {"a block less one", Kind::Pattern, 4095, 4096},
        {"one block", Kind::Random, 4096, 4096},
        {"a block and one", Kind::Pattern, 4097, 4096},
        {"many blocks of noise", Kind::Random, 5 * 4096 + 7, 4096},
        {"many blocks of samples", Kind::Pattern, 300000, 10000},
        {"zeros over blocks smaller than the window", Kind::Zeros, 200000, 1000},
        {"one-byte blocks", Kind::Pattern, 3000, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ParallelDeflate::blockBytes = k.block;
        ParallelPass::threads = 5;
        const std::vector<uint8_t> in = Data(k.kind, k.size);
        std::vector<std::vector<uint8_t>> parts;
        ASSERT_TRUE(ParallelDeflate::Compress(in.data(), in.size(), parts));
        const std::vector<uint8_t> z = Joined(parts);

        // The spare byte gives room for one byte too many, so an overlong result shows up in the
        // produced count. It also keeps the buffer non-empty for the empty input.
        std::vector<uint8_t> out(in.size() + 1, 0xEE);
        uLongf produced = out.size();
        // Goes in as the bytes available and comes back as the bytes used, which the check below
        // relies on.
        uLong consumed = z.size();
        ASSERT_EQ(uncompress2(out.data(), &produced, z.data(), &consumed), Z_OK);
        EXPECT_EQ(consumed, z.size()); // one stream, nothing after it
        ASSERT_EQ(produced, in.size());
        out.resize(produced);
        EXPECT_EQ(out, in);

        // framed as compress frames it: its two header bytes, then the Adler-32 of the input, high byte first
        std::vector<uint8_t> ref(compressBound(static_cast<uLong>(in.size())));
        uLongf refSize = ref.size();
        ASSERT_EQ(compress(ref.data(), &refSize, in.data(), static_cast<uLong>(in.size())), Z_OK);
        // Two header bytes and a four-byte checksum are the least a stream can hold; this also
        // keeps the indexes below in range.
        ASSERT_GE(z.size(), 6u);
        EXPECT_EQ(z[0], ref[0]);
        EXPECT_EQ(z[1], ref[1]);
        // Adler-32 starts from 1, so the empty input must end in the bytes 0, 0, 0, 1.
        const uLong adler = adler32(1, in.data(), static_cast<uInt>(in.size()));
        EXPECT_EQ((std::vector<uint8_t>(z.end() - 4, z.end())),
                  (std::vector<uint8_t>{static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
                                        static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)}));
        // the workers do not change the stream
        ParallelPass::threads = 1;
        // The block size is unchanged, so just the thread count differs between the two streams.
        // Block borders must therefore depend on blockBytes and not on how many workers share
        // them.
        std::vector<std::vector<uint8_t>> serial;
        ASSERT_TRUE(ParallelDeflate::Compress(in.data(), in.size(), serial));
        EXPECT_EQ(Joined(serial), z);
    }
}

TEST_F(ParallelDeflateTest, StreamIsWithinOnePercentOfCompress)
{
    // 8 MiB at the default block size, since small blocks would cost more in framing and lost
    // matches.
    const std::vector<uint8_t> in = Data(Kind::Pattern, 8u << 20);
    std::vector<std::vector<uint8_t>> parts;
    ASSERT_TRUE(ParallelDeflate::Compress(in.data(), in.size(), parts));
    size_t size = 0;
    for (const auto& p : parts)
        size += p.size();
    std::vector<uint8_t> ref(compressBound(static_cast<uLong>(in.size())));
    uLongf refSize = ref.size();
    ASSERT_EQ(compress(ref.data(), &refSize, in.data(), static_cast<uLong>(in.size())), Z_OK);
    // A reference of 1000000 bytes would allow up to 1010000.
    EXPECT_LE(static_cast<double>(size), 1.01 * static_cast<double>(refSize)) << size << " against " << refSize;
}

class ParallelSampleBlockTest : public project_test::ProjectFixture {
protected:
    void TearDown() override
    {
        // Restored before the base fixture cleans up, for the same reason as in the fixture above.
        ParallelDeflate::blockBytes = kDefaultBlock;
        ProjectFixture::TearDown();
    }
    static inline const uint32_t kDefaultBlock = ParallelDeflate::blockBytes.load();
};

TEST_F(ParallelSampleBlockTest, ProjectSavedInManyBlocksLoadsTheSameSamples)
{
    ParallelDeflate::blockBytes = 3000; // the sample memory spans dozens of blocks
    CVelmoraDoc a;
    ASSERT_TRUE(a.InitDocument());
    // Depth and record length are set before the buffer is allocated, and the data is then sized
    // from what the document reports rather than from a figure worked out here.
    a.SetMemoryDepth(64 * 1024);
    a.SetRecordLength(64 * 1024);
    ASSERT_TRUE(a.AllocSampleBuffer());
    const std::vector<uint8_t> samples = Data(Kind::Pattern, a.GetAllocatedSize());
    std::memcpy(a.GetSampleBuffer(), samples.data(), samples.size());
    ASSERT_TRUE(a.OnSaveDocument(PathOf("blocks.qvs")));

    // the stream in the file is one zlib stream of R bytes
    const std::vector<uint8_t> file = ReadFile(PathOf("blocks.qvs"));
    // R lies at 329, the stream length L at 333 and the stream itself at 337.
    constexpr size_t kRAt = 329; // after the header and items 1..7 of the document block
    ASSERT_GT(file.size(), kRAt + 8);
    uint32_t r = 0, l = 0;
    // Copied bytewise because offset 329 is not aligned for a 32-bit read.
    std::memcpy(&r, &file[kRAt], 4);
    std::memcpy(&l, &file[kRAt + 4], 4);
    ASSERT_EQ(r, samples.size());
    // Both lengths come from the file, so they are checked before they size a buffer or bound a
    // read.
    ASSERT_LE(kRAt + 8 + l, file.size());
    std::vector<uint8_t> out(r);
    uLongf produced = r;
    uLong consumed = l;
    // The output buffer has exactly R bytes; a stream holding more would fail here instead of
    // writing past it.
    ASSERT_EQ(uncompress2(out.data(), &produced, &file[kRAt + 8], &consumed), Z_OK);
    EXPECT_EQ(consumed, l);
    EXPECT_EQ(out, samples);

    CVelmoraDoc b;
    ASSERT_TRUE(b.OnOpenDocument(PathOf("blocks.qvs"))) << (m_boxes.empty() ? "" : m_boxes[0]);
    ASSERT_EQ(b.GetBufferSize(), samples.size());
    EXPECT_EQ(0, std::memcmp(b.GetSampleBuffer(), samples.data(), samples.size()));
}
