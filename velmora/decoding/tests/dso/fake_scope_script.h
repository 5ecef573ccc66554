// The script of the test oscilloscope library: the values its calls give
// and the log of the calls made, read and set by the tests through the
// library's own export FakeScopeScript.
#pragma once
#include <cstdint>

struct FakeScopeScript {
    int connected = 1;
    int brand = 0;
    int triggerTimeOk = 1;
    double triggerTime = 1000.0;
    int first = 0, last = 2499;
    int64_t timePerDiv = 100;
    double recordDuration = 1000.0;
    double sampleRatio = 0.5;
    double pointInterval = -1.0;
    int channelCount = 4;
    int triggerLevel = 100;
    int offsets[4] = {1, 2, 3, 4};
    int stackingDelay = 0;
    // ReadScopeWaveform fills channel c (1..4) with c * 1000 + point index.
    // Calls, one letter each: A arm run state, Q acquire state, W waveform (then the
    // channel digit), S settings, C close.
    char log[256] = {};
    int logLength = 0;
    int showLanguage = -1;
    char showCaption[256] = {};
    int64_t lastDuration = 0, lastPoints = 0;
    double lastNsPerSample = 0.0;
    // Called at the start of each waveform read (with its channel), while the host's read runs.
    void (*onWaveform)(void* data, int channel) = nullptr;
    void* onWaveformData = nullptr;
};

using FakeScopeScriptFn = FakeScopeScript* (*)();
