// The stand-in PicoScope 3000A unit library: the 24 entry points of our interface
// and the controls of ps3000a_fake.h. Captures and value copies are finished by a
// thread of the library's own, which then calls the caller's notifications.
#include "ps3000a_api.h"
#include "fake_log.h"
#include "ps3000a_fake.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Simulates one unit whose state all entry points share under one mutex. Most driver calls go
// through Enter, which logs them and returns the status scripted for that name, so a test can make
// a chosen call fail. RunBlock and GetValuesAsync also queue a Task through Notify, and a detached
// worker thread runs it when it falls due. Stop, CloseUnit and PsFakeReset raise a generation
// number, which turns tasks queued before them into no-ops. Sample data reaches the caller's
// buffers only inside the task queued by GetValuesAsync, so SetDataBuffer has to come before that
// task runs.
constexpr PICO_STATUS kOk = 0;
constexpr PICO_STATUS kInvalidHandle = 0x0C;
constexpr PICO_STATUS kInvalidTimebase = 0x0E;
// The one handle OpenUnit gives out; CloseUnit is the call that checks it.
constexpr int16_t kHandle = 1;

using Clock = std::chrono::steady_clock;

// One pending notification. It runs only if its generation still equals the state's when it falls
// due.
struct Task {
    Clock::time_point due;
    unsigned generation;
    int index;  // 0 the notification, 1 its duplicate
    std::function<void(int)> run;
};

// The unit's state; never destroyed, so that nothing is torn down under a late caller at exit.
struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::string> log;
    std::map<std::string, PICO_STATUS> statuses;
    // 1 drops notifications, 2 sends each twice, any other value sends each once.
    int callbackMode = 0;
    int delayMs = 1;
    // Lowest timebase GetTimebase accepts; a negative value makes it refuse all of them.
    int64_t firstTimebase = 0;
    bool open = false;
    // Channels 0 and 1. The memory stays the caller's and must live until the copy has run or has
    // been cancelled.
    int16_t* buffers[2] = {nullptr, nullptr};
    int32_t lengths[2] = {0, 0};
    unsigned generation = 0;  // Stop cancels what is pending
    std::vector<Task> tasks;
    // Set once the worker thread exists; it is never cleared, because that thread never ends.
    bool worker = false;
};

State& St()
{
    static State* state = new State;
    return *state;
}

// The worker's endless loop. It holds the mutex except while waiting, so a notification runs with
// the mutex held and must not call an entry point that locks it: std::mutex is not recursive.
void Work()
{
    State& s = St();
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        if (s.tasks.empty()) {
            // Going back to the top rechecks the list, which also covers spurious wake-ups.
            s.wake.wait(lock);
            continue;
        }
        // Tasks are kept in order of queuing, not of due time, so the earliest is searched for on
        // each pass; among equal times the one queued first wins.
        auto next = std::min_element(s.tasks.begin(), s.tasks.end(),
                                     [](const Task& a, const Task& b) { return a.due < b.due; });
        if (Clock::now() < next->due) {
            s.wake.wait_until(lock, next->due);
            continue;
        }
        // Taken out of the list before it runs, so each task runs at most once; a cancelled one is
        // dropped here without running.
        Task task = std::move(*next);
        s.tasks.erase(next);
        // Run under the lock, so that a Stop that returned has cancelled it for good.
        if (task.generation == s.generation)
            task.run(task.index);
    }
}

// Schedules a notification as the callback mode says (s.mutex held).
void Notify(State& s, std::function<void(int)> run)
{
    // The thread starts with the first notification. It blocks on the mutex until the calling
    // entry point has released it.
    if (!s.worker) {
        std::thread(Work).detach();
        s.worker = true;
    }
    const int times = s.callbackMode == 1 ? 0 : s.callbackMode == 2 ? 2 : 1;
    // The copies are spaced by the delay: mode 2 with 5 ms queues index 0 at about 5 ms and index
    // 1 at about 10 ms.
    for (int i = 0; i < times; ++i)
        s.tasks.push_back({Clock::now() + std::chrono::milliseconds(s.delayMs * (i + 1)), s.generation, i, run});
    // Wakes the worker even if it is waiting for a later task, so that a new task due sooner is
    // not held up.
    s.wake.notify_all();
}

// Logs a call and gives its scripted status (s.mutex held).
PICO_STATUS Enter(State& s, const std::string& name, const std::string& line)
{
    // Logged before the status is looked up, so calls scripted to fail appear as well. Without
    // arguments the line is the bare name, such as "Stop".
    s.log.push_back(line.empty() ? name : name + " " + line);
    // Names are keyed without the "ps3000a" prefix: a status set for "RunBlock" is found here, one
    // set for "ps3000aRunBlock" is not.
    const auto it = s.statuses.find(name);
    return it == s.statuses.end() ? kOk : it->second;
}

