// Radix override lists, their query record and the memory kind lists.
#include "busmodule/bus_module.h"

// Empties, resizes and searches the lists of kind codes. List maps the numbers 1 to 4 to m_list1
// to m_list4, and both SetListSize and ContainsInList go through it. Any other number gives null,
// which makes a resize do nothing and a search answer false.
CBusCodeQuery::~CBusCodeQuery() = default;

void CBusCodeQuery::Clear()
{
    m_bOverride = 0;
    for (int32_t& c : m_nCount)
        c = 0;
}

CBusCodeLists::~CBusCodeLists() = default;

void CBusCodeLists::Clear()
{
    m_list1.Clear();
    m_list2.Clear();
    m_list3.Clear();
    m_list4.Clear();
    m_values.Clear();
}

BusKindArray<uint16_t>* CBusCodeLists::List(int list)
{
    BusKindArray<uint16_t>* lists[] = {&m_list1, &m_list2, &m_list3, &m_list4};
    return (list >= 1 && list <= 4) ? lists[list - 1] : nullptr;
}

void CBusCodeLists::SetListSize(int list, int n)
{
    if (BusKindArray<uint16_t>* l = List(list))
        l->Resize(n);
}

bool CBusCodeLists::ContainsInList(int list, uint16_t code) const
{
    // The cast only lets this const method share List; nothing is written through the pointer.
    const BusKindArray<uint16_t>* l = const_cast<CBusCodeLists*>(this)->List(list);
    return l && l->Contains(code);
}

CMemKindLists::~CMemKindLists() = default;

bool CMemKindLists::IsAddressKind(uint32_t code, int n) const
{
    return m_address.ContainsInFirst(code, n);
}

void CMemKindLists::Clear()
{
    // A list added to the class must be named here too, or it keeps its codes.
    for (BusKindArray<uint32_t>* l : {&m_start, &m_address, &m_read, &m_write, &m_data, &m_sixth, &m_seventh, &m_eighth})
        l->Clear();
}
