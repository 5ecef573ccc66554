/*
 * Decides command and button states from plain input structs, and switches compression on a
 * document. The state functions touch no window: they return optional values, where nullopt tells
 * the caller to leave the state alone. ToggleCompression writes to the document and its
 * parameters, and reaches the surrounding frame through ICompressionHost.
 */
#include "frame_states.h"

#include <cmath>

#include "main_frame.h"
#include "main_toolbars.h"
#include "param_class.h"
#include "velmora_doc.h"

namespace velmora {

bool IsFrameStateCommand(unsigned id)
{
    switch (id) {
    case ID_FILE_NEW: case ID_FILE_OPEN: case ID_FILE_CLOSE: case ID_FILE_PRINT_SETUP: case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW: case ID_WINDOW_CASCADE: case ID_WINDOW_TILE_HORZ: case ID_WINDOW_TILE_VERT:
    case ID_FILE_SAVE: case ID_FILE_SAVE_AS: case ID_WAVEFORM_DISPLAY: case ID_LISTING_DISPLAY: case ID_ZOOM_BOX:
    case ID_EXPORT_WAVEFORM: case ID_EXPORT_PACKET_LIST:
        return true;
    default:
        return false;
    }
}

std::optional<bool> FrameCommandEnabled(unsigned id, const FrameCommandInputs& in)
{
    const bool withDoc = in.hasChild && in.hasDoc;
    switch (id) {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        // Without a document there is no opinion on saving, so the current state stays; that
        // differs from false, which greys the command.
        if (!withDoc)
            return std::nullopt;
        // A read-only file blocks saving even when nothing runs, unless the override is set; with
        // the override the running test below still applies.
        if (in.readOnlyFile && !in.saveOverride)
            return false;
        return !in.running;
    case ID_WAVEFORM_DISPLAY:
    case ID_LISTING_DISPLAY:
        if (!in.hasChild)
            return false;
        return withDoc ? std::optional<bool>(!in.running) : std::nullopt;
    case ID_ZOOM_BOX:
        // Here a missing document does not give nullopt: a child without one enables the zoom box,
        // whatever the running flag says.
        return in.hasChild && !(in.hasDoc && in.running);
    case ID_EXPORT_WAVEFORM:
        if (!withDoc)
            return std::nullopt;
        // Either one bus or wave data is enough here, while the packet list export below needs a
        // bus.
        return !in.running && (in.busCount >= 1 || in.hasWaveData);
    case ID_EXPORT_PACKET_LIST:
        if (!withDoc)
            return std::nullopt;
        return !in.running && in.busCount >= 1;
    default:
        if (!IsFrameStateCommand(id) || !withDoc)
            return std::nullopt;
        return !in.running;
    }
}

CompressionButtonState CompressionButton(const CompressionInputs& in)
{
    CompressionButtonState out;
    if (!in.hasChild) {
        out.enabled = false;
        return out;
    }
    if (!in.hasDoc)
        return out;
    // These cases grey the button but leave the check mark unset, so it keeps showing what it
    // showed before.
    if (in.running || (in.rowCount <= 0 && !in.scopeChannelShown)) {
        out.enabled = false;
        return out;
    }
    out.checked = in.compression && in.compressionType == 1;
    const bool doubleMode = in.compression && in.compressionType == 2;
    // Type 2 compression both unchecks and greys the button, so it can't be switched from here.
    // Option 4 counts only when options were loaded: loaded with 0 greys the button, not loaded
    // ignores the value.
    out.enabled = !doubleMode && !(in.optionsLoaded && in.option4 == 0);
    return out;
}

bool ToggleCompression(CVelmoraDoc& doc, int messageSetting, ICompressionHost& host)
{
    CParamClass& p = doc.GetParam();
    if (!p.GetCompression()) {
        // The warning comes before the first change, so Cancel leaves the document as it was.
        // Switching compression off never asks.
        if (messageSetting == 0 && !host.RunCompressionWarning())
            return false;
        doc.SetChannelCountForMode(3);
        p.SetCompression(1);
        p.SetCompressionType(1);
        p.SetTriggerPageMode(true);
        p.SetFilterOn(false);
        p.SetFilterDelayOn(false);
        p.ClearFilterConditions(false);
        p.SetPreviousSamplingMode(2);
        p.SetSamplingModeChanged(true);
        p.ClearStatisticsChannels(3);
        doc.SetHasData(false);
        // The refill follows the new compression flag, type and channel count, so the host sees
        // the final settings when it rebuilds the list.
        host.RefillRamSizeList();
        doc.SetSettingsChanged(true);
        host.UpdateStatistics(doc);
    } else {
        doc.SetChannelCountForMode(1);
        p.SetCompression(0);
        // The filter comes back as it was kept while compression was on.
        const int kept = p.GetFilterState();
        // The kept state packs both switches: 1 is the filter, 2 the filter delay, 3 both. A kept
        // 2 gives filter off and delay on; 0 leaves both off.
        p.SetFilterOn(kept == 1 || kept == 3);
        p.SetFilterDelayOn(kept == 2 || kept == 3);
        p.SetPreviousSamplingMode(1);
        p.SetSamplingModeChanged(true);
        doc.SetHasData(false);
        host.RefillRamSizeList();
        doc.SetSettingsChanged(true);
    }
    doc.UpdateAllViews(nullptr, 1);
    return true;
}

std::string DelayTimeText(const std::string& prefix, const std::string& warning, int indexMode)
{
    std::string text = warning;
    // The size test stops the unsigned subtraction from wrapping on short texts. In mode 2
    // "12.5ns" becomes "12.5", and a text of one character becomes empty; the prefix is never cut.
    if (indexMode == 2)
        text.resize(text.size() >= 2 ? text.size() - 2 : 0);
    return prefix + text;
}

}  // namespace velmora
