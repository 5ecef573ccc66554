// The bus-data classes of buscore, as programs outside the system compile against them:
// the channel accessor CBPOSubItem, the bus parameter record CBPOParamters and the result
// store CBusDataArray. The order and the width of the members are part of the interface;
// the classes take no locks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/grow_array.h"

class CBPOSubItem;

// A growable column of plain values: when its storage is full it grows by the class
// library's step (an eighth of its length, 4 to 1024 entries, or to the length asked for
// when that is more); new entries are zero. Removing entries keeps the storage.
template <class T>
class CBusColumn {
public:
    CBusColumn() = default;
    CBusColumn(const CBusColumn&) = delete;
    CBusColumn& operator=(const CBusColumn&) = delete;
    ~CBusColumn() { delete[] m_pData; }

    int32_t GetSize() const { return m_nSize; }
    const T* GetData() const { return m_pData; }
    // Element i; the caller keeps 0 <= i < GetSize().
    T& operator[](int32_t i) { return m_pData[i]; }
    const T& operator[](int32_t i) const { return m_pData[i]; }
    // Appends one element; returns its index.
    int32_t Add(const T& value)
    {
        const int32_t index = m_nSize;
        SetSize(m_nSize + 1);
        m_pData[index] = value;
        return index;
    }
    // Sets the length; new elements are zero; 0 frees the storage.
    void SetSize(int32_t n)
    {
        if (n <= 0) {
            RemoveAll();
            return;
        }
        if (n > m_nMaxSize) {
            const auto capacity = static_cast<int32_t>(plat::GrownCapacity(
                static_cast<size_t>(m_nSize), static_cast<size_t>(m_nMaxSize), static_cast<size_t>(n)));
            T* grown = new T[static_cast<size_t>(capacity)]();
            for (int32_t i = 0; i < m_nSize; ++i)
                grown[i] = m_pData[i];
            delete[] m_pData;
            m_pData = grown;
            m_nMaxSize = capacity;
        }
        for (int32_t i = m_nSize; i < n; ++i)
            m_pData[i] = T{};
        m_nSize = n;
    }
    // Removes element i; the later ones move down by one.
    void RemoveAt(int32_t i)
    {
        for (int32_t j = i; j + 1 < m_nSize; ++j)
            m_pData[j] = m_pData[j + 1];
        --m_nSize;
    }
    // Empties the column and frees its storage.
    void RemoveAll()
    {
        delete[] m_pData;
        m_pData = nullptr;
        m_nSize = 0;
        m_nMaxSize = 0;
    }
    // The storage's room, in elements.
    int32_t GetCapacity() const { return m_nMaxSize; }

private:
    T* m_pData = nullptr;
    int32_t m_nSize = 0;
    int32_t m_nMaxSize = 0;
};

// Read access to one channel's transition list: transition j opens interval j, which runs
// to transition j+1, or to the end position after the last one; even intervals are high.
class CBPOSubItem {
public:
    CBPOSubItem() = default;
    CBPOSubItem(const CBPOSubItem&) = default;
    CBPOSubItem& operator=(const CBPOSubItem&) = default;
    virtual ~CBPOSubItem();

    // Number of transitions (0 without a list).
    int GetAryCount() const;
    // Length and level of the interval that ends at transition index.
    uint32_t GetPreData(int index, bool& level) const;
    // Length and level of interval index+1 (the last one measured to the end position - 1).
    uint32_t GetNextData(int index, bool& level) const;
    // Samples from position to the end of its interval, with the interval, its level and length.
    uint32_t GetFirstData(uint32_t position, int& index, bool& level, uint32_t& length) const;
    // Length and level of interval index.
    uint32_t GetCurData(int index, bool& level) const;
    // The level at position; false without transitions.
    bool GetPerData(uint32_t position, bool& level) const;
    // The level (0 or 1) at position; 0 without transitions.
    int GetPerSignal(uint32_t position) const;
    // 0 rising, 1 falling, -1 no edge at position.
    int GetEdgeType(uint32_t position) const;
    bool RaisingEdge(uint32_t position) const;
    bool FallingEdge(uint32_t position) const;
    // The interval holding position; -1 without transitions.
    int GetAryIndexByPos(uint32_t position) const;
    // Transition index's position; 0 below the list, the end position past it.
    uint32_t GetPosByAryIndex(int index) const;
    // Position of the transition opening the interval that holds position.
    uint32_t GetPosByPos(uint32_t position) const;
    // Index i with t[i] <= position < t[i+1] between low and high, never past last.
    int BinarySearch(uint32_t position, int low, int high, int last) const;

