// Channel transition accessor.
#include "busmodule/bus_module.h"

#include <algorithm>

CBPOSubItem::~CBPOSubItem() = default;

// Keeps the caller's pointer and copies nothing, so the array must outlive its use here. A null
// pointer or a count of zero or less gives an empty list. The code below relies on ascending
// positions.
void CBPOSubItem::SetTransitions(const uint32_t* positions, int32_t count)
{
    m_pTransitions = positions;
    m_nTransitions = (positions && count > 0) ? count : 0;
}

int CBPOSubItem::GetAryCount() const
{
    return m_pTransitions ? m_nTransitions : 0;
}

// Finds the index i with t[i] <= position < t[i + 1] by halving low..high, while last bounds the
// reads. With transitions 10, 20, 30 and position 25, mid is 1, 20 is not above 25 and 30 is, so
// it returns 1. Position 5 shrinks the bracket down to index 0.
int CBPOSubItem::BinarySearch(uint32_t position, int low, int high, int last) const
{
    const uint32_t* t = m_pTransitions;
    for (;;) {
        if (low == high)
            return low;
        const int mid = low + (high - low) / 2;
        if (mid > last || mid + 1 > last)
            return last;
        if (t[mid] > position) {
            high = mid;
            continue;
        }
        if (t[mid + 1] > position)
            return mid;
        // The last transition is at or before position. Without this exit a bracket of two entries
        // would keep mid equal to low and loop for ever.
        if (mid + 1 == last)
            return last;
        low = mid;
    }
}

// Gives -1 only for an empty list. A position before the first transition shares index 0 with the
// first interval.
int CBPOSubItem::GetAryIndexByPos(uint32_t position) const
{
    const int n = GetAryCount();
    if (n == 0)
        return -1;
    const int index = BinarySearch(n == 1 ? 0 : position, 0, n - 1, n - 1);
    return index < 0 ? -1 : index;
}

bool CBPOSubItem::GetPerData(uint32_t position, bool& level) const
{
    const int index = GetAryIndexByPos(position);
    if (index < 0)
        return false;
    // Even indexes open high intervals and odd ones low. On a false return level keeps the
    // caller's value.
    level = (index % 2) == 0;
    return true;
}

int CBPOSubItem::GetPerSignal(uint32_t position) const
{
    bool level = false;
    return (GetPerData(position, level) && level) ? 1 : 0;
}

// An index past the last transition gives the end of the record, so asking for index + 1 closes
// the last interval too.
uint32_t CBPOSubItem::GetPosByAryIndex(int index) const
{
    if (index < 0)
        return 0;
    if (index >= GetAryCount())
        return m_nEnd;
    return m_pTransitions[index];
}

bool CBPOSubItem::RaisingEdge(uint32_t position) const
{
    // Position 0 has no sample before it, and position - 1 would wrap round to the largest
    // unsigned value.
    return position != 0 && GetPerSignal(position) == 1 && GetPerSignal(position - 1) == 0;
}

bool CBPOSubItem::FallingEdge(uint32_t position) const
{
    return position != 0 && GetPerSignal(position) == 0 && GetPerSignal(position - 1) == 1;
}

int CBPOSubItem::GetEdgeType(uint32_t position) const
{
    if (RaisingEdge(position))
        return 0;
    if (FallingEdge(position))
        return 1;
    return -1;
}

// Index 0 has no opening transition before it: it reports the span from
// sample 0 to the first transition, low (as the interval before 0 would be).
uint32_t CBPOSubItem::GetPreData(int index, bool& level) const
{
    const int n = GetAryCount();
    if (index < 0 || index >= n)
        return 0;
    level = (index % 2) == 1;
    if (index == 0)
        return m_pTransitions[0];
    return m_pTransitions[index] - m_pTransitions[index - 1];
}

uint32_t CBPOSubItem::GetCurData(int index, bool& level) const
{
    const int n = GetAryCount();
    if (index < 0 || index >= n)
        return 0;
    level = (index % 2) == 0;
    if (index + 1 < n)
        return m_pTransitions[index + 1] - m_pTransitions[index];
    // The last interval has no closing transition and runs to the end: with 10, 20, 30 and end
    // 100, index 2 gives 70.
    return m_nEnd - m_pTransitions[index];
}

