/*
 * Converts instrument replies to numbers and values to command text. Parsing is forgiving: a
 * garbled number reads as 0 and a missing field or block header as empty or 0, with no error
 * reported, so a caller that must tell 0 from garbage has to look at the text itself. No state is
 * kept between calls.
 */
#include "scpi_text.h"

#include "dso_settings.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "platform/c_number.h"

namespace dso {

namespace {
bool Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
} // namespace

double LeadingNumber(const std::string& text)
{
    // Only the decimal form: no "inf", "nan" or hexadecimal numbers from a garbled reply.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Digits on both sides of the point count together, so "5." and ".5" are numbers while "." or
    // "-" alone gives 0.
    size_t digits = 0;
    while (i < text.size() && Digit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && Digit(text[i]))
            ++i, ++digits;
    }
    if (!digits)
        return 0.0;
    // An exponent is taken only when a digit follows it: "2e-3V" yields 0.002, while "2end" stops
    // before the e and yields 2.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && Digit(text[j])) {
            while (j < text.size() && Digit(text[j]))
                ++j;
            i = j;
        }
    }
    const double v = plat::StrtodC(text.substr(start, i - start).c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

int Millivolts(double volts)
{
    const double mv = std::trunc(volts * 1000.0);
    // The negated test also catches NaN, which becomes 0; casting NaN or an out-of-range double to
    // int would be undefined. 1.2345 V gives 1234.
    if (!(mv > -2147483648.0))
        return mv != mv ? 0 : INT32_MIN;
    return mv > 2147483647.0 ? INT32_MAX : int(mv);
}

int64_t SecondsToNs(const std::string& reply)
{
    char number[64];
    plat::SnprintfC(number, sizeof number, "%.17g", LeadingNumber(reply));
    int64_t ns = 0;
    CDsoSettings::ParseSecondsToNs(number, "S", &ns);
    return ns;
}

std::string CommaField(const std::string& reply, int index)
{
    size_t start = std::string::npos, end = std::string::npos;
    for (int i = 0; i <= index; ++i) {
        start = end;
        end = reply.find(',', end == std::string::npos ? 0 : end + 1);
        if (end == std::string::npos)
            return {};
    }
    // For index 0, start is still npos and start + 1 wraps to 0. With "A,B,C" and index 1, start
    // is 1 and end 3, giving "B".
    return reply.substr(start + 1, end - start - 1);
}

std::string Fmt(const char* format, double value)
{
    char text[128];
    plat::SnprintfC(text, sizeof text, format, value);
    return text;
}

std::string Fmt(const char* format, int value)
{
    char text[128];
    plat::SnprintfC(text, sizeof text, format, value);
    return text;
}

size_t DefiniteBlockHeader(const char* text, size_t length, size_t* dataLength)
{
    if (length < 2 || text[0] != '#' || text[1] < '1' || text[1] > '9')
        return 0;
    // "#41200" has n = 4, so the data length becomes 1200 and the result is 6, the offset of the
    // first data byte.
    const size_t digits = size_t(text[1] - '0');
    if (length < 2 + digits)
        return 0;
    size_t data = 0;
    for (size_t i = 2; i < 2 + digits; ++i) {
        if (!Digit(text[i]))
            return 0;
        data = data * 10 + size_t(text[i] - '0');
    }
    if (dataLength)
        *dataLength = data;
    return 2 + digits;
}

} // namespace dso
