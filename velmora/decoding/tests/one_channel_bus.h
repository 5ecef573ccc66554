// A one-channel bus of a hand-built capture bound to a decoder library from a
// plug-in folder as the host binds it (module found by its internal name, a
// saved settings block handed over, the Dp bar at the record's end).
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "bus_data_item.h"
#include "bus_module_manager.h"
#include "fake_bus_document.h"

class OneChannelBus {
public:
    OneChannelBus(const char* pluginFolder, uint32_t length, double sampleRate, int channel,
                  const std::vector<uint32_t>& transitions)
    {
        m_manager.SetPluginFolder(pluginFolder);
        m_manager.SetModelIdSource([] { return uint16_t{0x1234}; });
        m_manager.Scan();
        m_doc.manager = &m_manager;
        m_doc.recordLength = m_doc.sampleCount = length;
        m_doc.frequency = sampleRate;
        m_doc.bars[4] = length;
        m_doc.transitions[channel] = transitions;
        m_doc.AddBus(kBusId, "BUS1", {channel});
        m_bus = std::make_unique<CBusDataItem>(&m_doc, length, kBusId);
        m_bus->SetChannel(0, channel);
        m_bus->AddChannelSlot();
        m_bus->SetHasModule(true);
        m_bus->SetProtocolBus(true);
    }

    // Binds the module of that internal name, the saved block (when given) offered to it.
    bool Bind(const char* internalName, const std::vector<uint8_t>& savedBlock = {})
    {
        m_bus->SetModuleName(internalName);
        if (!savedBlock.empty())
            m_bus->SetModuleSettings(savedBlock.data(), static_cast<int>(savedBlock.size()));
        return m_bus->ReloadModule();
    }

    CBusDataItem& Bus() { return *m_bus; }

    // Kind and value of every decoded record whose kind `keep` accepts.
    template <class Keep>
    std::vector<std::pair<int16_t, int64_t>> Fields(Keep keep) const
    {
        std::vector<std::pair<int16_t, int64_t>> out;
        for (int r = 0; r < m_bus->GetRecordCount(); ++r)
            if (keep(m_bus->GetRecordKind(r)))
                out.push_back({m_bus->GetRecordKind(r), m_bus->GetRecordValue(r)});
        return out;
    }

private:
    static constexpr int32_t kBusId = 10;
    CBusModuleManager m_manager;
    FakeBusDocument m_doc;
    std::unique_ptr<CBusDataItem> m_bus;
};
