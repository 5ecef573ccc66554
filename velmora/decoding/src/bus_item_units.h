// A bus's colour rules (CFlagUnit, 26-byte record) and single-record marks
// (CDataUnit, 12-byte record), kept in the bus record of the project file.
#pragma once
#include <cstdint>

#include "platform/archive.h"

class CFlagUnit : public plat::CObject {
    PLAT_DECLARE_SERIAL(CFlagUnit)
public:
    static constexpr int32_t kVersion = 10000;
    static constexpr int kRecordBytes = 26;
    // Writes or reads the record.
    void Serialize(plat::CArchive& ar) override;

    int32_t m_nVersion = kVersion;
    uint16_t m_wCondition = 0;     // 0 =, 1 !=, 2 in range, 3 not in range
    int64_t m_nValueA = 0;
    int64_t m_nValueB = 0;
    uint32_t m_crColor = 0;
};

class CDataUnit : public plat::CObject {
    PLAT_DECLARE_SERIAL(CDataUnit)
public:
    static constexpr int32_t kVersion = 10000;
    static constexpr int kRecordBytes = 12;
    // Writes or reads the record.
    void Serialize(plat::CArchive& ar) override;

    int32_t m_nVersion = kVersion;
    int32_t m_nIndex = 0;          // decoded record of the bus
    uint32_t m_crColor = 0;
};