    std::string m_strName;                          // channel name
    int32_t m_nChannel = 0;                         // channel number
    uint32_t m_nEnd = 0;                            // samples of the record: the last interval ends here
    const plat::CDWordArray* m_pTransitions = nullptr;  // the owner's list, read only
    // Copied and assigned, never read.
    uint8_t m_reserved[48] = {};
    uint8_t m_flags[4] = {};
    int64_t m_reserved64 = 0;
    uint8_t m_reserved2[8] = {};
    std::string m_strExtra1;
    std::string m_strExtra2;

private:
    const uint32_t* Transitions() const;
};

// What a decoder is told about a bus and its capture. Whoever sets the pointers owns what
// they reach.
class CBPOParamters {
public:
    CBPOParamters() = default;
    CBPOParamters(const CBPOParamters&) = default;
    CBPOParamters& operator=(const CBPOParamters&) = default;
    virtual ~CBPOParamters();

    // Sets the four column pointers to null; frees nothing.
    void FreeArray();
    // Leading unknown samples when the flag is set, else 0.
    int GetUnknowSize() const;

    std::vector<CBPOSubItem*>* m_pChannels = nullptr;  // element i: the bus's channel i
    int32_t m_nChannels = 0;
    std::string m_strBusName;
    CBusColumn<uint32_t>* m_pPositions = nullptr;      // result store columns
    CBusColumn<int64_t>* m_pData = nullptr;
    CBusColumn<int16_t>* m_pKinds = nullptr;
    CBusColumn<uint32_t>* m_pColours = nullptr;
    int32_t m_nRecordLength = 0;                       // samples decoding may use
    double m_dSampleFreq = 0.0;                        // Hz
    bool m_bHasUnknown = false;                        // the record begins with samples of no data
    int32_t m_nUnknownSize = 0;                        // how many
    int32_t m_nLanguage = 0;                           // 1 Simplified, 2 Traditional Chinese, else English
    int32_t m_nFileVersion = 0;                        // the capture's project file version
    bool m_bDecodeRange = false;                       // decoding limited to a range
    int32_t m_nRangeStart = 0;
    int32_t m_nRangeEnd = 0;
    // Copied and assigned, never read.
    uint8_t m_reserved[48] = {};
    uint8_t m_flags[4] = {};
    uint8_t m_reserved2[16] = {};
    std::string m_strSpare1;
    std::string m_strSpare2;
};

// Decoded bus fields: one row per field in four parallel columns, rows in ascending
// position. Every single-entry access checks its index against its own column.
class CBusDataArray {
public:
    CBusDataArray() = default;
    CBusDataArray(const CBusDataArray&) = delete;
    CBusDataArray& operator=(const CBusDataArray&) = delete;
    virtual ~CBusDataArray();

    // Appends a row; returns its index.
    int Add(uint32_t position, int64_t data, int16_t kind, uint32_t colour);
    // Writes the four cells of row index; returns index.
    int Modify(int index, uint32_t position, int64_t data, int16_t kind, uint32_t colour);
    // Removes row index from the four columns; true.
    bool Delete(int index);
    // Empties the four columns and frees their storage; true.
    bool Clear();
    // Reads the four cells of row index (zeros outside); true.
    bool Read(int index, uint32_t& position, int64_t& data, int16_t& kind, uint32_t& colour) const;

    // Index i with p[i] <= position < p[i+1] between low and high, never past last.
    int BinarySearch(uint32_t position, int low, int high, int last) const;
    // The row whose span holds position; -1 when empty.
    int GetBusAryByPos(uint32_t position) const;
    uint32_t GetBusPerPos(uint32_t position) const;
    int64_t GetBusPerData(uint32_t position) const;
    int16_t GetBusPerFlag(uint32_t position) const;
    uint32_t GetBusPerClr(uint32_t position) const;

    bool SetBusAryPos(int index, uint32_t position);
    bool SetBusAryData(int index, int64_t data);
    bool SetBusAryFlag(int index, int16_t kind);
    bool SetBusAryClr(int index, uint32_t colour);
    uint32_t GetBusPosByAry(int index) const;
    int64_t GetBusDataByAry(int index) const;
    int16_t GetBusFlagByAry(int index) const;
    uint32_t GetBusClrByAry(int index) const;

    int GetBusPosArySize() const;
    int GetBusDataArySize() const;
    int GetBusFlagArySize() const;
    int GetBusClrArySize() const;
    // The row count: a second name of GetBusPosArySize.
    int GetAryCount() const;
    // Whether the kind column is not empty and its last entry is kind.
    bool MatchLastFlag(int16_t kind) const;

    CBusColumn<uint32_t> m_positions;
    CBusColumn<int64_t> m_data;
    CBusColumn<int16_t> m_kinds;
    CBusColumn<uint32_t> m_colours;  // RGB colour values

private:
    bool RemoveBusPosByAry(int index);
    bool RemoveBusDataByAry(int index);
    bool RemoveBusFlagByAry(int index);
    bool RemoveBusClrByAry(int index);
    // The one place an index outside a column shows; does nothing.
    bool Overflow() const;
};
