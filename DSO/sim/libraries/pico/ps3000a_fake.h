// The stand-in PicoScope 3000A unit library's controls, beside its unit entry
// points: tests reach them with dlsym on the same library the driver loaded (one copy in a
// process: the driver takes the copy already loaded).
// Every unit call is logged as one line ("RunBlock 1253 1253 7 1 0").
#pragma once
#include <cmath>
#include <cstdint>

extern "C" {
// Every later call of the named entry point ("RunBlock", "OpenUnit", ...) returns status.
typedef void (*PsFakeSetStatusFn)(const char* call, uint32_t status);
// Notifications: mode 0 once, 1 never, 2 twice; each delayMs after its call, from the library's thread.
typedef void (*PsFakeSetCallbacksFn)(int mode, int delayMs);
// get-timebase accepts timebases from first on; a negative first refuses every timebase.
typedef void (*PsFakeSetFirstTimebaseFn)(int64_t first);
// The log so far, lines ended by "\n", copied into out (size bytes); gives its full length.
typedef int (*PsFakeLogFn)(char* out, int size);
typedef void (*PsFakeClearLogFn)();
// Back to a unit as the library starts: no scripted status, notifications once after 1 ms,
// every timebase taken, the unit closed, the log empty, nothing pending.
typedef void (*PsFakeResetFn)();
}

namespace psfake {
// Full-scale count, the variant text and the blocks' shapes (period in samples).
inline constexpr int16_t kMaxAdc = 32512;
inline constexpr const char* kVariant = "3000SIM";
inline constexpr int kPeriod = 500;
// A carries a sine of half full scale, B a square of a quarter full scale.
inline int16_t SineSample(int i)
{
    return int16_t(std::lround(kMaxAdc / 2 * std::sin(2.0 * M_PI * (i % kPeriod) / kPeriod)));
}
inline int16_t SquareSample(int i) { return int16_t(i % kPeriod < kPeriod / 2 ? kMaxAdc / 4 : -kMaxAdc / 4); }
} // namespace psfake
