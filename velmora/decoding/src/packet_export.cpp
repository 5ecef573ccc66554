/*
 * Turns the export dialog's choices into radix codes, a file name and type, and a packet range,
 * and keeps the installed makers of dialog and thread. The conversions hold no state; the makers
 * sit in one function static that the setter replaces and the getter hands out by reference.
 */
#include "packet_export.h"

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace velmora {

namespace {

// Indexed by data format. RadixToExportFormat is the inverse, for example format 3 to radix 5 and
// back, so the two change together.
constexpr int kFormatRadix[6] = {0, 3, 2, 5, 1, 4};

PacketExportFactory& Factory()
{
    static PacketExportFactory factory;
    return factory;
}

// The text's integer value (leading digits; no digits read as 0), kept within int.
int IntegerOf(const std::string& text)
{
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    // strtoll saturates on overflow, so a digit string of any length still ends at one of these
    // limits.
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(v);
}

// tail must be three characters long; the size test keeps the subtraction from wrapping on shorter
// text.
bool EndsWith(const std::string& text, const char* tail)
{
    return text.size() >= 3 && text.compare(text.size() - 3, 3, tail) == 0;
}

}  // namespace

int ExportFormatToRadix(int format)
{
    return format >= 1 && format <= 5 ? kFormatRadix[format] : 0;
}

int RadixToExportFormat(int radix)
{
    switch (radix) {
    case 2: return 2;
    case 3: return 1;
    case 4: return 5;
    case 5: return 3;
    default: return 4;  // hexadecimal, Gray code and complement
    }
}

std::string ExportPathWithExtension(const std::string& path, bool textFilter, int& fileType)
{
    fileType = textFilter ? 1 : 2;
    const char* tail = textFilter ? "txt" : "csv";
    return EndsWith(path, tail) ? path : path + "." + tail;
}

void ExportPacketRange(int fromChoice, const std::string& fromText, int toChoice, const std::string& toText,
                       int rowCount, int& first, int& last)
{
    if (fromChoice != 0)
        first = IntegerOf(fromText);
    else
        first = rowCount > 0 ? 1 : 0;
    if (toChoice == 1)
        last = rowCount;
    else
        last = rowCount > 0 ? IntegerOf(toText) : 0;
    // A range given backwards is turned round: "9" to "4" becomes 4 to 9.
    if (last < first)
        std::swap(first, last);
}

bool ExportFileExists(const std::string& path)
{
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

PacketExportFactory SetPacketExportFactory(PacketExportFactory factory)
{
    PacketExportFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

const PacketExportFactory& GetPacketExportFactory()
{
    return Factory();
}

}  // namespace velmora
