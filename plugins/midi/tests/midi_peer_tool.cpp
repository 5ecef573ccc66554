// midimod against sigrok's uart decoder (inverted, 31250 baud) with its midi
// decoder stacked, on the same generated capture: every byte's value and
// start-bit sample, and each message's name. Messages are complete and
// real-time bytes stand between them (running status and real-time bytes
// inside a message are read differently on purpose). Exit 77 (skipped)
// without sigrok-cli.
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
constexpr uint32_t kBit = 32;

// The words sigrok's message text holds for each of our message kinds.
const char* PeerName(int k)
{
    switch (k) {
    case kind::NoteOff: return "note off";
    case kind::NoteOn: return "note on";
    case kind::PolyPressure: return "polyphonic key pressure";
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
    default: return nullptr;
    }
}

std::vector<uint8_t> RandomMessages(std::mt19937& rng, int count)
{
    std::vector<uint8_t> out;
    auto data = [&] { return static_cast<uint8_t>(rng() % 128); };
    for (int i = 0; i < count; ++i) {
        const uint8_t channel = static_cast<uint8_t>(rng() % 16);
        switch (rng() % 10) {
        case 0: out.insert(out.end(), {static_cast<uint8_t>(0x90 | channel), data(), data()}); break;
        case 1: out.insert(out.end(), {static_cast<uint8_t>(0x80 | channel), data(), data()}); break;
        case 2: out.insert(out.end(), {static_cast<uint8_t>(0xA0 | channel), data(), data()}); break;
        case 3: {
            const uint8_t controller = rng() % 3 == 0 ? static_cast<uint8_t>(122 + rng() % 6) : data();
            out.insert(out.end(), {static_cast<uint8_t>(0xB0 | channel), controller, data()});
            break;
        }
        case 4: out.insert(out.end(), {static_cast<uint8_t>(0xC0 | channel), data()}); break;
        case 5: out.insert(out.end(), {static_cast<uint8_t>(0xD0 | channel), data()}); break;
        case 6: out.insert(out.end(), {static_cast<uint8_t>(0xE0 | channel), data(), data()}); break;
        case 7: {
            out.push_back(0xF0);
            const int n = 1 + static_cast<int>(rng() % 6);
            for (int k = 0; k < n; ++k)
                out.push_back(data());
            out.push_back(0xF7);
            break;
        }
        case 8: {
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

struct Byte {
    uint64_t start;
    int value;
    bool operator==(const Byte&) const = default;
};
struct Message {
    uint64_t start;
    std::string name;
};

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    std::mt19937 rng(47);
    testsignals::UartSignal g(testsignals::MidiUartLine(kRate));
    g.Idle(500);
    const std::vector<uint8_t> bytes = RandomMessages(rng, 600);
    for (uint8_t b : bytes)
        testsignals::MidiBytes(g, {b}, (rng() % 3) * 0.75);
    const testsignals::SignalTrace trace = g.Finish(g.Position() + 1000);
    const std::string vcd = work + "/midi.vcd";
    if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
        return 1;

    MidiModule& m = MidiModule::Instance();
    m.ResetSettings();
    testsignals::TraceRecord bus(trace);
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
            const std::string text = m.Texts().GetText(static_cast<int>(store.GetBusCByAry(i)));
            ourBytes.push_back({pos, static_cast<int>(std::strtol(text.c_str() + 2, nullptr, 16))});
            if (const char* name = PeerName(k))
                ourMessages.push_back({pos + kBit, name});
        } else if (k >= 4001 && k <= 4031 && k != kind::Channel) {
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
    for (const testsignals::PeerRow& r : rows) {
        if (r.text == "Start bit" || r.text == "S")
            theirBytes.push_back({r.start, -1});
        else if (!theirBytes.empty() && theirBytes.back().value < 0)
            theirBytes.back().value = static_cast<int>(std::strtol(r.text.c_str(), nullptr, 16));
    }
    if (ourBytes != theirBytes || ourBytes.size() != bytes.size()) {
        ++failures;
        std::fprintf(stderr, "bytes: sent %zu, midimod %zu, sigrok-cli %zu\n", bytes.size(), ourBytes.size(),
                     theirBytes.size());
        for (size_t i = 0, shown = 0; i < ourBytes.size() && i < theirBytes.size() && shown < 5; ++i)
            if (!(ourBytes[i] == theirBytes[i])) {
                ++shown;
                std::fprintf(stderr, "  byte %zu: ours %02X at %llu, sigrok-cli %02X at %llu\n", i, ourBytes[i].value,
                             static_cast<unsigned long long>(ourBytes[i].start), theirBytes[i].value,
                             static_cast<unsigned long long>(theirBytes[i].start));
            }
    } else {
        std::printf("midimod and sigrok-cli agree on %zu bytes and their start bits\n", ourBytes.size());
    }

    rows.clear();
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
    if (rows.size() != ourMessages.size()) {
        ++failures;
        std::fprintf(stderr, "messages: midimod %zu, sigrok-cli %zu\n", ourMessages.size(), rows.size());
    }
    for (size_t i = 0; i < rows.size() && i < ourMessages.size(); ++i) {
        std::string text = rows[i].text;
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (rows[i].start != ourMessages[i].start || text.find(ourMessages[i].name) == std::string::npos) {
            if (++failures < 6)
                std::fprintf(stderr, "  message %zu: ours %s at %llu, sigrok-cli \"%s\" at %llu\n", i,
                             ourMessages[i].name.c_str(), static_cast<unsigned long long>(ourMessages[i].start),
                             rows[i].text.c_str(), static_cast<unsigned long long>(rows[i].start));
        } else {
            ++agreed;
        }
    }
    if (failures)
        return 1;
    std::printf("midimod and sigrok-cli agree on %zu messages\n", agreed);
    return 0;
}
