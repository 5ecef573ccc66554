// Writes a generated UART capture as VCD and the bytes uartmod decodes from
// it (one hex byte a line), for the comparison with sigrok-cli.
#include <cstdio>
#include <fstream>

#include "uart_peer_capture.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CAPTURE.vcd BYTES.txt\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> sent;
    const testsignals::SignalTrace trace = uart_peer::MakeCapture(2000000, 7, sent);
    if (!testsignals::WriteVcd(trace, argv[1]))
        return 1;
    const std::vector<uint8_t> ours = uart_peer::DecodeWithUartmod(trace, UARTMOD_DIR);
    if (ours != sent) {
        std::fprintf(stderr, "uartmod decoded %zu bytes, %zu were sent\n", ours.size(), sent.size());
        return 1;
    }
    std::ofstream out(argv[2]);
    for (uint8_t b : ours) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", b);
        out << hex << "\n";
    }
    return out ? 0 : 1;
}
