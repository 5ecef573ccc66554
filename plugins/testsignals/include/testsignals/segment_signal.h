// Seven-segment display generator: display states in, the drive lines and the
// records a correct decoder reports out. A static display shows one pattern
// until the next change; a multiplexed one selects one digit at a time
// through its COM lines, with blanking between the selections, and can be
// given unstable windows (a segment or another COM line changing inside a
// selection, two or three COM lines active at once).
//
// Channels: segments A to G on 0..6; with a DP line or COM lines, DP on 7 and
// COM k on 8 + k (a static display with a DP line gets one COM0 line on 8
// that is never active, as on a bus of nine channels).
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "testsignals/signal_trace.h"

namespace testsignals {

// The lit segments of characters 0-9, A, b, C, d, E, F (A = bit 6 .. G = bit 0).
inline constexpr uint8_t kSegmentCharacterCodes[16] = {0x7E, 0x30, 0x6D, 0x79, 0x33, 0x5B, 0x5F, 0x70,
                                                       0x7F, 0x7B, 0x77, 0x1F, 0x4E, 0x3D, 0x4F, 0x47};
// "0" .. "9", "A", "b", "C", "d", "E", "F"; empty outside 0..15.
std::string SegmentCharacterName(int character);

struct SegmentLine {
    double sampleRate = 1e6;
    int commonLevel = 0; // 0: a COM line selects while low, a segment lights while high; 1: the opposite
    bool dpLine = false;
    int comLines = 0;    // 0: a static display
};

// One expected record: position, kind, data and the digit's text.
struct SegmentRecord {
    uint32_t pos;
    int16_t kind;
    int64_t data;
    std::string text;
    bool operator==(const SegmentRecord& o) const = default;
};
std::ostream& operator<<(std::ostream& os, const SegmentRecord& r);

class SegmentSignal {
public:
    enum class Fault {
        None,
        Segment,   // segment A pulses inside the window: 3000
        Com,       // another COM line pulses inside the window: 3001
        Both,      // both: 3002
        TwoComs,   // another COM line active over the same window: 3001
        ThreeComs, // two others: 3002
    };

    explicit SegmentSignal(const SegmentLine& line);

    int ChannelCount() const { return static_cast<int>(m_lines.size()); }
    int DpChannel() const { return 7; }
    int ComChannel(int k) const { return 8 + k; }

    // Static display: from `at` on it shows the segments of code lit, and the
    // point; a change of the lines expects one record at `at` (a digit for a
    // character's code, else the error kind with the line pattern reversed).
    void ShowCode(uint32_t at, uint8_t code, bool point = false);
    void Show(uint32_t at, int character, bool point = false) { ShowCode(at, kSegmentCharacterCodes[character], point); }

    // Multiplexed display: the segments take the pattern one sample before
    // `at` and COM line com is active from `at` for `length` samples. Expects
    // the digit "Ck:..." at `at` (or the fault's error kind there) and an
    // idle record at the window's end. Windows come in time order with at
    // least two samples of blanking between them.
    void DigitCode(uint32_t at, uint32_t length, int com, uint8_t code, bool point = false, Fault fault = Fault::None);
    void Digit(uint32_t at, uint32_t length, int com, int character, bool point = false, Fault fault = Fault::None)
    {
        DigitCode(at, length, com, kSegmentCharacterCodes[character], point, fault);
    }

    // The records a decode over the whole capture of `length` samples gives,
    // the pass-start record first.
    std::vector<SegmentRecord> Expected(uint32_t length) const;
    SignalTrace Finish(uint32_t length) const;

private:
    // The levels of the segment lines (A = bit 6) for a lit code.
    uint32_t LinePattern(uint8_t code) const;
    void SetSegments(uint32_t at, uint8_t code, bool point);
    void SetCom(uint32_t at, int k, bool active);
    SegmentRecord DigitRecord(uint32_t at, uint8_t code, bool point, int com) const;

    SegmentLine m_line;
    std::vector<ChannelLine> m_lines;
    std::vector<SegmentRecord> m_expected; // after the pass-start record
    uint8_t m_code = 0;
    bool m_point = false;
};

} // namespace testsignals
