// A test oscilloscope library: the tables of the DSO module over a script
// the tests set (FakeScopeScript). Built without the module export when
// FAKE_SCOPE_NO_EXPORT is defined.
#include "dso_module.h"
#include "fake_scope_script.h"

namespace {

// Each slot reads its answer from this one object at the moment it is called, so a test can change
// a value between two host calls and the next call already sees it. FakeScopeScriptGet hands out
// this same object.
FakeScopeScript g_script;

void Log(char c)
{
    // Stops at 255 letters, so the last byte of the 256 stays zero and the log remains a
    // terminated string; further calls go unrecorded.
    if (g_script.logLength < int(sizeof g_script.log) - 1)
        g_script.log[g_script.logLength++] = c;
}

int Show(int, int language, char* caption)
{
    Log('S');
    g_script.showLanguage = language;
    for (int i = 0; i < 255 && caption[i]; ++i)
        g_script.showCaption[i] = caption[i];
    return 1;
}
int Close() { Log('C'); return 1; }
int TimePerDiv(int64_t* ns) { *ns = g_script.timePerDiv; return 1; }
int ChannelCount(int* n) { *n = g_script.channelCount; return 1; }
int TriggerLevel(int* mv) { *mv = g_script.triggerLevel; return 1; }
// Channels count from 1 here, so channel 1 reads offsets[0]; the caller keeps ch within 1..4.
int Offset(int ch, int* mv) { *mv = g_script.offsets[ch - 1]; return 1; }
int TriggerTime(double* ns, int) { *ns = g_script.triggerTime; return g_script.triggerTimeOk; }
int Waveform(int ch, int32_t* samples)
{
    Log('W');
    Log(char('0' + ch));
    // Runs before any sample is written, so the callback sees the host's state in the middle of
    // its read.
    if (g_script.onWaveform)
        g_script.onWaveform(g_script.onWaveformData, ch);
    // Both ends of the range count: 0..2499 writes 2500 values, and the caller's buffer must hold
    // them all.
    for (int i = 0; i <= g_script.last - g_script.first; ++i)
        samples[i] = ch * 1000 + i;
    return 1;
}
// The capital letter stands for the argument value 1; any other value logs the small letter, so a
// wrong argument shows up in a compared log.
int RunState(int mode, int) { Log(mode == 1 ? 'A' : 'a'); return 1; }
int AcquireState(int state) { Log(state == 2 ? 'Q' : 'q'); return 1; }
int RecordRange(int* first, int* last) { *first = g_script.first; *last = g_script.last; return 1; }
int StackingDelay() { return g_script.stackingDelay; }
int Connected() { return g_script.connected; }
int Brand() { return g_script.brand; }
double SampleRatio(int64_t d, int64_t n, double ns)
{
    g_script.lastDuration = d;
    g_script.lastPoints = n;
    g_script.lastNsPerSample = ns;
    return g_script.sampleRatio;
}
double PointInterval(int64_t, int64_t) { return g_script.pointInterval; }
double RecordDuration(int64_t) { return g_script.recordDuration; }

// Filled by position, so the entries must keep the order of the fields in DsoFunctionTable; a null
// marks a slot this library does not provide.
DsoFunctionTable g_functions = {"fake scope", nullptr, nullptr, Show, nullptr, Close, TimePerDiv,
    ChannelCount, TriggerLevel, Offset, TriggerTime, Waveform, RunState, AcquireState, RecordRange,
    StackingDelay, Connected, Brand, nullptr, nullptr, SampleRatio, PointInterval, RecordDuration,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr};
DsoFunctionTable* Functions() { return &g_functions; }
// Unused in the variant that exports nothing.
[[maybe_unused]] DsoModuleTable g_module = {velmora::decoding::kDsoModuleVersion, "test scope", "fake", Functions, {}};

} // namespace

extern "C" __attribute__((visibility("default"))) FakeScopeScript* FakeScopeScriptGet() { return &g_script; }

#ifndef FAKE_SCOPE_NO_EXPORT
extern "C" __attribute__((visibility("default"))) DsoModuleTable* QDLAGetDSOModule() { return &g_module; }
#endif
