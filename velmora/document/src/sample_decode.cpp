// Sample decoding: the raw sample memory into the 128 per-channel transition
// lists, in the six layouts the unit writes, with the shared preparation,
// progress steps and closing steps.
//
// The samples are cut into runs that worker threads split at once; a run starts
// from the levels of the sample split before it, compares each sample with the
// one before and touches a channel's list only where that channel changes. The
// runs are then joined in order, so the lists are those of splitting every
// sample bit by bit into the new-level slots, one after the other.
#include "capture_host.h"
#include "parallel_pass.h"
#include "velmora_doc.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>

namespace velmora {

static_assert(std::endian::native == std::endian::little, "samples are read as little-endian words");

namespace {

constexpr uint32_t kMaxStepReports = 98;
constexpr uint32_t kCompressed24Mask = 0x00FFFFFF;
constexpr uint32_t kTriggerAddressOdd = 0x800000;
constexpr int kFullTriggerPercent = 100;
constexpr int kFilterBarStyleLength = 0;
constexpr int kFilterBarStyleWidth = 1;
constexpr int kBytesPerWord = 4;
constexpr uint32_t kNoSample = UINT32_MAX;

} // namespace

CDocView* CVelmoraDoc::GetWaveView() const
{
    for (CDocView* view : GetViews())
        if (view->GetViewKind() == DocViewKind::WaveView)
            return view;
    return nullptr;
}

int CVelmoraDoc::GetUsedUnitCount() const
{
    const CStackedUnits& stack = m_param.GetStackedUnits();
    int n = 0;
    if (stack.m_bEnabled)
        for (const CStackedUnitRecord& u : stack.m_Units)
            n += u.m_bUsed ? 1 : 0;
    return n > 0 ? n : 1;
}

uint32_t CVelmoraDoc::StoredSamples(uint32_t bytesPerSample) const
{
    if (!m_pSampleBuffer)
        return 0;
    return std::min<uint32_t>(m_nSampleCount, m_nAllocatedSize / bytesPerSample);
}

bool CVelmoraDoc::SplitSampleByte(uint32_t position, int k, uint8_t value)
{
    for (int b = 0; b < 8; ++b) {
        const size_t c = static_cast<size_t>(8 * k + b);
        if (c >= kDataChannels)
            break;
        m_newLevel[c] = static_cast<uint8_t>((value >> b) & 1);
        m_newPosition[c] = position;
    }
    return true;
}

bool CVelmoraDoc::AppendTransitions(int n, int first)
{
    for (int c = first; c < first + n && c < kDataChannels; ++c) {
        const size_t i = static_cast<size_t>(c);
        if (c < 0 || m_newLevel[i] == m_lastLevel[i])
            continue;
        m_lastLevel[i] = m_newLevel[i];
        m_lastPosition[i] = m_newPosition[i];
        m_transitions[i].push_back(m_newPosition[i]);
    }
    return true;
}

// One run of samples of one block, split on one worker in two walks: the first
// counts the run's transitions per bit (and, with repeat counts, the positions it
// covers), the second writes them straight into their places in the lists.
struct SplitPiece {
    const uint8_t* block = nullptr; // sample 0 of the block
    int width = kBytesPerWord;      // bytes a sample
    uint32_t mask = ~0u;            // the channel bits of a sample (all of them without repeat counts)
    int first = 0;                  // data channel of bit 0
    uint32_t repeatEnd = 0;         // compression type 1: byte 3 of the samples below this lengthens the one before
    uint32_t from = 0, to = 0;      // samples split
    uint32_t prev = kNoSample;      // the split sample before `from`; none: the levels of a new record (high)
    bool chained = false;           // the position of `from` follows from the run before
    uint32_t base = 0;              // position of `from`
    uint32_t span = 0;              // positions the run covers
    std::array<uint32_t, 32> counts{};
    std::array<uint32_t*, 32> out{}; // where the run's first transition of each bit goes
};

std::atomic<uint32_t> CVelmoraDoc::s_decodePieceSamples{1u << 18};

namespace {

// The fields of a run that all runs of one block share.
SplitPiece Shape(const uint8_t* block, int width, uint32_t mask, int first, uint32_t repeatEnd = 0)
{
    SplitPiece p;
    p.block = block;
    p.width = width;
    p.mask = mask;
    p.first = first;
    p.repeatEnd = repeatEnd;
    return p;
}

// Adds the runs of samples [from, to) of a block; prev is the split sample before from.
// Without repeat counts sample s sits at base + s - from; with them the runs are chained.
void AddPieces(std::vector<SplitPiece>& out, const SplitPiece& shape, uint32_t from, uint32_t to, uint32_t base,
               uint32_t prev)
{
    const uint32_t size = std::max<uint32_t>(1, CVelmoraDoc::s_decodePieceSamples.load());
    for (uint32_t s = from; s < to;) {
        const uint32_t e = to - s > size ? s + size : to;
        SplitPiece& p = out.emplace_back();
        p.block = shape.block;
        p.width = shape.width;
        p.mask = shape.mask;
        p.first = shape.first;
        p.repeatEnd = shape.repeatEnd;
        p.from = s;
        p.to = e;
        p.prev = s == from ? prev : s - 1;
        p.chained = shape.repeatEnd != 0 && s != from;
        p.base = shape.repeatEnd != 0 ? base : base + (s - from);
        s = e;
    }
}

template <int Width>
uint32_t ReadSample(const uint8_t* block, uint32_t j)
{
    const uint8_t* p = block + static_cast<size_t>(j) * Width;
    if constexpr (Width == 4) {
        uint32_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    } else {
        uint16_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
}

// Position step after sample j of a compression type 1 block: 1 plus the repeat count in the next sample.
inline uint32_t RepeatStep(const SplitPiece& p, uint32_t j)
{
    return 1u + (j + 1 < p.repeatEnd ? p.block[static_cast<size_t>(j + 1) * kBytesPerWord + 3] : 0u);
}

// Walks a run once: Fill false counts the transitions and the span, Fill true writes them.
// Without repeat counts the walk skips two unchanged samples at a time.
template <int Width, bool Repeats, bool Fill>
void WalkRun(SplitPiece& p)
{
    using Pair = std::conditional_t<Width == 4, uint64_t, uint32_t>;
    const uint32_t mask = p.mask;
    uint32_t prev = p.prev == kNoSample ? mask : ReadSample<Width>(p.block, p.prev) & mask;
    const uint32_t origin = (Fill ? p.base : 0) - p.from; // position of sample j is origin + j
    uint32_t x = Fill ? p.base : 0;
    std::array<uint32_t, 32> counts{};
    std::array<uint32_t*, 32> out = p.out;
    for (uint32_t j = p.from; j < p.to; ++j) {
        if constexpr (!Repeats) {
            const Pair twice = static_cast<Pair>(prev) | static_cast<Pair>(prev) << (8 * Width);
            for (Pair v; j + 1 < p.to; j += 2) {
                std::memcpy(&v, p.block + static_cast<size_t>(j) * Width, sizeof v);
                if (v != twice)
                    break;
            }
            if (j >= p.to)
                break;
        }
        const uint32_t w = ReadSample<Width>(p.block, j) & mask;
        if (w != prev) {
            uint32_t d = w ^ prev;
            prev = w;
            const uint32_t at = Repeats ? x : origin + j;
            do {
                const size_t b = static_cast<size_t>(std::countr_zero(d));
                if constexpr (Fill)
                    *out[b]++ = at;
                else
                    ++counts[b];
                d &= d - 1;
            } while (d);
        }
        if constexpr (Repeats)
            x += RepeatStep(p, j);
    }
    if constexpr (!Fill) {
        p.counts = counts;
        p.span = Repeats ? x : p.to - p.from;
    }
}

template <bool Fill>
void Walk(SplitPiece& p)
{
    if (p.width == 2)
        WalkRun<2, false, Fill>(p);
    else if (p.repeatEnd != 0)
        WalkRun<4, true, Fill>(p);
    else
        WalkRun<4, false, Fill>(p);
}

// Position of sample j inside a run.
uint32_t PositionIn(const SplitPiece& p, uint32_t j)
{
    uint32_t x = p.base;
    if (p.repeatEnd == 0)
        return x + (j - p.from);
    for (uint32_t i = p.from; i < j; ++i)
        x += RepeatStep(p, i);
    return x;
}

// Number of step reports of a serial loop over samples [lo, hi) with step q.
uint64_t ReportsOver(uint32_t lo, uint32_t hi, uint32_t q)
{
    return lo < hi ? hi / q - lo / q : 0;
}

uint32_t CappedReports(uint64_t n)
{
    return static_cast<uint32_t>(std::min<uint64_t>(n, kMaxStepReports));
}

} // namespace

bool CVelmoraDoc::ClosingDuringDecode() const
{
    return m_bClosing;
}

bool CVelmoraDoc::RunSplitPass(std::vector<SplitPiece>& pieces, uint32_t reports)
{
    const size_t total = pieces.size();
    uint32_t sent = 0;
    // A burst of reports (the walk ran ahead of its watcher) ends when the document closes during it.
    auto sendUpTo = [&](uint64_t due) {
        for (; sent < due && !ClosingDuringDecode(); ++sent)
            SendProgress(m_bRunning ? kProgressStep : kProgressIdle);
    };
    // the step reports follow both walks, half the pass each
    auto watch = [&](size_t walked, size_t finished) {
        if (ClosingDuringDecode())
            return false;
        sendUpTo(uint64_t{reports} * (walked + finished) / (2 * total));
        return true;
    };
    if (!ParallelPass::Run(total, [&](size_t i) { Walk<false>(pieces[i]); },
                           [&](size_t finished) { return watch(0, finished); }) ||
        ClosingDuringDecode())
        return false;

    // positions of the chained runs, and each run's place in each channel's list
    std::array<size_t, kDataChannels> sizes, at;
    for (size_t c = 0; c < kDataChannels; ++c)
        at[c] = sizes[c] = m_transitions[c].size();
    for (size_t i = 0; i < total; ++i) {
        SplitPiece& p = pieces[i];
        if (p.chained)
            p.base = pieces[i - 1].base + pieces[i - 1].span;
        for (uint32_t m = p.mask; m; m &= m - 1) {
            const size_t b = static_cast<size_t>(std::countr_zero(m));
            const size_t c = static_cast<size_t>(p.first) + b;
            if (c < kDataChannels)
                sizes[c] += p.counts[b];
        }
    }
    std::vector<size_t> grown;
    for (size_t c = 0; c < kDataChannels; ++c)
        if (sizes[c] != m_transitions[c].size())
            grown.push_back(c);
    std::atomic<bool> roomy{true};
    ParallelPass::Run(grown.size(), [&](size_t k) {
        try {
            m_transitions[grown[k]].resize(sizes[grown[k]]);
        } catch (const std::bad_alloc&) {
            roomy = false;
        }
    });
    if (!roomy)
        return false; // the lists do not fit in memory: left as a stopped pass leaves them
    for (SplitPiece& p : pieces)
        for (uint32_t m = p.mask; m; m &= m - 1) {
            const size_t b = static_cast<size_t>(std::countr_zero(m));
            const size_t c = static_cast<size_t>(p.first) + b;
            if (c < kDataChannels) {
                p.out[b] = m_transitions[c].data() + at[c];
                at[c] += p.counts[b];
            }
        }

    if (!ParallelPass::Run(total, [&](size_t i) { Walk<true>(pieces[i]); },
                           [&](size_t finished) { return watch(total, finished); }) ||
        ClosingDuringDecode())
        return false;
    sendUpTo(reports);
    for (size_t c = 0; c < kDataChannels; ++c) {
        // levels start high, so an odd list length means the channel ends high
        m_lastLevel[c] = static_cast<uint8_t>(m_transitions[c].size() & 1u);
        m_lastPosition[c] = m_transitions[c].empty() ? 0 : m_transitions[c].back();
    }
    return true;
}

bool CVelmoraDoc::AbandonDecode()
{
    for (auto& list : m_transitions)
        list.assign(1, 0u);
    m_lastLevel.fill(1);
    m_lastPosition.fill(0);
    FreeInsertList();
    m_bHasWaveData = false;
    m_bDecoding = false;
    m_bDataReady = true;
    RefreshAllViews();
    SendProgress(kProgressIdle);
    return false;
}

bool CVelmoraDoc::BeginDecode(CaptureRunBlock& block, uint32_t& start)
{
    if (!GetCaptureHost() || block.m_pDoc != this || !GetWaveView())
        return false;
    m_bDataReady = false;
    m_bDecoding = true;
    for (auto& list : m_transitions)
        list.clear();
    FreeInsertList();
    for (size_t c = 0; c < kDataChannels; ++c) {
        m_lastLevel[c] = 1;
        m_lastPosition[c] = 0;
        m_newLevel[c] = 1;
        m_newPosition[c] = 0;
        m_transitions[c].push_back(0);
    }
    const int32_t u = m_nUnknownSize;
    start = m_bHasUnknownSamples && u > 0 && static_cast<uint32_t>(u) < m_nSampleCount ? static_cast<uint32_t>(u) : 0;
    return true;
}

namespace {

// The trigger bar's position as a sample index (0 for anything that is not one).
uint32_t TriggerIndexOf(double position)
{
    return position >= 0 && position < 4294967296.0 ? static_cast<uint32_t>(position) : 0;
}

// The first step size of the progress reports of a loop from a.
uint32_t StepOf(uint32_t count, uint32_t a)
{
    const uint32_t q = count > a ? (count - a) / kMaxStepReports : 0;
    return q > 0 ? q : 1;
}

} // namespace

bool CVelmoraDoc::DecodeSamples(CaptureRunBlock& block)
{
    uint32_t a = 0;
    if (!BeginDecode(block, a))
        return false;
    const uint32_t count = m_nSampleCount;
    const uint32_t stored = StoredSamples(kBytesPerSample);
    std::vector<SplitPiece> pieces;
    AddPieces(pieces, Shape(m_pSampleBuffer.get(), 4, ~0u, 0), a, std::min(count, stored), a, kNoSample);
    if (!RunSplitPass(pieces, CappedReports(ReportsOver(a, count, StepOf(count, a)))))
        return AbandonDecode();
    return FinishDecode(block);
}

bool CVelmoraDoc::SplitStackedBlocks(uint32_t start)
{
    const uint32_t count = m_nSampleCount;
    const uint64_t allocated = m_pSampleBuffer ? m_nAllocatedSize / kBytesPerSample : 0;
    const int units = GetUsedUnitCount();
    std::vector<SplitPiece> pieces;
    for (int b = 1; b < units && b * 32 < kDataChannels; ++b) {
        const uint64_t from = static_cast<uint64_t>(b) * count;
        if (from >= allocated)
            break; // a block the buffer does not hold is not read
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, allocated - from));
        AddPieces(pieces, Shape(m_pSampleBuffer.get() + from * kBytesPerSample, 4, ~0u, 32 * b), 0, n, start,
                  kNoSample);
    }
    return RunSplitPass(pieces, 0);
}

