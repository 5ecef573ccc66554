// onewiremod against sigrok's 1-Wire decoders on the same generated
// captures: reset and presence pulses (onewire_link, start samples one
// sample either way) at standard and overdrive speed, and, with
// onewire_network stacked, its ROM commands, ROMs and data bytes in order
// against our Data values (8 bits, least significant first). Exit 77
// (skipped) without sigrok-cli.
// Usage: onewiremod_peer_tool WORKDIR
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "onewire_module.h"
#include "testsignals/onewire_signal.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/trace_record.h"

using namespace onewire;

namespace {

// Transactions: reset, presence, a ROM command with its ROM where it takes
// one, then a few bytes; random gaps between them.
testsignals::SignalTrace MakeCapture(bool overdrive, uint64_t seed, double sampleRate)
{
    // sigrok's link decoder takes the first falling edge within 480 us (48 us) of the reset's end
    // as the end of the presence time: the first slot comes a little later.
    testsignals::OneWireTiming timing =
        overdrive ? testsignals::OneWireTiming::Overdrive() : testsignals::OneWireTiming{};
    timing.recoveryUs = overdrive ? 50 : 400;
    testsignals::OneWireSignal g(sampleRate, timing);
    std::mt19937_64 rng(seed);
    g.IdleUs(500);
    static constexpr uint8_t kCommands[] = {0x55, 0xCC, 0x33};  // match, skip, read ROM
    for (int t = 0; t < 60; ++t) {
        g.Reset();
        const uint8_t command = kCommands[rng() % 3];
        g.Byte(command);
        if (command != 0xCC)
            for (int b = 0; b < 8; ++b)
                g.Byte(static_cast<uint8_t>(rng()));
        const int n = static_cast<int>(rng() % 4);
        for (int b = 0; b < n; ++b)
            g.Byte(static_cast<uint8_t>(rng()));
        g.IdleUs(overdrive ? 100 + rng() % 200 : 1000 + rng() % 2000);
    }
    return g.Finish(g.Position() + 1000);
}

std::string Hex(uint64_t v)
{
    char b[24];
    std::snprintf(b, sizeof b, "%02llx", static_cast<unsigned long long>(v));
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    const bool dump = std::getenv("PEER_DUMP") != nullptr;
    int failures = 0;
    for (const auto& [overdrive, sampleRate] : {std::pair{false, 10e6}, std::pair{true, 10e6}, std::pair{false, 250e3}}) {
        const std::string vcd = work + (overdrive ? "/onewire_od.vcd" : "/onewire.vcd");
        const testsignals::SignalTrace trace = MakeCapture(overdrive, overdrive ? 48 : 47, sampleRate);
        if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
            return 1;
        OneWireModule& m = OneWireModule::Instance();
        m.ResetSettings();
        m.SetSetting(Speed, overdrive ? 1 : 0);
        m.SetSetting(BitOrder, 1);
        m.SetSetting(DataLength, 8);
        testsignals::TraceRecord bus(trace);
        m.AttachBusRecord(&bus.Record());
        m.Propagate(true);
        DecodeOneWire(m, bus.Record());
        std::vector<testsignals::PeerCell> pulses;
        std::vector<std::string> bytes;
        const CBusDataArray& store = m.MainStore();
        for (int i = 0; i < store.GetAryCount(); ++i) {
            const int16_t k = store.GetBusFlagByAry(i);
            if (k == kind::Reset)
                pulses.emplace_back(store.GetBusPosByAry(i), "Reset");
            else if (k == kind::Presence)
                pulses.emplace_back(store.GetBusPosByAry(i), "Presence");
            else if (k == kind::Data)
                bytes.push_back(Hex(static_cast<uint64_t>(store.GetBusDataByAry(i))));
        }

        const std::string link = std::string("onewire_link:owr=ch0") + (overdrive ? ":overdrive=yes" : "");
        std::vector<testsignals::PeerRow> rows;
        std::string error;
        if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace, link + ",onewire_network",
                                           "onewire_link=reset:presence,onewire_network=text", rows, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::vector<testsignals::PeerCell> theirPulses;
        std::vector<std::string> theirBytes;
        for (const testsignals::PeerRow& r : rows) {
            if (dump)
                std::printf("%llu %s: %s\n", static_cast<unsigned long long>(r.start), r.decoder.c_str(), r.text.c_str());
            if (r.decoder.rfind("onewire_link", 0) == 0) {
                const bool reset = r.text.rfind("Reset", 0) == 0;
                theirPulses.emplace_back(r.start, reset ? "Reset" : "Presence");
                continue;
            }
            // "ROM command: 0x55 'Match ROM'", "ROM: 0x<8 bytes, the first sent lowest>", "Data: 0x7c".
            const size_t hex = r.text.find(": 0x");
            if (hex == std::string::npos)
                continue;
            const std::string field = r.text.substr(0, hex);
            const uint64_t value = std::strtoull(r.text.c_str() + hex + 4, nullptr, 16);
            if (field == "ROM command" || field == "Data")
                theirBytes.push_back(Hex(value & 0xFF));
            else if (field == "ROM")
                for (int b = 0; b < 8; ++b)
                    theirBytes.push_back(Hex((value >> (8 * b)) & 0xFF));
        }
        // Start samples one sample either way: take ours where they lie within one.
        if (pulses.size() == theirPulses.size())
            for (size_t i = 0; i < pulses.size(); ++i)
                if (pulses[i].second == theirPulses[i].second &&
                    (pulses[i].first + 1 == theirPulses[i].first || theirPulses[i].first + 1 == pulses[i].first))
                    theirPulses[i].first = pulses[i].first;
        // 0.1 us a sample, and 4 us (a standard slot of about 17 samples, its shortest pulse one or two)
        const std::string at = sampleRate == 10e6 ? "" : " at 250 kHz";
        const std::string label = std::string("onewiremod ") + (overdrive ? "overdrive" : "standard") + at + " pulses";
        if (!testsignals::ComparePeerRows(label, pulses, theirPulses))
            ++failures;
        std::vector<testsignals::PeerCell> ours, theirs;
        for (size_t i = 0; i < bytes.size(); ++i)
            ours.emplace_back(i, bytes[i]);
        for (size_t i = 0; i < theirBytes.size(); ++i)
            theirs.emplace_back(i, theirBytes[i]);
        if (!testsignals::ComparePeerRows(std::string("onewiremod ") + (overdrive ? "overdrive" : "standard") + at + " bytes",
                                          ours, theirs))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
