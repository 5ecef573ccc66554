// The set-up dialogs as the document and the windows open them.
#pragma once
#include "setup_dialogs.h"

namespace velmora {

class CVelmoraDoc;

// Commands that open the set-up dialogs.
enum SetupCommandId : unsigned {
    kIdSamplingSetup = 32798,        // "Sampling Setup ..."
    kIdSignalFilterSetup = 32934,    // "Signal Filter Setup..."
    kIdChannelTriggerSetup = 32857,  // "Channel Trigger Setup ..." of the T&rigger menu
    kIdChannelsSetup = 32773,        // "Channels Setup ..." of the B&us/Signal menu
    kIdTriggerProperty = 32897,      // "Trigger Property ..." of the T&rigger menu (the document's command)
};

// Runs Sampling Setup and Signal Filter Setup for the document's set-up commands.
class CSetupDialogHost : public ISetupDialogHost {
public:
    bool RunSamplingSetup(CVelmoraDoc& doc) override;
    bool RunSignalFilter(CVelmoraDoc& doc) override;
    bool RunChannelsSetup(CVelmoraDoc& doc) override;
};

// Channel Trigger Setup from a window's command; after OK the trigger panes are redrawn.
bool OpenChannelTriggerSetup(CVelmoraDoc& doc);

// The program's set-up dialogs and the Trigger Property sheet, installed for every document (idempotent).
void InstallSetupDialogs();

}  // namespace velmora