bool CVelmoraDoc::DecodeSamplesChannelStack(CaptureRunBlock& block)
{
    uint32_t a = 0;
    if (!BeginDecode(block, a))
        return false;
    const uint32_t count = m_nSampleCount;
    const uint32_t stored = StoredSamples(kBytesPerSample);
    std::vector<SplitPiece> pieces;
    AddPieces(pieces, Shape(m_pSampleBuffer.get(), 4, ~0u, 0), 0, std::min(count, stored), 0, kNoSample);
    if (!RunSplitPass(pieces, CappedReports(ReportsOver(0, count, StepOf(count, 0)))) || !SplitStackedBlocks(0))
        return AbandonDecode();
    return FinishDecode(block);
}

bool CVelmoraDoc::DecodeSamplesCompressed16(CaptureRunBlock& block)
{
    uint32_t a = 0;
    if (!BeginDecode(block, a))
        return false;
    const uint32_t count = m_nSampleCount;
    const uint32_t stored = StoredSamples(2);
    std::vector<SplitPiece> pieces;
    AddPieces(pieces, Shape(m_pSampleBuffer.get(), 2, 0xFFFFu, 0), 0, std::min(count, stored), 0, kNoSample);
    if (!RunSplitPass(pieces, CappedReports(ReportsOver(0, count, StepOf(count, 0)))))
        return AbandonDecode();
    if (!m_bReplay) {
        CIoControl* io = GetIoControl();
        const uint32_t address = io ? static_cast<uint32_t>(io->GetTriggerAddress()) : 0;
        const int p = m_param.GetCompressedTriggerPos();
        const bool full = m_param.GetTriggerPercent() == kFullTriggerPercent;
        const int t = (address & kTriggerAddressOdd) ? (full ? p : p + 1) : (full ? p - 1 : p);
        SetBarPos(CBarList::kTriggerBar, t);
        if (auto* ops = dynamic_cast<IWaveViewOps*>(GetWaveView()))
            ops->ScrollToPosition(t, 0);
    }
    return FinishDecode(block);
}

