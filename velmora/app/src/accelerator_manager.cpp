/*
 * Keeps the commands with their shortcut keys in two linked maps, name to id and id to command,
 * plus a default map of the unlocked keys. The expected order is SetAccel for the built-in keys,
 * CreateDefaultTable, then Load, which lays the stored user keys over the commands and pushes the
 * result to the frame. Edits reach the frame only through UpdateWndTable and the profile only
 * through Write, called directly or by the destructor.
 */
#include "accelerator_manager.h"

#include "platform/message_box.h"
#include "registry_store.h"

namespace velmora {

namespace {

// One reporter serves every manager. It is empty until SetFailureReporter fills it, and the
// destructor then falls back to the message box.
CAcceleratorManager::FailureReporter& Reporter()
{
    static CAcceleratorManager::FailureReporter reporter;
    return reporter;
}

using CommandTable = std::map<uint16_t, std::unique_ptr<CAccelCommand>>;

// Each command is cloned, so editing one table's commands leaves the other table's unchanged.
void CopyTable(const CommandTable& from, CommandTable& to)
{
    to.clear();
    for (const auto& [id, cmd] : from)
        to[id] = std::make_unique<CAccelCommand>(*cmd);
}

}  // namespace

CAcceleratorManager::CAcceleratorManager() : m_registryRoot(plat::CProfile::Default()) {}

CAcceleratorManager::~CAcceleratorManager()
{
    // The write has to come before Clear, because Write builds its words from the command table.
    // The key name stays empty until Load sets it, so a manager that was never given a profile key
    // writes nothing.
    if (m_writeOnDestruction && !m_keyName.empty() && !Write()) {
        if (Reporter())
            Reporter()(kAccelWriteFailedText);
        else
            plat::MessageBox(kAccelWriteFailedText, plat::kMessageBoxCaption, plat::MB_OK);
    }
    Clear();
}

void CAcceleratorManager::SetFailureReporter(FailureReporter reporter)
{
    Reporter() = std::move(reporter);
}

void CAcceleratorManager::Clear()
{
    m_nameTable.clear();
    m_commandTable.clear();
    m_defaultTable.clear();
}

// The frame, profile root, key name and write-on-destruction flag are not copied: the target keeps
// its own. A manager used as a scratch copy therefore gains no right to write the profile, and
// assigning it back leaves the original's links intact.
CAcceleratorManager& CAcceleratorManager::operator=(const CAcceleratorManager& other)
{
    if (this == &other)
        return *this;
    Clear();
    m_nameTable = other.m_nameTable;
    CopyTable(other.m_commandTable, m_commandTable);
    CopyTable(other.m_defaultTable, m_defaultTable);
    m_defaultTableTaken = other.m_defaultTableTaken;
    return *this;
}

void CAcceleratorManager::Attach(CAccelTableOwner* frame, bool writeOnDestruction)
{
    m_frame = frame;
    m_writeOnDestruction = writeOnDestruction;
}

bool CAcceleratorManager::SetAccel(uint8_t virtFlags, uint16_t commandId, uint16_t key, const std::string& name,
                                   bool locked)
{
    // A name belongs to one id and an id to one name; a call that breaks either pairing is refused
    // before anything changes. The duplicate test below looks at this command's keys alone, not at
    // those of other commands.
    const auto named = m_nameTable.find(name);
    if (named != m_nameTable.end() && named->second != commandId)
        return false;
    const auto found = m_commandTable.find(commandId);
    if (found != m_commandTable.end()) {
        CAccelCommand& cmd = *found->second;
        if (cmd.GetName() != name)
            return false;
        for (const CAccelKey& k : cmd.GetKeys())
            if (k.GetVirtFlags() == virtFlags && k.GetKey() == key)
                return false;
        cmd.AddKey(virtFlags, key, locked);
    } else {
        auto cmd = std::make_unique<CAccelCommand>(commandId, name);
        cmd->AddKey(virtFlags, key, locked);
        m_commandTable[commandId] = std::move(cmd);
    }
    m_nameTable[name] = commandId;
    return true;
}

bool CAcceleratorManager::DeleteEntry(uint16_t commandId)
{
    const auto found = m_commandTable.find(commandId);
    if (found == m_commandTable.end() || found->second->HasLockedKey())
        return false;
    // The name goes first, since it is read from the command that the next line destroys. A
    // default entry may remain; ResetToDefault skips ids that have no command.
    m_nameTable.erase(found->second->GetName());
    m_commandTable.erase(found);
    return true;
}

std::vector<CAccelEntry> CAcceleratorManager::BuildWndTable() const
{
    std::vector<CAccelEntry> table;
    for (const auto& [id, cmd] : m_commandTable)
        for (const CAccelKey& k : cmd->GetKeys())
            table.push_back({k.GetVirtFlags(), k.GetKey(), id});
    return table;
}

bool CAcceleratorManager::UpdateWndTable()
{
    const std::vector<CAccelEntry> table = BuildWndTable();
    // An empty table is never handed over, so the frame then keeps the one it has.
    if (table.empty() || !m_frame)
        return false;
    return m_frame->ReplaceAcceleratorTable(table);
}

// Call this before Load, or the user's keys would be recorded as the defaults. The flag, not the
// table's content, marks it as taken, so a second call is refused even if no command had an
// unlocked key.
bool CAcceleratorManager::CreateDefaultTable()
{
    if (m_defaultTableTaken)
        return false;
    for (const auto& [id, cmd] : m_commandTable) {
        auto copy = std::make_unique<CAccelCommand>(id, cmd->GetName());
        for (const CAccelKey& k : cmd->GetKeys())
            if (!k.IsLocked())
                copy->AddKey(k);
        if (!copy->GetKeys().empty())
            m_defaultTable[id] = std::move(copy);
    }
    m_defaultTableTaken = true;
    return true;
}

bool CAcceleratorManager::ResetToDefault()
{
    // User keys are cleared from every command first, so a command without a default entry ends up
    // with its locked keys alone. This relies on CreateDefaultTable having run. The frame is not
    // updated here.
    for (auto& [id, cmd] : m_commandTable)
        cmd->RemoveUserKeys();
    for (const auto& [id, def] : m_defaultTable) {
        const auto found = m_commandTable.find(id);
        if (found == m_commandTable.end())
            continue;
        for (const CAccelKey& k : def->GetKeys())
            found->second->AddKey(k);
    }
    return true;
}

const CAccelCommand* CAcceleratorManager::FindCommand(uint16_t commandId) const
{
    const auto found = m_commandTable.find(commandId);
    return found == m_commandTable.end() ? nullptr : found->second.get();
}

CAccelCommand* CAcceleratorManager::FindCommand(uint16_t commandId)
{
    const auto found = m_commandTable.find(commandId);
    return found == m_commandTable.end() ? nullptr : found->second.get();
}

std::vector<std::pair<std::string, uint16_t>> CAcceleratorManager::GetNameTable() const
{
    return {m_nameTable.begin(), m_nameTable.end()};
}

// Word 0 holds the block count above the marker; each block is a word with the key count above the
// command id, followed by its key words. One command 300 with two unlocked keys gives 0x0001FFFF,
// 0x0002012C and two key words. Word 0 is filled last, when the count is known.
plat::CDWordArray CAcceleratorManager::BuildKeyboardWords() const
{
    plat::CDWordArray words{0};
    uint32_t blocks = 0;
    for (const auto& [id, cmd] : m_commandTable) {
        plat::CDWordArray keys;
        for (const CAccelKey& k : cmd->GetKeys())
            if (!k.IsLocked())
                keys.push_back(k.GetData());
        if (keys.empty())
            continue;
        words.push_back((static_cast<uint32_t>(keys.size()) << 16) | id);
        words.insert(words.end(), keys.begin(), keys.end());
        ++blocks;
    }
    words[0] = (blocks << 16) | kKeyboardMarker;
    return words;
}

void CAcceleratorManager::ApplyKeyboardWords(const plat::CDWordArray& words)
{
    if (words.empty() || (words[0] & 0xFFFF) != kKeyboardMarker)
        return;
    const uint32_t blocks = words[0] >> 16;
    size_t pos = 1;
    for (uint32_t b = 0; b < blocks && pos < words.size(); ++b) {
        const uint32_t blockWord = words[pos++];
        const uint16_t id = static_cast<uint16_t>(blockWord & 0xFFFF);
        const uint32_t count = blockWord >> 16;
        const auto found = m_commandTable.find(id);
        CAccelCommand* cmd = found == m_commandTable.end() ? nullptr : found->second.get();
        // The stored keys replace the user keys instead of joining them; commands without a block
        // keep what they have.
        if (cmd)
            cmd->RemoveUserKeys();
        for (uint32_t k = 0; k < count; ++k) {
            if (pos >= words.size())
                return;  // a count past the end of the array ends the decoding
            CAccelKey key;
            // The word is consumed even for an unknown command, so that pos lands on the next
            // block word.
            key.SetData(words[pos++]);
            if (cmd)
                cmd->AddKey(key);
        }
    }
}

bool CAcceleratorManager::Load(std::shared_ptr<plat::CProfile> root, const std::string& keyName)
{
    // Root and key are kept before anything can fail, as Write needs them later even when no value
    // exists yet. A missing value counts as success and leaves the current keys; only a failed
    // read returns false.
    m_registryRoot = root;
    m_keyName = keyName;
    CRegistryStore store;
    if (!store.Open(root, keyName) || !store.ValueExists(kKeyboardValueName))
        return true;
    plat::CDWordArray words;
    if (!store.ReadDWordArray(kKeyboardValueName, words))
        return false;
    store.Close();
    ApplyKeyboardWords(words);
    UpdateWndTable();
    return true;
}

bool CAcceleratorManager::Write()
{
    const plat::CDWordArray words = BuildKeyboardWords();
    CRegistryStore store;
    if (!store.Open(m_registryRoot, m_keyName))
        return false;
    const bool ok = store.WriteObject(kKeyboardValueName, CDWordArrayStorable(words));
    store.Close();
    return ok;
}

}  // namespace velmora
