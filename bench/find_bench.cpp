// The Find windows' searches over a 100 M-sample capture (a 1 MHz clock on
// channel 0 at 100 MHz, a plain 8-bit bus changing every 4 samples): Next from
// Ds to the only bus value that appears near Dp, the bus "Statistics" and the
// pulse-width Statistics over the whole range, each against a plain loop over
// the same record or transition array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "doc_bus.h"
#include "find_pulse_search.h"
#include "find_search.h"
#include "platform/message_box.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace {

using namespace velmora;

// Builds one large synthetic capture and times the search classes on it, pairing each with a
// hand-written loop that does the equivalent comparison on the same arrays. The fixture is shared
// by all the benchmarks and made on first use, so its cost falls outside their loops. The bus data
// sits in arrays that ArrayBus can hand out directly or serve record by record, while the clock
// lives in the document's own transition list. Two of the searches check their result against a
// number derived from these constants, so changing one of them changes what those checks expect.
constexpr uint32_t kSamples = 100000000;
// Gives 100000000 / 4 = 25000000 bus records, the item count used for the bus rates.
constexpr uint32_t kBusStep = 4;
// Gives 100000000 / 50 = 2000000 clock edges, the item count used for the pulse rates.
constexpr uint32_t kClockHalf = 50;  // 1 MHz at 100 MHz
constexpr int64_t kRareValue = 0xFF;

// A plain bus whose records are three arrays in place.
class ArrayBus : public IDocBus {
public:
    explicit ArrayBus(int32_t id) : m_id(id) {}
    int32_t GetId() const override { return m_id; }
    void SetGroupRow(CViewItem*) override {}
    void ClearChannels() override { m_channels = 0; }
    void AddChannel(int) override { ++m_channels; }
    int GetChannelCount() const override { return m_channels; }
    void SetColor(uint32_t) override {}
    void SetValid(bool) override {}
    uint64_t GetTriggerValue() const override { return kNoTriggerValue; }
    void SetTriggerValue(uint64_t) override {}
    bool Decode() override { return true; }
    int GetRecordCount() const override { return static_cast<int>(pos.size()); }
    // An index outside the records gives 0, so GetRecordStartAtPos can pass on the -1 of a failed
    // lookup.
    uint32_t GetRecordPos(int i) const override { return i >= 0 && i < GetRecordCount() ? pos[size_t(i)] : 0; }
    uint32_t GetRecordStartAtPos(uint32_t p) const override { return GetRecordPos(FindRecordAtPos(p)); }
    int FindRecordAtPos(uint32_t p) const override
    {
        // The record covering p is the one before the first that starts after it. With starts 0, 4
        // and 8, p = 4 gives 2 - 1 = 1; on an empty bus the result is -1.
        auto it = std::upper_bound(pos.begin(), pos.end(), p);
        return static_cast<int>(it - pos.begin()) - 1;
    }
    uint64_t GetValueAtPos(uint32_t p) const override
    {
        const int i = FindRecordAtPos(p);
        return i >= 0 ? static_cast<uint64_t>(value[size_t(i)]) : 0;
    }
    uint16_t GetKindAtPos(uint32_t) const override { return 0; }
    uint32_t GetRecordColor(int) const override { return 0; }
    bool GetRecordText(int, std::string&) const override { return false; }
    // Returns the record's length in samples, or 0 for a bad index, in which case v and k stay
    // untouched. The length is a constant because the fixture starts a record every kBusStep
    // samples.
    uint32_t ReadRecord(int i, int64_t& v, int16_t& k) const override
    {
        if (i < 0 || i >= GetRecordCount())
            return 0;
        v = value[size_t(i)];
        k = kind[size_t(i)];
        return kBusStep;
    }
    // Lends out the arrays without copying them. The pointers hold until one of the vectors is
    // resized or the bus is destroyed, and an empty bus answers false.
    bool GetRecordColumns(RecordColumns& out) const override
    {
        out.count = GetRecordCount();
        out.positions = pos.data();
        out.values = value.data();
        out.kinds = kind.data();
        return out.count > 0;
    }
    // The three vectors share one index and must have the same length, with pos ascending for the
    // binary search.
    std::vector<uint32_t> pos;
    std::vector<int64_t> value;
    std::vector<int16_t> kind;

private:
    int32_t m_id;
    int m_channels = 0;
};