// Takes long long so that signed and uint32_t arguments both print with their true value; {1, 0,
// 2} with "," gives "1,0,2".
std::string Join(std::initializer_list<long long> values, const char* separator = " ")
{
    std::string text;
    for (long long v : values) {
        if (!text.empty())
            text += separator;
        text += std::to_string(v);
    }
    return text;
}

} // namespace

extern "C" {

// The status stays in force for each later call of that name until it is set to 0 or PsFakeReset
// clears it. It has no effect on entry points that don't go through Enter.
__attribute__((visibility("default"))) void PsFakeSetStatus(const char* call, uint32_t status)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.statuses[call] = status;
}

// Affects notifications queued from now on; those already queued keep their number and due time.
__attribute__((visibility("default"))) void PsFakeSetCallbacks(int mode, int delayMs)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.callbackMode = mode;
    s.delayMs = std::max(delayMs, 0);
}

__attribute__((visibility("default"))) void PsFakeSetFirstTimebase(int64_t first)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.firstTimebase = first;
}

// Returns the full text length even when the copy is cut or out is null, so a caller can measure
// first and then fetch.
__attribute__((visibility("default"))) int PsFakeLog(char* out, int size)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    return fakelib::CopyLog(s.log, out, size);
}

__attribute__((visibility("default"))) void PsFakeClearLog()
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log.clear();
}

// Puts the scripted settings back to State's initial values. The worker flag is left alone,
// because the thread is still running and a second one must not be started.
__attribute__((visibility("default"))) void PsFakeReset()
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log.clear();
    s.statuses.clear();
    s.callbackMode = 0;
    s.delayMs = 1;
    s.firstTimebase = 0;
    s.open = false;
    s.buffers[0] = s.buffers[1] = nullptr;
    s.lengths[0] = s.lengths[1] = 0;
    ++s.generation;  // nothing pending reaches the next user
    s.tasks.clear();
}

PICO_STATUS ps3000aOpenUnit(int16_t* handle, int8_t*)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    const PICO_STATUS status = Enter(s, "OpenUnit", "");
    // On a scripted failure the handle is not written and the unit's state does not change.
    if (status == kOk) {
        s.open = true;
        if (handle)
            *handle = kHandle;
    }
    return status;
}

PICO_STATUS ps3000aCloseUnit(int16_t handle)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    const PICO_STATUS status = Enter(s, "CloseUnit", "");
    // A wrong handle is logged but changes nothing, so pending notifications survive it. With the
    // right handle the unit closes even if a failure status is scripted.
    if (handle != kHandle)
        return kInvalidHandle;
    s.open = false;
    ++s.generation;
    return status;
}

PICO_STATUS ps3000aGetUnitInfo(int16_t, int8_t* text, int16_t length, int16_t* required, uint32_t info)
{
    // Indexed by info, so the order matters: 3 gives the variant, 4 the serial text.
    static const char* const answers[] = {"1.0.0", "2.0", "1", psfake::kVariant, "SIM00001"};
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    const PICO_STATUS status = Enter(s, "GetUnitInfo", std::to_string(info));
    // Keeps info inside the five answers; a scripted failure takes precedence over the range
    // check.
    if (status != kOk || info > 4)
        return status != kOk ? status : kInvalidHandle;
    const std::string answer = answers[info];
    // Counts the NUL and ignores truncation: "SIM00001" needs 9, whatever length was passed.
    if (required)
        *required = int16_t(answer.size() + 1);
    if (text && length > 0) {
        const size_t n = std::min(answer.size(), size_t(length - 1));
        std::memcpy(text, answer.data(), n);
        text[n] = 0;
    }
    return kOk;
}

PICO_STATUS ps3000aStop(int16_t)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Raised before the status is looked up, so a Stop scripted to fail still cancels what is
    // pending.
    ++s.generation;
    return Enter(s, "Stop", "");
}

PICO_STATUS ps3000aSetDataBuffer(int16_t, int32_t channel, int16_t* buffer, int32_t length, uint32_t segment,
                                 int32_t mode)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    const PICO_STATUS status = Enter(s, "SetDataBuffer", Join({channel, length, segment, mode}));
    // Other channels are only logged. The buffer is stored whatever the status, and a null buffer
    // unregisters the channel.
    if (channel == 0 || channel == 1) {
        s.buffers[channel] = buffer;
        s.lengths[channel] = length;
    }
    return status;
}

