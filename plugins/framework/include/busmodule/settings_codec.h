// A module's settings block described by a table of fields (offset, type,
// width, default, valid range): read, write, reset to defaults and range
// checks, with a compile-time check that the table fits the block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "busmodule/le_bytes.h"

enum class SettingType : uint8_t { U8, I16, I32, U32, F32, F64, Text };

// Bytes a numeric field of type takes (a text field's width is its own).
constexpr uint16_t SettingWidth(SettingType type)
{
    return type == SettingType::U8 ? 1 : type == SettingType::I16 ? 2 : type == SettingType::F64 ? 8 : 4;
}

// Flags of a field.
inline constexpr uint8_t kSettingKeptOnReset = 1; // a reset leaves the field as it is

struct SettingField {
    uint16_t offset;
    SettingType type;
    uint16_t width;          // bytes (a text field's size with its terminator)
    double defaultValue;     // numeric fields
    const char* defaultText; // text fields
    double min;              // valid range, both ends inclusive; min > max: any value
    double max;
    uint8_t flags = 0;
};

// A numeric field with no range.
constexpr SettingField NumberField(uint16_t offset, SettingType type, double def, uint8_t flags = 0)
{
    return {offset, type, SettingWidth(type), def, nullptr, 1, 0, flags};
}
// A numeric field valid from min to max.
constexpr SettingField RangeField(uint16_t offset, SettingType type, double def, double min, double max)
{
    return {offset, type, SettingWidth(type), def, nullptr, min, max, 0};
}
// A zero-terminated text field of width bytes.
constexpr SettingField TextField(uint16_t offset, uint16_t width, const char* def)
{
    return {offset, SettingType::Text, width, 0, def, 1, 0, 0};
}

// Whether every field lies inside a block of size bytes, in ascending order
// and without overlapping its neighbour (for static_assert).
constexpr bool SettingsTableFits(std::span<const SettingField> fields, size_t size)
{
    size_t next = 0;
    for (const SettingField& f : fields) {
        const size_t w = f.type == SettingType::Text ? f.width : SettingWidth(f.type);
        if (f.width != w || f.offset < next || f.offset + w > size)
            return false;
        next = f.offset + w;
    }
    return true;
}

class SettingsCodec {
public:
    constexpr SettingsCodec(std::span<const SettingField> fields, int size) : m_fields(fields), m_size(size) {}

    int Size() const { return m_size; }
    const SettingField& Field(int f) const { return m_fields[static_cast<size_t>(f)]; }

    // A numeric field as stored (U8, I16, I32 and U32 exactly; F32 and F64 truncated).
    int64_t Int(const uint8_t* block, int f) const;
    double Number(const uint8_t* block, int f) const;
    float Float(const uint8_t* block, int f) const { return le::GetF32(block, Field(f).offset); }
    double Double(const uint8_t* block, int f) const { return le::GetF64(block, Field(f).offset); }
    std::string Text(const uint8_t* block, int f) const;
    void SetInt(uint8_t* block, int f, int64_t v) const;
    void SetFloat(uint8_t* block, int f, float v) const { le::PutF32(block, Field(f).offset, v); }
    void SetDouble(uint8_t* block, int f, double v) const { le::PutF64(block, Field(f).offset, v); }
    void SetText(uint8_t* block, int f, const char* text) const;

    // Whether a field's stored value lies in its range (a NaN never does).
    bool InRange(const uint8_t* block, int f) const;
    // The stored value when it lies in range, else the field's default.
    int64_t IntOrDefault(const uint8_t* block, int f) const;
    // The same for any numeric field, as a double.
    double NumberOrDefault(const uint8_t* block, int f) const;
    // Writes one field's default.
    void ResetField(uint8_t* block, int f) const;
    // Writes every field's default except those kept on reset; bytes outside
    // the table are left as they are.
    void Reset(uint8_t* block) const;

private:
    std::span<const SettingField> m_fields;
    int m_size;
};
