/*
 * Turns a capture's sampling settings and its decoded bus records into the text pieces of an
 * export file. The two sampling lines register the string table before they load from it, so
 * either can be called first. A record's label is put together from the bus's answers for one
 * position: the kind picks the layout, and the kinds that show a value send it through the radix
 * formatter. Nothing is kept between calls but the once flag of the registration.
 */
#include "export_text.h"

#include <cinttypes>
#include <cstdio>
#include <mutex>

#include "doc_bus.h"
#include "param_class.h"
#include "platform/string_table.h"
#include "time_text.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

// The demo, filter-and-double, rising and falling texts bring their own line feed and the line
// builders add another, so an empty line follows them in the file.
const plat::StringEntry kTextStrings[] = {
    {IDS_SAMPLING_MODE, "// Sampling mode:", nullptr, nullptr},
    {IDS_MODE_STANDARD, "Standard", nullptr, nullptr},
    {IDS_MODE_COMPRESSION, "Compression", nullptr, nullptr},
    {IDS_MODE_DOUBLE, "Double", nullptr, nullptr},
    {IDS_MODE_FILTER, "Signal Filter", nullptr, nullptr},
    {IDS_MODE_DEMO, "Demo\n", nullptr, nullptr},
    {IDS_MODE_FILTER_DOUBLE, "Signal Filter & Double\n", nullptr, nullptr},
    {IDS_INTERNAL_FREQUENCY, "// Internal sampling frequency", nullptr, nullptr},
    {IDS_EXTERNAL_FREQUENCY, "//External sampling frequency", nullptr, nullptr},
    {IDS_EXTERNAL_RISING, "(Rising)\n", nullptr, nullptr},
    {IDS_EXTERNAL_FALLING, "(Falling)\n", nullptr, nullptr},
};

std::string S(unsigned id)
{
    return plat::LoadString(id);
}

}  // namespace

void RegisterExportTextStrings()
{
    // When several threads get here at once, one registers the table and the others wait until it
    // is there.
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kTextStrings); });
}

std::string FormatSamplingModeLine(const CVelmoraDoc& doc)
{
    RegisterExportTextStrings();
    // Demo is the fallback: a mode outside 0 to 4 keeps it.
    unsigned id = IDS_MODE_DEMO;
    switch (doc.GetParam().GetSamplingMode()) {
    case 0: id = IDS_MODE_STANDARD; break;
    case 1: id = IDS_MODE_COMPRESSION; break;
    case 2: id = IDS_MODE_FILTER; break;
    case 3: id = IDS_MODE_DOUBLE; break;
    case 4: id = IDS_MODE_FILTER_DOUBLE; break;
    default: break;
    }
    return S(IDS_SAMPLING_MODE) + S(id) + "\n";
}

std::string FormatSamplingRateLine(const CVelmoraDoc& doc)
{
    RegisterExportTextStrings();
    const int clock = doc.GetParam().GetClockMode();
    // Clock modes 2 and 3 are the external clock on its rising and falling edge; other values take
    // the internal line below.
    if (clock == 2 || clock == 3) {
        std::string frequency;
        CTimeText::FrequencyToText(doc.GetParam().GetExternalClockFrequency(), frequency);
        return S(IDS_EXTERNAL_FREQUENCY) + " = " + frequency +
               S(clock == 2 ? IDS_EXTERNAL_RISING : IDS_EXTERNAL_FALLING) + "\n";
    }
    char hz[32];
    std::snprintf(hz, sizeof hz, "%d Hz", static_cast<int>(doc.GetSamplingFrequency()));
    return S(IDS_INTERNAL_FREQUENCY) + " = " + hz + "\n";
}

int GetRecordKindWidth(const IDocBus* bus, uint32_t pos)
{
    if (!bus)
        return 0;
    const int kind = bus->GetKindAtPos(pos);
    if (kind >= 5000)
        return 0;
    uint32_t colour = 0;
    std::string name;
    int width = 0;
    return bus->FindPacketItem(kind, colour, name, width) ? width : 0;
}

