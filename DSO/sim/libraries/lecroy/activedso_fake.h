// The stand-in LeCroy scope control's settings, beside its entry points: tests
// reach them with dlsym on the same library the driver loaded. Every call is
// logged as one line ("Connect GPIB0: 7", "Method12 1", "Write *IDN?").
#pragma once
#include <cstdint>

extern "C" {
// The instrument answers the connection texts of this GPIB address and of this IP text
// (-1 / empty: none).
typedef void (*ActiveDsoFakeSetInstrumentFn)(int gpibAddress, const char* ip);
// The reply read after a command was written (the reply to any other command is empty).
typedef void (*ActiveDsoFakeSetReplyFn)(const char* command, const char* reply);
// Failures: creation fails; writes fail; replies come back empty.
typedef void (*ActiveDsoFakeSetFaultsFn)(int createFails, int writesFail, int emptyReplies);
// The waveform array's lower bound (0 or 1) and its number of elements.
typedef void (*ActiveDsoFakeSetArrayFn)(int32_t lower, int32_t count);
typedef int (*ActiveDsoFakeLogFn)(char* out, int size);
typedef void (*ActiveDsoFakeClearLogFn)();
}

namespace activedsofake {
// Element i of the array (counted from its lower bound) in volts.
inline double Sample(int i) { return (i % 100) * 0.01 - 0.5; }
} // namespace activedsofake
