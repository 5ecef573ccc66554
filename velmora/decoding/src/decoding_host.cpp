// The decoding host: factory, project-file hooks and the decoder message hook.
#include "decoding_host.h"

#include "bus_data_item.h"
#include "bus_item_legacy.h"
#include "bus_module_manager.h"
#include "doc_bus_binding.h"
#include "doc_host.h"
#include "velmora_doc.h"

#include "platform/message_box.h"
#include "platform/ui_call.h"

#include <memory>
#include <mutex>

// The box is shown later on the UI thread, so both texts are copied before returning and the
// library may free its buffers at once. The value returned is the default answer for these flags,
// not what the user clicks. A null text becomes empty; a null or empty caption becomes the
// standard one.
extern "C" __attribute__((visibility("default"))) int VelmoraPlugInMessageBox(const char* text, const char* caption,
                                                                               unsigned flags)
{
    std::string t = text ? text : "";
    std::string c = caption && *caption ? caption : plat::kMessageBoxCaption;
    plat::UiCall::Post([t = std::move(t), c = std::move(c), flags] { plat::MessageBox(t, c, flags); });
    return plat::DefaultAnswer(flags);
}

namespace velmora {

namespace {

// Held by install and uninstall for their whole run, so g_host and g_previousHost change together.
std::mutex g_installMutex;
std::unique_ptr<CDecodingProjectHost> g_host;
IProjectFileHost* g_previousHost = nullptr;

uint16_t CurrentModelId()
{
    return static_cast<uint16_t>(CurrentIdentity().GetModelId());
}

} // namespace

void CDecodingProjectHost::ScanBusModules(CVelmoraDoc& doc)
{
    m_manager.Scan();
    if (m_next)
        m_next->ScanBusModules(doc);
}

void CDecodingProjectHost::RebuildSpecialBuses(CVelmoraDoc& doc)
{
    RebuildSpecialBusItems(doc, &m_manager);
}

// The bus needs its document before ReloadModule can run, and the module's interface is read only
// after the reload succeeded.
void CDecodingProjectHost::BindLoadedBus(CVelmoraDoc& doc, int busIndex)
{
    CBusDataItem* bus = AsBusItem(doc.GetBusAt(busIndex));
    if (!bus)
        return;
    BindBusItemToDocument(*bus, doc, &m_manager);
    // A module that is not installed leaves a plain bus; its saved block is kept.
    if (!bus->ReloadModule())
        return;
    // The built-in I2C and SPI buses of an old project: their blocks over the module's defaults.
    BusModuleInterface* iface = bus->GetModuleInterface();
    // The block's size tells an old block from the module's own: "iicv10000" with 212 bytes or
    // "spiv10000" with 104 is converted, any other size is left as it was saved.
    const std::vector<uint8_t> legacy = bus->GetModuleSettings();
    const bool iic = bus->GetModuleName() == kLegacyIicModule && legacy.size() == kLegacyIicBlockSize;
    const bool spi = bus->GetModuleName() == kLegacySpiModule && legacy.size() == kLegacySpiBlockSize;
    if (!iface || !(iic || spi))
        return;
    // The defaults pointer comes from the module and the conversion still reads it, so the gate
    // stays locked until the new settings are stored. The module must accept InitBusModule before
    // it is asked for its block.
    std::lock_guard<CBusModuleGate> lock(BusModuleGate(bus->GetModuleTable()));
    if (!iface->InitBusModule || !iface->GetSettingsBlock || !BusIsTrue(iface->InitBusModule(iface, kBusHostGeneration)))
        return;
    int32_t size = 0;
    const auto* defaults = static_cast<const uint8_t*>(iface->GetSettingsBlock(&size));
    const int n = static_cast<int>(legacy.size());
    const std::vector<uint8_t> block = iic ? ConvertLegacyIicBlock(legacy.data(), n, defaults, size)
                                           : ConvertLegacySpiBlock(legacy.data(), n, defaults, size);
    if (!block.empty())
        bus->SetModuleSettings(block.data(), static_cast<int>(block.size()));
}

void CDecodingProjectHost::AddBarAccelerator(uint32_t commandId, const std::string& barName)
{
    if (m_next)
        m_next->AddBarAccelerator(commandId, barName);
}

void CDecodingProjectHost::SendTriggerModuleSettings(CVelmoraDoc& doc)
{
    if (m_next)
        m_next->SendTriggerModuleSettings(doc);
}

void CDecodingProjectHost::OnDocumentOpened(CVelmoraDoc& doc)
{
    if (m_next)
        m_next->OnDocumentOpened(doc);
}

std::string CDecodingProjectHost::GetComputerName() const
{
    return m_next ? m_next->GetComputerName() : IProjectFileHost::GetComputerName();
}

CBusModuleManager& GetBusModuleManager()
{
    static CBusModuleManager manager;
    return manager;
}

// May be called again: the scan and the factory are renewed, but the host is created once, so it
// never becomes its own next host.
void InstallDecodingHost(const std::string& programFolder, std::function<uint16_t()> modelId)
{
    std::lock_guard<std::mutex> lock(g_installMutex);
    CBusModuleManager& manager = GetBusModuleManager();
    if (!programFolder.empty())
        manager.SetPluginFolder(CBusModuleManager::PluginFolderForExecutable(programFolder + "/program"));
    // Set before the scan, because Scan asks this source for the model id.
    manager.SetModelIdSource(modelId ? std::move(modelId) : std::function<uint16_t()>(CurrentModelId));
    manager.Scan();
    SetDocBusFactory([&manager](CVelmoraDoc& doc, uint32_t recordLength, int32_t rowId) {
        return MakeDocBusItem(doc, recordLength, rowId, &manager);
    });
    if (!g_host) {
        // Taking the current host out returns its pointer, which the new host needs at
        // construction to forward to.
        IProjectFileHost* previous = SetProjectFileHost(nullptr);
        g_previousHost = previous;
        g_host = std::make_unique<CDecodingProjectHost>(manager, previous);
    }
    SetProjectFileHost(g_host.get());
    // The hook lives in this file so that every program that installs the host carries it.
    volatile auto hook = &VelmoraPlugInMessageBox;
    (void)hook;
}

void UninstallDecodingHost()
{
    std::lock_guard<std::mutex> lock(g_installMutex);
    // The factory goes first, then the earlier host is put back before g_host is destroyed, so the
    // registered pointer does not outlive its object.
    SetDocBusFactory({});
    if (g_host) {
        SetProjectFileHost(g_previousHost);
        g_host.reset();
        g_previousHost = nullptr;
    }
}

} // namespace velmora
