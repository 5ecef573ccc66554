/*
 * Turns the protocol buses shown in the packet list into loaded plug-in buttons, then routes
 * presses of those buttons. Collecting modules, finding their libraries and initialising the
 * holders must run in that order, because each step indexes the lists filled before it: a library
 * entry points back to its module, and the module gives the number of buttons. A press is matched
 * by command id against the holders and either goes to the plug-in's own handler or toggles a
 * filter entry; those entries later decide which rows match.
 */
#include "packet_plugins.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "bus_module_manager.h"
#include "busmodule/bus_module.h"
#include "packet_list_model.h"
#include "packet_rows.h"
#include "platform/message_box.h"

namespace velmora {

void CPacketPlugIns::CollectPlugInModules(IPacketListSource& doc)
{
    m_filters.clear();
    m_moduleNames.clear();
    m_buttonCounts.clear();
    for (int i = 0; i < doc.GetBusCount(); ++i) {
        IPacketBus* bus = doc.GetBus(i);
        if (!bus || !bus->IsProtocolBus() || !bus->IsInPacketList())
            continue;
        bus->LockModule();
        const int n = bus->GetListColumnCount();
        bus->UnlockModule();
        const std::string name = bus->GetModuleName();
        // Two buses with the same module give one entry, and a module with no columns gives none.
        // Both lists grow together, so one index serves the name and its button count.
        if (n > 0 && std::find(m_moduleNames.begin(), m_moduleNames.end(), name) == m_moduleNames.end()) {
            m_moduleNames.push_back(name);
            m_buttonCounts.push_back(static_cast<uint32_t>(n));
        }
    }
}

void CPacketPlugIns::FindPlugInLibraries(const IPacketListSource& doc)
{
    m_libraryPaths.clear();
    m_libraryModule.clear();
    for (size_t m = 0; m < m_moduleNames.size(); ++m) {
        std::string path;
        if (doc.FindModuleLibrary(m_moduleNames[m], path)) {
            // Only modules with a known library get an entry, so positions here can differ from
            // module positions. With two modules and a library for the second alone,
            // m_libraryModule is {1}.
            m_libraryPaths.push_back(path);
            m_libraryModule.push_back(static_cast<int>(m));
        }
    }
}

int CPacketPlugIns::GetPlugInButtonCount() const
{
    int n = 0;
    for (uint32_t c : m_buttonCounts)
        n += static_cast<int>(c);
    return n;
}

void CPacketPlugIns::DestroyHolders()
{
    m_holders.reset();  // each holder unloads its library
    m_nHolderCount = 0;
}

bool CPacketPlugIns::InitPacketPlugIns()
{
    DestroyHolders();
    if (m_moduleNames.empty()) {
        m_bReady = true;
        return true;
    }
    // Sized for all listed modules, which is an upper bound, since modules without a library use
    // no slots. Counts of 2 and 3 with a library for the second only give 5 slots, 3 of them used.
    m_holders = std::make_unique<CToolbarPlugInHolder[]>(static_cast<size_t>(GetPlugInButtonCount()));
    for (size_t l = 0; l < m_libraryPaths.size(); ++l) {
        const uint32_t count = m_buttonCounts[static_cast<size_t>(m_libraryModule[l])];
        for (uint32_t j = 0; j < count; ++j) {
            // The count doubles as the next free slot and grows only after loading and
            // initialising succeed, so a holder that failed stays out of reach of GetHolder and
            // the command search.
            CToolbarPlugInHolder& h = m_holders[static_cast<size_t>(m_nHolderCount)];
            h.SetContext(m_pToolbar);
            if (!h.Load(m_libraryPaths[l])) {
                plat::MessageBox(kPlugInLoadError);
                return false;
            }
            if (!h.Init(static_cast<int>(j))) {
                plat::MessageBox(kPlugInInitError);
                return false;
            }
            char name[kPlugInCaptionSize] = {};
            h.ReadName(name);
            ++m_nHolderCount;
        }
    }
    m_bReady = true;
    return true;
}

CToolbarPlugInHolder* CPacketPlugIns::GetHolder(int i) const
{
    return m_holders && i >= 0 && i < m_nHolderCount ? &m_holders[static_cast<size_t>(i)] : nullptr;
}

bool CPacketPlugIns::GetPlugInCaption(int commandId, std::string& text) const
{
    for (int i = 0; i < m_nHolderCount; ++i)
        if (m_holders[static_cast<size_t>(i)].GetCommandId() == commandId) {
            text = m_holders[static_cast<size_t>(i)].GetCaption();
            return true;
        }
    return false;
}

CPacketPlugIns::CommandKind CPacketPlugIns::OnPlugInCommand(int commandId, int code, void* extra, void* handlerInfo)
{
    CommandKind done = CommandKind::None;
    for (int i = 0; i < m_nHolderCount; ++i) {
        CToolbarPlugInHolder& h = m_holders[static_cast<size_t>(i)];
        // Unload keeps the command id, so the instance check is what skips a button whose library
        // is gone.
        if (h.GetCommandId() != commandId || !h.GetInstance())
            continue;
        if (h.IsEventButton()) {
            auto handler = reinterpret_cast<PlugInEventHandlerFn>(h.FindExport(kPlugInEventHandlerExport));
            if (handler) {
                // The handler changes the decoder's state: inside its module's gate, as every
                // decode. It may open a window of its own, so it runs as a modal call: the
                // nested loop's calls on this thread go through, other threads wait.
                auto table = reinterpret_cast<BusModuleTable* (*)()>(h.FindExport("QDLAGetBusModule"));
                if (const BusModuleTable* t = table ? table() : nullptr)
                    BusModuleGate(t).CallModal([&] { handler(commandId, code, extra, handlerInfo); });
                else
                    handler(commandId, code, extra, handlerInfo);
            } else {
                plat::MessageBox(kPlugInHandlerError);
                h.Unload();
            }
            done = CommandKind::Event;
            continue;
        }
        auto format = reinterpret_cast<GetFiltrateFormatFn>(h.FindExport(kGetFiltrateFormatExport));
        int16_t kind = -1;
        if (format && BusIsTrue(format(commandId, &kind))) {
            // The comparison stops at 49 characters, the same bound as the copy below, so a
            // 60-character name still finds its shortened entry and the second press removes it.
            auto same = std::find_if(m_filters.begin(), m_filters.end(), [&](const auto& e) {
                return e->commandId == commandId && std::strncmp(e->plugInName, h.GetName().c_str(),
                                                                 sizeof e->plugInName - 1) == 0;
            });
            if (same != m_filters.end()) {
                m_filters.erase(same);
            } else {
                auto entry = std::make_unique<PacketFilterEntry>();
                entry->commandId = commandId;
                // The array starts zeroed and the copy leaves its last byte alone, so the stored
                // name is always terminated.
                std::strncpy(entry->plugInName, h.GetName().c_str(), sizeof entry->plugInName - 1);
                entry->kind = kind;
                m_filters.push_back(std::move(entry));
            }
        }
        done = CommandKind::Filter;
    }
    return done;
}

bool CPacketPlugIns::MatchesFilter(const CPacketRow& row) const
{
    for (int f = 0; f < row.GetFieldCount(); ++f) {
        const CPacketField* field = row.GetField(f);
        if (!field)
            continue;
        // The cast matters for negative kinds: -1 becomes 65535 and can equal a field's unsigned
        // kind, while a plain comparison would promote both to int and not match.
        for (const auto& e : m_filters)
            if (field->GetKind() == static_cast<uint16_t>(e->kind) && row.m_moduleName == e->plugInName)
                return true;
    }
    return false;
}

}  // namespace velmora