std::string FormatBusRecord(const IDocBus* bus, uint32_t pos)
{
    if (!bus)
        return "=";
    const int kind = bus->GetKindAtPos(pos);
    uint32_t colour = 0;
    std::string name;
    int width = 0;
    // A kind the bus does not describe ends with an empty name and width 0, whatever the failed
    // lookup left in them.
    if (!bus->FindPacketItem(kind, colour, name, width)) {
        name.clear();
        width = 0;
    }
    std::string text;
    const int index = bus->FindRecordAtPos(pos);
    if (index < 0 || !bus->GetRecordText(index, text))
        text.clear();
    std::string label;
    // The kind decides the layout: 5000 to 5298 name and text, 5300 to 5598 the text alone, 5600
    // to 5998 name, value and text, and the rest, 5299 and 5599 included, just the name.
    if (kind >= 5000 && kind <= 5298) {
        label = name + ":" + text;
    } else if (kind >= 5300 && kind <= 5598) {
        label = text;
    } else if (kind >= 5600 && kind <= 5998) {
        int base = 1;
        if (!bus->GetCodeRadix(static_cast<uint16_t>(kind), base))
            base = 1;
        // Must start empty, since the binary format appends and an unknown one writes nothing.
        // Radix 1, width 8 and value 60 give "name : 0X3C . text=".
        std::string value;
        FormatBusValue(value, base, static_cast<int64_t>(bus->GetValueAtPos(pos)), width);
        label = name + " : " + value + " . " + text;
    } else {
        label = name;
    }
    return label + "=";
}

bool FormatBusValue(std::string& out, int format, int64_t value, int width)
{
    char buf[40];
    switch (format) {
    case 1: {
        // Upper-case digits of the 64-bit pattern, zero-filled to the width's digits.
        const int digits = width / 4 + (width % 4 ? 1 : 0);
        // Digits are laid down backwards from the end of buf. Width 10 asks for 2 + 1 = 3 digits,
        // so 5 becomes 0X005; a value wider than its width is not cut, so -1 gives sixteen F. The
        // p > buf test ends the zero fill at 40 digits.
        char* const end = buf + sizeof buf;
        char* p = end;
        uint64_t u = static_cast<uint64_t>(value);
        do {
            *--p = "0123456789ABCDEF"[u & 15];
            u >>= 4;
        } while (u != 0);
        while (end - p < digits && p > buf)
            *--p = '0';
        out.assign("0X");
        out.append(p, static_cast<size_t>(end - p));
        return true;
    }
    case 2:
        std::snprintf(buf, sizeof buf, "%" PRId64, value);
        out = buf;
        return true;
    case 3:
        // Bit k of the value widened with its sign: bits past 63 are the sign bit.
        for (int i = 0; i < width; ++i) {
            // Width 4 reads bits 3, 2, 1, 0, so 5 appends 0101. The cap at 63 is needed because
            // shifting a 64-bit value by 64 or more is undefined.
            const int k = width - 1 - i;
            const int bit = static_cast<int>((static_cast<uint64_t>(value) >> (k > 63 ? 63 : k)) & 1u);
            out.push_back(bit ? '1' : '0');
        }
        return true;
    case 4:
        out = value >= 33 && value <= 127 ? std::string(1, static_cast<char>(value)) : std::string();
        return true;
    default:
        return true;
    }
}

void FormatBinary(std::string& out, uint32_t value, int n)
{
    out.assign(n > 0 ? static_cast<size_t>(n) : 0, '0');
    // The mask keeps the shift within 0 to 31, where it is defined; with n = 33 the first digit
    // therefore shows bit 0 again.
    for (int i = 0; i < n; ++i)
        out[static_cast<size_t>(i)] = ((value >> ((n - 1 - i) & 31)) & 1u) ? '1' : '0';
}

}  // namespace velmora
