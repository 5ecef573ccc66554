// The result store: one record per decoded field, in eight parallel columns.
// The same class serves the decoder libraries, Velmora's own stores and buscore.
#pragma once
#include <cstdint>

#include "busmodule/bus_module.h"

class CBusDataArray {
public:
    CBusDataArray() = default;
    CBusDataArray(const CBusDataArray&) = default;
    CBusDataArray& operator=(const CBusDataArray&) = default;
    virtual ~CBusDataArray();

    // Appends a record with A = 8, B = C = D = 0; returns its index.
    int Add(uint32_t position, int64_t data, int16_t kind, uint32_t colour);
    // Appends a record with every column given and D = 0; returns its index.
    int AddEx(uint32_t position, int64_t data, int16_t kind, uint32_t colour, int16_t a, int16_t b, uint32_t c);
    // Overwrites the four main cells of record index; returns index.
    int Modify(int index, uint32_t position, int64_t data, int16_t kind, uint32_t colour);
    // Removes record index from every column; true.
    bool Delete(int index);
    // Empties every column and frees its storage; true.
    bool Clear();
    // Room for n records in every column, so that a decoder that knows its
    // count in advance appends without moving the columns.
    void Reserve(int64_t n);
    // Reads the four main cells of record index (zeros outside); true.
    bool Read(int index, uint32_t& position, int64_t& data, int16_t& kind, uint32_t& colour) const;
    // Removes the records from the one whose span reaches position to the end
    // from the position, value, kind and colour columns; the extra columns A
    // to D keep their length unless extraColumnsToo is set.
    bool RemoveFromPos(uint32_t position, bool extraColumnsToo = false);
    // The same cut for a store whose positions never go down, found by binary search.
    bool RemoveFromPosAscending(uint32_t position, bool extraColumnsToo = false);

    // Index i with p[i] <= position < p[i+1] between low and high, never past last or the end.
    int BinarySearch(uint32_t position, int low, int high, int last) const;
    // The record whose span holds position; -1 when empty.
    int GetBusAryByPos(uint32_t position) const;
    uint32_t GetBusPerPos(uint32_t position) const;
    int64_t GetBusPerData(uint32_t position) const;
    int16_t GetBusPerFlag(uint32_t position) const;
    uint32_t GetBusPerClr(uint32_t position) const;

    // Checked single cells: getters give 0, setters false outside the column.
    uint32_t GetBusPosByAry(int index) const;
    int64_t GetBusDataByAry(int index) const;
    int16_t GetBusFlagByAry(int index) const;
    uint32_t GetBusClrByAry(int index) const;
    int16_t GetBusAByAry(int index) const;
    int16_t GetBusBByAry(int index) const;
    uint32_t GetBusCByAry(int index) const;
    uint32_t GetBusDByAry(int index) const;
    bool SetBusAryPos(int index, uint32_t position);
    bool SetBusAryData(int index, int64_t data);
    bool SetBusAryFlag(int index, int16_t kind);
    bool SetBusAryClr(int index, uint32_t colour);
    bool SetBusAryA(int index, int16_t a);
    bool SetBusAryB(int index, int16_t b);
    bool SetBusAryC(int index, uint32_t c);
    bool SetBusAryD(int index, uint32_t d);

    // Column lengths; GetAryCount is the record count (the position column).
    int GetBusPosArySize() const { return m_positions.GetSize(); }
    int GetBusDataArySize() const { return m_data.GetSize(); }
    int GetBusFlagArySize() const { return m_kinds.GetSize(); }
    int GetBusClrArySize() const { return m_colours.GetSize(); }
    int GetAryCount() const { return m_positions.GetSize(); }
    // Whether the store is not empty and the last record's kind is kind.
    bool MatchLastFlag(int16_t kind) const;

    // Appends the records of columns published by another store (a module's):
    // n = the position column's count; a shorter or missing column reads as 0.
    int AppendColumns(const BusArray<uint32_t>* positions, const BusArray<int64_t>* data,
                      const BusArray<int16_t>* kinds, const BusArray<uint32_t>* colours,
                      const BusArray<int16_t>* a, const BusArray<int16_t>* b,
                      const BusArray<uint32_t>* c, const BusArray<uint32_t>* d);

    BusArray<uint32_t> m_positions;
    BusArray<int64_t> m_data;
    BusArray<int16_t> m_kinds;
    BusArray<uint32_t> m_colours;
    BusArray<int16_t> m_a;
    BusArray<int16_t> m_b;
    BusArray<uint32_t> m_c;
    BusArray<uint32_t> m_d;

private:
    // Shortens the main columns (and the extra ones when asked) to i records.
    void CutAt(int i, bool extraColumnsToo);
    bool RemoveBusPosByAry(int index);
    bool RemoveBusDataByAry(int index);
    bool RemoveBusFlagByAry(int index);
    bool RemoveBusClrByAry(int index);
    // The index-error hook: does nothing; true.
    virtual bool Overflow() const;
};
