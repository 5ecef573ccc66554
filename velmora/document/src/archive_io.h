// One transfer per field for records that are written and read in the same
// order: the same code stores or loads, so the two directions cannot drift.
#pragma once
#include "platform/archive.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace archive_io {

// Reads a CHARS[n] field that must hold its terminator; a field without one fails the load.
inline void ReadTerminatedText(plat::CArchive& ar, char* field, size_t n)
{
    ar.ReadBytes(field, n);
    if (std::memchr(field, 0, n) == nullptr)
        throw plat::CArchiveException(plat::CArchiveException::badValue,
                                      "A text field of the file has no terminator.");
    // bytes behind the terminator carry no meaning
    const size_t len = std::strlen(field);
    std::memset(field + len, 0, n - len);
}

class Io {
public:
    explicit Io(plat::CArchive& ar) : m_ar(ar), m_store(ar.IsStoring()) {}
    bool Storing() const { return m_store; }
    plat::CArchive& Archive() { return m_ar; }

    void I32(int32_t& v) { if (m_store) m_ar.WriteLong(v); else v = m_ar.ReadLong(); }
    void U32(uint32_t& v) { if (m_store) m_ar.WriteDword(v); else v = m_ar.ReadDword(); }
    void U16(uint16_t& v) { if (m_store) m_ar.WriteWord(v); else v = m_ar.ReadWord(); }
    void U8(uint8_t& v) { if (m_store) m_ar.WriteByte(v); else v = m_ar.ReadByte(); }
    void F64(double& v) { if (m_store) m_ar.WriteDouble(v); else v = m_ar.ReadDouble(); }
    void F32(float& v)
    {
        uint32_t bits = 0;
        if (m_store) {
            std::memcpy(&bits, &v, 4);
            m_ar.WriteDword(bits);
        } else {
            bits = m_ar.ReadDword();
            std::memcpy(&v, &bits, 4);
        }
    }
    // A fixed text field: zeros behind the text on writing, a terminator required on reading.
    void Text(char* field, size_t n)
    {
        if (m_store)
            m_ar.WriteChars(field, n);
        else
            ReadTerminatedText(m_ar, field, n);
    }
    // n zero bytes written, n bytes read and dropped.
    void Padding(size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            if (m_store)
                m_ar.WriteByte(0);
            else
                (void)m_ar.ReadByte();
        }
    }
    template <size_t N>
    void I32s(int32_t (&a)[N], size_t count = N) { for (size_t i = 0; i < count; ++i) I32(a[i]); }
    template <size_t N>
    void U32s(uint32_t (&a)[N]) { for (auto& v : a) U32(v); }
    template <size_t N>
    void F64s(double (&a)[N]) { for (auto& v : a) F64(v); }

private:
    plat::CArchive& m_ar;
    bool m_store;
};

} // namespace archive_io
