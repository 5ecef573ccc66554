// The oscilloscope module's tables: what "DSO.so" hands out through its
// export QDLAGetDSOModule. Plain C calls; bool results are ints.
#pragma once
#include <cstdint>

extern "C" {

// Both sides find a call by its offset in this struct, so the order and the placeholder members
// are part of the contract with the library. An entry added, dropped or moved here would make
// calls land on the wrong function.
struct DsoFunctionTable {
    const char* ident;
    void* zero1;
    void* zero2;
    int (*ShowDsoSettings)(int unused, int language, char* caption);
    void* unused10;
    int (*CloseScope)();
    int (*GetScopeTimePerDiv)(int64_t* ns);
    int (*GetScopeChannelCount)(int* count);
    int (*GetScopeTriggerLevel)(int* mv);
    int (*GetScopeChannelOffset)(int channel, int* mv);
    int (*GetScopeTriggerTime)(double* ns, int flag);
    // No capacity is passed along with samples, so the caller has to size the array for the whole
    // record before the call.
    int (*ReadScopeWaveform)(int channel, int32_t* samples);
    int (*SetScopeRunState)(int mode, int one);
    int (*SetScopeAcquireState)(int state);
    int (*GetScopeRecordRange)(int* first, int* last);
    int (*GetScopeStackingDelay)();
    int (*IsScopeConnected)();
    int (*GetScopeBrand)();
    void* unused48;
    void* unused4C;
    double (*GetScopeSampleRatio)(int64_t durationNs, int64_t points, double nsPerSample);
    double (*GetScopePointInterval)(int64_t durationNs, int64_t points);
    double (*GetScopeRecordDuration)(int64_t timePerDivNs);
};

// The returned pointers belong to the library, so neither this table nor the function table may be
// used once it is unloaded.
struct DsoModuleTable {
    uint32_t version;   // kDsoModuleVersion
    const char* description;
    const char* name;
    DsoFunctionTable* (*GetDsoFunctionTable)();
};

using QDLAGetDSOModuleFn = DsoModuleTable* (*)();
}

namespace velmora::decoding {
inline constexpr uint32_t kDsoModuleVersion = 10000;
inline constexpr const char* kDsoLibraryName = "DSO.so";
// Has to match the exported symbol letter for letter, as the lookup goes by name.
inline constexpr const char* kDsoExportName = "QDLAGetDSOModule";
} // namespace velmora::decoding
