// The comparison with sigrok-cli's protocol decoders: a generated capture
// written in a form sigrok-cli reads with our positions as its sample
// numbers, sigrok-cli run on it, and its annotation lines read back as rows.
#pragma once
#include <cstdint>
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

} // namespace testsignals
