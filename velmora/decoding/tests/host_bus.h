// A decoder library as the host loads it, for the tests of the plug-ins: a
// module manager over a plug-in folder, a hand-built capture and one bus on
// it, bound to the module of an internal name.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bus_data_item.h"
#include "bus_module_manager.h"
#include "fake_bus_document.h"

struct HostBus {
    // Channel number and transition list of each bus member, in bus order.
    using Channels = std::vector<std::pair<int, std::vector<uint32_t>>>;

    HostBus(const char* pluginFolder, uint32_t length, double frequency, const Channels& channels,
            const std::string& internalName)
    {
        manager.SetPluginFolder(pluginFolder);
        manager.SetModelIdSource([] { return uint16_t{0x1234}; });
        manager.Scan();
        doc.manager = &manager;
        doc.recordLength = doc.sampleCount = length;
        doc.frequency = frequency;
        std::vector<int> numbers;
        for (const auto& [number, transitions] : channels) {
            doc.transitions[number] = transitions;
            numbers.push_back(number);
        }
        doc.AddBus(10, "BUS", numbers);
        bus = std::make_unique<CBusDataItem>(&doc, length, 10);
        for (size_t i = 0; i < numbers.size(); ++i) {
            bus->SetChannel(static_cast<int>(i), numbers[i]);
            bus->AddChannelSlot();
        }
        bus->SetHasModule(true);
        bus->SetProtocolBus(true);
        bus->SetModuleName(internalName);
    }

    // Kind and value of every decoded record whose kind `keep` accepts.
    template <class Keep>
    std::vector<std::pair<int16_t, int64_t>> Fields(Keep keep) const
    {
        std::vector<std::pair<int16_t, int64_t>> out;
        for (int r = 0; r < bus->GetRecordCount(); ++r)
            if (keep(bus->GetRecordKind(r)))
                out.push_back({bus->GetRecordKind(r), bus->GetRecordValue(r)});
        return out;
    }

    CBusModuleManager manager;
    FakeBusDocument doc;
    std::unique_ptr<CBusDataItem> bus;
};
