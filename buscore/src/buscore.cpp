// buscore: the bus-data classes for outside programs. The classes themselves
// are the decoder framework's; this library exports them (see buscore.map),
// including the column-size getters, which the framework defines inline.
#include "busmodule/bus_data_array.h"
#include "busmodule/bus_module.h"

namespace {

// Taking their addresses gives the inline getters an out-of-line body here.
using SizeGetter = int (CBusDataArray::*)() const;
[[maybe_unused]] const volatile SizeGetter kSizeGetters[] = {
    &CBusDataArray::GetBusPosArySize, &CBusDataArray::GetBusDataArySize, &CBusDataArray::GetBusFlagArySize,
    &CBusDataArray::GetBusClrArySize};

} // namespace

// GetAryCount is a second name of GetBusPosArySize: one entry point.
asm(".globl _ZNK13CBusDataArray11GetAryCountEv\n"
    ".set _ZNK13CBusDataArray11GetAryCountEv, _ZNK13CBusDataArray16GetBusPosArySizeEv\n");
