// The unit library's exported functions over 0 to 4 simulated units, and the
// control API of hwproc_sim.h. One mutex guards all library state; a busy
// answer sleeps after the mutex is released.
#include "hwproc.h"
#include "hwproc_sim.h"
#include "sim_capture.h"
#include "sim_settings.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hwproc {
namespace {

// Big enough for the largest RAM size code, 4 bytes a sample.
constexpr size_t kRamImageBytes = size_t(4) * 4194304;
// Signal time between the end of one capture and the next arming.
constexpr uint64_t kRearmGapNs = 1000000;
// MakeUnit adds a share of the seed to this, 0 to 999,999 µs, so a unit's first arming falls
// between 1 s and just under 2 s of signal time.
constexpr uint64_t kFirstArmNs = 1000000000;
// These 8 characters plus the 4 digits MakeUnit appends fill HWPROC_SERIAL_BYTES exactly; a longer
// prefix would push digits out of the 12 bytes copied.
constexpr char kSerialPrefix[] = "V240615-";
constexpr int kFirstSerialNumber = 1001;
// Tag the library leaves in the function record.
constexpr uint8_t kFunctionTag[4] = {'V', 'S', 'I', 'M'};

// The RAM image comes from calloc, so it has to go back through free rather than the default
// delete.
struct FreeDeleter {
    void operator()(uint8_t *p) const { std::free(p); }
};

// The arrays the library owns behind one host record's pointers.
struct RecordBuffers {
    // The host's record points straight at these arrays. They live in a heap object owned by the
    // map entry, so their addresses stay put when other records are added.
    uint16_t trigger[HWPROC_CHANNELS] = {};
    uint16_t level[HWPROC_PORTS] = {};
    uint16_t filter[HWPROC_CHANNELS] = {};
    // The allocation can fail and leave this null, which Check_Device tests before it hands the
    // pointer out.
    std::unique_ptr<uint8_t, FreeDeleter> ram{static_cast<uint8_t *>(std::calloc(kRamImageBytes, 1))};
    // The library has left the image zero from this offset on, which is why Read_RAM_Data clears
    // just the stretch between the new length and this one.
    size_t dirtyBytes = 0;  // bytes of the RAM image written so far
};

struct Unit {
    uint16_t pid = HWPROC_PRODUCT_ID_KV2900;
    char serial[HWPROC_SERIAL_BYTES] = {};
    UnitConfig config;
    std::unique_ptr<Capture> capture;
    std::optional<CaptureMemory> memory;  // the finished or stopped memory, once known
    bool stopped = false;
    uint64_t stopElapsedNs = 0;
    uint32_t pollsBusy = 0;   // busy answers of this capture
    uint32_t pollsTotal = 0;  // busy polls since the unit appeared
    bool lost = false;
    uint64_t nextArmNs = kFirstArmNs;
    SimCaptureInfo lastCapture;  // the latest capture as it stood when the unit was reset
};

struct Sim {
    std::mutex mutex;
    SimSettings settings;
    std::vector<Unit> units;
    int selected = 0;
    // Keyed by the address of the host's record. SimReset leaves the entries alone, so pointers
    // the host already holds stay valid across a reset.
    std::map<const Analyzer_HardWare_Data_Struct *, std::unique_ptr<RecordBuffers>> records;
    SimPulseWidthModule module;  // what the pulse-width trigger module was last sent
};

// Index 0 gets number 1001 and index 3 gets 1004. The text is formatted in a buffer with one extra
// byte for the terminator, which the 12-byte copy then leaves behind.
Unit MakeUnit(int index, uint64_t seed)
{
    Unit u;
    char text[HWPROC_SERIAL_BYTES + 1];
    std::snprintf(text, sizeof text, "%s%04d", kSerialPrefix, kFirstSerialNumber + index);
    std::memcpy(u.serial, text, HWPROC_SERIAL_BYTES);
    // The index plays no part here, so units made with the same seed begin at the same signal
    // time. Seed 1 gives 1,000,001,000 ns.
    u.nextArmNs = kFirstArmNs + (seed % 1000000) * 1000;
    return u;
}

// Grows and shrinks at the back, so units that remain keep their index, capture and parameters.
// The caller holds the mutex.
void ResizeUnits(Sim &s)
{
    const size_t n = size_t(std::clamp(s.settings.units, 0, kMaxUnits));
    while (s.units.size() > n)
        s.units.pop_back();
    while (s.units.size() < n)
        s.units.push_back(MakeUnit(int(s.units.size()), s.settings.seed));
    // With no units left the index is 0 as well; Selected still returns null then, because it
    // checks against the size.
    if (s.selected >= int(n))
        s.selected = 0;
}

// Needs the mutex held, except on first use, when State has not yet given the object to anyone.
// Clearing the list first matters: ResizeUnits alone would keep the old units with their captures.
void ResetLocked(Sim &s)
{
    s.settings = LoadSettings();
    s.module = SimPulseWidthModule();
    s.units.clear();
    s.selected = 0;
    ResizeUnits(s);
}

// The library state; built on first use and kept to the end of the process.
Sim &State()
{
    // The language runs this initializer once even if several threads arrive together. The object
    // is never deleted, so a call made late in process exit still finds a live mutex.
    static Sim *sim = [] {
        Sim *p = new Sim;
        ResetLocked(*p);
        return p;
    }();
    return *sim;
}

// The first matching entry wins, and a device index below 0 matches every device. A code of 0 is
// still a result: the call then returns 0 without doing its work.
std::optional<int> InjectedCode(const Sim &s, SimOp op, int device)
{
    for (const SimFailure &f : s.settings.failures)
        if (!f.lost && f.op == op && (f.deviceIndex < 0 || f.deviceIndex == device))
            return f.code;
    return std::nullopt;
}

// Returns the smallest poll number that applies, or 0 for none. With 10 set for all devices and 5
// for this one, the answer is 5.
int LostAtPoll(const Sim &s, int device)
{
    int poll = 0;
    for (const SimFailure &f : s.settings.failures)
        if (f.lost && (f.deviceIndex < 0 || f.deviceIndex == device) && (poll == 0 || f.code < poll))
            poll = f.code;
    return poll;
}

// A lost unit stays in the list, so the other indices do not shift, but it is treated here as
// absent.
Unit *Selected(Sim &s)
{
    if (s.selected < 0 || s.selected >= int(s.units.size()))
        return nullptr;
    Unit &u = s.units[size_t(s.selected)];
    return u.lost ? nullptr : &u;
}

// The library's arrays of a record, when the record still points at them.
RecordBuffers *BuffersOf(Sim &s, const Analyzer_HardWare_Data_Struct *r)
{
    if (!r)
        return nullptr;
    auto it = s.records.find(r);
    if (it == s.records.end())
        return nullptr;
    RecordBuffers *b = it->second.get();
    // A record whose pointers were cleared or replaced is refused until Check_Device sets them
    // again. This keeps the later calls from working on arrays the host no longer sees.
    if (r->ChannelTriggerState != b->trigger || r->TriggerLevel != b->level || r->ChannelFilterState != b->filter ||
        r->RamImage != b->ram.get())
        return nullptr;
    return b;
}

uint64_t PollNs(const Sim &s) { return kSimPollPeriodNs * s.settings.fastForward; }

// Unit time is the number of busy answers times the time of one poll: 3 answers at factor 10 make
// 30 ms. A new fast-forward factor therefore rescales a running capture's past polls too.
uint64_t ElapsedNs(const Sim &s, const Unit &u)
{
    if (u.stopped)
        return u.stopElapsedNs;
    // The product is formed in 128 bits and capped, since a wrapped value would make a long
    // capture appear to jump back in time.
    const unsigned __int128 e = (unsigned __int128)u.pollsBusy * PollNs(s);
    return e > UINT64_MAX ? UINT64_MAX : uint64_t(e);
}

// A stopped unit stays incomplete: its time was frozen while still below CaptureNs.
bool IsComplete(const Sim &s, const Unit &u)
{
    return u.capture && ElapsedNs(s, u) >= u.capture->CaptureNs();
}

// The memory of a finished or stopped capture, computed once.
const CaptureMemory &SettledMemory(const Sim &s, Unit &u)
{
    // Call this only with a capture that is complete or stopped. Filling the cache for a running
    // one would freeze an intermediate picture that later reads would return.
    if (!u.memory)
        u.memory = u.capture->At(ElapsedNs(s, u));
    return *u.memory;
}

// The defaults describe an idle unit; Analyzer_Reset writes them to the record as they are.
struct Status {
    int32_t triggered = 0, running = 0;
    uint32_t triggerAddress = 0, stopAddress = 0, nowAddress = 0;
};

// The unit is not const because a settled capture may have its memory computed and cached here.
Status StatusOf(const Sim &s, Unit &u)
{
    Status st;
    if (!u.capture)
        return st;
    const uint64_t elapsed = ElapsedNs(s, u);
    st.triggered = u.capture->TriggerNs() <= elapsed ? 1 : 0;
    if (IsComplete(s, u) || u.stopped) {
        const CaptureMemory &m = SettledMemory(s, u);
        st.triggerAddress = m.triggerHeld ? m.triggerAddress : 0;
        st.nowAddress = m.validEntries;
        // The last valid entry; the test keeps an empty memory from wrapping 0 - 1 to the largest
        // 32-bit value.
        st.stopAddress = m.validEntries ? m.validEntries - 1 : 0;
        return st;
    }
    st.running = 1;
    // Samples taken so far: 1 ms at 100 kHz gives 100. The product with the rate is 128 bits wide
    // because it can exceed 64 bits before the division.
    const uint64_t samples = uint64_t((unsigned __int128)elapsed * u.capture->Config().rateHz / 1000000000ull);
    st.nowAddress = uint32_t(std::min<uint64_t>(samples, u.capture->Entries()));
    return st;
}

void WriteStatus(Analyzer_HardWare_Data_Struct *r, const Status &st)
{
    r->Triggered = st.triggered;
    r->Running = st.running;
    r->TriggerAddress = st.triggerAddress;
    r->TriggerStopAddress = st.stopAddress;
    r->TriggerNowAddress = st.nowAddress;
}

// Shared opening of every record call: a present unit, our arrays, no injected code.
struct Call {
    // Held for as long as the Call object lives, so unit and buffers may be used only within that
    // object's scope.
    std::unique_lock<std::mutex> lock;
    Unit *unit = nullptr;
    RecordBuffers *buffers = nullptr;
    std::optional<int> result;  // set when the call ends here
};

// A test's gates: a held operation's calls wait at their start, outside the unit's lock, until
// the hold is lifted (its own lock and signal, so that the unit answers other calls meanwhile).
struct Holds {
    std::mutex mutex;
    std::condition_variable lifted;
    std::array<bool, size_t(SimOp::Count)> held{};
    std::array<int, size_t(SimOp::Count)> waiting{};
};

Holds &HoldState()
{
    static Holds *holds = new Holds;
    return *holds;
}

void WaitWhileHeld(SimOp op)
{
    Holds &h = HoldState();
    std::unique_lock<std::mutex> lock(h.mutex);
    const size_t i = size_t(op);
    if (!h.held[i])
        return;
    ++h.waiting[i];
    h.lifted.wait(lock, [&] { return !h.held[i]; });
    --h.waiting[i];
}

void LiftHolds()
{
    Holds &h = HoldState();
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        h.held.fill(false);
    }
    h.lifted.notify_all();
}