struct Fixture {
    std::unique_ptr<CVelmoraDoc> doc = std::make_unique<CVelmoraDoc>();
    ArrayBus* bus = nullptr;
    int32_t clockRow = -1;
    int32_t busRow = -1;
    Fixture()
    {
        plat::SetMessageBoxHandler([](const plat::MessageBoxRequest&) { return plat::IDOK; });
        // Must be in place before CreateBusesFromRows runs. The static_cast to ArrayBus further
        // down depends on this factory having made the bus.
        SetDocBusFactory([](CVelmoraDoc&, uint32_t, int32_t id) { return std::make_unique<ArrayBus>(id); });
        doc->GetBars().CreateDefaultBars();
        doc->m_dSamplingFrequency = 100e6;
        // The period must agree with the frequency above: 1 / 100e6 = 1e-8 seconds, or 10 ns a
        // sample.
        doc->m_dSamplePeriod = 1e-8;
        doc->GetParam().SetInternalFrequency(100000000);
        doc->SetRecordLength(kSamples);
        doc->SetMemoryDepth(kSamples);
        doc->SetChannelCount(32);
        doc->SetTriggered(false);
        // Bars 3 and 4 are set to the two ends of the capture, 0 and kSamples.
        doc->SetBarPos(3, 0);
        doc->SetBarPos(4, kSamples);
        std::vector<uint32_t>& clock = doc->GetChannelAry(0);
        clock.reserve(kSamples / kClockHalf);
        for (uint32_t p = 0; p < kSamples; p += kClockHalf)
            clock.push_back(p);
        auto row = std::make_unique<CViewItem>("CLK");
        row->SetChannel(0);
        row->SetDataChannel(0);
        clockRow = row->GetId();
        doc->AppendViewItem(std::move(row));
        auto group = std::make_unique<CViewItem>("BUS");
        group->SetIsBus(1);
        busRow = group->GetId();
        doc->AppendViewItem(std::move(group));
        for (int c = 1; c <= 8; ++c) {
            auto m = std::make_unique<CViewItem>(("D" + std::to_string(c)).c_str());
            m->SetChannel(c);
            m->SetDataChannel(c);
            // The members carry the group's id, so the group row is made first and its id kept in
            // busRow.
            m->SetBusId(busRow);
            doc->AppendViewItem(std::move(m));
        }
        doc->CreateBusesFromRows();
        bus = static_cast<ArrayBus*>(doc->GetBusById(busRow));
        const size_t n = kSamples / kBusStep;
        // The records are written straight into the bus, since its Decode produces none.
        bus->pos.resize(n);
        bus->value.resize(n);
        bus->kind.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            bus->pos[i] = static_cast<uint32_t>(i * kBusStep);
            bus->value[i] = static_cast<int64_t>(i % 255);  // never 0xFF ...
        }
        // n - 10 is record 24999990, which starts at sample 99999960, so a forward search has to
        // pass nearly the whole array to reach it.
        bus->value[n - 10] = kRareValue;  // ... but once near Dp
        doc->SetHasData(true);
    }
};

// Made on the first call and kept until exit, so the benchmarks must leave the document and the
// bus data as they found them.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_FindNextBusValue(benchmark::State& state)
{
    Fixture& f = Shared();
    CFindSearch search(f.doc.get(), 1);
    search.Controls().rowId = f.busRow;
    search.Controls().condition = kFindEqual;
    // The text is read as hexadecimal: FF is kRareValue, 255.
    search.Controls().minText = "FF";
    int found = 0;
    // Catches the position the search reports, so that it can be checked after the loop.
    search.moveBar = [&found](int p, int) { found = p; };
    for (auto _ : state) {
        // Set anew for each iteration, because the rate below counts a full pass over the records
        // every time.
        search.SetFirstSearch();
        benchmark::DoNotOptimize(search.Search(true));
    }
    // The expected position is (25000000 - 10) * 4 = 99999960. The check sees the hit of the last
    // iteration.
    if (found != static_cast<int>((kSamples / kBusStep - 10) * kBusStep))
        state.SkipWithError("wrong position");
    state.SetItemsProcessed(state.iterations() * int64_t(kSamples / kBusStep));
}
BENCHMARK(BM_FindNextBusValue)->Unit(benchmark::kMillisecond);

