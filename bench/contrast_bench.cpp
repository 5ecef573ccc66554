// The data contrast of two 16 M-sample captures of 32 channels (random edges, mean
// spans of 8 to 1024 samples by channel) with random sparse differences: flipped
// stretches and edges moved by one or two samples. The engine at tolerance 0 and 3
// against a plain comparison of the two sample buffers, where each channel's run
// starts where its bits differ.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "contrast_engine.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace {

using namespace velmora;

constexpr uint32_t kSamples = 16u << 20;
// Each channel is one bit of a 32-bit sample, so this can't go above 32.
constexpr int kChannels = 32;

// Transition list of bit c of a sample buffer, as the capture decoding builds it (span 0 high).
std::vector<uint32_t> ListOfBit(const std::vector<uint32_t>& samples, int c)
{
    // Even-numbered spans are high and odd ones low. A channel that starts low gets a second 0,
    // making span 0 empty: the bits 0, 0, 1 give {0, 0, 2}, and 1, 1, 0 give {0, 2}.
    std::vector<uint32_t> list{0};
    uint32_t last = 1;
    for (uint32_t i = 0; i < samples.size(); ++i) {
        const uint32_t bit = (samples[i] >> c) & 1u;
        if (bit != last) {
            list.push_back(i);
            last = bit;
        }
    }
    return list;
}

