// canmod against sigrok's can decoder on the same generated captures: start
// of frame, identifiers, control bits, DLC, data and end of frame, with their
// start samples (sigrok's at the bit start or at its sample point, one sample
// either way). Exit 77 (skipped) without sigrok-cli.
// Usage: canmod_peer_tool WORKDIR
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "can_module.h"
#include "testsignals/can_signal.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/trace_record.h"

using namespace canmod;

namespace {

// One decoded item reduced to its start sample and its text. Both decoders' output is brought into
// this form, so that Compare can sort the two lists and pair them by index.
struct Row {
    uint64_t start;
    std::string text;
    // Text breaks ties, since OurRows gives "Extended Identifier" and "Full Identifier" the same
    // start and an unstable sort would otherwise leave their order open.
    bool operator<(const Row& o) const { return start != o.start ? start < o.start : text < o.text; }
};

// Back-to-back frames of every kind; remote frames carry DLC 0 (sigrok reads
// data bytes after a remote frame's DLC).
testsignals::SignalTrace MakeCapture(const testsignals::CanLine& line, uint64_t seed)
{
    testsignals::CanSignal g(line);
    // The generator's sequence is fixed by the standard, so a seed gives the same frames on every
    // run and a reported mismatch can be reproduced.
    std::mt19937_64 rng(seed);
    g.Idle(20);
    for (int i = 0; i < 200; ++i) {
        testsignals::CanFrame f;
        f.extended = rng() % 2;
        // The mask keeps 29 bits for an extended identifier and 11 bits for a standard one.
        f.id = static_cast<uint32_t>(rng()) & (f.extended ? 0x1FFFFFFF : 0x7FF);
        f.remote = rng() % 8 == 0;
        f.dlc = f.remote ? 0 : static_cast<int>(rng() % 9);
        // About one byte in four is forced to 0x00 or 0xFF. Such long runs of equal bits are what
        // CAN breaks up with stuff bits, so the decoders have to remove them.
        for (int b = 0; b < f.dlc; ++b)
            f.data.push_back(static_cast<uint8_t>(rng() % 4 == 0 ? (rng() % 2) * 0xFF : rng()));
        g.Frame(f);
        g.Idle(3 + static_cast<int>(rng() % 5));
    }
    return g.Finish(g.Position() + 40);
}

std::string Number(const char* label, int64_t v)
{
    // Compare matches texts exactly, so this has to follow sigrok's wording to the character: 291
    // under "Identifier" becomes "Identifier: 291 (0x123)".
    char b[96];
    std::snprintf(b, sizeof b, "%s: %lld (0x%llx)", label, static_cast<long long>(v), static_cast<unsigned long long>(v));
    return b;
}

// Our records in sigrok's terms; control bits by name only (their values are
// not in our records).
std::vector<Row> OurRows(const CBusDataArray& store)
{
    std::vector<Row> rows;
    // dataIndex and base carry over from one record to the next, so the records have to be walked
    // in store order: a Start restarts the byte numbering, and a BasicId supplies the upper bits
    // for the Id that follows.
    int dataIndex = 0;
    int64_t base = 0;
    for (int i = 0; i < store.GetAryCount(); ++i) {
        const uint32_t pos = store.GetBusPosByAry(i);
        const int64_t v = store.GetBusDataByAry(i);
        char b[64];
        switch (store.GetBusFlagByAry(i)) {
        case kind::Start: rows.push_back({pos, "Start of frame"}); dataIndex = 0; break;
        case kind::BasicId: base = v; rows.push_back({pos, Number("Identifier", v)}); break;
        case kind::Id:
            rows.push_back({pos, Number("Extended Identifier", v)});
            // The 11 base bits sit above the 18 extension bits. Base 0x123 with extension 0x5
            // gives 0x48C0000 | 0x5 = 0x48C0005.
            rows.push_back({pos, Number("Full Identifier", base << 18 | v)});
            break;
        case kind::Rtr: rows.push_back({pos, "Remote transmission request"}); break;
        case kind::Srr: rows.push_back({pos, "Substitute remote request"}); break;
        case kind::Ide:
            // An extended frame sends SRR directly before IDE and a standard one sends RTR there,
            // so the preceding record tells the two formats apart.
            rows.push_back({pos, std::string("Identifier extension bit: ") +
                                     (store.GetBusFlagByAry(i - 1) == kind::Srr ? "extended frame" : "standard frame")});
            break;
        case kind::Dlc: rows.push_back({pos, "Data length code: " + std::to_string(v)}); break;
        case kind::Data:
            std::snprintf(b, sizeof b, "Data byte %d: 0x%02llx", dataIndex++, static_cast<unsigned long long>(v));
            rows.push_back({pos, b});
            break;
        case kind::End: rows.push_back({pos, "End of frame"}); break;
        // Kinds without a case give no row. The annotation list in main has to select the same
        // items from sigrok, or the row counts differ.
        default: break;
        }
    }
    return rows;
}

std::vector<Row> TheirRows(const std::vector<testsignals::PeerRow>& peer)
{
    std::vector<Row> rows;
    for (const testsignals::PeerRow& r : peer) {
        std::string t = r.text;
        // Searching backwards from position 0 makes rfind a prefix test. What follows the label is
        // cut off, leaving the same bare name that OurRows writes.
        for (const char* label : {"Remote transmission request", "Substitute remote request"})
            if (t.rfind(label, 0) == 0)
                t = label;
        rows.push_back({r.start, t});
    }
    return rows;
}

int Compare(const char* name, std::vector<Row> ours, std::vector<Row> theirs, int64_t offset)
{
    // The vectors are taken by value, so sorting leaves the caller's lists alone. Rows are then
    // paired by index, which means that one missing row can shift all later pairs.
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    int failures = 0;
    if (ours.size() != theirs.size()) {
        std::fprintf(stderr, "%s: canmod %zu rows, sigrok-cli %zu rows\n", name, ours.size(), theirs.size());
        ++failures;
    }
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
        // Both starts are made signed first, because an unsigned difference would wrap whenever
        // sigrok's row lies before ours.
        const int64_t d = static_cast<int64_t>(theirs[i].start) - static_cast<int64_t>(ours[i].start);
        // With an offset of 4, differences of -1 to 1 and 3 to 5 pass, while 2 fails.
        const bool near = std::llabs(d) <= 1 || std::llabs(d - offset) <= 1;
        if (ours[i].text == theirs[i].text && near)
            continue;
        std::fprintf(stderr, "  %s row %zu: ours %llu %s / theirs %llu %s\n", name, i,
                     static_cast<unsigned long long>(ours[i].start), ours[i].text.c_str(),
                     static_cast<unsigned long long>(theirs[i].start), theirs[i].text.c_str());
        // The eleventh failure ends the listing, a differing row count included, so one shift does
        // not flood the output.
        if (++failures > 10)
            break;
    }
    if (failures == 0)
        std::printf("%s: canmod and sigrok-cli agree on %zu rows\n", name, ours.size());
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    // The lines run from 20 samples a bit down to 3.2. With fractional ratios the bit edges fall
    // between samples, and the last two add a sender whose clock is off. 1e9 / 187 is a sample
    // period of 187 ns.
    const struct {
        const char* name;
        testsignals::CanLine line;
    } lines[] = {{"125 kbit/s at 1 MHz", {1e6, 125000, false}},
                 {"500 kbit/s at 10 MHz", {10e6, 500000, false}},
                 {"800 kbit/s at 10 MHz (12.5 samples a bit)", {10e6, 800000, false}},
                 {"125 kbit/s at 500 kHz (4 samples a bit)", {500e3, 125000, false}},
                 {"500 kbit/s at 1.6 MHz (3.2 samples a bit)", {1.6e6, 500000, false}},
                 {"500 kbit/s at 5.35 MHz (10.7 samples a bit), the sender 0.5 % slow",
                  {1e9 / 187, 500000, false, {-0.005, 0.3}}},
                 {"125 kbit/s at 400 kHz (3.2 samples a bit), the sender 1 % fast",
                  {400e3, 125000, false, {0.01, 0.7}}}};
    int failures = 0;
    uint64_t seed = 40;
    for (const auto& l : lines) {
        const testsignals::SignalTrace trace = MakeCapture(l.line, seed++);
        const std::string vcd = work + "/can.vcd";
        if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
            return 1;
        // The same module instance serves all rounds, so its settings are reset before this line's
        // bit rate is set, and the new record is attached before decoding.
        CanModule& m = CanModule::Instance();
        m.ResetSettings();
        m.SetSetting(BitRate, static_cast<int64_t>(l.line.bitRate));
        testsignals::TraceRecord bus(trace);
        m.AttachBusRecord(&bus.Record());
        DecodeCan(m, bus.Record());

        std::vector<testsignals::PeerRow> peer;
        std::string error;
        const std::string decoder =
            "can:can_rx=ch0:nominal_bitrate=" + std::to_string(static_cast<int>(l.line.bitRate)) + ":sample_point=60";
        if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace, decoder,
                                           "can=sof:id:ext-id:full-id:rtr:srr:ide:dlc:data:eof", peer, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            // A failed sigrok run ends the program at once, whereas mismatches add up so that the
            // remaining lines are still compared.
            return 1;
        }
        // The factor 0.6 has to stay equal to the sample_point=60 given to the decoder. At 1 MHz
        // and 125 kbit/s it is 0.6 * 8 = 4.8, cut to 4 samples.
        const int64_t offset = static_cast<int64_t>(0.6 * l.line.sampleRate / l.line.bitRate);
        failures += Compare(l.name, OurRows(m.MainStore()), TheirRows(peer), offset);
    }
    return failures == 0 ? 0 : 1;
}
