// The Memory Analyzer over an I2C bus decoded by i2cmod (register address on):
// continuous traffic to four devices at random register addresses over a
// 16 M-sample capture. BuildTables and ShowAlteration against a plain loop over
// the same records that keeps the last value text of every device address and
// marks the changed ones. The window's RedrawBuffer of a 4096-row table at
// its last row against one fill of the same image.
#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bus_data_item.h"
#include "busmodule/le_bytes.h"
#include "host_bus.h"
#include "mem_analyzer.h"
#include "mem_doc_bus.h"
#include "mem_fakes.h"
#include "memory_analyzer_dlg.h"
#include "testsignals/i2c_signal.h"

namespace {

// Times the model's table build and change marking, a plain replay of the same decoded records,
// and a grid redraw beside an image fill. Synthesised traffic is decoded once into a bus, which
// reaches the model through a reader and a fake document. The record benchmarks share that state
// through a function-local static fetched before their timed loops, so building it is not
// measured. They count every bus record as an item, which makes their rates directly comparable.
// The window benchmarks use a second static of their own and do not touch the capture.
constexpr uint32_t kSamples = 16u << 20;

// Member order matters: the reader is built on the host's bus, the document holds a raw pointer to
// the reader, and the model is given the document's address. Destruction runs in reverse, so each
// user goes before what it refers to.
struct Fixture {
    std::unique_ptr<HostBus> host;
    std::unique_ptr<velmora::CMemBusItem> reader;
    memtest::FakeMemDocument doc;
    velmora::CMemAnalyzerModel model;
    int dataRecords = 0;

    Fixture()
    {
        testsignals::I2cSignal g;
        // The fixed seed gives the same traffic in every run.
        std::mt19937 rng(16);
        g.Idle(100);
        while (g.Position() + 2000 < kSamples) {
            // The first byte is the register address, 0 to 251. The four data bytes after it reach
            // at most 251 + 3 = 254, so no transaction wraps past register 255.
            std::vector<uint8_t> bytes = {uint8_t(rng() % 252)};
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(rng()));
            g.Transaction(uint8_t(0x50 + rng() % 4), false, bytes);
        }
        const testsignals::SignalTrace t = g.Finish(kSamples);
        host = std::make_unique<HostBus>(MEM_PLUGIN_DIR, t.length, t.sampleRate,
                                         HostBus::Channels{{0, t.channels[0]}, {1, t.channels[1]}}, "iicv10000");
        CBusDataItem& bus = *host->bus;
        bus.ReloadModule();
        bus.SaveModuleSettings();
        // This is a local copy, so the change below takes effect only once the block is handed
        // back, and that must happen before Decode. The four-byte write at offset 264 needs a
        // block of at least 268 bytes.
        std::vector<uint8_t> block = bus.GetModuleSettings();
        le::Put32(block.data(), 264, 1);  // register address on
        bus.SetModuleSettings(block.data(), static_cast<int>(block.size()));
        bus.RestoreModuleSettings();
        bus.Decode();
        for (int r = 0; r < bus.GetRecordCount(); ++r)
            dataRecords += bus.GetRecordKind(r) == 4001;
        reader = std::make_unique<velmora::CMemBusItem>(bus);
        doc.buses.push_back(reader.get());
        doc.bars[4].second = kSamples;
        model.SetDocument(&doc);
        model.CollectBuses();
        // Building once here gives ShowAlteration tables to work on even when a filter runs its
        // benchmark alone.
        model.BuildTables();
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_BuildTables(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        f.model.BuildTables();
        benchmark::DoNotOptimize(f.model.BusTables().front()->GetRowCount());
    }
    state.SetItemsProcessed(state.iterations() * f.host->bus->GetRecordCount());
    state.counters["data"] = f.dataRecords;
}
BENCHMARK(BM_BuildTables)->Unit(benchmark::kMillisecond);

void BM_ShowAlteration(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        f.model.ShowAlteration();
        benchmark::DoNotOptimize(f.model.BusTables().front().get());
    }
    state.SetItemsProcessed(state.iterations() * f.host->bus->GetRecordCount());
}
BENCHMARK(BM_ShowAlteration)->Unit(benchmark::kMillisecond);

