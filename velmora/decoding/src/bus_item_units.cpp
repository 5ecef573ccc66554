// Colour rule and data mark records.
#include "bus_item_units.h"

// Stores and loads the two small records that a bus keeps in its lists. Each load reads the fields
// in the order the store wrote them, so both branches must change together, and kRecordBytes with
// them.
PLAT_IMPLEMENT_SERIAL(CFlagUnit, 1)
PLAT_IMPLEMENT_SERIAL(CDataUnit, 1)

void CFlagUnit::Serialize(plat::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteLong(m_nVersion);
        ar.WriteWord(m_wCondition);
        ar.WriteQword(static_cast<uint64_t>(m_nValueA));
        ar.WriteQword(static_cast<uint64_t>(m_nValueB));
        ar.WriteDword(m_crColor);
    } else {
        // Equals 4 + 2 + 8 + 8 + 4 bytes.
        ar.Require(kRecordBytes);
        m_nVersion = ar.ReadLong();
        m_wCondition = ar.ReadWord();
        m_nValueA = static_cast<int64_t>(ar.ReadQword());
        m_nValueB = static_cast<int64_t>(ar.ReadQword());
        m_crColor = ar.ReadDword();
    }
}

void CDataUnit::Serialize(plat::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteLong(m_nVersion);
        ar.WriteLong(m_nIndex);
        ar.WriteDword(m_crColor);
    } else {
        // Equals three fields of 4 bytes.
        ar.Require(kRecordBytes);
        m_nVersion = ar.ReadLong();
        m_nIndex = ar.ReadLong();
        m_crColor = ar.ReadDword();
    }
}
