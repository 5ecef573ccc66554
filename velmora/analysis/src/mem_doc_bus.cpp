// The Memory Analyzer's readers of a capture document and its bus items.
#include "mem_doc_bus.h"

#include <mutex>
#include <vector>

#include "bus_data_item.h"
#include "bus_module_manager.h"
#include "capture_host.h"
#include "doc_bus_binding.h"
#include "velmora_doc.h"

namespace velmora {

namespace {
// The analyzer asks the decoder on the UI thread while a repetitive run's decode may call it on
// the capture thread: each question goes through the module's gate.
std::lock_guard<CBusModuleGate> InModule(const CBusDataItem& bus)
{
    // The returned guard holds the gate until the caller's variable goes out of scope, so callers
    // must give it a name; a discarded result would release the gate at once. lock_guard can be
    // neither copied nor moved, and returning it by value relies on C++17 constructing it directly
    // in the caller.
    return std::lock_guard<CBusModuleGate>(BusModuleGate(bus.GetModuleTable()));
}
}  // namespace

bool CMemBusItem::RestoreModuleSettings()
{
    auto gate = InModule(m_bus);
    return m_bus.RestoreModuleSettings();
}

bool CMemBusItem::IsProtocolBus() const
{
    return m_bus.IsProtocolBus();
}

// Tests the pointer without calling into the module, which is why no gate is taken here.
bool CMemBusItem::HasModuleInterface() const
{
    return m_bus.GetModuleInterface() != nullptr;
}

bool CMemBusItem::SupportsMemoryAnalysis()
{
    auto gate = InModule(m_bus);
    BusModuleInterface* i = m_bus.GetModuleInterface();
    // An absent interface, an empty slot and a negative answer all come out as false, so a module
    // without this slot is simply left out of memory analysis.
    return i && i->SupportsMemoryAnalysis && BusIsTrue(i->SupportsMemoryAnalysis());
}

bool CMemBusItem::SupportsMemoryKindLists()
{
    auto gate = InModule(m_bus);
    BusModuleInterface* i = m_bus.GetModuleInterface();
    return i && i->SupportsMemoryKindLists && BusIsTrue(i->SupportsMemoryKindLists());
}

int32_t CMemBusItem::GetMemKind(int which)
{
    auto gate = InModule(m_bus);
    BusModuleInterface* i = m_bus.GetModuleInterface();
    if (!i)
        return 0;
    // The order must match IMemBus::MemKind, because which indexes this array directly: kRead (2)
    // picks GetMemReadKind.
    IntQueryFn answers[] = {i->GetMemStartKind, i->GetMemAddressKind, i->GetMemReadKind, i->GetMemWriteKind,
                          i->GetMemDataKind};
    // The range test comes first, so a bad index never reads the array; it gives 0, as an empty
    // slot does.
    return which >= 0 && which < 5 && answers[which] ? answers[which]() : 0;
}

int32_t CMemBusItem::GetMemAddressMode()
{
    auto gate = InModule(m_bus);
    BusModuleInterface* i = m_bus.GetModuleInterface();
    return i && i->GetMemAddressMode ? i->GetMemAddressMode(0) : 0;
}

void CMemBusItem::FillMemoryKindLists(CMemKindLists& lists)
{
    auto gate = InModule(m_bus);
    BusModuleInterface* i = m_bus.GetModuleInterface();
    // Without the slot the lists stay as the caller sized them.
    if (i && i->FillMemoryKindLists)
        i->FillMemoryKindLists(&lists);
}

// Takes and releases the gate on every call, so a long record scan lets a running decode in
// between two records.
bool CMemBusItem::IsPacketStart(uint16_t kind)
{
    auto gate = InModule(m_bus);
    BusModuleInterface* i = m_bus.GetModuleInterface();
    return i && i->IsPacketStart && BusIsTrue(i->IsPacketStart(kind));
}

bool CMemBusItem::IsPacketEnd(uint16_t kind)
{
    auto gate = InModule(m_bus);
    BusModuleInterface* i = m_bus.GetModuleInterface();
    return i && i->IsPacketEnd && BusIsTrue(i->IsPacketEnd(kind));
}

std::string CMemBusItem::GetModuleInternalName() const
{
    // Reads the module table rather than the interface. Both null tests are needed, since building
    // a std::string from a null pointer is undefined.
    const BusModuleTable* t = m_bus.GetModuleTable();
    return t && t->internalName ? std::string(t->internalName) : std::string();
}

std::string CMemBusItem::GetDisplayName() const
{
    return m_bus.GetDisplayName(true);
}

int CMemBusItem::GetRecordCount() const
{
    return m_bus.GetRecordCount();
}

int16_t CMemBusItem::GetRecordKind(int i) const
{
    return m_bus.GetRecordKind(i);
}

int64_t CMemBusItem::GetRecordValue(int i) const
{
    return m_bus.GetRecordValue(i);
}

uint32_t CMemBusItem::GetRecordPos(int i) const
{
    return m_bus.GetRecordPos(i);
}

int CMemBusItem::FindRecordAtPos(uint32_t p) const
{
    return m_bus.FindRecordAtPos(p);
}

bool CMemBusItem::GetKindWidth(int kind, int& width) const
{
    return m_bus.GetKindWidth(kind, width);
}

bool CMemBusItem::GetKindName(int kind, std::string& name) const
{
    return m_bus.GetKindName(kind, name);
}

int CMemBusItem::CollectPages(const CMemKindLists& lists, int n)
{
    std::vector<uint16_t> kinds;
    // Passes the whole address list and leaves the choice of the first n to the bus. Kinds are cut
    // to 16 bits, so 0x10005 becomes 5.
    for (int32_t i = 0; i < lists.m_address.Size(); ++i)
        kinds.push_back(static_cast<uint16_t>(lists.m_address.At(i) & 0xFFFF));
    return m_bus.CollectValueGroups(kinds, n);
}

std::string CMemBusItem::GetPageText(int page, int n) const
{
    return m_bus.GetValueGroupText(page, n);
}

int CMemDocument::GetBusCount() const
{
    return m_doc.GetBusCount();
}

IMemBus* CMemDocument::GetBusAt(int i)
{
    // An index that yields no bus item returns before the map is touched, so no null key is ever
    // stored.
    CBusDataItem* item = AsBusItem(m_doc.GetBusAt(i));
    if (!item)
        return nullptr;
    // The first request for an item inserts an empty entry that is filled below; later requests
    // return the same reader, so pointers kept in the bus records stay valid while this object
    // lives.
    std::unique_ptr<CMemBusItem>& reader = m_buses[item];
    if (!reader)
        reader = std::make_unique<CMemBusItem>(*item);
    return reader.get();
}

int CMemDocument::GetBarCount() const
{
    return m_doc.GetBars().GetBarCount();
}

std::string CMemDocument::GetBarName(int n) const
{
    return m_doc.GetBars().GetBarName(n);
}

double CMemDocument::GetBarPosition(int n) const
{
    return m_doc.GetBars().GetBarPosition(n);
}

bool CMemDocument::SetBarPosition(int n, double position)
{
    // With no bars it reports failure without trying to place one.
    return m_doc.GetBars().GetBarCount() > 0 && m_doc.GetBars().PlaceBar(n, position);
}

bool CMemDocument::HasWaveView() const
{
    // The cast gives null both for a missing view and for a view of another type.
    return dynamic_cast<IWaveViewOps*>(m_doc.GetWaveView()) != nullptr;
}

double CMemDocument::GetCenterPosition() const
{
    auto* wave = dynamic_cast<IWaveViewOps*>(m_doc.GetWaveView());
    // 0.0 is also a valid position, so callers test HasWaveView first to tell the two apart.
    return wave ? wave->GetCenterPosition() : 0.0;
}

void CMemDocument::SetCenterPosition(double position)
{
    if (auto* wave = dynamic_cast<IWaveViewOps*>(m_doc.GetWaveView()))
        wave->SetCenterPosition(position);
}

} // namespace velmora
