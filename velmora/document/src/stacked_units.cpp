/*
 * Holds the records of up to four stacked units and works out from their used flags how many
 * channels the stack has, which unit holds a channel and where each unit's memory block starts.
 * Counts and labels are computed on each call, but byte offsets are stored, so AssignByteOffsets
 * has to run again after the used flags change.
 */
#include "stacked_units.h"

#include <cstring>

namespace {

void CopyText(char* dest, const char* text)
{
    // Clearing the whole field first supplies the terminator after at most 49 characters and
    // removes the rest of a longer old text. A null text leaves the field empty. The source must
    // not be the field itself, since it would be wiped before the copy.
    std::memset(dest, 0, CStackedUnitRecord::kTextSize);
    if (text)
        std::strncpy(dest, text, CStackedUnitRecord::kTextSize - 1);
}

// Indexed by the result of GetUnitOfGroup, where 0 means no unit.
constexpr const char* kUnitLabels[] = {"", "M1", "M2", "M3", "M4"};

} // namespace

void CStackedUnitRecord::SetName(const char* text) { CopyText(m_szName, text); }

void CStackedUnitRecord::SetSerial(const char* text) { CopyText(m_szSerial, text); }

void CStackedUnitRecord::Clear() { *this = CStackedUnitRecord(); }

CStackedUnits::CStackedUnits()
{
    for (auto& unit : m_Units)
        unit.Clear();
}

bool CStackedUnits::IsChannelStack() const { return m_bEnabled && m_nMode == 2; }

int CStackedUnits::GetStackMode() const
{
    // m_nMode starts as 1 even though stacking starts off, so the flag has to be tested first.
    if (!m_bEnabled)
        return 0;
    if (m_nMode == 1)
        return 1;
    if (m_nMode == 2)
        return 2;
    return 0;
}

int CStackedUnits::GetTotalChannels() const
{
    int used = 0;
    for (const auto& unit : m_Units)
        used += unit.m_bUsed ? 1 : 0;
    // Counts used flags, not m_nUnitCount: two used units give 64.
    return used * kChannelsPerUnit;
}

bool CStackedUnits::AssignByteOffsets(int32_t bytesPerUnit)
{
    int before = 0;
    for (auto& unit : m_Units) {
        if (!unit.m_bUsed)
            continue;
        // Unused units take no space: with units 1 and 3 used and 8192 bytes each, the offsets are
        // 0 and 8192. An unused unit keeps its old offset.
        unit.m_nByteOffset = before * bytesPerUnit;
        ++before;
    }
    return true;
}

bool CStackedUnits::AreUnitsPresent(int ioState, int foundUnitCount) const
{
    // The unit count matters only in state 1 with stacking on.
    return !(ioState == 1 && m_bEnabled && foundUnitCount < m_nUnitCount);
}

int CStackedUnits::GetUnitOfGroup(int n) const
{
    // Each running sum is the group number of that unit if it is used. An unused unit repeats the
    // sum before it, so the earlier test wins. With units 1 and 3 used, group 2 fails the first
    // two tests (both sums are 1) and gives 3. Groups count from 1.
    const int u1 = m_Units[0].m_bUsed ? 1 : 0;
    const int u2 = m_Units[1].m_bUsed ? 1 : 0;
    const int u3 = m_Units[2].m_bUsed ? 1 : 0;
    if (n == u1)
        return 1;
    if (n == u1 + u2)
        return 2;
    if (n == u1 + u2 + u3)
        return 3;
    if (n == u1 + u2 + u3 + 1 && m_Units[3].m_bUsed)
        return 4;
    return 0;
}

std::string CStackedUnits::GetUnitLabel(int dataChannel) const
{
    if (dataChannel < 0 || dataChannel >= kUnits * kChannelsPerUnit)
        return std::string();
    // Channel 40 is in group 40 / 32 + 1 = 2; with units 1 and 3 used its label is "M3".
    return kUnitLabels[GetUnitOfGroup(dataChannel / kChannelsPerUnit + 1)];
}

bool CStackedUnits::SetUnit(int index, bool used, const char* name, const char* serial, int32_t reserved,
                            int32_t modelId, int32_t deviceIndex)
{
    // The index is not checked and must be 0 to 3. The byte offset is left as it was.
    CStackedUnitRecord& unit = m_Units[index];
    unit.m_bUsed = used ? 1 : 0;
    unit.SetName(name);
    unit.SetSerial(serial);
    unit.m_nReserved = reserved;
    unit.m_nModelId = modelId;
    unit.m_nDeviceIndex = deviceIndex;
    return true;
}

bool CStackedUnits::SetUnit1(bool used, const char* name, const char* serial, int32_t reserved, int32_t modelId,
                             int32_t deviceIndex)
{
    return SetUnit(0, used, name, serial, reserved, modelId, deviceIndex);
}

bool CStackedUnits::SetUnit2(bool used, const char* name, const char* serial, int32_t reserved, int32_t modelId,
                             int32_t deviceIndex)
{
    return SetUnit(1, used, name, serial, reserved, modelId, deviceIndex);
}

bool CStackedUnits::SetUnit3(bool used, const char* name, const char* serial, int32_t reserved, int32_t modelId,
                             int32_t deviceIndex)
{
    return SetUnit(2, used, name, serial, reserved, modelId, deviceIndex);
}

bool CStackedUnits::SetUnit4(bool used, const char* name, const char* serial, int32_t reserved, int32_t modelId,
                             int32_t deviceIndex)
{
    return SetUnit(3, used, name, serial, reserved, modelId, deviceIndex);
}