PICO_STATUS ps3000aSetPulseWidthQualifier(int16_t, PS3000A_PWQ_CONDITIONS* c, int16_t count, int32_t direction,
                                          uint32_t lower, uint32_t upper, int32_t type)
{
    std::string records;
    // Each record prints as "{1,0,0,0,0,0} ". With null conditions no record is printed, but the
    // count still is.
    for (int i = 0; c && i < count; ++i)
        records += "{" + Join({c[i].channelA, c[i].channelB, c[i].channelC, c[i].channelD, c[i].external, c[i].aux}, ",") +
                   "} ";
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    return Enter(s, "SetPulseWidthQualifier",
                 std::to_string(count) + " " + records + Join({direction, lower, upper, type}));
}

PICO_STATUS ps3000aSetTriggerDelay(int16_t, uint32_t delay)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    return Enter(s, "SetTriggerDelay", std::to_string(delay));
}

PICO_STATUS ps3000aSetTriggerChannelConditions(int16_t, PS3000A_TRIGGER_CONDITIONS* c, int16_t count)
{
    // The count comes first, then one braced group per record, so a null array with a non-zero
    // count can be told apart in the log.
    std::string text = std::to_string(count);
    for (int i = 0; c && i < count; ++i)
        text += " {" +
                Join({c[i].channelA, c[i].channelB, c[i].channelC, c[i].channelD, c[i].external, c[i].aux,
                      c[i].pulseWidthQualifier},
                     ",") +
                "}";
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    return Enter(s, "SetTriggerChannelConditions", text);
}

PICO_STATUS ps3000aSetTriggerChannelDirections(int16_t, int32_t a, int32_t b, int32_t c, int32_t d, int32_t external,
                                               int32_t aux)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    return Enter(s, "SetTriggerChannelDirections", Join({a, b, c, d, external, aux}));
}

PICO_STATUS ps3000aSetTriggerChannelProperties(int16_t, PS3000A_TRIGGER_CHANNEL_PROPERTIES* p, int16_t count,
                                               int16_t auxOutput, int32_t autoTriggerMs)
{
    // Fields print in the order of the struct, each group holding upper threshold, its hysteresis,
    // lower threshold, its hysteresis, channel and mode.
    std::string text = std::to_string(count);
    for (int i = 0; p && i < count; ++i)
        text += " {" +
                Join({p[i].thresholdUpper, p[i].thresholdUpperHysteresis, p[i].thresholdLower,
                      p[i].thresholdLowerHysteresis, p[i].channel, p[i].thresholdMode},
                     ",") +
                "}";
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    return Enter(s, "SetTriggerChannelProperties", text + " " + Join({auxOutput, autoTriggerMs}));
}

PICO_STATUS ps3000aSetChannel(int16_t, int32_t channel, int16_t enabled, int32_t coupling, int32_t range, float offset)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The cast drops the offset's fraction, so 0.25 is logged as 0 and -1.5 as -1.
    return Enter(s, "SetChannel", Join({channel, enabled, coupling, range, (long long)offset}));
}

PICO_STATUS ps3000aSetEts(int16_t, int32_t mode, int16_t cycles, int16_t interleave, int32_t*)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The sample interval output is left untouched, whatever the mode.
    return Enter(s, "SetEts", Join({mode, cycles, interleave}));
}

PICO_STATUS ps3000aRunBlock(int16_t handle, int32_t pre, int32_t post, uint32_t timebase, int16_t oversample,
                            int32_t* timeIndisposedMs, uint32_t segment, ps3000aBlockReady ready, void* parameter)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    const PICO_STATUS status = Enter(s, "RunBlock", Join({pre, post, timebase, oversample, segment}));
    // A scripted failure queues nothing, so the caller gets no ready notification for this block.
    if (status != kOk)
        return status;
    // Reports the configured delay, also in mode 1, where no notification will follow.
    if (timeIndisposedMs)
        *timeIndisposedMs = s.delayMs;
    // Captures copies of the arguments, since the task runs after this call has returned. The
    // index is ignored, so in mode 2 the caller is told twice.
    if (ready)
        Notify(s, [=](int) { ready(handle, kOk, parameter); });
    return kOk;
}

