// The words a decoder module writes into the kind-list record besides its
// lists: the bus type, the address mode and, for bus type 50, the address
// sub-mode (the 32-bit word that follows the two, at the start of the
// record's reserved bytes).
#pragma once
#include <cstdint>
#include <cstring>

#include "busmodule/bus_module.h"

namespace velmora {

inline int32_t MemBusType(const CMemKindLists& l)
{
    return static_cast<int32_t>(l.m_nModuleValue1);
}

inline int32_t MemAddressMode(const CMemKindLists& l)
{
    return static_cast<int32_t>(l.m_nModuleValue2);
}

inline int32_t MemAddressSubMode(const CMemKindLists& l)
{
    int32_t v = 0;
    std::memcpy(&v, l.m_reserved152, sizeof v);
    return v;
}

inline void SetMemAddressSubMode(CMemKindLists& l, int32_t v)
{
    std::memcpy(l.m_reserved152, &v, sizeof v);
}

} // namespace velmora
