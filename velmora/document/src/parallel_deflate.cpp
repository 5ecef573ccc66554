/*
 * Compress cuts the input into Block records and lets ParallelPass run DeflateBlock on each. A
 * worker writes only to its own record and its thread's scratch buffer, so the blocks need no
 * lock. After the pass the calling thread checks the results, combines the checksums in input
 * order and moves the outputs between header and trailer. A failed block makes the result false
 * before any part is added.
 */
#include "parallel_deflate.h"

#include "parallel_pass.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>

namespace velmora {

std::atomic<uint32_t> ParallelDeflate::blockBytes{1u << 20};

namespace {

constexpr size_t kWindow = 32768;
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;
constexpr size_t kFlushSlack = 16; // the empty stored block of a sync flush and its alignment
// What zlib's compress puts first at the default level: deflate with a 32 KiB window, FLEVEL 2.
constexpr uint8_t kHeader[2] = {0x78, 0x9C};

struct Block {
    size_t from = 0, size = 0;
    std::vector<uint8_t> out;
    uLong adler = 1;
    // Starts as false, so each early return from DeflateBlock counts as a failure.
    bool ok = false;
};

// A worker's output space, kept between blocks so it is not cleared and mapped again each time.
struct Scratch {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    uint8_t* Get(size_t n)
    {
        if (n > size) {
            bytes.reset(new (std::nothrow) uint8_t[n]);
            // A failed allocation has already released the old buffer, so the size falls to 0 and
            // the next request tries again.
            size = bytes ? n : 0;
        }
        return bytes.get();
    }
};

void DeflateBlock(const uint8_t* data, Block& b, bool last)
{
    thread_local Scratch scratch;
    z_stream z{};
    // Negative window bits select raw deflate, without a header or checksum per block, which is
    // what lets the outputs be joined.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    const size_t room = deflateBound(&z, static_cast<uLong>(b.size)) + kFlushSlack;
    uint8_t* out = scratch.Get(room);
    if (!out) {
        deflateEnd(&z);
        return;
    }
    if (b.from > 0) {
        // Taken from the original input, so no block waits for the one before. With 1000-byte
        // blocks, the second gets 1000 bytes and not 32768.
        const size_t d = std::min(kWindow, b.from);
        deflateSetDictionary(&z, data + b.from - d, static_cast<uInt>(d));
    }
    z.next_in = const_cast<Bytef*>(data + b.from);
    z.avail_in = static_cast<uInt>(b.size);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(room);
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    int rc = Z_OK;
    do {
        rc = deflate(&z, flush);
    } while (rc == Z_OK && z.avail_out > 0 && (z.avail_in > 0 || last));
    // a sync flush is complete when room was left; the finish when the stream ended
    const bool ok = z.avail_in == 0 && (last ? rc == Z_STREAM_END : (rc == Z_OK || rc == Z_BUF_ERROR) && z.avail_out > 0);
    const size_t produced = room - z.avail_out;
    deflateEnd(&z);
    try {
        b.out.assign(out, out + produced);
    } catch (const std::bad_alloc&) {
        return;
    }
    b.adler = adler32(1, data + b.from, static_cast<uInt>(b.size));
    b.ok = ok;
}

} // namespace

bool ParallelDeflate::Compress(const uint8_t* data, size_t n, std::vector<std::vector<uint8_t>>& parts)
{
    parts.clear();
    static const uint8_t kNothing = 0;
    if (!data)
        data = &kNothing;
    const size_t size = std::max<uint32_t>(1, blockBytes.load());
    // Rounds up, so 2.5 MiB in 1 MiB blocks makes 3. Empty input still gets one block, because the
    // stream needs a final one.
    const size_t count = n == 0 ? 1 : (n + size - 1) / size;
    std::vector<Block> blocks;
    try {
        blocks.resize(count);
        parts.reserve(count + 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        blocks[i].from = i * size;
        blocks[i].size = std::min(size, n - blocks[i].from);
    }
    ParallelPass::Run(count, [&](size_t i) { DeflateBlock(data, blocks[i], i + 1 == count); });
    uLong adler = 1;
    for (const Block& b : blocks) {
        if (!b.ok)
            return false;
        // The order matters, and the size passed is that of the block being appended.
        adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.size));
    }
    parts.emplace_back(kHeader, kHeader + sizeof kHeader);
    for (Block& b : blocks)
        parts.push_back(std::move(b.out));
    parts.push_back({static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
                     static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)});
    return true;
}

} // namespace velmora
