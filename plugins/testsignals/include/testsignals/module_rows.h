// A module's served field-kind rows as the host reads them (GetPacketItemEx),
// in a form tests compare and print.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "busmodule/bus_module.h"

namespace testsignals {

struct ItemRow {
    int32_t kind;
    std::string name;
    uint32_t colour;
    int32_t bits;
    std::string shortName;
    int shown = 1;
    bool operator==(const ItemRow& o) const = default;
};
std::ostream& operator<<(std::ostream& os, const ItemRow& r);

// Rows 0 .. GetPacketItemCount-1 through the interface.
std::vector<ItemRow> ServedItemRows(BusModuleInterface& iface);

// Whether LoadSettingsBlock (slots 20 and 22) copies the block GetSettingsBlock
// gives exactly when asked for its size, and leaves a buffer asked for one
// byte less, one more or none untouched.
bool SettingsCopiedOnlyAtTheirSize(BusModuleInterface& iface);

} // namespace testsignals
