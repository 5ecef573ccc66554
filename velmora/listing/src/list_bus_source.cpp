/*
 * Answers the listing's questions about a bus's field kinds by looking the bus up in the document
 * on each call and forwarding to it; an id with no data bus behind it yields 0 or false.
 */
#include "list_bus_source.h"

#include "bus_data_item.h"
#include "velmora_doc.h"

namespace velmora {

namespace {
// The cast gives null both for a null lookup and for a bus of another class, so one test in each
// caller covers both.
const CBusDataItem* BusOf(const CVelmoraDoc& doc, int id)
{
    return dynamic_cast<const CBusDataItem*>(doc.GetBusById(id));
}
}  // namespace

int CDocListBusFields::GetPacketItemCount(int busId) const
{
    const CBusDataItem* bus = BusOf(m_doc, busId);
    return bus ? bus->GetPacketItemCount() : 0;
}

bool CDocListBusFields::GetPacketItem(int busId, int i, int& kind, std::string& name, int& bits) const
{
    const CBusDataItem* bus = BusOf(m_doc, busId);
    uint32_t colour = 0;
    return bus && bus->GetPacketItem(i, kind, colour, name, bits);
}

bool CDocListBusFields::GetPacketInfo(int busId, int16_t kind, std::string& name, int& bits) const
{
    const CBusDataItem* bus = BusOf(m_doc, busId);
    uint32_t colour = 0;
    return bus && bus->FindPacketItem(kind, colour, name, bits);
}

bool CDocListBusFields::GetCodeCategory(int busId, int16_t kind, int& base) const
{
    const CBusDataItem* bus = BusOf(m_doc, busId);
    return bus && bus->GetKindRadix(kind, base);
}

}  // namespace velmora