// Holds both captures twice: as raw buffers for the plain comparison and as transition lists in
// two documents for the engine.
struct Fixture {
    std::vector<uint32_t> a, b;
    CVelmoraDoc basic, contrast;
    Fixture() : a(kSamples), b(kSamples)
    {
        // The fixed seed gives the same captures, and so the same differences, in each run.
        std::mt19937 rng(74);
        for (int c = 0; c < kChannels; ++c) {
            // Spans run from 1 to 16 samples on channel 0 and from 1 to 2048 on channel 7; the
            // pattern repeats every eight channels.
            std::uniform_int_distribution<uint32_t> span(1, 2u << (3 + c % 8));
            uint32_t level = rng() & 1u;
            for (uint32_t p = 0; p < kSamples;) {
                // Cut at the end of the buffer, so the last span can't write past it.
                const uint32_t n = std::min(span(rng), kSamples - p);
                for (uint32_t i = 0; i < n; ++i)
                    a[p + i] |= level << c;
                p += n;
                level ^= 1u;
            }
        }
        b = a;
        for (int k = 0; k < 400; ++k) {  // flipped stretches
            // The start stays 200 samples short of the end and n is at most 150, so p + i is in
            // range. Where two stretches overlap on a channel, the second flip undoes the first.
            const uint32_t c = rng() % kChannels, p = rng() % (kSamples - 200), n = 1 + rng() % 150;
            for (uint32_t i = 0; i < n; ++i)
                b[p + i] ^= 1u << c;
        }
        for (int k = 0; k < 4000; ++k) {  // edges moved later by one or two samples
            // Keeps both p - 1 and p + 1 inside the buffer.
            const uint32_t c = rng() % kChannels, p = 1 + rng() % (kSamples - 4);
            // A draw that doesn't hit an edge of its channel changes nothing, so far fewer than
            // 4000 edges move.
            if (((b[p] ^ b[p - 1]) >> c) & 1u) {
                const uint32_t before = b[p - 1] & (1u << c);
                b[p] = (b[p] & ~(1u << c)) | before;
                if (rng() % 2)
                    b[p + 1] = (b[p + 1] & ~(1u << c)) | before;
            }
        }
        for (CVelmoraDoc* d : {&basic, &contrast}) {
            const std::vector<uint32_t>& s = d == &basic ? a : b;
            d->GetBars().CreateDefaultBars();
            d->SetRecordLength(kSamples);
            d->SetChannelCount(kChannels);
            d->SetBarPos(CBarList::kDataStartBar, 0);
            d->SetBarPos(CBarList::kDataStopBar, kSamples);
            for (int c = 0; c < kChannels; ++c) {
                auto row = std::make_unique<CViewItem>(("CH" + std::to_string(c)).c_str());
                // Rows are appended in channel order, so MakeEngine can fetch the row of channel c
                // by its index.
                row->SetChannel(c);
                row->SetDataChannel(c);
                d->AppendViewItem(std::move(row));
                d->GetChannelAry(c) = ListOfBit(s, c);
            }
            d->SetHasData(true);
        }
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// The plain comparison: one pass over both buffers, a run per channel where the bits differ.
std::vector<std::vector<uint32_t>> PlainComparison(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    // Entries alternate between the start of a difference and its end, after a leading 0. Samples
    // 5 to 7 differing give {0, 5, 8}.
    std::vector<std::vector<uint32_t>> lists(kChannels, std::vector<uint32_t>{0});
    uint32_t prev = 0;
    for (uint32_t i = 0; i < kSamples; ++i) {
        const uint32_t x = a[i] ^ b[i];
        if (x != prev) {
            // Visits just the channels whose state changed, clearing the lowest set bit each time.
            for (uint32_t changed = x ^ prev; changed; changed &= changed - 1)
                lists[static_cast<size_t>(__builtin_ctz(changed))].push_back(i);
            prev = x;
        }
    }
    // An even size means the channel still differs at the last sample, so the open run is closed:
    // {0, 5} becomes {0, 5, kSamples}.
    for (int c = 0; c < kChannels; ++c)
        if (lists[static_cast<size_t>(c)].size() % 2 == 0)
            lists[static_cast<size_t>(c)].push_back(kSamples);
    return lists;
}

void RunEngine(CContrastEngine& e, int tolerance)
{
    if (!e.Start(kNotifyDialog, tolerance))
        std::abort();
    // Start returns before the work is done, so this polls; the sleep can add up to about its own
    // length to a measured run.
    while (!e.IsIdle())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// The engine is given pointers into f, which must outlive it; Shared keeps its fixture until the
// program ends.
std::unique_ptr<CContrastEngine> MakeEngine(Fixture& f)
{
    auto e = std::make_unique<CContrastEngine>();
    e->SetBasicDoc(&f.basic);
    e->SetContrastDoc(&f.contrast);
    for (int c = 0; c < kChannels; ++c)
        e->AddChannel(f.basic.GetViewItem(c));
    e->SetStartPosition(0);
    e->SetEndPosition(kSamples);
    return e;
}

void BM_ContrastEngine(benchmark::State& state)
{
    Fixture& f = Shared();
    auto e = MakeEngine(f);
    const int tolerance = static_cast<int>(state.range(0));
    // Checked once before the timing starts. Tolerance 3 has no such counterpart, as the plain
    // comparison knows no tolerance.
    if (tolerance == 0) {  // the same lists as the plain comparison
        RunEngine(*e, 0);
        const auto plain = PlainComparison(f.a, f.b);
        for (int c = 0; c < kChannels; ++c)
            if (*e->GetDifferences(c) != plain[static_cast<size_t>(c)]) {
                std::fprintf(stderr, "channel %d differs from the plain comparison\n", c);
                std::abort();
            }
    }
    int64_t stretches = 0;
    for (auto _ : state) {
        RunEngine(*e, tolerance);
        // Reset in each round, so the counter shows the stretches of one run and not a sum.
        stretches = 0;
        for (int c = 0; c < kChannels; ++c)
            stretches += e->GetDiffCount(c) / 2;
    }
    state.counters["stretches"] = static_cast<double>(stretches);
    // One run is 2^29 channel samples, so four of them would already overflow a signed 32-bit
    // count.
    state.SetItemsProcessed(state.iterations() * int64_t(kSamples) * kChannels);
}
// Process CPU time counts the engine's work on other threads while this one sleeps; the real time
// shows how long the caller waits.
BENCHMARK(BM_ContrastEngine)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_PlainBufferComparison(benchmark::State& state)
{
    Fixture& f = Shared();
    // Keeps the result alive for the optimizer. Building and freeing the lists is part of the
    // measured time.
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainComparison(f.a, f.b));
    state.SetItemsProcessed(state.iterations() * int64_t(kSamples) * kChannels);
}
BENCHMARK(BM_PlainBufferComparison)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
