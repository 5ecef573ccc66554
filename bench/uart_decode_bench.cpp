// UART decode of a 16 M-sample capture at 10 MHz with 115200-baud traffic:
// uartmod through a bus item, and the same capture through sigrok-cli's uart
// decoder once (skipped when sigrok-cli is not installed). The ratio of the
// two real times is the speed-up.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "uart_peer_capture.h"

namespace {

constexpr uint32_t kSamples = 16u << 20;

struct Capture {
    testsignals::SignalTrace trace;
    std::vector<uint8_t> sent;
    Capture() { trace = uart_peer::MakeCapture(kSamples, 11, sent); }
};

const Capture& TheCapture()
{
    static const Capture capture;
    return capture;
}

void BM_UartmodDecode(benchmark::State& state)
{
    const Capture& c = TheCapture();
    uart_peer::UartmodBus bus(c.trace, UARTMOD_DIR);
    if (!bus.IsBound()) {
        state.SkipWithError("uartmod could not be bound");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> got = bus.Decode();
        bytes = got.size();
        benchmark::DoNotOptimize(got.data());
    }
    if (bytes != c.sent.size())
        state.SkipWithError("uartmod decoded another byte count");
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["samples"] = kSamples;
}
BENCHMARK(BM_UartmodDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SigrokCliDecode(benchmark::State& state)
{
    const Capture& c = TheCapture();
    const std::string vcd =
        (std::filesystem::temp_directory_path() / ("uart_bench_" + std::to_string(getpid()) + ".vcd")).string();
    if (!testsignals::WriteVcd(c.trace, vcd)) {
        state.SkipWithError("cannot write the VCD file");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        FILE* p = popen((uart_peer::SigrokCommand(vcd) + " 2>/dev/null").c_str(), "r");
        if (!p)
            break;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
        bytes = uart_peer::ParseSigrokBytes(out).size();
    }
    std::filesystem::remove(vcd);
    if (bytes != c.sent.size())
        state.SkipWithError("sigrok-cli decoded another byte count");
    state.counters["bytes"] = static_cast<double>(bytes);
}

} // namespace

int main(int argc, char** argv)
{
    // sigrok-cli runs once, timed; without it only uartmod is measured.
    if (std::system("command -v sigrok-cli >/dev/null 2>&1") == 0)
        benchmark::RegisterBenchmark("BM_SigrokCliDecode", BM_SigrokCliDecode)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    else
        std::fprintf(stderr, "sigrok-cli is not installed: its run is skipped\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
