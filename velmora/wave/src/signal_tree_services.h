// What the signal tree and its form ask of their neighbours: the bus items
// behind the bus rows, the dialogs and windows of other parts of the program
// (reached through the frame), and the document steps the tree shares.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velmora {

class CVelmoraDoc;
class CViewItem;
class IWaveDsoHost;

// The bus item of a bus row, as the tree's menu states and labels read it.
class ITreeBusQueries {
public:
    virtual ~ITreeBusQueries() = default;
    // False when no bus item has the id.
    virtual bool Exists(int32_t id) const = 0;
    virtual int GetChannelCount(int32_t id) const = 0;
    virtual bool IsProtocolBus(int32_t id) const = 0;
    // The module's short name in brackets (the display name without the bus name).
    virtual std::string GetModuleText(int32_t id) const = 0;
    // The compression checks (channel limit and channels); a failing bus is marked invalid.
    virtual bool PassesCompressionCheck(int32_t id) = 0;
    // Every member channel is at most limit within its unit.
    virtual bool ChannelsBelow(int32_t id, int limit) = 0;
    // A protocol bus whose module (table version 40000 or later) has a view of its own.
    virtual bool HasModuleView(int32_t id) const = 0;
};

// The document's bus items (decoding's bus item class) behind the queries.
std::unique_ptr<ITreeBusQueries> MakeDocTreeBuses(CVelmoraDoc& doc);

// What the Add Channel dialog gives on OK.
struct AddChannelChoice {
    int channel = 0;       // 0..127 over the stacked units
    std::string name;
    uint32_t color = 0;
};

// The dialogs and windows the tree reaches through the frame; any may be missing (then nothing happens).
struct SignalTreeServices {
    // The Add Channel dialog (dialog 398) on the document: true on OK with the choice.
    std::function<bool(CVelmoraDoc&, AddChannelChoice&)> addChannelDialog;
    // The Bus Property dialog, modal: true on OK.
    std::function<bool(CVelmoraDoc&)> busPropertyDialog;
    // The bus module's own view of the selected bus ("Image Encode ...").
    std::function<void(CVelmoraDoc&)> showBusModuleView;
    // The main frame: its contrast channel lists are rebuilt after a delete.
    std::function<void()> contrastChannelsChanged;
    // The main frame's data contrast after rows of the document went: one result (index) or all (-1).
    std::function<void(CVelmoraDoc&, int)> contrastRowsRemoved;
    // The main frame redoes its data contrast (after Reverse).
    std::function<void()> refreshContrast;
    // The commands of the oscilloscope strip's menu (470) go to the document.
    std::function<void(unsigned)> dsoCommand;
    // Shortcut texts of the frame's Group into Bus and Ungroup from Bus commands (empty: none).
    std::function<std::string(unsigned)> shortcutText;
    // The stacked oscilloscope (null: none).
    IWaveDsoHost* dso = nullptr;
    // Bus items (null: the document's own).
    std::shared_ptr<ITreeBusQueries> buses;
};

}  // namespace velmora
