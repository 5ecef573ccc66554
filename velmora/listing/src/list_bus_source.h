// What the listing reads of a bus besides its values: the names, widths and
// number bases of its field kinds. The decoding's bus items give them.
#pragma once
#include <cstdint>
#include <string>

namespace velmora {

class CVelmoraDoc;

class IListBusFields {
public:
    virtual ~IListBusFields() = default;
    // Number of field-kind records of the bus (0 also for a missing bus).
    virtual int GetPacketItemCount(int busId) const = 0;
    // Record i: kind, name and value width.
    virtual bool GetPacketItem(int busId, int i, int& kind, std::string& name, int& bits) const = 0;
    // Name and value width of a kind; false when the bus does not describe it.
    virtual bool GetPacketInfo(int busId, int16_t kind, std::string& name, int& bits) const = 0;
    // The kind's own number base; false when the bus lists none.
    virtual bool GetCodeCategory(int busId, int16_t kind, int& base) const = 0;
};

// The fields of a document's bus items.
class CDocListBusFields : public IListBusFields {
public:
    explicit CDocListBusFields(const CVelmoraDoc& doc) : m_doc(doc) {}
    int GetPacketItemCount(int busId) const override;
    bool GetPacketItem(int busId, int i, int& kind, std::string& name, int& bits) const override;
    bool GetPacketInfo(int busId, int16_t kind, std::string& name, int& bits) const override;
    bool GetCodeCategory(int busId, int16_t kind, int& base) const override;

private:
    const CVelmoraDoc& m_doc;
};

}  // namespace velmora
