// profibusmod's characters against sigrok's uart decoder (sigrok has no
// decoder for PROFIBUS telegrams): the same generated telegram traffic
// through both, our field records (value at the first data bit) against its
// rx-data rows and our parity Error records against its rx-parity-err rows,
// with LSB first, MSB first and an inverted line. Telegram structure and the
// sync rules are checked by the decoder tests' hand tables.
// Exit 77 (skipped) without sigrok-cli.
// Usage: profibusmod_peer_tool WORKDIR
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "profibus_module.h"
#include "testsignals/profibus_signal.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/trace_record.h"

using namespace profibus;

namespace {

struct Capture {
    const char* label;
    testsignals::ProfibusLine line;
    std::string options;
};

// Telegrams of every kind, now and then a wrong parity bit, an SC after some,
// idle gaps long enough for a sync between them.
testsignals::SignalTrace MakeCapture(const testsignals::ProfibusLine& line, uint64_t seed)
{
    testsignals::ProfibusSignal g(line);
    std::mt19937_64 rng(seed);
    auto byte = [&] { return static_cast<uint8_t>(rng()); };
    g.IdleBits(40);
    for (int t = 0; t < 150; ++t) {
        std::vector<uint8_t> chars;
        switch (rng() % 4) {
        case 0: chars = testsignals::ProfibusSd1(byte(), byte(), byte()); break;
        case 1: {
            std::vector<uint8_t> data(rng() % 12);
            for (uint8_t& d : data)
                d = byte();
            chars = testsignals::ProfibusSd2(byte(), byte(), byte(), data);
            break;
        }
        case 2: {
            std::vector<uint8_t> data(8);
            for (uint8_t& d : data)
                d = byte();
            chars = testsignals::ProfibusSd3(byte(), byte(), byte(), data);
            break;
        }
        default: chars = testsignals::ProfibusSd4(byte(), byte()); break;
        }
        const int bad = rng() % 4 == 0 ? static_cast<int>(rng() % chars.size()) : -1;
        g.Telegram(chars, bad);
        if (rng() % 3 == 0) {
            g.IdleBits(static_cast<double>(11 + rng() % 10));
            g.Telegram(testsignals::ProfibusSc());
        }
        g.IdleBits(static_cast<double>(34 + rng() % 40));
    }
    return g.Finish(g.Position() + 10);
}

std::string Hex(int64_t v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02X", static_cast<unsigned>(v & 0xFF));
    return b;
}

bool IsField(int16_t k) { return k >= kind::Da && k <= kind::Sd4; }

// Our records in sigrok's terms: a character's value once (a character with
// two field records below LE 3 counts once), and parity errors.
std::vector<testsignals::PeerCell> OurRows(const CBusDataArray& store)
{
    std::vector<testsignals::PeerCell> rows;
    int64_t lastField = -1;
    for (int i = 0; i < store.GetAryCount(); ++i) {
        const uint32_t pos = store.GetBusPosByAry(i);
        const int16_t k = store.GetBusFlagByAry(i);
        if (IsField(k) && pos != lastField) {
            rows.emplace_back(pos, "data " + Hex(store.GetBusDataByAry(i)));
            lastField = pos;
        } else if (k == kind::Error) {
            rows.emplace_back(pos, "parity error");
        }
    }
    return rows;
}

// sigrok's rows in the same terms.
std::vector<testsignals::PeerCell> TheirRows(const std::vector<testsignals::PeerRow>& peer)
{
    std::vector<testsignals::PeerCell> rows;
    for (const testsignals::PeerRow& r : peer) {
        if (r.text.find("arity") != std::string::npos)
            rows.emplace_back(r.start, "parity error");
        else
            rows.emplace_back(r.start, "data " + r.text);
    }
    return rows;
}

// Our characters lie at the truncated time of their first data bit, sigrok's
// at the first sample at or after it: with a bit time of a fraction of
// samples sigrok's row may come one sample later; such a row counts as ours.
void AcceptOneSampleLater(const std::vector<testsignals::PeerCell>& ours, std::vector<testsignals::PeerCell>& theirs)
{
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        if (theirs[i].second == ours[i].second && theirs[i].first == ours[i].first + 1)
            theirs[i].first = ours[i].first;
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    const Capture captures[] = {
        {"LSB->MSB", {10e6, 500000, false, false}, ""},
        {"MSB->LSB", {10e6, 500000, true, false}, ":bit_order=msb-first"},
        {"inverted", {10e6, 500000, false, true}, ":invert_rx=yes"},
        {"LSB->MSB at 2 MHz (4 samples a bit)", {2e6, 500000, false, false}, ""},
        {"LSB->MSB at 1.6 MHz (3.2 samples a bit)", {1.6e6, 500000, false, false}, ""},
    };
    bool ok = true;
    uint64_t seed = 42;
    for (const Capture& c : captures) {
        const std::string vcd = work + "/profibus.vcd";
        const testsignals::SignalTrace trace = MakeCapture(c.line, seed++);
        if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
            return 1;
        ProfibusModule& m = ProfibusModule::Instance();
        kCodec.Reset(m.Settings());
        m.SetSetting(BaudRate, static_cast<int64_t>(c.line.baud));
        m.SetSetting(BitOrder, c.line.msbFirst ? 1 : 0);
        m.SetSetting(Inverted, c.line.inverted ? 1 : 0);
        testsignals::TraceRecord bus(trace);
        m.AttachBusRecord(&bus.Record());
        DecodeProfibus(m, bus.Record());
        const auto ours = OurRows(m.MainStore());

        std::vector<testsignals::PeerRow> peer;
        std::string error;
        const std::string decoder = "uart:rx=ch0:baudrate=" + std::to_string(static_cast<int>(c.line.baud)) +
                                    ":data_bits=8:parity=even:stop_bits=1.0:format=hex" + c.options;
        if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace, decoder,
                                           "uart=rx-data:rx-parity-err", peer, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::vector<testsignals::PeerCell> theirs = TheirRows(peer);
        AcceptOneSampleLater(ours, theirs);
        ok = testsignals::ComparePeerRows(std::string("profibusmod ") + c.label, ours, theirs) && ok;
    }
    return ok ? 0 : 1;
}
