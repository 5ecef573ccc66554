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
};

// The installed dialogs, or null (the commands then do nothing).
ISetupDialogHost* GetSetupDialogHost();
// Installs the dialogs (null removes them); gives the previous ones.
ISetupDialogHost* SetSetupDialogHost(ISetupDialogHost* host);

}  // namespace velmora
