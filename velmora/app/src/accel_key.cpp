/*
 * Keeps key combinations and the commands they belong to. A key is a flag byte, a key code and a
 * lock mark, and it can be turned into text or packed into 32 bits and back. A command owns its
 * keys by value in the order they were added, and the lock mark decides which of them
 * RemoveUserKeys leaves.
 */
#include "accel_key.h"

#include <algorithm>

namespace velmora {

namespace {

struct CModifierName {
    uint8_t flag;
    const char* name;
};
// The order here is the order in the text: Ctrl, Alt, Shift.
constexpr CModifierName kModifierNames[] = {{kAccelControl, "Ctrl"}, {kAccelAlt, "Alt"}, {kAccelShift, "Shift"}};

constexpr uint32_t kPackedLocked = 1;
constexpr uint32_t kPackedUnlocked = 2;

}  // namespace

std::string CAccelKey::GetText() const
{
    if (m_key == 0)
        return std::string();
    std::string text;
    for (const CModifierName& m : kModifierNames)
        if (m_virtFlags & m.flag)
            text += std::string(m.name) + "+";
    // A code without a name leaves only the modifiers, as in "Ctrl+".
    if (const char* name = FindKeyName(m_key))
        text += name;
    return text;
}

// The lock mark and the kAccelVirtKey bit take no part in the comparison.
bool CAccelKey::IsEqual(uint16_t key, bool ctrl, bool alt, bool shift) const
{
    return m_key == key && ((m_virtFlags & kAccelControl) != 0) == ctrl && ((m_virtFlags & kAccelAlt) != 0) == alt &&
           ((m_virtFlags & kAccelShift) != 0) == shift;
}

// Flags 9, key 0x45, not locked give 0x02090045.
uint32_t CAccelKey::GetData() const
{
    return static_cast<uint32_t>(m_key) | (static_cast<uint32_t>(m_virtFlags) << 16) |
           ((m_locked ? kPackedLocked : kPackedUnlocked) << 24);
}

void CAccelKey::SetData(uint32_t data)
{
    m_key = static_cast<uint16_t>(data & 0xFFFF);
    m_virtFlags = static_cast<uint8_t>((data >> 16) & 0xFF);
    // Any top byte other than 1, zero included, reads as not locked.
    m_locked = (data >> 24) == kPackedLocked;
}

CAccelCommand& CAccelCommand::operator=(const CAccelCommand& other)
{
    // Without this test, Reset would clear the very keys about to be copied.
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

// Does not look at the lock mark; a caller that must keep locked keys has to test it first.
bool CAccelCommand::RemoveKeyAt(size_t index)
{
    if (index >= m_keys.size())
        return false;
    m_keys.erase(m_keys.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

}  // namespace velmora