Call Begin(Analyzer_HardWare_Data_Struct *r, SimOp op)
{
    WaitWhileHeld(op);
    Sim &s = State();
    Call c;
    c.lock = std::unique_lock<std::mutex>(s.mutex);
    c.unit = Selected(s);
    c.buffers = BuffersOf(s, r);
    if (!c.unit || !c.buffers)
        c.result = -1;
    else
        c.result = InjectedCode(s, op, s.selected);
    return c;
}

void FillInfo(const Sim &s, Unit &u, SimCaptureInfo &info)
{
    if (!u.capture)
        return;
    const Capture &c = *u.capture;
    const UnitConfig &cfg = c.Config();
    info.armed = true;
    info.rateHz = cfg.rateHz;
    info.ramSamples = RamSamplesOfCode(cfg.ramCode);
    info.entries = c.Entries();
    info.compressionType = cfg.compression ? cfg.compressionType : 0;
    info.filtered = !cfg.compression && cfg.filter;
    info.armTimeNs = c.ArmNs();
    info.triggerSample = c.TriggerSample();
    info.triggerIndex = c.TriggerIndex();
    info.captureNs = c.CaptureNs();
    const uint64_t pollNs = PollNs(s);
    // Rounds up to whole polls: 20,480,000 ns at 1 ms a poll is 21 busy answers. The cap one below
    // UINT32_MAX keeps that value free to mean never.
    info.busyPolls = c.CaptureNs() == UINT64_MAX ? UINT32_MAX
                                                 : uint32_t(std::min<uint64_t>((c.CaptureNs() + pollNs - 1) / pollNs,
                                                                               UINT32_MAX - 1));
    info.pollsAnswered = u.pollsBusy;
    info.complete = IsComplete(s, u);
    info.stopped = u.stopped && !info.complete;
    const Status st = StatusOf(s, u);
    info.triggered = st.triggered != 0;
    info.triggerAddress = st.triggerAddress;
    info.stopAddress = st.stopAddress;
    info.nowAddress = st.nowAddress;
    if (info.complete || u.stopped) {
        const CaptureMemory &m = SettledMemory(s, u);
        info.firstSample = m.firstSample;
        info.unknownEntries = c.Entries() - m.validEntries;
    }
}

} // namespace

