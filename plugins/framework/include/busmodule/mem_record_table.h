// The Memory Analyzer's table of parallel columns (key, value, flags, text).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CMemRecordTable {
public:
    virtual ~CMemRecordTable();
    // Appends one entry to the four columns; returns its index.
    int Add(uint32_t key, int64_t value, uint16_t flags, const std::string& text);
    // Empties the four columns (the distinct texts stay).
    void RemoveAll();
    // Number of keys.
    int GetCount() const { return static_cast<int>(m_keys.size()); }
    // Key index; index = count gives the last key; 0 outside otherwise.
    uint32_t GetKeyAt(int index) const;
    // Key i; at or beyond the count the last key; 0 for a negative i or an empty table.
    uint32_t GetKey(int index) const;
    // First / last key with at least two entries, else 0.
    uint32_t GetFirstKey() const;
    uint32_t GetLastKey() const;
    // Sorts the entries ascending by key (all four columns move together; equal keys keep
    // their order).
    void SortByKey();
    // Sorts the key column alone and drops repeated keys.
    void SortUniqueKeys();
    // The same: the key column becomes its distinct keys, the other columns stay.
    void UniqueKeys() { SortUniqueKeys(); }
    // Rebuilds the sorted distinct texts; returns their count.
    int BuildDistinctTexts();
    // The same: the distinct texts of all entries, ascending in character-code order.
    int CollectNames() { return BuildDistinctTexts(); }
    // Copies the four columns and the distinct texts.
    void CopyFrom(const CMemRecordTable& other);

    std::vector<uint32_t> m_keys;
    std::vector<int64_t> m_values;
    std::vector<uint16_t> m_flags;
    std::vector<std::string> m_texts;
    int m_nDistinctTexts = 0;
    std::vector<std::string> m_distinctTexts;
};
