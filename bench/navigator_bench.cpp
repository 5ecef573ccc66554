// One navigator paint of four lanes (three channels of 1 M transitions each and
// a bus of 1 M values over a 16 M-sample record) into an image, against a
// plain pass over the same lists in the same run; compare the two times.
#include "gui_bench_main.h"
#include "navigator_dlg.h"
#include "velmora_doc.h"
#include "view_item.h"
#include "wave_sources.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// Paints a navigator strip from a synthetic document and bus, and times a plain walk over the same
// start lists for comparison. Env builds both once: the document owns the channel transitions and
// the view rows, while the bus values sit in a separate object that the navigator finds through a
// provider by row id. Both benchmarks fetch the shared Env before their loops, so generating the
// data is not timed. The lists come from fixed seeds, so runs see identical input.
constexpr uint32_t kRecord = 16u << 20;
constexpr uint32_t kEdges = 1u << 20;

// Only the start positions are stored; the other answers are constants or the index itself, which
// keeps the bus's own cost per call small. Indexes are not checked, so callers must stay below
// GetValueCount.
class BenchBus : public velmora::IWaveBusData {
public:
    std::vector<uint32_t> starts;
    int GetValueCount() const override { return static_cast<int>(starts.size()); }
    uint32_t GetValueStart(int i) const override { return starts[static_cast<size_t>(i)]; }
    uint32_t GetValueLength(int) const override { return 0; }
    uint64_t GetValue(int i) const override { return static_cast<uint64_t>(i); }
    int16_t GetKind(int) const override { return 0; }
    velmora::COLORREF GetValueColor(int) const override { return 0x00FFFF; }
    int GetChannelCount() const override { return 4; }
    bool IsValid() const override { return true; }
    bool IsProtocolBus() const override { return false; }
    bool GetPacketInfo(int16_t, std::string&, int&) const override { return false; }
    bool GetCodeCategory(int16_t, int&) const override { return false; }
    bool GetValueText(int, std::string&) const override { return false; }
};

class BenchBuses : public velmora::IWaveBusProvider {
public:
    int id = 0;
    const BenchBus* bus = nullptr;
    // The bus is borrowed, not owned, and any id other than the stored one yields null.
    const velmora::IWaveBusData* GetBusById(int i) const override { return i == id ? bus : nullptr; }
};

// Starts of n runs over the record, at random gaps around the mean.
std::vector<uint32_t> RandomStarts(uint32_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    // For n = 2^20 the mean gap is 16, so gaps run from 1 to 31. The minimum of 1 keeps the starts
    // strictly increasing. n must lie between 1 and kRecord, or the division fails or the upper
    // bound wraps.
    std::uniform_int_distribution<uint32_t> gap(1, 2 * (kRecord / n) - 1);
    std::vector<uint32_t> out;
    // The number of starts varies around n with the random gaps; the small reserve only saves
    // reallocations, and the vector grows if it is exceeded.
    out.reserve(n + 16);
    // The first start is always 0 and the last lies below kRecord.
    for (uint32_t p = 0; p < kRecord; p += gap(rng))
        out.push_back(p);
    return out;
}

// The provider points at the bus member of this same object, so an Env must not be copied or moved
// once built.
struct Env {
    std::unique_ptr<velmora::CVelmoraDoc> doc = std::make_unique<velmora::CVelmoraDoc>();
    BenchBus bus;
    BenchBuses buses;
    Env()
    {
        // Frequency and period are set separately and have to agree: 1e8 Hz is 1e-8 s per sample.
        doc->m_dSamplingFrequency = 1e8;
        doc->m_dSamplePeriod = 1e-8;
        doc->SetRecordLength(kRecord);
        doc->SetMemoryDepth(kRecord);
        doc->SetChannelCount(3);
        doc->GetBars().CreateDefaultBars();
        doc->GetBars().SetBarPosition(4, kRecord);
        for (int c = 0; c < 3; ++c) {
            auto row = std::make_unique<velmora::CViewItem>(velmora::DefaultRowName(c).c_str());
            row->SetChannel(c);
            row->SetDataChannel(c);
            row->SetColor(0x00FF00);
            doc->AppendViewItem(std::move(row));
            *doc->GetTransitionList(c) = RandomStarts(kEdges, static_cast<unsigned>(c + 1));
        }
        auto busRow = std::make_unique<velmora::CViewItem>("BUS");
        busRow->SetIsBus(1);
        busRow->SetColor(0xFFFF00);
        // The id has to be read before the row is moved into the document, since busRow is null
        // afterwards. It links the row to the bus values.
        buses.id = busRow->GetId();
        doc->AppendViewItem(std::move(busRow));
        // Seed 9 differs from the channels' seeds 1 to 3, so no two lanes share a list.
        bus.starts = RandomStarts(kEdges, 9);
        buses.bus = &bus;
        doc->SetHasData(true);
    }
};

Env& TheEnv()
{
    static Env env;
    return env;
}

void BM_NavigatorPaint(benchmark::State& state)
{
    Env& env = TheEnv();
    velmora::CNavigatorDlg nav;
    nav.resize(1280, 96);
    nav.SetDocument(env.doc.get());
    nav.SetBusProvider(&env.buses);
    nav.SetViewInfo(1000, 0x333333, 0);
    // Matches the size given to the navigator above and is reused by every iteration, so
    // allocation is not timed.
    QImage image(1280, 96, QImage::Format_RGB32);
    for (auto _ : state) {
        nav.PaintStrip(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_NavigatorPaint)->Unit(benchmark::kMillisecond);

// The same lists walked once: each transition and each bus value start read and summed.
void BM_PlainPass(benchmark::State& state)
{
    Env& env = TheEnv();
    for (auto _ : state) {
        // Needs 64 bits: about 2^22 starts averaging near 2^23 add up to roughly 2^45.
        uint64_t sum = 0;
        for (int c = 0; c < 3; ++c)
            for (uint32_t p : *env.doc->GetTransitionList(c))
                sum += p;
        // Read through the same virtual interface the navigator is given, so those calls are part
        // of the baseline.
        const velmora::IWaveBusData* bus = env.buses.GetBusById(env.buses.id);
        for (int i = 0; i < bus->GetValueCount(); ++i)
            sum += bus->GetValueStart(i);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
