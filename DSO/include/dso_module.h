// The oscilloscope module's tables: what "DSO.so" hands out through its
// export QDLAGetDSOModule, shared by the module and its host. Plain C calls;
// bool results are ints (non-zero = true), times in ns, levels in mV.
#pragma once
#include <cstdint>

extern "C" {

struct DsoFunctionTable {
    const char* ident;  // the module's identification text
    void* zero1;
    void* zero2;
    // slots 0..19
    int (*ShowDsoSettings)(int unused, int language, char* caption);
    int (*ConnectScope)(int connected);
    int (*CloseScope)();
    int (*GetScopeTimePerDiv)(int64_t* ns);
    int (*GetScopeChannelCount)(int* count);
    int (*GetScopeTriggerLevel)(int* mv);
    int (*GetScopeChannelOffset)(int channel, int* mv);
    int (*GetScopeTriggerTime)(double* ns, int flag);
    int (*ReadScopeWaveform)(int channel, int32_t* samples);
    int (*SetScopeRunState)(int mode, int one);
    int (*SetScopeAcquireState)(int state);
    int (*GetScopeRecordRange)(int* first, int* last);
    int (*GetScopeStackingDelay)();
    int (*IsScopeConnected)();
    int (*GetScopeBrand)();
    // Copies the connected model's text into the caller's buffer of size bytes; gives the buffer.
    char* (*GetScopeModel)(char* model, int size);
    double (*GetPicoSampleInterval)();
    double (*GetScopeSampleRatio)(int64_t durationNs, int64_t points, double nsPerSample);
    double (*GetScopePointInterval)(int64_t durationNs, int64_t points);
    double (*GetScopeRecordDuration)(int64_t timePerDivNs);
    // slots 20..34: stubs
    int (*DsoSlotReturnZero1)();
    int (*DsoSlotReturnZero2)();
    int (*DsoSlotReturnZero3)();
    int (*DsoSlotReturnZero4)();
    int (*DsoSlotReturnZero5)();
    int (*DsoSlotReturnZero6)();
    int (*DsoSlotReturnZero7)();
    intptr_t (*DsoSlotReturnArg1)(intptr_t word);
    int (*DsoSlotReturnFalse1)();
    int (*DsoSlotReturnFalse2)();
    intptr_t (*DsoSlotReturnArg2)(intptr_t word);
    intptr_t (*DsoSlotReturnArg3)(intptr_t word);
    intptr_t (*DsoSlotReturnArg4)(intptr_t word);
    intptr_t (*DsoSlotReturnArg5)(intptr_t word);
    intptr_t (*DsoSlotReturnArg6)(intptr_t word);
};

struct DsoModuleTable {
    uint32_t version;   // kDsoModuleVersion
    const char* description;
    const char* name;
    DsoFunctionTable* (*GetDsoFunctionTable)();
    DsoFunctionTable functions;  // the table GetDsoFunctionTable gives, embedded
};

using QDLAGetDSOModuleFn = DsoModuleTable* (*)();
}

// The slots in order, for checks that walk the table.
inline constexpr int kDsoSlotCount = 35;
static_assert(sizeof(DsoFunctionTable) == (3 + kDsoSlotCount) * sizeof(void*));

namespace velmora::decoding {
inline constexpr uint32_t kDsoModuleVersion = 10000;
inline constexpr const char* kDsoLibraryName = "DSO.so";
inline constexpr const char* kDsoExportName = "QDLAGetDSOModule";
} // namespace velmora::decoding
