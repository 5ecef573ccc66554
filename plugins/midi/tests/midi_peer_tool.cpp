// midimod against sigrok's uart decoder (inverted, 31250 baud) with its midi
// decoder stacked, on the same generated capture: every byte's value and
// start-bit sample, and each message's name. Messages are complete and
// real-time bytes stand between them (running status and real-time bytes
// inside a message are read differently on purpose). Twice: at 32 samples a
// bit, and at 3.2 with the bytes on the transmitter's own clock. Exit 77
// (skipped) without sigrok-cli.
// Usage: midimod_peer_tool WORKDIR
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "midi_module.h"
#include "testsignals/midi_signal.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/trace_record.h"

using namespace midimod;

namespace {

constexpr double kRate = 1e6;
// 1e6 samples a second divided by 31250 baud.
constexpr uint32_t kBit = 32;

// The words sigrok's message text holds for each of our message kinds.
const char* PeerName(int k)
{
    switch (k) {
    case kind::NoteOff: return "note off";
    case kind::NoteOn: return "note on";
    case kind::PolyPressure: return "polyphonic key pressure";
    // On the wire the channel mode messages are control changes with controller numbers 122 to
    // 127. We give them kinds of their own, sigrok's text does not, so all seven kinds map to one
    // name.
    case kind::ControlChange:
    case kind::LocalControl:
    case kind::AllNotesOff:
    case kind::OmniOn:
    case kind::OmniOff:
    case kind::Mono:
    case kind::Poly: return "control change";
    case kind::ProgramChange: return "program change";
    case kind::ChannelPressureMessage: return "channel pressure";
    case kind::PitchBend: return "pitch bend";
    case kind::SongPositionPointer: return "song position pointer";
    case kind::SongSelect: return "song select";
    case kind::TuneRequest: return "tune request";
    case kind::MidiClock: return "timing clock";
    case kind::Start: return "start";
    case kind::Continue: return "continue";
    case kind::Stop: return "stop";
    case kind::ActiveSensing: return "active sensing";
    case kind::SystemReset: return "system reset";
    case kind::SystemExclusive: return "system exclusive";
    // A kind without a name is left out of the message comparison, but its status byte still
    // counts in the byte comparison.
    default: return nullptr;
    }
}

std::vector<uint8_t> RandomMessages(std::mt19937& rng, int count)
{
    // Takes its numbers from rng() % n rather than a standard distribution, whose results may
    // differ between library implementations. Braced lists are evaluated left to right, so the
    // order of the draws, and with it the stream, is fixed for a given seed.
    std::vector<uint8_t> out;
    // Stays below 0x80, because a set top bit would make the byte a status byte and cut the
    // message short.
    auto data = [&] { return static_cast<uint8_t>(rng() % 128); };
    for (int i = 0; i < count; ++i) {
        const uint8_t channel = static_cast<uint8_t>(rng() % 16);
        switch (rng() % 10) {
        case 0: out.insert(out.end(), {static_cast<uint8_t>(0x90 | channel), data(), data()}); break;
        case 1: out.insert(out.end(), {static_cast<uint8_t>(0x80 | channel), data(), data()}); break;
        case 2: out.insert(out.end(), {static_cast<uint8_t>(0xA0 | channel), data(), data()}); break;
        case 3: {
            // One control change in three draws its controller from 122 to 127 (122 + 0..5). From
            // data() alone those six of 128 numbers would come up too seldom to exercise the
            // channel mode kinds.
            const uint8_t controller = rng() % 3 == 0 ? static_cast<uint8_t>(122 + rng() % 6) : data();
            out.insert(out.end(), {static_cast<uint8_t>(0xB0 | channel), controller, data()});
            break;
        }
        case 4: out.insert(out.end(), {static_cast<uint8_t>(0xC0 | channel), data()}); break;
        case 5: out.insert(out.end(), {static_cast<uint8_t>(0xD0 | channel), data()}); break;
        case 6: out.insert(out.end(), {static_cast<uint8_t>(0xE0 | channel), data(), data()}); break;
        case 7: {
            out.push_back(0xF0);
            // One to six data bytes, so the exclusive message is never empty before its closing
            // 0xF7.
            const int n = 1 + static_cast<int>(rng() % 6);
            for (int k = 0; k < n; ++k)
                out.push_back(data());
            out.push_back(0xF7);
            break;
        }
        case 8: {
            // 0xF9 and 0xFD are left out, as MIDI leaves them undefined.
            static const uint8_t kRealTime[] = {0xF8, 0xFA, 0xFB, 0xFC, 0xFE, 0xFF};
            out.push_back(kRealTime[rng() % 6]);
            break;
        }
        default:
            if (rng() % 2)
                out.insert(out.end(), {0xF2, data(), data()});
            else
                out.insert(out.end(), {0xF3, data()});
            break;
        }
    }
    return out;
}

// One byte on the line. For sigrok's list a value of -1 means that the start bit was seen and the
// data row is still awaited.
struct Byte {
    uint64_t start;
    int value;
    bool operator==(const Byte&) const = default;
};
// start first holds the sample of the status byte's start bit; Compare later moves it to where
// sigrok begins its message row.
struct Message {
    uint64_t start;
    std::string name;
    size_t byte; // the index of its status byte
};


// One comparison on a capture at `rate`; failures counted, 1 when sigrok-cli could not run.
int Compare(const std::string& work, const char* label, const testsignals::SignalTrace& trace, size_t sent,
            double bit)
{
    const std::string vcd = work + "/midi.vcd";
    if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
        return 1;

    MidiModule& m = MidiModule::Instance();
    // The module instance is shared by both calls of Compare, so each begins from the default
    // settings.
    m.ResetSettings();
    testsignals::TraceRecord bus(trace);
    // Extends the decoded range to the end of the capture, so that no sent byte falls outside it.
    bus.Record().m_nRangeEnd = trace.length;
    m.AttachBusRecord(&bus.Record());
    m.ResetTextList();
    DecodeMidi(m, bus.Record());
    const CBusDataArray& store = m.MainStore();
    std::vector<Byte> ourBytes;
    std::vector<Message> ourMessages;
    for (int i = 0; i < store.GetAryCount(); ++i) {
        const int k = store.GetBusFlagByAry(i);
        const uint32_t pos = store.GetBusPosByAry(i);
        if (k >= 5001 && k <= 5024) {
            // For message kinds the C word is an index into the text list. The byte value is read
            // from that text as hex after skipping its first two characters.
            const std::string text = m.Texts().GetText(static_cast<int>(store.GetBusCByAry(i)));
            ourBytes.push_back({pos, static_cast<int>(std::strtol(text.c_str() + 2, nullptr, 16))});
            if (const char* name = PeerName(k))
                ourMessages.push_back({pos, name, ourBytes.size() - 1});
        } else if (k >= 4001 && k <= 4031 && k != kind::Channel) {
            // Channel entries are excluded above because they come from the status byte, which is
            // already listed: 0x91 gives 5002 and a channel of 1 but is one byte on the line.
            ourBytes.push_back({pos, static_cast<int>(store.GetBusDataByAry(i))});
        }
    }

    int failures = 0;
    std::vector<testsignals::PeerRow> rows;
    std::string error;
    if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace,
                                       "uart:rx=ch0:baudrate=31250:invert_rx=yes", "uart=rx-start:rx-data", rows,
                                       &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<Byte> theirBytes;
    // Where each byte's data bits begin in sigrok's rows.
    std::vector<uint64_t> dataStarts;
    for (const testsignals::PeerRow& r : rows) {
        // Rows arrive as a start bit followed by its data. The first row after a start bit fills
        // in the -1; a further data row without a new start bit is ignored.
        if (r.text == "Start bit" || r.text == "S") {
            theirBytes.push_back({r.start, -1});
        } else if (!theirBytes.empty() && theirBytes.back().value < 0) {
            theirBytes.back().value = static_cast<int>(std::strtol(r.text.c_str(), nullptr, 16));
            // Grows once per completed byte, so entry n belongs to byte n. That is what lets
            // Message::byte index it below.
            dataStarts.push_back(r.start);
        }
    }
    // sigrok starts its start-bit row from its mid-bit sample: with a bit of a
    // few samples that row may begin one sample after the edge.
    const uint64_t slack = bit < 8 ? 1 : 0;
    auto same = [slack](const Byte& a, const Byte& b) {
        return a.value == b.value && b.start >= a.start && b.start <= a.start + slack;
    };
    // The sizes are compared first because std::equal reads as many elements from the second list
    // as the first one has. Comparing with the number sent as well catches bytes that both
    // decoders miss.
    const bool bytesAgree = ourBytes.size() == theirBytes.size() && ourBytes.size() == sent &&
                            std::equal(ourBytes.begin(), ourBytes.end(), theirBytes.begin(), same);
    if (!bytesAgree) {
        ++failures;
        std::fprintf(stderr, "%s, bytes: sent %zu, midimod %zu, sigrok-cli %zu\n", label, sent, ourBytes.size(),
                     theirBytes.size());
        // Prints five differing bytes at most. However many differ, the byte stage adds one
        // failure.
        for (size_t i = 0, shown = 0; i < ourBytes.size() && i < theirBytes.size() && shown < 5; ++i)
            if (!same(ourBytes[i], theirBytes[i])) {
                ++shown;
                std::fprintf(stderr, "  byte %zu: ours %02X at %llu, sigrok-cli %02X at %llu\n", i, ourBytes[i].value,
                             static_cast<unsigned long long>(ourBytes[i].start), theirBytes[i].value,
                             static_cast<unsigned long long>(theirBytes[i].start));
            }
    } else {
        std::printf("%s: midimod and sigrok-cli agree on %zu bytes and their start bits\n", label, ourBytes.size());
    }
    // sigrok's message begins where its status byte's data bits do.
    for (Message& msg : ourMessages)
        msg.start = bytesAgree && msg.byte < dataStarts.size() ? dataStarts[msg.byte]
                                                               : msg.start + static_cast<uint64_t>(bit);

    rows.clear();
    // The midi decoder is stacked on the uart one and reads its bytes; the two annotation classes
    // carry ordinary and real-time messages.
    if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace,
                                       "uart:rx=ch0:baudrate=31250:invert_rx=yes,midi",
                                       "midi=text-verbose:text-sysreal-verbose", rows,
                                       &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Real-time messages come on a row of their own: both lists by start sample.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const testsignals::PeerRow& a, const testsignals::PeerRow& b) { return a.start < b.start; });
    size_t agreed = 0;
    // A differing count is one failure, and the pairs are still compared up to the shorter list to
    // show where the two part.
    if (rows.size() != ourMessages.size()) {
        ++failures;
        std::fprintf(stderr, "%s, messages: midimod %zu, sigrok-cli %zu\n", label, ourMessages.size(), rows.size());
    }
    for (size_t i = 0; i < rows.size() && i < ourMessages.size(); ++i) {
        // PeerName's words are lower case and only part of sigrok's text, hence the lowering and
        // the search instead of an equality test.
        std::string text = rows[i].text;
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (rows[i].start != ourMessages[i].start || text.find(ourMessages[i].name) == std::string::npos) {
            // Counting and the limit on output are one step: once failures reaches 6 the lines
            // stop, but the count goes on. Failures from the earlier checks use up part of that
            // allowance.
            if (++failures < 6)
                std::fprintf(stderr, "  message %zu: ours %s at %llu, sigrok-cli \"%s\" at %llu\n", i,
                             ourMessages[i].name.c_str(), static_cast<unsigned long long>(ourMessages[i].start),
                             rows[i].text.c_str(), static_cast<unsigned long long>(rows[i].start));
        } else {
            ++agreed;
        }
    }
    if (failures == 0)
        std::printf("%s: midimod and sigrok-cli agree on %zu messages\n", label, agreed);
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    // A nonzero code ends the run at once with that exit code, before any signal is generated.
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    // The fixed seed makes every run send the same bytes and gaps, so a reported byte index can be
    // looked up again.
    std::mt19937 rng(47);
    const std::vector<uint8_t> bytes = RandomMessages(rng, 600);
    std::vector<double> gaps;
    // Gaps of 0, 0.75 or 1.5: some bytes follow each other directly, and others start off the bit
    // grid of the byte before. Both captures use the same list.
    for (size_t i = 0; i < bytes.size(); ++i)
        gaps.push_back((rng() % 3) * 0.75);

    int failures = 0;
    // 32 samples a bit, each byte starting on a sample.
    testsignals::UartSignal g(testsignals::MidiUartLine(kRate));
    g.Idle(500);
    for (size_t i = 0; i < bytes.size(); ++i)
        testsignals::MidiBytes(g, {bytes[i]}, gaps[i]);
    // Added up rather than returned early, so the second capture is compared even when the first
    // one disagrees.
    failures += Compare(work, "1 MHz", g.Finish(g.Position() + 1000), bytes.size(), kBit);
    // 3.2 samples a bit, the bytes on the transmitter's own clock (edges at every fraction of a sample).
    const testsignals::MidiStream low = testsignals::MidiStreamAt(100e3, 50.37, bytes, gaps);
    // 100e3 / 31250 gives 3.2 samples a bit, which is below 8 and so allows the one sample of
    // slack on start bits.
    failures += Compare(work, "100 kHz", low.trace, bytes.size(), low.bitTime);
    // The count itself is not the exit code: 77 failures would read as skipped, and 256 as success
    // where only the low eight bits are kept.
    return failures ? 1 : 0;
}
