// UART decode of a 16 M-sample capture at 10 MHz with 115200-baud traffic:
// uartmod through a bus item from the transition lists; end to end from the raw
// sample memory of a capture document (the sample decoding, on one worker and
// on every core the process may use, and the document's bus decode through
// uartmod); and the same capture through sigrok-cli's uart decoder once
// (skipped when sigrok-cli is not installed). The ratios of the real times to
// sigrok-cli's are the speed-ups.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench_capture_doc.h"
#include "bus_data_item.h"
#include "capture_host.h"
#include "decoding_host.h"
#include "doc_bus_binding.h"
#include "doc_host.h"
#include "known_model_host.h"
#include "parallel_pass.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "testsignals/signal_trace.h"
#include "uart_peer_capture.h"
#include "velmora_doc.h"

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

namespace end_to_end {

using namespace velmora;

constexpr int kUartChannel = 0;
constexpr size_t kChannelAt = 20; // settings block: receive channel
constexpr size_t kBaudAt = 48;    // settings block: baud rate
constexpr int16_t kDataKind = 4000;

using bench_doc::NoUnitHost;
using bench_doc::SilentWaveView;

// A capture document holding the raw samples of the capture, with a group row "UART" over
// channel 0 whose bus is bound to uartmod at 115200 baud, as the Bus Property dialog leaves it.
struct Env {
    velmora_test::KnownModelHost docHost;
    NoUnitHost captureHost;
    SilentWaveView view;
    std::filesystem::path dir;
    std::unique_ptr<CVelmoraDoc> doc;
    CBusDataItem* bus = nullptr;

    Env()
    {
        SetDocumentHost(&docHost);
        SetCaptureHost(&captureHost);
        CaptureTimings::drawDelayMs = 0;
        CVelmoraDoc::s_waveRefreshDelayMs = 0;
        dir = std::filesystem::temp_directory_path() / ("uart_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        plat::CProfile::SetDefault(
            std::make_shared<plat::CProfile>(plat::kProfileRoot, plat::kProfileAppKey, (dir / "profile").string()));
        plat::SetMessageBoxHandler([](const plat::MessageBoxRequest&) { return plat::IDOK; });
        InstallDecodingHost(VELMORA_BIN_DIR);
        doc = std::make_unique<CVelmoraDoc>();
        doc->InitDocument();
        doc->AddView(&view);
        CChannelSetupPage page;
        CChannelSetupPage::Group uart;
        uart.name = "UART";
        uart.groupFlag = true;
        uart.members[kUartChannel] = true;
        page.groups = {uart};
        for (int c = 0; c < CChannelSetupPage::kChannels; ++c)
            page.channels[static_cast<size_t>(c)].name = "CH" + std::to_string(c);
        doc->ApplyChannelSetup(&page);
        bus = doc->GetBusCount() == 1 ? AsBusItem(doc->GetBusAt(0)) : nullptr;
        if (!bus)
            return;
        bus->SetHasModule(true);
        bus->SetProtocolBus(true);
        bus->SetModuleName(kLegacyUartModule);
        std::vector<uint8_t> block;
        if (bus->ReloadModule() && bus->SaveModuleSettings())
            block = bus->GetModuleSettings();
        if (block.size() < kBaudAt + 4 ||
            (Put(block, kChannelAt, kUartChannel), Put(block, kBaudAt, static_cast<uint32_t>(uart_peer::kBaud)),
             !bus->SetModuleSettings(block.data(), static_cast<int>(block.size())))) {
            bus = nullptr;
            return;
        }
        const std::vector<uint8_t> raw = testsignals::RawSamples(TheCapture().trace, 4);
        doc->m_dSamplingFrequency = uart_peer::kSampleRate;
        doc->SetMemoryDepth(kSamples);
        doc->SetRecordLength(kSamples);
        doc->SetBufferSize(static_cast<uint32_t>(raw.size()));
        plat::CMemFile mem(raw);
        plat::CArchive in(&mem, plat::CArchive::load);
        if (!doc->ReadRawSampleBlock(in))
            bus = nullptr;
    }
    ~Env()
    {
        doc->RemoveView(&view);
        doc.reset();
        UninstallDecodingHost();
        plat::SetMessageBoxHandler(nullptr);
        plat::CProfile::SetDefault(nullptr);
        SetCaptureHost(nullptr);
        SetDocumentHost(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static void Put(std::vector<uint8_t>& b, size_t at, uint32_t v)
    {
        for (size_t i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

// Raw sample memory to UART bytes: the document's sample decoding, which ends with its bus decode.
void BM_RawSamplesToUartBytes(benchmark::State& state)
{
    static Env env;
    if (!env.bus) {
        state.SkipWithError("the document's UART bus could not be bound to uartmod");
        return;
    }
    ParallelPass::threads = static_cast<int>(state.range(0));
    state.counters["threads"] = ParallelPass::WorkerCount();
    size_t bytes = 0;
    for (auto _ : state) {
        if (!env.doc->DecodeSamples(env.doc->GetRunBlock()))
            state.SkipWithError("the decoding failed");
        bytes = 0;
        for (int i = 0; i < env.bus->GetRecordCount(); ++i)
            bytes += env.bus->GetRecordKind(i) == kDataKind ? 1 : 0;
    }
    ParallelPass::threads = 0;
    if (bytes != TheCapture().sent.size())
        state.SkipWithError("the document's bus decoded another byte count");
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["samples"] = kSamples;
}
// argument: workers of the sample decoding, 0 for every core of the process
BENCHMARK(BM_RawSamplesToUartBytes)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace end_to_end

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
