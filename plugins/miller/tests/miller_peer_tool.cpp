// millermod against sigrok's miller decoder (edge=either, baud rate 1 / bit
// time) on the same generated capture of start-bit-0 frames: per frame,
// sigrok's bitstring holds our start, data, parity and stop bits, and its
// first bit starts within one sample of our Start record. sigrok has no frame
// records and ends a message at an error, so only clean frames are sent; our
// data words must be the ones sent. At 100 and at 4 samples a bit.
// Exit 77 (skipped) without sigrok-cli.
// Usage: millermod_peer_tool WORKDIR
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "miller_module.h"
#include "testsignals/miller_signal.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/trace_record.h"

using namespace millermod;

namespace {

// One capture at sampleRate: true when both decoders agree (and our data
// words are the ones sent).
bool CheckAt(const std::string& work, double sampleRate)
{
    testsignals::MillerLine line;
    line.startBit = 0;
    line.sampleRate = sampleRate;
    testsignals::MillerSignal g(line);
    std::mt19937 rng(52);
    g.IdleBits(6);
    std::vector<std::string> sent;
    std::vector<uint32_t> values;
    for (int n = 0; n < 200; ++n) {
        const uint32_t v = rng() & 0xFF;
        std::string bits;
        for (int b : g.FrameBits({v}))
            bits += static_cast<char>('0' + b);
        sent.push_back(bits);
        values.push_back(v);
        g.Frame({v});
        g.IdleBits(4 + static_cast<double>(rng() % 3));
    }
    const testsignals::SignalTrace trace = g.Finish(g.Position() + 500);
    const std::string vcd = work + "/miller.vcd";
    if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
        return false;

    MillerModule& m = MillerModule::Instance();
    m.ResetSettings();
    m.SetSetting(StartBit, 0);
    m.SetNumber(BitTime, 1.0 / line.bitRate);
    testsignals::TraceRecord bus(trace);
    m.AttachBusRecord(&bus.Record());
    m.ClearResults();
    DecodeMiller(m, bus.Record());
    const CBusDataArray& store = m.MainStore();
    std::vector<testsignals::PeerCell> ours;
    size_t frame = 0, word = 0;
    int wrongWords = 0;
    for (int i = 0; i < store.GetAryCount(); ++i) {
        if (store.GetBusFlagByAry(i) == kind::Start && frame < sent.size())
            ours.push_back({store.GetBusPosByAry(i), sent[frame++]});
        if (store.GetBusFlagByAry(i) == kind::Data && word < values.size() &&
            store.GetBusDataByAry(i) != static_cast<int64_t>(values[word++]))
            ++wrongWords;
    }
    const std::string label = "miller at " + std::to_string(static_cast<int>(sampleRate)) + " Hz";
    if (wrongWords != 0 || word != values.size()) {
        std::fprintf(stderr, "%s: %zu of %zu words read, %d of them not as sent\n", label.c_str(), word,
                     values.size(), wrongWords);
        return false;
    }

    std::vector<testsignals::PeerRow> rows;
    std::string error;
    const std::string decoder = "miller:baudrate=" + std::to_string(static_cast<int>(line.bitRate)) + ":edge=either";
    if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace, decoder, "miller=bitstring", rows,
                                       &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    std::vector<testsignals::PeerCell> theirs;
    for (size_t i = 0; i < rows.size() && i < ours.size(); ++i) {
        // within one sample of our Start record
        const uint64_t start = rows[i].start + 1 >= ours[i].first && rows[i].start <= ours[i].first + 1
                                   ? ours[i].first
                                   : rows[i].start;
        std::string bits; // sigrok groups the bits by four
        for (char c : rows[i].text)
            if (c == '0' || c == '1')
                bits += c;
        theirs.push_back({start, bits});
    }
    if (rows.size() != ours.size())
        std::fprintf(stderr, "%s frames: millermod %zu, sigrok-cli %zu\n", label.c_str(), ours.size(), rows.size());
    return rows.size() == ours.size() && testsignals::ComparePeerRows(label, ours, theirs);
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    // 100 samples a bit, and 4.
    bool ok = true;
    for (double rate : {10e6, 400e3})
        ok = CheckAt(work, rate) && ok;
    return ok ? 0 : 1;
}
