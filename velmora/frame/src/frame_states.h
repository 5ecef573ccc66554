// What the main frame decides around a run without any window: which file,
// window and export commands a running capture greys, the Compression button
// and its switch, the index a sample shows to the user, and the delay text of
// the status bar.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "display_index.h"

namespace velmora {

class CVelmoraDoc;

// Command ids whose states the frame keeps while a capture runs.
enum RunStateCommand : unsigned {
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_EXPORT_WAVEFORM = 33030,
    ID_EXPORT_PACKET_LIST = 33135,
    ID_COMPRESSION = 33074,
};

// The active child window and its document as the command rules see them.
struct FrameCommandInputs {
    bool hasChild = false;
    bool hasDoc = false;       // the active child has a document
    bool running = false;
    bool readOnlyFile = false; // loaded from an old-format project
    bool saveOverride = false;
    int busCount = 0;
    bool hasWaveData = false;
};
// Enabled or not; nullopt leaves the state as it is. Only the ids of IsFrameStateCommand.
std::optional<bool> FrameCommandEnabled(unsigned id, const FrameCommandInputs& in);
// True for the file, window, display, zoom-box and export commands the rules above cover.
bool IsFrameStateCommand(unsigned id);

// The Compression button's inputs.
struct CompressionInputs {
    bool hasChild = false;
    bool hasDoc = false;
    bool running = false;
    int rowCount = 0;
    bool scopeChannelShown = false;  // a stacked oscilloscope channel is shown
    bool compression = false;
    int compressionType = 1;
    bool optionsLoaded = false;
    int option4 = 1;
};
struct CompressionButtonState {
    std::optional<bool> enabled;  // nullopt: unchanged
    std::optional<bool> checked;
};
CompressionButtonState CompressionButton(const CompressionInputs& in);

// What the compression switch asks of the frame around it.
class ICompressionHost {
public:
    virtual ~ICompressionHost() = default;
    // The mode-change warning; false when the user leaves it with Cancel.
    virtual bool RunCompressionWarning() = 0;
    // The Sampling toolbar's RAM-size box refilled for the active document.
    virtual void RefillRamSizeList() = 0;
    virtual void UpdateStatistics(CVelmoraDoc& doc) = 0;
};
// The Compression button: turns compression type 1 on or off for the document. messageSetting is
// "WARNING"/"MESSAGE" (the warning comes first when it is 0). False when the warning was cancelled.
bool ToggleCompression(CVelmoraDoc& doc, int messageSetting, ICompressionHost& host);


// Status pane 0: "[DelayTime]" and the warning text, two characters fewer in sampling-site mode.
std::string DelayTimeText(const std::string& prefix, const std::string& warning, int indexMode);

}  // namespace velmora
