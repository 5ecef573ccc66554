// The built-in SPI bus settings kept in the parameter block, with their
// serialised form of the older project files.
#pragma once
#include "platform/object.h"

#include <cstdint>
#include <initializer_list>
#include <string>

// One SPI data line (MOSI or MISO).
class CSpiDataStructure : public plat::CObject {
    PLAT_DECLARE_SERIAL(CSpiDataStructure)
public:
    CSpiDataStructure() = default;
    CSpiDataStructure(const CSpiDataStructure&) = default;
    CSpiDataStructure& operator=(const CSpiDataStructure&) = default;

    // Back to the line's defaults (name "SPIData", channel 2, no rows).
    void SetDefaults();
    // The line in its serialised form, both directions.
    void Serialize(plat::CArchive& ar) override;

    int32_t m_nActive = 1;
    uint16_t m_wMode = 0;
    uint16_t m_wChannel = 2;
    uint32_t m_crColor = 0x0032C832; // RGB(50, 200, 50)
    std::string m_strName = "hhhhhhhhhhhhhhhhhhhhh";
    uint16_t m_wDataBits = 8;
    // Row references point at rows the document owns; the document clears
    // them when such a row leaves its list.
    plat::CObject* m_pReserved = nullptr; // never set
    plat::CObject* m_pRow = nullptr;      // the channel row of the line
};

// The whole built-in SPI bus.
class CSpiParameter : public plat::CObject {
    PLAT_DECLARE_SERIAL(CSpiParameter)
public:
    static constexpr int kNameSize = 50;

    CSpiParameter();
    CSpiParameter(const CSpiParameter&) = default;
    CSpiParameter& operator=(const CSpiParameter&) = default;

    // Puts every field to its default; the SCK and SS row references stay.
    void SetDefaults();
    // The record in its serialised form, then the MISO and the MOSI line.
    void Serialize(plat::CArchive& ar) override;
    // Clears the running flag and all six row references.
    void ClearRowReferences();
    // Clears every row reference for which `keep` is false; the running flag stays.
    template <class Keep>
    void DropRowReferences(Keep keep)
    {
        for (plat::CObject** ref : {&m_pSckRow, &m_pSsRow, &m_Miso.m_pRow, &m_Miso.m_pReserved, &m_Mosi.m_pRow,
                                    &m_Mosi.m_pReserved})
            if (*ref && !keep(*ref))
                *ref = nullptr;
    }

    int32_t m_nRunning = 0;
    int32_t m_nSckChannel = 0;
    std::string m_strSckName = "SCK";
    uint16_t m_wBitOrder = 0;  // 0 "MSB -> LSB", 1 "LSB  -> MSB"
    uint16_t m_wTextMode = 1;  // 1 hex, 2 dec, 3 bin, 4 ASCII
    int32_t m_nSsChannel = 1;
    std::string m_strSsName = "SS";
    int32_t m_nSsActive = 1;
    double m_dIdleTime = 5e-09;
    int32_t m_nDontCareDataBits = 1;
    int32_t m_nSsLevel = 0;
    CSpiDataStructure m_Miso;
    std::string m_strMisoName = "MISO BUS";
    CSpiDataStructure m_Mosi;
    std::string m_strMosiName = "MOSI BUS";
    plat::CObject* m_pSckRow = nullptr;
    plat::CObject* m_pSsRow = nullptr;
};
