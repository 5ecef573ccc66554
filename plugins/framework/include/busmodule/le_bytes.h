// Little-endian fields of byte blocks (settings blocks, records written field
// by field): the one set of readers and writers the decoders share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace le {

inline uint16_t Get16(const uint8_t* b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

inline uint32_t Get32(const uint8_t* b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

inline int32_t GetI32(const uint8_t* b, size_t at) { return static_cast<int32_t>(Get32(b, at)); }

inline float GetF32(const uint8_t* b, size_t at)
{
    const uint32_t bits = Get32(b, at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline double GetF64(const uint8_t* b, size_t at)
{
    const uint64_t bits = Get32(b, at) | (static_cast<uint64_t>(Get32(b, at + 4)) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

inline void Put16(uint8_t* b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void Put32(uint8_t* b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

inline void PutI32(uint8_t* b, size_t at, int32_t v) { Put32(b, at, static_cast<uint32_t>(v)); }

inline void PutF32(uint8_t* b, size_t at, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Put32(b, at, bits);
}

inline void PutF64(uint8_t* b, size_t at, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    Put32(b, at, static_cast<uint32_t>(bits));
    Put32(b, at + 4, static_cast<uint32_t>(bits >> 32));
}

// A zero-terminated text field of n bytes: read up to its terminator, never past the field.
inline std::string GetText(const uint8_t* b, size_t at, size_t n)
{
    const void* end = std::memchr(b + at, 0, n);
    const size_t len = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - (b + at)) : n - 1;
    return std::string(reinterpret_cast<const char*>(b + at), len);
}

// Writes text zero-padded into a field of n bytes (cut to n - 1 characters).
inline void PutText(uint8_t* b, size_t at, const char* text, size_t n)
{
    std::memset(b + at, 0, n);
    const size_t len = text ? strnlen(text, n - 1) : 0;
    std::memcpy(b + at, text, len);
}

} // namespace le