bool CVelmoraDoc::DecodeCompressed24Block(uint32_t blockIndex, uint32_t start, uint32_t t, bool firstBlock,
                                          uint32_t& end)
{
    const uint32_t count = m_nSampleCount;
    const uint64_t from = static_cast<uint64_t>(blockIndex) * count;
    const uint64_t allocated = m_pSampleBuffer ? m_nAllocatedSize / kBytesPerSample : 0;
    const uint32_t n = from >= allocated ? 0 : static_cast<uint32_t>(std::min<uint64_t>(count, allocated - from));
    const uint8_t* base = m_pSampleBuffer ? m_pSampleBuffer.get() + from * kBytesPerSample : nullptr;
    std::vector<SplitPiece> pieces;
    AddPieces(pieces, Shape(base, 4, kCompressed24Mask, 32 * static_cast<int>(blockIndex), n), start, n, start,
              kNoSample);
    const uint32_t reports = firstBlock ? CappedReports(ReportsOver(start, count, StepOf(count, start))) : 0;
    if (!RunSplitPass(pieces, reports))
        return false;
    // the samples past the stored ones last one position each
    const uint32_t stored = pieces.empty() ? start : pieces.back().base + pieces.back().span;
    const uint32_t tail = std::max(start, n);
    end = stored + (count > tail ? count - tail : 0);
    if (firstBlock && !m_bReplay && t >= start && t < count) {
        uint32_t x = stored + (t - std::max(tail, start));
        for (const SplitPiece& p : pieces)
            if (t >= p.from && t < p.to)
                x = PositionIn(p, t);
        SetBarPos(CBarList::kTriggerBar, t == 0 ? 0 : x);
    }
    return true;
}