void SimReset()
{
    LiftHolds();
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    ResetLocked(s);
}

void SimSetHold(SimOp op, bool held)
{
    if (op == SimOp::Count)
        return;
    Holds &h = HoldState();
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        h.held[size_t(op)] = held;
    }
    h.lifted.notify_all();
}

int SimHeldCalls(SimOp op)
{
    if (op == SimOp::Count)
        return 0;
    Holds &h = HoldState();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.waiting[size_t(op)];
}

void SimSetUnitCount(int count)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.settings.units = std::clamp(count, 0, kMaxUnits);
    ResizeUnits(s);
}

int SimGetUnitCount()
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return int(s.units.size());
}

// Entries pile up until SimClearFailures. A new one hides an older match without removing it.
void SimSetFailure(SimOp op, int code, int deviceIndex)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    SimFailure f;
    f.op = op;
    f.code = code;
    f.deviceIndex = deviceIndex;
    s.settings.failures.insert(s.settings.failures.begin(), f);  // the newest one counts
}

void SimClearFailures()
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.settings.failures.clear();
    for (Unit &u : s.units) {
        // The unit returns with its capture intact, and a loss set later counts its polls from 1
        // again.
        u.lost = false;
        u.pollsTotal = 0;
    }
}

void SimSetLostAtPoll(int poll, int deviceIndex)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Replaces the loss set for this same index value only, so an entry for all devices and one
    // for a single device can coexist. A unit that is already lost stays lost.
    std::erase_if(s.settings.failures,
                  [&](const SimFailure &f) { return f.lost && f.deviceIndex == deviceIndex; });
    if (poll > 0) {
        SimFailure f;
        f.lost = true;
        f.code = poll;
        f.deviceIndex = deviceIndex;
        s.settings.failures.push_back(f);
    }
}

