// Our plain C interface to the LeCroy scope control "libactivedso.so": the
// six calls the LeCroy driver makes of it (connect, method 12, write a command,
// read a reply, read a waveform array, disconnect) on a control it creates and
// destroys. Results are non-zero for success. The library is optional; DSO/sim
// builds a stand-in with the same entry points.
#pragma once
#include <cstdint>

extern "C" {

typedef struct ActiveDsoControl ActiveDsoControl;

// A new control; null when it cannot be made.
typedef ActiveDsoControl* (*ActiveDsoCreateFn)();
typedef void (*ActiveDsoDestroyFn)(ActiveDsoControl* control);
// Connects by a connection text ("GPIB0: 7", "IP: 10.0.0.5").
typedef int (*ActiveDsoConnectFn)(ActiveDsoControl* control, const char* connection);
// The control's method 12, called with 1 after every connection attempt.
typedef int (*ActiveDsoMethod12Fn)(ActiveDsoControl* control, int32_t value);
// Sends a command text; eoi: end it as a message.
typedef int (*ActiveDsoWriteStringFn)(ActiveDsoControl* control, const char* command, int eoi);
// Reads a reply of at most maxBytes into out (size bytes, always ended); gives its length, -1 on failure.
typedef int32_t (*ActiveDsoReadStringFn)(ActiveDsoControl* control, int32_t maxBytes, char* out, int32_t size);
// The waveform of a source ("C1") as a one-dimensional array of volts with its bounds: element
// index i (lower..upper) lands in values[i - lower]; at most capacity elements are written.
typedef int (*ActiveDsoGetScaledWaveformFn)(ActiveDsoControl* control, const char* source, int32_t points,
                                            int16_t flag, int32_t* lower, int32_t* upper, double* values,
                                            int32_t capacity);
typedef int (*ActiveDsoDisconnectFn)(ActiveDsoControl* control);
}

// The control library's file name in the program's folder.
inline constexpr const char* kActiveDsoLibraryName = "libactivedso.so";