void BM_PlainNextBusValue(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        const std::vector<int64_t>& v = f.bus->value;
        uint32_t at = 0;
        // Compares the low 32 bits of each value and passes over a record at position 0. It stops
        // at the first hit, so it reads 24999991 of the 25000000 records.
        for (size_t i = 0; i < v.size(); ++i)
            if ((static_cast<uint64_t>(v[i]) & 0xFFFFFFFFu) == static_cast<uint64_t>(kRareValue) &&
                f.bus->pos[i] != 0) {
                at = f.bus->pos[i];
                break;
            }
        benchmark::DoNotOptimize(at);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSamples / kBusStep));
}
BENCHMARK(BM_PlainNextBusValue)->Unit(benchmark::kMillisecond);

void BM_FindBusStatistics(benchmark::State& state)
{
    Fixture& f = Shared();
    CFindSearch search(f.doc.get(), 1);
    search.Controls().rowId = f.busRow;
    search.Controls().condition = kFindInRange;
    // The limits are hexadecimal too, the same 0x10 to 0x80 that BM_PlainBusCount tests.
    search.Controls().minText = "10";
    search.Controls().maxText = "80";
    for (auto _ : state)
        benchmark::DoNotOptimize(search.Statistics());
    state.SetItemsProcessed(state.iterations() * int64_t(kSamples / kBusStep));
}
BENCHMARK(BM_FindBusStatistics)->Unit(benchmark::kMillisecond);

void BM_PlainBusCount(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        const std::vector<int64_t>& v = f.bus->value;
        int count = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            const int64_t x = static_cast<int64_t>(static_cast<uint64_t>(v[i]) & 0xFFFFFFFFu);
            // Both ends count, so 113 of the 255 cycling values match. 98039 full cycles give
            // 11078407, the 55 records left over add 39, and the rare value replaces one match
            // (45), which makes 11078445.
            count += x >= 0x10 && x <= 0x80 ? 1 : 0;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSamples / kBusStep));
}
BENCHMARK(BM_PlainBusCount)->Unit(benchmark::kMillisecond);

void BM_PulseWidthStatistics(benchmark::State& state)
{
    Fixture& f = Shared();
    CPulseWidthSearch search(f.doc.get());
    search.SetDisplayMode(static_cast<int>(state.range(0)));
    search.Controls().rowId = f.clockRow;
    search.Controls().mode = kPulseInRange;
    // Both pairs of limits enclose the clock's half period, which is 50 samples or 500 ns, so
    // either display mode must count the same pulses.
    if (state.range(0) == CPulseWidthSearch::kTimeDisplay) {
        search.Controls().minText = "100ns";
        search.Controls().maxText = "600ns";
    } else {
        search.Controls().minText = "10";
        search.Controls().maxText = "60";
    }
    int count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(count = search.Statistics());
    // Each edge opens one pulse, high or low, and the last one runs to the end of the capture, so
    // the count equals the number of edges.
    if (count != static_cast<int>(kSamples / kClockHalf))
        state.SkipWithError("wrong count");
    state.SetItemsProcessed(state.iterations() * int64_t(kSamples / kClockHalf));
}
BENCHMARK(BM_PulseWidthStatistics)
    ->Arg(CPulseWidthSearch::kSampleDisplay)
    ->Arg(CPulseWidthSearch::kTimeDisplay)
    ->Unit(benchmark::kMillisecond);

void BM_PlainPulseCount(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        const std::vector<uint32_t>& list = f.doc->GetChannelAry(0);
        int count = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            // The last edge has no successor, so its pulse ends with the capture: 100000000 -
            // 99999950 = 50 samples, which is counted like the others.
            const uint32_t e = i + 1 < list.size() ? list[i + 1] : kSamples;
            const uint32_t w = e - list[i];
            count += w >= 10 && w <= 60 ? 1 : 0;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSamples / kClockHalf));
}
BENCHMARK(BM_PlainPulseCount)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
