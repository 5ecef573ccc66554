// A VISA library for the drivers' tests, staged under a maker's library name: every find of
// a USB or GPIB expression gives one instrument, and tests make the open or the time-out
// attribute fail. Tests reach its settings with dlsym on the library the driver loaded; each
// call is logged as one line ("viOpen 1 USB0::0x1234::0x5678::FAKE0001::INSTR -> 2").
#pragma once

extern "C" {
// Failures: viOpen fails (no session); viSetAttribute fails.
typedef void (*VisaFakeSetFaultsFn)(int openFails, int attributeFails);
// The sessions (resource managers, instruments, find lists) opened and not closed.
typedef int (*VisaFakeOpenSessionsFn)();
typedef int (*VisaFakeLogFn)(char* out, int size);
typedef void (*VisaFakeResetFn)();
}

namespace visafake {
inline constexpr const char* kResource = "USB0::0x1234::0x5678::FAKE0001::INSTR";
}
