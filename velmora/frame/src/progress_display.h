// What a progress code of the capture thread (or of the automatic save)
// does to status pane 2, the progress bar and the document.
#pragma once
#include <optional>
#include <string>

namespace velmora {

class CStatusProgress;

// Progress codes the frame understands (the engine's codes plus the frame's own).
enum FrameProgressCode : int {
    kCodeComplete = 9,
    kCodeOpening = 10,
    kCodeAutoSaved = 11,
    kCodeAutoSaveEnd = 12,
    kCodeLast = 12,
};

// What the frame knows of the active document when a code arrives.
struct ProgressDocState {
    bool processingLoadedData = false;
    bool compressionOn = false;
    int compressionType = 0;
    bool autoSaveOn = false;
};

// What the frame is to do after a code.
struct ProgressOutcome {
    std::optional<std::string> paneText;   // new text of pane 2
    bool takeAutoSavePath = false;         // the document takes its last automatic save as its path
    bool refreshSamplingBoxes = false;     // rate text and RAM-size box from the document
};

// Applies a code to the progress indicator and gives what else changes; an unknown code changes nothing.
ProgressOutcome ApplyProgressCode(int code, const ProgressDocState& doc, CStatusProgress& progress);
// Pane 2 text of codes 2 to 10, empty for other codes.
std::string ProgressText(int code);

} // namespace velmora
