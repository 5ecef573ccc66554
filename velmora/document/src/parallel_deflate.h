// One zlib stream made on worker threads: the input is cut into blocks that
// are deflated on their own (each primed with the 32 KiB before it) and ended
// with a sync flush, the last one with the final block; one zlib header and
// one Adler-32 of the whole input frame them, so any inflate reads the parts
// joined as a single stream, as if zlib's compress had written it.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

struct ParallelDeflate {
    // Input bytes a worker deflates at a time.
    static std::atomic<uint32_t> blockBytes;

    // Compresses n bytes at zlib's default level into parts that, joined in order, make the
    // stream; false when memory runs out or zlib fails.
    static bool Compress(const uint8_t* data, size_t n, std::vector<std::vector<uint8_t>>& parts);
};

} // namespace velmora
