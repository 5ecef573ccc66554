// Writes sample-block zlib streams made on worker threads, with the bytes they
// hold, and a project file, for zlib_stream_check.py to read back with
// Python's zlib. Usage: zlib_stream_writer <folder>
#include "doc_host.h"
#include "known_model_host.h"
#include "parallel_deflate.h"
#include "parallel_pass.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "sample_like_bytes.h"
#include "velmora_doc.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velmora;

// A stream that failed to open stays in the failed state and skips the write, so the one check at
// the end reports a failed open as well as a failed write.
bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    // Set before the first Compress so that the streams are made with four threads.
    ParallelPass::threads = 4;

    struct Stream {
        const char* name;
        size_t size;
        uint32_t block;
        bool noise;
    };
    // The sizes aim at block borders: 0 and 1 byte, 8192 as exactly two blocks of 4096, 50001 as
    // twelve full blocks and 849 bytes, and 1000003 as fifteen blocks of 65536 and 16963 bytes.
    const Stream streams[] = {
        {"empty", 0, 4096, false},         {"one_byte", 1, 4096, true},
        {"block_edge", 8192, 4096, false}, {"noise_blocks", 50001, 4096, true},
        {"sample_blocks", 1000003, 65536, false},
    };
    for (const Stream& s : streams) {
        // The block size is a shared setting and not an argument of Compress, so it has to be set
        // ahead of each call.
        ParallelDeflate::blockBytes = s.block;
        const std::vector<uint8_t> raw = velmora_test::SampleLikeBytes(s.size, s.noise);
        std::vector<std::vector<uint8_t>> parts;
        if (!ParallelDeflate::Compress(raw.data(), raw.size(), parts)) {
            std::fprintf(stderr, "%s: not compressed\n", s.name);
            return 1;
        }
        // Joined in list order, the parts form the one zlib stream that goes into the .z file; the
        // .raw file of the same name holds the input.
        std::vector<uint8_t> z;
        for (const auto& p : parts)
            z.insert(z.end(), p.begin(), p.end());
        if (!WriteFile(dir / (std::string(s.name) + ".z"), z) || !WriteFile(dir / (std::string(s.name) + ".raw"), raw))
            return 1;
    }

    // a project whose sample memory spans many blocks
    ParallelDeflate::blockBytes = 10000;
    velmora_test::KnownModelHost host;
    SetDocumentHost(&host);
    plat::CProfile::SetDefault(
        std::make_shared<plat::CProfile>(plat::kProfileRoot, plat::kProfileAppKey, (dir / "profile").string()));
    // Answers each message box with OK, so no box waits for a user.
    plat::SetMessageBoxHandler([](const plat::MessageBoxRequest&) { return plat::IDOK; });
    int rc = 0;
    {
        // The inner scope ends the document's life while the host and the profile it works with
        // are still installed.
        CVelmoraDoc doc;
        doc.InitDocument();
        doc.SetMemoryDepth(1u << 17);
        doc.SetRecordLength(1u << 17);
        doc.AllocSampleBuffer();
        // The allocated size is read after AllocSampleBuffer, and the same number of bytes is then
        // copied over the whole buffer.
        const std::vector<uint8_t> raw = velmora_test::SampleLikeBytes(doc.GetAllocatedSize());
        std::memcpy(doc.GetSampleBuffer(), raw.data(), raw.size());
        // A failure sets rc instead of returning, so the handler, profile and host are still taken
        // down below.
        if (!doc.OnSaveDocument((dir / "project.qvs").string()) || !WriteFile(dir / "project.raw", raw))
            rc = 1;
    }
    plat::SetMessageBoxHandler(nullptr);
    plat::CProfile::SetDefault(nullptr);
    SetDocumentHost(nullptr);
    return rc;
}
