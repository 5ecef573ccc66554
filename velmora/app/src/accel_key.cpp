#include "accel_key.h"

#include <algorithm>

namespace velmora {

namespace {

std::vector<CKeyName> BuildKeyNames()
{
    static const CKeyName fixedHead[] = {
        {1, "VK_LBUTTON"}, {2, "VK_RBUTTON"}, {3, "VK_CANCEL"}, {4, "VK_MBUTTON"}, {8, "BACK"},
        {9, "TAB"}, {12, "VK_CLEAR"}, {13, "RETURN"}, {16, "SHIFT"}, {17, "CONTROL"},
        {18, "MENU"}, {19, "PAUSE"}, {20, "CAPITAL"}, {27, "ESCAPE"}, {32, "SPACE"},
        {33, "PRIOR"}, {34, "NEXT"}, {35, "END"}, {36, "HOME"}, {37, "LEFT"},
        {38, "UP"}, {39, "RIGHT"}, {40, "DOWN"}, {41, "VK_SELECT"}, {42, "PRINT"},
        {43, "EXECUTE"}, {44, "SNAPSHOT"}, {45, "INSERT"}, {46, "DELETE"}, {47, "VK_HELP"},
    };
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                          "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const numpad[] = {"NUMPAD0", "NUMPAD1", "NUMPAD2", "NUMPAD3", "NUMPAD4",
                                         "NUMPAD5", "NUMPAD6", "NUMPAD7", "NUMPAD8", "NUMPAD9"};
    static const char* const fkeys[] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                        "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                        "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
    static const CKeyName middle[] = {{91, "VK_LWIN"}, {92, "VK_RWIN"}, {93, "VK_APPS"}};
    static const CKeyName numOps[] = {{106, "MULTIPLY"}, {107, "ADD"}, {108, "SEPARATOR"},
                                      {109, "SUBTRACT"}, {110, "DECIMAL"}, {111, "DIVIDE"}};
    static const CKeyName tail[] = {{144, "NUMLOCK"}, {145, "VK_SCROLL"}, {246, "VK_ATTN"},
                                    {247, "VK_CRSEL"}, {248, "VK_EXSEL"}, {249, "VK_EREOF"},
                                    {250, "VK_PLAY"}, {251, "VK_ZOOM"}, {252, "VK_NONAME"},
                                    {253, "VK_PA1"}, {254, "VK_OEM_CLEAR"}};
    std::vector<CKeyName> t(std::begin(fixedHead), std::end(fixedHead));
    for (int i = 0; i < 10; ++i)
        t.push_back({static_cast<uint16_t>(48 + i), digits[i]});
    for (int i = 0; i < 26; ++i)
        t.push_back({static_cast<uint16_t>(65 + i), letters[i]});
    t.insert(t.end(), std::begin(middle), std::end(middle));
    for (int i = 0; i < 10; ++i)
        t.push_back({static_cast<uint16_t>(96 + i), numpad[i]});
    t.insert(t.end(), std::begin(numOps), std::end(numOps));
    for (int i = 0; i < 24; ++i)
        t.push_back({static_cast<uint16_t>(112 + i), fkeys[i]});
    t.insert(t.end(), std::begin(tail), std::end(tail));
    return t;
}

struct CModifierName {
    uint8_t flag;
    const char* name;
};
constexpr CModifierName kModifierNames[] = {{kAccelControl, "Ctrl"}, {kAccelAlt, "Alt"}, {kAccelShift, "Shift"}};

constexpr uint32_t kPackedLocked = 1;
constexpr uint32_t kPackedUnlocked = 2;

}  // namespace

const std::vector<CKeyName>& KeyNameTable()
{
    static const std::vector<CKeyName> table = BuildKeyNames();
    return table;
}

const char* FindKeyName(uint16_t key)
{
    for (const CKeyName& k : KeyNameTable())
        if (k.code == key)
            return k.name;
    return nullptr;
}

std::string CAccelKey::GetText() const
{
    if (m_key == 0)
        return std::string();
    std::string text;
    for (const CModifierName& m : kModifierNames)
        if (m_virtFlags & m.flag)
            text += std::string(m.name) + "+";
    if (const char* name = FindKeyName(m_key))
        text += name;
    return text;
}

bool CAccelKey::IsEqual(uint16_t key, bool ctrl, bool alt, bool shift) const
{
    return m_key == key && ((m_virtFlags & kAccelControl) != 0) == ctrl && ((m_virtFlags & kAccelAlt) != 0) == alt &&
           ((m_virtFlags & kAccelShift) != 0) == shift;
}

uint32_t CAccelKey::GetData() const
{
    return static_cast<uint32_t>(m_key) | (static_cast<uint32_t>(m_virtFlags) << 16) |
           ((m_locked ? kPackedLocked : kPackedUnlocked) << 24);
}

void CAccelKey::SetData(uint32_t data)
{
    m_key = static_cast<uint16_t>(data & 0xFFFF);
    m_virtFlags = static_cast<uint8_t>((data >> 16) & 0xFF);
    m_locked = (data >> 24) == kPackedLocked;
}

CAccelCommand& CAccelCommand::operator=(const CAccelCommand& other)
{
    if (this == &other)
        return *this;
    Reset();
    m_commandId = other.m_commandId;
    m_name = other.m_name;
    m_keys = other.m_keys;
    return *this;
}

void CAccelCommand::Reset()
{
    m_commandId = 0;
    m_name = "Empty command";
    m_keys.clear();
}

void CAccelCommand::AddKey(uint8_t virtFlags, uint16_t key, bool locked)
{
    m_keys.emplace_back(virtFlags, key, locked);
}

void CAccelCommand::RemoveUserKeys()
{
    m_keys.erase(std::remove_if(m_keys.begin(), m_keys.end(), [](const CAccelKey& k) { return !k.IsLocked(); }),
                 m_keys.end());
}

bool CAccelCommand::HasLockedKey() const
{
    return std::any_of(m_keys.begin(), m_keys.end(), [](const CAccelKey& k) { return k.IsLocked(); });
}

}  // namespace velmora
