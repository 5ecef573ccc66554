// The texts the export files take from a capture: the two sampling lines of
// the "//" header, and a decoded bus record's label, value width and value text.
#pragma once
#include <cstdint>
#include <string>

namespace velmora {

class CVelmoraDoc;
class IDocBus;

enum ExportTextStringId : unsigned {
    IDS_SAMPLING_MODE = 61600,       // "// Sampling mode:"
    IDS_MODE_STANDARD = 61601,
    IDS_MODE_COMPRESSION = 61602,
    IDS_MODE_DOUBLE = 61603,
    IDS_MODE_FILTER = 61604,
    IDS_MODE_DEMO = 61628,           // "Demo\n"
    IDS_MODE_FILTER_DOUBLE = 61629,  // "Signal Filter & Double\n"
    IDS_INTERNAL_FREQUENCY = 61606,  // "// Internal sampling frequency"
    IDS_EXTERNAL_FREQUENCY = 61607,  // "//External sampling frequency"
    IDS_EXTERNAL_RISING = 61677,     // "(Rising)\n"
    IDS_EXTERNAL_FALLING = 61678,    // "(Falling)\n"
};
void RegisterExportTextStrings();

// "// Sampling mode:" and the mode's name, then a line feed.
std::string FormatSamplingModeLine(const CVelmoraDoc& doc);
// The internal or external sampling frequency line, then a line feed.
std::string FormatSamplingRateLine(const CVelmoraDoc& doc);
// Bits of the value the record at pos carries: 0 without a bus, for kinds from 5000 up and
// for kinds the bus does not describe.
int GetRecordKindWidth(const IDocBus* bus, uint32_t pos);
// The label of the record at pos, always ending in "=".
std::string FormatBusRecord(const IDocBus* bus, uint32_t pos);
// The value in format 1 hexadecimal ("0X", zero-filled to the width's digits), 2 decimal,
// 3 binary (width digits appended to out; bits past 63 repeat the sign bit), 4 the character
// of 33..127; another format leaves out alone. Always true.
bool FormatBusValue(std::string& out, int format, int64_t value, int width);
// n digits of a 32-bit value, most significant first; digit i is bit (n - 1 - i) mod 32.
void FormatBinary(std::string& out, uint32_t value, int n);

}  // namespace velmora
