// The packet-list export of 100 000 UART packets (report and pure data forms,
// text and CSV, 5000 packets a file) against one fwrite of the same bytes, and
// the waveform export's vertical CSV "All Data" of a 16 M-sample capture
// (16 channels, an 8-bit plain bus, 60000 lines a file) against one fwrite of
// the bytes it wrote, in the same run; and the sheet file's text-mode load of
// a 65 536-row CSV against one getline pass over the same file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "doc_bus.h"
#include "doc_host.h"
#include "known_model_host.h"
#include "packet_export_thread.h"
#include "platform/message_box.h"
#include "platform/sheet_file.h"
#include "velmora_doc.h"
#include "view_item.h"
#include "wave_export_thread.h"

namespace {

using namespace velmora;
namespace fs = std::filesystem;

// Times two exports and one file load against raw passes over as many bytes, so that the figures
// show the cost above plain file traffic. Each input is built once behind a function-local static
// and asked for before the loop, which keeps its building out of the measured time. The exports
// write under one temporary directory, take a fresh name per iteration and are deleted once
// measured. The packet export has its baseline as a separate benchmark with fixed sizes, while the
// waveform export and the sheet load run theirs inside the same iteration and report a ratio.
constexpr int kPackets = 100000;

// Rows as the packet list gives UART packets: the fixed cells and a data field with its caption.
const CPacketRowList& UartRows()
{
    static CPacketRowList rows;
    // An empty list marks the first call; later calls return the same rows without building them
    // again. BM_PacketExport relies on this to pay for the rows before its loop starts.
    if (rows.GetCount() == 0)
        for (int i = 0; i < kPackets; ++i) {
            auto* row = new CPacketRow;
            row->m_packet.SetTitle("Packet #");
            row->m_packet.SetText(std::to_string(i + 1));
            row->m_name.SetTitle("Name");
            row->m_name.SetText("UART(UART)");
            row->m_timeStamp.SetTitle("TimeStamp");
            // Stamps rise by 87 per row: row 0 gives 0.6us and row 2 gives 174.6us. The largest
            // product, 87 * 99999 = 8699913, fits an int.
            row->m_timeStamp.SetText(std::to_string(87 * i) + ".6us");
            row->m_length.SetTitle("");
            row->m_length.SetText("");
            static const char* hex = "0123456789ABCDEF";
            auto* f = new CPacketField;
            f->SetTitle("Data");
            // The low byte of the row index as two hex digits: i = 171 gives AB, and the series
            // repeats after 256 rows.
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
        // mkdtemp overwrites the X characters in place, so it needs a writable string rather than
        // a literal. The path copies the result before pattern goes out of scope.
        return fs::path(mkdtemp(pattern.data()));
    }();
    return dir;
}

std::unique_ptr<PacketExportJob> MakeJob(int fileType, int layout, const std::string& path)
{
    auto job = std::make_unique<PacketExportJob>();
    job->request.path = path;
    // The range is given in packet numbers counted from 1, as in the rows' own titles. At 5000
    // packets a file, 100000 packets make 20 files.
    job->request.firstPacket = 1;
    job->request.lastPacket = kPackets;
    job->request.packetsPerFile = 5000;
    job->request.fileType = fileType;
    job->request.dataFormat2 = 4;
    job->options.customColumns = layout;
    job->options.rows = &UartRows();  // borrowed: the bench's rows stay put
    return job;
}

// Adds up the sizes of the folder's direct entries without entering subfolders.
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
    // Answers a message box with OK at once, so that it cannot hold up an unattended run.
    plat::SetMessageBoxHandler([](const plat::MessageBoxRequest&) { return plat::IDOK; });
    UartRows();
    int run = 0;
    uintmax_t bytes = 0;
    for (auto _ : state) {
        // The output is looked for in a folder named after this path without its extension:
        // run0.csv leads to the folder run0.
        const fs::path path = Dir() / ("run" + std::to_string(run++) + (fileType == 1 ? ".txt" : ".csv"));
        if (!RunPacketExport(*MakeJob(fileType, layout, path.string())))
            state.SkipWithError("the export failed");
        // Sizing and deleting the output stay out of the measured time. Deleting it here also
        // keeps the disk use down to one export at a time.
        state.PauseTiming();
        const fs::path folder = path.parent_path() / path.stem();
        bytes = FolderBytes(folder);
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    // bytes holds the size from the last iteration. It can stand for each of them because the rows
    // and the job settings do not change between iterations.
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_PacketExport)->ArgsProduct({{1, 2}, {0, 1}})->ArgNames({"type", "layout"})->Unit(benchmark::kMillisecond);

// The baseline: one fwrite of as many bytes as an export above writes.
void BM_OneFwrite(benchmark::State& state)
{
    // Filled before the loop, so the timing covers the open, the write and the close but not the
    // making of the data.
    const std::string bytes(static_cast<size_t>(state.range(0)), 'x');
    const std::string path = (Dir() / "baseline.bin").string();
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // The close belongs to the timing, since stdio may keep the tail of the data in its buffer
        // until then. Nothing here forces the bytes out of the system's cache onto the disk.
        std::fclose(f);
    }
    fs::remove(path);
    state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
}
// The sizes the four forms write (the "bytes" counters above).
BENCHMARK(BM_OneFwrite)->Arg(9903820)->Arg(6279940)->Arg(3279940)->Unit(benchmark::kMillisecond);