// The last interval is measured to end - 1 here, one sample shorter than
// GetCurData reports; decoders written against this rely on it.
uint32_t CBPOSubItem::GetNextData(int index, bool& level) const
{
    if (index < 0)
        return 0;
    const int n = GetAryCount();
    // The level belongs to interval index + 1, so an odd index means high. It is set even when no
    // such interval exists and the length is 0.
    level = (index % 2) == 1;
    if (index + 1 >= n)
        return 0;
    if (index + 2 < n)
        return m_pTransitions[index + 2] - m_pTransitions[index + 1];
    return m_nEnd - 1 - m_pTransitions[index + 1];
}

// A position before the first transition reports the span from sample 0 to it.
uint32_t CBPOSubItem::GetFirstData(uint32_t position, int& index, bool& level, uint32_t& length) const
{
    const int n = GetAryCount();
    const uint32_t* t = m_pTransitions;
    // Without transitions the whole record counts as one high interval.
    if (n == 0) {
        index = 0;
        level = true;
        length = m_nEnd;
        return m_nEnd - position;
    }
    for (int j = 0; j < n; ++j) {
        if (t[j] > position) {
            // Before the first transition j is 0 and index becomes -1. In C++ -1 % 2 is -1, so
            // level comes out low. With 10, 20, 30 and position 25, j is 2: index 1, low, length
            // 10, and 5 samples remaining.
            index = j - 1;
            level = (index % 2) == 0;
            length = j == 0 ? t[0] : t[j] - t[j - 1];
            return t[j] - position;
        }
        if (t[j] == position && j + 1 < n) {
            index = j;
            level = (j % 2) == 0;
            length = t[j + 1] - t[j];
            return t[j + 1] - position;
        }
    }
    index = n - 1;
    level = (index % 2) == 0;
    length = m_nEnd - t[n - 1];
    return m_nEnd - position;
}

uint32_t CBPOSubItem::GetPosByPos(uint32_t position) const
{
    const int index = GetAryIndexByPos(position);
    return index < 0 ? 0 : GetPosByAryIndex(index);
}

// Answers as GetAryIndexByPos for an ascending list: the last transition at
// or before position, 0 before the first.
int CBPOSubItem::GetAryIndexByPosFrom(uint32_t position, int& cursor) const
{
    const int n = GetAryCount();
    if (n == 0)
        return -1;
    const uint32_t* t = m_pTransitions;
    int i = cursor;
    // The cursor is only a hint. If it is out of range or already past position, try the start,
    // then one step back, then the full search.
    if (i < 0 || i >= n || t[i] > position) {
        if (t[0] > position)
            i = 0;
        else if (i > 0 && i < n && t[i - 1] <= position)
            i = i - 1;
        else
            i = GetAryIndexByPos(position);
        cursor = i;
        return i;
    }
    // t[i] <= position: the same interval or the next one mostly; else gallop
    // forward and search the last bracket.
    if (i + 1 >= n || t[i + 1] > position)
        return i;
    if (i + 2 >= n || t[i + 2] > position) {
        cursor = i + 1;
        return i + 1;
    }
    // Galloping doubles the step while t[lo] <= position holds. From index 0 with the answer at 5
    // of 10 entries, hi goes 1, 3, 7, and only entries 4 to 6 are left to search.
    int lo = i;
    int step = 1;
    int hi = lo + 1;
    while (hi < n && t[hi] <= position) {
        lo = hi;
        step *= 2;
        // Comparing step with n - lo keeps hi within the list without first forming a sum that
        // could overflow.
        hi = step >= n - lo ? n : lo + step;
    }
    i = static_cast<int>(std::upper_bound(t + lo + 1, t + hi, position) - t) - 1;
    cursor = i;
    return i;
}

int CBPOSubItem::GetPerSignalFrom(uint32_t position, int& cursor) const
{
    const int index = GetAryIndexByPosFrom(position, cursor);
    return (index >= 0 && index % 2 == 0) ? 1 : 0;
}

int CBPOSubItem::GetEdgeTypeFrom(uint32_t position, int& cursor) const
{
    if (position == 0)
        return -1;
    // The later sample is asked for first, so the one before it is in the same interval or is
    // normally reached by the single step back.
    const int now = GetPerSignalFrom(position, cursor);
    const int before = GetPerSignalFrom(position - 1, cursor);
    if (now == 1 && before == 0)
        return 0;
    if (now == 0 && before == 1)
        return 1;
    return -1;
}
