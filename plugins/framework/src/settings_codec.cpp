// Table-driven settings blocks.
#include "busmodule/settings_codec.h"

#include <cmath>

#include "busmodule/time_text.h"


// Gives typed access to a raw settings block through a table that holds each field's offset, type,
// range and default. Int and Number read any field type, and SetInt writes all but text. InRange
// tests a stored value, and the OrDefault readers build on it to replace a bad value without
// changing the block. Reset writes the defaults back field by field through ResetField. The block
// must be large enough for every offset in the table.
int64_t SettingsCodec::Int(const uint8_t* b, int f) const
{
    const SettingField& d = Field(f);
    switch (d.type) {
    case SettingType::U8: return b[d.offset];
    case SettingType::I16: return static_cast<int16_t>(le::Get16(b, d.offset));
    case SettingType::I32: return le::GetI32(b, d.offset);
    case SettingType::U32: return le::Get32(b, d.offset);
    case SettingType::F32: return timetext::TruncateToInt64(le::GetF32(b, d.offset));
    case SettingType::F64: return timetext::TruncateToInt64(le::GetF64(b, d.offset));
    case SettingType::Text: return 0;
    }
    return 0;
}

double SettingsCodec::Number(const uint8_t* b, int f) const
{
    // Float fields keep their fraction here, whereas Int cuts it off; a text field reads as 0.
    switch (Field(f).type) {
    case SettingType::F32: return static_cast<double>(Float(b, f));
    case SettingType::F64: return Double(b, f);
    default: return static_cast<double>(Int(b, f));
    }
}

std::string SettingsCodec::Text(const uint8_t* b, int f) const
{
    const SettingField& d = Field(f);
    return d.type == SettingType::Text ? le::GetText(b, d.offset, d.width) : std::string();
}

void SettingsCodec::SetInt(uint8_t* b, int f, int64_t v) const
{
    const SettingField& d = Field(f);
    switch (d.type) {
    // Values are cut to the field's width without a check: 300 stored in a U8 field becomes 44.
    case SettingType::U8: b[d.offset] = static_cast<uint8_t>(v); break;
    case SettingType::I16: le::Put16(b, d.offset, static_cast<uint16_t>(v)); break;
    case SettingType::I32:
    case SettingType::U32: le::Put32(b, d.offset, static_cast<uint32_t>(v)); break;
    case SettingType::F32: le::PutF32(b, d.offset, static_cast<float>(v)); break;
    case SettingType::F64: le::PutF64(b, d.offset, static_cast<double>(v)); break;
    case SettingType::Text: break;
    }
}

void SettingsCodec::SetText(uint8_t* b, int f, const char* text) const
{
    const SettingField& d = Field(f);
    if (d.type == SettingType::Text)
        le::PutText(b, d.offset, text, d.width);
}

bool SettingsCodec::InRange(const uint8_t* b, int f) const
{
    const SettingField& d = Field(f);
    // A minimum above the maximum marks a field without limits, so every value passes.
    if (d.type == SettingType::Text || d.min > d.max)
        return true;
    if (d.type == SettingType::F32) {
        // Compared in single precision, as stored; written so that NaN fails.
        const float v = Float(b, f);
        // The limits are rounded to float as well. Otherwise a stored 0.1f, which is slightly more
        // than the double 0.1, would fail a maximum of 0.1.
        return v >= static_cast<float>(d.min) && v <= static_cast<float>(d.max);
    }
    // NaN fails this test too, since both comparisons are false.
    const double v = Number(b, f);
    return v >= d.min && v <= d.max;
}

int64_t SettingsCodec::IntOrDefault(const uint8_t* b, int f) const
{
    // The default is held as a double and loses its fraction here: 2.5 would read as 2.
    return InRange(b, f) ? Int(b, f) : static_cast<int64_t>(Field(f).defaultValue);
}

double SettingsCodec::NumberOrDefault(const uint8_t* b, int f) const
{
    return InRange(b, f) ? Number(b, f) : Field(f).defaultValue;
}

// Float types have their own branches because SetInt takes a whole number and would drop the
// fraction of a default such as 0.5.
void SettingsCodec::ResetField(uint8_t* b, int f) const
{
    const SettingField& d = Field(f);
    if (d.type == SettingType::Text)
        le::PutText(b, d.offset, d.defaultText ? d.defaultText : "", d.width);
    else if (d.type == SettingType::F32)
        SetFloat(b, f, static_cast<float>(d.defaultValue));
    else if (d.type == SettingType::F64)
        SetDouble(b, f, d.defaultValue);
    else
        SetInt(b, f, static_cast<int64_t>(d.defaultValue));
}

void SettingsCodec::Reset(uint8_t* b) const
{
    // Fields flagged kSettingKeptOnReset keep their present bytes, so in a new block they must be
    // set by other means.
    for (size_t f = 0; f < m_fields.size(); ++f)
        if (!(m_fields[f].flags & kSettingKeptOnReset))
            ResetField(b, static_cast<int>(f));
}
