// One keyboard accelerator and one command with its accelerators.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "key_names.h"

namespace velmora {

// Accelerator flags of the window system's accelerator records.
inline constexpr uint8_t kAccelVirtKey = 1;
inline constexpr uint8_t kAccelShift = 4;
inline constexpr uint8_t kAccelControl = 8;
inline constexpr uint8_t kAccelAlt = 16;

// One row of the window accelerator table: flags, key code, command id.
struct CAccelEntry {
    uint8_t flags = 0;
    uint16_t key = 0;
    uint16_t command = 0;
    bool operator==(const CAccelEntry&) const = default;
};

class CAccelKey {
public:
    CAccelKey() = default;
    CAccelKey(uint8_t virtFlags, uint16_t key, bool locked) : m_virtFlags(virtFlags), m_key(key), m_locked(locked) {}
    // From a window-system accelerator record: flags and key, not locked.
    explicit CAccelKey(const CAccelEntry& accel) : m_virtFlags(accel.flags), m_key(accel.key) {}
    virtual ~CAccelKey() = default;
    CAccelKey(const CAccelKey&) = default;
    CAccelKey& operator=(const CAccelKey&) = default;

    uint8_t GetVirtFlags() const { return m_virtFlags; }
    uint16_t GetKey() const { return m_key; }
    bool IsLocked() const { return m_locked; }

    // The key's text, e.g. "Ctrl+Shift+E"; empty for key code 0.
    std::string GetText() const;
    // True when key code and the Ctrl, Alt and Shift bits match.
    bool IsEqual(uint16_t key, bool ctrl, bool alt, bool shift) const;
    // The packed 32-bit form: key, flags, then 1 locked / 2 not locked.
    uint32_t GetData() const;
    // Unpacks the 32-bit form.
    void SetData(uint32_t data);

private:
    uint8_t m_virtFlags = 0;
    uint16_t m_key = 0;
    bool m_locked = false;
};

class CAccelCommand {
public:
    CAccelCommand() = default;
    CAccelCommand(uint16_t commandId, std::string name) : m_commandId(commandId), m_name(std::move(name)) {}
    virtual ~CAccelCommand() = default;
    CAccelCommand(const CAccelCommand&) = default;
    // Resets this command, then copies id, name and every key.
    CAccelCommand& operator=(const CAccelCommand& other);

    uint16_t GetCommandId() const { return m_commandId; }
    const std::string& GetName() const { return m_name; }
    void SetCommandId(uint16_t id) { m_commandId = id; }
    void SetName(const std::string& name) { m_name = name; }
    const std::vector<CAccelKey>& GetKeys() const { return m_keys; }

    // Id 0, the name "Empty command", no keys.
    void Reset();
    // Appends a key.
    void AddKey(uint8_t virtFlags, uint16_t key, bool locked);
    void AddKey(const CAccelKey& key) { m_keys.push_back(key); }
    // Deletes the key at that position of the list; false when there is none.
    bool RemoveKeyAt(size_t index);
    // Deletes every unlocked key; locked keys stay in their order.
    void RemoveUserKeys();
    // True when a key has a locked flag.
    bool HasLockedKey() const;

private:
    uint16_t m_commandId = 0;
    std::string m_name;
    std::vector<CAccelKey> m_keys;
};

}  // namespace velmora
