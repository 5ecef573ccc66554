/*
 * Drives one or several analyzer units through the library's call table. Setters only fill the
 * shared record m_hw; the apply calls then send it to a unit, and start, status, read and stop
 * calls follow for a run. The library works on one selected device at a time, so unit calls select
 * their device under m_lock first. With a stack plan enabled, the all-unit calls repeat this for
 * up to four units and keep a status snapshot for each unit read.
 */
#include "io_control.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace velmora {
namespace {

// Top RAM size code per model family (index = family); the top code is sent one lower.
constexpr std::array<int, 9> kTopRamCode = {0, 5, 8, 5, 4, 4, 9, 3, 9};

// Row trigger codes (index) to the codes of the unit library.
constexpr std::array<uint16_t, 6> kTriggerCode = {0, 4, 5, 1, 2, 3};

void PauseMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

CIoControl::CIoControl(const HwLibrary& library, const IoTimings& timings)
    : m_lib(library), m_timings(timings), m_hw(std::make_unique<Analyzer_HardWare_Data_Struct>()),
      m_fn(std::make_unique<Analyzer_HardWare_Function>())
{
    // The setters and getters test table pointers in the record, such as ChannelTriggerState,
    // against null, which relies on the record starting zeroed.
    std::memset(m_hw.get(), 0, sizeof *m_hw);
    std::memset(m_fn.get(), 0, sizeof *m_fn);
    m_identity.SetModelId(m_modelId);
}

CIoControl::~CIoControl()
{
    m_found.clear();
    m_default.clear();
    m_selectable.clear();
    // Units are stopped before they are reset. Both calls do nothing when there is no unit.
    StopAllUnits();
    ResetAllUnits();
}

// --- setters ---

int CIoControl::SetRamSize(int code)
{
    if (!HasUnit())
        return 1;
    const int family = m_identity.GetModelFamily();
    const int top = family >= 0 && family < static_cast<int>(kTopRamCode.size()) ? kTopRamCode[family] : 0;
    // For family 3 the top code is 5, so 5 is stored as 4, and 4 is stored as 4 as well.
    m_hw->RamSizeCode = static_cast<uint16_t>(code == top ? code - 1 : code);
    return 1;
}

int CIoControl::SetSampleRate(int value, int unit)
{
    m_hw->SampleRateValue = static_cast<uint16_t>(value);
    m_hw->SampleRateUnit = static_cast<uint16_t>(unit);
    return 1;
}

// Kind 1 is the internal clock, 2 the external clock on the rising edge, 3 external without it.
// Other kinds leave the record unchanged yet still return 1.
int CIoControl::SetClockSource(int kind)
{
    switch (kind) {
    case 1: m_hw->InternalClock = 1; break;
    case 2: m_hw->InternalClock = 0; m_hw->ExternalClockRising = 1; break;
    case 3: m_hw->InternalClock = 0; m_hw->ExternalClockRising = 0; break;
    default: break;
    }
    return 1;
}

int CIoControl::SetChannelTriggerState(int channel, int condition)
{
    if (!HasUnit() || !m_hw->ChannelTriggerState || channel < 0 || channel >= kHwTriggerChannels)
        return 1;
    // Condition 1 is stored as 4 and condition 3 as 1; a condition outside 0 to 5 is stored as 0.
    // A bad channel is ignored, and the result is 1 there too.
    const bool known = condition >= 0 && condition < static_cast<int>(kTriggerCode.size());
    m_hw->ChannelTriggerState[channel] = known ? kTriggerCode[condition] : 0;
    return 1;
}

int CIoControl::SetTriggerPosition(int samples)
{
    if (HasUnit())
        m_hw->TriggerPosition = samples;
    return 1;
}

int CIoControl::SetTriggerLevel(int port, int level)
{
    if (!m_hw)
        return 0;
    if (m_hw->TriggerLevel && port >= 0 && port < kHwPorts)
        m_hw->TriggerLevel[port] = static_cast<uint16_t>(level);
    return 1;
}

int CIoControl::SetTriggerCount(int n)
{
    if (!m_hw)
        return 0;
    m_hw->TriggerCount = static_cast<uint16_t>(n);
    return 1;
}

int CIoControl::SetTriggerPage(int n)
{
    if (!m_hw)
        return 0;
    m_hw->TriggerPage = static_cast<uint16_t>(n);
    return 1;
}

bool CIoControl::SetTriggerPositionMode(int flag)
{
    m_hw->TriggerPositionMode = flag;
    return true;
}

bool CIoControl::SetCompression(int flag)
{
    if (HasUnit())
        m_hw->Compression = static_cast<uint8_t>(flag);
    return true;
}

bool CIoControl::SetCompressionType(int type)
{
    if (!HasUnit())
        return false;
    m_hw->CompressionType = static_cast<uint16_t>(type);
    return true;
}

bool CIoControl::SetSignalFilter(int flag)
{
    if (!HasUnit())
        return false;
    m_hw->SignalFilter = static_cast<uint8_t>(flag);
    return true;
}

bool CIoControl::SetFilterDelay(int flag)
{
    if (!HasUnit())
        return false;
    m_hw->FilterDelay = static_cast<uint8_t>(flag);
    return true;
}

bool CIoControl::SetFilterInsert(int flag)
{
    if (HasUnit())
        m_hw->FilterInsert = static_cast<uint8_t>(flag);
    return true;
}

bool CIoControl::SetFilterDelayEdge(int edge)
{
    if (!HasUnit())
        return false;
    m_hw->FilterDelayEdge = static_cast<uint16_t>(edge);
    return true;
}

bool CIoControl::SetFilterDelayTime(int time)
{
    if (!HasUnit())
        return false;
    // The stored value depends on the edge already in the record, so SetFilterDelayEdge must be
    // called first. With edge 2 or 3 a time of 5 stays 5; with other edges it becomes 4. A later
    // change of edge doesn't recompute it.
    const bool level = m_hw->FilterDelayEdge == 2 || m_hw->FilterDelayEdge == 3;
    m_hw->FilterDelayTime = static_cast<uint16_t>(level ? time : time - 1);
    return true;
}

bool CIoControl::SetFilterInsertValue(int port, int value)
{
    if (!HasUnit() || port < 0 || port >= kHwPorts)
        return false;
    m_hw->FilterInsertValue[port] = static_cast<uint16_t>(value);
    return true;
}

bool CIoControl::SetChannelFilterState(int channel, int condition)
{
    if (!HasUnit() || !m_hw->ChannelFilterState || channel < 0 || channel >= kHwTriggerChannels)
        return false;
    m_hw->ChannelFilterState[channel] = static_cast<uint16_t>(condition);
    return true;
}

bool CIoControl::SetTriggerSamplePosition(int samples)
{
    if (samples < 0)
        return false;
    // Kept outside the record: ApplyLocked uses it only when compression is on with type 2.
    m_triggerSamplePosition = samples;
    return true;
}

// --- getters ---

int CIoControl::GetClockSource() const
{
    if (!HasUnit())
        return 0;
    if (m_hw->InternalClock == 1)
        return 1;
    return m_hw->ExternalClockRising == 1 ? 2 : 3;
}

int CIoControl::GetChannelTriggerState(int channel) const
{
    if (!HasUnit() || !m_hw->ChannelTriggerState || channel < 0 || channel >= kHwTriggerChannels)
        return -1;
    // This is the library's code, not the condition that was set: after condition 1 it reads 4.
    return m_hw->ChannelTriggerState[channel];
}

int CIoControl::GetTriggerPosition() const
{
    return HasUnit() ? m_hw->TriggerPosition : -1;
}

int32_t CIoControl::GetTriggerAddress() const
{
    return HasUnit() ? static_cast<int32_t>(m_hw->TriggerAddress) : -1;
}

uint32_t CIoControl::GetTriggerStopAddress() const { return m_hw->TriggerStopAddress; }

uint32_t CIoControl::GetTriggerNowAddress() const { return m_hw->TriggerNowAddress; }

bool CIoControl::IsTriggered() const { return HasUnit() && m_hw->Triggered != 0; }

bool CIoControl::IsWaitingForTrigger() const
{
    // A trigger position of 0 counts as not waiting, even when the unit hasn't triggered.
    return HasUnit() && m_hw->TriggerPosition != 0 && m_hw->Triggered == 0;
}

bool CIoControl::IsCompressionOn() const { return HasUnit() && m_hw->Compression != 0; }

int CIoControl::GetCompressionType() const { return HasUnit() ? m_hw->CompressionType : 0; }

bool CIoControl::IsInternalClockOrNoUnit() const { return !HasUnit() || GetClockSource() == 1; }

const uint8_t* CIoControl::GetRamImage() const { return m_hw->RamImage; }

// --- identity and selection ---

bool CIoControl::SetModelId(uint16_t id)
{
    // The id is held here and in m_identity, which supplies the family for SetRamSize, so both
    // must change together.
    m_modelId = id;
    m_identity.SetModelId(id);
    return true;
}

void CIoControl::SetStackPlan(const CIoStackPlan& plan)
{
    Lock g(m_lock);
    m_stack = plan;
}

CIoStackPlan CIoControl::GetStackPlan() const
{
    Lock g(m_lock);
    return m_stack;
}

void CIoControl::SelectWorkDevice(int deviceIndex)
{
    Lock g(m_lock);
    SelectLocked(deviceIndex);
}

// The caller must hold m_lock. m_libraryDevice records where the library points and m_workDevice
// where the run wants it; here both move together, while GetUnitStatus moves only the first.
void CIoControl::SelectLocked(int deviceIndex)
{
    m_lib.SetWorkDevice(deviceIndex);
    m_libraryDevice = deviceIndex;
    m_workDevice = deviceIndex;
}

void CIoControl::SelectCurrentLocked()
{
    // Another loop (a status poll) may have moved the library to another unit.
    if (m_workDevice >= 0 && m_libraryDevice != m_workDevice) {
        m_lib.SetWorkDevice(m_workDevice);
        m_libraryDevice = m_workDevice;
    }
}

// Gives pairs of unit number, counted from 1, and device index. Without a stack that is unit 1
// alone with m_deviceIndex; with one, unused units are skipped but the others keep their numbers,
// so unit - 1 still indexes m_stack.units and m_snapshots.
std::vector<std::pair<int, int>> CIoControl::ActiveUnits() const
{
    std::vector<std::pair<int, int>> out;
    if (!m_stack.enabled) {
        out.emplace_back(1, m_deviceIndex);
        return out;
    }
    for (int u = 0; u < 4; ++u)
        if (m_stack.units[u].used)
            out.emplace_back(u + 1, m_stack.units[u].deviceIndex);
    return out;
}

// --- single-unit operations ---

void CIoControl::ClearStatusWords()
{
    std::fill(std::begin(m_hw->StatusWords), std::end(m_hw->StatusWords), 0);
}

// Expects m_lock to be held and the target device selected. The parameters are sent before the
// configuration is started, and -1 from either call ends the sequence without the settling pause.
int CIoControl::ApplyLocked()
{
    ClearStatusWords();
    // Under this compression the trigger position is halved: a sample position of 1000 is sent as
    // 500. It overrides an earlier SetTriggerPosition.
    if (m_hw->Compression != 0 && m_hw->CompressionType == 2)
        SetTriggerPosition(m_triggerSamplePosition / 2);
    if (m_lib.Set_HardWare_All_Control_Parameter(m_hw.get()) == -1)
        return -1;
    if (m_lib.Start_Config_OutSide_Device(m_hw.get()) == -1)
        return -1;
    PauseMs(m_timings.applySettleMs);
    return 0;
}

int CIoControl::ApplyParameters()
{
    if (!HasUnit())
        return -1;
    Lock g(m_lock);
    SelectCurrentLocked();
    return ApplyLocked();
}

int CIoControl::ResetUnit()
{
    if (!HasUnit())
        return -1;
    Lock g(m_lock);
    SelectCurrentLocked();
    return m_lib.Analyzer_Reset(m_hw.get());
}

int CIoControl::StartWork()
{
    if (!HasUnit())
        return -1;
    Lock g(m_lock);
    SelectCurrentLocked();
    return m_lib.Analyzer_Start_Work(m_hw.get());
}

int CIoControl::StopWork()
{
    if (!HasUnit())
        return -1;
    Lock g(m_lock);
    SelectCurrentLocked();
    return m_lib.Analyzer_Stop_Work(m_hw.get());
}

int CIoControl::CheckUnitBusy()
{
    if (!HasUnit())
        return -1;
    Lock g(m_lock);
    SelectCurrentLocked();
    const int r = m_lib.Check_Device_Busy(m_hw.get());
    // Reduces the library's answer to 0, 1 or -1, so an unexpected value counts as a failure.
    return r == 0 || r == 1 ? r : -1;
}

int CIoControl::ReadRam()
{
    if (!HasUnit())
        return -1;
    Lock g(m_lock);
    SelectCurrentLocked();
    return m_lib.Read_RAM_Data(m_hw.get());
}

// --- all-unit operations ---

void CIoControl::ApplyChannelStackPreset()
{
    if (!(m_stack.enabled && m_stack.mode == 2))
        return;
    // Overwrites the trigger of every channel, so that just the sync channel can trigger.
    // syncCondition goes through the same code table as a condition set by the user.
    for (int c = 0; c < kHwTriggerChannels; ++c)
        SetChannelTriggerState(c, c == m_stack.syncChannel ? m_stack.syncCondition : 0);
}

void CIoControl::ApplyMemoryStackPreset()
{
    if (!(m_stack.enabled && m_stack.mode == 1))
        return;
    // Replaces the user's trigger settings with a fixed set: position 0, count 2, page 1, and
    // condition 5 on the sync channel, which is stored as code 3. The other channels get 0.
    SetTriggerPosition(0);
    SetTriggerCount(2);
    SetTriggerPage(1);
    SetTriggerPositionMode(1);
    for (int c = 0; c < kHwTriggerChannels; ++c)
        SetChannelTriggerState(c, c == m_stack.syncChannel ? 5 : 0);
}

int CIoControl::ApplyParametersToAllUnits()
{
    if (!HasUnit())
        return -1;
    Lock g(m_lock);
    for (auto [unit, device] : ActiveUnits()) {
        SelectLocked(device);
        ApplyChannelStackPreset();
        // Unit 1 keeps the user's trigger. Units are written from the same record, so the preset
        // stays in m_hw for those that follow, and unit 1 has to be written before it is applied.
        if (unit > 1)
            ApplyMemoryStackPreset();
        if (ApplyLocked() != 0)
            return -1;
    }
    return 0;
}

int CIoControl::ResetAllUnits()
{
    // Having no unit counts as success here and in StopAllUnits, unlike in the start and apply
    // calls, so both can be called during cleanup.
    if (!HasUnit())
        return 0;
    Lock g(m_lock);
    for (auto [unit, device] : ActiveUnits()) {
        SelectLocked(device);
        m_lib.Analyzer_Reset(m_hw.get());
    }
    return 0;
}

int CIoControl::StartAllUnits()
{
    if (!HasUnit())
        return -1;
    Lock g(m_lock);
    const auto units = ActiveUnits();
    int result = 0;
    // Goes backwards so that unit 1 is started last: units 1, 2 and 4 are started as 4, 2, 1. A
    // failed start doesn't stop the loop, but makes the result -1.
    for (auto it = units.rbegin(); it != units.rend(); ++it) {
        SelectLocked(it->second);
        if (m_lib.Analyzer_Start_Work(m_hw.get()) != 0)
            result = -1;
    }
    return result;
}

int CIoControl::StopAllUnits()
{
    if (!HasUnit())
        return 0;
    Lock g(m_lock);
    for (auto [unit, device] : ActiveUnits()) {
        SelectLocked(device);
        m_lib.Analyzer_Stop_Work(m_hw.get());
        // Clears the snapshot so that a trigger from the previous run can't be picked by
        // FindEarliestTriggeredUnit.
        m_snapshots[unit - 1] = CUnitStatusSnapshot();
    }
    return 0;
}

// Copies from the shared record, so it must run after this unit's read and before another device
// is selected and read. The caller holds m_lock.
void CIoControl::TakeStatusSnapshotLocked(int unit)
{
    CUnitStatusSnapshot& s = m_snapshots[unit - 1];
    s.triggered = IsTriggered() ? 1 : 0;
    s.triggerAddress = static_cast<uint32_t>(GetTriggerAddress());
    s.nowAddress = GetTriggerNowAddress();
    s.triggerStopAddress = GetTriggerStopAddress();
    s.triggerPosition = GetTriggerPosition();
}

// Copies each unit's memory to its own place in the buffer. Without a stack the whole buffer is
// filled, so bufferBytes must not exceed what RamImage holds. After a failure, the data and
// snapshots of units already read remain.
int CIoControl::ReadAllUnits(uint8_t* buffer, size_t bufferBytes)
{
    if (!HasUnit() || !buffer)
        return -1;
    Lock g(m_lock);
    for (auto [unit, device] : ActiveUnits()) {
        size_t offset = 0;
        size_t count = bufferBytes;
        if (m_stack.enabled) {
            const CIoStackPlan::Unit& u = m_stack.units[unit - 1];
            if (u.byteOffset < 0 || m_stack.bytesPerUnit < 0)
                return -1;
            offset = static_cast<size_t>(u.byteOffset);
            count = static_cast<size_t>(m_stack.bytesPerUnit);
            // The offset is tested first because the unsigned subtraction would otherwise wrap.
            // With a buffer of 1000, offset 800 and count 300, only 200 bytes are left and the
            // read is refused.
            if (offset > bufferBytes || count > bufferBytes - offset)
                return -1;
        }
        SelectLocked(device);
        if (m_lib.Read_RAM_Data(m_hw.get()) != 0 || !m_hw->RamImage)
            return -1;
        std::memcpy(buffer + offset, m_hw->RamImage, count);
        TakeStatusSnapshotLocked(unit);
    }
    return 0;
}

// Returns 0 as soon as one unit is still running, 1 when none is, and -1 on failure. Units after
// the first running one are not asked.
int CIoControl::GetUnitStatus()
{
    if (!HasUnit())
        return -1;
    for (auto [unit, device] : ActiveUnits()) {
        Lock g(m_lock);
        // The poll leaves the working unit of the run as it was.
        m_lib.SetWorkDevice(device);
        m_libraryDevice = device;
        if (m_lib.Read_Device_Status_Flag(m_hw.get()) != 0)
            return -1;
        if (m_hw->Running != 0)
            return 0;
    }
    return 1;
}

// The first loop lowers bound to the smallest nowAddress among triggered units, the second finds
// its owner. With bound 500, unit 2 at 300 and unit 3 at 200, the answer is 3. Equal addresses
// give the lower unit number; 0 means no triggered unit lies at or below bound.
int CIoControl::FindEarliestTriggeredUnit(uint32_t bound) const
{
    Lock g(m_lock);
    for (const CUnitStatusSnapshot& s : m_snapshots)
        if (s.triggered && s.nowAddress < bound)
            bound = s.nowAddress;
    for (int u = 0; u < 4; ++u)
        if (m_snapshots[u].triggered && m_snapshots[u].nowAddress == bound)
            return u + 1;
    return 0;
}

void CIoControl::GetTriggeredUnitSnapshot(uint32_t bound, CUnitStatusSnapshot& out) const
{
    const int unit = FindEarliestTriggeredUnit(bound);
    Lock g(m_lock);
    // Unit 1's snapshot also serves when no unit qualifies or no stack is enabled, so out is
    // filled in each case.
    out = m_stack.enabled && unit >= 2 ? m_snapshots[unit - 1] : m_snapshots[0];
}

CUnitStatusSnapshot CIoControl::GetSnapshot(int unit) const
{
    Lock g(m_lock);
    // A unit number outside 1 to 4 gives a default snapshot instead of an error.
    return unit >= 1 && unit <= 4 ? m_snapshots[unit - 1] : CUnitStatusSnapshot();
}

} // namespace velmora
