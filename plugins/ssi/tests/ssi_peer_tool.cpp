// ssimod against sigrok's tdm_audio decoder on the same generated captures:
// network mode (four 16-bit words a frame) and normal mode (one word a frame)
// with rising FS, MSB first, sampled on either clock edge; the word values in
// order. The FS edge lies on the sampling edge before the first bit, where the
// peer sees it first (and drops that bit). Exit 77 (skipped) without sigrok-cli.
// Usage: ssimod_peer_tool WORKDIR
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ssi_module.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/ssi_signal.h"
#include "testsignals/trace_record.h"

using namespace ssimod;

namespace {

// Continuous clock; FS rises one clock before each frame's first bit and falls
// half a clock after its first word.
testsignals::SignalTrace MakeCapture(const testsignals::SsiLine& line, int words, uint64_t seed)
{
    testsignals::SsiSignal g(line);
    std::mt19937_64 rng(seed);
    const uint64_t mask = (uint64_t{1} << line.bits) - 1;
    g.Idle(40);
    g.Clocks(2);
    for (int f = 0; f < 150; ++f) {
        std::vector<uint64_t> w(static_cast<size_t>(words));
        for (uint64_t& v : w)
            v = rng() & mask;
        g.Frame(w);
        g.Clocks(2 + static_cast<int>(rng() % 3));
    }
    testsignals::SignalTrace t = g.Finish(g.Position() + 20);
    testsignals::PlaceTdmFrameSync(t, g);
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    struct Form {
        bool network;
        bool rising;
        double clockHz = 2e6; // 10 samples a clock period at 20 MHz
        double sampleRate = 20e6;
    };
    const Form forms[] = {{true, false},       {true, true},       {false, false},      {false, true},
                          {true, false, 5e6},  {false, true, 5e6}, // and 4 samples a clock period
                          {true, false, 1.66e6, 5e6}, {false, false, 1.66e6, 5e6}}; // and 3 at 5 MHz
    int failures = 0;
    uint64_t seed = 44;
    for (const Form& f : forms) {
        testsignals::SsiLine line;
        line.samplingRising = f.rising;
        line.clockHz = f.clockHz;
        line.sampleRate = f.sampleRate;
        const int words = f.network ? 4 : 1;
        const testsignals::SignalTrace trace = MakeCapture(line, words, ++seed);
        const std::string vcd = work + "/ssi_" + std::to_string(seed) + ".vcd";
        if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
            return 1;

        SsiModule& m = SsiModule::Instance();
        kCodec.Reset(m.Settings());
        m.SetSetting(NetworkMode, f.network ? 1 : 0);
        m.SetSetting(SamplingEdge, f.rising ? 1 : 0);
        m.SetSetting(DataLength, 16);
        testsignals::TraceRecord bus(trace);
        bus.Record().m_nRangeEnd = trace.length;
        m.AttachBusRecord(&bus.Record());
        DecodeSsi(m, bus.Record());
        std::vector<uint64_t> ours;
        for (int i = 0; i < m.MainStore().GetAryCount(); ++i)
            if (m.MainStore().GetBusFlagByAry(i) == kind::Rd)
                ours.push_back(static_cast<uint64_t>(m.MainStore().GetBusDataByAry(i)));

        char decoder[160];
        std::snprintf(decoder, sizeof decoder, "tdm_audio:clock=ch0:frame=ch1:data=ch2:bps=16:channels=%d:edge=%s", words,
                      f.rising ? "rising" : "falling");
        std::vector<testsignals::PeerRow> peer;
        std::string error;
        if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace, decoder, "", peer, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::vector<uint64_t> theirs;
        // Rows read "Channel n: value".
        for (const testsignals::PeerRow& r : peer) {
            const size_t colon = r.text.rfind(": ");
            theirs.push_back(std::strtoull(r.text.c_str() + (colon == std::string::npos ? 0 : colon + 2), nullptr, 16));
        }
        const auto show = [](const uint64_t& v) {
            char text[32];
            std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(v));
            return std::string(text);
        };
        if (!testsignals::ReportPeerComparison<uint64_t>(decoder, ours, theirs, show))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
