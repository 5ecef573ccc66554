// Hand-built little-endian byte fixtures for record tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct LeBytes {
    std::vector<uint8_t> b;

    LeBytes& u8(uint8_t v) { b.push_back(v); return *this; }
    LeBytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    LeBytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    LeBytes& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    LeBytes& f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return u32(static_cast<uint32_t>(bits)).u32(static_cast<uint32_t>(bits >> 32));
    }
    LeBytes& chars(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // A fixed text field: the text, then zeros up to n bytes.
    LeBytes& field(const std::string& s, size_t n)
    {
        chars(s);
        b.insert(b.end(), n - s.size(), 0);
        return *this;
    }
};
