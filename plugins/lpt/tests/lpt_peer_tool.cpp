// lptmod against sigrok's parallel decoder on the same generated captures:
// SPP writes (clock /Strobe, falling edge; Busy low, /Selin unbound) and
// reads (rising edge, /Selin low), and EPP cycles (clock /Wait, rising
// edge). sigrok reports an item at each clock edge once the next one comes,
// so each capture ends with one strobe while Busy is high (SPP) or one /Wait
// pulse with both strobes high (EPP), which lptmod does not record.
// Usage: lptmod_peer_tool WORKDIR
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "lpt_module.h"
#include "testsignals/lpt_signal.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/trace_record.h"

using namespace lpt;
using testsignals::LptLine;

namespace {

std::string Hex(int64_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02X", static_cast<unsigned>(v & 0xFF));
    return b;
}

// Our records in sigrok's terms: Write (and EPP cycles) at the record, Read at its end marker.
std::vector<testsignals::PeerCell> OurRows(const CBusDataArray& store)
{
    std::vector<testsignals::PeerCell> rows;
    for (int i = 0; i < store.GetAryCount(); ++i) {
        const int16_t k = store.GetBusFlagByAry(i);
        const int64_t v = store.GetBusDataByAry(i);
        if (k == kind::Read && i + 1 < store.GetAryCount())
            rows.emplace_back(store.GetBusPosByAry(i + 1), Hex(v));
        else if (k == kind::Write || (k >= kind::WriteData && k <= kind::ReadAddress))
            rows.emplace_back(store.GetBusPosByAry(i), Hex(v));
    }
    return rows;
}

// sigrok's item texts are hexadecimal numbers without leading zeros: two digits here.
std::vector<testsignals::PeerCell> TheirRows(const std::vector<testsignals::PeerRow>& peer)
{
    std::vector<testsignals::PeerCell> rows;
    for (const testsignals::PeerRow& r : peer)
        rows.emplace_back(r.start, Hex(std::stoll(r.text, nullptr, 16)));
    return rows;
}

bool Check(const std::string& work, const char* label, const std::function<void(LptModule&)>& configure,
           const testsignals::LptSignal& g, int clock, const char* edge)
{
    const testsignals::SignalTrace trace = g.Finish(g.Position() + 20, 10e6);
    const std::string vcd = work + "/lpt_" + label + ".vcd";
    if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
        return false;
    LptModule& m = LptModule::Instance();
    kCodec.Reset(m.Settings());
    configure(m);
    testsignals::TraceRecord bus(trace);
    m.AttachBusRecord(&bus.Record());
    DecodeLpt(m, bus.Record());
    const auto ours = OurRows(m.MainStore());
    std::string decoder = "parallel:clk=ch" + std::to_string(clock);
    for (int b = 0; b < 8; ++b)
        decoder += ":d" + std::to_string(b) + "=ch" + std::to_string(b);
    decoder += std::string(":clock_edge=") + edge;
    std::vector<testsignals::PeerRow> peer;
    std::string error;
    if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace, decoder, "parallel=items", peer,
                                       &error)) {
        // This sigrok-cli aborts while its Python run-time shuts down after
        // the parallel decoder has written every row (SIGABRT, 134): that
        // ending is taken with its rows, any other failure is not.
        if (error != "sigrok-cli ended with 134" || peer.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        std::printf("%s: sigrok-cli aborted at its exit; its %zu rows are compared\n", label, peer.size());
    }
    return testsignals::ComparePeerRows(std::string("lptmod ") + label, ours, TheirRows(peer));
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    std::mt19937_64 rng(48);
    const auto spp = testsignals::ConsecutiveLptChannels(0, {LptLine::Strobe, LptLine::Ack, LptLine::Busy});
    testsignals::LptSignal writes(11, spp);
    writes.Idle(50);
    for (int n = 0; n < 300; ++n) {
        writes.SppWrite(static_cast<uint8_t>(rng()), static_cast<uint32_t>(5 + rng() % 20));
        writes.Idle(static_cast<uint32_t>(5 + rng() % 40));
    }
    writes.Set(LptLine::Busy, true);
    writes.SppWrite(0, 10);
    writes.Set(LptLine::Busy, false);

    const auto sppRead =
        testsignals::ConsecutiveLptChannels(0, {LptLine::Strobe, LptLine::Ack, LptLine::Busy, LptLine::Selin});
    testsignals::LptSignal reads(12, sppRead);
    reads.Idle(50);
    for (int n = 0; n < 300; ++n) {
        reads.SppRead(static_cast<uint8_t>(rng()), static_cast<uint32_t>(6 + rng() % 20));
        reads.Idle(static_cast<uint32_t>(5 + rng() % 40));
    }
    reads.Set(LptLine::Busy, true);
    reads.SppWrite(0, 10);

    const auto epp = testsignals::ConsecutiveLptChannels(
        0, {LptLine::Write, LptLine::Wait, LptLine::DataStb, LptLine::AddrStb});
    testsignals::LptSignal cycles(12, epp);
    cycles.Idle(50);
    for (int n = 0; n < 300; ++n) {
        cycles.EppCycle(rng() % 2, rng() % 2, static_cast<uint8_t>(rng()), static_cast<uint32_t>(2 + rng() % 6));
        cycles.Idle(static_cast<uint32_t>(rng() % 20));
    }
    cycles.Set(LptLine::Wait, true);
    cycles.Idle(5);
    cycles.Set(LptLine::Wait, false);

    // SPP writes and EPP cycles bind by bus order; reads name their lines, /Selin included.
    bool ok = Check(work, "spp-write", [](LptModule&) {}, writes, 8, "falling");
    ok = Check(work, "spp-read",
               [](LptModule& m) {
                   const std::pair<Field, int> lines[] = {{SppDataChannel, 0}, {SppDataEndChannel, 7},
                                                          {SppStrobeChannel, 8}, {SppAckChannel, 9},
                                                          {SppBusyChannel, 10}, {SppSelinChannel, 11}};
                   for (const auto& [f, c] : lines)
                       m.SetSetting(f, c);
               },
               reads, 8, "rising") && ok;
    ok = Check(work, "epp", [](LptModule& m) { m.SetSetting(Mode, 1); }, cycles, 9, "rising") && ok;
    return ok ? 0 : 1;
}
