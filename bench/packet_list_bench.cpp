// The bus packet list over a 16 M-sample capture with a 115200-baud UART bus
// and an 8-channel plain counter bus: the rebuild, the line count and the line
// table, against one plain pass that formats every record's value and position
// into a buffer. Each bus alone shows that merging the second is not quadratic.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "fake_packet_source.h"
#include "packet_list_model.h"

using namespace velmora;
using namespace velmora::testing_packets;

namespace {

constexpr uint32_t kSamples = 16u * 1024 * 1024;
constexpr double kRateHz = 100e6;
constexpr uint32_t kCounterStep = 16;  // the counter changes every 16 samples

struct Capture {
    FakePacketBus uart;
    FakePacketBus counter;
    FakePacketSource doc;
    Capture()
    {
        const double bit = kRateHz / 115200.0;
        uart.protocol = true;
        uart.name = "UART[UART]";
        uart.recordLength = kSamples;
        uart.starts = {3000};
        uart.ends = {3001};
        uart.dataKinds = {4000};
        uart.channels = 1;
        uart.records.push_back({0, 0, 5});  // the idle line before the first frame
        uint8_t byte = 0;
        for (double t = 1000; t + 10 * bit < kSamples; t += 11 * bit) {
            uart.records.push_back({static_cast<uint32_t>(t), 0, 3000});
            uart.records.push_back({static_cast<uint32_t>(t + bit), byte++, 4000});
            uart.records.push_back({static_cast<uint32_t>(t + 9 * bit), 0, 3001});
        }
        counter.name = "CNT(Bus)";
        counter.channels = 8;
        FillSteps(counter, kCounterStep, kSamples);
        for (auto& r : counter.records)
            r.value &= 0xFF;
        doc.recordLength = kSamples;
        doc.bars[4] = kSamples;
        doc.period = 1 / kRateHz;
        doc.settings.packetLength = 10;
    }
};

Capture& Shared()
{
    static Capture c;
    return c;
}

void RunList(benchmark::State& state, std::vector<FakePacketBus*> buses)
{
    Capture& c = Shared();
    c.doc.buses = std::move(buses);
    CPacketListModel model;
    model.SetDocument(&c.doc);
    model.SetClientSize(1200, 600);
    for (auto _ : state) {
        model.BuildPackets();
        model.Relayout();
        benchmark::DoNotOptimize(model.GetTotalLines());
    }
    state.counters["rows"] = model.GetRowCount();
    state.counters["lines"] = model.GetTotalLines();
}

void BM_PacketListBothBuses(benchmark::State& state)
{
    RunList(state, {&Shared().uart, &Shared().counter});
}

void BM_PacketListUartOnly(benchmark::State& state)
{
    RunList(state, {&Shared().uart});
}

void BM_PacketListCounterOnly(benchmark::State& state)
{
    RunList(state, {&Shared().counter});
}

// The baseline: every record's value and position formatted once into a buffer.
void BM_FormatEveryRecord(benchmark::State& state)
{
    Capture& c = Shared();
    char buf[64];
    for (auto _ : state) {
        size_t total = 0;
        for (const FakePacketBus* bus : {&c.uart, &c.counter})
            for (const FakeRecord& r : bus->records) {
                total += std::snprintf(buf, sizeof buf, "%02llX", static_cast<unsigned long long>(r.value));
                total += std::snprintf(buf, sizeof buf, "%0.0f", static_cast<double>(r.pos));
                benchmark::DoNotOptimize(buf);
            }
        benchmark::DoNotOptimize(total);
    }
}

}  // namespace

BENCHMARK(BM_FormatEveryRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacketListBothBuses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacketListUartOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacketListCounterOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
