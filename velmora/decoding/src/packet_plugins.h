// The packet list's plug-in buttons: the decoder libraries of the listed buses
// that offer toolbar buttons, one holder per button, the routing of a button's
// command, and the packet filters the filter buttons switch on and off.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "busmodule/toolbar_plugin.h"
#include "toolbar_plugin_holder.h"

namespace velmora {

class CPacketRow;
class IPacketListSource;

// A filter button that is switched on.
struct PacketFilterEntry {
    int commandId = 0;
    char plugInName[50] = {};
    int16_t kind = -1;
};

// The messages of the plug-in buttons.
inline constexpr const char* kPlugInLoadError =
    "ERROR: Could not initialize Invalid or corrupt Plug-In\nPlease re-install it!!!";
inline constexpr const char* kPlugInInitError =
    "ERROR: Could not initialize InInvalid or corrupt Plug-In\nPlease re-install it!!!";
inline constexpr const char* kPlugInHandlerError =
    "ERROR: Could not find PlugInEventHandler function in Plug-In\nDLL corrupt or valid\nRe-Install Plug-In\n"
    "Un-Loading currently cloaded instance of this Plug-In";

class CPacketPlugIns {
public:
    CPacketPlugIns() = default;
    ~CPacketPlugIns() { DestroyHolders(); }
    CPacketPlugIns(const CPacketPlugIns&) = delete;
    CPacketPlugIns& operator=(const CPacketPlugIns&) = delete;

    // The toolbar every holder hands to InitPlugIn.
    void SetToolbar(ToolbarHostContext* toolbar) { m_pToolbar = toolbar; }

    // Drops the filters; lists each module of a listed protocol bus that offers buttons, once.
    void CollectPlugInModules(IPacketListSource& doc);
    // The library path of each listed module the manager knows.
    void FindPlugInLibraries(const IPacketListSource& doc);
    // One loaded and initialised holder per button; false (and the message) at the first failure.
    bool InitPacketPlugIns();
    // Every holder unloads its library.
    void DestroyHolders();

    int GetPlugInButtonCount() const;
    int GetModuleCount() const { return static_cast<int>(m_moduleNames.size()); }
    const std::vector<std::string>& ModuleNames() const { return m_moduleNames; }
    const std::vector<std::string>& LibraryPaths() const { return m_libraryPaths; }
    int GetHolderCount() const { return m_nHolderCount; }
    CToolbarPlugInHolder* GetHolder(int i) const;
    bool IsReady() const { return m_bReady; }
    bool HasHolders() const { return static_cast<bool>(m_holders); }
    // The caption of the holder with that command id (the button's tip).
    bool GetPlugInCaption(int commandId, std::string& text) const;

    // What a press did.
    enum class CommandKind { None, Event, Filter };
    // A plug-in button was pressed: an event goes to the plug-in, a filter is toggled.
    CommandKind OnPlugInCommand(int commandId, int code, void* extra, void* handlerInfo);

    const std::vector<std::unique_ptr<PacketFilterEntry>>& FilterEntries() const { return m_filters; }
    bool HasFilter() const { return !m_filters.empty(); }
    // Some field of the row has the kind of an entry whose name is the row's module name.
    bool MatchesFilter(const CPacketRow& row) const;

private:
    ToolbarHostContext* m_pToolbar = nullptr;
    std::vector<std::string> m_moduleNames;
    std::vector<uint32_t> m_buttonCounts;
    std::vector<std::string> m_libraryPaths;
    std::vector<int> m_libraryModule;  // module index of each library path
    std::unique_ptr<CToolbarPlugInHolder[]> m_holders;
    int m_nHolderCount = 0;
    bool m_bReady = false;
    std::vector<std::unique_ptr<PacketFilterEntry>> m_filters;
};

}  // namespace velmora
