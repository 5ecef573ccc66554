// What the test decoder library lets a test script and observe.
#pragma once
#include <cstdint>

struct TestModuleControl {
    int initAnswer = 1;            // what InitBusModule answers when a host identity is stored
    uint16_t hostCode = 0;         // as SetHostIdentity received them
    uint16_t modelId = 0;
    int32_t generation = 0;        // as InitBusModule received it
    int inits = 0;                 // InitBusModule calls: one per load
    bool logging = true;           // slot calls are logged
    char log[2048] = {};           // slot names (or numbers) called, each followed by ';'
    bool failGrowth = false;       // the decode asks a column for more room than it can get
    bool throwOnAttach = false;    // AttachBusRecord lets an allocation failure out to the host
};

using TestModuleControlFn = TestModuleControl* (*)();
