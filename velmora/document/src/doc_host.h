// What a capture document asks of the program around it: the unit-access
// layer's identity and unit state, and the model options. Start-up installs
// the program's host; tests install a fake one.
#pragma once
#include "device_identity.h"
#include "model_options.h"

#include <cstdint>
#include <string>

namespace velmora {

class CVelmoraDoc;

class IDocumentHost {
public:
    virtual ~IDocumentHost() = default;
    // The identity of the current unit model.
    virtual const CDeviceIdentity& GetIdentity() const = 0;
    // The model options (may be not loaded).
    virtual const CModelOptions& GetModelOptions() const = 0;
    // True when a unit is connected (the unit-access state is 1).
    virtual bool IsUnitConnected() const = 0;
    // Sends a channel's trigger state (a row trigger code) to the unit-access layer.
    virtual void SetChannelTriggerState(int channel, int condition) = 0;
    // Tells the main frame to refresh its row-dependent panels.
    virtual void MarkMainFrameRefresh() = 0;
    // Free physical memory in bytes; 0 when it is not known.
    virtual uint64_t GetFreePhysicalMemory() const = 0;
    // Main-frame refreshes after Sampling Setup: the statistics panel, the toolbar's
    // trigger-count list and its trigger-page bound.
    virtual void UpdateStatistics(CVelmoraDoc& doc) = 0;
    virtual void RefillTriggerCountList() = 0;
    virtual void BoundTriggerPageCount() = 0;
    // The main frame's RAM-size and rate boxes show the document's memory depth and rate.
    virtual void RefreshSamplingBoxes(CVelmoraDoc& doc) = 0;
    // Shows the parameter block's warning text in the status bar.
    virtual void UpdateStatusBar(CVelmoraDoc& doc) = 0;
    // The application's disk checks before an auto-save: kilobytes the document's capture
    // needs, and whether they fit the file system of the path.
    virtual uint32_t EstimateAutoSaveSpace(CVelmoraDoc& doc) const = 0;
    virtual bool HasEnoughDiskSpace(uint64_t neededKilobytes, const std::string& path) const = 0;
    // The application's bar-shortcut name list (names are never removed): true with the name's
    // place when it is known, else the name is appended and false with its new place.
    virtual bool LookupBarShortcutName(const std::string& name, int& position) = 0;
    // Registers a bar's command (no key yet, not locked, named after the bar) with the application's
    // keyboard-shortcut manager and renews the main window's table.
    virtual void AddBarAccelerator(uint32_t commandId, const std::string& barName) = 0;
    // True when the keyboard-shortcut manager holds the command.
    virtual bool HasBarAccelerator(uint32_t commandId) const = 0;
};

// The installed host, or null before start-up installed one.
IDocumentHost* GetDocumentHost();
// Installs the host (null removes it); gives the previous one.
IDocumentHost* SetDocumentHost(IDocumentHost* host);
// The bar-shortcut name list the document keeps for the process when no program provides one.
bool LookupLocalBarShortcutName(const std::string& name, int& position);
// The identity of the installed host, or a fresh identity (model 0x7000) without one.
const CDeviceIdentity& CurrentIdentity();

} // namespace velmora
