// UART line generator: characters in, one transition list and the fields a
// decoder must report (with their sample positions) out.
#pragma once
#include <cstdint>
#include <vector>

#include "testsignals/signal_trace.h"

namespace testsignals {

// Line settings of the generated characters.
struct UartLine {
    double sampleRate = 1e6;   // Hz
    double baud = 9600;        // bit/s
    int dataBits = 8;
    int parity = 0;            // 0 none, 1 odd, 2 even
    double stopBits = 1;       // 1, 1.5 or 2
    bool lsbFirst = true;
    bool inverted = false;     // the line idles low
};

// What a decoder must find, in line order.
enum class UartFieldKind { Start, Data, ParityOk, ParityError, Stop };

struct UartField {
    UartFieldKind kind;
    uint32_t position;         // first sample of the bit (Data: of the first data bit)
    uint64_t value;            // Data: the character; parity: the bit sent
};

// Builds a line character by character. Bit k of a character that starts at
// sample s begins at s + floor(k * sampleRate / baud): the sample in which the
// ideal bit boundary falls.
class UartSignal {
public:
    explicit UartSignal(const UartLine& line);
    // Idle line for the given number of samples.
    void Idle(uint32_t samples);
    // One character; returns the sample of its start edge.
    uint32_t Character(uint64_t value);
    // A character whose parity bit is the wrong one.
    uint32_t CharacterBadParity(uint64_t value);
    // A character whose stop bit is held at the start level.
    uint32_t CharacterBadStop(uint64_t value);
    // A short pulse to the start level lasting `samples`.
    void Glitch(uint32_t samples);
    // Current sample (end of what was generated).
    uint32_t Position() const { return m_pos; }
    // Samples per bit.
    double SamplesPerBit() const { return m_line.sampleRate / m_line.baud; }
    // Ends the line at `length` (at least the current position) and gives the trace.
    SignalTrace Finish(uint32_t length) const;
    // The fields of every well-formed part of the characters generated.
    const std::vector<UartField>& Fields() const { return m_fields; }
    // The data values of the characters generated, in order.
    const std::vector<uint64_t>& Values() const { return m_values; }

private:
    uint32_t Emit(uint64_t value, bool badParity, bool badStop);
    uint32_t Boundary(uint32_t start, double bits) const;
    void Drive(uint32_t position, bool logical);

    UartLine m_line;
    ChannelLine m_channel;
    uint32_t m_pos = 0;
    std::vector<UartField> m_fields;
    std::vector<uint64_t> m_values;
};

// The parity bit that makes the character's parity right (odd or even).
int UartParityBit(uint64_t value, int dataBits, int parity);

} // namespace testsignals
