// Field-kind rows read through a module's interface.
#include "testsignals/module_rows.h"

#include <cstring>

namespace testsignals {

// Reads what a module serves through its interface. ServedItemRows asks for the packet items one
// by one and gathers them as rows, which the stream operator prints in braces.
// SettingsCopiedOnlyAtTheirSize calls both settings loaders with wrong sizes and then the right
// one, and judges them by what they leave in its buffers.
std::ostream& operator<<(std::ostream& os, const ItemRow& r)
{
    return os << "{" << r.kind << ", \"" << r.name << "\", 0x" << std::hex << r.colour << std::dec << ", " << r.bits
              << ", \"" << r.shortName << "\", " << r.shown << "}";
}

std::vector<ItemRow> ServedItemRows(BusModuleInterface& iface)
{
    std::vector<ItemRow> rows;
    // A module without the count function yields no rows.
    const int32_t n = iface.GetPacketItemCount ? iface.GetPacketItemCount() : 0;
    for (int32_t r = 0; r < n; ++r) {
        int32_t kind = 0, colour = 0, bits = 0;
        char name[kPacketItemTextSize] = {}, shortName[kPacketItemTextSize] = {}, flag = 0;
        iface.GetPacketItemEx(r, &kind, &colour, name, &bits, shortName, &flag);
        rows.push_back({kind, name, static_cast<uint32_t>(colour), bits, shortName, flag});
    }
    return rows;
}

bool SettingsCopiedOnlyAtTheirSize(BusModuleInterface& iface)
{
    int32_t size = 0;
    const void* block = iface.GetSettingsBlock(&size);
    if (!block || size <= 0)
        return false;
    for (int32_t n : {size - 1, size + 1, 0})
        for (LoadSettingsBlockFn load : {iface.LoadSettingsBlock, iface.LoadSettingsBlock2}) {
            // The 16 spare bytes keep a copy of size + 1 bytes inside the buffer, and the 0xEE
            // fill makes a byte written there show up.
            std::vector<uint8_t> buffer(static_cast<size_t>(size) + 16, 0xEE);
            load(buffer.data(), n);
            if (buffer != std::vector<uint8_t>(buffer.size(), 0xEE))
                return false;
        }
    for (LoadSettingsBlockFn load : {iface.LoadSettingsBlock, iface.LoadSettingsBlock2}) {
        std::vector<uint8_t> buffer(static_cast<size_t>(size), 0xEE);
        load(buffer.data(), size);
        if (std::memcmp(buffer.data(), block, static_cast<size_t>(size)) != 0)
            return false;
    }
    return true;
}

} // namespace testsignals
