// The level marking after a capture: four level channels of about 1 M
// transitions each over a 16 M-sample record, with a condition that holds only
// in the last 1 % of it, against one plain pass over the same four lists in
// the same run; compare the two times.
#include "velmora_doc.h"
#include "view_item.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kRecord = 16u << 20;
constexpr uint32_t kEdges = 1u << 20;
constexpr uint32_t kMatchFrom = kRecord - kRecord / 100; // the condition can hold only from here

// Starts of about n spans over [from, kRecord), at random gaps around the mean.
std::vector<uint32_t> RandomStarts(uint32_t from, uint32_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<uint32_t> gap(1, 2 * ((kRecord - from) / n) - 1);
    std::vector<uint32_t> out;
    out.reserve(n + 16);
    for (uint32_t p = from; p < kRecord; p += gap(rng))
        out.push_back(p);
    return out;
}

struct Env {
    std::unique_ptr<velmora::CVelmoraDoc> doc = std::make_unique<velmora::CVelmoraDoc>();
    Env()
    {
        doc->SetRecordLength(kRecord);
        doc->SetMemoryDepth(kRecord);
        doc->GetBars().CreateDefaultBars();
        doc->GetBars().SetBarPosition(CBarList::kTriggerBar, 0);
        // 0 high, 1 low, 2 high, 3 low; channel 1 follows channel 0 until the last 1 %, so the
        // condition cannot hold before.
        const int conditions[] = {1, 2, 1, 2};
        std::vector<uint32_t> first = RandomStarts(0, kEdges, 1);
        std::vector<uint32_t> second;
        for (uint32_t p : first)
            if (p < kMatchFrom)
                second.push_back(p);
        for (uint32_t p : RandomStarts(kMatchFrom, kEdges / 100, 2))
            second.push_back(p);
        *doc->GetTransitionList(0) = first;
        *doc->GetTransitionList(1) = second;
        *doc->GetTransitionList(2) = RandomStarts(0, kEdges, 3);
        *doc->GetTransitionList(3) = RandomStarts(0, kEdges, 4);
        for (int c = 0; c < 4; ++c) {
            auto row = std::make_unique<velmora::CViewItem>(velmora::DefaultRowName(c).c_str());
            row->SetChannel(c);
            row->SetDataChannel(c);
            row->SetTriggerCondition(conditions[c]);
            doc->AppendViewItem(std::move(row));
        }
    }
};

Env& TheEnv()
{
    static Env env;
    return env;
}

void BM_LevelTriggerMarks(benchmark::State& state)
{
    velmora::CVelmoraDoc& doc = *TheEnv().doc;
    for (auto _ : state) {
        doc.RemoveAutoBars();
        doc.m_nTriggerPageCounter = 0;
        benchmark::DoNotOptimize(doc.AddLevelTriggerMarks());
    }
    state.counters["bars"] = doc.GetTriggerPageCounter();
    state.counters["first"] = doc.GetBarPositionByName("T1");
}
BENCHMARK(BM_LevelTriggerMarks)->Unit(benchmark::kMillisecond);

// The same four lists walked once: each transition read and summed.
void BM_PlainPass(benchmark::State& state)
{
    velmora::CVelmoraDoc& doc = *TheEnv().doc;
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int c = 0; c < 4; ++c)
            for (uint32_t p : *doc.GetTransitionList(c))
                sum += p;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
