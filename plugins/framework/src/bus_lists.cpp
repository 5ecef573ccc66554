// Signal list and extra result list.
#include "busmodule/bus_lists.h"

#include <algorithm>
#include <cstring>

namespace {

// Clearing the whole field first removes leftovers of a longer old text and supplies the
// terminator: "ABCD" into a field of 4 becomes "ABC" and a NUL. Null gives an empty text. The text
// must not point into the field itself, as it would be cleared before the copy.
template <size_t N>
void SetField(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    if (text)
        std::strncpy(field, text, N - 1);
}

template <size_t N>
std::string FieldString(const char (&field)[N])
{
    // The length is bounded by the field, so a text that fills it without a NUL is not read past
    // its end.
    return std::string(field, strnlen(field, N));
}

} // namespace

BusSignalItem::~BusSignalItem() = default;

bool BusSignalItem::SetName(const char* name)
{
    SetField(m_szName, name);
    return true;
}

bool BusSignalItem::SetChannel(int channel)
{
    m_nChannel = channel;
    return true;
}

BusSignalGroup::~BusSignalGroup()
{
    RemoveAll();
}

bool BusSignalGroup::SetName(const char* name)
{
    SetField(m_szName, name);
    return true;
}

void BusSignalGroup::RemoveAll()
{
    // The group owns its items, so they are deleted before the array drops the pointers.
    for (int32_t i = 0; i < m_items.GetSize(); ++i)
        delete m_items[i];
    m_items.RemoveAll();
}

BusSignalList::~BusSignalList()
{
    RemoveAll();
}

int BusSignalList::AddGroup(const char* name)
{
    auto* group = new BusSignalGroup;
    group->SetName(name);
    // Add owns the group from here on, even if it throws.
    return Add(group);
}

bool BusSignalList::AddSignal(int group, const char* name, int channel)
{
    BusSignalGroup* g = GetAt(group);
    if (!g)
        return false;
    auto* item = new BusSignalItem;
    item->SetName(name);
    item->SetChannel(channel);
    try {
        // The group owns the item only once it is in the array; until then a throw has to delete
        // it here.
        g->m_items.Add(item);
    } catch (...) {
        delete item;
        throw;
    }
    return true;
}

// Takes ownership at once: if the array cannot grow, the group is deleted before the exception
// passes on.
int BusSignalList::Add(BusSignalGroup* group)
{
    try {
        return m_groups.Add(group);
    } catch (...) {
        delete group;
        throw;
    }
}

BusSignalGroup* BusSignalList::GetAt(int index) const
{
    return m_groups.GetAtOr(index, nullptr);
}

void BusSignalList::RemoveAll()
{
    // Deleting a group also deletes its signals, through its destructor.
    for (int32_t i = 0; i < m_groups.GetSize(); ++i)
        delete m_groups[i];
    m_groups.RemoveAll();
}

CBusItemTable::~CBusItemTable() = default;

// Cells lie in one flat list, row after row, so each call should bring as many texts as the table
// has columns. The row count is not touched; UpdateRowCount derives it later.
void CBusItemTable::AddRow(const std::vector<std::string>& texts, bool second)
{
    std::vector<std::string>& target = second ? m_second : m_cells;
    target.insert(target.end(), texts.begin(), texts.end());
}

int CBusItemTable::UpdateRowCount()
{
    // Only whole rows count: 7 cells in 3 columns give 2. Without columns the result is 0, which
    // also avoids dividing by zero.
    m_nRows = m_nColumns > 0 ? static_cast<int32_t>(m_cells.size()) / m_nColumns : 0;
    return m_nRows;
}

std::string CBusItemTable::GetName() const
{
    return FieldString(m_szName);
}

void CBusItemTable::SetName(const char* name)
{
    SetField(m_szName, name);
}

// Appends to the cells already here and puts a space before each text, so "abc" arrives as " abc"
// and copying a copy adds another. The source must be a different table, since its lists are
// walked while these grow.
void CBusItemTable::CopyFrom(const CBusItemTable& other)
{
    m_nColumns = other.m_nColumns;
    m_nRows = other.m_nRows;
    std::memcpy(m_szName, other.m_szName, sizeof m_szName);
    m_szName[sizeof m_szName - 1] = 0;
    for (const std::string& s : other.m_cells)
        m_cells.push_back(" " + s);
    for (const std::string& s : other.m_second)
        m_second.push_back(" " + s);
}

CBusItemGroup::~CBusItemGroup()
{
    DeleteAll();
}

int CBusItemGroup::GetTableCount()
{
    // The stored count is refreshed only here; Add and DeleteAll leave it as it was.
    m_nTables = static_cast<int32_t>(m_tables.size());
    return m_nTables;
}

CBusItemTable* CBusItemGroup::GetAt(int i) const
{
    return (i >= 0 && i < static_cast<int>(m_tables.size())) ? m_tables[static_cast<size_t>(i)] : nullptr;
}

// The group takes ownership and deletes the table in DeleteAll.
int CBusItemGroup::Add(CBusItemTable* table)
{
    m_tables.push_back(table);
    return static_cast<int>(m_tables.size()) - 1;
}

void CBusItemGroup::DeleteAll()
{
    for (CBusItemTable* t : m_tables)
        delete t;
    m_tables.clear();
}

std::string CBusItemGroup::GetName() const
{
    return FieldString(m_szName);
}

void CBusItemGroup::SetName(const char* name)
{
    SetField(m_szName, name);
}

CBusItemList::~CBusItemList()
{
    DeleteAll();
}

CBusItemGroup* CBusItemList::GetAt(int i) const
{
    return (i >= 0 && i < GetCount()) ? m_groups[static_cast<size_t>(i)] : nullptr;
}

int CBusItemList::Add(CBusItemGroup* group)
{
    m_groups.push_back(group);
    return GetCount() - 1;
}

void CBusItemList::InsertAt(int i, CBusItemGroup* group)
{
    // An index out of range is pulled to the nearest end: with 3 groups, -1 inserts at the front
    // and 9 appends.
    const int at = std::clamp(i, 0, GetCount());
    m_groups.insert(m_groups.begin() + at, group);
}

// Copies the pointers, not the groups, so both lists then hold the same objects. One of them must
// let go with RemoveAll before it is destroyed, or the groups would be deleted twice.
void CBusItemList::Append(const CBusItemList& other)
{
    m_groups.insert(m_groups.end(), other.m_groups.begin(), other.m_groups.end());
}

void CBusItemList::DeleteAll()
{
    for (CBusItemGroup* g : m_groups)
        delete g;
    m_groups.clear();
}

// Forgets the groups without deleting them, for when another list owns them.
void CBusItemList::RemoveAll()
{
    m_groups.clear();
}

// Makes new groups and tables, which this list owns, and adds them behind the existing ones; null
// entries are skipped.
void CBusItemList::CopyFrom(const CBusItemList& other)
{
    for (const CBusItemGroup* source : other.m_groups) {
        if (!source)
            continue;
        auto* group = new CBusItemGroup;
        group->SetName(source->m_szName);
        for (const CBusItemTable* st : source->m_tables) {
            if (!st)
                continue;
            auto* table = new CBusItemTable;
            table->CopyFrom(*st);
            group->Add(table);
        }
        // Takes over the source's stored count as it stands; GetTableCount replaces it with the
        // actual number.
        group->m_nTables = source->m_nTables;
        m_groups.push_back(group);
    }
}
