// ps2mod against sigrok's ps2 decoder on the same generated device-to-host
// capture: start bits, words, parity and stop bits with their start samples.
// sigrok takes the falling edge after a stop bit as a twelfth bit, so every
// frame is followed, well after it, by one clock pulse with data high (which
// ps2mod ignores). Exit 77 (skipped) without sigrok-cli.
// Usage: ps2mod_peer_tool WORKDIR
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ps2_module.h"
#include "testsignals/ps2_signal.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/trace_record.h"

using namespace ps2mod;

namespace {

// Frames of random bytes, some with a wrong parity bit; random gaps.
testsignals::SignalTrace MakeCapture(uint64_t seed, double sampleRate)
{
    testsignals::Ps2Line line;
    line.sampleRate = sampleRate;
    testsignals::Ps2Signal g(line);
    std::mt19937_64 rng(seed);
    g.Idle(200);
    for (int f = 0; f < 400; ++f) {
        g.DeviceByte(static_cast<uint8_t>(rng()), rng() % 8 == 0);
        g.Idle(static_cast<uint32_t>(100 + rng() % 200));
        g.ClockPulse();
        g.Idle(static_cast<uint32_t>(100 + rng() % 400));
    }
    return g.Finish(g.Position() + 200);
}

std::string Hex(int64_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02x", static_cast<unsigned>(v & 0xFF));
    return b;
}

// Our records in sigrok's terms (start sample and text).
std::vector<testsignals::PeerCell> OurRows(const CBusDataArray& store)
{
    std::vector<testsignals::PeerCell> rows;
    for (int i = 0; i < store.GetAryCount(); ++i) {
        const uint32_t pos = store.GetBusPosByAry(i);
        switch (store.GetBusFlagByAry(i)) {
        case kind::Start: rows.emplace_back(pos, "Start bit"); break;
        case kind::Data: rows.emplace_back(pos, "Data: " + Hex(store.GetBusDataByAry(i))); break;
        case kind::ParityPass0:
        case kind::ParityPass1: rows.emplace_back(pos, "Parity OK"); break;
        case kind::ParityFail0:
        case kind::ParityFail1: rows.emplace_back(pos, "Parity error"); break;
        case kind::Stop: rows.emplace_back(pos, "Stop bit"); break;
        default: break;
        }
    }
    return rows;
}

// One comparison at sampleRate; false when they differ or it could not run.
bool Compare(const std::string& work, double sampleRate)
{
    const std::string vcd = work + "/ps2.vcd";
    const testsignals::SignalTrace trace = MakeCapture(46, sampleRate);
    if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
        return false;
    Ps2Module& m = Ps2Module::Instance();
    kCodec.Reset(m.Settings());
    m.SetSetting(DeviceToHostEdge, 0);
    m.SetSetting(LsbFirst, 1);
    testsignals::TraceRecord bus(trace);
    m.AttachBusRecord(&bus.Record());
    DecodePs2(m, bus.Record());
    const auto ours = OurRows(m.MainStore());

    std::vector<testsignals::PeerRow> peer;
    std::string error;
    if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace, "ps2:clk=ch0:data=ch1",
                                       "ps2=start-bit:word:parity-ok:parity-err:stop-bit", peer, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    std::vector<testsignals::PeerCell> theirs;
    for (const testsignals::PeerRow& r : peer)
        theirs.emplace_back(r.start, r.text);
    return testsignals::ComparePeerRows("ps2mod at " + std::to_string(static_cast<int>(sampleRate)) + " Hz", ours,
                                        theirs);
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    // 80 samples a clock period at 1 MHz, and 4 at 50 kHz.
    const bool fine = Compare(work, 1e6);
    const bool low = Compare(work, 50e3);
    return fine && low ? 0 : 1;
}
