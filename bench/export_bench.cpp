// The packet-list export of 100 000 UART packets (report and pure data forms,
// text and CSV, 5000 packets a file) against one fwrite of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "packet_export_thread.h"
#include "platform/message_box.h"

namespace {

using namespace velmora;
namespace fs = std::filesystem;

constexpr int kPackets = 100000;

// Rows as the packet list gives UART packets: the fixed cells and a data field with its caption.
const CPacketRowList& UartRows()
{
    static CPacketRowList rows;
    if (rows.GetCount() == 0)
        for (int i = 0; i < kPackets; ++i) {
            auto* row = new CPacketRow;
            row->m_packet.SetTitle("Packet #");
            row->m_packet.SetText(std::to_string(i + 1));
            row->m_name.SetTitle("Name");
            row->m_name.SetText("UART(UART)");
            row->m_timeStamp.SetTitle("TimeStamp");
            row->m_timeStamp.SetText(std::to_string(87 * i) + ".6us");
            row->m_length.SetTitle("");
            row->m_length.SetText("");
            static const char* hex = "0123456789ABCDEF";
            auto* f = new CPacketField;
            f->SetTitle("Data");
            f->SetText(std::string{hex[(i >> 4) & 15], hex[i & 15]});
            row->AddField(f);
            rows.AddRow(row);
        }
    return rows;
}

fs::path Dir()
{
    static const fs::path dir = [] {
        std::string pattern = "/tmp/velmora_export_bench_XXXXXX";
        return fs::path(mkdtemp(pattern.data()));
    }();
    return dir;
}

std::unique_ptr<PacketExportJob> MakeJob(int fileType, int layout, const std::string& path)
{
    auto job = std::make_unique<PacketExportJob>();
    job->request.path = path;
    job->request.firstPacket = 1;
    job->request.lastPacket = kPackets;
    job->request.packetsPerFile = 5000;
    job->request.fileType = fileType;
    job->request.dataFormat2 = 4;
    job->options.customColumns = layout;
    job->options.rows = &UartRows();  // borrowed: the bench's rows stay put
    return job;
}

uintmax_t FolderBytes(const fs::path& folder)
{
    uintmax_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        n += fs::file_size(e.path());
    return n;
}

void BM_PacketExport(benchmark::State& state)
{
    const int fileType = static_cast<int>(state.range(0));
    const int layout = static_cast<int>(state.range(1));
    plat::SetMessageBoxHandler([](const plat::MessageBoxRequest&) { return plat::IDOK; });
    UartRows();
    int run = 0;
    uintmax_t bytes = 0;
    for (auto _ : state) {
        const fs::path path = Dir() / ("run" + std::to_string(run++) + (fileType == 1 ? ".txt" : ".csv"));
        if (!RunPacketExport(*MakeJob(fileType, layout, path.string())))
            state.SkipWithError("the export failed");
        state.PauseTiming();
        const fs::path folder = path.parent_path() / path.stem();
        bytes = FolderBytes(folder);
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_PacketExport)->ArgsProduct({{1, 2}, {0, 1}})->ArgNames({"type", "layout"})->Unit(benchmark::kMillisecond);

// The baseline: one fwrite of as many bytes as an export above writes.
void BM_OneFwrite(benchmark::State& state)
{
    const std::string bytes(static_cast<size_t>(state.range(0)), 'x');
    const std::string path = (Dir() / "baseline.bin").string();
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    fs::remove(path);
    state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
}
// The sizes the four forms write (the "bytes" counters above).
BENCHMARK(BM_OneFwrite)->Arg(9903820)->Arg(6279940)->Arg(3279940)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
