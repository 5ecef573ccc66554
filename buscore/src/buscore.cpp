// buscore: the bus-data classes for outside programs, in the layout buscore.h declares
// (see buscore.map for what is exported).
#include "buscore/buscore.h"

// ---------------------------------------------------------------- channel accessor

CBPOSubItem::~CBPOSubItem() = default;

// Null means no list is attached. Code that indexes the result first checks GetAryCount, which is
// 0 in that case.
const uint32_t* CBPOSubItem::Transitions() const
{
    return m_pTransitions ? m_pTransitions->data() : nullptr;
}

int CBPOSubItem::GetAryCount() const
{
    return m_pTransitions ? static_cast<int>(m_pTransitions->size()) : 0;
}

// Halves [low, high] until it finds the index i with t[i] <= position < t[i + 1]; the list must be
// in ascending order. A position before the first transition ends at index 0, one at or after the
// last ends at last. For 10, 20, 30 and position 25, mid is 1, t[1] is 20 and t[2] is 30, so the
// answer is 1.
int CBPOSubItem::BinarySearch(uint32_t position, int low, int high, int last) const
{
    const uint32_t* t = Transitions();
    const int n = GetAryCount();
    for (;;) {
        // Bounds the reads below: with last inside the list, neither t[mid] nor t[mid + 1] can
        // pass its end.
        if (last >= n)
            return last;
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
        // Must come before low moves up: with low at last - 1 and high at last, mid would stay at
        // low and the loop would not end.
        if (mid + 1 == last)
            return last;
        low = mid;
    }
}

// Gives -1 only for a channel without transitions. With one transition the search range is a
// single entry, so the answer is 0 whatever the position.
int CBPOSubItem::GetAryIndexByPos(uint32_t position) const
{
    const int n = GetAryCount();
    if (n == 0)
        return -1;
    const int index = BinarySearch(n == 1 ? 0 : position, 0, n - 1, n - 1);
    return index < 0 ? -1 : index;
}

// The level follows from the parity of the index, since the signal flips at each transition: even
// intervals are high, odd ones low. On false, level keeps the caller's value.
bool CBPOSubItem::GetPerData(uint32_t position, bool& level) const
{
    const int index = GetAryIndexByPos(position);
    if (index < 0)
        return false;
    level = index % 2 == 0;
    return true;
}

// A channel without transitions also gives 0, so a caller that must tell it from a low signal
// needs GetPerData.
int CBPOSubItem::GetPerSignal(uint32_t position) const
{
    bool level = false;
    return GetPerData(position, level) && level ? 1 : 0;
}

// An index past the last transition answers the end position, so index + 1 closes the last
// interval as it does the others. A negative index answers 0.
uint32_t CBPOSubItem::GetPosByAryIndex(int index) const
{
    if (index < 0)
        return 0;
    if (index >= GetAryCount())
        return m_nEnd;
    return Transitions()[index];
}

// Compares the sample with the one before it. Position 0 has no predecessor, and position - 1
// would wrap to the largest unsigned value.
bool CBPOSubItem::RaisingEdge(uint32_t position) const
{
    return position != 0 && GetPerSignal(position) == 1 && GetPerSignal(position - 1) == 0;
}

bool CBPOSubItem::FallingEdge(uint32_t position) const
{
    return position != 0 && GetPerSignal(position) == 0 && GetPerSignal(position - 1) == 1;
}

// 0 is a rising edge, 1 a falling one and -1 no edge at this sample.
int CBPOSubItem::GetEdgeType(uint32_t position) const
{
    if (RaisingEdge(position))
        return 0;
    if (FallingEdge(position))
        return 1;
    return -1;
}

// Index 0 has no opening transition before it: it reports the span from sample 0 to the
// first transition, low (as the interval before it would be).
uint32_t CBPOSubItem::GetPreData(int index, bool& level) const
{
    const int n = GetAryCount();
    // An index outside the list returns 0 and leaves level as the caller set it.
    if (index < 0 || index >= n)
        return 0;
    const uint32_t* t = Transitions();
    level = index % 2 == 1;
    return index == 0 ? t[0] : t[index] - t[index - 1];
}

// Length and level of the interval that opens at index. The last one runs to m_nEnd: with
// transitions 10, 20, 30 and end 100, index 2 gives 70, high.
uint32_t CBPOSubItem::GetCurData(int index, bool& level) const
{
    const int n = GetAryCount();
    if (index < 0 || index >= n)
        return 0;
    const uint32_t* t = Transitions();
    level = index % 2 == 0;
    return index + 1 < n ? t[index + 1] - t[index] : m_nEnd - t[index];
}

