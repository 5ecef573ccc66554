// Drawing one 1280 x 1024 listing page (32 channels and two buses) of a
// 16 M-sample capture with dense edges against the same page of a 64 K-sample
// capture: the page of the long capture should cost under twice as much.
#include "doc_bus.h"
#include "list_data_view.h"
#include "gui_bench_main.h"
#include "platform/profile.h"
#include "velmora_doc.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

namespace {

// Draws the same size of listing page from a short and a long capture, so that a drawing cost that
// grows with the capture length shows up as a gap between the two times. MakeCapture fills a
// document with random edges and two buses, and DrawPage centres a view on the middle sample and
// repaints it into one image. Building the capture stays outside the timed loop. The drawing needs
// the application object that the shared main creates before it runs the benchmarks.
constexpr int kChannels = 32;
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

// A bus whose value changes every few samples (records found by binary search).
class BenchBus : public velmora::IDocBus {
public:
    BenchBus(int32_t id, uint32_t samples, std::mt19937& rng) : m_id(id)
    {
        // Gaps of 1 to 31 average 16 samples, so 16 M samples give about a million records and 64
        // K about 4096. The first record is at 0, so a lookup in a non-empty capture finds one.
        std::uniform_int_distribution<uint32_t> gap(1, 31);
        for (uint32_t p = 0; p < samples; p += gap(rng)) {
            m_starts.push_back(p);
            m_values.push_back(rng() & 0xFF);
        }
    }
    int32_t GetId() const override { return m_id; }
    void SetGroupRow(velmora::CViewItem*) override {}
    void ClearChannels() override {}
    void AddChannel(int) override {}
    int GetChannelCount() const override { return 8; }
    void SetColor(uint32_t) override {}
    void SetValid(bool) override {}
    uint64_t GetTriggerValue() const override { return kNoTriggerValue; }
    void SetTriggerValue(uint64_t) override {}
    bool Decode() override { return true; }
    int GetRecordCount() const override { return static_cast<int>(m_starts.size()); }
    uint32_t GetRecordPos(int i) const override { return m_starts[static_cast<size_t>(i)]; }
    uint32_t GetRecordStartAtPos(uint32_t pos) const override { return GetRecordPos(FindRecordAtPos(pos)); }
    int FindRecordAtPos(uint32_t pos) const override
    {
        // The record before the first one that starts after pos is the one that covers it; the
        // result is -1 when there is none.
        auto it = std::upper_bound(m_starts.begin(), m_starts.end(), pos);
        return static_cast<int>(it - m_starts.begin()) - 1;
    }
    // A position before the first record reads the first value instead of index -1. The bus must
    // hold at least one record.
    uint64_t GetValueAtPos(uint32_t pos) const override { return m_values[static_cast<size_t>(std::max(FindRecordAtPos(pos), 0))]; }
    uint16_t GetKindAtPos(uint32_t) const override { return 0; }
    uint32_t GetRecordColor(int) const override { return 0; }
    bool GetRecordText(int, std::string&) const override { return false; }

private:
    int32_t m_id;
    std::vector<uint32_t> m_starts;
    std::vector<uint64_t> m_values;
};

// n samples, an edge every 8 samples on average on every channel, two 8-bit buses.
std::unique_ptr<velmora::CVelmoraDoc> MakeCapture(uint32_t samples)
{
    using namespace velmora;
    auto doc = std::make_unique<CVelmoraDoc>();
    doc->SetRecordLength(samples);
    doc->SetMemoryDepth(samples);
    doc->SetChannelCount(kChannels);
    doc->GetBars().CreateDefaultBars();
    doc->GetBars().SetBarPosition(0, samples / 2);
    doc->GetBars().SetBarPosition(4, samples);
    // The fixed seed repeats the same capture on each run. Channels and buses draw from this one
    // generator in turn, so changing the channel loop also changes the bus data.
    std::mt19937 rng(1);
    std::uniform_int_distribution<uint32_t> gap(1, 15);
    for (int c = 0; c < kChannels; ++c) {
        auto row = std::make_unique<CViewItem>(DefaultRowName(c).c_str());
        row->SetId(c + 1);
        row->SetChannel(c);
        row->SetDataChannel(c);
        doc->AppendViewItem(std::move(row));
        auto& list = *doc->GetTransitionList(c);
        // Gaps average 8 samples, so about samples / 8 edges are expected; dividing by 7 leaves
        // some room and avoids regrowing the list.
        list.reserve(samples / 7);
        for (uint32_t p = 0; p < samples; p += gap(rng))
            list.push_back(p);
    }
    std::vector<std::unique_ptr<IDocBus>> buses;
    for (int b = 0; b < 2; ++b) {
        // The ids must not meet: the channel rows take 1 to 32, the buses 1000 and 1100, and their
        // members 1001 to 1008 and 1101 to 1108.
        const int32_t id = 1000 + 100 * b;
        auto bus = std::make_unique<CViewItem>(b == 0 ? "Data" : "Addr");
        bus->SetId(id);
        bus->SetIsBus(1);
        bus->SetExpanded(1);
        doc->AppendViewItem(std::move(bus));
        for (int m = 0; m < 8; ++m) {
            auto member = std::make_unique<CViewItem>(("D" + std::to_string(m)).c_str());
            member->SetId(id + 1 + m);
            member->SetBusId(id);
            // Bus 0 takes channels 0 to 7 and bus 1 takes 8 to 15, which are also shown as rows of
            // their own.
            member->SetChannel(8 * b + m);
            member->SetDataChannel(8 * b + m);
            doc->AppendViewItem(std::move(member));
        }
        buses.push_back(std::make_unique<BenchBus>(id, samples, rng));
    }
    size_t next = 0;
    // Hands out the ready-made buses in the order they were built and ignores the id asked for, so
    // the document has to ask in row order and no more than twice.
    DocBusFactory old = SetDocBusFactory([&](CVelmoraDoc&, uint32_t, int32_t) { return std::move(buses[next++]); });
    doc->CreateBusesFromRows();
    // Put back before returning, because the lambda refers to the local variables buses and next.
    SetDocBusFactory(old);
    doc->SetHasData(true);
    return doc;
}

void DrawPage(benchmark::State& state, uint32_t samples)
{
    // Declared before the view, which gets a plain pointer to it, so the document is destroyed
    // after the view.
    auto doc = MakeCapture(samples);
    velmora::CListDataView view;
    view.SetDocument(doc.get());
    view.SetClientSize(kWidth, kHeight);
    view.CenterOnSample(samples / 2);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        // A new painter for each page, ended at the close of the iteration, so its setup and
        // finish are part of the measured time.
        QPainter p(&image);
        view.DrawToBuffer(p);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Page64KSamples(benchmark::State& state) { DrawPage(state, 64 * 1024); }
// 256 times as many samples as the page above, at the same edge density.
void BM_Page16MSamples(benchmark::State& state) { DrawPage(state, 16 * 1024 * 1024); }

BENCHMARK(BM_Page64KSamples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Page16MSamples)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunGuiBenchmarks(argc, argv); }
