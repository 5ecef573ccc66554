// The Memory Analyzer's record table.
#include "busmodule/mem_record_table.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

// Stores records as parallel columns, where the same index in each column makes up one record. Add
// appends to all four, and SortByKey reorders them together. SortUniqueKeys works on the key
// column alone, so after it has dropped a key, an index into the keys no longer names the same
// record in the other columns.
CMemRecordTable::~CMemRecordTable() = default;

int CMemRecordTable::Add(uint32_t key, int64_t value, uint16_t flags, const std::string& text)
{
    m_keys.push_back(key);
    m_values.push_back(value);
    m_flags.push_back(flags);
    m_texts.push_back(text);
    return GetCount() - 1;
}

void CMemRecordTable::RemoveAll()
{
    m_keys.clear();
    m_values.clear();
    m_flags.clear();
    m_texts.clear();
}

uint32_t CMemRecordTable::GetKeyAt(int index) const
{
    const int n = GetCount();
    if (index >= 0 && index < n)
        return m_keys[static_cast<size_t>(index)];
    // One past the end still answers with the last key: with three records, index 3 gives the key
    // at 2, while index 4 gives 0.
    if (index == n && n >= 1)
        return m_keys.back();
    return 0;
}

uint32_t CMemRecordTable::GetKey(int index) const
{
    if (index < 0 || m_keys.empty())
        return 0;
    // Unlike GetKeyAt, an index however far past the end gives the last key.
    return index < GetCount() ? m_keys[static_cast<size_t>(index)] : m_keys.back();
}

uint32_t CMemRecordTable::GetFirstKey() const
{
    // A single key does not count as a range, so both ends read 0 until there are two.
    return m_keys.size() >= 2 ? m_keys.front() : 0;
}

uint32_t CMemRecordTable::GetLastKey() const
{
    return m_keys.size() >= 2 ? m_keys.back() : 0;
}

void CMemRecordTable::SortByKey()
{
    // The columns may have drifted apart after SortUniqueKeys: sort the common part.
    const size_t n = std::min({m_keys.size(), m_values.size(), m_flags.size(), m_texts.size()});
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // Indices are sorted instead of keys so that one order can be applied to every column. The
    // stable sort keeps records with equal keys in their present order.
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return m_keys[a] < m_keys[b]; });
    std::vector<uint32_t> keys(n);
    std::vector<int64_t> values(n);
    std::vector<uint16_t> flags(n);
    std::vector<std::string> texts(n);
    for (size_t i = 0; i < n; ++i) {
        keys[i] = m_keys[order[i]];
        values[i] = m_values[order[i]];
        flags[i] = m_flags[order[i]];
        texts[i] = std::move(m_texts[order[i]]);
    }
    // Only the first n entries are written back; whatever a longer column holds beyond them stays
    // in place.
    std::copy(keys.begin(), keys.end(), m_keys.begin());
    std::copy(values.begin(), values.end(), m_values.begin());
    std::copy(flags.begin(), flags.end(), m_flags.begin());
    std::move(texts.begin(), texts.end(), m_texts.begin());
}

void CMemRecordTable::SortUniqueKeys()
{
    // std::unique drops only neighbouring repeats, so the sort must come first: 5, 3, 5 becomes 3,
    // 5, 5 and then 3, 5.
    std::sort(m_keys.begin(), m_keys.end());
    m_keys.erase(std::unique(m_keys.begin(), m_keys.end()), m_keys.end());
}

int CMemRecordTable::BuildDistinctTexts()
{
    // Most entries repeat a few texts: drop the repeats before sorting.
    std::unordered_set<std::string_view> seen;
    // The views in seen point into m_texts, which does not change here. Views into m_distinctTexts
    // would dangle when that vector grows.
    m_distinctTexts.clear();
    for (const std::string& t : m_texts)
        if (seen.insert(t).second)
            m_distinctTexts.push_back(t);
    std::sort(m_distinctTexts.begin(), m_distinctTexts.end());
    m_nDistinctTexts = static_cast<int>(m_distinctTexts.size());
    return m_nDistinctTexts;
}

void CMemRecordTable::CopyFrom(const CMemRecordTable& other)
{
    m_keys = other.m_keys;
    m_values = other.m_values;
    m_flags = other.m_flags;
    m_texts = other.m_texts;
    m_nDistinctTexts = other.m_nDistinctTexts;
    m_distinctTexts = other.m_distinctTexts;
}
