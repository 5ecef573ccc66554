// Finds the decoder libraries, lists them by name and binds one by its internal name.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bus_module_gate.h"
#include "busmodule/bus_module.h"

// One usable decoder library.
struct BusModuleEntry {
    std::string description;   // table + description
    std::string path;          // library file
    std::string internalName;  // table + internalName
};

class CBusModuleManager {
public:
    CBusModuleManager();
    ~CBusModuleManager();
    CBusModuleManager(const CBusModuleManager&) = delete;
    CBusModuleManager& operator=(const CBusModuleManager&) = delete;

    // Uses this folder instead of the one above the executable (tests pass a temporary one).
    void SetPluginFolder(const std::string& folder) { m_pluginFolder = folder; }
    // Where the connected unit's model id comes from (0 when not set).
    void SetModelIdSource(std::function<uint16_t()> source) { m_modelIdSource = std::move(source); }

    // Host code 3090, model id, then the path list and the entries rebuilt.
    void Scan();
    // Fills the path list with the plug-in folder's "*.so" files.
    void FindModuleFiles();
    // Probes every path and adds the usable ones; true.
    bool ReadModuleNames();
    // Probes the library at path index for its two names.
    bool ReadModuleInfo(int index, std::string& internalName, std::string& description);
    // Appends an entry; false when it cannot be created.
    bool AddModuleEntry(const std::string& description, const std::string& path, const std::string& internalName);
    // Path of the first entry with that internal name (exact).
    bool FindModule(const std::string& internalName, std::string& path) const;
    // Loads and binds the decoder; nullptr on any failure. Free it with FreeBusModule.
    BusModuleTable* LoadModule(const std::string& internalName);
    // Number of entries.
    int GetModuleCount() const { return static_cast<int>(m_modules.size()); }
    // The two names of entry index; false outside the list.
    bool GetModuleInfo(int index, std::string& internalName, std::string& description) const;
    // Deletes every entry.
    void ClearModules();

    // The library paths found by the last FindModuleFiles.
    const std::vector<std::string>& LibraryPaths() const { return m_paths; }
    uint16_t HostCode() const { return m_hostCode; }
    uint16_t ModelId() const { return m_modelId; }

    // The plug-in folder for an executable path: "Protocol_PlugInsA" in the
    // folder three levels above the executable's folder; empty when too shallow.
    static std::string PluginFolderForExecutable(const std::string& exePath);
    // Full path of the running executable.
    static std::string ExecutablePath();

private:
    std::string m_pluginFolder;
    std::function<uint16_t()> m_modelIdSource;
    uint16_t m_hostCode = 0;
    uint16_t m_modelId = 0;
    std::vector<std::string> m_paths;
    std::vector<std::unique_ptr<BusModuleEntry>> m_modules;
};

// Gives up one load of a bound decoder (the library stays while others hold it).
void FreeBusModule(BusModuleTable* table);
// The gate that serialises calls into one decoder library (bus_module_gate.h says who calls).
CBusModuleGate& BusModuleGate(const BusModuleTable* table);
