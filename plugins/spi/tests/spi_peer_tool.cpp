// spimod against sigrok's spi decoder on the same generated captures: the
// Data words (value and start sample) of select-framed buses in the four
// clock modes, both bit orders, both select levels and several word sizes.
// Exit 77 (skipped) without sigrok-cli.
// Usage: spimod_peer_tool WORKDIR
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "spi_module.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/spi_signal.h"
#include "testsignals/trace_record.h"

using namespace spimod;

namespace {

using WordAt = std::pair<uint64_t, uint64_t>; // start sample, value

// Frames of one to four random words with random pauses.
testsignals::SignalTrace MakeCapture(const testsignals::SpiLine& line, uint64_t seed)
{
    testsignals::SpiSignal g(line);
    // The seed fixes the capture: mt19937_64 gives the same sequence on every platform, and the
    // ranges are taken with % instead of library distributions, whose results may differ.
    std::mt19937_64 rng(seed);
    // Keeps the words within the word size, 0xFFF for 12 bits. A shift by 64 would be undefined,
    // hence the separate case.
    const uint64_t mask = line.bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << line.bits) - 1;
    g.Idle(50);
    for (int f = 0; f < 120; ++f) {
        std::vector<uint64_t> words(1 + rng() % 4);
        for (uint64_t& w : words)
            w = rng() & mask;
        g.Frame(words);
        g.Idle(static_cast<uint32_t>(5 + rng() % 40));
    }
    return g.Finish(g.Position() + 50);
}

// Keeps the Data records alone, in store order, as start sample and value. The peer's rows are
// brought to the same pair so that the two lists can be compared directly.
std::vector<WordAt> OurRows(const CBusDataArray& store)
{
    std::vector<WordAt> rows;
    for (int i = 0; i < store.GetAryCount(); ++i)
        if (store.GetBusFlagByAry(i) == kind::Data)
            rows.emplace_back(store.GetBusPosByAry(i), static_cast<uint64_t>(store.GetBusDataByAry(i)));
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    // A non-zero code ends the program here and becomes its exit code.
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    struct Form {
        int cpol, cpha;
        bool lsbFirst;
        int bits;
        bool activeLow;
        double clockHz = 1e6; // 10 samples a clock period at 10 MHz
    };
    const Form forms[] = {
        {0, 0, false, 8, true},  {1, 0, false, 8, true},  {0, 1, false, 8, true},  {1, 1, false, 8, true},
        {0, 0, true, 8, false},  {1, 0, true, 16, true},  {0, 1, false, 12, false}, {1, 1, true, 5, true},
        {0, 0, false, 32, true}, {0, 1, true, 1, true},
        // 4 and 3 samples a clock period
        {0, 0, false, 8, true, 2.5e6}, {1, 1, false, 16, true, 2.5e6}, {0, 1, true, 8, false, 10e6 / 3},
        {1, 0, false, 12, true, 10e6 / 3},
    };
    int failures = 0;
    // Incremented before use, so the fourteen forms take seeds 40 to 53 and each writes a capture
    // of its own, spi_40.vcd first.
    uint64_t seed = 39;
    for (const Form& f : forms) {
        testsignals::SpiLine line;
        line.cpol = f.cpol;
        line.cpha = f.cpha;
        line.lsbFirst = f.lsbFirst;
        line.bits = f.bits;
        line.selectActiveLow = f.activeLow;
        line.clockHz = f.clockHz;
        const testsignals::SignalTrace trace = MakeCapture(line, ++seed);
        const std::string vcd = work + "/spi_" + std::to_string(seed) + ".vcd";
        if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
            return 1;

        // One instance serves all forms, so Reset has to come before the four settings to give
        // each form the same start. The channels keep their defaults, which must agree with ch0,
        // ch1 and ch2 in the decoder string.
        SpiModule& m = SpiModule::Instance();
        kCodec.Reset(m.Settings());
        // cpha is the high bit here: cpol 1 with cpha 0 gives 1, and cpol 0 with cpha 1 gives 2.
        // The usual SPI mode numbers weigh the two the other way round.
        m.SetSetting(ClockMode, f.cpha == 0 ? f.cpol : 2 + f.cpol);
        m.SetSetting(BitOrder, f.lsbFirst ? 1 : 0);
        m.SetSetting(DataLength, f.bits);
        m.SetSetting(SelectLevel, f.activeLow ? 1 : 0);
        testsignals::TraceRecord bus(trace);
        m.AttachBusRecord(&bus.Record());
        DecodeSpi(m, bus.Record());
        // Copied out now, because the next form decodes into the same module.
        const std::vector<WordAt> ours = OurRows(m.MainStore());

        // The string configures the peer and also labels this form in the comparison report.
        char decoder[256];
        std::snprintf(decoder, sizeof decoder, "spi:clk=ch0:cs=ch1:mosi=ch2:cpol=%d:cpha=%d:cs_polarity=%s:bitorder=%s:wordsize=%d",
                      f.cpol, f.cpha, f.activeLow ? "active-low" : "active-high", f.lsbFirst ? "lsb-first" : "msb-first",
                      f.bits);
        std::vector<testsignals::PeerRow> peer;
        std::string error;
        if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace, decoder, "spi=mosi-data", peer,
                                           &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::vector<WordAt> theirs;
        for (const testsignals::PeerRow& r : peer)
            theirs.emplace_back(r.start, std::strtoull(r.text.c_str(), nullptr, 16));
        const auto show = [](const WordAt& w) {
            char text[64];
            std::snprintf(text, sizeof text, "%llu %llX", static_cast<unsigned long long>(w.first),
                          static_cast<unsigned long long>(w.second));
            return std::string(text);
        };
        // A mismatch is counted and the loop goes on to the next form, whereas a capture that
        // can't be written or a decoder that fails ends the run at once.
        if (!testsignals::ReportPeerComparison<WordAt>(decoder, ours, theirs, show))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
