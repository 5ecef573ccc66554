// Save and load of a 16 M-sample capture against zlib compress and uncompress
// of the same sample memory in the same run; compare the times as ratios. The
// save runs on one worker and on every core the process may use; its
// "stream" counter is the size of the sample block against compress's. The
// loads' "inflate" counter is their time against one inflate of the very
// stream the file holds, timed in the same run (median of five).
#include "doc_host.h"
#include "known_model_host.h"
#include "parallel_deflate.h"
#include "parallel_pass.h"
#include "project_bus_item.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "velmora_doc.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

PLAT_IMPLEMENT_SERIAL(CBusDataItem, 1)

namespace {

using namespace velmora;

constexpr uint32_t kSamples = 16u << 20;

struct Env {
    velmora_test::KnownModelHost host;
    std::filesystem::path dir;
    std::unique_ptr<CVelmoraDoc> doc;

    Env()
    {
        SetDocumentHost(&host);
        dir = std::filesystem::temp_directory_path() / ("velmora_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        plat::CProfile::SetDefault(
            std::make_shared<plat::CProfile>(plat::kProfileRoot, plat::kProfileAppKey, (dir / "profile").string()));
        plat::SetMessageBoxHandler([](const plat::MessageBoxRequest&) { return plat::IDOK; });
        doc = std::make_unique<CVelmoraDoc>();
        doc->InitDocument();
        doc->SetMemoryDepth(kSamples);
        doc->SetRecordLength(kSamples);
        doc->AllocSampleBuffer();
        // a counter on channels 0..7, clocks of several periods and a slow bus on the rest
        uint8_t* s = doc->GetSampleBuffer();
        const uint32_t n = doc->GetAllocatedSize() / 4;
        for (uint32_t j = 0; j < n; ++j) {
            s[4 * j] = static_cast<uint8_t>(j % 255);
            s[4 * j + 1] = static_cast<uint8_t>(((j >> 3) & 1) | ((j >> 6) & 1) << 1 | ((j * 2654435761u) >> 31) << 7);
            s[4 * j + 2] = static_cast<uint8_t>(j >> 14);
            s[4 * j + 3] = 0;
        }
    }
    ~Env()
    {
        doc.reset();
        plat::SetMessageBoxHandler(nullptr);
        plat::CProfile::SetDefault(nullptr);
        SetDocumentHost(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string Path() const { return (dir / "bench.qvs").string(); }
    std::string BusesPath() const { return (dir / "buses.qvs").string(); }
};

constexpr int kBenchBuses = 6;

// The capture with bus rows of its channels and their buses, as a project using decoders keeps
// them; saved once.
void SaveWithBuses(Env& env)
{
    CVelmoraDoc doc;
    doc.InitDocument();
    doc.SetMemoryDepth(kSamples);
    doc.SetRecordLength(kSamples);
    doc.AllocSampleBuffer();
    std::copy_n(env.doc->GetSampleBuffer(), std::min(doc.GetAllocatedSize(), env.doc->GetAllocatedSize()),
                doc.GetSampleBuffer());
    for (int b = 0; b < kBenchBuses; ++b) {
        const std::string name = "BUS" + std::to_string(b + 1);
        auto group = std::make_unique<CViewItem>(name.c_str());
        group->SetIsBus(1);
        CViewItem* row = group.get();
        doc.AppendViewItem(std::move(group));
        auto bus = std::make_unique<CBusDataItem>();
        bus->m_nRowId = row->GetId();
        bus->m_strModule = b % 2 ? "uartv10000" : "i2cv10000";
        bus->m_settings.assign(64, static_cast<uint8_t>(b));
        doc.InsertBusInRowOrder(row, std::move(bus));
    }
    doc.OnSaveDocument(env.BusesPath());
}

// Milliseconds of one inflate of the sample stream a save of the capture writes (median of five).
double InflateMs(Env& env)
{
    const uint32_t r = env.doc->GetBufferSize();
    std::vector<std::vector<uint8_t>> parts;
    ParallelDeflate::Compress(env.doc->GetSampleBuffer(), r, parts);
    std::vector<uint8_t> stream;
    for (const std::vector<uint8_t>& part : parts)
        stream.insert(stream.end(), part.begin(), part.end());
    std::vector<uint8_t> out(r);
    std::vector<double> times;
    for (int k = 0; k < 5; ++k) {
        uLongf n = r;
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(uncompress(out.data(), &n, stream.data(), stream.size()));
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

// Opens the project at path in each iteration; its "inflate" counter is the time of an open
// against one inflate of its sample stream.
void LoadAgainstInflate(benchmark::State& state, Env& env, const std::string& path)
{
    const double inflate = InflateMs(env);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        CVelmoraDoc doc;
        if (!doc.OnOpenDocument(path))
            state.SkipWithError("the open failed");
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["inflate"] = state.iterations() ? total / static_cast<double>(state.iterations()) / inflate : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * env.doc->GetBufferSize());
}

Env& TheEnv()
{
    static Env env;
    return env;
}

// Bytes of compress's stream of the sample memory.
size_t CompressSize(Env& env)
{
    const uint32_t r = env.doc->GetBufferSize();
    std::vector<uint8_t> out(compressBound(r));
    uLongf n = out.size();
    compress(out.data(), &n, env.doc->GetSampleBuffer(), r);
    return n;
}

void BM_ProjectSave(benchmark::State& state)
{
    Env& env = TheEnv();
    ParallelPass::threads = static_cast<int>(state.range(0));
    state.counters["threads"] = ParallelPass::WorkerCount();
    for (auto _ : state)
        if (!env.doc->OnSaveDocument(env.Path()))
            state.SkipWithError("the save failed");
    // the file holds the sample block and about 3 KB of everything else
    const auto file = static_cast<double>(std::filesystem::file_size(env.Path()));
    state.counters["file"] = file;
    state.counters["stream"] = file / static_cast<double>(CompressSize(env));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * env.doc->GetBufferSize());
    ParallelPass::threads = 0;
}

void BM_ZlibCompress(benchmark::State& state)
{
    Env& env = TheEnv();
    const uint32_t r = env.doc->GetBufferSize();
    std::vector<uint8_t> out(compressBound(r));
    for (auto _ : state) {
        uLongf n = out.size();
        benchmark::DoNotOptimize(compress(out.data(), &n, env.doc->GetSampleBuffer(), r));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * r);
}

void BM_ProjectLoad(benchmark::State& state)
{
    Env& env = TheEnv();
    env.doc->OnSaveDocument(env.Path());
    LoadAgainstInflate(state, env, env.Path());
}

// The load of a project with several buses (their rows, modules and settings).
void BM_ProjectLoadBuses(benchmark::State& state)
{
    Env& env = TheEnv();
    SaveWithBuses(env);
    LoadAgainstInflate(state, env, env.BusesPath());
    state.counters["buses"] = kBenchBuses;
}

void BM_ZlibUncompress(benchmark::State& state)
{
    Env& env = TheEnv();
    const uint32_t r = env.doc->GetBufferSize();
    uLongf packedSize = compressBound(r);
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, env.doc->GetSampleBuffer(), r);
    std::vector<uint8_t> out(r);
    for (auto _ : state) {
        uLongf n = r;
        benchmark::DoNotOptimize(uncompress(out.data(), &n, packed.data(), packedSize));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * r);
}

BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond)->UseRealTime();
// argument: workers, 0 for every core of the process
BENCHMARK(BM_ProjectSave)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProjectLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProjectLoadBuses)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
