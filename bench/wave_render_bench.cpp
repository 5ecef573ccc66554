// One 1280-pixel frame of 16 channels showing all of a long capture
// (100 M samples, 10 M edges per channel) against a frame of a 1 M-sample
// capture: the large frame should cost about as much as the small one.
#include "gui_bench_main.h"
#include "platform/profile.h"
#include "velmora_doc.h"
#include "wave_view.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

namespace {

constexpr int kChannels = 16;
constexpr int kWidth = 1280;
constexpr int kHeight = 28 + kChannels * 18 + 20;

// A document of n samples whose channels have edges every n / edges samples on average.
std::unique_ptr<velmora::CVelmoraDoc> MakeCapture(uint32_t samples, uint32_t edges)
{
    auto doc = std::make_unique<velmora::CVelmoraDoc>();
    doc->m_dSamplingFrequency = 1e8;
    doc->m_dSamplePeriod = 1e-8;
    doc->SetRecordLength(samples);
    doc->SetMemoryDepth(samples);
    doc->SetChannelCount(kChannels);
    doc->GetBars().CreateDefaultBars();
    std::mt19937 rng(1);
    const uint32_t mean = samples / edges;
    std::uniform_int_distribution<uint32_t> gap(1, 2 * mean - 1);
    for (int c = 0; c < kChannels; ++c) {
        auto row = std::make_unique<velmora::CViewItem>(velmora::DefaultRowName(c).c_str());
        row->SetChannel(c);
        row->SetDataChannel(c);
        row->SetColor(velmora::DefaultRowColor(c));
        doc->AppendViewItem(std::move(row));
        auto& list = *doc->GetTransitionList(c);
        list.reserve(edges + 16);
        for (uint32_t p = 0; p < samples; p += gap(rng))
            list.push_back(p);
    }
    doc->SetCurrentRow(0);
    doc->SetHasData(true);
    return doc;
}

struct Frame {
    std::unique_ptr<velmora::CVelmoraDoc> doc;
    std::unique_ptr<velmora::CWaveView> view;
};

// The view showing the whole record ("Show all": s = len x 1.1 / (2c)).
Frame ShowAll(uint32_t samples, uint32_t edges)
{
    Frame f{MakeCapture(samples, edges), std::make_unique<velmora::CWaveView>()};
    f.view->SetDocument(f.doc.get());
    f.view->OnInitialUpdate();
    f.view->OnSize(kWidth, kHeight);
    const int c = f.view->GetCentreTick();
    f.doc->GetParam().SetZoomScale(samples * 1.1 / (2 * c));
    f.view->UpdateHorzScrollRange();
    f.view->SetCenterPosition(samples / 2.0 - 1);
    return f;
}

void RenderFrame(benchmark::State& state, uint32_t samples, uint32_t edges)
{
    Frame f = ShowAll(samples, edges);
    for (auto _ : state) {
        f.view->RedrawGrid();
        f.view->OnDraw();
        benchmark::DoNotOptimize(f.view->GetOverlayImage().constBits());
    }
}

void BM_Frame1MSamples(benchmark::State& state) { RenderFrame(state, 1000000, 100000); }
void BM_Frame100MSamples(benchmark::State& state) { RenderFrame(state, 100000000, 10000000); }

BENCHMARK(BM_Frame1MSamples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame100MSamples)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return RunGuiBenchmarks(argc, argv); }
