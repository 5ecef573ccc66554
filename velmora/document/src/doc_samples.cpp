// The sample buffer: sizing with the half-depth rule, and the raw and
// channel-major sample blocks of the project files.
#include "velmora_doc.h"

#include "doc_host.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace velmora {

namespace {

struct HalfDepthPair {
    int family;
    int ramSizeIndex;
};
// The top RAM size of each family: its records are kept at half depth.
constexpr HalfDepthPair kHalfDepthPairs[] = {
    {1, 5}, {3, 5}, {2, 8}, {6, 9}, {8, 9}, {4, 4}, {5, 4}, {7, 3},
};

constexpr int kOldFormatStride16 = 2; // samples of a 16-channel old block use 2 bytes

} // namespace

bool CVelmoraDoc::IsHalfDepthPair(int family, int ramSizeIndex)
{
    return std::any_of(std::begin(kHalfDepthPairs), std::end(kHalfDepthPairs),
                       [&](const HalfDepthPair& p) { return p.family == family && p.ramSizeIndex == ramSizeIndex; });
}

uint32_t CVelmoraDoc::SampleBufferSize(uint32_t samples, int channels)
{
    const uint64_t size = static_cast<uint64_t>(samples / 8) * static_cast<uint64_t>(std::max(channels, 32));
    return size > std::numeric_limits<uint32_t>::max() ? 0 : static_cast<uint32_t>(size);
}

bool CVelmoraDoc::AllocateBlock(uint32_t size, bool zeroed)
{
    FreeSampleBuffer();
    const size_t n = size == 0 ? 1 : size;
    m_pSampleBuffer.reset(zeroed ? new (std::nothrow) uint8_t[n]() : new (std::nothrow) uint8_t[n]);
    if (!m_pSampleBuffer)
        return false;
    // A block of many megabytes on large pages: its first writes take a fraction of the faults.
    constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
    if (n >= 4 * kLargePage) {
        const uintptr_t start = (reinterpret_cast<uintptr_t>(m_pSampleBuffer.get()) + kLargePage - 1) & ~(kLargePage - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(m_pSampleBuffer.get()) + n) & ~(kLargePage - 1);
        if (end > start)
            ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
    m_nAllocatedSize = size;
    m_bBufferRenewed = true;
    return true;
}

bool CVelmoraDoc::AllocSampleBuffer()
{
    uint32_t n = m_nSampleCount;
    const int c = m_nChannelCount;
    m_param.SetHalfDepth(false);
    if (IsHalfDepthPair(CurrentIdentity().GetModelFamily(), m_param.GetRamSizeIndex())) {
        m_param.SetHalfDepth(true);
        n /= 2;
    }
    const uint32_t size = SampleBufferSize(n, c);
    if (!AllocateBlock(size)) {
        m_nBufferSize = 0; // nothing that goes by the buffer size may reach past a missing block
        return false;
    }
    m_nBufferSize = size;
    return true;
}

bool CVelmoraDoc::FreeSampleBuffer()
{
    m_pSampleBuffer.reset();
    m_nAllocatedSize = 0;
    return true;
}

bool CVelmoraDoc::ReadRawSampleBlock(plat::CArchive& ar)
{
    const uint32_t size = m_nBufferSize;
    ar.Require(size); // a size beyond the file's end is refused before anything is allocated
    if (!AllocateBlock(size, false)) {  // the read fills every byte (or the load fails)
        m_nBufferSize = 0;
        return false;
    }
    try {
        ar.ReadBytes(m_pSampleBuffer.get(), size);
    } catch (...) {
        std::memset(m_pSampleBuffer.get(), 0, size);  // nothing of a failed read stays undefined
        throw;
    }
    return true;
}

bool CVelmoraDoc::WriteRawSampleBlock(plat::CArchive& ar) const
{
    // buffer-size bytes; anything the block does not hold goes out as 0
    const uint32_t have = std::min(m_nBufferSize, m_pSampleBuffer ? m_nAllocatedSize : 0u);
    if (have > 0)
        ar.WriteBytes(m_pSampleBuffer.get(), have);
    static const uint8_t zeros[4096] = {};
    for (uint32_t left = m_nBufferSize - have; left > 0;) {
        const uint32_t n = std::min<uint32_t>(left, sizeof zeros);
        ar.WriteBytes(zeros, n);
        left -= n;
    }
    return true;
}

bool CVelmoraDoc::ReadOldSampleBlock(plat::CArchive& ar)
{
    m_nActiveChannelCount = m_nChannelCount;
    int channels = 0;
    int stride = kBytesPerSample;
    if (CurrentIdentity().GetChannelCount() == 16) {
        channels = 16;
    } else {
        channels = m_nChannelCount;
        stride = channels == 16 ? kOldFormatStride16 : kBytesPerSample;
    }
    channels = std::clamp(channels, 0, 32); // one 4-byte sample holds at most 32 channels
    const uint32_t bytesPerChannel = m_nSampleCount / 8;
    const uint64_t blockSize = static_cast<uint64_t>(channels) * bytesPerChannel;
    ar.Require(blockSize);

    const uint32_t statedSize = m_nBufferSize;
    const uint64_t bufferSize = static_cast<uint64_t>(bytesPerChannel) * 32;
    if (bufferSize > std::numeric_limits<uint32_t>::max() || !AllocateBlock(static_cast<uint32_t>(bufferSize)))
        return false;
    m_nBufferSize = statedSize; // the size the file stated; accesses stay inside the allocation

    std::unique_ptr<uint8_t[]> planes(new (std::nothrow) uint8_t[blockSize == 0 ? 1 : blockSize]);
    if (!planes)
        return false;
    ar.ReadBytes(planes.get(), static_cast<size_t>(blockSize));

    const int bytesPerSample = std::min(channels / 8, stride);
    const uint64_t samples = static_cast<uint64_t>(bytesPerChannel) * 8;
    uint8_t* out = m_pSampleBuffer.get();
    for (uint64_t i = 0; i < samples; ++i) {
        const uint64_t src = i / 8;
        const int bit = static_cast<int>(i % 8);
        for (int j = 0; j < bytesPerSample; ++j) {
            uint8_t v = 0;
            for (int k = 0; k < 8; ++k) {
                const uint64_t ch = static_cast<uint64_t>(8 * j + k);
                if ((planes[ch * bytesPerChannel + src] >> bit) & 1)
                    v = static_cast<uint8_t>(v | (1u << k));
            }
            out[static_cast<uint64_t>(stride) * i + static_cast<uint64_t>(j)] = v;
        }
    }
    return true;
}

} // namespace velmora
