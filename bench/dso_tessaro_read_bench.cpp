// A Tessaro read as the host makes it after F5, against the simulated scope on a pseudo-terminal
// with the port's own time-outs (500 ms): Single with its trigger check, the trigger time and the
// time base, then per channel the trigger level, the offset and the memory. Counters tell where
// the time goes (the queries, the memory transfers). The baseline moves the same memory bytes
// over the same link with no driver in between, so the ratio is the driver's own cost.
#include <benchmark/benchmark.h>

#include "dso_settings.h"
#include "serial_port.h"
#include "tessaro_dso.h"
#include "tessaro_sim.h"

#include "platform/message_box.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Bench {
    Bench()
    {
        dso::ResetSettings();
        plat::SetMessageBoxHandler([](const plat::MessageBoxRequest&) { return plat::IDOK; });
        sim = std::make_unique<dsosim::CTessaroSim>("TESSARO,WQX-3102,TS0001,2.1");
        for (int ch = 1; ch <= 2; ++ch)
            sim->SetMemory(ch, dsosim::SineCounts(25000, 1000, 50));
        started = sim->Start();
        const std::string path = sim->PortPath();
        dso::SetSerialPortLister([path](std::vector<std::string>* ports) {
            *ports = {path};
            return true;
        });
        connected = started && driver.Open() && driver.Identify();
        dso::Oscilloscopeparamdata().m_bConnected = connected;
    }
    ~Bench()
    {
        driver.Close();
        dso::SetSerialPortLister(nullptr);
        plat::SetMessageBoxHandler(nullptr);
    }
    std::unique_ptr<dsosim::CTessaroSim> sim;
    dso::CTessaroDSO driver;
    bool started = false, connected = false;
};

void BM_TessaroRead(benchmark::State& state)
{
    Bench b;
    if (!b.connected) {
        state.SkipWithError("no simulated Tessaro");
        return;
    }
    const int channels = int(state.range(0));
    std::vector<int32_t> samples(dso::CTessaroDSO::kPointsWqx3);
    double queriesMs = 0, memoryMs = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        b.driver.SetRunState(1, 1);
        double ns = 0;
        int64_t perDiv = 0;
        b.driver.GetTriggerTime(&ns, 1000000, 1);
        b.driver.GetTimePerDiv(&perDiv);
        for (int ch = 1; ch <= channels; ++ch) {
            int level = 0, offset = 0;
            b.driver.GetTriggerLevel(&level, 0);
            b.driver.GetChannelOffset(ch, &offset);
            queriesMs += MsSince(t);
            t = Clock::now();
            b.driver.ReadWaveform(ch, samples.data());
            memoryMs += MsSince(t);
            t = Clock::now();
        }
        queriesMs += MsSince(t);
        benchmark::DoNotOptimize(samples.data());
    }
    state.counters["queries_ms"] = benchmark::Counter(queriesMs, benchmark::Counter::kAvgIterations);
    state.counters["memory_ms"] = benchmark::Counter(memoryMs, benchmark::Counter::kAvgIterations);
}

// The memory bytes of the same channels over the same link, read until they are all in.
void BM_RawLinkBaseline(benchmark::State& state)
{
    Bench b;
    if (!b.connected) {
        state.SkipWithError("no simulated Tessaro");
        return;
    }
    b.driver.Close();
    dso::CSerialPort port;
    if (!port.Open(b.sim->PortPath())) {
        state.SkipWithError("the link does not open");
        return;
    }
    const int channels = int(state.range(0));
    const size_t block = 7 + 2 * size_t(dso::CTessaroDSO::kPointsWqx3);  // "#550000" and the pairs
    std::vector<unsigned char> buffer(block);
    for (auto _ : state) {
        for (int ch = 1; ch <= channels; ++ch) {
            const std::string command = ":acquire" + std::to_string(ch) + ":memory?\n";
            port.Write(command.data(), command.size());
            size_t got = 0;
            while (got < block) {
                const long n = port.Read(buffer.data() + got, block - got);
                if (n <= 0)
                    break;
                got += size_t(n);
            }
        }
        benchmark::DoNotOptimize(buffer.data());
    }
}

}  // namespace

BENCHMARK(BM_TessaroRead)->Arg(1)->Arg(2)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawLinkBaseline)->Arg(1)->Arg(2)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
