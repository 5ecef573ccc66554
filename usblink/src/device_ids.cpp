// The ids of the devices the library serves, from the environment or the user's config folder.
#include "usb_backend.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace usblink {
namespace {

// Turns configured text into the vendor and product id pairs that device discovery matches
// against. ConfiguredDeviceIds picks one source, the environment variable or the file, and hands
// its whole text to ParseDeviceIdList, which cuts it into entries and has ParseHex16 read the two
// halves of each. Nothing is cached, so a new call reads the source again. Malformed or absent
// input shortens the list instead of raising an error.
bool ParseHex16(std::string_view text, uint16_t& out)
{
    if (text.empty() || text.size() > 4)
        return false;
    unsigned v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * 16 + static_cast<unsigned>(d);
    }
    out = static_cast<uint16_t>(v);
    return true;
}

} // namespace

std::vector<DeviceId> ParseDeviceIdList(std::string_view text)
{
    std::vector<DeviceId> ids;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '#') { // a comment runs to the end of its line
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        auto separator = [](char c) { return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        if (separator(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !separator(text[end]) && text[end] != '#')
            ++end;
        const std::string_view entry = text.substr(i, end - i);
        const size_t colon = entry.find(':');
        uint16_t vendor = 0, product = 0;
        // Both halves need one to four hex digits: "4b8:12" is kept as 0x04B8, 0x0012, while
        // "04b8", "04b8:" and "0x4b8:12" are dropped without a message.
        if (colon != std::string_view::npos && ParseHex16(entry.substr(0, colon), vendor) &&
            ParseHex16(entry.substr(colon + 1), product))
            ids.emplace_back(vendor, product);
        i = end;
    }
    return ids;
}

std::vector<DeviceId> ConfiguredDeviceIds()
{
    // A variable that is set wins even when it is empty: the list is then empty and the file is
    // not consulted.
    if (const char* env = std::getenv("USBLINK_DEVICE_IDS"))
        return ParseDeviceIdList(env);
    std::string folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        folder = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.config";
    else
        return {};
    std::ifstream file(folder + "/usblink/devices");
    if (!file)
        return {};
    std::ostringstream text;
    text << file.rdbuf();
    return ParseDeviceIdList(text.str());
}

} // namespace usblink
