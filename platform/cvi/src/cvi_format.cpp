/*
 * Turns values into text and scans text into typed targets, both driven by "%c[...]" specifiers.
 * ParseForm reads one specifier into a Form; the formatting side passes it with the next argument
 * to FormatInteger, FormatReal or FormatText, while ScanV interprets it itself. Arguments are used
 * strictly left to right, a "w*" width taking one just before its value. A wrong call gives -1,
 * whereas source text that does not match merely ends a scan with the count reached so far. The
 * bytes produced or consumed are kept per thread for NumFmtdBytes until the next format or scan.
 */
#include "platform/cvi_format.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>

namespace cvi {
namespace {

// One per thread, so threads formatting at the same time do not overwrite each other's count. Each
// format or scan sets it to 0 first, so a call that returns -1 leaves 0.
thread_local int lastFormattedBytes = 0;

// One "%c[...]" specifier.
struct Form {
    char conv = 0;
    int bytes = 0;          // b<n>; 0 = not given
    bool isUnsigned = false;
    int width = -1;         // w<n>; -1 = not given
    bool widthFromArg = false;
    // -1 = not given, because 0 is a real request: p0 pads integers with zeros and gives reals no
    // decimals.
    int precision = -1;     // p<n>
    int exponent = -1;      // e<n>
    int term = -1;          // t<n>
    bool discard = false;   // d
    int index = 0;          // i<n>
};

// False when there is no digit or the number exceeds 100000. The limit is tested after each digit,
// so v cannot overflow. pos may have moved on failure; callers then give up on the whole format.
bool ReadNumber(std::string_view f, std::size_t& pos, int& out)
{
    std::size_t start = pos;
    long long v = 0;
    while (pos < f.size() && std::isdigit(static_cast<unsigned char>(f[pos]))) {
        v = v * 10 + (f[pos] - '0');
        if (v > 100000)
            return false;
        ++pos;
    }
    out = static_cast<int>(v);
    return pos > start;
}

// Parses the specifier whose '%' is at f[pos]; pos ends after it. False: malformed.
bool ParseForm(std::string_view f, std::size_t& pos, Form& s)
{
    ++pos;
    if (pos >= f.size())
        return false;
    s.conv = f[pos++];
    if (s.conv != 'i' && s.conv != 'd' && s.conv != 'x' && s.conv != 'f' && s.conv != 's')
        return false;
    // Without a bracket the specifier ends at its letter, and pos stays on the text that follows.
    if (pos >= f.size() || f[pos] != '[')
        return true;
    ++pos;
    // Modifiers follow each other without separators and in any order, as in "%d[w8p0u]"; a
    // repeated one replaces the earlier.
    while (pos < f.size() && f[pos] != ']') {
        char m = f[pos++];
        switch (m) {
        case 'b':
            if (!ReadNumber(f, pos, s.bytes) || (s.bytes != 1 && s.bytes != 2 && s.bytes != 4 && s.bytes != 8))
                return false;
            break;
        case 'u': s.isUnsigned = true; break;
        case 'd': s.discard = true; break;
        case 'w':
            // The width stays -1 here; the caller must fill it from the argument list before using
            // the Form.
            if (pos < f.size() && f[pos] == '*') {
                s.widthFromArg = true;
                ++pos;
            } else if (!ReadNumber(f, pos, s.width)) {
                return false;
            }
            break;
        case 'p':
            if (!ReadNumber(f, pos, s.precision))
                return false;
            break;
        case 'e':
            if (!ReadNumber(f, pos, s.exponent) || s.exponent < 1 || s.exponent > 4)
                return false;
            break;
        case 't':
            if (!ReadNumber(f, pos, s.term) || s.term > 255)
                return false;
            break;
        case 'i':
            if (!ReadNumber(f, pos, s.index))
                return false;
            break;
        default: return false;
        }
    }
    // The loop also ends when the text runs out, which means the closing bracket is absent.
    if (pos >= f.size())
        return false;
    ++pos; // ']'
    return true;
}

// The fallback is the size without b<n>: 4 for integers, 8 for scanned reals.
int ByteSize(const Form& s, int fallback) { return s.bytes ? s.bytes : fallback; }

// The value cut to the specifier's size, as the signed or unsigned number it then is.
void SizedValue(const detail::FmtArg& a, int bytes, bool asUnsigned, long long& sv, unsigned long long& uv)
{
    unsigned long long raw = a.kind == detail::FmtArg::Kind::Signed ? static_cast<unsigned long long>(a.i) : a.u;
    int bits = bytes * 8;
    // Shifting a 64-bit value by 64 is undefined, so 8 bytes get the full mask directly.
    unsigned long long mask = bits >= 64 ? ~0ULL : ((1ULL << bits) - 1);
    uv = raw & mask;
    if (asUnsigned) {
        sv = 0;
        return;
    }
    // Sign extension: 200 in one byte is 0xC8 with bit 7 set, so filling the bits above gives -56.
    // As unsigned it stays 200, and 300 is cut to 44 either way.
    if (bits < 64 && (uv >> (bits - 1)) & 1)
        sv = static_cast<long long>(uv | ~mask);
    else
        sv = static_cast<long long>(uv);
}

bool FormatInteger(const Form& s, const detail::FmtArg& a, std::string& out)
{
    if (a.kind != detail::FmtArg::Kind::Signed && a.kind != detail::FmtArg::Kind::Unsigned)
        return false;
    // Modifiers that mean nothing for an integer are errors. Precision 0 passes because it selects
    // zero padding.
    if (s.precision > 0 || s.exponent >= 0 || s.term >= 0 || s.discard || s.index)
        return false;
    bool hex = s.conv == 'x';
    bool asUnsigned = hex || s.isUnsigned;
    long long sv = 0;
    unsigned long long uv = 0;
    SizedValue(a, ByteSize(s, 4), asUnsigned, sv, uv);
    char digits[32];
    bool negative = !asUnsigned && sv < 0;
    // The magnitude is taken by unsigned subtraction, since negating the lowest 64-bit value as a
    // signed number would overflow.
    unsigned long long mag = asUnsigned ? uv : (negative ? 0ULL - static_cast<unsigned long long>(sv) : sv);
    auto r = std::to_chars(digits, digits + sizeof digits, mag, hex ? 16 : 10);
    std::string body(digits, r.ptr);
    int len = static_cast<int>(body.size()) + (negative ? 1 : 0);
    // len counts the sign although body does not hold it yet. For -5 with w4 two characters are
    // added, giving "  -5", or "-005" with p0. A number wider than the field is written whole.
    if (s.width > len) {
        if (s.precision == 0)
            body.insert(0, s.width - len, '0');
        else
            body.insert(0, s.width - len, ' ');
    }
    if (negative) {
        // The sign goes before the zeros, after the blanks.
        if (s.precision == 0 || body.empty() || body[0] != ' ')
            body.insert(0, 1, '-');
        else
            body.insert(body.find_first_not_of(' '), 1, '-');
    }
    out += body;
    return true;
}

bool FormatReal(const Form& s, const detail::FmtArg& a, std::string& out)
{
    if (a.kind != detail::FmtArg::Kind::Real)
        return false;
    if (s.term >= 0 || s.discard || s.index || s.isUnsigned || (s.bytes && s.bytes != 4 && s.bytes != 8))
        return false;
    int decimals = s.precision >= 0 ? s.precision : 6;
    if (decimals > 30)
        return false;
    // Large enough for the longest case: a double in fixed form has up to 309 digits before the
    // point, plus sign, point and the 30 decimals allowed above.
    char buf[400];
    std::to_chars_result r;
    if (s.exponent > 0)
        r = std::to_chars(buf, buf + sizeof buf, a.f, std::chars_format::scientific, decimals);
    else
        r = std::to_chars(buf, buf + sizeof buf, a.f, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return false;
    std::string text(buf, r.ptr);
    if (s.exponent > 0) {
        // The exponent gets exactly the digits asked for (fewer only when it needs more).
        std::size_t e = text.find('e');
        // e + 2 skips the 'e' and the sign that to_chars always writes. 150 with p1 comes as
        // "1.5e+02"; e3 makes it "1.5e+002" and e1 "1.5e+2". An exponent of 100 keeps its three
        // digits even with e1. "inf" and "nan" hold no 'e' and pass unchanged.
        if (e != std::string::npos && e + 2 <= text.size()) {
            std::string digits = text.substr(e + 2);
            while (static_cast<int>(digits.size()) < s.exponent)
                digits.insert(0, 1, '0');
            while (static_cast<int>(digits.size()) > s.exponent && digits[0] == '0')
                digits.erase(0, 1);
            text = text.substr(0, e + 2) + digits;
        }
    }
    if (s.width > static_cast<int>(text.size()))
        text.insert(0, s.width - text.size(), ' ');
    out += text;
    return true;
}

bool FormatText(const Form& s, const detail::FmtArg& a, std::string& out)
{
    if (a.kind != detail::FmtArg::Kind::String)
        return false;
    if (s.precision >= 0 || s.exponent >= 0 || s.discard || s.bytes || s.isUnsigned)
        return false;
    std::string_view t = a.s;
    // An index past the end gives empty text, where substr alone would throw. The order is index,
    // terminator, width: "ab,cd" with i1t44w3 becomes "b,cd", then "b", then "b" and two blanks.
    t = static_cast<std::size_t>(s.index) < t.size() ? t.substr(s.index) : std::string_view();
    if (s.term >= 0) {
        std::size_t end = t.find(static_cast<char>(s.term));
        if (end != std::string_view::npos)
            t = t.substr(0, end);
    }
    // The width both cuts and pads on the right, so the field has exactly that many characters.
    if (s.width >= 0) {
        std::string field(t.substr(0, s.width));
        field.resize(s.width, ' ');
        out += field;
    } else {
        out += t;
    }
    return true;
}

// A fixed list, so the result does not depend on the C locale as std::isspace does.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

} // namespace

namespace detail {

// Returns the number of specifiers written, or -1. After -1, out may hold the text built up to the
// failure and must not be used.
int FmtToString(std::string& out, std::string_view format, const std::vector<FmtArg>& args)
{
    lastFormattedBytes = 0;
    out.clear();
    // The target marker is optional and produces no output.
    if (format.substr(0, 3) == "%s<")
        format.remove_prefix(3);
    std::size_t next = 0;
    int count = 0;
    std::size_t pos = 0;
    while (pos < format.size()) {
        if (format[pos] != '%') {
            out += format[pos++];
            continue;
        }
        Form s;
        if (!ParseForm(format, pos, s))
            return -1;
        // The width argument comes before the value: "%d[w*]" with 5 and 42 gives three blanks and
        // "42". The upper limit is the same as for a width written in the format.
        if (s.widthFromArg) {
            if (next >= args.size() || args[next].kind == FmtArg::Kind::Real
                || args[next].kind == FmtArg::Kind::String)
                return -1;
            long long w = args[next].kind == FmtArg::Kind::Signed ? args[next].i
                                                                   : static_cast<long long>(args[next].u);
            if (w < 0 || w > 100000)
                return -1;
            s.width = static_cast<int>(w);
            ++next;
        }
        if (next >= args.size())
            return -1;
        const FmtArg& a = args[next++];
        bool ok = false;
        switch (s.conv) {
        case 'i':
        case 'd':
        case 'x': ok = FormatInteger(s, a, out); break;
        case 'f': ok = FormatReal(s, a, out); break;
        case 's': ok = FormatText(s, a, out); break;
        }
        if (!ok)
            return -1;
        ++count;
    }
    // Arguments left over are an error too, so format and list must match exactly.
    if (next != args.size())
        return -1;
    lastFormattedBytes = static_cast<int>(out.size());
    return count;
}

// The text is built in a string first, so on failure the target holds an empty string and never
// part of a result. capacity includes the terminating zero: five characters need six.
int FmtV(char* target, std::size_t capacity, std::string_view format, const std::vector<FmtArg>& args)
{
    lastFormattedBytes = 0;
    if (!target || capacity == 0)
        return -1;
    target[0] = '\0';
    std::string out;
    int count = FmtToString(out, format, args);
    // FmtToString has already recorded its length when the text is merely too long for the target,
    // so the count is cleared again.
    if (count < 0 || out.size() + 1 > capacity) {
        lastFormattedBytes = 0;
        return -1;
    }
    std::memcpy(target, out.data(), out.size());
    target[out.size()] = '\0';
    return count;
}

// Returns how many targets were filled; discarded items are not counted. Targets filled before a
// mismatch keep their new values.
int ScanV(const char* source, std::string_view format, const std::vector<ScanArg>& args)
{
    lastFormattedBytes = 0;
    if (!source)
        return -1;
    std::size_t next = 0;
    // Takes the Width argument of a "w*" specifier and moves next past it; it must run before the
    // specifier's own target is taken.
    auto takeWidth = [&](Form& s) {
        if (!s.widthFromArg)
            return true;
        if (next >= args.size() || args[next].kind != ScanArg::Kind::Width || args[next].width < 0)
            return false;
        s.width = args[next++].width;
        return true;
    };

    // The source ends at its terminating zero or at the width of its marker, whichever
    // comes first; it is never read beyond (a read buffer need not be terminated when the
    // format bounds it).
    std::size_t len = static_cast<std::size_t>(-1);
    std::size_t begin = 0;
    std::size_t pos = 0;
    // The source marker "%s>" with its limits.
    if (format.substr(0, 2) == "%s") {
        // Parsed with a separate position, so a leading "%s" that is not followed by '>' stays in
        // the format as an ordinary specifier.
        std::size_t p = 0;
        Form s;
        if (ParseForm(format, p, s) && p < format.size() && format[p] == '>') {
            if (!takeWidth(s))
                return -1;
            if (s.width >= 0)
                len = static_cast<std::size_t>(s.width);
            // The width counts from the start of the source, not from the index: "%s[w10i4]>"
            // scans bytes 4 to 9. The skip goes byte by byte so that it stops at a terminating
            // zero.
            while (begin < static_cast<std::size_t>(s.index) && begin < len && source[begin])
                ++begin;
            format.remove_prefix(p + 1);
        }
    }
    // Every specifier is checked against its argument before anything is scanned, so a
    // wrong call is an error whatever the source holds.
    {
        // A counter of its own, because the scan below must start again from next.
        std::size_t k = next;
        for (std::size_t q = 0; q < format.size();) {
            if (format[q] != '%') {
                ++q;
                continue;
            }
            Form s;
            if (!ParseForm(format, q, s))
                return -1;
            if (s.widthFromArg && (k >= args.size() || args[k++].kind != ScanArg::Kind::Width))
                return -1;
            // A discarded item has no target, though its "w*" argument has already been counted.
            if (s.discard)
                continue;
            if (k >= args.size())
                return -1;
            const ScanArg& a = args[k++];
            switch (s.conv) {
            case 's':
                if (a.kind != ScanArg::Kind::String || a.size == 0)
                    return -1;
                break;
            case 'f':
                // The scan writes through an untyped pointer by size, so the sizes must agree:
                // plain "%f" needs a double, "%f[b4]" a float.
                if (a.kind != ScanArg::Kind::Real || a.size != static_cast<std::size_t>(ByteSize(s, 8)))
                    return -1;
                break;
            default:
                if (a.kind != ScanArg::Kind::Int || a.size != static_cast<std::size_t>(ByteSize(s, 4)))
                    return -1;
                break;
            }
        }
    }
    pos = begin;
    int count = 0;
    std::size_t f = 0;
    while (f < format.size()) {
        if (format[f] != '%') {
            // Text outside specifiers must match byte for byte, blanks included. The limit is
            // tested before the byte is read.
            if (pos >= len || source[pos] != format[f])
                break;
            ++pos;
            ++f;
            continue;
        }
        Form s;
        if (!ParseForm(format, f, s) || !takeWidth(s))
            return -1;
        const ScanArg* target = nullptr;
        if (!s.discard) {
            if (next >= args.size())
                return -1;
            target = &args[next++];
        }
        // Blanks skipped before an item count towards its width. Without a limit, end is huge and
        // the loops below stop at the terminating zero, which is neither a blank nor a digit.
        std::size_t end = s.width >= 0 ? std::min(len, pos + s.width) : len;

        if (s.conv == 's') {
            if (s.precision >= 0 || s.exponent >= 0 || s.bytes || s.index)
                return -1;
            if (target && (target->kind != ScanArg::Kind::String || target->size == 0))
                return -1;
            std::size_t start = pos;
            std::size_t stop = start;
            // With a terminator, blanks are kept and an empty text is accepted unless the source
            // has ended. The terminator itself is not consumed, so the format must name it:
            // "%s[t44],%s" splits "a,b".
            if (s.term >= 0) {
                if (start >= len || !source[start])
                    break;
                while (stop < end && source[stop] && source[stop] != static_cast<char>(s.term))
                    ++stop;
            } else {
                while (start < end && IsBlank(source[start]))
                    ++start;
                stop = start;
                while (stop < end && source[stop] && !IsBlank(source[stop]))
                    ++stop;
                if (stop == start)
                    break;
            }
            if (target) {
                // Text too long for the target is cut but still consumed whole: "abcdef" into 4
                // bytes stores "abc" and moves on by 6.
                std::size_t n = std::min(stop - start, target->size - 1);
                char* dst = static_cast<char*>(target->target);
                std::memcpy(dst, source + start, n);
                dst[n] = '\0';
                ++count;
            }
            pos = stop;
            continue;
        }

        if (s.term >= 0 || s.index || s.exponent >= 0 || s.precision >= 0)
            return -1;
        std::size_t start = pos;
        while (start < end && IsBlank(source[start]))
            ++start;
        std::size_t p = start;
        if (s.conv == 'f') {
            if (target && target->kind != ScanArg::Kind::Real)
                return -1;
            int size = ByteSize(s, 8);
            if (s.isUnsigned || (size != 4 && size != 8) || (target && target->size != static_cast<std::size_t>(size)))
                return -1;
            std::size_t numStart = p;
            if (p < end && (source[p] == '+' || source[p] == '-'))
                ++p;
            // Digits on both sides of the point are counted together, so "5." and ".5" are numbers
            // while a lone "." or sign is not.
            std::size_t digits = 0;
            while (p < end && std::isdigit(static_cast<unsigned char>(source[p])))
                ++p, ++digits;
            if (p < end && source[p] == '.') {
                ++p;
                while (p < end && std::isdigit(static_cast<unsigned char>(source[p])))
                    ++p, ++digits;
            }
            if (digits == 0)
                break;
            // The exponent is taken only when a digit follows: from "2em" the number is 2 and "em"
            // stays in the source.
            if (p < end && (source[p] == 'e' || source[p] == 'E')) {
                std::size_t q = p + 1;
                if (q < end && (source[q] == '+' || source[q] == '-'))
                    ++q;
                std::size_t expStart = q;
                while (q < end && std::isdigit(static_cast<unsigned char>(source[q])))
                    ++q;
                if (q > expStart)
                    p = q;
            }
            const char* first = source + numStart;
            // std::from_chars takes a leading minus but not a plus.
            if (*first == '+')
                ++first;
            double v = 0;
            auto r = std::from_chars(first, source + p, v);
            // A number out of a double's range ends the scan without being stored.
            if (r.ec != std::errc() || r.ptr != source + p)
                break;
            if (target) {
                if (size == 4)
                    *static_cast<float*>(target->target) = static_cast<float>(v);
                else
                    *static_cast<double*>(target->target) = v;
                ++count;
            }
            pos = p;
            continue;
        }

        // Integers.
        if (target && target->kind != ScanArg::Kind::Int)
            return -1;
        int size = ByteSize(s, 4);
        if (target && target->size != static_cast<std::size_t>(size))
            return -1;
        bool hex = s.conv == 'x';
        bool negative = false;
        if (p < end && (source[p] == '+' || source[p] == '-')) {
            negative = source[p] == '-';
            ++p;
        }
        std::size_t digitsStart = p;
        while (p < end && (hex ? std::isxdigit(static_cast<unsigned char>(source[p]))
                               : std::isdigit(static_cast<unsigned char>(source[p]))))
            ++p;
        if (p == digitsStart)
            break;
        unsigned long long mag = 0;
        auto r = std::from_chars(source + digitsStart, source + p, mag, hex ? 16 : 10);
        if (r.ec != std::errc())
            break;
        // The sign is applied modulo 2^64 and the low bytes are stored: "-1" into two bytes
        // becomes 0xFFFF, which a signed 16-bit target reads as -1. A larger number loses its high
        // bytes, so 300 into one byte stores 44.
        unsigned long long v = negative ? 0ULL - mag : mag;
        if (target) {
            void* t = target->target;
            switch (size) {
            case 1: *static_cast<std::uint8_t*>(t) = static_cast<std::uint8_t>(v); break;
            case 2: *static_cast<std::uint16_t*>(t) = static_cast<std::uint16_t>(v); break;
            case 4: *static_cast<std::uint32_t*>(t) = static_cast<std::uint32_t>(v); break;
            default: *static_cast<std::uint64_t*>(t) = v; break;
            }
            ++count;
        }
        pos = p;
    }
    // Counted from begin, so bytes skipped by the marker's index are left out. Blanks before an
    // item that failed are left out too, as pos moves only once an item is accepted.
    lastFormattedBytes = static_cast<int>(pos - begin);
    return count;
}

} // namespace detail

int NumFmtdBytes() { return lastFormattedBytes; }

// The result counts from the start of buffer, not from startingIndex. -1 means not found, an empty
// pattern, or one longer than the range.
int FindPattern(const char* buffer, int startingIndex, int numberOfBytes, const char* pattern,
                int caseSensitive, int startFromRight)
{
    if (!buffer || !pattern || startingIndex < 0)
        return -1;
    std::size_t plen = std::strlen(pattern);
    // A negative count searches up to the terminating zero. Otherwise the count is taken as given,
    // and the caller must make sure that many bytes are readable.
    std::size_t n = numberOfBytes < 0 ? std::strlen(buffer + startingIndex) : static_cast<std::size_t>(numberOfBytes);
    if (plen == 0 || plen > n)
        return -1;
    auto same = [&](char a, char b) {
        return caseSensitive ? a == b
                             : std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    auto matchAt = [&](std::size_t i) {
        for (std::size_t k = 0; k < plen; ++k)
            if (!same(buffer[startingIndex + i + k], pattern[k]))
                return false;
        return true;
    };
    // The last offset at which the pattern still fits: 5 bytes and a pattern of 2 give 3. The
    // length check above keeps this unsigned subtraction from wrapping.
    std::size_t last = n - plen;
    if (startFromRight) {
        // The test comes before the decrement, so offset 0 is tried and the unsigned counter still
        // ends the loop.
        for (std::size_t i = last + 1; i-- > 0;)
            if (matchAt(i))
                return startingIndex + static_cast<int>(i);
    } else {
        for (std::size_t i = 0; i <= last; ++i)
            if (matchAt(i))
                return startingIndex + static_cast<int>(i);
    }
    return -1;
}

} // namespace cvi
