// One bar: a vertical marker at a sample position (the fixed bars T, A, B,
// Ds, Dp, the automatic trigger-page bars and the user's bars).
#pragma once
#include "platform/object.h"

#include <cstdint>
#include <string>

class CBarItem : public plat::CObject {
    PLAT_DECLARE_SERIAL(CBarItem)
public:
    // The record version written by every save.
    static constexpr int32_t kRecordVersion = 30305;

    CBarItem() = default;

    std::string GetName() const { return m_strName; }
    bool SetName(const std::string& name) { m_strName = name; return true; }
    uint32_t GetColor() const { return m_crColor; }
    bool SetColor(uint32_t color) { m_crColor = color; return true; }
    double GetPosition() const { return m_dPosition; }
    bool SetPosition(double position) { m_dPosition = position; return true; }
    bool IsAutoBar() const { return m_bAutoBar != 0; }
    bool SetAutoBar(bool on) { m_bAutoBar = on ? 1 : 0; return true; }
    int32_t GetKey() const { return m_nKey; }
    bool SetKey(int32_t key) { m_nKey = key; return true; }
    bool IsVisited() const { return m_bVisited != 0; }
    bool SetVisited(bool on) { m_bVisited = on ? 1 : 0; return true; }

    // Writes the 30305 record, or reads it or the older form.
    void Serialize(plat::CArchive& ar) override;

    int32_t m_nVersion = 0;       // version of the record last read
    int32_t m_nNameLength = 0;    // refreshed just before writing
    std::string m_strName;
    uint32_t m_crColor = 0;
    double m_dPosition = 0.0;
    int32_t m_bAutoBar = 0;       // added by the program, removed before each run
    int32_t m_nKey = 0;           // the user's "Bar Key" number
    int32_t m_nSpare1 = 0;
    int32_t m_nSpare2 = 0;
    int32_t m_nSpare3 = 0;
    int32_t m_bVisited = 0;
    uint32_t m_nCommandId = 0;    // shortcut command id; kept in the document's id list
};