// The last interval is measured to the end position - 1 here, one sample shorter than
// GetCurData reports.
uint32_t CBPOSubItem::GetNextData(int index, bool& level) const
{
    if (index < 0)
        return 0;
    const int n = GetAryCount();
    // Set before the range check, so the last index still reports a level along with length 0.
    // Only a negative index leaves level alone.
    level = index % 2 == 1;
    if (index + 1 >= n)
        return 0;
    const uint32_t* t = Transitions();
    return index + 2 < n ? t[index + 2] - t[index + 1] : m_nEnd - 1 - t[index + 1];
}

// A position before the first transition reports the span from sample 0 to it.
uint32_t CBPOSubItem::GetFirstData(uint32_t position, int& index, bool& level, uint32_t& length) const
{
    const int n = GetAryCount();
    const uint32_t* t = Transitions();
    // Without transitions the whole record counts as one high interval, index 0, although
    // GetPerData reports no level for such a channel.
    if (n == 0) {
        index = 0;
        level = true;
        length = m_nEnd;
        return m_nEnd - position;
    }
    for (int j = 0; j < n; ++j) {
        if (t[j] > position) {
            index = j - 1;
            // Before the first transition index is -1, and -1 % 2 is -1 in C++, so the level comes
            // out low.
            level = index % 2 == 0;
            length = j == 0 ? t[0] : t[j] - t[j - 1];
            return t[j] - position;
        }
        // A position on a transition belongs to the interval it opens. The last transition has no
        // t[j + 1] to read and is left to the code after the loop.
        if (t[j] == position && j + 1 < n) {
            index = j;
            level = j % 2 == 0;
            length = t[j + 1] - t[j];
            return t[j + 1] - position;
        }
    }
    index = n - 1;
    level = index % 2 == 0;
    length = m_nEnd - t[n - 1];
    return m_nEnd - position;
}

// Start of the interval that holds position, or 0 without transitions. A position before the first
// transition gives that transition, which lies after it: 5 gives 10 in the list 10, 20, 30.
uint32_t CBPOSubItem::GetPosByPos(uint32_t position) const
{
    const int index = GetAryIndexByPos(position);
    return index < 0 ? 0 : GetPosByAryIndex(index);
}

// ---------------------------------------------------------------- bus parameter record

CBPOParamters::~CBPOParamters() = default;

// Only drops the pointers; the columns they point to are neither freed nor emptied. The channel
// list pointer stays set.
void CBPOParamters::FreeArray()
{
    m_pPositions = nullptr;
    m_pData = nullptr;
    m_pKinds = nullptr;
    m_pColours = nullptr;
}

int CBPOParamters::GetUnknowSize() const
{
    return m_bHasUnknown ? m_nUnknownSize : 0;
}

// ---------------------------------------------------------------- result store

namespace {

template <class T>
bool InColumn(const CBusColumn<T>& column, int index)
{
    return index >= 0 && index < column.GetSize();
}

}  // namespace

// The columns go in the reverse order of their declaration: colours, kinds, data, positions.
CBusDataArray::~CBusDataArray() = default;

bool CBusDataArray::Overflow() const
{
    return true;
}

// One row is one index across the four columns, so each column must grow by one entry here. The
// index is taken before the appends, while the size still equals the new row's number.
int CBusDataArray::Add(uint32_t position, int64_t data, int16_t kind, uint32_t colour)
{
    const int index = m_positions.GetSize();
    m_positions.Add(position);
    m_data.Add(data);
    m_kinds.Add(kind);
    m_colours.Add(colour);
    return index;
}

// Each setter checks the index itself, so a row out of range changes nothing. The index comes back
// either way and does not show whether a row was written.
int CBusDataArray::Modify(int index, uint32_t position, int64_t data, int16_t kind, uint32_t colour)
{
    SetBusAryPos(index, position);
    SetBusAryData(index, data);
    SetBusAryFlag(index, kind);
    SetBusAryClr(index, colour);
    return index;
}

// Takes the entry out of all four columns to keep the rows aligned; later rows move down by one.
// True is also returned for an index out of range, where nothing is removed.
bool CBusDataArray::Delete(int index)
{
    RemoveBusPosByAry(index);
    RemoveBusDataByAry(index);
    RemoveBusFlagByAry(index);
    RemoveBusClrByAry(index);
    return true;
}

bool CBusDataArray::Clear()
{
    m_positions.RemoveAll();
    m_data.RemoveAll();
    m_kinds.RemoveAll();
    m_colours.RemoveAll();
    return true;
}

