// knxmod's characters against sigrok's uart decoder (sigrok has no decoder
// for KNX TP-UART traffic): generated traffic on both lines (bus-paced Tx
// telegrams, host telegrams with echo and confirmation, host resets) through
// both, at 9600 and 19200 bit/s, 8E1. Each line is given to sigrok's uart as
// its rx line in a run of its own, so the rows tell the lines apart. Our
// byte records (NCPI with Length and TCPI with ACPI joined back into their
// byte) against its data rows at its start-bit samples, one sample either
// way. Skipped on both sides, where the two decoders differ by design: the
// 16-bit addresses of Tx telegrams (two sigrok bytes), our marker, error,
// reset and end records, and the reset pulses sigrok reads as broken frames.
// Exit 77 (skipped) without sigrok-cli.
// Usage: knxmod_peer_tool WORKDIR
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "busmodule/channel_cursor.h"
#include "knx_module.h"
#include "testsignals/knx_signal.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/trace_record.h"

using namespace knx;
using testsignals::PeerCell;

namespace {

std::vector<uint8_t> RandomTelegram(std::mt19937_64& rng)
{
    auto byte = [&] { return static_cast<uint8_t>(rng()); };
    std::vector<uint8_t> data(rng() % 5);
    for (uint8_t& d : data)
        d = byte();
    if (rng() % 4 == 0)
        return testsignals::KnxExtendedTelegram(static_cast<uint8_t>(byte() & 0x3C), byte(), rng() & 0xFFFF,
                                                rng() & 0xFFFF, byte(), data);
    return testsignals::KnxStandardTelegram(static_cast<uint8_t>(0x80 | (byte() & 0x3C)), rng() & 0xFFFF,
                                            rng() & 0xFFFF, byte(), data, byte());
}

testsignals::SignalTrace MakeCapture(double sampleRate, double bitRate, uint64_t seed)
{
    testsignals::KnxSignal g(sampleRate, bitRate);
    std::mt19937_64 rng(seed);
    g.IdleBits(60);
    for (int t = 0; t < 120; ++t) {
        switch (rng() % 3) {
        case 0: g.TxTelegram(RandomTelegram(rng), static_cast<double>(12 + rng() % 10)); break;
        case 1: {
            const std::vector<uint8_t> tel = RandomTelegram(rng);
            g.HostTelegram(tel);
            g.IdleBits(static_cast<double>(2 + rng() % 20));
            g.TxTelegram(tel);
            g.TxIdle(13);
            g.Tx(rng() % 2 ? 0x8B : 0x0B);
            break;
        }
        default:
            g.Rx(0x01);
            g.TxIdle(12);
            g.TxPulse(static_cast<double>(52 + rng() % 20));
            g.TxIdle(1);
            g.Tx(0x03);
            break;
        }
        g.IdleBits(static_cast<double>(55 + rng() % 30));
    }
    return g.Finish(60);
}

std::string Hex(int64_t v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02X", static_cast<unsigned>(v & 0xFF));
    return b;
}


struct Ours {
    std::vector<PeerCell> line[2]; // Tx, Rx
    std::vector<uint32_t> skip[2]; // positions of bytes left out on each line (the next Tx byte too for an address)
};

Ours OurRows(const CBusDataArray& store, testsignals::TraceRecord& bus)
{
    ChannelCursor tx(bus.Channel(0), false), rx(bus.Channel(1), false);
    Ours o;
    const int n = store.GetAryCount();
    for (int i = 0; i < n; ++i) {
        const uint32_t pos = store.GetBusPosByAry(i);
        const int16_t k = store.GetBusFlagByAry(i);
        const int64_t v = store.GetBusDataByAry(i);
        // The line with a falling edge at the record, one sample either way (a
        // reset answer's record stands one bit after the pulse, computed).
        auto falls = [&](ChannelCursor& c) {
            return c.EdgeType(pos) == 1 || c.EdgeType(pos + 1) == 1 || (pos > 0 && c.EdgeType(pos - 1) == 1);
        };
        const int line = falls(tx) ? 0 : falls(rx) ? 1 : -1;
        if (k == kind::Reset || k == kind::Error) {
            for (int l = 0; l < 2; ++l)
                o.skip[l].push_back(pos);
            continue;
        }
        if (line < 0 || k == kind::Start || k == kind::End || k == kind::Unknown || k == kind::Substitution ||
            k == kind::Address || k == kind::Acpi)
            continue;
        // A Length record after NCPI is the second half of that byte.
        if (k == kind::Length && i > 0 && store.GetBusFlagByAry(i - 1) == kind::Ncpi)
            continue;
        int64_t byte = v;
        if ((k == kind::Ncpi || k == kind::Tcpi) && i + 1 < n)
            byte = v | store.GetBusDataByAry(i + 1);
        if (k == kind::Ncpi && i + 1 < n && store.GetBusFlagByAry(i + 1) != kind::Length)
            continue;
        if ((k == kind::Source || k == kind::Destination) && line == 0) {
            o.skip[0].push_back(pos);
            o.skip[0].push_back(pos + 1); // marks "the byte after it" below
            continue;
        }
        o.line[line].emplace_back(pos, Hex(byte));
    }
    return o;
}

// sigrok's (start bit, byte) rows, positions moved onto ours within one
// sample, the bytes we leave out dropped.
std::vector<PeerCell> TheirRows(const std::vector<testsignals::PeerRow>& peer, const std::vector<PeerCell>& ours,
                                const std::vector<uint32_t>& skip)
{
    std::vector<PeerCell> rows;
    uint64_t start = 0;
    bool dropNext = false;
    for (const testsignals::PeerRow& r : peer) {
        if (r.text.rfind("Start", 0) == 0 || r.text == "S") {
            start = r.start;
            continue;
        }
        if (r.text.size() != 2)
            continue; // errors, breaks
        bool drop = dropNext;
        dropNext = false;
        for (size_t s = 0; s < skip.size(); ++s) {
            const bool second = s + 1 < skip.size() && skip[s + 1] == skip[s] + 1;
            if (skip[s] + 1 >= start && skip[s] <= start + 1) {
                drop = true;
                dropNext = second;
            }
            if (second)
                ++s;
        }
        if (drop)
            continue;
        uint64_t at = start;
        for (const PeerCell& c : ours)
            if (c.first + 1 >= start && c.first <= start + 1)
                at = c.first;
        rows.emplace_back(at, r.text);
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    bool ok = true;
    uint64_t seed = 49;
    // At 1 MHz, and at 4.17 samples a bit.
    const struct {
        double rate, sampleRate;
    } rows[] = {{9600.0, 1e6}, {19200.0, 1e6}, {9600.0, 40e3}, {19200.0, 80e3}};
    for (const auto& row : rows) {
        const double rate = row.rate;
        const std::string vcd = work + "/knx.vcd";
        const testsignals::SignalTrace trace = MakeCapture(row.sampleRate, rate, seed++);
        if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
            return 1;
        KnxModule& m = KnxModule::Instance();
        kCodec.Reset(m.Settings());
        m.SetSetting(BitRate, static_cast<int64_t>(rate));
        testsignals::TraceRecord bus(trace);
        m.AttachBusRecord(&bus.Record());
        DecodeKnx(m, bus.Record());
        const Ours ours = OurRows(m.MainStore(), bus);
        for (int line = 0; line < 2; ++line) {
            std::vector<testsignals::PeerRow> peer;
            std::string error;
            const std::string decoder = "uart:rx=ch" + std::to_string(line) +
                                        ":baudrate=" + std::to_string(static_cast<int>(rate)) +
                                        ":data_bits=8:parity=even:stop_bits=1.0:format=hex";
            if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace, decoder,
                                               "uart=rx-data:rx-start", peer, &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            const std::string label = std::string("knxmod ") + (line == 0 ? "Tx" : "Rx") + " at " +
                                      std::to_string(static_cast<int>(rate)) + " bit/s, " +
                                      std::to_string(static_cast<int>(row.sampleRate)) + " Hz";
            ok = testsignals::ComparePeerRows(label, ours.line[line],
                                              TheirRows(peer, ours.line[line], ours.skip[line])) && ok;
        }
    }
    return ok ? 0 : 1;
}
