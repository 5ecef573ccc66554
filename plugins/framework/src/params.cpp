// Bus parameter record.
#include "busmodule/bus_data_array.h"
#include "busmodule/bus_module.h"

// Answers which channels and samples of a record to decode, and carries pointers to the result
// columns. The Set functions store addresses of columns that belong to a CBusDataArray, so that
// store must outlive their use. FreeArray accordingly only forgets pointers and deletes nothing.
CBPOParamters::~CBPOParamters() = default;

int CBPOParamters::GetUnknowSize() const
{
    return m_bHasUnknown ? m_nUnknownSize : 0;
}

void CBPOParamters::FreeArray()
{
    m_pPositions = nullptr;
    m_pData = nullptr;
    m_pKinds = nullptr;
    m_pColours = nullptr;
    m_pMainA = nullptr;
    m_pMainB = nullptr;
    m_pMainC = nullptr;
}

int CBPOParamters::GetChannelCount() const
{
    if (!m_pChannels || m_nChannels <= 0)
        return 0;
    // The smaller of the declared count and the real array size, so that an index GetChannel
    // accepts exists in the array.
    return m_nChannels < m_pChannels->GetSize() ? m_nChannels : m_pChannels->GetSize();
}

const CBPOSubItem* CBPOParamters::GetChannel(int i) const
{
    if (i < 0 || i >= GetChannelCount())
        return nullptr;
    return (*m_pChannels)[i];
}

uint32_t CBPOParamters::GetDecodeStart() const
{
    const int unknown = GetUnknowSize();
    // The later of the two starts wins: with 100 unknown samples, a range start of 40 gives 100
    // and one of 250 gives 250.
    uint32_t start = unknown > 0 ? static_cast<uint32_t>(unknown) : 0;
    if (m_bDecodeRange && m_nRangeStart > start)
        start = m_nRangeStart;
    return start;
}

uint32_t CBPOParamters::GetDecodeEnd() const
{
    if (m_bDecodeRange)
        return m_nRangeEnd;
    return m_nRecordLength > 0 ? static_cast<uint32_t>(m_nRecordLength) : 0;
}

void CBPOParamters::SetMainColumns(CBusDataArray& store)
{
    m_pPositions = &store.m_positions;
    m_pData = &store.m_data;
    m_pKinds = &store.m_kinds;
    m_pColours = &store.m_colours;
}

void CBPOParamters::SetMainExtraColumns(CBusDataArray& store, bool withD)
{
    m_pMainA = &store.m_a;
    m_pMainB = &store.m_b;
    m_pMainC = &store.m_c;
    // With withD false, m_pMainD keeps its earlier value; it is not cleared.
    if (withD)
        m_pMainD = &store.m_d;
}

void CBPOParamters::SetSecondColumns(CBusDataArray& store, bool withD)
{
    m_pSecondPositions = &store.m_positions;
    m_pSecondData = &store.m_data;
    m_pSecondKinds = &store.m_kinds;
    m_pSecondColours = &store.m_colours;
    m_pSecondA = &store.m_a;
    m_pSecondB = &store.m_b;
    m_pSecondC = &store.m_c;
    if (withD)
        m_pSecondD = &store.m_d;
}
