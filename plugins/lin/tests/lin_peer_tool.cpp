// linmod against sigrok's lin decoder stacked on its uart decoder, on the
// same generated captures: identifier, data and checksum values, invalid
// checksums against our Error records, and the uart's byte starts against
// our byte records (one sample either way), and our inter-byte spaces (3007)
// against the gaps between sigrok's byte starts. Both sigrok versions: 2 with
// the enhanced checksum, 1 with the classic one. Exit 77 (skipped) without sigrok-cli.
// Usage: linmod_peer_tool WORKDIR
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "lin_module.h"
#include "testsignals/lin_signal.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/trace_record.h"

using namespace linmod;

namespace {

struct Row {
    uint64_t start;
    std::string text;
    bool operator<(const Row& o) const { return start != o.start ? start < o.start : text < o.text; }
};

// Frames of the length their identifier codes (never 60 or 61, which sigrok
// sums without the identifier), classic and enhanced sums, some wrong.
testsignals::SignalTrace MakeCapture(uint64_t seed, double sampleRate)
{
    testsignals::LinSignal g({sampleRate, 19200});
    std::mt19937_64 rng(seed);
    g.Idle(30);
    for (int i = 0; i < 150; ++i) {
        testsignals::LinFrame f;
        do
            f.id = static_cast<uint8_t>(rng() % 64);
        while (f.id == 60 || f.id == 61);
        const int n = DataLengthFromId(ReverseBits(f.id, 6));
        for (int b = 0; b < n; ++b)
            f.data.push_back(static_cast<uint8_t>(rng()));
        f.enhanced = rng() % 2;
        f.badChecksum = rng() % 8 == 0 ? 1 + static_cast<int>(rng() % 255) : 0;
        g.Frame(f);
        g.Idle(6 + static_cast<double>(rng() % 10));  // sigrok loses a break that follows within a few bits
    }
    return g.Finish(g.Position() + 100);
}

std::string Hex(const char* format, int64_t v)
{
    char b[64];
    std::snprintf(b, sizeof b, format, static_cast<unsigned>(v));
    return b;
}

bool Near(uint64_t a, uint64_t b) { return (a > b ? a - b : b - a) <= 1; }

// Our records in sigrok's terms, leaving out the frames whose sync field sigrok
// does not report (now and then it drops the frame after a long one); those are counted.
void OurRows(const CBusDataArray& store, const std::vector<uint64_t>& theirSyncs, std::vector<Row>& values,
             std::vector<uint64_t>& bytes, int& dropped, int& spaces)
{
    bool skip = false;
    for (int i = 0; i < store.GetAryCount(); ++i) {
        const uint32_t pos = store.GetBusPosByAry(i);
        const int64_t v = store.GetBusDataByAry(i);
        const int16_t k = store.GetBusFlagByAry(i);
        if (k == kind::SynField) {
            skip = std::none_of(theirSyncs.begin(), theirSyncs.end(), [&](uint64_t s) { return Near(s, pos); });
            dropped += skip ? 1 : 0;
        }
        if (skip)
            continue;
        switch (k) {
        case kind::SynField: bytes.push_back(pos); break;
        case kind::Id: values.push_back({pos, Hex("ID: %02X", v)}); bytes.push_back(pos); break;
        case kind::Data: values.push_back({pos, Hex("Data: 0x%02X", v)}); bytes.push_back(pos); break;
        case kind::Checksum: values.push_back({pos, Hex("Checksum: 0x%02X", v)}); bytes.push_back(pos); break;
        case kind::Error: values.push_back({pos, "Checksum invalid"}); bytes.push_back(pos); break;
        case kind::Space: ++spaces; break;
        default: break;
        }
    }
}

void TheirRows(const std::vector<testsignals::PeerRow>& lin, const std::vector<testsignals::PeerRow>& uart,
               std::vector<Row>& values, std::vector<uint64_t>& bytes)
{
    std::vector<std::pair<uint64_t, uint64_t>> breaks;
    std::vector<uint64_t> syncs;
    for (const testsignals::PeerRow& r : lin)
        if (r.text == "Sync")
            syncs.push_back(r.start);
    // The bytes of frames sigrok leaves out are left out of the byte starts as well.
    auto decodedFrame = [&](uint64_t start) {
        uint64_t lastSync = 0;
        bool any = false;
        for (uint64_t s : syncs)
            if (s <= start + 1) {
                lastSync = s;
                any = true;
            }
        uint64_t lastBreak = 0;
        for (const auto& b : breaks)
            if (b.first <= start)
                lastBreak = b.first;
        return any && lastSync >= lastBreak;
    };
    for (size_t i = 0; i < lin.size(); ++i) {
        const testsignals::PeerRow& r = lin[i];
        if (r.text == "Break condition") {
            breaks.emplace_back(r.start, r.end);
        } else if (r.text.rfind("ID: ", 0) == 0) {
            values.push_back({r.start, r.text.substr(0, 6)});
        } else if (r.text.rfind("Data: ", 0) == 0) {
            values.push_back({r.start, r.text});
        } else if (r.text.rfind("Checksum: ", 0) == 0) {
            // An invalid checksum is one Error record of ours, without its value.
            const bool invalid = i + 1 < lin.size() && lin[i + 1].text == "Checksum invalid";
            if (!invalid)
                values.push_back({r.start, r.text});
        } else if (r.text == "Checksum invalid") {
            values.push_back({r.start, r.text});
        }
    }
    for (const testsignals::PeerRow& r : uart) {
        const bool inBreak = std::any_of(breaks.begin(), breaks.end(),
                                         [&](const auto& b) { return r.start >= b.first && r.start <= b.second; });
        if (!inBreak && decodedFrame(r.start))
            bytes.push_back(r.start);
    }
}

int Compare(const std::string& name, std::vector<Row> ours, std::vector<Row> theirs, std::vector<uint64_t> ourBytes,
            std::vector<uint64_t> theirBytes)
{
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    std::sort(ourBytes.begin(), ourBytes.end());
    std::sort(theirBytes.begin(), theirBytes.end());
    int failures = 0;
    if (ours.size() != theirs.size() || ourBytes.size() != theirBytes.size()) {
        std::fprintf(stderr, "%s: linmod %zu rows %zu bytes, sigrok-cli %zu rows %zu bytes\n", name.c_str(),
                     ours.size(), ourBytes.size(), theirs.size(), theirBytes.size());
        std::vector<Row> onlyOurs, onlyTheirs;
        std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(onlyOurs));
        std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::back_inserter(onlyTheirs));
        for (size_t i = 0; i < onlyOurs.size() && i < 5; ++i)
            std::fprintf(stderr, "  only ours: %llu %s\n", static_cast<unsigned long long>(onlyOurs[i].start),
                         onlyOurs[i].text.c_str());
        for (size_t i = 0; i < onlyTheirs.size() && i < 5; ++i)
            std::fprintf(stderr, "  only theirs: %llu %s\n", static_cast<unsigned long long>(onlyTheirs[i].start),
                         onlyTheirs[i].text.c_str());
        return failures + 1;
    }
    for (size_t i = 0; i < ours.size() && i < theirs.size() && failures < 10; ++i)
        if (ours[i].text != theirs[i].text || !Near(ours[i].start, theirs[i].start)) {
            std::fprintf(stderr, "  %s row %zu: ours %llu %s / theirs %llu %s\n", name.c_str(), i,
                         static_cast<unsigned long long>(ours[i].start), ours[i].text.c_str(),
                         static_cast<unsigned long long>(theirs[i].start), theirs[i].text.c_str());
            ++failures;
        }
    for (size_t i = 0; i < ourBytes.size() && i < theirBytes.size() && failures < 10; ++i)
        if (!Near(ourBytes[i], theirBytes[i])) {
            std::fprintf(stderr, "  %s byte %zu: ours %llu / theirs %llu\n", name.c_str(), i,
                         static_cast<unsigned long long>(ourBytes[i]), static_cast<unsigned long long>(theirBytes[i]));
            ++failures;
        }
    if (failures == 0)
        std::printf("%s: linmod and sigrok-cli agree on %zu values and %zu byte starts\n", name.c_str(), ours.size(),
                    ourBytes.size());
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    int failures = 0;
    // 52 samples a bit, 13.02 (250 kHz), 6.5 (125 kHz) and 3.26 (62.5 kHz).
    for (double rate : {1e6, 250e3, 125e3, 62.5e3}) {
        const testsignals::SignalTrace trace = MakeCapture(45, rate);
        const std::string vcd = work + "/lin.vcd";
        if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
            return 1;
        const std::string at = " at " + std::to_string(static_cast<int>(rate / 100)) + "00 Hz";
        for (int version : {2, 1}) {
            LinModule& m = LinModule::Instance();
            m.ConstructSettings();
            m.SetSetting(ChecksumIncludesId, version == 2 ? 1 : 0);
            testsignals::TraceRecord bus(trace);
            m.AttachBusRecord(&bus.Record());
            DecodeLin(m, bus.Record());
            std::vector<Row> ours, theirs;
            std::vector<uint64_t> ourBytes, theirBytes;

            const std::string decoder = "uart:rx=ch0:baudrate=19200,lin:version=" + std::to_string(version);
            std::vector<testsignals::PeerRow> lin, uart;
            std::string error;
            if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace, decoder, "lin", lin, &error) ||
                !testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace, decoder, "uart=rx-data", uart,
                                               &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            TheirRows(lin, uart, theirs, theirBytes);
            std::vector<uint64_t> syncs;
            for (const testsignals::PeerRow& r : lin)
                if (r.text == "Sync")
                    syncs.push_back(r.start);
            int dropped = 0, spaces = 0;
            OurRows(m.MainStore(), syncs, ours, ourBytes, dropped, spaces);
            std::printf("version %d%s: %d of the frames not reported by sigrok-cli, left out\n", version, at.c_str(),
                        dropped);
            failures += Compare("version " + std::to_string(version) + at, ours, theirs, ourBytes, theirBytes);
            // A space is a gap of more than a bit after a stop bit: sigrok's
            // byte starts more than eleven bits apart (two samples for the
            // rounding), less than a break and its frame start away.
            const double bit = rate / 19200;
            std::sort(theirBytes.begin(), theirBytes.end());
            int theirSpaces = 0;
            for (size_t i = 0; i + 1 < theirBytes.size(); ++i) {
                const double d = static_cast<double>(theirBytes[i + 1] - theirBytes[i]);
                theirSpaces += d > 11 * bit + 2 && d < 20 * bit ? 1 : 0;
            }
            if (spaces != theirSpaces) {
                std::fprintf(stderr, "version %d%s: linmod %d spaces, sigrok-cli's byte starts %d\n", version,
                             at.c_str(), spaces, theirSpaces);
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
