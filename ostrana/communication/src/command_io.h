// The link calls of the command layer, through the services of SetCommandIo.
#pragma once
#include "platform/visa.h"

#include <cstddef>

namespace ostrana {

// taken (when given) receives the bytes the write took.
ViStatus CommandWrite(ViSession s, const void* bytes, std::size_t n, ViUInt32* taken = nullptr);
// Reads at most n bytes; got is what came.
ViStatus CommandRead(ViSession s, void* buffer, std::size_t n, std::size_t& got);
ViStatus CommandSetAttribute(ViSession s, ViAttr attr, ViAttrState value);

} // namespace ostrana
