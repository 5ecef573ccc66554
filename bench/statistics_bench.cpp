// The statistics panel's Refresh of 32 listed clock channels (periods of 2 to 64
// samples, conditions and warning on) over a 16 M-sample capture, against a plain
// loop over the same transition arrays that sums the span lengths.
#include <QApplication>
#include <QTableWidget>

#include <cstdio>
#include <memory>

#include "gui_bench_main.h"
#include "param_class.h"
#include "statistics_dlg.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace {

using namespace velmora;

constexpr uint32_t kSamples = 16u << 20;
constexpr int kChannels = 32;

// The capture: channel c is a clock of period 2 + 2c samples (2 .. 64).
struct Fixture {
    std::unique_ptr<CVelmoraDoc> doc = std::make_unique<CVelmoraDoc>();
    std::unique_ptr<CStatisticsDlg> panel;
    Fixture()
    {
        doc->GetBars().CreateDefaultBars();
        doc->m_dSamplingFrequency = 100e6;
        doc->SetRecordLength(kSamples);
        doc->SetChannelCount(kChannels);
        for (int c = 0; c < kChannels; ++c) {
            const uint32_t half = static_cast<uint32_t>(1 + c);
            std::vector<uint32_t>& list = doc->GetChannelAry(c);
            for (uint32_t p = 0; p < kSamples; p += half)
                list.push_back(p);
            auto row = std::make_unique<CViewItem>(("CH" + std::to_string(c)).c_str());
            row->SetChannel(c);
            doc->AppendViewItem(std::move(row));
        }
        doc->SetBarPos(4, kSamples);
        doc->SetHasData(true);
        CParamClass& p = doc->GetParam();
        p.m_nStatSwitch = 1;  // conditions on (the defaults of one and two sample periods)
        p.m_nConditionValue[0] = 1;  // warning on, period mode, both period checks
        std::snprintf(p.m_szConditionText[0], CParamClass::kTextSize, "%s", "300ns");
        std::snprintf(p.m_szConditionText[1], CParamClass::kTextSize, "%s", "30ns");
        panel = std::make_unique<CStatisticsDlg>();
        panel->SetDocument(doc.get());
        panel->BuildColumns();
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_StatisticsRefresh(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        f.panel->Refresh();
        benchmark::DoNotOptimize(f.panel->List()->rowCount());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSamples) * kChannels);
}
BENCHMARK(BM_StatisticsRefresh)->Unit(benchmark::kMillisecond);

// Baseline: the span lengths of the same lists summed in a plain loop.
void BM_PlainSpanSum(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        uint64_t high = 0;
        uint64_t low = 0;
        for (int c = 0; c < kChannels; ++c) {
            const std::vector<uint32_t>& list = f.doc->GetChannelAry(c);
            for (size_t i = 0; i < list.size(); ++i) {
                const uint32_t end = i + 1 < list.size() ? list[i + 1] : kSamples;
                ((i & 1) ? low : high) += end - list[i];
            }
        }
        benchmark::DoNotOptimize(high);
        benchmark::DoNotOptimize(low);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSamples) * kChannels);
}
BENCHMARK(BM_PlainSpanSum)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
