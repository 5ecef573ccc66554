// The result store.
#include "busmodule/bus_data_array.h"

namespace {

// Tests an index against the length of the one column passed in, so a column shorter than the
// others refuses indexes the longer ones still accept.
template <class T>
bool InColumn(const BusArray<T>& column, int index)
{
    return index >= 0 && index < column.GetSize();
}

// A null column pointer reads as zero, which lets AppendColumns take sources that lack some
// columns.
template <class T>
T ReadColumn(const BusArray<T>* column, int32_t i)
{
    return column ? column->GetAtOr(i) : T{};
}

} // namespace

CBusDataArray::~CBusDataArray() = default;

// Called by the checked accessors and GetBusAryByPos on a bad index or an empty store. It changes
// nothing and its result goes unused; callers learn of the failure from the accessor's own return
// value.
bool CBusDataArray::Overflow() const
{
    return true;
}

int CBusDataArray::Add(uint32_t position, int64_t data, int16_t kind, uint32_t colour)
{
    // The extra columns start at a = 8, b = 0, c = 0; AppendColumns uses the same 8 when it is
    // given no a column.
    return AddEx(position, data, kind, colour, 8, 0, 0);
}

// Every column gets exactly one cell per call, because a row is nothing more than the same index
// in all eight columns. Leaving one out would shift that column against the others for every later
// row.
int CBusDataArray::AddEx(uint32_t position, int64_t data, int16_t kind, uint32_t colour, int16_t a, int16_t b, uint32_t c)
{
    const int index = m_positions.Add(position);
    m_data.Add(data);
    m_kinds.Add(kind);
    m_colours.Add(colour);
    m_a.Add(a);
    m_b.Add(b);
    m_c.Add(c);
    // There is no parameter for d, so a caller with a value for it writes the cell afterwards
    // through the returned index.
    m_d.Add(0);
    return index;
}

int CBusDataArray::Modify(int index, uint32_t position, int64_t data, int16_t kind, uint32_t colour)
{
    // Only these four columns change; a, b, c and d keep their values. An index outside the store
    // is refused by each setter, yet it is still returned, so the result does not tell whether
    // anything was written.
    SetBusAryPos(index, position);
    SetBusAryData(index, data);
    SetBusAryFlag(index, kind);
    SetBusAryClr(index, colour);
    return index;
}

bool CBusDataArray::Delete(int index)
{
    // The cell goes from all eight columns to keep the remaining rows aligned. The results of the
    // single removals are dropped, so true comes back for an index outside the store as well.
    RemoveBusPosByAry(index);
    RemoveBusDataByAry(index);
    RemoveBusFlagByAry(index);
    RemoveBusClrByAry(index);
    m_a.RemoveAt(index);
    m_b.RemoveAt(index);
    m_c.RemoveAt(index);
    m_d.RemoveAt(index);
    return true;
}

bool CBusDataArray::Clear()
{
    m_positions.RemoveAll();
    m_data.RemoveAll();
    m_kinds.RemoveAll();
    m_colours.RemoveAll();
    m_a.RemoveAll();
    m_b.RemoveAll();
    m_c.RemoveAll();
    m_d.RemoveAll();
    return true;
}

void CBusDataArray::Reserve(int64_t n)
{
    m_positions.Reserve(n);
    m_data.Reserve(n);
    m_kinds.Reserve(n);
    m_colours.Reserve(n);
    m_a.Reserve(n);
    m_b.Reserve(n);
    m_c.Reserve(n);
    m_d.Reserve(n);
}

bool CBusDataArray::Read(int index, uint32_t& position, int64_t& data, int16_t& kind, uint32_t& colour) const
{
    // Each getter checks the index itself, so a row outside the store yields four zeros and still
    // true.
    position = GetBusPosByAry(index);
    data = GetBusDataByAry(index);
    kind = GetBusFlagByAry(index);
    colour = GetBusClrByAry(index);
    return true;
}

