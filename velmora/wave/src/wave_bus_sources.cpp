// Bus items as the waveform painters read them.
#include "wave_bus_sources.h"

#include "bus_data_item.h"
#include "velmora_doc.h"

#include <unordered_set>

namespace velmora {

// Holds no copy of the records: each getter asks the bus item again, so a view made once goes on
// showing the item's current values. The item must therefore outlive any use of the view.
class CDocWaveBuses::BusData : public IWaveBusData {
public:
    explicit BusData(const CBusDataItem& bus) : m_bus(bus) {}
    int GetValueCount() const override { return m_bus.GetRecordCount(); }
    uint32_t GetValueStart(int i) const override { return m_bus.GetRecordPos(i); }
    uint32_t GetValueLength(int i) const override { return m_bus.GetRecordSpan(i); }
    uint64_t GetValue(int i) const override { return static_cast<uint64_t>(m_bus.GetRecordValue(i)); }
    int16_t GetKind(int i) const override { return m_bus.GetRecordKind(i); }
    COLORREF GetValueColor(int i) const override { return m_bus.GetRecordColor(i); }
    int GetChannelCount() const override { return m_bus.GetChannelCount(); }
    bool IsValid() const override { return m_bus.IsValid(); }
    bool IsProtocolBus() const override { return m_bus.IsProtocolBus(); }
    bool GetPacketInfo(int16_t kind, std::string& caption, int& bits) const override
    {
        // The lookup also hands back a colour, which this interface has no place for, so it is
        // dropped here.
        uint32_t colour = 0;
        return m_bus.FindPacketItem(kind, colour, caption, bits);
    }
    bool GetCodeCategory(int16_t kind, int& radix) const override { return m_bus.GetKindRadix(kind, radix); }
    bool GetValueText(int i, std::string& text) const override { return m_bus.GetRecordText(i, text); }

private:
    const CBusDataItem& m_bus;
};

CDocWaveBuses::CDocWaveBuses(const CVelmoraDoc& doc) : m_doc(doc) {}

CDocWaveBuses::~CDocWaveBuses() = default;

const IWaveBusData* CDocWaveBuses::GetBusById(int id) const
{
    // An id the document answers with null, or with an item that is not a CBusDataItem, gives
    // null, so callers must test the result.
    const auto* bus = dynamic_cast<const CBusDataItem*>(m_doc.GetBusById(id));
    if (!bus)
        return nullptr;
    // Held over the search, the sweep and the insert, so two callers asking for the same new bus
    // cannot both build a view.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_views.find(bus);
    if (it != m_views.end())
        return it->second.get();
    // A bus not seen before: drop the views of buses the document no longer has.
    std::unordered_set<const CBusDataItem*> live;
    // A failed cast puts null in the set, which matches nothing, since m_views has no null key.
    for (int i = 0; i < m_doc.GetBusCount(); ++i)
        live.insert(dynamic_cast<const CBusDataItem*>(m_doc.GetBusAt(i)));
    // Erasing ends the pointers handed out earlier for that bus. Pointers for buses that remain
    // stay valid, even when the map grows, because the views sit behind unique_ptr.
    for (auto v = m_views.begin(); v != m_views.end();)
        v = live.count(v->first) ? std::next(v) : m_views.erase(v);
    return m_views.emplace(bus, std::make_unique<BusData>(*bus)).first->second.get();
}

int CDocWaveBuses::GetInsertCount() const
{
    return m_doc.GetInsertCount();
}

bool CDocWaveBuses::GetInsertRange(int i, int& start, int& width) const
{
    // The document fills unsigned locals first, so on failure the caller's start and width keep
    // their old values.
    uint32_t s = 0, w = 0;
    if (!m_doc.GetInsertRange(i, s, w))
        return false;
    start = static_cast<int>(s);
    width = static_cast<int>(w);
    return true;
}

bool CDocWaveBuses::GetInsertInfo(int i, int& start, int& gap) const
{
    uint32_t s = 0, g = 0;
    if (!m_doc.GetInsertInfo(i, s, g))
        return false;
    start = static_cast<int>(s);
    gap = static_cast<int>(g);
    return true;
}

WaveSources CDocWaveBuses::Sources() const
{
    // The result borrows this object for both roles, so it must not be used after this object is
    // gone.
    WaveSources s;
    s.buses = this;
    s.inserts = this;
    return s;
}

std::unique_ptr<CDocWaveBuses> MakeWaveSources(const CVelmoraDoc& doc)
{
    return std::make_unique<CDocWaveBuses>(doc);
}

} // namespace velmora
