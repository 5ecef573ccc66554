// A decoder library bound through the host to a one-line bus of a fake
// document: the plug-in folder scanned, the line on one channel, the bus
// item bound to the module by its internal name.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "bus_data_item.h"
#include "bus_module_manager.h"
#include "fake_bus_document.h"

struct OneLineBus {
    OneLineBus(const char* pluginFolder, const char* internalName, const std::vector<uint32_t>& line,
               uint32_t length, double sampleRate, int channel)
    {
        manager.SetPluginFolder(pluginFolder);
        manager.SetModelIdSource([] { return uint16_t{0x1234}; });
        manager.Scan();
        doc.manager = &manager;
        doc.recordLength = doc.sampleCount = length;
        doc.frequency = sampleRate;
        doc.transitions[channel] = line;
        doc.AddBus(10, "BUS1", {channel});
        bus = std::make_unique<CBusDataItem>(&doc, length, 10);
        bus->SetChannel(0, channel);
        bus->AddChannelSlot();
        bus->SetHasModule(true);
        bus->SetProtocolBus(true);
        bus->SetModuleName(internalName);
        bound = bus->ReloadModule();
    }

    CBusModuleManager manager;
    FakeBusDocument doc;
    std::unique_ptr<CBusDataItem> bus;
    bool bound = false;
};