bool CVelmoraDoc::DecodeSamplesCompressed24(CaptureRunBlock& block)
{
    uint32_t a = 0;
    if (!BeginDecode(block, a))
        return false;
    const uint32_t t = m_bReplay || m_bStopAfterRead ? TriggerIndexOf(GetBarPos(CBarList::kTriggerBar))
                                                     : static_cast<uint32_t>(m_param.GetTriggerBarPos());
    uint32_t x = a;
    if (!DecodeCompressed24Block(0, a, t, true, x))
        return AbandonDecode();
    m_nRecordLength = x;
    if (!m_bReplay) {
        SetBarPos(CBarList::kDataStartBar, 0);
        SetBarPos(CBarList::kDataStopBar, x);
    } else if (GetBarPos(CBarList::kDataStopBar) > x) {
        SetBarPos(CBarList::kDataStopBar, x);
    }
    return FinishDecode(block);
}

bool CVelmoraDoc::SplitStackedBlocksCompressed(uint32_t start)
{
    const int units = GetUsedUnitCount();
    for (int b = 1; b < units && b * 32 < kDataChannels; ++b) {
        uint32_t end = 0;
        if (!DecodeCompressed24Block(static_cast<uint32_t>(b), start, 0, false, end))
            return false;
    }
    return true;
}