void SimSetFastForward(uint32_t factor)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A factor of 0 would stop unit time altogether and make FillInfo divide by zero.
    s.settings.fastForward = std::max<uint32_t>(factor, 1);
}

void SimSetSeed(uint64_t seed)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Read at the next arming, when the signal plan is built. Units that already exist keep their
    // planned arming time.
    s.settings.seed = seed;
}

bool SimHasTriggerModule()
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.settings.triggerModule;
}

void SimSetTriggerModuleAttached(bool attached)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.settings.triggerModule = attached;
}

// Kept even while the module is detached; Analyzer_Start_Work then passes a default, inactive
// module instead.
void SimSetPulseWidthModule(const SimPulseWidthModule &module)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.module = module;
}

SimPulseWidthModule SimGetPulseWidthModule()
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.module;
}

void SimSetPollSleepUs(uint32_t us)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.settings.pollSleepUs = us;
}

SimSignalPlan SimGetSignalPlan()
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return SimSignalPlan(s.settings.seed);
}

// An index out of range yields the default record, with armed false. A lost unit can still be
// inspected.
SimCaptureInfo SimGetCaptureInfo(int deviceIndex)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    SimCaptureInfo info;
    if (deviceIndex >= 0 && deviceIndex < int(s.units.size()))
        FillInfo(s, s.units[size_t(deviceIndex)], info);
    return info;
}

SimCaptureInfo SimGetLastCaptureInfo(int deviceIndex)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    SimCaptureInfo info;
    if (deviceIndex >= 0 && deviceIndex < int(s.units.size())) {
        Unit &u = s.units[size_t(deviceIndex)];
        if (u.capture)
            FillInfo(s, u, info);
        else
            info = u.lastCapture;
    }
    return info;
}

bool SimApplyConfigText(const std::string &text, std::string *error)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    const bool ok = ApplySettingsText(text, s.settings, error);
    // Runs for refused text too, so the unit list agrees with whatever unit count the settings now
    // hold.
    ResizeUnits(s);
    return ok;
}

} // namespace hwproc

using namespace hwproc;

extern "C" {

int Try_Check_Device(uint16_t, uint16_t, uint8_t *, uint32_t *value)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (value)
        *value = uint32_t(s.units.size());
    return 0;
}

// Lost units are still counted, which keeps the indices of the others valid.
int GetTotalDeviceCount(void)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return int(s.units.size());
}

