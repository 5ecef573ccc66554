// The unit library's calls as a table, so the unit-access layer can run
// against the linked library or against a stand-in.
#pragma once
#include "hw_record.h"

namespace velmora {

struct HwLibrary {
    int (*GetTotalDeviceCount)();
    int (*GetDevPID)(int index);
    int (*GetDevSerialNumber)(char* buffer12, int index);
    int (*Try_Check_Device)(uint16_t vendorId, uint16_t productId, uint8_t* buffer80, uint32_t* value);
    int (*Check_Device)(uint16_t vendorId, uint16_t modelId, Analyzer_HardWare_Data_Struct* hw,
                        Analyzer_HardWare_Function* fn);
    int (*Start_Config_OutSide_Device)(Analyzer_HardWare_Data_Struct* hw);
    int (*SetWorkDevice)(int index);
    int (*Set_HardWare_All_Control_Parameter)(Analyzer_HardWare_Data_Struct* hw);
    int (*Analyzer_Reset)(Analyzer_HardWare_Data_Struct* hw);
    int (*Analyzer_Start_Work)(Analyzer_HardWare_Data_Struct* hw);
    int (*Analyzer_Stop_Work)(Analyzer_HardWare_Data_Struct* hw);
    int (*Check_Device_Busy)(Analyzer_HardWare_Data_Struct* hw);
    int (*Read_RAM_Data)(Analyzer_HardWare_Data_Struct* hw);
    int (*Read_Device_Status_Flag)(Analyzer_HardWare_Data_Struct* hw);
};

// The linked unit library; without one, a table that reports no devices and fails every call.
HwLibrary DefaultHwLibrary();

} // namespace velmora