bool CVelmoraDoc::DecodeSamplesCompressed24ChannelStack(CaptureRunBlock& block)
{
    m_bHasUnknownSamples = true;
    m_nUnknownSize = m_param.GetTriggerBarPos();
    uint32_t a = 0;
    if (!BeginDecode(block, a))
        return false;
    uint32_t t = static_cast<uint32_t>(m_param.GetTriggerBarPos());
    if (m_bReplay)
        t = 0;
    else if (m_bStopAfterRead)
        t = TriggerIndexOf(GetBarPos(CBarList::kTriggerBar));
    uint32_t x = a;
    if (!DecodeCompressed24Block(0, a, t, true, x) || !SplitStackedBlocksCompressed(a))
        return AbandonDecode();
    m_nRecordLength = x;
    if (!m_bReplay) {
        SetBarPos(CBarList::kDataStartBar, 0);
        SetBarPos(CBarList::kDataStopBar, x);
    }
    return FinishDecode(block);
}

bool CVelmoraDoc::IsInsertFlagAt(uint32_t i) const
{
    const uint32_t stored = StoredSamples(kBytesPerSample);
    if (i >= stored)
        return false;
    const uint8_t* p = m_pSampleBuffer.get() + static_cast<size_t>(i) * kBytesPerSample;
    for (int k = 0; k < CParamClass::kPorts; ++k)
        if (p[k] != static_cast<uint8_t>(m_param.GetInsertFlag(k)))
            return false;
    return true;
}