// ---- the waveform export ----

constexpr uint32_t kWaveSamples = 16u << 20;

// A plain bus whose records are the changes of channels 0..7.
class PlainBus : public IDocBus {
public:
    explicit PlainBus(int32_t id) : m_id(id) {}
    int32_t GetId() const override { return m_id; }
    void SetGroupRow(CViewItem*) override {}
    void ClearChannels() override {}
    void AddChannel(int) override {}
    int GetChannelCount() const override { return 8; }
    void SetColor(uint32_t) override {}
    void SetValid(bool) override {}
    uint64_t GetTriggerValue() const override { return 0; }
    void SetTriggerValue(uint64_t) override {}
    bool Decode() override { return true; }
    int GetRecordCount() const override { return static_cast<int>(pos.size()); }
    uint32_t GetRecordPos(int i) const override { return pos[static_cast<size_t>(i)]; }
    // Needs p at or after the first record, because GetRecordPos does not check its index.
    // WaveCapture opens its first record at 0, so each sample of the capture qualifies.
    uint32_t GetRecordStartAtPos(uint32_t p) const override { return GetRecordPos(FindRecordAtPos(p)); }
    int FindRecordAtPos(uint32_t p) const override
    {
        // upper_bound finds the first record that starts after p, and the one before it covers p.
        // With starts 0, 4 and 8, p = 5 gives 2 - 1 = 1. A p before the first start, or an empty
        // list, gives -1.
        return static_cast<int>(std::upper_bound(pos.begin(), pos.end(), p) - pos.begin()) - 1;
    }
    uint64_t GetValueAtPos(uint32_t p) const override
    {
        const int i = FindRecordAtPos(p);
        return i < 0 ? 0 : value[static_cast<size_t>(i)];
    }
    uint16_t GetKindAtPos(uint32_t) const override { return 0; }
    uint32_t GetRecordColor(int) const override { return 0; }
    bool GetRecordText(int, std::string&) const override { return false; }
    // pos and value share one index: record i starts at pos[i], holds value[i] and lasts until the
    // next start. Whoever fills them must keep pos ascending, because the lookups are binary
    // searches.
    std::vector<uint32_t> pos;
    std::vector<uint64_t> value;

private:
    int32_t m_id;
};

