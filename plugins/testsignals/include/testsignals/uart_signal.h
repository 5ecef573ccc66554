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
    // The sender's clock against baud; its phase is where the start edge fell
    // between the sample before it and its own sample (0: on the sample).
    SenderClock clock{};
    // A noisy line: every edge moved off the sender's clock by up to this
    // many bits either way, at random from jitterSeed (0: none).
    double edgeJitter = 0;
    unsigned jitterSeed = 0;
    // The sender's clock runs on from character to character, so a
    // character starts between samples as its bits do; by default each
    // character's clock starts on the sample its start edge shows at.
    bool freeRunning = false;
};

// What a decoder must find, in line order.
enum class UartFieldKind { Start, Data, ParityOk, ParityError, Stop };

struct UartField {
    UartFieldKind kind;
    uint32_t position;         // the sample at which the bit's level shows (Data: the first data bit's)
    uint64_t value;            // Data: the character; parity: the bit sent
};

// Builds a line as a transmitter sends it, character by character: bit k of
// a character that starts at sample s changes the line at time s + k bit
// times, which the capture shows at the first sample taken at or after it,
// s + ceil(k * sampleRate / baud). Field positions are those line changes.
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
    double SamplesPerBit() const { return m_line.clock.SamplesPerBit(m_line.sampleRate, m_line.baud); }
    const UartLine& Line() const { return m_line; }
    // Ends the line at `length` (at least the current position) and gives the trace.
    SignalTrace Finish(uint32_t length) const;
    // The fields of every well-formed part of the characters generated.
    const std::vector<UartField>& Fields() const { return m_fields; }
    // The data values of the characters generated, in order.
    const std::vector<uint64_t>& Values() const { return m_values; }

private:
    uint32_t Emit(uint64_t value, bool badParity, bool badStop);
    uint32_t Boundary(double start, double bits) const;
    // Boundary of an edge of the line: moved by its jitter.
    uint32_t EdgeAt(double start, double bits) const;
    void Drive(uint32_t position, bool logical);

    UartLine m_line;
    ChannelLine m_channel;
    uint32_t m_pos = 0;
    double m_clock = 0; // the sender's time at m_pos, in samples (free running)
    std::vector<UartField> m_fields;
    std::vector<uint64_t> m_values;
};

// The parity bit that makes the character's parity right (odd or even).
int UartParityBit(uint64_t value, int dataBits, int parity);

} // namespace testsignals
