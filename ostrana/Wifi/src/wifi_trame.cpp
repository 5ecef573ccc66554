/*
 * Turns a block of bytes into a text frame of hex lines and back. ConstruireTrameMatchPort cuts
 * the data into lines of count, address, type, data and checksum, then adds the end record;
 * ExtraireDataTrameMatchPort checks those same fields and joins the data again. The checksum makes
 * the bytes of a line add up to zero modulo 256, which is how the reader tests it. TailleTrame
 * gives the length of the text beforehand, so that the caller can provide the buffer.
 */
#include "ostrana/wifi_trame.h"

#include <cstring>

namespace ostrana {

std::uint8_t ChecksumRecord(const std::uint8_t* bytes, std::uint32_t length)
{
    std::uint8_t sum = 0;
    for (std::uint32_t i = 0; i < length; ++i)
        sum = std::uint8_t(sum + bytes[i]);
    // Bytes 20 00 20 10 add up to 0x50 and give 0xB0; a sum of 0 gives 0, as the cast drops the
    // ninth bit.
    return std::uint8_t(0x100 - sum);
}

char* itoa(int value, char* text, unsigned radix)
{
    if (radix < 2 || radix > 36) {
        text[0] = '\0';
        return text;
    }
    char digits[33];
    int n = 0;
    // Work on the magnitude as unsigned so the most negative int has one too.
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    // Testing at the bottom makes zero come out as "0". The digits arrive lowest first and are
    // reversed below.
    do {
        const unsigned r = magnitude % radix;
        digits[n++] = char(r > 9 ? 'A' + (r - 10) : '0' + r);
        magnitude /= radix;
    } while (magnitude != 0);
    int at = 0;
    if (value < 0)
        text[at++] = '-';
    while (n > 0)
        text[at++] = digits[--n];
    text[at] = '\0';
    return text;
}

int hextoi(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Any other character counts as 0, so a caller that must refuse bad digits has to test them
    // first, as EcrireMacRecord3 does.
    return 0;
}

std::size_t TailleTrame(std::uint32_t length)
{
    const std::size_t lines = (std::size_t(length) + kTrameOctetsParLigne - 1) / kTrameOctetsParLigne;
    // A line costs 13 characters besides its data: the colon, five bytes as two digits each, and
    // CR LF. The terminating zero written by ConstruireTrameMatchPort is not counted, so the
    // buffer needs one more.
    return lines * (1 + 2 * 5 + 2) + 2 * std::size_t(length) + std::strlen(kFinTrame);
}

int ConstruireTrameMatchPort(const std::uint8_t* data, std::uint32_t length, std::uint8_t type, char* out)
{
    std::uint32_t address = 0;
    int written = 0;
    std::uint32_t remaining = length;
    while (remaining != 0) {
        const std::uint32_t n = remaining < std::uint32_t(kTrameOctetsParLigne) ? remaining : kTrameOctetsParLigne;
        std::uint8_t record[5 + kTrameOctetsParLigne];
        record[0] = std::uint8_t(n);
        record[1] = std::uint8_t(address >> 8);
        record[2] = std::uint8_t(address);
        record[3] = type;
        std::memcpy(record + 4, data + address, n);
        record[4 + n] = ChecksumRecord(record, 4 + n);
        out[written++] = ':';
        for (std::uint32_t i = 0; i < 5 + n; ++i) {
            char digits[4];
            itoa(record[i], digits, 16);
            // itoa gives no leading zero, but the format needs two digits a byte: 0x0A comes back
            // as "A" and is written "0A".
            if (digits[1] == '\0') {
                out[written++] = '0';
                out[written++] = digits[0];
            } else {
                out[written++] = digits[0];
                out[written++] = digits[1];
            }
        }
        out[written++] = '\r';
        out[written++] = '\n';
        remaining -= n;
        address = (address + n) & 0xFFFF;
    }
    const std::size_t end = std::strlen(kFinTrame);
    std::memcpy(out + written, kFinTrame, end);
    written += int(end);
    out[written] = '\0';
    return written;
}

int ExtraireDataTrameMatchPort(const char* text, std::size_t textSize, std::uint8_t* out, std::size_t capacity,
                               std::uint8_t* type)
{
    std::size_t total = 0;
    std::size_t at = 0;
    auto ended = [&](std::size_t i) { return i >= textSize || text[i] == '\0'; };
    while (true) {
        while (!ended(at) && text[at] != ':')
            ++at;
        if (ended(at))
            return kTrameMauvaiseLigne;  // no end record
        ++at;
        std::uint8_t line[5 + kTrameOctetsParLigne];
        std::size_t n = 0;
        std::uint8_t sum = 0;
        while (true) {
            if (ended(at))
                return kTrameMauvaiseLigne;  // cut in the middle of a line
            if (text[at] == '\r' || text[at] == '\n')
                break;
            if (ended(at + 1) || n == sizeof line)
                return kTrameMauvaiseLigne;  // half a byte, or more than 32 data bytes
            const std::uint8_t b = std::uint8_t(hextoi(text[at]) * 16 + hextoi(text[at + 1]));
            line[n++] = b;
            sum = std::uint8_t(sum + b);
            at += 2;
        }
        if (n == 0 || sum != 0)
            return kTrameMauvaiseLigne;
        const std::size_t count = line[0];
        // A count of zero marks the end record, whatever its type byte. It must still have a right
        // checksum and a line end behind it.
        if (count == 0)
            return int(total);
        if (count > std::size_t(kTrameOctetsParLigne) || n != count + 5)
            return kTrameMauvaiseLigne;
        const std::size_t address = std::size_t(line[1]) << 8 | line[2];
        // Lines must follow each other from address 0 without gap, so a lost, repeated or swapped
        // line is refused here. Lines accepted earlier are already in out when an error is
        // returned.
        if (address != total || total + count > capacity)
            return kTrameMauvaiseAdresse;
        if (type)
            *type = line[3];
        std::memcpy(out + total, line + 4, count);
        total += count;
    }
}

} // namespace ostrana
