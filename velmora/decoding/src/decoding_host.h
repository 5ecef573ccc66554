// The decoding host of the program: the bus factory of the documents, the
// project file's bus hooks, the decoder-module manager and the hook through
// which decoder libraries show their message boxes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "busmodule/bus_module.h"
#include "project_file.h"

class CBusModuleManager;

// VelmoraPlugInMessageBox (declared with the module interface), the message box
// a decoder library raises, is defined by this host: queued to the UI thread,
// so a decode that holds its module's lock never waits on it.

namespace velmora {

// The project file's bus steps; every other step goes to the host installed before it.
class CDecodingProjectHost : public IProjectFileHost {
public:
    CDecodingProjectHost(CBusModuleManager& manager, IProjectFileHost* next) : m_manager(manager), m_next(next) {}

    void ScanBusModules(CVelmoraDoc& doc) override;
    void RebuildSpecialBuses(CVelmoraDoc& doc) override;
    void BindLoadedBus(CVelmoraDoc& doc, int busIndex) override;
    void AddBarAccelerator(uint32_t commandId, const std::string& barName) override;
    void SendTriggerModuleSettings(CVelmoraDoc& doc) override;
    void OnDocumentOpened(CVelmoraDoc& doc) override;
    std::string GetComputerName() const override;

private:
    CBusModuleManager& m_manager;
    IProjectFileHost* m_next;
};

// The manager whose modules every document's buses use.
CBusModuleManager& GetBusModuleManager();

// Installs the bus factory, the project-file host (over the one installed before)
// and the module manager's model id source, and scans the plug-in folder
// "Protocol_PlugInsA" three levels above programFolder (empty: the running program's folder).
void InstallDecodingHost(const std::string& programFolder, std::function<uint16_t()> modelId = {});
// Takes back what InstallDecodingHost installed.
void UninstallDecodingHost();

} // namespace velmora
