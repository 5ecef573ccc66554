// The set-up dialogs a capture document runs (Sampling Setup, Signal Filter
// Setup). The program installs the windows that show them; the document
// reaches them only through this interface.
#pragma once

namespace velmora {

class CVelmoraDoc;

class ISetupDialogHost {
public:
    virtual ~ISetupDialogHost() = default;
    // Runs the Sampling Setup dialog on the document; true on OK.
    virtual bool RunSamplingSetup(CVelmoraDoc& doc) = 0;
    // Runs the Signal Filter Setup dialog on the document; true on OK.
    virtual bool RunSignalFilter(CVelmoraDoc& doc) = 0;
    // Runs the Channels Setup dialog on the document; true on OK (the dialog has then
    // handed its lines to CVelmoraDoc::AcceptChannelSetup).
    virtual bool RunChannelsSetup(CVelmoraDoc& doc) { return false; }
};

// The installed dialogs, or null (the commands then do nothing).
ISetupDialogHost* GetSetupDialogHost();
// Installs the dialogs (null removes them); gives the previous ones.
ISetupDialogHost* SetSetupDialogHost(ISetupDialogHost* host);

}  // namespace velmora
