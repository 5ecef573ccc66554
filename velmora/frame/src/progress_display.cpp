/*
 * Turns a progress code into pane text and requests for the caller. The progress indicator is
 * changed here directly, while the pane text, the save path and the sampling boxes are only
 * reported back in the outcome.
 */
#include "progress_display.h"

#include "frame_strings.h"
#include "platform/string_table.h"
#include "status_progress.h"

namespace velmora {

namespace {

// Codes 5..10 and their texts.
const unsigned kStageTexts[] = {kIdsReading, kIdsProcessing, kIdsBusDecoding, kIdsDrawing, kIdsComplete, kIdsOpening};
const char* const kWaitDots[] = {".", "..", "..."};

} // namespace

std::string ProgressText(int code)
{
    // Code 3 gives index 1, so the waiting text ends in two dots.
    if (code >= 2 && code <= 4)
        return plat::LoadString(kIdsWaiting) + kWaitDots[code - 2];
    if (code >= 5 && code <= 10)
        return plat::LoadString(kStageTexts[code - 5]);
    return {};
}

ProgressOutcome ApplyProgressCode(int code, const ProgressDocState& doc, CStatusProgress& progress)
{
    ProgressOutcome out;
    // This runs before the range check, so during loading even a positive code above 12 shows the
    // opening text. Code 1 then no longer steps the bar, while code 0 still resets it.
    if (code > 0 && code != kCodeAutoSaved && code != kCodeAutoSaveEnd && doc.processingLoadedData)
        code = kCodeOpening;
    if (code < 0 || code > kCodeLast)
        return out;
    switch (code) {
    case 0:
        progress.Reset();
        out.paneText = progress.GetText();
        break;
    case 1:
        progress.Step();
        out.paneText = doc.compressionOn && doc.compressionType == 1 ? plat::LoadString(kIdsDecompress)
                                                                     : progress.GetText();
        break;
    case kCodeAutoSaved:
        out.takeAutoSavePath = doc.autoSaveOn;
        break;
    case kCodeAutoSaveEnd:
        out.takeAutoSavePath = doc.autoSaveOn;
        out.refreshSamplingBoxes = doc.autoSaveOn;
        break;
    default:
        out.paneText = ProgressText(code);
        break;
    }
    return out;
}

} // namespace velmora
