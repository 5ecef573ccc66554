// KNX TP-UART line generator: the two 8E1 lines between a host and its
// TP-UART on one time base. Tx carries what the TP-UART sends (telegrams at
// the bus's pace, echoes, confirmations, reset pulses), Rx what the host sends
// (requests, telegrams as back-to-back service/telegram byte pairs).
#pragma once
#include <cstdint>
#include <vector>

#include "testsignals/uart_signal.h"

namespace testsignals {

// One generated character: its start edge, the line and the byte.
struct KnxSent {
    bool tx;
    uint32_t start;
    uint8_t value;
};

class KnxSignal {
public:
    // bitRate 9600 or 19200, 8E1 on both lines, both sent on `clock`.
    KnxSignal(double sampleRate, double bitRate, const SenderClock& clock = {});

    double Bit() const { return m_tx.SamplesPerBit(); }
    // The later end of the two lines.
    uint32_t Now() const;
    // Both lines idle from Now() for `bits` bit times.
    void IdleBits(double bits);
    // One line idle for `bits` bit times from its own end.
    void TxIdle(double bits);
    void RxIdle(double bits);
    // One character on a line, starting at its own end; `gapBits` of idle after
    // the stop bit. Fault: 0 none, 1 wrong parity, 2 stop bit low.
    uint32_t Tx(uint8_t value, double gapBits = 0, int fault = 0);
    uint32_t Rx(uint8_t value, double gapBits = 0, int fault = 0);
    // A low pulse of `bits` bit times on a line (then the line goes high).
    uint32_t TxPulse(double bits);
    uint32_t RxPulse(double bits);
    // A telegram on Tx at the bus's pace: `paceBits` from one stop bit's start
    // to the next character's start; the starts of its bytes.
    std::vector<uint32_t> TxTelegram(const std::vector<uint8_t>& bytes, double paceBits = 15);
    // The host's telegram on Rx: U_L_DataStart, then for each byte but the last
    // a service byte (U_L_DataContinue with its index, U_L_DataEnd before the
    // last byte) and the byte, back to back; the starts of the telegram bytes.
    std::vector<uint32_t> HostTelegram(const std::vector<uint8_t>& bytes);

    const std::vector<KnxSent>& Sent() const { return m_sent; }
    // Both lines ended `idleBits` after Now(): channel 0 Tx, channel 1 Rx.
    SignalTrace Finish(double idleBits = 60) const;

private:
    uint32_t Emit(UartSignal& line, bool tx, uint8_t value, double gapBits, int fault);
    uint32_t Pulse(UartSignal& line, double bits);
    void Bring(UartSignal& line, uint32_t to);

    UartSignal m_tx, m_rx;
    std::vector<KnxSent> m_sent;
};

// A KNX telegram's checksum: the bytes' XOR, inverted.
uint8_t KnxChecksum(const std::vector<uint8_t>& bytes);
// A standard telegram (control field, source, destination, NCPI|length, TPCI,
// data) with its checksum last.
std::vector<uint8_t> KnxStandardTelegram(uint8_t control, uint16_t source, uint16_t destination, uint8_t tpci,
                                         const std::vector<uint8_t>& data, uint8_t ncpi = 0xE0);
// An extended telegram (control below 0x40, extended control, source,
// destination, length, TPCI, data) with its checksum last.
std::vector<uint8_t> KnxExtendedTelegram(uint8_t control, uint8_t extControl, uint16_t source,
                                         uint16_t destination, uint8_t tpci, const std::vector<uint8_t>& data);

} // namespace testsignals
