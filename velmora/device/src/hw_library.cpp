/*
 * Fills the call table through which the unit-access layer reaches the hardware. A build with
 * VELMORA_HAVE_HWPROC gets the library's own functions, and other builds get stubs that report no
 * devices and return -1.
 */
#include "hw_library.h"

#if defined(VELMORA_HAVE_HWPROC)
#include "hwproc.h"
#endif

namespace velmora {
#if !defined(VELMORA_HAVE_HWPROC)
namespace {

int NoCount() { return 0; }
int NoIndex(int) { return -1; }
int NoSerial(char*, int) { return -1; }
int NoTry(uint16_t, uint16_t, uint8_t*, uint32_t*) { return -1; }
int NoOpen(uint16_t, uint16_t, Analyzer_HardWare_Data_Struct*, Analyzer_HardWare_Function*) { return -1; }
int NoRecord(Analyzer_HardWare_Data_Struct*) { return -1; }

} // namespace
#endif

HwLibrary DefaultHwLibrary()
{
#if defined(VELMORA_HAVE_HWPROC)
    return HwLibrary{
        ::GetTotalDeviceCount, ::GetDevPID, ::GetDevSerialNumber, ::Try_Check_Device, ::Check_Device,
        ::Start_Config_OutSide_Device, ::SetWorkDevice, ::Set_HardWare_All_Control_Parameter,
        ::Analyzer_Reset, ::Analyzer_Start_Work, ::Analyzer_Stop_Work, ::Check_Device_Busy,
        ::Read_RAM_Data, ::Read_Device_Status_Flag,
    };
#else
    // Entries are matched by position, so their order must follow the fields of HwLibrary. NoIndex
    // stands in for both GetDevPID and SetWorkDevice.
    return HwLibrary{
        NoCount, NoIndex, NoSerial, NoTry, NoOpen, NoRecord, NoIndex, NoRecord,
        NoRecord, NoRecord, NoRecord, NoRecord, NoRecord, NoRecord,
    };
#endif
}

} // namespace velmora
