// i2smod against sigrok-cli on the same generated streams: the "I2S" format
// (rising edge) against its i2s decoder's left and right values, and "DSP"
// against its tdm_audio decoder with two channels, for 16, 24 and 32 bits.
// Exit 77 (skipped) without sigrok-cli.
// Usage: i2smod_peer_tool WORKDIR
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "i2s_module.h"
#include "testsignals/i2s_signal.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/trace_record.h"

using namespace i2smod;

namespace {

using Value = std::pair<bool, uint64_t>; // left, value

// Builds 400 random words of line.bits bits each. The generator's sequence is fixed by the C++
// standard, so the same seed gives the same words on every platform and a failing case can be run
// again.
testsignals::SignalTrace MakeCapture(const testsignals::I2sLine& line, uint64_t seed)
{
    testsignals::I2sSignal g(line);
    std::mt19937_64 rng(seed);
    std::vector<std::vector<bool>> words;
    for (int w = 0; w < 400; ++w)
        words.push_back(testsignals::I2sSignal::BitsOf(rng(), line.bits));
    g.Stream(words);
    return g.Finish(g.Position() + 20);
}

// The value after the last ": " of a row ("Left channel: 1234"), hexadecimal.
uint64_t RowValue(const std::string& text)
{
    // Without a ": " the parse starts at the beginning of the text. strtoull stops at the first
    // character that is not a hex digit and gives 0 when there is none, so "Left channel: 1234"
    // yields 0x1234.
    const size_t colon = text.rfind(": ");
    return std::strtoull(text.c_str() + (colon == std::string::npos ? 0 : colon + 2), nullptr, 16);
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    int failures = 0;
    // Raised before each use, so the ten captures get seeds 45 to 54. The seed is also part of the
    // file name, which keeps one capture from overwriting another.
    uint64_t seed = 44;
    for (bool dsp : {false, true})
        // 8.1 samples a clock period at 25 MHz, then 4 and 3.
        for (const auto& [bits, clockHz] : {std::pair{16, 3.072e6}, std::pair{24, 3.072e6}, std::pair{32, 3.072e6},
                                            std::pair{16, 6.25e6}, std::pair{32, 25e6 / 3}}) {
            testsignals::I2sLine line;
            line.bits = bits;
            line.clockHz = clockHz;
            line.format = dsp ? testsignals::I2sFormat::Dsp : testsignals::I2sFormat::Standard;
            const testsignals::SignalTrace trace = MakeCapture(line, ++seed);
            const std::string vcd = work + "/i2s_" + std::to_string(seed) + ".vcd";
            if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
                return 1;

            I2sModule& m = I2sModule::Instance();
            // The module is a single instance shared by all rounds, so the settings of the round
            // before must be cleared first.
            kCodec.Reset(m.Settings());
            m.SetSetting(Format, dsp ? 3 : 0);
            // Index 4 selects the custom length, so 16, 24 and 32 bits all go through the same
            // setting.
            m.SetSetting(DataLengthIndex, 4);
            m.SetSetting(CustomDataLength, bits);
            testsignals::TraceRecord bus(trace);
            // The record must be attached before the item table is synced and the decoder runs,
            // and bus has to stay alive until the store has been read.
            m.AttachBusRecord(&bus.Record());
            m.SyncItemTable();
            DecodeI2s(m, bus.Record());
            std::vector<Value> ours;
            for (int i = 0; i < m.MainStore().GetAryCount(); ++i) {
                const int16_t k = m.MainStore().GetBusFlagByAry(i);
                // Idle and error records are dropped, as the peer has no counterpart for them. At
                // 32 bits or fewer the words are stored as numbers, not as texts.
                if (k == kind::Left || k == kind::Right)
                    ours.emplace_back(k == kind::Left, static_cast<uint64_t>(m.MainStore().GetBusDataByAry(i)));
            }

            // Both strings name the channels as the module's default settings do: word select on
            // 0, clock on 1, data on 2.
            char decoder[160];
            if (dsp)
                std::snprintf(decoder, sizeof decoder, "tdm_audio:clock=ch1:frame=ch0:data=ch2:bps=%d:channels=2:edge=rising",
                              bits);
            else
                std::snprintf(decoder, sizeof decoder, "i2s:sck=ch1:ws=ch0:sd=ch2");
            std::vector<testsignals::PeerRow> peer;
            std::string error;
            // A decoder that cannot be run ends the tool at once, whereas differing values are
            // only counted.
            if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace, decoder,
                                               dsp ? "" : "i2s=left:right", peer, &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            // The peer waits for the word-select edge after a word; the capture's last half-frame has none.
            if (!dsp && !ours.empty())
                ours.pop_back();
            std::vector<Value> theirs;
            for (const testsignals::PeerRow& r : peer) {
                // The DSP rows name a channel number instead of a side; with two channels,
                // "Channel 1" is the left word and anything else the right one.
                const bool left = dsp ? r.text.find("Channel 1") != std::string::npos
                                      : (r.text.find("Left") != std::string::npos || r.text.find("left") != std::string::npos);
                theirs.emplace_back(left, RowValue(r.text));
            }
            const auto show = [](const Value& v) {
                char text[32];
                std::snprintf(text, sizeof text, "%c %llX", v.first ? 'L' : 'R', static_cast<unsigned long long>(v.second));
                return std::string(text);
            };
            const std::string label = std::string(decoder) + " " + std::to_string(bits) + " bits, " +
                                      std::to_string(static_cast<int>(clockHz)) + " Hz clock";
            // A mismatch does not stop the loop, so one run reports on every length and clock rate
            // before the exit code becomes 1.
            if (!testsignals::ReportPeerComparison<Value>(label, ours, theirs, show))
                ++failures;
        }
    return failures == 0 ? 0 : 1;
}