bool CVelmoraDoc::ReadInsertLength(uint32_t m, uint32_t& value) const
{
    const uint32_t stored = StoredSamples(kBytesPerSample);
    if (!IsInsertFlagAt(m) || static_cast<uint64_t>(m) + 1 >= stored)
        return false;
    value = ReadSample<4>(m_pSampleBuffer.get(), m + 1);
    return true;
}

bool CVelmoraDoc::FindInsertMarker(uint32_t i, uint32_t& length, uint32_t& closing) const
{
    if (!IsInsertFlagAt(i))
        return false;
    const uint32_t stored = StoredSamples(kBytesPerSample);
    length = 2; // no closing marker (or its length would lie past the end)
    closing = stored;
    for (uint32_t m = i + 1; m < stored; ++m) {
        if (!IsInsertFlagAt(m))
            continue;
        uint32_t value = 0;
        if (ReadInsertLength(m, value)) {
            length = value;
            closing = m;
        }
        break;
    }
    return true;
}

bool CVelmoraDoc::FindInsertFlags(uint32_t from, uint32_t to, std::vector<uint32_t>& flags) const
{
    flags.clear();
    if (from >= to)
        return true;
    uint32_t word = 0;
    for (int k = 0; k < CParamClass::kPorts; ++k)
        word |= static_cast<uint32_t>(static_cast<uint8_t>(m_param.GetInsertFlag(k))) << (8 * k);
    const uint32_t size = std::max<uint32_t>(1, s_decodePieceSamples.load());
    const size_t ranges = (static_cast<size_t>(to - from) + size - 1) / size;
    std::vector<std::vector<uint32_t>> found(ranges);
    const uint8_t* base = m_pSampleBuffer.get();
    const bool done = ParallelPass::Run(
        ranges,
        [&](size_t r) {
            const uint32_t lo = from + static_cast<uint32_t>(r) * size;
            const uint32_t hi = to - lo > size ? lo + size : to;
            for (uint32_t s = lo; s < hi; ++s)
                if (ReadSample<4>(base, s) == word)
                    found[r].push_back(s);
        },
        [&](size_t) { return !ClosingDuringDecode(); });
    for (const auto& f : found)
        flags.insert(flags.end(), f.begin(), f.end());
    return done && !ClosingDuringDecode();
}

bool CVelmoraDoc::DecodeSamplesFiltered(CaptureRunBlock& block)
{
    uint32_t a = 0;
    if (!BeginDecode(block, a))
        return false;
    const uint32_t t = m_bReplay || m_bStopAfterRead ? TriggerIndexOf(GetBarPos(CBarList::kTriggerBar))
                                                     : static_cast<uint32_t>(m_param.GetTriggerBarPos());
    const uint32_t count = m_nSampleCount;
    const uint32_t stored = StoredSamples(kBytesPerSample);
    const uint32_t q = StepOf(count, a);
    const bool gaps = m_param.IsFilterBarShown();
    const int style = m_param.GetFilterBarStyle();
    const uint32_t width = static_cast<uint32_t>(m_param.GetFilterBarWidth());

    // The markers first: every sample after a split one that holds the insert flag opens a
    // gap, the next flag after it closes the gap and the sample after that holds its length.
    std::vector<uint32_t> flags;
    if (gaps && !FindInsertFlags(a + 1, stored, flags))
        return AbandonDecode();
    struct Segment {
        uint32_t from, to, base; // samples [from, to) at positions from base on
    };
    std::vector<Segment> segments;
    uint64_t checks = 0; // the serial loop's step checks that hit a report
    uint32_t s = a, x = a;
    size_t next = 0;
    for (;;) {
        while (next < flags.size() && flags[next] < s + 1)
            ++next;
        if (s >= count)
            break;
        if (next == flags.size()) {
            segments.push_back({s, count, x});
            checks += ReportsOver(s, count, q);
            x += count - s;
            break;
        }
        const uint32_t f = flags[next];
        segments.push_back({s, f, x});
        checks += ReportsOver(s, f - 1, q) + ((static_cast<uint64_t>(f) + 2) % q == 0 ? 1 : 0);
        x += f - s;
        uint32_t length = 2;
        if (next + 1 < flags.size() && static_cast<uint64_t>(flags[next + 1]) + 1 < stored)
            length = ReadSample<4>(m_pSampleBuffer.get(), flags[next + 1] + 1);
        if (style == kFilterBarStyleLength) {
            AddInsert(x, length, length);
            x += length;
        } else if (style == kFilterBarStyleWidth && length > 0) {
            AddInsert(x, length, width);
            x += width;
        }
        s = f + 2; // the two marker samples are not split
    }

    std::vector<SplitPiece> pieces;
    const SplitPiece shape = Shape(m_pSampleBuffer.get(), 4, ~0u, 0);
    uint32_t prev = kNoSample;
    for (const Segment& g : segments) {
        AddPieces(pieces, shape, g.from, std::min(g.to, stored), g.base, prev);
        if (g.from < std::min(g.to, stored))
            prev = std::min(g.to, stored) - 1;
    }
    if (!RunSplitPass(pieces, CappedReports(checks)))
        return AbandonDecode();
    if (!m_bReplay)
        for (const Segment& g : segments)
            if (t >= g.from && t < g.to)
                SetBarPos(CBarList::kTriggerBar, t == 0 ? 0 : g.base + (t - g.from));
    m_nRecordLength = x;
    if (!m_bReplay) {
        SetBarPos(CBarList::kDataStartBar, 0);
        SetBarPos(CBarList::kDataStopBar, x);
    }
    return FinishDecode(block);
}

