// Sample decoding: the raw sample memory into the 128 per-channel transition
// lists, in the six layouts the unit writes, with the shared preparation,
// progress steps and closing steps.
//
// The inner loops compare each sample with the levels before it and touch a
// channel's list only where that channel changes; the results are those of
// splitting every sample bit by bit into the new-level slots.
#include "capture_host.h"
#include "velmora_doc.h"

#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

namespace velmora {

static_assert(std::endian::native == std::endian::little, "samples are read as little-endian words");

namespace {

constexpr uint32_t kMaxStepReports = 98;
constexpr uint32_t kCompressed24Mask = 0x00FFFFFF;
constexpr uint32_t kTriggerAddressOdd = 0x800000;
constexpr int kFullTriggerPercent = 100;
constexpr int kFilterBarStyleLength = 0;
constexpr int kFilterBarStyleWidth = 1;

uint32_t Word32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint32_t Word16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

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

namespace {

// Runs the word loop for one group of up to 32 channels; positions come from pos(s).
// The levels before the loop come from and go back to the document's last-level slots.
struct ChannelGroup {
    std::array<std::vector<uint32_t>, 128>& lists;
    std::array<uint8_t, 128>& lastLevel;
    std::array<uint32_t, 128>& lastPosition;
    int first;
    uint32_t mask;
    uint32_t prev = 0;

    void Load()
    {
        prev = 0;
        for (int b = 0; b < 32; ++b)
            if ((mask >> b) & 1u)
                prev |= static_cast<uint32_t>(lastLevel[static_cast<size_t>(first + b)] & 1u) << b;
    }
    void Take(uint32_t word, uint32_t position)
    {
        uint32_t d = (word ^ prev) & mask;
        if (!d)
            return;
        prev ^= d;
        do {
            const int b = std::countr_zero(d);
            const size_t c = static_cast<size_t>(first + b);
            lists[c].push_back(position);
            lastPosition[c] = position;
            d &= d - 1;
        } while (d);
    }
    void Store()
    {
        for (int b = 0; b < 32; ++b)
            if ((mask >> b) & 1u)
                lastLevel[static_cast<size_t>(first + b)] = static_cast<uint8_t>((prev >> b) & 1u);
    }
};

} // namespace

void CVelmoraDoc::ReportDecodeStep(uint32_t s, uint32_t step, int& reports)
{
    if (s % step == step - 1 && reports < static_cast<int>(kMaxStepReports)) {
        SendProgress(m_bRunning ? kProgressStep : kProgressIdle);
        ++reports;
    }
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
    const uint32_t q = StepOf(count, a);
    int reports = 0;
    ChannelGroup g{m_transitions, m_lastLevel, m_lastPosition, 0, ~0u};
    g.Load();
    const uint8_t* base = m_pSampleBuffer.get();
    // chunks end at the samples after which a step is reported
    // 64-bit: the last chunk's report index may lie past 2^32
    uint32_t s = a;
    while (s < count) {
        const uint64_t report = uint64_t{s} + ((q - 1 - s % q) % q);
        const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(report + 1, count));
        const uint32_t readEnd = std::min(end, stored);
        for (uint32_t i = s; i < readEnd; ++i) {
            uint32_t w;
            std::memcpy(&w, base + static_cast<size_t>(i) * kBytesPerSample, sizeof w);
            if (w != g.prev)
                g.Take(w, i);
        }
        if (end == report + 1)
            ReportDecodeStep(static_cast<uint32_t>(report), q, reports);
        s = end;
    }
    g.Store();
    return FinishDecode(block);
}

void CVelmoraDoc::SplitStackedBlocks(uint32_t start)
{
    const uint32_t count = m_nSampleCount;
    const uint64_t allocated = m_pSampleBuffer ? m_nAllocatedSize / kBytesPerSample : 0;
    const int units = GetUsedUnitCount();
    for (int b = 1; b < units && b * 32 < kDataChannels; ++b) {
        const uint64_t from = static_cast<uint64_t>(b) * count;
        if (from >= allocated)
            break; // a block the buffer does not hold is not read
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, allocated - from));
        ChannelGroup g{m_transitions, m_lastLevel, m_lastPosition, 32 * b, ~0u};
        g.Load();
        const uint8_t* base = m_pSampleBuffer.get() + from * kBytesPerSample;
        for (uint32_t j = 0; j < n; ++j)
            g.Take(Word32(base + static_cast<size_t>(j) * kBytesPerSample), start + j);
        g.Store();
    }
}

bool CVelmoraDoc::DecodeSamplesChannelStack(CaptureRunBlock& block)
{
    uint32_t a = 0;
    if (!BeginDecode(block, a))
        return false;
    const uint32_t count = m_nSampleCount;
    const uint32_t stored = StoredSamples(kBytesPerSample);
    const uint32_t q = StepOf(count, 0);
    int reports = 0;
    ChannelGroup g{m_transitions, m_lastLevel, m_lastPosition, 0, ~0u};
    g.Load();
    for (uint32_t s = 0; s < count; ++s) {
        if (s < stored)
            g.Take(Word32(m_pSampleBuffer.get() + static_cast<size_t>(s) * kBytesPerSample), s);
        ReportDecodeStep(s, q, reports);
    }
    g.Store();
    SplitStackedBlocks(0);
    return FinishDecode(block);
}

