// The Memory Analyzer's record table.
#include "busmodule/mem_record_table.h"

#include <algorithm>
#include <utility>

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
    if (index == n && n >= 1)
        return m_keys.back();
    return 0;
}

uint32_t CMemRecordTable::GetFirstKey() const
{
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
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (m_keys[j] < m_keys[i]) {
                std::swap(m_keys[i], m_keys[j]);
                std::swap(m_values[i], m_values[j]);
                std::swap(m_flags[i], m_flags[j]);
                std::swap(m_texts[i], m_texts[j]);
            }
        }
    }
}

void CMemRecordTable::SortUniqueKeys()
{
    std::sort(m_keys.begin(), m_keys.end());
    m_keys.erase(std::unique(m_keys.begin(), m_keys.end()), m_keys.end());
}

int CMemRecordTable::BuildDistinctTexts()
{
    m_distinctTexts = m_texts;
    std::sort(m_distinctTexts.begin(), m_distinctTexts.end());
    m_distinctTexts.erase(std::unique(m_distinctTexts.begin(), m_distinctTexts.end()), m_distinctTexts.end());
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
