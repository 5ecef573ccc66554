// The run-time's formatting services: Fmt builds a text from a format, Scan takes values
// out of a text, NumFmtdBytes tells how many bytes the last call of this thread wrote or
// read, FindPattern searches a buffer.
//
// Format notation: "%i"/"%d" integer, "%x" hexadecimal, "%f" real, "%s" text; modifiers in
// brackets after the letter: b1/b2/b4 the argument's size in bytes, u unsigned, w<n> the
// field width (w* takes it from the next argument), p0 on an integer fills the width with
// zeros, p<n> on a real its decimals, e<n> on a real scientific notation with n exponent
// digits, t<n> a scanned field ends before character code n, d a scanned field that is
// discarded, i<n> a text taken from its index n. "%s<" at the start of a Fmt format only
// marks the target text; "%s>" (optionally with [w*] or [w<n>]) at the start of a Scan
// format marks the source text and limits it.
//
// Unlike the run-time these calls are type-checked: every argument is taken as what it
// really is, a text target carries its capacity (a char array, or Text{pointer, size}),
// and a mismatch between format and arguments is a format error (-1), never a wild read or
// write. Numbers are written and read the same in every locale.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace cvi {

// A text buffer with its capacity (terminating zero included).
struct Text {
    char* data;
    std::size_t size;
};

namespace detail {

struct FmtArg {
    enum class Kind { Signed, Unsigned, Real, String } kind;
    long long i = 0;
    unsigned long long u = 0;
    double f = 0;
    std::string_view s;
};

struct ScanArg {
    enum class Kind { Int, Real, String, Width } kind;
    void* target = nullptr;
    std::size_t size = 0;   // byte size of the integer or real target, capacity of a text
    bool isUnsigned = false;
    int width = 0;          // Width: the value itself
};

template <class T>
FmtArg MakeFmtArg(const T& v)
{
    using U = std::decay_t<T>;
    FmtArg a{};
    if constexpr (std::is_same_v<U, bool>) {
        a.kind = FmtArg::Kind::Signed;
        a.i = v ? 1 : 0;
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        a.kind = FmtArg::Kind::Signed;
        a.i = v;
    } else if constexpr (std::is_integral_v<U>) {
        a.kind = FmtArg::Kind::Unsigned;
        a.u = v;
    } else if constexpr (std::is_enum_v<U>) {
        a.kind = FmtArg::Kind::Signed;
        a.i = static_cast<long long>(v);
    } else if constexpr (std::is_floating_point_v<U>) {
        a.kind = FmtArg::Kind::Real;
        a.f = v;
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        a.kind = FmtArg::Kind::String;
        if constexpr (std::is_array_v<T>) {
            // A text field of a record: never read past its end.
            std::size_t n = 0;
            while (n < std::extent_v<T> && v[n])
                ++n;
            a.s = std::string_view(v, n);
        } else if constexpr (std::is_pointer_v<T>) {
            a.s = v ? std::string_view(v) : std::string_view();
        } else {
            a.s = std::string_view(v);
        }
    } else {
        static_assert(sizeof(T) == 0, "Fmt takes integers, reals and texts");
    }
    return a;
}

template <class T>
ScanArg MakeScanArg(T&& a)
{
    using R = std::remove_reference_t<T>;
    if constexpr (std::is_array_v<R>) {
        static_assert(std::is_same_v<std::remove_extent_t<R>, char>, "a text target is a char array");
        return ScanArg{ScanArg::Kind::String, a, sizeof(R), false, 0};
    } else if constexpr (std::is_same_v<std::decay_t<T>, Text>) {
        return ScanArg{ScanArg::Kind::String, a.data, a.size, false, 0};
    } else if constexpr (std::is_same_v<std::decay_t<T>, int>) {
        // A width given to "w*".
        return ScanArg{ScanArg::Kind::Width, nullptr, 0, false, a};
    } else if constexpr (std::is_pointer_v<std::decay_t<T>>) {
        using P = std::remove_pointer_t<std::decay_t<T>>;
        static_assert(!std::is_const_v<P>, "a Scan target must be writable");
        if constexpr (std::is_same_v<P, char>) {
            static_assert(sizeof(P) == 0, "a text target needs its capacity: pass the array or cvi::Text");
        } else if constexpr (std::is_integral_v<P> && !std::is_same_v<P, bool>) {
            return ScanArg{ScanArg::Kind::Int, a, sizeof(P), std::is_unsigned_v<P>, 0};
        } else if constexpr (std::is_floating_point_v<P>) {
            return ScanArg{ScanArg::Kind::Real, a, sizeof(P), false, 0};
        } else {
            static_assert(sizeof(P) == 0, "Scan fills integers, reals and texts");
        }
    } else {
        static_assert(sizeof(T) == 0, "Scan takes pointers to its targets, text buffers and int widths");
    }
    return {};
}

int FmtToString(std::string& out, std::string_view format, const std::vector<FmtArg>& args);
int FmtV(char* target, std::size_t capacity, std::string_view format, const std::vector<FmtArg>& args);
int ScanV(const char* source, std::string_view format, const std::vector<ScanArg>& args);

} // namespace detail

// Formats into target (capacity bytes, zero-terminated). Returns the number of values
// formatted, or -1 for a format error or a target too small (the target is then empty and
// NumFmtdBytes 0: a cut command is never produced).
template <class... A>
int Fmt(char* target, std::size_t capacity, std::string_view format, const A&... args)
{
    return detail::FmtV(target, capacity, format, {detail::MakeFmtArg(args)...});
}
template <std::size_t N, class... A>
int Fmt(char (&target)[N], std::string_view format, const A&... args)
{
    return detail::FmtV(target, N, format, {detail::MakeFmtArg(args)...});
}
// The same into a std::string of any length (empty after a format error).
template <class... A>
std::string FmtString(std::string_view format, const A&... args)
{
    std::string out;
    return detail::FmtToString(out, format, {detail::MakeFmtArg(args)...}) < 0 ? std::string() : out;
}

// Scans the source up to its terminating zero, or only the bytes that the width of a
// "%s[w*]>" marker allows (a read buffer then needs no terminator). Targets are pointers to integers or reals of the size
// the format says (b1, b2, b4; "%f" a double, "%f[b4]" a float) and text buffers; "w*"
// takes an int. Returns the number of targets filled, stopping at the first field or
// literal that does not match; -1 for a format error.
template <class... A>
int Scan(const char* source, std::string_view format, A&&... args)
{
    return detail::ScanV(source, format, {detail::MakeScanArg(args)...});
}

// Bytes written by this thread's last Fmt (terminator not counted) or consumed from the
// source by its last Scan.
int NumFmtdBytes();

// Index in buffer of the first (or, from the right, the last) occurrence of pattern within
// numberOfBytes bytes from startingIndex (-1: up to the terminating zero); -1 when absent.
int FindPattern(const char* buffer, int startingIndex, int numberOfBytes, const char* pattern,
                int caseSensitive, int startFromRight);

} // namespace cvi