int GetDevPID(int deviceIndex)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (deviceIndex < 0 || deviceIndex >= int(s.units.size()) || s.units[size_t(deviceIndex)].lost)
        return 0;
    return s.units[size_t(deviceIndex)].pid;
}

int GetDevSerialNumber(char *buffer12, int deviceIndex)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!buffer12 || deviceIndex < 0 || deviceIndex >= int(s.units.size()) || s.units[size_t(deviceIndex)].lost)
        return -1;
    std::memcpy(buffer12, s.units[size_t(deviceIndex)].serial, HWPROC_SERIAL_BYTES);
    return 0;
}

// Selecting a lost unit succeeds; the record calls that follow return -1 for it.
int SetWorkDevice(int deviceIndex)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (deviceIndex < 0 || deviceIndex >= int(s.units.size()))
        return -1;
    s.selected = deviceIndex;
    return 0;
}

// Does its own checks instead of using Begin, which would demand the very arrays this call sets
// up. An injected code comes before the id comparison, and a mismatch of ids returns 1.
int Check_Device(uint16_t vendorId, uint16_t modelId, Analyzer_HardWare_Data_Struct *record,
                 Analyzer_HardWare_Function *functions)
{
    Sim &s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    Unit *u = Selected(s);
    if (!u || !record || !functions)
        return -1;
    if (std::optional<int> code = InjectedCode(s, SimOp::Check, s.selected))
        return *code;
    if (vendorId != HWPROC_VENDOR_ID || modelId != u->pid)
        return 1;
    // Opening the same record again reuses its arrays, so channel settings and the RAM image from
    // before are still there.
    std::unique_ptr<RecordBuffers> &b = s.records[record];
    if (!b)
        b = std::make_unique<RecordBuffers>();
    if (!b->ram)
        return -1;
    record->ChannelTriggerState = b->trigger;
    record->TriggerLevel = b->level;
    record->ChannelFilterState = b->filter;
    record->RamImage = b->ram.get();
    // Opening does not touch a capture, so the record may show one that is running or finished.
    WriteStatus(record, StatusOf(s, *u));
    std::memset(functions->Opaque, 0, sizeof functions->Opaque);
    std::memcpy(functions->Opaque, kFunctionTag, sizeof kFunctionTag);
    // The byte after the tag holds the index of the unit that was opened.
    functions->Opaque[sizeof kFunctionTag] = uint8_t(s.selected);
    return 0;
}

int Start_Config_OutSide_Device(Analyzer_HardWare_Data_Struct *record)
{
    Call c = Begin(record, SimOp::Config);
    return c.result ? *c.result : 0;
}

int Set_HardWare_All_Control_Parameter(Analyzer_HardWare_Data_Struct *record)
{
    Call c = Begin(record, SimOp::Param);
    if (c.result)
        return *c.result;
    UnitConfig cfg;
    const char *bad = "";
    // Parsed into a local copy, so refused parameters leave the unit's earlier configuration in
    // force.
    if (!ReadUnitConfig(*record, c.buffers->trigger, c.buffers->level, c.buffers->filter, &cfg, &bad)) {
        std::fprintf(stderr, "hwproc: parameters refused: %s out of range\n", bad);
        return -1;
    }
    c.unit->config = cfg;
    return 0;
}

int Analyzer_Reset(Analyzer_HardWare_Data_Struct *record)
{
    Call c = Begin(record, SimOp::Reset);
    if (c.result)
        return *c.result;
    if (c.unit->capture) {
        c.unit->lastCapture = SimCaptureInfo();
        FillInfo(State(), *c.unit, c.unit->lastCapture);
    }
    c.unit->capture.reset();
    c.unit->memory.reset();
    c.unit->stopped = false;
    c.unit->pollsBusy = 0;
    WriteStatus(record, Status{});
    return 0;
}

int Analyzer_Start_Work(Analyzer_HardWare_Data_Struct *record)
{
    Call c = Begin(record, SimOp::Start);
    if (c.result)
        return *c.result;
    Sim &s = State();
    Unit &u = *c.unit;
    u.capture = std::make_unique<Capture>(SimSignalPlan(s.settings.seed), u.config, s.selected, u.nextArmNs,
                                          s.settings.triggerModule ? s.module : SimPulseWidthModule());
    u.memory.reset();
    u.stopped = false;
    u.pollsBusy = 0;
    // A capture that never ends has no length to add, so the trigger search span stands in:
    // 2,097,152 samples, about 21 s at 100 kHz. The full span is added even if the host later
    // stops early.
    const uint64_t span = u.capture->CaptureNs() != UINT64_MAX
                              ? u.capture->CaptureNs()
                              : SimSignalPlan::SampleTimeNs(0, kSimTriggerSearchSamples, u.config.rateHz);
    u.nextArmNs += span + kRearmGapNs;
    WriteStatus(record, StatusOf(s, u));
    return 0;
}

