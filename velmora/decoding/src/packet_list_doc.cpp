/*
 * Lets the packet list read a capture document through two adapters: one passes record queries to
 * a bus item and packet questions to that bus's decoding module, the other does the same for the
 * document's positions, settings, views and status. The document adapter makes bus adapters on
 * demand and keeps them for reuse, keyed by bus item. The module's interface may be absent or have
 * empty slots, and a packet question then gets a plain default. The caller brackets those
 * questions with LockModule and UnlockModule, since they take no lock themselves.
 */
#include "packet_list_doc.h"

#include "doc_export.h"

#include "bus_data_item.h"
#include "bus_module_manager.h"
#include "capture_host.h"
#include "decoding_host.h"
#include "doc_export.h"
#include "doc_bus_binding.h"
#include "velmora_doc.h"

namespace velmora {

namespace {
// A module writes captions and descriptions of up to its packet-item text size (zero-padded
// to it); the buffers are that large, and the cells keep the first 127 characters.
constexpr int kModuleTextSize = kPacketItemTextSize;
}

bool CBusItemPacketBus::IsValid() const { return m_bus.IsValid(); }
bool CBusItemPacketBus::IsInPacketList() const { return m_bus.IsInPacketList(); }
bool CBusItemPacketBus::IsProtocolBus() const { return m_bus.IsProtocolBus(); }
int CBusItemPacketBus::GetRecordCount() const { return m_bus.GetRecordCount(); }
int CBusItemPacketBus::FindRecordAtPos(uint32_t p) const { return m_bus.FindRecordAtPos(p); }
uint32_t CBusItemPacketBus::GetRecordPos(int i) const { return m_bus.GetRecordPos(i); }
int64_t CBusItemPacketBus::GetRecordValue(int i) const { return m_bus.GetRecordValue(i); }
// Narrowed to 16 bits, the width in which the packet questions below take a kind.
uint16_t CBusItemPacketBus::GetRecordKind(int i) const { return static_cast<uint16_t>(m_bus.GetRecordKind(i)); }
uint32_t CBusItemPacketBus::GetRecordSpan(int i) const { return m_bus.GetRecordSpan(i); }
int CBusItemPacketBus::GetChannelCount() const { return m_bus.GetChannelCount(); }
std::string CBusItemPacketBus::GetDisplayName() const { return m_bus.GetDisplayName(true); }

bool CBusItemPacketBus::FindPacketItem(int kind, uint32_t& colour, std::string& name, int& width) const
{
    return m_bus.FindPacketItem(kind, colour, name, width);
}

// The answer is whatever the item puts into text, so it stays empty when the item writes nothing.
std::string CBusItemPacketBus::GetRecordText(int i) const
{
    std::string text;
    m_bus.GetRecordText(i, text);
    return text;
}

bool CBusItemPacketBus::GetKindRadix(int kind, int& radix) const { return m_bus.GetKindRadix(kind, radix); }
bool CBusItemPacketBus::OverridesRadix() const { return m_bus.OverridesRadix(); }

std::string CBusItemPacketBus::GetModuleName() const
{
    const BusModuleTable* t = m_bus.GetModuleTable();
    return t && t->internalName ? std::string(t->internalName) : std::string();
}

// Remembers the gate it locked, so that UnlockModule releases that same one without asking for the
// module table again. A bus without a module table takes no lock, and the matching unlock then
// does nothing. Pairs must not nest, because there is room for one gate and the first unlock
// clears it.
void CBusItemPacketBus::LockModule()
{
    if (const BusModuleTable* t = m_bus.GetModuleTable()) {
        m_lock = &BusModuleGate(t);
        m_lock->lock();
    }
}

void CBusItemPacketBus::UnlockModule()
{
    if (m_lock)
        m_lock->unlock();
    m_lock = nullptr;
}

// True when the bus has a module interface and that interface fills the named slot. It is a macro
// because the slot is a member name, and each call through the interface below is guarded by it.
#define PACKET_SLOT(slot) (m_bus.GetModuleInterface() && m_bus.GetModuleInterface()->slot)

bool CBusItemPacketBus::IsPacketStart(uint16_t kind)
{
    return PACKET_SLOT(IsPacketStart) && BusIsTrue(m_bus.GetModuleInterface()->IsPacketStart(kind));
}

bool CBusItemPacketBus::IsPacketEnd(uint16_t kind)
{
    return PACKET_SLOT(IsPacketEnd) && BusIsTrue(m_bus.GetModuleInterface()->IsPacketEnd(kind));
}

int CBusItemPacketBus::GetListColumnCount()
{
    return PACKET_SLOT(GetListColumnCount) ? m_bus.GetModuleInterface()->GetListColumnCount(1) : 0;
}

void CBusItemPacketBus::SetInPacketList(bool on)
{
    m_bus.SetInPacketList(on);
}

bool CBusItemPacketBus::IsDescribeShown()
{
    return PACKET_SLOT(IsDescribeShown) && BusIsTrue(m_bus.GetModuleInterface()->IsDescribeShown());
}

// Returns false with text untouched when the slot is empty. Otherwise text is replaced even if the
// module answers false, so callers go by the result and not by whether text changed.
bool CBusItemPacketBus::GetItemDescription(uint16_t kind, std::string& text)
{
    if (!PACKET_SLOT(GetItemDescription))
        return false;
    // The buffer starts zeroed and its last byte is forced to 0 after the call, so it reads as a
    // terminated string whether the module writes nothing or fills it to the end.
    char buf[kModuleTextSize] = {};
    const bool ok = BusIsTrue(m_bus.GetModuleInterface()->GetItemDescription(kind, buf));
    buf[kModuleTextSize - 1] = 0;
    text = buf;
    return ok;
}

bool CBusItemPacketBus::IsPacketItemShown(uint16_t kind)
{
    return PACKET_SLOT(IsPacketItemShown) && BusIsTrue(m_bus.GetModuleInterface()->IsPacketItemShown(kind));
}

// Follows the same rules as GetItemDescription for the buffer, the result and an empty slot.
bool CBusItemPacketBus::GetPacketItemCaption(uint16_t kind, std::string& text)
{
    if (!PACKET_SLOT(GetPacketItemCaption))
        return false;
    char buf[kModuleTextSize] = {};
    const bool ok = BusIsTrue(m_bus.GetModuleInterface()->GetPacketItemCaption(kind, buf));
    buf[kModuleTextSize - 1] = 0;
    text = buf;
    return ok;
}

int CBusItemPacketBus::IsDataKind(uint16_t kind)
{
    // Only the low byte of the module's answer counts, and it is passed on as a number, not
    // reduced to yes or no: 0x102 gives 2 and 0x100 gives 0.
    return PACKET_SLOT(IsDataKind) ? static_cast<int>(m_bus.GetModuleInterface()->IsDataKind(kind) & 0xFF) : 0;
}

uint32_t CBusItemPacketBus::GetPacketItemColor(uint16_t kind)
{
    // Starts at 0, which is also the answer when the slot is empty or the module leaves the colour
    // alone.
    int32_t colour = 0;
    if (PACKET_SLOT(GetPacketItemColor))
        m_bus.GetModuleInterface()->GetPacketItemColor(kind, &colour, 0);
    return static_cast<uint32_t>(colour);
}

#undef PACKET_SLOT

// ---------------------------------------------------------------- document

bool CDocPacketSource::IsDecoding() const { return m_doc.m_bDecoding.load(); }
bool CDocPacketSource::IsRunning() const { return m_doc.IsRunning(); }

int CDocPacketSource::GetBusCount() const { return m_doc.GetBusCount(); }

// Gives the same adapter for the same bus item on repeated calls, whatever row the item has moved
// to, because the lookup compares item pointers and not indices. A row that is not a bus gives
// null, so a loop up to GetBusCount has to test each result.
IPacketBus* CDocPacketSource::GetBus(int i)
{
    CBusDataItem* item = AsBusItem(m_doc.GetBusAt(i));
    if (!item)
        return nullptr;
    for (size_t k = 0; k < m_items.size(); ++k)
        if (m_items[k] == item)
            return m_buses[k].get();
    // Buses come and go with the rows; adapters of buses no longer listed are dropped here.
    if (m_items.size() > static_cast<size_t>(m_doc.GetBusCount()) * 2) {
        // With 4 rows listed, the cache is emptied once it holds 9 entries or more. Both vectors
        // are cleared together to keep their indices paired. This destroys adapters handed out
        // earlier, so a caller should fetch a bus again and not hold it across calls for other
        // buses.
        m_items.clear();
        m_buses.clear();
    }
    m_items.push_back(item);
    m_buses.push_back(std::make_unique<CBusItemPacketBus>(*item));
    return m_buses.back().get();
}

double CDocPacketSource::GetBarPosition(int bar) const { return m_doc.GetBarPos(bar); }
bool CDocPacketSource::HasUnknownSamples() const { return m_doc.HasUnknowSamples(); }
uint32_t CDocPacketSource::GetUnknownSize() const { return static_cast<uint32_t>(m_doc.GetUnknowSize()); }
uint32_t CDocPacketSource::GetRecordLength() const { return m_doc.GetRecordLength(); }
double CDocPacketSource::GetSamplePeriod() const { return m_doc.ComputeSamplePeriod(); }
bool CDocPacketSource::UseDsDp() const { return m_doc.GetProjectState().m_bDecodeRange != 0; }
bool CDocPacketSource::IsFilterBarShown() const { return m_doc.GetParam().IsFilterBarShown(); }

// Looks up which insert covers the position, then reads that insert's length; its start is not
// needed here. The && keeps the second call from running with an index that was never found.
bool CDocPacketSource::FindGapLength(uint32_t position, uint32_t& length) const
{
    int index = 0;
    uint32_t start = 0;
    return m_doc.FindInsertAt(position, index) && m_doc.GetInsertRange(index, start, length);
}

bool CDocPacketSource::IsRunTriggerPageMode() const { return m_doc.GetParam().IsRunTriggerPageMode(); }
int CDocPacketSource::GetRunTriggerPage() const { return m_doc.GetParam().GetRunTriggerPage(); }
int CDocPacketSource::GetRunTriggerDelay() const { return m_doc.GetParam().GetRunTriggerDelay(); }
int CDocPacketSource::GetTriggerPercent() const { return m_doc.GetParam().GetTriggerPercent(); }

// The item colours sit in numbered slots 0 to 4, in the order packet, name, time stamp, length,
// data. SetPacketSettings writes the same slots, so a new setting or another order has to go into
// both methods or it will not survive a round trip.
PacketListSettings CDocPacketSource::GetPacketSettings() const
{
    const CParamClass& p = m_doc.GetParam();
    PacketListSettings s;
    s.radix = p.GetDataFormat();
    s.delimitMode = p.GetPacketOption();
    s.packetLength = p.GetPacketLength();
    s.textColorMode = p.GetTextColorMode();
    s.textColor = p.GetTextColor();
    s.packetColor = p.GetItemColor(0);
    s.nameColor = p.GetItemColor(1);
    s.timeStampColor = p.GetItemColor(2);
    s.lengthColor = p.GetItemColor(3);
    s.dataColor = p.GetItemColor(4);
    return s;
}

void CDocPacketSource::SetPacketSettings(const PacketListSettings& s)
{
    CParamClass& p = m_doc.GetParam();
    p.SetDataFormat(s.radix);
    p.SetPacketOption(s.delimitMode);
    p.SetPacketLength(s.packetLength);
    p.SetTextColorMode(s.textColorMode);
    p.SetTextColor(s.textColor);
    p.SetItemColor(0, s.packetColor);
    p.SetItemColor(1, s.nameColor);
    p.SetItemColor(2, s.timeStampColor);
    p.SetItemColor(3, s.lengthColor);
    p.SetItemColor(4, s.dataColor);
}

// Collects the list anew on each call, so it follows views being opened and closed. A view has to
// be of the wave kind and also implement IWaveViewOps, else it is left out. The pointers are
// borrowed from the document and should not be kept.
std::vector<IWaveViewOps*> CDocPacketSource::GetWaveViews() const
{
    std::vector<IWaveViewOps*> views;
    for (CDocView* v : m_doc.GetViews())
        if (v->GetViewKind() == DocViewKind::WaveView)
            if (auto* ops = dynamic_cast<IWaveViewOps*>(v))
                views.push_back(ops);
    return views;
}

bool CDocPacketSource::FindModuleLibrary(const std::string& internalName, std::string& path) const
{
    return GetBusModuleManager().FindModule(internalName, path);
}

void CDocPacketSource::RebuildBuses() { m_doc.RebuildBuses(false); }
void CDocPacketSource::UpdateViews(int hint) { m_doc.UpdateAllViews(nullptr, hint); }
double CDocPacketSource::GetSamplingFrequency() const { return m_doc.GetSamplingFrequency(); }

// The text is stored before the status bar is updated, as the update call itself is given no text.
void CDocPacketSource::ShowWarningText(const std::string& text)
{
    m_doc.GetParam().SetWarningText(text);
    m_doc.UpdateStatusBar();
}

bool CDocPacketSource::HasWaveData() const { return m_doc.HasWaveData(); }
uint32_t CDocPacketSource::GetSampleCount() const { return m_doc.GetMemoryDepth(); }
bool CDocPacketSource::IsCompressionOn() const { return m_doc.GetParam().GetCompression() != 0; }

void CDocPacketSource::ShowBusyIndicator()
{
    // Message 0x413 (lParam 1): the modal indicator of the document, up until its export ends.
    if (IExportIndicatorHost* host = GetExportIndicatorHost())
        host->RunExportIndicator(m_doc);
}

}  // namespace velmora
