/*
 * Stores and loads one bar record in a fixed field order, with the name characters last. Loading
 * also accepts an older, shorter form, told apart by the value of the third field. The visited
 * flag and the command id are not part of the record.
 */
#include "bar_item.h"

#include "platform/archive.h"

PLAT_IMPLEMENT_SERIAL(CBarItem, 1)

namespace {

// Appends n name characters, one byte each, after checking them against what is left.
void ReadNameChars(plat::CArchive& ar, int32_t n, std::string& name)
{
    if (n < 0)
        throw plat::CArchiveException(plat::CArchiveException::badValue,
                                      "A bar record has a negative name length.");
    // Comes after the sign check, as a negative length would turn into a huge unsigned one, and
    // before the loop, so an oversized length fails before characters are added.
    ar.Require(static_cast<uint64_t>(n));
    for (int32_t i = 0; i < n; ++i)
        name.push_back(static_cast<char>(ar.ReadByte()));
}

} // namespace

void CBarItem::Serialize(plat::CArchive& ar)
{
    if (ar.IsStoring()) {
        m_nNameLength = static_cast<int32_t>(m_strName.size());
        ar.WriteDouble(m_dPosition);
        ar.WriteDword(m_crColor);
        ar.WriteLong(kRecordVersion);
        ar.WriteLong(m_nNameLength);
        ar.WriteLong(m_bAutoBar);
        ar.WriteLong(m_nKey);
        ar.WriteLong(m_nSpare1);
        ar.WriteLong(m_nSpare2);
        ar.WriteLong(m_nSpare3);
        for (char c : m_strName)
            ar.WriteByte(static_cast<uint8_t>(c));
        return;
    }
    m_dPosition = ar.ReadDouble();
    m_crColor = ar.ReadDword();
    m_nVersion = ar.ReadLong();
    m_strName.clear();
    // A third field of 2 is a two-character name in the older form; the key, auto-bar flag and
    // spare fields then keep their present values.
    if (m_nVersion < kRecordVersion) {
        // the older form: the third field is the name length
        m_nNameLength = m_nVersion;
        ReadNameChars(ar, m_nNameLength, m_strName);
        return;
    }
    m_nNameLength = ar.ReadLong();
    m_bAutoBar = ar.ReadLong();
    m_nKey = ar.ReadLong();
    m_nSpare1 = ar.ReadLong();
    m_nSpare2 = ar.ReadLong();
    m_nSpare3 = ar.ReadLong();
    ReadNameChars(ar, m_nNameLength, m_strName);
}