// Baseline: the same records replayed per device and register address in a plain loop.
void BM_PlainReplay(benchmark::State& state)
{
    Fixture& f = Shared();
    const CBusDataItem& bus = *f.host->bus;
    struct Cell {
        std::string text;
        bool changed = false;
    };
    // One row per 7-bit device address and one cell per 8-bit register address. The masks below
    // keep both indexes in range.
    std::vector<std::array<Cell, 256>> cells(128);
    for (auto _ : state) {
        // Clearing is part of the timed work. Without it, later iterations would find every cell
        // already filled and take different branches.
        for (auto& device : cells)
            for (Cell& c : device)
                c = {};
        // These carry over from record to record: a data record names neither its device nor its
        // register, so it uses whatever the records before it set.
        int device = 0, address = 0, direction = 0;
        const int n = bus.GetRecordCount();
        for (int r = 0; r < n; ++r) {
            const int16_t k = bus.GetRecordKind(r);
            const int64_t v = bus.GetRecordValue(r);
            if (k == 4000) {
                device = int(v & 0x7F);
            } else if (k == 4002) {
                address = int(v & 0xFF);
            } else if (k == 3001 || k == 3002) {
                direction = k == 3002;
            } else if (k == 4001) {
                char text[8];
                std::snprintf(text, sizeof text, "0X%02X", unsigned(v & 0xFF));
                Cell& c = cells[size_t(device)][size_t(address)];
                if (c.text != text) {
                    // A first value counts as changed only when direction is 1. With direction 0,
                    // a first 0x5A stores "0X5A" unmarked and a later 0x5B marks the cell.
                    // Repeating the same value skips this block, so an earlier mark stays.
                    c.changed = !c.text.empty() || direction == 1;
                    c.text = text;
                }
                // Consecutive data bytes fill consecutive registers, as in 0x10, 0x11, 0x12, and
                // 0xFF is followed by 0.
                address = (address + 1) & 0xFF;
            }
        }
        benchmark::DoNotOptimize(cells.data());
    }
    state.SetItemsProcessed(state.iterations() * bus.GetRecordCount());
}
BENCHMARK(BM_PlainReplay)->Unit(benchmark::kMillisecond);

// The window of a 4096-row complete-mode table with every cell filled, scrolled to its last row.
struct WindowFixture {
    WindowFixture()
    {
        // Qt picks its platform plugin while the application object is constructed, so this has to
        // come first. A value already set in the environment wins.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps a reference to argc and uses argv for its whole life, so these must
        // outlast the constructor.
        static int argc = 1;
        static char name[] = "memory_analyzer_bench";
        static char* argv[] = {name, nullptr};
        // Never deleted, so the application still exists when the static window is destroyed at
        // exit.
        if (!QApplication::instance())
            new QApplication(argc, argv);
        dlg = std::make_unique<velmora::CMemoryAnalyzerDlg>();
        dlg->resize(1200, 600);
        dlg->show();
        auto t = std::make_unique<velmora::CMemGroupTable>();
        t->cellsPerRow = 16;
        t->displayMode = 1;
        // 4096 rows of 16 cells cover addresses 0 to 0xFFFF; the last row, 4095, starts at 4095 *
        // 16 = 0xFFF0.
        for (int r = 0; r < 4096; ++r) {
            auto row = std::make_unique<velmora::CMemRow>();
            for (int c = 0; c < 16; ++c) {
                velmora::CMemCell cell;
                cell.addressSlot.text = velmora::FormatValue(r * 16 + c, 16);
                cell.dataSlot.address = r * 16 + c;
                cell.dataSlot.hasData = true;
                cell.dataSlot.kind = static_cast<int16_t>(c & 1);
                cell.dataSlot.text = "0X5A";
                row->AddCell(cell);
            }
            t->AddRow(std::move(row));
        }
        dlg->Model().ImportedTables().push_back(std::move(t));
        dlg->FillTabs();
        dlg->OnTabClick(0);
        dlg->OnVScroll(velmora::CMemoryAnalyzerDlg::kThumbTrack, 4095);
    }
    std::unique_ptr<velmora::CMemoryAnalyzerDlg> dlg;
};

WindowFixture& Window()
{
    static WindowFixture f;
    return f;
}

void BM_RedrawBufferLastRow(benchmark::State& state)
{
    WindowFixture& f = Window();
    for (auto _ : state)
        f.dlg->RedrawBuffer();
    benchmark::DoNotOptimize(f.dlg->Image().constBits());
}
BENCHMARK(BM_RedrawBufferLastRow)->Unit(benchmark::kMicrosecond);

// The floor: one fill of an image of the grid's size.
void BM_FillImage(benchmark::State& state)
{
    WindowFixture& f = Window();
    // Allocated once outside the loop, so only the fill is timed.
    QImage img(f.dlg->Image().size(), QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::white);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_FillImage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
