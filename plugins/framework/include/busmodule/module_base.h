// What every decoder library carries: its static state, the common slots of
// the interface block, the record appender, and the system's module identities.
#pragma once
#include <cstdint>

#include "busmodule/bus_data_array.h"
#include "busmodule/bus_lists.h"
#include "busmodule/bus_module.h"

// What a decoder supplies to the framework's table skeleton.
struct BusModuleSpec {
    const char* description;           // "UART MODULE V2.13.03(CN01)"
    const char* shortName;             // "UART"
    const char* internalName;          // "uartv10000"
    const char* identification;        // fixed text at interface + 0
    const PacketItemRecord* items;     // field-kind table
    int itemCount;
    void* settings;                    // the SettingsBlock
    int settingsSize;
    void (*resetSettings)();           // decoder defaults, applied by InitBusModule
    int requiredChannels;              // GetRequiredChannelCount
    // The decoder core: appends records for [start, end) of the attached record.
    void (*decode)(const CBPOParamters& record, uint32_t start, uint32_t end);
    // Optional: copies what the decoder needs when a record is attached.
    void (*attach)(const CBPOParamters& record);
};

// A decoder library's static state (one per library).
struct BusModuleState {
    uint16_t hostCode = 0;
    uint16_t modelId = 0;
    CBPOParamters* record = nullptr;   // attached last
    uint32_t decodeEnd = 0;            // end of the running decode
    const BusModuleSpec* desc = nullptr;
    CBusDataArray mainStore;
    CBusDataArray secondStore;
    DecodedTextList texts;
    BusSignalList signalList;
};

// The library's state.
BusModuleState& ModuleState();

// Fills table with the module's texts and the framework's common slots (answers
// 0, false or the argument where a decoder has nothing to say); a decoder then
// replaces the slots it implements.
void InitBusModuleTable(BusModuleTable& table, const BusModuleSpec& desc, BusModuleInterface* (*getter)());

// Appends a record to the main store, its position clipped to the decode end; 0.
int AddBusRecord(uint32_t position, int64_t data, int16_t kind, uint32_t colour);
// Appends a record with A, B and a text (C = the text's index), clipped to the sample count; 0.
int AddBusRecordText(uint32_t position, int64_t data, int16_t kind, uint32_t colour,
                     int16_t a, int16_t b, const char* text);

// The fixed identity and answers of one module of the system.
struct BusModuleIdentity {
    const char* module;                // library name ("uartmod")
    const char* description;
    const char* shortName;
    const char* internalName;
    int settingsSize;
    int kindCount;
    int requiredChannels;
    int listButtons;                   // GetListColumnCount(1)
    bool memoryAnalysis;
    bool memoryKindLists;
    char describe;                     // 'p' by the packet page, 'n' never, 'a' always
    bool moduleView;
};

// The identity of a module by library name, or nullptr.
const BusModuleIdentity* FindModuleIdentity(const char* module);
// All twenty identities.
const BusModuleIdentity* ModuleIdentities(int* count);
