// The stand-in LeCroy scope control: one instrument reachable by a GPIB address
// or an IP text, replies by command, a waveform array with a chosen lower bound,
// and faults on demand. Everything is logged for the tests.
#include "activedso_api.h"
#include "activedso_fake.h"
#include "fake_log.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Plays one simulated instrument out of a single process-wide State. The ActiveDsoFake calls
// script that state or read its log, and the other entry points act as the control against it.
// Each entry point holds the state's mutex for its whole body, so calls from several threads run
// one after another. A query takes two calls: the write stores its text in the control, and the
// next read looks that text up in the reply map.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

// Connection and last command belong to the control, while the replies, faults and log are shared
// by all controls.
struct ActiveDsoControl {
    bool connected = false;
    std::string lastCommand;
};

namespace {

struct State {
    std::mutex mutex;
    std::vector<std::string> log;
    // Keys must match the written command exactly, including case, colons and spaces.
    std::map<std::string, std::string> replies = {
        {"*IDN?", "LECROY,SIM,WR6100,1.0"},
        {"Time_DIV?", "1.0E-3 S"},
        {": TRig_LeVel?", "1.5E0 V"},
        {"C1:OFfSeT?", "-2.5E-1 V"},
        {"C1: Volt_DIV?", "5.0E-1 V"},
        {"TRig_DeLay?", "1.0E-3 S"},
        {"TRig_SElect?", "EDGE,SR,C1,HT,TI,HV,50E-9 S"},
    };
    int gpib = 7;
    std::string ip;
    bool createFails = false, writesFail = false, emptyReplies = false;
    int32_t lower = 0, count = 2500;
};

// The state is allocated once and never freed, so it outlives static destruction at exit.
State& St()
{
    static State* state = new State;
    return *state;
}

// The caller holds s.mutex.
void Log(State& s, const std::string& line) { s.log.push_back(line); }

} // namespace

FAKE_EXPORT void ActiveDsoFakeSetInstrument(int gpibAddress, const char* ip)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.gpib = gpibAddress;
    s.ip = ip ? ip : "";
}

// Replaces an existing reply or adds a new one; both texts must be non-null, since they become
// std::string.
FAKE_EXPORT void ActiveDsoFakeSetReply(const char* command, const char* reply)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.replies[command] = reply;
}

// Sets all three faults at once, so passing 0 clears a fault set earlier.
FAKE_EXPORT void ActiveDsoFakeSetFaults(int createFails, int writesFail, int emptyReplies)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.createFails = createFails != 0;
    s.writesFail = writesFail != 0;
    s.emptyReplies = emptyReplies != 0;
}

FAKE_EXPORT void ActiveDsoFakeSetArray(int32_t lower, int32_t count)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lower = lower;
    // A negative count becomes 0, an empty array whose upper bound is lower - 1.
    s.count = std::max(count, 0);
}

FAKE_EXPORT int ActiveDsoFakeLog(char* out, int size)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    return fakelib::CopyLog(s.log, out, size);
}

FAKE_EXPORT void ActiveDsoFakeClearLog()
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log.clear();
}

FAKE_EXPORT ActiveDsoControl* ActiveDsoCreate()
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    Log(s, "Create");
    // The attempt is already logged here, so a failed creation shows in the log too.
    return s.createFails ? nullptr : new ActiveDsoControl;
}

FAKE_EXPORT void ActiveDsoDestroy(ActiveDsoControl* control)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    Log(s, "Destroy");
    delete control;
}

FAKE_EXPORT int ActiveDsoConnect(ActiveDsoControl* control, const char* connection)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string text = connection ? connection : "";
    Log(s, "Connect " + text);
    // With gpib 7 only the exact text "GPIB0: 7" matches; a negative address or an empty IP text
    // matches nothing.
    const bool ok = (s.gpib >= 0 && text == "GPIB0: " + std::to_string(s.gpib)) || (!s.ip.empty() && text == "IP: " + s.ip);
    // A failed attempt also ends a connection made earlier on this control.
    if (control)
        control->connected = ok;
    return ok ? 1 : 0;
}

FAKE_EXPORT int ActiveDsoMethod12(ActiveDsoControl*, int32_t value)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    Log(s, "Method12 " + std::to_string(value));
    return 1;
}

FAKE_EXPORT int ActiveDsoWriteString(ActiveDsoControl* control, const char* command, int eoi)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string text = command ? command : "";
    Log(s, "Write " + text + (eoi ? "" : " (no end)"));
    // A refused write is logged but leaves lastCommand alone, so a following read still answers
    // the previous command.
    if (!control || !control->connected || s.writesFail)
        return 0;
    control->lastCommand = text;
    return 1;
}

FAKE_EXPORT int32_t ActiveDsoReadString(ActiveDsoControl* control, int32_t maxBytes, char* out, int32_t size)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    Log(s, "Read " + std::to_string(maxBytes));
    // -1 means unusable arguments; an unknown command gives an empty reply of length 0 instead.
    if (!control || !out || size <= 0)
        return -1;
    std::string reply;
    const auto it = s.replies.find(control->lastCommand);
    if (it != s.replies.end() && !s.emptyReplies)
        reply = it->second;
    // Leaves room for the NUL: maxBytes 6 and size 100 cut the "*IDN?" reply to "LECROY", length
    // 6.
    reply = reply.substr(0, size_t(std::max(0, std::min(maxBytes, size - 1))));
    std::memcpy(out, reply.data(), reply.size());
    out[reply.size()] = '\0';
    return int32_t(reply.size());
}

FAKE_EXPORT int ActiveDsoGetScaledWaveform(ActiveDsoControl* control, const char* source, int32_t points,
                                          int16_t flag, int32_t* lower, int32_t* upper, double* values,
                                          int32_t capacity)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    Log(s, std::string("Waveform ") + (source ? source : "") + " " + std::to_string(points) + " " +
               std::to_string(flag));
    if (!control || !control->connected)
        return 0;
    if (lower)
        *lower = s.lower;
    // The upper bound is inclusive: lower 1 and count 2500 give 2500.
    if (upper)
        *upper = s.lower + s.count - 1;
    // The bounds above describe the whole array even when capacity cuts the copy short. The
    // requested points are only logged; count decides the size.
    for (int32_t i = 0; values && i < std::min(s.count, capacity); ++i)
        values[i] = activedsofake::Sample(i);
    return 1;
}

FAKE_EXPORT int ActiveDsoDisconnect(ActiveDsoControl* control)
{
    State& s = St();
    std::lock_guard<std::mutex> lock(s.mutex);
    Log(s, "Disconnect");
    if (control)
        control->connected = false;
    return 1;
}
