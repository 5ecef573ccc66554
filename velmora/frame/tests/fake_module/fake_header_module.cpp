// A stand-in header module for the frame's tests: it records every call the
// frame makes (with whether it came on the thread that attached it) and posts
// the requests a test asks for. Variants built with FAKE_NO_EXPORT,
// FAKE_NULL_TABLE, FAKE_NULL_ENTRY8 or FAKE_NULL_SLOT are broken on purpose.
#include "header_module.h"

#include <mutex>
#include <string>
#include <thread>

namespace {

// Fills an operations table with functions that mostly append an entry to one shared log, and
// hands it out through GetHeaderModule and then GetOperations. Attach has to come first, since it
// stores the thread that later calls are compared with, and SetRecords has to precede Show and
// SetResultsReady, which read through the stored pointers. The exported FakeHeader functions are
// the test's side of the same globals, so a loaded library holds one module state.
std::mutex g_mutex;
std::string g_log;
// Until Attach sets it this matches no thread, so an earlier logged call would count as
// off-thread.
std::thread::id g_uiThread;
bool g_offThread = false;
void* g_frame = nullptr;
VmPostRequest g_post = nullptr;
// Both records are borrowed: only the pointers are kept, so later changes by their owner show here
// and they must outlive their use.
VmContrastSetup* g_setup = nullptr;
VmContrastResultTable* g_results = nullptr;
int g_basic = 0;
int g_contrast = 1;
bool g_shown = false;

// Ends each entry with a semicolon, as in "Attach;Refresh;". The mutex is not recursive, so
// callers must not hold it.
void Log(const std::string& s)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (std::this_thread::get_id() != g_uiThread)
        g_offThread = true;
    g_log += s + ";";
}

std::string Join(const VmStringList& l)
{
    std::string s;
    for (int i = 0; i < l.count; ++i)
        s += (i ? "," : "") + std::string(l.items[i]);
    return s;
}

void Attach(VmHeaderModule*, void* frame, VmPostRequest post)
{
    // Set before the Log call below, or Attach itself would be counted as off-thread.
    g_uiThread = std::this_thread::get_id();
    g_frame = frame;
    g_post = post;
    Log("Attach");
}
void SetRecords(VmContrastSetup* s, VmContrastResultTable* r)
{
    g_setup = s;
    g_results = r;
    Log("SetRecords language " + std::to_string(s->language));
}
void Show(int show)
{
    g_shown = show != 0;
    Log("Show(" + std::to_string(show) + ") titles " + Join(g_setup->docTitles) + " bars " + Join(g_setup->barNames));
}
void Release() { Log("Release"); }
// The getters answer without logging, so neither the call nor its thread is recorded.
int GetBasicDocIndex() { return g_basic; }
int GetContrastDocIndex() { return g_contrast; }
void OnContrastDone() { Log("OnContrastDone"); }
void Refresh() { Log("Refresh"); }
// Pairs the two lists by index, so counts needs at least as many items as results: "x", "y" with
// "1", "2" gives "x|1/y|2/".
void SetResultsReady(int ready)
{
    std::string lines;
    for (int i = 0; i < g_results->results.count; ++i)
        lines += std::string(g_results->results.items[i]) + "|" + g_results->counts.items[i] + "/";
    Log("SetResultsReady(" + std::to_string(ready) + ") " + lines);
}
uint8_t IsShown() { return g_shown ? 1 : 0; }
void OnRunState(uint8_t done) { Log("OnRunState(" + std::to_string(done) + ")"); }
void PreviousDifference() { Log("PreviousDifference"); }
void NextDifference() { Log("NextDifference"); }
uint8_t CanStepDifferences() { return 1; }
void OnBarsChanged() { Log("OnBarsChanged"); }

// Unused in the variant whose table gives no operations.
[[maybe_unused]] VmHeaderModule g_module = {Attach, SetRecords, nullptr, Show, Release, GetBasicDocIndex, GetContrastDocIndex,
                           nullptr, OnContrastDone, Refresh, SetResultsReady, IsShown, OnRunState, nullptr,
                           PreviousDifference, NextDifference, CanStepDifferences, OnBarsChanged};

VmHeaderModule* GetOperations()
{
#ifdef FAKE_NULL_ENTRY8
    return nullptr;
#else
#ifdef FAKE_NULL_SLOT
    // Patched when the table is requested, which is why g_module is not const.
    g_module.Refresh = nullptr;
#endif
    return &g_module;
#endif
}

const VmHeaderEntryTable g_entries = {{}, GetOperations};

}  // namespace

extern "C" {

#ifndef FAKE_NO_EXPORT
__attribute__((visibility("default"))) const VmHeaderEntryTable* GetHeaderModule()
{
#ifdef FAKE_NULL_TABLE
    return nullptr;
#else
    return &g_entries;
#endif
}
#endif

// ---- what the tests use ----
__attribute__((visibility("default"))) const char* FakeHeaderLog()
{
    // Static, so the returned pointer outlives the call; the next call overwrites the text.
    static std::string copy;
    std::lock_guard<std::mutex> lock(g_mutex);
    copy = g_log;
    return copy.c_str();
}
__attribute__((visibility("default"))) void FakeHeaderClearLog()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log.clear();
    g_offThread = false;
}
__attribute__((visibility("default"))) int FakeHeaderCalledOffThread()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_offThread ? 1 : 0;
}
__attribute__((visibility("default"))) void FakeHeaderSetIndices(int basic, int contrast)
{
    g_basic = basic;
    g_contrast = contrast;
}
__attribute__((visibility("default"))) void FakeHeaderPost(uint32_t message, intptr_t wParam)
{
    // Before Attach there is no callback and the request is dropped. Otherwise it is made on the
    // caller's thread.
    if (g_post)
        g_post(g_frame, message, wParam, 0);
}
__attribute__((visibility("default"))) VmContrastSetup* FakeHeaderSetup() { return g_setup; }
__attribute__((visibility("default"))) VmContrastResultTable* FakeHeaderResults() { return g_results; }

}  // extern "C"