// Channel c changes every 4 (c + 1) samples; the bus rides on channels 0..7.
struct WaveCapture {
    velmora_test::KnownModelHost host;
    std::unique_ptr<CVelmoraDoc> doc;
    CViewItem* bus = nullptr;
    WaveCapture()
    {
        // Installed before the document is made and taken away after it is gone, so the document
        // has a host for its whole life.
        SetDocumentHost(&host);
        doc = std::make_unique<CVelmoraDoc>();
        doc->SetChannelCount(32);
        auto row = std::make_unique<CViewItem>("DATA");
        row->SetIsBus(1);
        row->SetChannel(-1);
        // Taken before the move below, which leaves row null. The channel rows and the export
        // request use this pointer later.
        bus = row.get();
        doc->InsertViewItem(0, std::move(row));
        for (int c = 0; c < 16; ++c) {
            auto ch = std::make_unique<CViewItem>(("D" + std::to_string(c)).c_str());
            ch->SetChannel(c);
            ch->SetDataChannel(c);
            // Channels 0 to 7 become members of the bus; 8 to 15 get -1 and stand alone.
            ch->SetBusId(c < 8 ? bus->GetId() : -1);
            doc->InsertViewItem(doc->GetViewItemCount(), std::move(ch));
            std::vector<uint32_t>& list = doc->GetChannelAry(c);
            // The list holds the positions of the changes, beginning with 0: channel 0 gets 0, 4,
            // 8 and so on, channel 15 gets 0, 64, 128.
            for (uint32_t p = 0; p < kWaveSamples; p += 4 * (c + 1))
                list.push_back(p);
        }
        auto item = std::make_unique<PlainBus>(bus->GetId());
        // All ones cannot equal an eight-bit value, so sample 0 is sure to open the first record.
        uint64_t v = ~0ull;
        for (uint32_t p = 0; p < kWaveSamples; ++p) {
            uint64_t now = 0;
            // Bit c is 1 in the even stretches of 4 (c + 1) samples and 0 in the odd ones, in step
            // with the positions listed above. p = 0 gives 0xFF, p = 4 gives 0xFE and p = 8 gives
            // 0xFD. Channel 0 flips every 4 samples, so the bus gets 16777216 / 4 = 4194304
            // records.
            for (int c = 0; c < 8; ++c)
                now |= static_cast<uint64_t>(((p / (4 * (c + 1))) & 1) ? 0 : 1) << c;
            if (now != v) {
                item->pos.push_back(p);
                item->value.push_back(now);
                v = now;
            }
        }
        doc->InsertBusInRowOrder(bus, std::move(item));
        doc->SetMemoryDepth(kWaveSamples);
        doc->SetRecordLength(kWaveSamples);
        doc->m_dSamplingFrequency = 1e8;
        doc->SetHasData(true);
        doc->GetBars().CreateDefaultBars();
    }
    ~WaveCapture()
    {
        // Reset by hand because members are destroyed after this body has run, which would be
        // after the host was taken away.
        doc.reset();
        SetDocumentHost(nullptr);
    }
};

