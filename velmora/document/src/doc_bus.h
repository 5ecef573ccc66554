// What the capture document needs of a bus (one per group row), the factory
// the decoding layer installs to make them, and the Channels Setup result the
// document applies to its rows.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CVelmoraDoc;
class CViewItem;

// A bus of the document: the member channels of a group row combined into
// values, decoded after every capture. The decoding layer's bus item derives
// from it; the document owns the buses in its bus list.
class IDocBus {
public:
    // A bus trigger value meaning "none".
    static constexpr uint64_t kNoTriggerValue = ~0ull;

    virtual ~IDocBus() = default;
    // Id of the group row the bus belongs to.
    virtual int32_t GetId() const = 0;
    // The group row (null until set); the bus does not own it.
    virtual void SetGroupRow(CViewItem* row) = 0;
    // Empties the channel mask, the channel list and the channel count.
    virtual void ClearChannels() = 0;
    // Appends a member: sets bit (dataChannel mod 32) of the mask and adds it to the channel list.
    virtual void AddChannel(int dataChannel) = 0;
    // Number of member channels.
    virtual int GetChannelCount() const = 0;
    virtual void SetColor(uint32_t color) = 0;
    virtual void SetValid(bool valid) = 0;
    virtual uint64_t GetTriggerValue() const = 0;
    virtual void SetTriggerValue(uint64_t value) = 0;
    // Rebuilds the bus's records from the document's transition lists; false on failure.
    virtual bool Decode() = 0;
    // Decodes unless another thread is inside the bus's decoder (a modal sheet of it, an export):
    // false then, without waiting, so that the caller can let go of its locks and come back.
    virtual bool TryDecode()
    {
        Decode();
        return true;
    }

    // Result queries the document forwards.
    // Number of value records.
    virtual int GetRecordCount() const = 0;
    // Start position of record i (0 outside).
    virtual uint32_t GetRecordPos(int i) const = 0;
    // Start of the record that holds pos.
    virtual uint32_t GetRecordStartAtPos(uint32_t pos) const = 0;
    // Index of the record that holds pos (-1 when none).
    virtual int FindRecordAtPos(uint32_t pos) const = 0;
    // Value of the record that holds pos.
    virtual uint64_t GetValueAtPos(uint32_t pos) const = 0;
    // Field-kind code of the record that holds pos.
    virtual uint16_t GetKindAtPos(uint32_t pos) const = 0;
    // Colour of record i.
    virtual uint32_t GetRecordColor(int i) const = 0;
    // Text of record i; false when there is none.
    virtual bool GetRecordText(int i, std::string& text) const = 0;
    // Index, value and kind of the record that holds pos; samples from pos to the next record start.
    virtual uint32_t ReadRecordAtPos(uint32_t pos, int& index, int64_t& value, int16_t& kind) const { return 0; }
    // Value and kind of record i; its span length.
    virtual uint32_t ReadRecord(int i, int64_t& value, int16_t& kind) const { return 0; }
    // Colour, name and width of a field kind; false when the bus lists no such kind.
    virtual bool FindPacketItem(int kind, uint32_t& colour, std::string& name, int& width) const { return false; }
    // A protocol bus decoded by a decoder module, and whether that module is bound.
    virtual bool IsProtocolBus() const { return false; }
    virtual bool HasModule() const { return false; }

    // What the display-mode commands ask of a bus.
    // Every member channel is at most limit within its unit.
    virtual bool AreChannelsBelow(int limit) { return true; }
    // The display radix the bus gives a 16-bit field code; false when it gives none.
    virtual bool GetCodeRadix(uint16_t code, int& base) const { return false; }
    // A protocol bus whose module has a view of its own.
    virtual bool HasModuleView() const { return false; }
    // Opens the module's own view over the samples from viewStart to viewEnd (the bars Ds and
    // Dp), mainWindow the program's main window; false when the bus has no such view.
    virtual bool ShowModuleView(uint32_t viewStart, uint32_t viewEnd, void* mainWindow) { return false; }

    // What the searches read besides.
    // The record columns in place, for scans over many records; false when the bus keeps none.
    struct RecordColumns {
        const uint32_t* positions = nullptr;
        const int64_t* values = nullptr;
        const int16_t* kinds = nullptr;
        int count = 0;
    };
    virtual bool GetRecordColumns(RecordColumns& /*out*/) const { return false; }
    // The packet items the bound module describes: kind, colour, name and value width of item i.
    virtual int GetPacketItemCount() const { return 0; }
    virtual bool GetPacketItem(int /*i*/, int& /*kind*/, uint32_t& /*colour*/, std::string& /*name*/,
                               int& /*width*/) const
    {
        return false;
    }
    // Name of the bound module (empty for a plain bus).
    virtual std::string GetModuleName() const { return {}; }
};

// Makes a bus for a document, its record length and the group row id; null when it cannot.
using DocBusFactory = std::function<std::unique_ptr<IDocBus>(CVelmoraDoc& doc, uint32_t recordLength, int32_t rowId)>;

// Installs the factory (empty: no buses can be made); gives the previous one.
DocBusFactory SetDocBusFactory(DocBusFactory factory);
// Makes a bus with the installed factory.
std::unique_ptr<IDocBus> MakeDocBus(CVelmoraDoc& doc, uint32_t recordLength, int32_t rowId);

// The Channels Setup page's result: ordered groups over the 128 data channels.
struct CChannelSetupPage {
    static constexpr int kChannels = 128;
    struct Group {
        std::string name;
        std::array<bool, kChannels> members{};
        bool groupFlag = false;       // a bus even with one member
        CViewItem* row = nullptr;     // the group row it was made from, or none
        // this group's own row of each member channel, before the channel's shared row
        std::array<CViewItem*, kChannels> memberRows{};
    };
    struct Channel {
        std::string name;
        uint32_t color = 0;
        CViewItem* row = nullptr;     // the row it was made from, or none
        int32_t triggerCondition = 0;
    };
    std::vector<Group> groups;
    std::array<Channel, kChannels> channels{};
};

} // namespace velmora