namespace {

// Whether row i is where RemoveFromPos cuts: at the position, or the first
// row past it whose predecessor lies below it (row 0 counts a predecessor at 0).
bool CutsAt(const BusArray<uint32_t>& positions, int i, uint32_t position)
{
    // With rows at 10, 20, 30, position 15 cuts at row 1 (10 < 15 < 20) and position 20 cuts there
    // too, by equality. Position 5 cuts at row 0, since 0 < 5 < 10. Position 0 cuts only at a row
    // that lies at 0 itself, because no predecessor can be below it.
    const uint32_t before = i == 0 ? 0 : positions[i - 1];
    const uint32_t at = positions[i];
    return (before < position && position < at) || position == at;
}

} // namespace

// Keeps rows 0 to i - 1. Without extraColumnsToo, a, b, c and d keep their length, so they no
// longer end at the same row as the first four columns.
void CBusDataArray::CutAt(int i, bool extraColumnsToo)
{
    m_positions.Truncate(i);
    m_data.Truncate(i);
    m_kinds.Truncate(i);
    m_colours.Truncate(i);
    if (!extraColumnsToo)
        return;
    m_a.Truncate(i);
    m_b.Truncate(i);
    m_c.Truncate(i);
    m_d.Truncate(i);
}

bool CBusDataArray::RemoveFromPos(uint32_t position, bool extraColumnsToo)
{
    // The scan runs from the front and stops at the first match, so it needs no sorted positions;
    // everything behind the match goes, whatever its position. False means that nothing was cut.
    const int n = m_positions.GetSize();
    for (int i = 0; i < n; ++i)
        if (CutsAt(m_positions, i, position)) {
            CutAt(i, extraColumnsToo);
            return true;
        }
    return false;
}

// Gives the same result as RemoveFromPos in logarithmic time, provided the positions never
// decrease.
bool CBusDataArray::RemoveFromPosAscending(uint32_t position, bool extraColumnsToo)
{
    // The first row at or past the position is the only candidate.
    int low = 0, high = m_positions.GetSize();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (m_positions[mid] < position)
            low = mid + 1;
        else
            high = mid;
    }
    // The search ends at the row count when every row lies below the position. CutsAt is still
    // asked, because position 0 finds row 0 but must not cut a first row at, say, 5.
    if (low >= m_positions.GetSize() || !CutsAt(m_positions, low, position))
        return false;
    CutAt(low, extraColumnsToo);
    return true;
}

// Finds the last row at or before position; the positions must not decrease. With rows at 10, 20,
// 30, 40, position 25 gives row 1, position 40 gives row 3, and position 5, before the first row,
// gives row 0. Among equal positions the last row wins.
int CBusDataArray::BinarySearch(uint32_t position, int low, int high, int last) const
{
    const int n = m_positions.GetSize();
    for (;;) {
        // Returns before any cell is read when last is not a valid row.
        if (last >= n)
            return last;
        if (low == high)
            return low;
        const int mid = low + (high - low) / 2;
        // Keeps the reads of mid and mid + 1 below within last.
        if (mid > last || mid + 1 > last)
            return last;
        if (m_positions[mid] > position) {
            high = mid;
            continue;
        }
        if (m_positions[mid + 1] > position)
            return mid;
        // Row last is already known not to lie past the position, so it is the answer.
        if (mid + 1 == last)
            return last;
        // Moving low to mid, not past it, still ends: high is either last or a row known to lie
        // past the position, so once the two are neighbours one of the tests above returns.
        low = mid;
    }
}

int CBusDataArray::GetBusAryByPos(uint32_t position) const
{
    const int n = m_positions.GetSize();
    // The -1 is outside every column, so the GetBusPer getters turn an empty store into 0.
    if (n <= 0) {
        Overflow();
        return -1;
    }
    return BinarySearch(position, 0, n - 1, n - 1);
}

