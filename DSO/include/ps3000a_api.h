// Our plain C interface to the PicoScope 3000A unit library "libps3000a.so":
// the 24 entry points the PicoScope driver binds by these names, the records
// they take and the two notifications the library calls from its own thread.
// A status of 0 means success. The library is optional; DSO/sim builds a
// stand-in with the same entry points.
#pragma once
#include <cstdint>

extern "C" {

typedef uint32_t PICO_STATUS;

// One channel's trigger thresholds (ADC counts), its channel code and threshold mode (0 level).
struct PS3000A_TRIGGER_CHANNEL_PROPERTIES {
    int16_t thresholdUpper;
    uint16_t thresholdUpperHysteresis;
    int16_t thresholdLower;
    uint16_t thresholdLowerHysteresis;
    int32_t channel;
    int32_t thresholdMode;
};

// Which sources must hold for a trigger: 0 don't care, 1 must hold.
struct PS3000A_TRIGGER_CONDITIONS {
    int32_t channelA;
    int32_t channelB;
    int32_t channelC;
    int32_t channelD;
    int32_t external;
    int32_t aux;
    int32_t pulseWidthQualifier;
};

// The sources of the pulse-width qualifier, as in the trigger conditions.
struct PS3000A_PWQ_CONDITIONS {
    int32_t channelA;
    int32_t channelB;
    int32_t channelC;
    int32_t channelD;
    int32_t external;
    int32_t aux;
};

// The library's notifications: a block was captured; the values were copied into the buffers.
typedef void (*ps3000aBlockReady)(int16_t handle, PICO_STATUS status, void* parameter);
typedef void (*ps3000aDataReady)(int16_t handle, PICO_STATUS status, uint32_t samples, int16_t overflow,
                                 void* parameter);

// The entry points, as the driver binds them.
typedef PICO_STATUS (*ps3000aOpenUnitFn)(int16_t* handle, int8_t* serial);
typedef PICO_STATUS (*ps3000aCloseUnitFn)(int16_t handle);
typedef PICO_STATUS (*ps3000aGetUnitInfoFn)(int16_t handle, int8_t* text, int16_t length, int16_t* required,
                                            uint32_t info);
typedef PICO_STATUS (*ps3000aStopFn)(int16_t handle);
typedef PICO_STATUS (*ps3000aSetDataBufferFn)(int16_t handle, int32_t channel, int16_t* buffer, int32_t length,
                                              uint32_t segment, int32_t ratioMode);
typedef PICO_STATUS (*ps3000aSetPulseWidthQualifierFn)(int16_t handle, PS3000A_PWQ_CONDITIONS* conditions,
                                                       int16_t count, int32_t direction, uint32_t lower,
                                                       uint32_t upper, int32_t type);
typedef PICO_STATUS (*ps3000aSetTriggerDelayFn)(int16_t handle, uint32_t delay);
typedef PICO_STATUS (*ps3000aSetTriggerChannelConditionsFn)(int16_t handle, PS3000A_TRIGGER_CONDITIONS* conditions,
                                                            int16_t count);
typedef PICO_STATUS (*ps3000aSetTriggerChannelDirectionsFn)(int16_t handle, int32_t a, int32_t b, int32_t c,
                                                            int32_t d, int32_t external, int32_t aux);
typedef PICO_STATUS (*ps3000aSetTriggerChannelPropertiesFn)(int16_t handle,
                                                            PS3000A_TRIGGER_CHANNEL_PROPERTIES* properties,
                                                            int16_t count, int16_t auxOutput, int32_t autoTriggerMs);
typedef PICO_STATUS (*ps3000aSetChannelFn)(int16_t handle, int32_t channel, int16_t enabled, int32_t coupling,
                                           int32_t range, float offset);
typedef PICO_STATUS (*ps3000aSetEtsFn)(int16_t handle, int32_t mode, int16_t cycles, int16_t interleave,
                                       int32_t* samplePicoseconds);
typedef PICO_STATUS (*ps3000aRunBlockFn)(int16_t handle, int32_t preTrigger, int32_t postTrigger, uint32_t timebase,
                                         int16_t oversample, int32_t* timeIndisposedMs, uint32_t segment,
                                         ps3000aBlockReady ready, void* parameter);
typedef PICO_STATUS (*ps3000aGetTimebaseFn)(int16_t handle, uint32_t timebase, int32_t samples, int32_t* intervalNs,
                                            int16_t oversample, int32_t* maxSamples, uint32_t segment);
typedef PICO_STATUS (*ps3000aMaximumValueFn)(int16_t handle, int16_t* value);
typedef PICO_STATUS (*ps3000aMinimumValueFn)(int16_t handle, int16_t* value);
typedef PICO_STATUS (*ps3000aGetValuesAsyncFn)(int16_t handle, uint32_t start, uint32_t samples, uint32_t ratio,
                                               int32_t ratioMode, uint32_t segment, void* ready, void* parameter);
// Bound but not called.
typedef PICO_STATUS (*ps3000aGetTriggerTimeOffset64Fn)(int16_t handle, int64_t* time, int32_t* units,
                                                       uint32_t segment);
typedef PICO_STATUS (*ps3000aGetValuesFn)(int16_t handle, uint32_t start, uint32_t* samples, uint32_t ratio,
                                          int32_t ratioMode, uint32_t segment, int16_t* overflow);
typedef PICO_STATUS (*ps3000aGetMaxDownSampleRatioFn)(int16_t handle, uint32_t samples, uint32_t* ratio,
                                                      int32_t ratioMode, uint32_t segment);
typedef PICO_STATUS (*ps3000aMemorySegmentsFn)(int16_t handle, uint32_t segments, int32_t* maxSamples);
typedef PICO_STATUS (*ps3000aGetNoOfCapturesFn)(int16_t handle, uint32_t* captures);
typedef PICO_STATUS (*ps3000aIsTriggerOrPulseWidthQualifierEnabledFn)(int16_t handle, int16_t* trigger,
                                                                      int16_t* qualifier);
typedef PICO_STATUS (*ps3000aGetChannelInformationFn)(int16_t handle, int32_t info, int32_t probe, int32_t* ranges,
                                                      int32_t* length, int32_t channels);
}

// The library's file name in the program's folder.
inline constexpr const char* kPicoLibraryName = "libps3000a.so";
