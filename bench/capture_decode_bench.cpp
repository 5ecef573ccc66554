// Plain sample decoding (4-byte samples, 32 channels) over 16 M samples with
// realistic edge density, against a plain memcpy of the same buffer: on one
// worker (the serial pass) and on every core the process may use.
#include "bench_capture_doc.h"
#include "capture_host.h"
#include "doc_host.h"
#include "parallel_pass.h"
#include "velmora_doc.h"

#include "platform/archive.h"
#include "platform/file.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace velmora;

constexpr uint32_t kSamples = 16u << 20;

using bench_doc::NoUnitHost;
using bench_doc::SilentWaveView;

// Channels 0..7 a counter at a tenth of the rate, 8..15 slow clocks, 16..31 rare pulses.
std::vector<uint8_t> RealisticSamples()
{
    std::vector<uint8_t> bytes(static_cast<size_t>(kSamples) * 4);
    std::mt19937 rng(1);
    uint32_t rare = 0;
    for (uint32_t s = 0; s < kSamples; ++s) {
        const uint32_t counter = (s / 10) & 0xFF;
        uint32_t clocks = 0;
        for (int c = 0; c < 8; ++c)
            clocks |= ((s >> (6 + c)) & 1u) << c;
        if (rng() % 5000 == 0)
            rare ^= 1u << (rng() % 16);
        const uint32_t w = counter | clocks << 8 | rare << 16;
        std::memcpy(&bytes[static_cast<size_t>(s) * 4], &w, 4);
    }
    return bytes;
}

// The capture, made once for every run.
const std::vector<uint8_t>& Samples()
{
    static const std::vector<uint8_t> bytes = RealisticSamples();
    return bytes;
}

// A document holding the capture, with a waveform view that does nothing; kept for the whole program.
struct DecodeEnv {
    NoUnitHost host;
    SilentWaveView view;
    CVelmoraDoc doc;
    DecodeEnv()
    {
        SetCaptureHost(&host);
        CaptureTimings::drawDelayMs = 0;
        CVelmoraDoc::s_waveRefreshDelayMs = 0;
        doc.AddView(&view);
        const std::vector<uint8_t>& bytes = Samples();
        doc.SetMemoryDepth(kSamples);
        doc.SetRecordLength(kSamples);
        doc.SetBufferSize(static_cast<uint32_t>(bytes.size()));
        plat::CMemFile mem(bytes);
        plat::CArchive in(&mem, plat::CArchive::load);
        doc.ReadRawSampleBlock(in);
    }
};

DecodeEnv& TheDecodeEnv()
{
    static DecodeEnv* env = new DecodeEnv;
    return *env;
}

void BM_MemcpyBaseline(benchmark::State& state)
{
    const std::vector<uint8_t>& src = Samples();
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}

void BM_DecodeSamplesPlain(benchmark::State& state)
{
    ParallelPass::threads = static_cast<int>(state.range(0));
    state.counters["threads"] = ParallelPass::WorkerCount();
    CVelmoraDoc& doc = TheDecodeEnv().doc;
    size_t edges = 0;
    for (auto _ : state) {
        if (!doc.DecodeSamples(doc.GetRunBlock()))
            state.SkipWithError("the decoding failed");
        edges = 0;
        for (int c = 0; c < 32; ++c)
            edges += doc.GetChannelAry(c).size();
        benchmark::DoNotOptimize(edges);
    }
    state.counters["edges"] = static_cast<double>(edges);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Samples().size()));
    ParallelPass::threads = 0;
}

BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
// argument: workers, 0 for every core of the process
BENCHMARK(BM_DecodeSamplesPlain)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
