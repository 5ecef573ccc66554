// A generated UART capture and uartmod's reading of it, shared by the peer
// comparison and the decode benchmark.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testsignals/signal_trace.h"

class CBusDataItem;
class CBusModuleManager;
class FakeBusDocument;

namespace uart_peer {

inline constexpr double kSampleRate = 10e6;
inline constexpr double kBaud = 115200;

// 8N1 characters at 115200 baud on channel 0 of a capture of length samples at
// 10 MHz (or the rate given), with idle gaps of 0 to 3 bit times; the bytes
// sent go to sent.
testsignals::SignalTrace MakeCapture(uint32_t length, uint64_t seed, std::vector<uint8_t>& sent,
                                     double sampleRate = kSampleRate);
// A bus item over channel 0 of a capture, bound to uartmod at 115200 baud
// (or at the rate it measures, with automaticRate).
class UartmodBus {
public:
    UartmodBus(const testsignals::SignalTrace& trace, const std::string& pluginDir, bool automaticRate = false);
    ~UartmodBus();
    // False when uartmod could not be bound.
    bool IsBound() const { return m_bound; }
    // One decode pass; the data bytes it found.
    std::vector<uint8_t> Decode();
    // One decode pass; the data records (position, byte).
    std::vector<std::pair<uint32_t, uint8_t>> DecodeFields();

private:
    std::unique_ptr<CBusModuleManager> m_manager;
    std::unique_ptr<FakeBusDocument> m_doc;
    std::unique_ptr<CBusDataItem> m_bus;
    bool m_bound = false;
};

// The data bytes that uartmod (from pluginDir) decodes on channel 0 through a bus item.
std::vector<uint8_t> DecodeWithUartmod(const testsignals::SignalTrace& trace, const std::string& pluginDir);
// The bytes of sigrok-cli's "-A uart=rx-data" lines ("uart-1: 4F"); other lines are skipped.
std::vector<uint8_t> ParseSigrokBytes(const std::string& text);
// The sigrok-cli command line that decodes channel "ch0" of a VCD file.
std::string SigrokCommand(const std::string& vcdPath);

} // namespace uart_peer
