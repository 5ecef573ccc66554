/*
 * Simulates the two UART lines between a KNX transceiver and its host and builds the telegrams
 * they carry. Tx and Rx each have their own position, so characters may overlap in time; IdleBits
 * brings both to a common point, while TxIdle and RxIdle move one. Characters pass through Emit,
 * which logs them in m_sent in call order, not in time order. Finish joins both lines into one
 * trace.
 */
#include "testsignals/knx_signal.h"

#include <algorithm>
#include <cmath>

namespace testsignals {

namespace {
// Sets rate, parity and clock; data bits and stop bits keep the UartLine defaults, so changing
// those defaults changes these lines too.
UartLine Line8E1(double sampleRate, double bitRate, const SenderClock& clock)
{
    UartLine l;
    l.sampleRate = sampleRate;
    l.baud = bitRate;
    l.parity = 2;
    l.clock = clock;
    return l;
}
// Rounding up means a gap is never shorter than asked: 1.5 bits of 10.4 samples give 16.
uint32_t Samples(double bits, double bit) { return static_cast<uint32_t>(std::ceil(bits * bit)); }
} // namespace

KnxSignal::KnxSignal(double sampleRate, double bitRate, const SenderClock& clock)
    : m_tx(Line8E1(sampleRate, bitRate, clock)), m_rx(Line8E1(sampleRate, bitRate, clock))
{
}

uint32_t KnxSignal::Now() const { return std::max(m_tx.Position(), m_rx.Position()); }

// Moves a line forward only. One that is already at or past the target stays where it is.
void KnxSignal::Bring(UartSignal& line, uint32_t to)
{
    if (line.Position() < to)
        line.Idle(to - line.Position());
}

void KnxSignal::IdleBits(double bits)
{
    // The target is counted from the later line, so the one that lags idles longer and both end
    // level.
    const uint32_t to = Now() + Samples(bits, Bit());
    Bring(m_tx, to);
    Bring(m_rx, to);
}

void KnxSignal::TxIdle(double bits) { m_tx.Idle(Samples(bits, Bit())); }
void KnxSignal::RxIdle(double bits) { m_rx.Idle(Samples(bits, Bit())); }

// Fault 1 spoils the parity and 2 the stop bit; other values send a good character. The intended
// value is logged in m_sent in all cases.
uint32_t KnxSignal::Emit(UartSignal& line, bool tx, uint8_t value, double gapBits, int fault)
{
    const uint32_t start = fault == 1   ? line.CharacterBadParity(value)
                           : fault == 2 ? line.CharacterBadStop(value)
                                        : line.Character(value);
    m_sent.push_back({tx, start, value});
    if (gapBits > 0)
        line.Idle(Samples(gapBits, Bit()));
    return start;
}

uint32_t KnxSignal::Tx(uint8_t value, double gapBits, int fault) { return Emit(m_tx, true, value, gapBits, fault); }
uint32_t KnxSignal::Rx(uint8_t value, double gapBits, int fault) { return Emit(m_rx, false, value, gapBits, fault); }

// Pulses are not entered in m_sent, since they carry no byte.
uint32_t KnxSignal::Pulse(UartSignal& line, double bits)
{
    const uint32_t start = line.Position();
    line.Glitch(Samples(bits, Bit()));
    return start;
}

uint32_t KnxSignal::TxPulse(double bits) { return Pulse(m_tx, bits); }
uint32_t KnxSignal::RxPulse(double bits) { return Pulse(m_rx, bits); }

std::vector<uint32_t> KnxSignal::TxTelegram(const std::vector<uint8_t>& bytes, double paceBits)
{
    std::vector<uint32_t> starts;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint32_t s = Tx(bytes[i]);
        starts.push_back(s);
        // The next start `paceBits` after this stop bit's start.
        if (i + 1 < bytes.size())
            Bring(m_tx, s + Samples(10 + paceBits, Bit()));
    }
    return starts;
}

// Puts a service byte carrying the index before each telegram byte. Three bytes go out as 0x80 b0
// 0x81 b1 0x42 b2, and a single byte gets 0x40. The returned starts are those of the telegram
// bytes, not of the service bytes.
std::vector<uint32_t> KnxSignal::HostTelegram(const std::vector<uint8_t>& bytes)
{
    std::vector<uint32_t> starts;
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t service = 0x80;
        if (i + 1 == bytes.size())
            service = static_cast<uint8_t>(0x40 | std::min<size_t>(i, 0x3F));
        else if (i > 0)
            service = static_cast<uint8_t>(0x80 + std::min<size_t>(i, 0x3E));
        // The last byte (the checksum) follows U_L_DataEnd and nothing follows it.
        Rx(service);
        starts.push_back(Rx(bytes[i]));
    }
    return starts;
}

SignalTrace KnxSignal::Finish(double idleBits) const
{
    // Both lines are asked for the same length, measured from the later one, so the channels end
    // together.
    const uint32_t length = Now() + Samples(idleBits, Bit());
    SignalTrace tx = m_tx.Finish(length);
    SignalTrace rx = m_rx.Finish(length);
    tx.length = std::max(tx.length, rx.length);
    tx.channels.push_back(rx.channels.front());
    return tx;
}

// Inverted XOR of the bytes: 0xBC and 0x11 give 0xAD, inverted 0x52. An empty list gives 0xFF.
uint8_t KnxChecksum(const std::vector<uint8_t>& bytes)
{
    uint8_t x = 0;
    for (uint8_t b : bytes)
        x ^= b;
    return static_cast<uint8_t>(~x);
}

std::vector<uint8_t> KnxStandardTelegram(uint8_t control, uint16_t source, uint16_t destination, uint8_t tpci,
                                         const std::vector<uint8_t>& data, uint8_t ncpi)
{
    std::vector<uint8_t> t = {control,
                              static_cast<uint8_t>(source >> 8),
                              static_cast<uint8_t>(source),
                              static_cast<uint8_t>(destination >> 8),
                              static_cast<uint8_t>(destination),
                              static_cast<uint8_t>((ncpi & 0xF0) | (data.size() & 0x0F)),
                              tpci};
    t.insert(t.end(), data.begin(), data.end());
    // Must come last, as the checksum covers all bytes placed before it.
    t.push_back(KnxChecksum(t));
    return t;
}

std::vector<uint8_t> KnxExtendedTelegram(uint8_t control, uint8_t extControl, uint16_t source,
                                         uint16_t destination, uint8_t tpci, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> t = {control,
                              extControl,
                              static_cast<uint8_t>(source >> 8),
                              static_cast<uint8_t>(source),
                              static_cast<uint8_t>(destination >> 8),
                              static_cast<uint8_t>(destination),
                              static_cast<uint8_t>(data.size()),
                              tpci};
    t.insert(t.end(), data.begin(), data.end());
    t.push_back(KnxChecksum(t));
    return t;
}

} // namespace testsignals