bool CVelmoraDoc::FinishDecode(CaptureRunBlock& block)
{
    for (size_t c = 0; c < kDataChannels; ++c)
        if (m_invert[c])
            m_transitions[c].insert(m_transitions[c].begin(), 0u);
    ApplyNoiseFilter();
    SendProgress(kProgressBusDecoding);
    m_bHasWaveData = true;
    if (!RebuildBuses(true)) {
        m_bDecoding = false;
        m_bDataReady = true;
        return false;
    }
    m_bDataReady = true;
    m_bDecoding = false;
    // The protocol trigger: bar T goes to the record's packet; the run goes on until it is found
    // (without a unit no search succeeds). A record whose bus can no longer carry it is switched
    // off and ends the run. With the protocol trigger off, bar T follows the trigger module's
    // real trigger point.
    if (!m_bReplay) {
        CProtocolTriggerRecord record = GetProtocolTrigger();
        if (!record.on) {
            CorrectTriggerBarForModule();
        } else {
            const std::lock_guard<std::recursive_mutex> busLock(m_busMutex);
            const IDocBus* bus = GetBusById(record.busId);
            if (!bus || !bus->IsProtocolBus() || !bus->HasModule()) {
                record.on = false;
                SetProtocolTrigger(record);
                block.m_nRunMode = 0;
            } else {
                block.m_nRunMode = FindTriggerMarkPacket() ? 0 : 1;
            }
        }
    }

    m_bDecoding = true;
    BuildChangedDots();
    if (!m_bReplay) {
        auto hasAutoBars = [this] {
            const auto lock = m_bars.Lock();
            for (const auto& bar : m_bars.Items())
                if (bar && bar->IsAutoBar())
                    return true;
            return false;
        };
        const bool hadAutoBars = hasAutoBars();
        MarkTriggerPages();
        // The views label the bars by index: old marks gone or new ones added need new labels.
        if (hadAutoBars || hasAutoBars())
            for (CDocView* view : GetViews())
                view->ResetBarLabels();
    }
    m_bDecoding = false;

    if (auto* ops = dynamic_cast<IWaveViewOps*>(GetWaveView())) {
        ops->UpdateHorzScrollRange();
        ops->ScrollToPosition(GetBarPos(CBarList::kTriggerBar), 0);
    }
    if (const int ms = CaptureTimings::drawDelayMs.load(); ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    SendProgress(kProgressDrawing);
    if (!RefreshAllViews())
        return false;
    SendProgress(kProgressIdle);
    return true;
}

bool CVelmoraDoc::DecodeByMode(CaptureRunBlock& block)
{
    const bool compression = m_param.GetCompression() != 0;
    const uint16_t type = m_param.GetCompressionType();
    const bool channelStack = m_param.GetStackedUnits().IsChannelStack();
    if (compression && type == 1)
        return channelStack ? DecodeSamplesCompressed24ChannelStack(block) : DecodeSamplesCompressed24(block);
    if (compression && type == 2)
        return DecodeSamplesCompressed16(block);
    if (m_param.IsFilterOn())
        return DecodeSamplesFiltered(block);
    if (channelStack)
        return DecodeSamplesChannelStack(block);
    return DecodeSamples(block);
}

} // namespace velmora
