// The signal tree's view of the document's bus items.
#include "signal_tree_services.h"

#include "bus_data_item.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

// Exists and GetChannelCount use whatever bus the document returns, while the other queries go
// through Bus() and see only CBusDataItem objects. The adapter keeps a reference, so the document
// must outlive it.
class CDocTreeBuses : public ITreeBusQueries {
public:
    explicit CDocTreeBuses(CVelmoraDoc& doc) : m_doc(doc) {}

    bool Exists(int32_t id) const override { return m_doc.GetBusById(id) != nullptr; }
    int GetChannelCount(int32_t id) const override
    {
        const IDocBus* bus = m_doc.GetBusById(id);
        return bus ? bus->GetChannelCount() : 0;
    }
    bool IsProtocolBus(int32_t id) const override
    {
        const CBusDataItem* bus = Bus(id);
        return bus && bus->IsProtocolBus();
    }
    std::string GetModuleText(int32_t id) const override
    {
        const CBusDataItem* bus = Bus(id);
        return bus ? bus->GetModuleSuffix() : std::string();
    }
    bool PassesCompressionCheck(int32_t id) override
    {
        CBusDataItem* bus = Bus(id);
        // An id without a CBusDataItem passes the check. For a real item, CheckChannels runs only
        // after CheckChannelLimit has succeeded.
        return !bus || (bus->CheckChannelLimit() && bus->CheckChannels());
    }
    bool ChannelsBelow(int32_t id, int limit) override
    {
        CBusDataItem* bus = Bus(id);
        return !bus || bus->CheckChannelsBelow(limit);
    }
    bool HasModuleView(int32_t id) const override
    {
        const CBusDataItem* bus = Bus(id);
        return bus && bus->HasModuleView();
    }

private:
    // The cast of a null pointer is null too, so an unknown id and a bus of another class look the
    // same here, and callers must test the result.
    CBusDataItem* Bus(int32_t id) const { return dynamic_cast<CBusDataItem*>(m_doc.GetBusById(id)); }
    CVelmoraDoc& m_doc;
};

}  // namespace

std::unique_ptr<ITreeBusQueries> MakeDocTreeBuses(CVelmoraDoc& doc)
{
    return std::make_unique<CDocTreeBuses>(doc);
}

}  // namespace velmora
