// uartmod against sigrok's uart decoder on the same generated capture: every
// data byte and its start sample. Our Data record lies at the truncated time
// of the first data bit, sigrok's at the first sample at or after it, so the
// two starts may differ by one sample. At 10 MHz and at 400 kHz (3.47 samples
// a bit), uartmod at the set rate and at the rate it measures from the line.
// Exit 77 (skipped) without sigrok-cli.
// Usage: uartmod_peer_tool WORKDIR
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testsignals/sigrok_peer.h"
#include "uart_peer_capture.h"

namespace {

// One comparison on a capture at sampleRate; the number of failures (1 when it could not run).
int Compare(const std::string& work, const std::string& label, uint32_t length, double sampleRate,
            bool automaticRate)
{
    const std::string vcd = work + "/uart.vcd";
    std::vector<uint8_t> sent;
    const testsignals::SignalTrace trace = uart_peer::MakeCapture(length, 7, sent, sampleRate);
    if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
        return 1;
    uart_peer::UartmodBus bus(trace, UARTMOD_DIR, automaticRate);
    const auto ours = bus.DecodeFields();
    if (ours.size() != sent.size()) {
        std::fprintf(stderr, "%s: uartmod decoded %zu bytes, %zu were sent\n", label.c_str(), ours.size(), sent.size());
        return 1;
    }
    std::vector<testsignals::PeerRow> rows;
    std::string error;
    if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace,
                                       "uart:rx=ch0:baudrate=" + std::to_string(static_cast<int>(uart_peer::kBaud)),
                                       "uart=rx-data", rows, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int failures = 0;
    if (rows.size() != ours.size()) {
        std::fprintf(stderr, "%s: uartmod %zu bytes, sigrok-cli %zu bytes\n", label.c_str(), ours.size(), rows.size());
        ++failures;
    }
    for (size_t i = 0; i < ours.size() && i < rows.size() && failures < 10; ++i) {
        const unsigned long theirs = std::strtoul(rows[i].text.c_str(), nullptr, 16);
        const long long gap = static_cast<long long>(rows[i].start) - ours[i].first;
        if (theirs != ours[i].second || gap < 0 || gap > 1) {
            std::fprintf(stderr, "%s, byte %zu: ours %02X at %u, sigrok-cli %s at %llu\n", label.c_str(), i, ours[i].second,
                         ours[i].first, rows[i].text.c_str(), static_cast<unsigned long long>(rows[i].start));
            ++failures;
        }
    }
    if (failures == 0)
        std::printf("%s: uartmod and sigrok-cli agree on %zu bytes and their starts\n", label.c_str(), ours.size());
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    // 86.8 samples a bit, and 3.47 (400 kHz).
    int failures = 0;
    for (const bool automatic : {false, true}) {
        const std::string rate = automatic ? ", automatic rate" : "";
        failures += Compare(work, "10 MHz" + rate, 2000000, uart_peer::kSampleRate, automatic);
        failures += Compare(work, "400 kHz" + rate, 80000, 400e3, automatic);
    }
    return failures ? 1 : 0;
}
