// One pass of the scope refresh task after its frame has arrived: the frame's decoding, the
// conversion of its blocks into plot points, the graph model's update (4 channels x 500
// points with 8 faded traces each and 4 references, or the persistence image with its grid)
// and the painting into a 1000 x 600 offscreen image; against a plain pass over the same
// frame bytes. The refresh period is 50 ms.
#include "ostrana/config_scope.h"
#include "ostrana/curve_frame.h"
#include "ostrana/trace_window.h"
#include "ostrana_sim_curves.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_graph_view.h"
#include "platform/cvi_panel.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ostrana;

InstrumentLink g_link;
int g_fen[50] = {};
std::int32_t g_persistence = 1;
std::int32_t g_geometry[4] = {40, 30, 600, 1000};

// The window open with the display environment in place; the frame of the set-up's mode.
int OpenWindow(int mode, std::string& frame)
{
    cvi::ResetModel();
    cvi::ResetGraphs();
    InitDatabase();
    data[ModeAppareil] = std::uint16_t(mode);
    data[Graticule] = 1;
    for (int ch = 0; ch < 4; ++ch)
        data[VoieActive[ch]] = 1;
    for (int i = 0; i < kTabColSize; ++i)
        g_link.TabCol[i] = {std::int16_t(i), std::uint32_t(i * 0x010101)};
    TraceEnvironment env;
    env.link = &g_link;
    env.FenetreTrace = g_geometry;
    SetTraceEnvironment(env);
    ScopeWindowEnvironment s;
    s.FenPrinc = g_fen;
    s.Persistance = &g_persistence;
    SetScopeWindowEnvironment(s);
    RegisterPanelTrace();
    TacheTraceActivee = 1;
    const int panel = CreatePanelTrace();
    ConfigScope wire = data;
    ConversionEndianDatabase(wire);
    std::array<std::uint8_t, 1640> record{};
    std::memcpy(record.data(), wire.bytes.data(), record.size());
    frame = ostranasim::ScopeCurveFrame(record, false, 3);
    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < kPlotPoints; ++i)
            PtRef[ch][i] = 0x70000 + 0x8000 * ch + (i % 50) * 100;
    return panel;
}

// Samples of a block, with the gaps (0) filled from the point before.
void Convert(const std::uint8_t* block, std::int32_t* out)
{
    for (int i = 0; i < kPlotPoints; ++i) {
        const std::int32_t v = std::int32_t(WordAt(block + 4 * i) & 0xFFFFF);
        out[i] = v != 0 || i == 0 ? v : out[i - 1];
    }
}

void BM_PlainPassOverFrame(benchmark::State& state)
{
    std::string frame;
    OpenWindow(int(state.range(0)), frame);
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (unsigned char c : frame)
            sum += c;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["bytes"] = double(frame.size());
}
// Arg: the mode of the frame (0 scope, 16 persistence image).
BENCHMARK(BM_PlainPassOverFrame)->Arg(0)->Arg(16);

void BM_ScopePassWithHistory(benchmark::State& state)
{
    std::string frame;
    const int panel = OpenWindow(0, frame);
    std::vector<std::uint8_t> buffer(frame.begin(), frame.end());
    buffer.resize(kFrameBufferSize);
    TrameCourbe f;
    int previous = -1;
    for (auto _ : state) {
        DecodeFrame(FrameKind::Scope, buffer.data(), int(frame.size()), f);
        for (int ch = 0; ch < 4; ++ch) {
            DataTrace.VoieActive[ch] = 1;
            if (f.block[ch] >= 0)
                Convert(buffer.data() + f.block[ch], Pt[ch]);
        }
        TraceCourbes(0, previous, f.NbPointsTrame);
        previous = 0;
        QImage image = cvi::RenderGraph(panel, kTraceGraph, 1000, 600);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["plots"] = double(cvi::GraphPlots(panel, kTraceGraph).size());
}
BENCHMARK(BM_ScopePassWithHistory)->Unit(benchmark::kMicrosecond);

void BM_PersistenceImagePass(benchmark::State& state)
{
    std::string frame;
    const int panel = OpenWindow(16, frame);
    std::vector<std::uint8_t> buffer(frame.begin(), frame.end());
    buffer.resize(kFrameBufferSize);
    TrameCourbe f;
    for (auto _ : state) {
        DecodeFrame(FrameKind::Scope, buffer.data(), int(frame.size()), f);
        if (f.image >= 0)
            std::memcpy(Ptz, buffer.data() + f.image, kImageBytes);
        TraceCourbes(16, 16, 0);
        QImage image = cvi::RenderGraph(panel, kTraceGraph, 1000, 600);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["plots"] = double(cvi::GraphPlots(panel, kTraceGraph).size());
}
BENCHMARK(BM_PersistenceImagePass)->Unit(benchmark::kMicrosecond);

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
