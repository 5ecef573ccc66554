// segmod against sigrok's seven_segment decoder on static displays written as
// VCD: common cathode and common anode, without and with the decimal point
// (for DP our bus has nine channels, its COM line off). Each annotation's
// text and start sample against our digit records. Known differences, left
// out of the comparison: sigrok writes "B" and "D" for our "b" and "d", a
// blank for the dark pattern (ours: the error kind), nothing for an unknown
// pattern (ours: the error kind), and no annotation for the last digit of the
// capture; our pass-start record has no counterpart.
// Exit 77 (skipped) without sigrok-cli.
// Usage: segmod_peer_tool WORKDIR
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "segment_module.h"
#include "testsignals/segment_signal.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/trace_record.h"

using namespace segmod;

namespace {

bool Compare(const std::string& work, int level, bool dp)
{
    // sigrok-cli's common-anode reading fails without a dp channel: there the
    // capture gets a DP line that stays dark, which we leave unused.
    const bool dpLine = dp || level == 1;
    const testsignals::SegmentLine line{1e6, level, dpLine};
    testsignals::SegmentSignal g(line);
    std::mt19937 rng(static_cast<uint32_t>(50 + 2 * level + dp));
    uint32_t at = 0;
    for (int n = 0; n < 400; ++n) {
        const int pick = static_cast<int>(rng() % 20);
        if (pick == 0)
            g.ShowCode(at, 0, false);                                       // dark
        else if (pick == 1)
            g.ShowCode(at, static_cast<uint8_t>(rng() & 0x7F), dp && rng() % 2); // any pattern
        else
            g.Show(at, static_cast<int>(rng() % 16), dp && rng() % 2);
        at += 5 + rng() % 200;
    }
    const testsignals::SignalTrace trace = g.Finish(at + 100);
    const std::string label = std::string(level ? "common-anode" : "common-cathode") + (dp ? " with dp" : "");
    const std::string vcd = work + "/segment_" + std::to_string(level) + (dp ? "_dp" : "") + ".vcd";
    if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
        return false;

    SegmentModule& m = SegmentModule::Instance();
    m.ResetSettings();
    m.SetSetting(CommonLevel, level);
    for (int j = 0; j < kSegments; ++j)
        m.SetSetting(SegmentChannel + j, j);
    m.SetSetting(DpChannel, 7);
    m.SetSetting(DpUsed, dp ? 1 : 0);
    m.SetSetting(Com0Channel, 8);
    m.SetSetting(Com0Used, 0);
    testsignals::TraceRecord bus(trace);
    BusModuleInterface& i = m.Interface();
    i.SetHostIdentity(0x5A5A, 0x1234);
    i.AttachBusRecord(&i, &bus.Record());
    i.ResetTextList();
    i.Decode(&i, 0);
    const CBusDataArray& store = m.MainStore();
    std::vector<testsignals::PeerCell> ours;
    for (int r = 0; r < store.GetAryCount(); ++r) {
        const int16_t k = store.GetBusFlagByAry(r);
        if (k >= kind::Digit && k <= kind::LastDigit)
            ours.push_back({store.GetBusPosByAry(r), m.Texts().GetText(static_cast<int>(store.GetBusCByAry(r)))});
    }
    // sigrok closes a digit at the next change: the capture's last one has no annotation.
    if (store.GetAryCount() > 0) {
        const int16_t last = store.GetBusFlagByAry(store.GetAryCount() - 1);
        if (last >= kind::Digit && last <= kind::LastDigit && !ours.empty())
            ours.pop_back();
    }

    std::string decoder = std::string("seven_segment:polarity=") + (level ? "common-anode" : "common-cathode");
    for (int j = 0; j < kSegments; ++j)
        decoder += ":" + std::string(1, static_cast<char>('a' + j)) + "=ch" + std::to_string(j);
    if (dpLine)
        decoder += ":dp=ch7";
    std::vector<testsignals::PeerRow> rows;
    std::string error;
    if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace, decoder,
                                       "seven_segment=decoded-digit", rows, &error)) {
        std::fprintf(stderr, "%s: %s\n", label.c_str(), error.c_str());
        return false;
    }
    std::vector<testsignals::PeerCell> theirs;
    for (const testsignals::PeerRow& row : rows) {
        std::string text = row.text;
        if (text.find_first_not_of(' ') == std::string::npos)
            continue; // the dark pattern
        for (char& c : text)
            c = c == 'B' ? 'b' : c == 'D' ? 'd' : c;
        theirs.push_back({row.start, text});
    }
    return testsignals::ComparePeerRows(label, ours, theirs);
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    bool same = true;
    for (int level = 0; level < 2; ++level)
        for (bool dp : {false, true})
            same = Compare(work, level, dp) && same;
    return same ? 0 : 1;
}