bool CVelmoraDoc::DecodeSamplesCompressed16(CaptureRunBlock& block)
{
    uint32_t a = 0;
    if (!BeginDecode(block, a))
        return false;
    const uint32_t count = m_nSampleCount;
    const uint32_t stored = StoredSamples(2);
    const uint32_t q = StepOf(count, 0);
    int reports = 0;
    ChannelGroup g{m_transitions, m_lastLevel, m_lastPosition, 0, 0xFFFFu};
    g.Load();
    for (uint32_t s = 0; s < count; ++s) {
        if (s < stored)
            g.Take(Word16(m_pSampleBuffer.get() + static_cast<size_t>(s) * 2), s);
        ReportDecodeStep(s, q, reports);
    }
    g.Store();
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

void CVelmoraDoc::DecodeCompressed24Block(uint32_t blockIndex, uint32_t start, uint32_t t, bool firstBlock,
                                          uint32_t& end)
{
    const uint32_t count = m_nSampleCount;
    const uint64_t from = static_cast<uint64_t>(blockIndex) * count;
    const uint64_t allocated = m_pSampleBuffer ? m_nAllocatedSize / kBytesPerSample : 0;
    const uint32_t n = from >= allocated ? 0 : static_cast<uint32_t>(std::min<uint64_t>(count, allocated - from));
    const uint8_t* base = m_pSampleBuffer ? m_pSampleBuffer.get() + from * kBytesPerSample : nullptr;
    const uint32_t q = StepOf(count, start);
    int reports = 0;
    ChannelGroup g{m_transitions, m_lastLevel, m_lastPosition, 32 * static_cast<int>(blockIndex), kCompressed24Mask};
    g.Load();
    uint32_t x = start;
    for (uint32_t j = start; j < count; ++j) {
        if (j < n)
            g.Take(Word32(base + static_cast<size_t>(j) * kBytesPerSample), x);
        if (firstBlock && j == t && !m_bReplay)
            SetBarPos(CBarList::kTriggerBar, t == 0 ? 0 : x);
        if (j + 1 < count && j + 1 < n)
            x += base[static_cast<size_t>(j + 1) * kBytesPerSample + 3];
        ++x;
        if (firstBlock)
            ReportDecodeStep(j, q, reports);
    }
    g.Store();
    end = x;
}

bool CVelmoraDoc::DecodeSamplesCompressed24(CaptureRunBlock& block)
{
    uint32_t a = 0;
    if (!BeginDecode(block, a))
        return false;
    const uint32_t t = m_bReplay || m_bStopAfterRead ? TriggerIndexOf(GetBarPos(CBarList::kTriggerBar))
                                                     : static_cast<uint32_t>(m_param.GetTriggerBarPos());
    uint32_t x = a;
    DecodeCompressed24Block(0, a, t, true, x);
    m_nRecordLength = x;
    if (!m_bReplay) {
        SetBarPos(CBarList::kDataStartBar, 0);
        SetBarPos(CBarList::kDataStopBar, x);
    } else if (GetBarPos(CBarList::kDataStopBar) > x) {
        SetBarPos(CBarList::kDataStopBar, x);
    }
    return FinishDecode(block);
}

void CVelmoraDoc::SplitStackedBlocksCompressed(uint32_t start)
{
    const int units = GetUsedUnitCount();
    for (int b = 1; b < units && b * 32 < kDataChannels; ++b) {
        uint32_t end = 0;
        DecodeCompressed24Block(static_cast<uint32_t>(b), start, 0, false, end);
    }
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
    DecodeCompressed24Block(0, a, t, true, x);
    SplitStackedBlocksCompressed(a);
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
    value = Word32(m_pSampleBuffer.get() + static_cast<size_t>(m + 1) * kBytesPerSample);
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
    int reports = 0;
    ChannelGroup g{m_transitions, m_lastLevel, m_lastPosition, 0, ~0u};
    g.Load();
    uint32_t x = a;
    // 64-bit: skipping the two marker samples must not wrap past the last index
    for (uint64_t s = a; s < count; ++s) {
        if (s < stored)
            g.Take(Word32(m_pSampleBuffer.get() + static_cast<size_t>(s) * kBytesPerSample), x);
        if (s == t && !m_bReplay)
            SetBarPos(CBarList::kTriggerBar, t == 0 ? 0 : x);
        ++x;
        uint32_t length = 0, closing = 0;
        if (gaps && FindInsertMarker(static_cast<uint32_t>(s + 1), length, closing)) {
            if (style == kFilterBarStyleLength) {
                AddInsert(x, length, length);
                x += length;
            } else if (style == kFilterBarStyleWidth && length > 0) {
                AddInsert(x, length, width);
                x += width;
            }
            s += 2; // the two marker samples are not split
        }
        ReportDecodeStep(static_cast<uint32_t>(s), q, reports);
    }
    g.Store();
    m_nRecordLength = x;
    if (!m_bReplay) {
        SetBarPos(CBarList::kDataStartBar, 0);
        SetBarPos(CBarList::kDataStopBar, x);
    }
    return FinishDecode(block);
}

bool CVelmoraDoc::FinishDecode(CaptureRunBlock& block)
{
    (void)block;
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

    m_bDecoding = true;
    BuildChangedDots();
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
