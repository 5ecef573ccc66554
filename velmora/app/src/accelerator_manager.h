// The program's keyboard shortcuts: commands and their keys, the default
// map, the user's map in the profile value "Keyboard" and the window table.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "accel_key.h"
#include "platform/grow_array.h"
#include "platform/profile.h"

namespace velmora {

// The window whose accelerator table the manager replaces.
class CAccelTableOwner {
public:
    virtual ~CAccelTableOwner() = default;
    // Drops the current table and takes the new one; false (old table kept) when it cannot.
    virtual bool ReplaceAcceleratorTable(const std::vector<CAccelEntry>& table) = 0;
};

// The profile value and key that hold the user's map.
inline constexpr const char* kKeyboardValueName = "Keyboard";
inline constexpr const char* kKeyboardSection = "Settings";
inline constexpr uint16_t kKeyboardMarker = 0xFFFF;
// Message shown when writing at destruction fails.
inline constexpr const char* kAccelWriteFailedText =
    "CAcceleratorManager::~CAcceleratorManager\nError in CAcceleratorManager::Write...";

class CAcceleratorManager {
public:
    CAcceleratorManager();
    virtual ~CAcceleratorManager();
    CAcceleratorManager(const CAcceleratorManager&) = delete;
    // Empties this manager, then deep-copies the tables and the default-table flag.
    CAcceleratorManager& operator=(const CAcceleratorManager& other);

    // Stores the frame and whether the map is written when the manager goes.
    void Attach(CAccelTableOwner* frame, bool writeOnDestruction);
    // Adds one key to a command (creating the command); false when refused.
    bool SetAccel(uint8_t virtFlags, uint16_t commandId, uint16_t key, const std::string& name, bool locked);
    // Removes a command with its keys and name; false when unknown or locked.
    bool DeleteEntry(uint16_t commandId);
    // Builds the window table from every key and installs it in the frame.
    bool UpdateWndTable();
    // Takes the default table once (copies of the unlocked keys).
    bool CreateDefaultTable();
    // Gives every command back its default keys; locked keys stay.
    bool ResetToDefault();
    bool HasDefaultTable() const { return m_defaultTableTaken; }
    // True when no command is registered.
    bool IsEmpty() const { return m_nameTable.empty(); }
    // Remembers root and key, then reads the user's map from the value "Keyboard".
    bool Load(std::shared_ptr<plat::CProfile> root, const std::string& keyName);
    // Stores the unlocked keys in the value "Keyboard".
    bool Write();

    // The command of an id, or nullptr.
    const CAccelCommand* FindCommand(uint16_t commandId) const;
    CAccelCommand* FindCommand(uint16_t commandId);
    // The (name, id) pairs of every command.
    std::vector<std::pair<std::string, uint16_t>> GetNameTable() const;
    // The window table as UpdateWndTable builds it.
    std::vector<CAccelEntry> BuildWndTable() const;
    // The word array Write stores.
    plat::CDWordArray BuildKeyboardWords() const;
    // Applies a stored word array to the commands (unknown commands skipped).
    void ApplyKeyboardWords(const plat::CDWordArray& words);

    // Shows the failure of the write at destruction (default: the program's message box).
    using FailureReporter = std::function<void(const std::string&)>;
    static void SetFailureReporter(FailureReporter reporter);

private:
    void Clear();

    CAccelTableOwner* m_frame = nullptr;
    std::map<std::string, uint16_t> m_nameTable;
    std::map<uint16_t, std::unique_ptr<CAccelCommand>> m_commandTable;
    std::map<uint16_t, std::unique_ptr<CAccelCommand>> m_defaultTable;
    bool m_defaultTableTaken = false;
    std::shared_ptr<plat::CProfile> m_registryRoot;
    std::string m_keyName;
    bool m_writeOnDestruction = false;
};

}  // namespace velmora
