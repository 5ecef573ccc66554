// A module's signal groups and the optional extra result list of a decode.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "busmodule/bus_module.h"

// One signal of a group: channel number and name (at most 127 characters).
class BusSignalItem {
public:
    virtual ~BusSignalItem();
    // Copies the name; true.
    bool SetName(const char* name);
    // Sets the channel number; true.
    bool SetChannel(int channel);

    int32_t m_nChannel = 0;
    char m_szName[128] = {};
};

// A named group of signals; owns its items.
class BusSignalGroup {
public:
    BusSignalGroup() = default;
    BusSignalGroup(const BusSignalGroup&) = delete;
    BusSignalGroup& operator=(const BusSignalGroup&) = delete;
    virtual ~BusSignalGroup();
    // Copies the name; true.
    bool SetName(const char* name);
    // Deletes every item.
    void RemoveAll();

    BusArray<BusSignalItem*> m_items;
    char m_szName[128] = {};
};

// The module's list of signal groups; owns its groups.
class BusSignalList {
public:
    BusSignalList() = default;
    BusSignalList(const BusSignalList&) = delete;
    BusSignalList& operator=(const BusSignalList&) = delete;
    virtual ~BusSignalList();
    // Appends a new group with that name; returns its index.
    int AddGroup(const char* name);
    // Appends a signal to group; false when there is no such group.
    bool AddSignal(int group, const char* name, int channel);
    // Appends a group the list then owns; returns its index.
    int Add(BusSignalGroup* group);
    // Group index, or nullptr outside the list.
    BusSignalGroup* GetAt(int index) const;
    // Number of groups.
    int GetCount() const { return m_groups.GetSize(); }
    // Deletes every group with its items.
    void RemoveAll();

    BusArray<BusSignalGroup*> m_groups;
};

// One named text table of an extra result list.
class CBusItemTable {
public:
    virtual ~CBusItemTable();
    // Appends four or five texts to the cells (second = false) or the second texts.
    void AddRow(const std::vector<std::string>& texts, bool second = false);
    void SetColumnCount(int n) { m_nColumns = n; }
    int GetColumnCount() const { return m_nColumns; }
    void SetRowCount(int n) { m_nRows = n; }
    // Rows = cell texts / column count (0 without columns).
    int UpdateRowCount();
    std::string GetName() const;
    void SetName(const char* name);
    // Copies counts and name, and every text with one blank in front.
    void CopyFrom(const CBusItemTable& other);

    int32_t m_nColumns = 0;
    int32_t m_nRows = 0;
    std::vector<std::string> m_cells;
    std::vector<std::string> m_second;
    char m_szName[64] = {};
};

// A named group of text tables; owns its tables.
class CBusItemGroup {
public:
    CBusItemGroup() = default;
    CBusItemGroup(const CBusItemGroup&) = delete;
    CBusItemGroup& operator=(const CBusItemGroup&) = delete;
    virtual ~CBusItemGroup();
    // Refreshes and returns the table count.
    int GetTableCount();
    // Table i, or nullptr outside.
    CBusItemTable* GetAt(int i) const;
    // Appends a table the group then owns; returns its index.
    int Add(CBusItemTable* table);
    // Destroys every table.
    void DeleteAll();
    std::string GetName() const;
    void SetName(const char* name);

    int32_t m_nTables = 0;
    std::vector<CBusItemTable*> m_tables;
    char m_szName[128] = {};
};

// The optional extra result list of a decode (groups of text tables).
class CBusItemList {
public:
    CBusItemList() = default;
    CBusItemList(const CBusItemList&) = delete;
    CBusItemList& operator=(const CBusItemList&) = delete;
    virtual ~CBusItemList();
    int GetCount() const { return static_cast<int>(m_groups.size()); }
    // Group i, or nullptr when i is negative or not below the count.
    CBusItemGroup* GetAt(int i) const;
    // Appends a group the list then owns; returns its index.
    int Add(CBusItemGroup* group);
    // Inserts a group at i (clamped to the list).
    void InsertAt(int i, CBusItemGroup* group);
    // Appends the groups of another list (the pointers; other must give them up).
    void Append(const CBusItemList& other);
    // Destroys every group.
    void DeleteAll();
    // Empties the list without destroying the groups.
    void RemoveAll();
    // Appends a deep copy of every group of another list.
    void CopyFrom(const CBusItemList& other);

    std::vector<CBusItemGroup*> m_groups;
};
