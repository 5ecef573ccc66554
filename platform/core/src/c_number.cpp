// Number text in the "C" locale, thread by thread (uselocale), never through
// setlocale: the process locale stays what the program chose.
#include "platform/c_number.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace plat {

namespace {

// Made once, kept for the life of the process (threads may hold it at exit).
locale_t CLocale()
{
    // newlocale can fail and give null; callers test for that and then work in the current locale.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

} // namespace

// Puts the calling thread into the "C" locale until the destructor restores the old one. A scope
// must end on the thread that began it, and nested scopes in reverse order. A null m_previous
// means there is nothing to restore.
CNumericScope::CNumericScope() : m_previous(nullptr)
{
    if (locale_t c = CLocale())
        m_previous = uselocale(c);
}

CNumericScope::~CNumericScope()
{
    if (m_previous)
        uselocale(static_cast<locale_t>(m_previous));
}

int VsnprintfC(char* buf, size_t size, const char* format, va_list args)
{
    CNumericScope c;
    return std::vsnprintf(buf, size, format, args);
}

int SnprintfC(char* buf, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = VsnprintfC(buf, size, format, args);
    va_end(args);
    return n;
}

// The first pass tries the small buffer and yields the full length; only a longer text is
// formatted again. That second pass needs its own copy of the arguments, as the first uses them
// up. A formatting error gives an empty string.
std::string FormatC(const char* format, ...)
{
    char small[128];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = VsnprintfC(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (n < 0) {
        va_end(again);
        return text;
    }
    // n leaves out the final zero, so 127 characters still fit, while 128 need a big buffer of
    // 129.
    if (static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        VsnprintfC(big.data(), big.size(), format, again);
        text.assign(big.data(), static_cast<size_t>(n));
    }
    va_end(again);
    return text;
}

double StrtodC(const char* text, char** end)
{
    // strtod_l takes the locale as an argument, so the thread's own is left alone.
    if (locale_t c = CLocale())
        return strtod_l(text, end, c);
    return std::strtod(text, end);
}

float StrtofC(const char* text, char** end)
{
    if (locale_t c = CLocale())
        return strtof_l(text, end, c);
    return std::strtof(text, end);
}

// Rewrites typed text into the form from_chars takes: "1,5E+3" becomes 1.5e+3, which is 1500. A
// comma is a decimal mark, not a thousands separator, so "1,234" is 1.234 and "1,234.5" is
// refused. value changes only on success.
bool ParseTypedDecimal(std::string_view text, double& value)
{
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    std::string number;
    bool mark = false, digits = false, exponent = false, exponentDigits = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            (exponent ? exponentDigits : digits) = true;
            number += c;
        } else if ((c == '+' || c == '-') && (i == 0 || (exponent && number.back() == 'e'))) {
            if (c == '-' || exponent)
                number += c;  // from_chars takes no "+" in front
        } else if ((c == '.' || c == ',') && !mark && !exponent) {
            mark = true;
            number += '.';
        } else if ((c == 'e' || c == 'E') && digits && !exponent) {
            exponent = true;
            number += 'e';
        } else {
            return false;
        }
    }
    // Refuses a lone "." and an unfinished "1e".
    if (!digits || (exponent && !exponentDigits))
        return false;
    double v = 0;
    const char* first = number.data();
    const char* last = first + number.size();
    const auto [end, error] = std::from_chars(first, last, v);
    // The whole text must be used up, and a number out of range, such as 1e999, is refused.
    if (error != std::errc() || end != last || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

int VsscanfC(const char* text, const char* format, va_list args)
{
    // The scope has to last through the scan, since vsscanf takes its decimal mark from the
    // thread's locale.
    CNumericScope c;
    return std::vsscanf(text, format, args);
}

int SscanfC(const char* text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = VsscanfC(text, format, args);
    va_end(args);
    return n;
}

} // namespace plat