// These four read the row in force at a position: the last one at or before it, or row 0 when the
// position precedes all rows.
uint32_t CBusDataArray::GetBusPerPos(uint32_t position) const { return GetBusPosByAry(GetBusAryByPos(position)); }
int64_t CBusDataArray::GetBusPerData(uint32_t position) const { return GetBusDataByAry(GetBusAryByPos(position)); }
int16_t CBusDataArray::GetBusPerFlag(uint32_t position) const { return GetBusFlagByAry(GetBusAryByPos(position)); }
uint32_t CBusDataArray::GetBusPerClr(uint32_t position) const { return GetBusClrByAry(GetBusAryByPos(position)); }

// Generates a getter and setter pair that checks the index against its own column. A getter's 0
// can be a stored value or a bad index; the setter's false is unambiguous.
#define BUS_CHECKED_CELL(Getter, Setter, column, Type)          \
    Type CBusDataArray::Getter(int index) const                 \
    {                                                           \
        if (!InColumn(column, index)) {                         \
            Overflow();                                         \
            return 0;                                           \
        }                                                       \
        return column[index];                                   \
    }                                                           \
    bool CBusDataArray::Setter(int index, Type value)           \
    {                                                           \
        if (!InColumn(column, index)) {                         \
            Overflow();                                         \
            return false;                                       \
        }                                                       \
        column[index] = value;                                  \
        return true;                                            \
    }

BUS_CHECKED_CELL(GetBusPosByAry, SetBusAryPos, m_positions, uint32_t)
BUS_CHECKED_CELL(GetBusDataByAry, SetBusAryData, m_data, int64_t)
BUS_CHECKED_CELL(GetBusFlagByAry, SetBusAryFlag, m_kinds, int16_t)
BUS_CHECKED_CELL(GetBusClrByAry, SetBusAryClr, m_colours, uint32_t)
BUS_CHECKED_CELL(GetBusAByAry, SetBusAryA, m_a, int16_t)
BUS_CHECKED_CELL(GetBusBByAry, SetBusAryB, m_b, int16_t)
BUS_CHECKED_CELL(GetBusCByAry, SetBusAryC, m_c, uint32_t)
BUS_CHECKED_CELL(GetBusDByAry, SetBusAryD, m_d, uint32_t)
#undef BUS_CHECKED_CELL

#define BUS_CHECKED_REMOVE(Name, column)                        \
    bool CBusDataArray::Name(int index)                         \
    {                                                           \
        if (!InColumn(column, index)) {                         \
            Overflow();                                         \
            return false;                                       \
        }                                                       \
        return column.RemoveAt(index);                          \
    }

BUS_CHECKED_REMOVE(RemoveBusPosByAry, m_positions)
BUS_CHECKED_REMOVE(RemoveBusDataByAry, m_data)
BUS_CHECKED_REMOVE(RemoveBusFlagByAry, m_kinds)
BUS_CHECKED_REMOVE(RemoveBusClrByAry, m_colours)
#undef BUS_CHECKED_REMOVE

bool CBusDataArray::MatchLastFlag(int16_t kind) const
{
    // An empty store matches no kind, not even 0.
    const int n = m_kinds.GetSize();
    return n > 0 && static_cast<uint16_t>(m_kinds[n - 1]) == static_cast<uint16_t>(kind);
}

int CBusDataArray::AppendColumns(const BusArray<uint32_t>* positions, const BusArray<int64_t>* data,
                                 const BusArray<int16_t>* kinds, const BusArray<uint32_t>* colours,
                                 const BusArray<int16_t>* a, const BusArray<int16_t>* b,
                                 const BusArray<uint32_t>* c, const BusArray<uint32_t>* d)
{
    // The positions column alone sets how many rows are appended; if it is null or has no storage,
    // nothing is added and 0 is returned.
    const int32_t n = (positions && positions->m_pData) ? positions->GetSize() : 0;
    for (int32_t i = 0; i < n; ++i) {
        const int index = AddEx((*positions)[i], ReadColumn(data, i), ReadColumn(kinds, i), ReadColumn(colours, i),
                                a ? ReadColumn(a, i) : int16_t{8}, ReadColumn(b, i), ReadColumn(c, i));
        // AddEx has just stored 0 here, so d is filled in through the new row's index.
        m_d[index] = ReadColumn(d, i);
    }
    return n;
}