// Out of range, the four outputs are overwritten with 0 and the result is still true; compare the
// index with GetAryCount to know whether the row exists.
bool CBusDataArray::Read(int index, uint32_t& position, int64_t& data, int16_t& kind, uint32_t& colour) const
{
    position = GetBusPosByAry(index);
    data = GetBusDataByAry(index);
    kind = GetBusFlagByAry(index);
    colour = GetBusClrByAry(index);
    return true;
}

// The same halving as in CBPOSubItem::BinarySearch, over the position column, which must be in
// ascending order. Add does not sort, so rows have to be appended by rising position for the
// lookups to work.
int CBusDataArray::BinarySearch(uint32_t position, int low, int high, int last) const
{
    const int n = m_positions.GetSize();
    for (;;) {
        if (last >= n)
            return last;
        if (low == high)
            return low;
        const int mid = low + (high - low) / 2;
        if (mid > last || mid + 1 > last)
            return last;
        if (m_positions[mid] > position) {
            high = mid;
            continue;
        }
        if (m_positions[mid + 1] > position)
            return mid;
        if (mid + 1 == last)
            return last;
        low = mid;
    }
}

// Row in force at position: the last one starting at or before it, or row 0 when position lies
// before them all. An empty store gives -1.
int CBusDataArray::GetBusAryByPos(uint32_t position) const
{
    const int n = m_positions.GetSize();
    if (n <= 0) {
        Overflow();
        return -1;
    }
    return BinarySearch(position, 0, n - 1, n - 1);
}

// The four lookups by position hand the row to the checked getters, so the -1 of an empty store
// turns into 0 instead of a read outside the column.
uint32_t CBusDataArray::GetBusPerPos(uint32_t position) const { return GetBusPosByAry(GetBusAryByPos(position)); }
int64_t CBusDataArray::GetBusPerData(uint32_t position) const { return GetBusDataByAry(GetBusAryByPos(position)); }
int16_t CBusDataArray::GetBusPerFlag(uint32_t position) const { return GetBusFlagByAry(GetBusAryByPos(position)); }
uint32_t CBusDataArray::GetBusPerClr(uint32_t position) const { return GetBusClrByAry(GetBusAryByPos(position)); }

// Writes a getter, a setter and a remover for one column, each checking the index against that
// column's own size. The remover shortens this column alone; calling it outside Delete shifts its
// entries against the other three.
#define BUSCORE_CHECKED_CELL(Getter, Setter, Remover, column, Type) \
    Type CBusDataArray::Getter(int index) const                     \
    {                                                               \
        if (!InColumn(column, index)) {                             \
            Overflow();                                             \
            return 0;                                               \
        }                                                           \
        return column[index];                                       \
    }                                                               \
    bool CBusDataArray::Setter(int index, Type value)               \
    {                                                               \
        if (!InColumn(column, index)) {                             \
            Overflow();                                             \
            return false;                                           \
        }                                                           \
        column[index] = value;                                      \
        return true;                                                \
    }                                                               \
    bool CBusDataArray::Remover(int index)                          \
    {                                                               \
        if (!InColumn(column, index)) {                             \
            Overflow();                                             \
            return false;                                           \
        }                                                           \
        column.RemoveAt(index);                                     \
        return true;                                                \
    }

BUSCORE_CHECKED_CELL(GetBusPosByAry, SetBusAryPos, RemoveBusPosByAry, m_positions, uint32_t)
BUSCORE_CHECKED_CELL(GetBusDataByAry, SetBusAryData, RemoveBusDataByAry, m_data, int64_t)
BUSCORE_CHECKED_CELL(GetBusFlagByAry, SetBusAryFlag, RemoveBusFlagByAry, m_kinds, int16_t)
BUSCORE_CHECKED_CELL(GetBusClrByAry, SetBusAryClr, RemoveBusClrByAry, m_colours, uint32_t)

#undef BUSCORE_CHECKED_CELL

int CBusDataArray::GetBusPosArySize() const { return m_positions.GetSize(); }
int CBusDataArray::GetBusDataArySize() const { return m_data.GetSize(); }
int CBusDataArray::GetBusFlagArySize() const { return m_kinds.GetSize(); }
int CBusDataArray::GetBusClrArySize() const { return m_colours.GetSize(); }

// The size check keeps an empty store from reading entry -1; it matches no kind, not even 0.
bool CBusDataArray::MatchLastFlag(int16_t kind) const
{
    const int n = m_kinds.GetSize();
    return n > 0 && m_kinds[n - 1] == kind;
}

// GetAryCount is a second name of GetBusPosArySize: one entry point.
asm(".globl _ZNK13CBusDataArray11GetAryCountEv\n"
    ".set _ZNK13CBusDataArray11GetAryCountEv, _ZNK13CBusDataArray16GetBusPosArySizeEv\n");