void BM_WaveExportTableCsv(benchmark::State& state)
{
    plat::SetMessageBoxHandler([](const plat::MessageBoxRequest&) { return plat::IDOK; });
    // Static, so that entering the function again does not repeat the walk over 16 M samples.
    static WaveCapture capture;
    int run = 0;
    double exportSeconds = 0, fwriteSeconds = 0;
    uintmax_t bytes = 0;
    for (auto _ : state) {
        const fs::path path = Dir() / ("wave" + std::to_string(run++) + ".csv");
        WaveExportJob job;
        CExportRequest& r = job.request;
        r.document = capture.doc.get();
        r.path = path.string();
        r.writeHeader = 1;
        r.hasWaveData = 1;
        r.fileType = 2;
        r.layout = 2;
        r.displayMode = 2;
        r.radix = 2;
        r.recordLength = static_cast<int>(kWaveSamples);
        r.start = 0;
        r.end = static_cast<int>(kWaveSamples);
        r.linesPerFile = 60000;
        // These three lists go by the same index: the bus row, its id and its selection mark.
        r.busRows = {capture.bus};
        r.busIds = {capture.bus->GetId()};
        r.busSelected = {1};
        // Just the export lies between t0 and t1; filling in the request and reading the files
        // back do not count.
        const auto t0 = std::chrono::steady_clock::now();
        if (!RunWaveExport(job))
            state.SkipWithError("the export failed");
        const auto t1 = std::chrono::steady_clock::now();
        // The same bytes in one buffer, then one fwrite of them.
        const fs::path folder = path.parent_path() / path.stem();
        std::string all;
        for (const auto& e : fs::directory_iterator(folder)) {
            std::ifstream in(e.path(), std::ios::binary);
            // Directory order is unspecified, so the pieces may be joined in another order than
            // they were written. The fwrite below depends on their total size alone.
            all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        fs::remove_all(folder);
        const std::string baseline = (Dir() / "wave_baseline.bin").string();
        const auto t2 = std::chrono::steady_clock::now();
        FILE* f = std::fopen(baseline.c_str(), "wb");
        std::fwrite(all.data(), 1, all.size(), f);
        std::fclose(f);
        const auto t3 = std::chrono::steady_clock::now();
        fs::remove(baseline);
        bytes = all.size();
        exportSeconds += std::chrono::duration<double>(t1 - t0).count();
        fwriteSeconds += std::chrono::duration<double>(t3 - t2).count();
        // The benchmark is registered with manual time, so this value is reported instead of the
        // duration of the whole loop body.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["fwrite_ms"] = fwriteSeconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = fwriteSeconds > 0 ? exportSeconds / fwriteSeconds : 0;
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
// "ratio": the export's time over the fwrite's, summed over the iterations.
BENCHMARK(BM_WaveExportTableCsv)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A CSV of 65 536 analyzer value lines (16 cells of address and data), written once.
const std::string& SheetCsv()
{
    struct TempFile {
        std::string path;
        // Deletes the file when the static is destroyed at exit. The error_code form of remove
        // keeps a failed deletion from throwing out of the destructor.
        ~TempFile() { std::error_code ec; fs::remove(path, ec); }
    };
    static const TempFile file{[] {
        // The process id keeps two runs at the same time from sharing a file.
        const std::string p = (fs::temp_directory_path() / ("sheet_bench_" + std::to_string(::getpid()) + ".csv")).string();
        std::ofstream out(p, std::ios::binary);
        char cell[32];
        for (int r = 0; r < 65536; ++r) {
            std::string line;
            for (int c = 0; c < 16; ++c) {
                // Each cell takes 12 characters: row 1, column 2 gives 0X0012,0X03, with its
                // closing comma. The address is cut to 16 bits, so it starts over every 4096 rows.
                std::snprintf(cell, sizeof cell, "0X%04X,0X%02X,", (r * 16 + c) & 0xFFFF, (r + c) & 0xFF);
                line += cell;
            }
            out << line << "\r\n";
        }
        return p;
    }()};
    return file.path;
}

// Arg 0: the import's separator "TestSheet" (every line one field); arg 1: "," (17 fields a line).
// "ratio": the load's time over the getline pass's, summed over the iterations.
void BM_SheetFileLoad(benchmark::State& state)
{
    const std::string& path = SheetCsv();
    const std::string separator = state.range(0) == 0 ? "TestSheet" : ",";
    double loadSeconds = 0, getlineSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        plat::CSheetFile sheet(path, separator, false);
        benchmark::DoNotOptimize(sheet.GetTotalRows());
        const auto t1 = std::chrono::steady_clock::now();
        // Opening the file counts towards the baseline, just as constructing the sheet counts
        // towards the load.
        std::ifstream in(path, std::ios::binary);
        std::string line;
        size_t lines = 0;
        while (std::getline(in, line))
            ++lines;
        benchmark::DoNotOptimize(lines);
        const auto t2 = std::chrono::steady_clock::now();
        // Both passes must see all 65536 lines, or the two times would compare different work.
        if (sheet.GetTotalRows() != 65536 || lines != 65536)
            state.SkipWithError("the file did not load whole");
        loadSeconds += std::chrono::duration<double>(t1 - t0).count();
        getlineSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["getline_ms"] = getlineSeconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = getlineSeconds > 0 ? loadSeconds / getlineSeconds : 0;
}
BENCHMARK(BM_SheetFileLoad)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