int Analyzer_Stop_Work(Analyzer_HardWare_Data_Struct *record)
{
    Call c = Begin(record, SimOp::Stop);
    if (c.result)
        return *c.result;
    Sim &s = State();
    Unit &u = *c.unit;
    if (u.capture && !u.stopped && !IsComplete(s, u)) {
        // Must come before the flag is set, because ElapsedNs returns this very field once stopped
        // is true.
        u.stopElapsedNs = ElapsedNs(s, u);
        u.stopped = true;
        u.memory.reset();
    }
    WriteStatus(record, StatusOf(s, u));
    return 0;
}

int Check_Device_Busy(Analyzer_HardWare_Data_Struct *record)
{
    uint32_t sleepUs = 0;
    int result = 0;
    {
        Sim &s = State();
        std::unique_lock<std::mutex> lock(s.mutex);
        if (s.selected >= 0 && s.selected < int(s.units.size())) {
            Unit &u = s.units[size_t(s.selected)];
            // The loss is settled before Begin looks at the unit, so the poll with that number
            // already fails: with 3, two polls are answered and the third returns -1. Polls of an
            // idle unit count as well.
            const int lostAt = LostAtPoll(s, s.selected);
            if (!u.lost && lostAt > 0 && ++u.pollsTotal >= uint32_t(lostAt))
                u.lost = true;
        }
        // Begin locks the same mutex, which is not recursive; keeping it here would deadlock.
        lock.unlock();
        Call c = Begin(record, SimOp::Busy);
        if (c.result)
            return *c.result;
        Unit &u = *c.unit;
        if (u.capture && !u.stopped && !IsComplete(s, u)) {
            // Time moves on before the status is written. For a 20.48 ms capture at 1 ms a poll,
            // the 21st call still answers busy while the record shows Running 0, and the 22nd
            // returns 0.
            ++u.pollsBusy;
            result = 1;
            sleepUs = s.settings.pollSleepUs;
            // Stacked units run on one clock: the time the poll stands for passes on every
            // other running unit too, though the host polls only the first.
            for (Unit &other : s.units)
                if (&other != &u && other.capture && !other.stopped && !other.lost && !IsComplete(s, other))
                    ++other.pollsBusy;
        }
        WriteStatus(record, StatusOf(s, u));
    }
    if (sleepUs)
        std::this_thread::sleep_for(std::chrono::microseconds(sleepUs));
    return result;
}

// Takes no unit time. A host that reads just this flag sees a running capture stand still;
// Check_Device_Busy is what moves it on.
int Read_Device_Status_Flag(Analyzer_HardWare_Data_Struct *record)
{
    Call c = Begin(record, SimOp::Status);
    if (c.result)
        return *c.result;
    WriteStatus(record, StatusOf(State(), *c.unit));
    return 0;
}

int Read_RAM_Data(Analyzer_HardWare_Data_Struct *record)
{
    Call c = Begin(record, SimOp::Read);
    if (c.result)
        return *c.result;
    Sim &s = State();
    Unit &u = *c.unit;
    RecordBuffers &b = *c.buffers;
    size_t written = 0;
    if (u.capture) {
        CaptureMemory running;
        const CaptureMemory *m = nullptr;
        if (IsComplete(s, u) || u.stopped) {
            m = &SettledMemory(s, u);
        } else {
            // Goes into a local and not into the unit's cache, since the next busy poll makes this
            // picture out of date.
            running = u.capture->At(ElapsedNs(s, u));
            m = &running;
        }
        written = std::min(m->bytes.size(), kRamImageBytes);
        std::memcpy(b.ram.get(), m->bytes.data(), written);
    }
    // Wipes what a longer earlier read left behind: 8,192 bytes after 65,536 clears 57,344. With
    // no capture nothing is copied and the whole used part becomes zero.
    if (b.dirtyBytes > written)
        std::memset(b.ram.get() + written, 0, b.dirtyBytes - written);
    b.dirtyBytes = written;
    WriteStatus(record, StatusOf(s, u));
    return 0;
}

} // extern "C"
