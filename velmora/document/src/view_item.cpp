// The row record and its file forms (31000, 30000, 20000 and the versionless one).
#include "view_item.h"

#include <cstring>
#include <string>

namespace velmora {

PLAT_IMPLEMENT_SERIAL(CViewItem, 1)

std::atomic<int32_t> CViewItem::s_nLastId{0};

namespace {
// The layout each first word selects.
constexpr uint32_t kStatBarsFrom = 31000;   // statistics bars present
constexpr uint32_t kSingleAnalogFrom = 30000; // single analog byte present
constexpr uint32_t kVersionedFrom = 20000;  // below: the first word is the row id

void CheckRange(int32_t value, int32_t low, int32_t high, const char* what)
{
    if (value < low || value > high)
        throw plat::CArchiveException(plat::CArchiveException::badValue,
            std::string("The row record holds an invalid ") + what + " (" + std::to_string(value) + ").");
}
} // namespace

CViewItem::CViewItem(const char* name)
{
    m_nId = ++s_nLastId;
    SetName(name);
}

bool CViewItem::SetLastId(int32_t id)
{
    s_nLastId = id;
    return true;
}

int32_t CViewItem::GetLastId()
{
    return s_nLastId;
}

bool CViewItem::SetName(const char* name)
{
    std::memset(m_szName, 0, sizeof m_szName);
    if (name)
        std::memcpy(m_szName, name, strnlen(name, kNameSize - 1));
    return true;
}

void CViewItem::Serialize(plat::CArchive& ar)
{
    if (ar.IsStoring())
        Store(ar);
    else
        Load(ar);
}

void CViewItem::StoreTreeRecord(plat::CArchive& ar) const
{
    // The item handle, text pointer and parameter words stay 0 on file.
    ar.WriteDword(m_tree.m_mask);
    ar.WriteDword(0);
    ar.WriteDword(m_tree.m_state);
    ar.WriteDword(m_tree.m_stateMask);
    ar.WriteDword(0);
    ar.WriteLong(m_tree.m_cchTextMax);
    ar.WriteLong(m_tree.m_iImage);
    ar.WriteLong(m_tree.m_iSelectedImage);
    ar.WriteLong(m_tree.m_cChildren);
    ar.WriteDword(0);
}

void CViewItem::LoadTreeRecord(plat::CArchive& ar)
{
    ar.Require(kTreeRecordSize);
    m_tree = CTreeItemRecord{};
    m_tree.m_mask = ar.ReadDword();
    ar.ReadDword(); // stale item handle of the program that wrote the file
    m_tree.m_state = ar.ReadDword();
    m_tree.m_stateMask = ar.ReadDword();
    ar.ReadDword(); // stale text pointer
    m_tree.m_cchTextMax = ar.ReadLong();
    m_tree.m_iImage = ar.ReadLong();
    m_tree.m_iSelectedImage = ar.ReadLong();
    m_tree.m_cChildren = ar.ReadLong();
    ar.ReadDword(); // stale parameter
}

void CViewItem::Store(plat::CArchive& ar) const
{
    ar.WriteDword(kRecordVersion);
    ar.WriteLong(m_nId);
    ar.WriteLong(m_nBusId);
    ar.WriteByte(m_bIsBus);
    ar.WriteByte(m_bShown);
    ar.WriteByte(m_bExpanded);
    ar.WriteByte(m_bReserved);
    ar.WriteLong(m_nChannel);
    ar.WriteLong(m_nTriggerCondition);
    ar.WriteBytes(m_szName, kNameSize); // zero after the terminator (SetName, Load)
    ar.WriteDword(m_crColor);
    StoreTreeRecord(ar);
    ar.WriteByte(m_bMixedAnalog);
    ar.WriteLong(m_nDataChannel);
    ar.WriteByte(m_bSingleAnalog);
    ar.WriteLong(m_nStatStartBar);
    ar.WriteLong(m_nStatEndBar);
}

void CViewItem::Load(plat::CArchive& ar)
{
    const uint32_t first = ar.ReadDword();
    const bool versioned = first >= kVersionedFrom;
    if (versioned) {
        m_dwVersion = first;
        m_nId = ar.ReadLong();
    } else {
        m_dwVersion = kMemoryVersion;
        m_nId = static_cast<int32_t>(first);
    }
    m_nBusId = ar.ReadLong();
    m_bIsBus = ar.ReadByte();
    m_bShown = ar.ReadByte();
    m_bExpanded = ar.ReadByte();
    m_bReserved = ar.ReadByte();
    m_nChannel = ar.ReadLong();
    m_nTriggerCondition = ar.ReadLong();
    char name[kNameSize];
    ar.ReadBytes(name, kNameSize);
    name[kNameSize - 1] = 0; // a name without terminator is cut at the field size
    SetName(name);
    m_crColor = ar.ReadDword();
    LoadTreeRecord(ar);
    if (versioned) {
        m_bMixedAnalog = ar.ReadByte();
        m_nDataChannel = ar.ReadLong();
        if (first >= kSingleAnalogFrom)
            m_bSingleAnalog = ar.ReadByte();
        if (first >= kStatBarsFrom) {
            m_nStatStartBar = ar.ReadLong();
            m_nStatEndBar = ar.ReadLong();
        }
    } else {
        m_nDataChannel = m_nChannel;
    }
    CheckRange(m_nChannel, -1, kMaxUnitChannel, "unit channel");
    CheckRange(m_nDataChannel, -1, kMaxDataChannel, "data channel");
}

} // namespace velmora
