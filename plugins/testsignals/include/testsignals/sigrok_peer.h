// The comparison with sigrok-cli's protocol decoders: a generated capture
// written in a form sigrok-cli reads with our positions as its sample
// numbers, sigrok-cli run on it, and its annotation lines read back as rows.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testsignals/signal_trace.h"

namespace testsignals {

// The exit code of a peer check that could not run (CTest's skip code).
inline constexpr int kPeerSkipped = 77;

// One annotation line "start-end decoder: text".
struct PeerRow {
    uint64_t start = 0;
    uint64_t end = 0;
    std::string decoder;
    std::string text;
};

enum class PeerFormat {
    Vcd,    // a timescale of one sample period: sigrok's sample n is our position n
    Binary  // raw samples, one byte per sample (channels 0..7)
};

// Whether sigrok-cli can be started.
bool SigrokCliFound();
// The start of a peer-check program "NAME WORKDIR": the work folder from the
// command line, created. 0 to go on; else the exit code (2 for a wrong
// command line, kPeerSkipped without sigrok-cli).
int StartPeerCheck(int argc, char** argv, std::string& workDir);
// Writes the capture for sigrok-cli; false when it cannot be written (a VCD
// needs a sample period of a whole number of nanoseconds).
bool WritePeerCapture(const SignalTrace& trace, const std::string& path, PeerFormat format);
// Runs sigrok-cli on a capture written by WritePeerCapture with one decoder
// ("i2c:scl=ch1:sda=ch0:address_format=shifted") and an annotation filter
// ("i2c=start:stop"), sample numbers on; rows in output order. False (and
// the reason in error, "sigrok-cli ended with N", 128 + signal for a signal)
// when sigrok-cli cannot be run or fails; rows then hold what it wrote.
bool RunSigrokDecoder(const std::string& capturePath, PeerFormat format, const SignalTrace& trace,
                      const std::string& decoder, const std::string& annotations, std::vector<PeerRow>& rows,
                      std::string* error = nullptr);
// One row of a comparison: start sample and text in sigrok's terms.
using PeerCell = std::pair<uint64_t, std::string>;
// Compares a decoder's rows with sigrok-cli's; prints "<label>: <ours> and
// sigrok-cli agree on N rows" or the first rows that differ. True when equal.
bool ComparePeerRows(const std::string& label, const std::vector<PeerCell>& ours, const std::vector<PeerCell>& theirs);
// The rows of sigrok-cli's output; other lines are skipped.
std::vector<PeerRow> ParsePeerRows(const std::string& text);

// Compares our rows with the peer's: on a difference prints the counts and the
// first differing rows (show gives a row's text), else one line of agreement.
// True when both are equal and not empty.
template <class T>
bool ReportPeerComparison(const std::string& what, const std::vector<T>& ours, const std::vector<T>& theirs,
                          const std::function<std::string(const T&)>& show)
{
    if (ours == theirs && !ours.empty()) {
        std::printf("%s: we and sigrok-cli agree on %zu rows\n", what.c_str(), ours.size());
        return true;
    }
    std::fprintf(stderr, "%s: ours %zu rows, sigrok-cli %zu rows\n", what.c_str(), ours.size(), theirs.size());
    int shown = 0;
    for (size_t i = 0; (i < ours.size() || i < theirs.size()) && shown < 10; ++i) {
        if (i < ours.size() && i < theirs.size() && ours[i] == theirs[i])
            continue;
        std::fprintf(stderr, "  row %zu: ours %s / theirs %s\n", i, i < ours.size() ? show(ours[i]).c_str() : "-",
                     i < theirs.size() ? show(theirs[i]).c_str() : "-");
        ++shown;
    }
    return false;
}

} // namespace testsignals
