// The dialogs a capture document runs, installed by the program (the document
// itself holds no window code), and the shortcut table its bars use.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "doc_commands.h"

namespace velmora {

class CVelmoraDoc;

// The Add Bar dialog's fields: the texts are set before it runs, all of them read after OK.
struct CAddBarData {
    std::string positionText;
    std::string keyText;
    std::string name;
    uint32_t color = 0;
    uint32_t commandId = 0; // the shortcut command the dialog registered
};

// What the DSO-stacked Settings dialog offers after OK.
struct CDsoStackedValues {
    static constexpr int kChannels = 4;
    struct Channel {
        int vdivIndex = 1;       // 0..9, see the millivolts-per-division table
        uint32_t color = 0;
        int height = 80;
        bool shown = true;
    };
    std::array<Channel, kChannels> channels{};
    bool onlyDso = false;        // "Only display DSO"
};

// The program serves every dialog (through its chain of dialog objects); a call that reaches
// a default here is one nobody serves: it is reported (stderr, and the handler tests install)
// and does nothing.
class IDocumentDialogs {
public:
    virtual ~IDocumentDialogs() = default;
    // The Add Bar dialog; false on Cancel.
    virtual bool RunAddBarDialog(CVelmoraDoc& doc, CAddBarData& data) = 0;
    // Removes a bar's shortcut command from the application's shortcut table.
    virtual void DeleteBarShortcut(uint32_t commandId) { Unserved("DeleteBarShortcut"); }
    // Sampling Setup (kind 1) or Channels Setup (any other kind); false on Cancel.
    // The dialog applies what it changed to the document before it returns.
    virtual bool RunSetupDialog(CVelmoraDoc& doc, int kind) { return Unserved("RunSetupDialog"); }
    // The colour dialog with its 16 custom colours (both in and out); false on Cancel.
    virtual bool RunColorDialog(uint32_t& color, std::array<uint32_t, 16>& customColors)
    {
        return Unserved("RunColorDialog");
    }
    // The Signal Filter dialog; false on Cancel (the dialog applies its settings itself).
    virtual bool RunSignalFilterDialog(CVelmoraDoc& doc) { return Unserved("RunSignalFilterDialog"); }
    // The Delete Bar dialog (it deletes through CVelmoraDoc::DeleteBar); false on Cancel.
    virtual bool RunDeleteBarDialog(CVelmoraDoc& doc) { return Unserved("RunDeleteBarDialog"); }
    // The Color Setting sheet (caption, first page); false on Cancel.
    virtual bool RunColorSheet(CVelmoraDoc& doc, const std::string& caption) { return Unserved("RunColorSheet"); }
    // The Noise Filter dialog; false on Cancel; selectionChanged tells whether the user changed
    // the filter choice.
    virtual bool RunNoiseFilterDialog(CVelmoraDoc& doc, bool& selectionChanged)
    {
        return Unserved("RunNoiseFilterDialog");
    }
    // The Trigger Property sheet opened on a page (0 or 1); false on Cancel. The sheet fills
    // which pages were changed and their values, and stores its trigger-page mode.
    virtual bool RunTriggerPropertySheet(CVelmoraDoc& doc, const std::string& caption, int startPage,
                                         CTriggerSheetValues& values) { return Unserved("RunTriggerPropertySheet"); }
    // The Customize sheet (caption, first page); false on Cancel; values holds the Common
    // Setup page after OK. The sheet then keeps its edited shortcut table and pages until the
    // next run.
    virtual bool RunCustomizeSheet(CVelmoraDoc& doc, const std::string& caption, CCustomizeValues& values)
    {
        return Unserved("RunCustomizeSheet");
    }
    // After the sheet's OK: its shortcut table replaces the application's (window table and
    // both menus rebuilt).
    virtual void ApplyCustomizeShortcuts() { Unserved("ApplyCustomizeShortcuts"); }
    // After the sheet's OK: the sheet writes its Common Setup values to the profile.
    virtual void WriteCommonSettings() { Unserved("WriteCommonSettings"); }
    // After the sheet's OK: the sheet writes the toolbar visibility keys.
    virtual void WriteToolbarSettings() { Unserved("WriteToolbarSettings"); }
    // After the sheet's OK and the document's Auto Save command: the Auto Save page's values go
    // into the document's auto-save record.
    virtual void ApplyAutoSavePage(CVelmoraDoc& doc) { Unserved("ApplyAutoSavePage"); }
    // "Multi-stacked Logic Analyzer Settings": on OK the dialog has written the document's
    // stacked-unit record; false on Cancel.
    virtual bool RunMultiStackDialog(CVelmoraDoc& doc) { return Unserved("RunMultiStackDialog"); }
    // "DSO-stacked Settings", its channels preset from the document; false on Cancel.
    virtual bool RunDsoStackedDialog(CVelmoraDoc& doc, CDsoStackedValues& values)
    {
        return Unserved("RunDsoStackedDialog");
    }
    // "Bus Width Filter" with the current width, switch and index mode; on OK width and
    // filterOn hold the choice; false on Cancel.
    virtual bool RunBusWidthFilterDialog(CVelmoraDoc& doc, int32_t& width, bool& filterOn, int indexMode)
    {
        return Unserved("RunBusWidthFilterDialog");
    }
    // The modal "Logic Mode" and "Frequency Mode" windows on the document.
    virtual void RunLogicModeWindow(CVelmoraDoc& doc) { Unserved("RunLogicModeWindow"); }
    virtual void RunFrequencyModeWindow(CVelmoraDoc& doc) { Unserved("RunFrequencyModeWindow"); }

protected:
    // Reports a dialog nobody serves; false.
    static bool Unserved(const char* dialog);
};

// The installed dialogs, or null.
IDocumentDialogs* GetDocumentDialogs();
// The colour dialog with the profile's 16 custom colours ("CustomColor"/"clr0".."clr15", white by
// default), written back after OK; false on Cancel or without dialogs.
bool RunColorDialogWithCustomColors(uint32_t& color);
// Called with the name of a dialog that reached the interface's default (nobody serves it);
// empty: only the message on stderr. Gives the previous handler.
std::function<void(const std::string&)> SetUnservedDialogHandler(std::function<void(const std::string&)> handler);
// Installs the dialogs (null removes them); gives the previous ones.
IDocumentDialogs* SetDocumentDialogs(IDocumentDialogs* dialogs);

// What the waveform and listing frames keep about the two captures of a data contrast.
struct CContrastFileInfo {
    static constexpr size_t kNameSize = 50;
    CContrastFileInfo();

    int32_t m_nState = 0;
    int32_t m_nMode = 3;
    uint8_t m_bFlag = 0;
    std::array<int32_t, 6> m_first{};
    std::array<int32_t, 4> m_second{};
    uint16_t m_wWord = 0;
    std::array<int32_t, 2> m_third{};
    char m_szBasicName[kNameSize] = {};
    char m_szContrastName[kNameSize] = {};
};

} // namespace velmora
