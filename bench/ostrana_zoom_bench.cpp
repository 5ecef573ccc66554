// The scope zoom window's drawing: both graphs with every sample of four channels (the memory
// graph 4 x 50000 points, the zoom graph the window's), plotted into the graph model and
// painted into 1000-pixel-wide offscreen images; against a plain pass over the same 200000
// samples (each read once and mapped to its pixel row). The whole memory and a zoom window of
// 5000 samples (factor 10).
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_state.h"
#include "ostrana/zoom_s.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_graph_view.h"
#include "platform/cvi_panel.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

using namespace ostrana;

inline constexpr int kWidth = 1000;
inline constexpr int kMemHeight = 68;
inline constexpr int kZoomHeight = 400;

// Four noisy sines around the centre, with one spike each.
void FillSignal()
{
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < kZsSamples; ++i) {
            const double s = std::sin(6.283185307 * (k + 1) * i / kZsSamples);
            Signal[k][i] = kZsCentre + 32768 * (k - 2) + int(60000 * s) + int((i * 7919u) % 4001u) - 2000;
        }
        Signal[k][1000 + 9000 * k] = kZsClampTop;
    }
}

int OpenWindow(int factor)
{
    static int fen[50] = {};
    static std::int32_t geometry[4] = {30, 0, 68 + 30 + kZoomHeight + 81 - 68, kWidth + 96};
    cvi::ResetModel();
    cvi::ResetGraphs();
    ScopeState().FenPrinc = fen;
    for (int& h : fen)
        h = 0;
    InitDatabase();
    for (int k = 0; k < 4; ++k) {
        data[VoieActive[k]] = 1;
        ScopeState().dataTrace[k].IndexSensibilite = 8;
    }
    data[BaseDeTempsAcquisition] = 18;
    ZoomSEnvironment env;
    env.FenetreZoom = geometry;
    SetZoomSEnvironment(env);
    RegisterPanelZoomS();
    FillSignal();
    const int p = CreatePanelZoomS();
    if (factor != 100) {
        Zoom_S.FacteurZoom = unsigned(factor);
        Zoom_S.DebutZoom = 25000 - 250 * factor;
        Zoom_S.CentreZoom = 25000;
        Zoom_S.FinZoom = Zoom_S.DebutZoom + 500 * factor - 1;
        AffichageTracesZS();
    }
    return p;
}

void BM_PlainPassOverTheSamples(benchmark::State& state)
{
    FillSignal();
    const double scale = double(kZoomHeight) / 262144;
    for (auto _ : state) {
        double sum = 0;
        for (const auto& channel : Signal)
            for (std::int32_t v : channel)
                sum += double(v - kZsScreenTop) * scale;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["points"] = 4.0 * kZsSamples;
}
BENCHMARK(BM_PlainPassOverTheSamples)->Unit(benchmark::kMicrosecond);

// Painting both graphs from the model (a repaint).
void BM_PaintBothGraphs(benchmark::State& state)
{
    const int p = OpenWindow(int(state.range(0)));
    for (auto _ : state) {
        QImage mem = cvi::RenderGraph(p, kZsGraphMem, kWidth, kMemHeight);
        QImage zoom = cvi::RenderGraph(p, kZsGraphZoom, kWidth, kZoomHeight);
        benchmark::DoNotOptimize(mem.constBits());
        benchmark::DoNotOptimize(zoom.constBits());
    }
    ClosePanelZoomS();
}
// Arg: the zoom factor (100: the whole memory; 10: 5000 samples).
BENCHMARK(BM_PaintBothGraphs)->Arg(100)->Arg(10)->Unit(benchmark::kMicrosecond);

// The same images without traces: what the background, the grid and the frame cost.
void BM_PaintBothGraphsWithoutTraces(benchmark::State& state)
{
    const int p = OpenWindow(100);
    cvi::DeleteGraphPlot(p, kZsGraphMem, cvi::VAL_ALL_OBJECTS, cvi::VAL_IMMEDIATE_DRAW);
    cvi::DeleteGraphPlot(p, kZsGraphZoom, cvi::VAL_ALL_OBJECTS, cvi::VAL_IMMEDIATE_DRAW);
    for (auto _ : state) {
        QImage mem = cvi::RenderGraph(p, kZsGraphMem, kWidth, kMemHeight);
        QImage zoom = cvi::RenderGraph(p, kZsGraphZoom, kWidth, kZoomHeight);
        benchmark::DoNotOptimize(mem.constBits());
        benchmark::DoNotOptimize(zoom.constBits());
    }
    ClosePanelZoomS();
}
BENCHMARK(BM_PaintBothGraphsWithoutTraces)->Unit(benchmark::kMicrosecond);

// Plotting every sample again into both graphs (a reload or a channel switched), then painting.
void BM_PlotAndPaintBothGraphs(benchmark::State& state)
{
    const int p = OpenWindow(int(state.range(0)));
    for (auto _ : state) {
        AffichageTracesMemZS();
        AffichageTracesZS();
        QImage mem = cvi::RenderGraph(p, kZsGraphMem, kWidth, kMemHeight);
        QImage zoom = cvi::RenderGraph(p, kZsGraphZoom, kWidth, kZoomHeight);
        benchmark::DoNotOptimize(mem.constBits());
        benchmark::DoNotOptimize(zoom.constBits());
    }
    ClosePanelZoomS();
}
BENCHMARK(BM_PlotAndPaintBothGraphs)->Arg(100)->Arg(10)->Unit(benchmark::kMicrosecond);

// A zoom command: the zoom graph plotted again and both graphs painted.
void BM_ZoomCommand(benchmark::State& state)
{
    const int p = OpenWindow(int(state.range(0)));
    for (auto _ : state) {
        AffichageTracesZS();
        QImage mem = cvi::RenderGraph(p, kZsGraphMem, kWidth, kMemHeight);
        QImage zoom = cvi::RenderGraph(p, kZsGraphZoom, kWidth, kZoomHeight);
        benchmark::DoNotOptimize(mem.constBits());
        benchmark::DoNotOptimize(zoom.constBits());
    }
    ClosePanelZoomS();
}
BENCHMARK(BM_ZoomCommand)->Arg(100)->Arg(10)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