PICO_STATUS ps3000aGetTimebase(int16_t, uint32_t timebase, int32_t samples, int32_t* intervalNs, int16_t oversample,
                               int32_t* maxSamples, uint32_t segment)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    const PICO_STATUS status = Enter(s, "GetTimebase", Join({timebase, samples, oversample, segment}));
    if (status != kOk)
        return status;
    // Compared as 64-bit signed values, so the full uint32_t range of timebases works against a
    // signed limit.
    if (s.firstTimebase < 0 || int64_t(timebase) < s.firstTimebase)
        return kInvalidTimebase;
    // Timebases 0, 1 and 2 give 2, 4 and 8 ns; from 3 on it grows by 16 ns a step, so 3 gives 16
    // and 4 gives 32.
    if (intervalNs)
        *intervalNs = timebase < 3 ? int32_t(2u << timebase) : int32_t((timebase - 2) * 16);
    if (maxSamples)
        *maxSamples = 64 * 1024 * 1024;
    return kOk;
}

PICO_STATUS ps3000aMaximumValue(int16_t, int16_t* value)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    const PICO_STATUS status = Enter(s, "MaximumValue", "");
    // Written only on success, so a scripted failure leaves the caller's variable as it was.
    if (status == kOk && value)
        *value = psfake::kMaxAdc;
    return status;
}

PICO_STATUS ps3000aMinimumValue(int16_t, int16_t* value)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    const PICO_STATUS status = Enter(s, "MinimumValue", "");
    // The exact negative of the maximum, so the range is symmetric around 0.
    if (status == kOk && value)
        *value = int16_t(-psfake::kMaxAdc);
    return status;
}

PICO_STATUS ps3000aGetValuesAsync(int16_t handle, uint32_t start, uint32_t samples, uint32_t ratio, int32_t ratioMode,
                                  uint32_t segment, void* ready, void* parameter)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    const PICO_STATUS status = Enter(s, "GetValuesAsync", Join({start, samples, ratio, ratioMode, segment}));
    if (status != kOk)
        return status;
    // The interface passes this notification as void*, so it must really be a ps3000aDataReady.
    const auto notify = reinterpret_cast<ps3000aDataReady>(ready);
    // The buffers are looked up when the task runs, not now, so a later SetDataBuffer still
    // counts. Their registered lengths decide how much is written; samples is only passed on to
    // the notification. Holding s by reference works because State is never destroyed.
    Notify(s, [&s, notify, handle, samples, parameter](int index) {
        // Each registered buffer gets its block, never more than its length; a duplicate
        // notification writes nothing (the caller may have released the buffers).
        for (int c = 0; index == 0 && c < 2; ++c)
            for (int32_t i = 0; s.buffers[c] && i < s.lengths[c]; ++i)
                s.buffers[c][i] = c == 0 ? psfake::SineSample(i) : psfake::SquareSample(i);
        if (notify)
            notify(handle, kOk, samples, 0, parameter);
    });
    return kOk;
}

// This and the entry points below it give fixed answers without the mutex, the log or a scripted
// status. Null outputs are skipped.
PICO_STATUS ps3000aGetTriggerTimeOffset64(int16_t, int64_t* time, int32_t* units, uint32_t)
{
    if (time)
        *time = 0;
    if (units)
        *units = 0;
    return kOk;
}

PICO_STATUS ps3000aGetValues(int16_t, uint32_t, uint32_t* samples, uint32_t, int32_t, uint32_t, int16_t* overflow)
{
    // Reports no samples; captured data is delivered through GetValuesAsync.
    if (samples)
        *samples = 0;
    if (overflow)
        *overflow = 0;
    return kOk;
}

PICO_STATUS ps3000aGetMaxDownSampleRatio(int16_t, uint32_t, uint32_t* ratio, int32_t, uint32_t)
{
    if (ratio)
        *ratio = 1;
    return kOk;
}

PICO_STATUS ps3000aMemorySegments(int16_t, uint32_t, int32_t* maxSamples)
{
    // The same limit as GetTimebase reports, however many segments are asked for.
    if (maxSamples)
        *maxSamples = 64 * 1024 * 1024;
    return kOk;
}

PICO_STATUS ps3000aGetNoOfCaptures(int16_t, uint32_t* captures)
{
    if (captures)
        *captures = 1;
    return kOk;
}

PICO_STATUS ps3000aIsTriggerOrPulseWidthQualifierEnabled(int16_t, int16_t* trigger, int16_t* qualifier)
{
    if (trigger)
        *trigger = 0;
    if (qualifier)
        *qualifier = 0;
    return kOk;
}

PICO_STATUS ps3000aGetChannelInformation(int16_t, int32_t, int32_t, int32_t*, int32_t* length, int32_t)
{
    // Length 0 tells the caller that no ranges are listed; the ranges array is not written.
    if (length)
        *length = 0;
    return kOk;
}

} // extern "C"
