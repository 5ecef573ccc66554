// microwiremod against sigrok's microwire decoder on the same generated
// capture: per CS frame, sigrok's start bit and SI bits grouped in eights
// against our word values, in both bit orders. Exit 77 (skipped) without
// sigrok-cli.
// Usage: microwiremod_peer_tool WORKDIR
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "microwire_module.h"
#include "testsignals/microwire_signal.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/trace_record.h"

using namespace microwiremod;

namespace {

using Frame = std::vector<uint64_t>; // word values of one frame

// Frames of 2 to 40 bits, each opening with its start bit (1), CS active high;
// the trace gets a fourth channel, Data again, for sigrok's SO input.
testsignals::SignalTrace MakeCapture(uint64_t seed, double clockHz)
{
    testsignals::MicrowireSignal g({10e6, clockHz, true});
    std::mt19937_64 rng(seed);
    g.Idle(60);
    for (int f = 0; f < 200; ++f) {
        std::vector<bool> bits = {true};
        const int n = 1 + static_cast<int>(rng() % 39);
        for (int b = 0; b < n; ++b)
            bits.push_back(rng() % 2 != 0);
        g.Frame(bits);
        g.Idle(static_cast<uint32_t>(10 + rng() % 50));
    }
    testsignals::SignalTrace t = g.Finish(g.Position() + 60);
    t.channels.push_back(t.channels[2]);
    return t;
}

std::vector<Frame> OurFrames(const CBusDataArray& store, bool lsbFirst)
{
    std::vector<Frame> frames;
    for (int i = 0; i < store.GetAryCount(); ++i) {
        const int16_t k = store.GetBusFlagByAry(i);
        if (k == kind::FrameStart)
            frames.emplace_back();
        else if (k >= kind::Data && k <= kind::LastData && !frames.empty()) {
            uint64_t v = static_cast<uint64_t>(store.GetBusDataByAry(i));
            if (lsbFirst) {
                // Back to sending order: the first bit the most significant.
                const int bits = k == kind::Data ? 8 : k - kind::Data;
                uint64_t r = 0;
                for (int b = 0; b < bits; ++b)
                    r |= ((v >> b) & 1) << (bits - 1 - b);
                v = r;
            }
            frames.back().push_back(v);
        }
    }
    return frames;
}

// sigrok's bits of each frame (the start bit and the SI bits), grouped in eights.
std::vector<Frame> TheirFrames(const std::vector<testsignals::PeerRow>& rows)
{
    std::vector<Frame> frames;
    int taken = 0;
    for (const testsignals::PeerRow& r : rows) {
        const bool start = r.text.find("tart") != std::string::npos;
        if (start) {
            frames.emplace_back();
            taken = 0;
        }
        if (frames.empty())
            continue;
        const int bit = start ? 1 : (r.text.find('1') != std::string::npos ? 1 : 0);
        if (taken % 8 == 0)
            frames.back().push_back(0);
        frames.back().back() = frames.back().back() << 1 | static_cast<uint64_t>(bit);
        ++taken;
    }
    return frames;
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    int failures = 0;
    // 10 samples a clock period, then 4.
    for (double clockHz : {1e6, 2.5e6}) {
        const std::string vcd = work + "/microwire.vcd";
        const testsignals::SignalTrace trace = MakeCapture(44, clockHz);
        if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
            return 1;
        std::vector<testsignals::PeerRow> peer;
        std::string error;
        if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace,
                                           "microwire:cs=ch1:sk=ch0:si=ch2:so=ch3", "microwire=start-bit:si-bit", peer,
                                           &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        const std::vector<Frame> theirs = TheirFrames(peer);
        for (bool lsbFirst : {false, true}) {
            MicrowireModule& m = MicrowireModule::Instance();
            kCodec.Reset(m.Settings());
            m.SetSetting(SelectLevel, 1);
            m.SetSetting(BitOrder, lsbFirst ? 1 : 0);
            testsignals::TraceRecord bus(trace);
            m.AttachBusRecord(&bus.Record());
            DecodeMicrowire(m, bus.Record());
            const std::vector<Frame> ours = OurFrames(m.MainStore(), lsbFirst);
            const auto show = [](const Frame& f) {
                std::string text;
                for (uint64_t v : f) {
                    char word[8];
                    std::snprintf(word, sizeof word, " %02llX", static_cast<unsigned long long>(v));
                    text += word;
                }
                return text;
            };
            const std::string label = std::string(lsbFirst ? "LSB first" : "MSB first") +
                                      (clockHz == 1e6 ? ", 10 samples a clock" : ", 4 samples a clock");
            if (!testsignals::ReportPeerComparison<Frame>(label, ours, theirs, show))
                ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
