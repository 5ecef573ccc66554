// One display row of a capture document: a channel, a bus or a bus member.
#pragma once
#include "platform/archive.h"
#include "platform/object.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace velmora {

// Handle of the row's item in the signal tree (whatever the tree uses).
using TreeItemHandle = void*;

// The row's tree-item record as the signal tree fills it. On file it is the
// 40-byte 32-bit layout; the handle, text and parameter words are ours only
// in memory and go to the file as 0.
struct CTreeItemRecord {
    uint32_t m_mask = 0;
    TreeItemHandle m_hItem = nullptr;
    uint32_t m_state = 0;
    uint32_t m_stateMask = 0;
    int32_t m_cchTextMax = 0;
    int32_t m_iImage = 0;
    int32_t m_iSelectedImage = 0;
    int32_t m_cChildren = 0;
};

class CViewItem : public plat::CObject {
    PLAT_DECLARE_SERIAL(CViewItem)
public:
    static constexpr size_t kNameSize = 50;          // name field, terminator included
    static constexpr uint32_t kRecordVersion = 31000; // version this build writes
    static constexpr uint32_t kMemoryVersion = 30000; // version of a row made in memory
    static constexpr size_t kTreeRecordSize = 40;
    static constexpr size_t kRecordSize = 132;        // bytes of the 31000 record
    static constexpr int32_t kMaxDataChannel = 127;
    static constexpr int32_t kMaxUnitChannel = 31;
    static constexpr uint32_t kDefaultColor = 0x008000;
    static constexpr int32_t kBusImage = 75;          // tree image of a bus row

    // Trigger conditions of a channel row.
    enum TriggerCondition : int32_t { TrigNone = 0, TrigHigh, TrigLow, TrigRising, TrigFalling, TrigEither };

    // A row named `name` (at most 49 characters kept) with the next id.
    explicit CViewItem(const char* name = "NONENAME");
    ~CViewItem() override = default;

    // Sets the class-wide counter from which new rows take their ids.
    static bool SetLastId(int32_t id);
    // The counter's current value (the id of the row made last).
    static int32_t GetLastId();

    // Writes the 31000 record or reads any of its forms.
    void Serialize(plat::CArchive& ar) override;

    int32_t GetId() const { return m_nId; }
    // Replaces the id (used when rows are copied or read).
    bool SetId(int32_t id) { m_nId = id; return true; }
    int32_t GetBusId() const { return m_nBusId; }
    bool SetBusId(int32_t id) { m_nBusId = id; return true; }
    bool IsBus() const { return m_bIsBus != 0; }
    bool SetIsBus(int v) { m_bIsBus = static_cast<uint8_t>(v); return true; }
    // Same as SetIsBus.
    bool SetBus(int v) { return SetIsBus(v); }
    bool IsShown() const { return m_bShown != 0; }
    bool SetShown(int v) { m_bShown = static_cast<uint8_t>(v); return true; }
    bool IsExpanded() const { return m_bExpanded != 0; }
    bool SetExpanded(int v) { m_bExpanded = static_cast<uint8_t>(v); return true; }
    int32_t GetChannel() const { return m_nChannel; }
    bool SetChannel(int32_t c) { m_nChannel = c; return true; }
    int32_t GetDataChannel() const { return m_nDataChannel; }
    bool SetDataChannel(int32_t c) { m_nDataChannel = c; return true; }
    int32_t GetTriggerCondition() const { return m_nTriggerCondition; }
    bool SetTriggerCondition(int32_t t) { m_nTriggerCondition = t; return true; }
    // The zero-terminated name.
    const char* GetName() const { return m_szName; }
    // Copies at most 49 characters and the terminator; the rest of the field is zeroed.
    bool SetName(const char* name);
    uint32_t GetColor() const { return m_crColor; }
    bool SetColor(uint32_t c) { m_crColor = c; return true; }
    TreeItemHandle GetTreeItem() const { return m_tree.m_hItem; }
    bool SetTreeItem(TreeItemHandle h) { m_tree.m_hItem = h; return true; }
    // The whole tree-item record, for the signal tree.
    CTreeItemRecord& TreeRecord() { return m_tree; }
    const CTreeItemRecord& TreeRecord() const { return m_tree; }
    int32_t GetStatStartBar() const { return m_nStatStartBar; }
    bool SetStatStartBar(int32_t b) { m_nStatStartBar = b; return true; }
    int32_t GetStatEndBar() const { return m_nStatEndBar; }
    bool SetStatEndBar(int32_t b) { m_nStatEndBar = b; return true; }
    int32_t GetStatWarning() const { return m_nStatWarning; }
    bool SetStatWarning(int32_t w) { m_nStatWarning = w; return true; }
    int32_t GetPenWidth() const { return m_nPenWidth; }
    CViewItem* SetPenWidth(int32_t w) { m_nPenWidth = w; return this; }
    uint8_t GetMark() const { return m_bMark; }
    bool SetMark(int v) { m_bMark = static_cast<uint8_t>(v); return true; }
    bool IsInNavigator() const { return m_bInNavigator != 0; }
    CViewItem* SetInNavigator(int v) { m_bInNavigator = static_cast<uint8_t>(v); return this; }
    // Version word of the row as last read (30000 for a row made in memory).
    uint32_t GetRecordVersion() const { return m_dwVersion; }
    uint8_t GetReserved() const { return m_bReserved; }

    // Read and written directly by the data contrast and the analog drawing.
    uint8_t m_bContrast = 1;
    uint8_t m_bMixedAnalog = 0;
    uint8_t m_bSingleAnalog = 0;

private:
    void Store(plat::CArchive& ar) const;
    void Load(plat::CArchive& ar);
    void StoreTreeRecord(plat::CArchive& ar) const;
    void LoadTreeRecord(plat::CArchive& ar);

    static std::atomic<int32_t> s_nLastId;

    uint32_t m_dwVersion = kMemoryVersion;
    int32_t m_nId = 0;
    int32_t m_nBusId = -1;
    uint8_t m_bIsBus = 0;
    uint8_t m_bShown = 1;
    uint8_t m_bExpanded = 1;
    uint8_t m_bReserved = 0;
    int32_t m_nChannel = -1;
    int32_t m_nDataChannel = -1;
    int32_t m_nTriggerCondition = TrigNone;
    char m_szName[kNameSize] = {};
    uint32_t m_crColor = kDefaultColor;
    CTreeItemRecord m_tree;
    int32_t m_nStatStartBar = 3;
    int32_t m_nStatEndBar = 4;
    int32_t m_nStatWarning = 0;
    int32_t m_nPenWidth = 1;
    uint8_t m_bMark = 1;
    uint8_t m_bInNavigator = 0;
};

} // namespace velmora
