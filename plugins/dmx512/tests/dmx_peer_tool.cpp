// dmxmod against sigrok's dmx512 decoder on the same generated capture
// (250 kbit/s, 8N2, D+): Break, MAB, start code and data slots with their
// values and start samples. sigrok's decoder takes the level the capture
// begins with as the break level and reads 512 data slots per packet, so the
// capture begins inside a break and every packet is full; that first packet
// has no start edge for dmxmod and is left out of the comparison.
// Exit 77 (skipped) without sigrok-cli.
// Usage: dmxmod_peer_tool WORKDIR
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dmx_module.h"
#include "testsignals/dmx_signal.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/trace_record.h"

using namespace dmxmod;

namespace {

struct Line {
    uint64_t start;
    std::string what;
    bool operator==(const Line&) const = default;
};

// Full packets (512 data slots, as sigrok's decoder reads them) with random
// break, mark and slot gaps and random values.
testsignals::SignalTrace MakeCapture(double sampleRate)
{
    testsignals::DmxSignal g({sampleRate, 250e3, 2, false});
    std::mt19937 rng(43);
    for (int p = 0; p < 8; ++p) {
        std::vector<uint8_t> data(512);
        for (uint8_t& b : data)
            b = static_cast<uint8_t>(rng());
        g.Packet(static_cast<uint8_t>(rng() % 4 == 0 ? rng() : 0), data, 22 + rng() % 30, 2 + rng() % 6,
                 (rng() % 3) * 1.5);
        g.IdleBits(10 + rng() % 40);
    }
    return g.Finish(g.Position() + 400);
}

// Our records in sigrok's terms: Break and MAB at their edges, the start
// code slot from its start bit, values at the first data bit.
std::vector<Line> OurRows(const CBusDataArray& store, uint32_t bit)
{
    std::vector<Line> rows;
    for (int i = 0; i < store.GetAryCount(); ++i) {
        const uint32_t pos = store.GetBusPosByAry(i);
        const int64_t v = store.GetBusDataByAry(i);
        switch (store.GetBusFlagByAry(i)) {
        case kind::Break: rows.push_back({pos, "break"}); break;
        case kind::Mab: rows.push_back({pos, "mab"}); break;
        case kind::StartCode: // sigrok: the slot from its start bit, then its value as data
            rows.push_back({pos - bit, "startcode"});
            rows.push_back({pos, "data " + std::to_string(v)});
            break;
        case kind::Data: rows.push_back({pos, "data " + std::to_string(v)}); break;
        default: break;
        }
    }
    return rows;
}

// One comparison at sampleRate; the number of failures (1 when it could not run).
int Compare(const std::string& work, const char* label, double sampleRate)
{
    const std::string vcd = work + "/dmx512.vcd";
    const testsignals::SignalTrace trace = MakeCapture(sampleRate);
    if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
        return 1;
    DmxModule& m = DmxModule::Instance();
    m.ResetSettings();
    testsignals::TraceRecord bus(trace);
    bus.Record().m_nRangeEnd = trace.length;
    m.AttachBusRecord(&bus.Record());
    DecodeDmx(m, bus.Record());
    const std::vector<Line> ours = OurRows(m.MainStore(), static_cast<uint32_t>(sampleRate / 250e3));

    std::vector<testsignals::PeerRow> peer;
    std::string error;
    if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace, "dmx512:dmx=ch0",
                                       "dmx512=break:mab:startcode:data", peer, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<Line> theirs;
    int breaks = 0;
    for (const testsignals::PeerRow& r : peer) {
        if (r.text == "Break")
            ++breaks;
        if (breaks < 2)
            continue; // the packet the capture begins in

        if (r.text == "Break")
            theirs.push_back({r.start, "break"});
        else if (r.text == "MAB")
            theirs.push_back({r.start, "mab"});
        else if (r.text == "Start code")
            theirs.push_back({r.start, "startcode"});
        else
            theirs.push_back({r.start, "data " + std::to_string(std::strtoul(r.text.c_str(), nullptr, 0))});
    }
    int failures = 0;
    if (ours.size() != theirs.size()) {
        std::fprintf(stderr, "%s: dmxmod %zu rows, sigrok-cli %zu rows\n", label, ours.size(), theirs.size());
        ++failures;
    }
    for (size_t i = 0; i < ours.size() && i < theirs.size() && failures < 10; ++i)
        if (!(ours[i] == theirs[i])) {
            std::fprintf(stderr, "%s, row %zu: ours %llu %s / sigrok-cli %llu %s\n", label, i,
                         static_cast<unsigned long long>(ours[i].start), ours[i].what.c_str(),
                         static_cast<unsigned long long>(theirs[i].start), theirs[i].what.c_str());
            ++failures;
        }
    if (failures == 0)
        std::printf("%s: dmxmod and sigrok-cli agree on %zu rows\n", label, ours.size());
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    // 40 samples a bit, and 4.
    const int failures = Compare(work, "10 MHz", 10e6) + Compare(work, "1 MHz", 1e6);
    return failures ? 1 : 0;
}
