// The dialogs a capture document runs, installed by the program (the document
// itself holds no window code), and the shortcut table its bars use.
#pragma once
#include <array>
#include <cstdint>
#include <string>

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

class IDocumentDialogs {
public:
    virtual ~IDocumentDialogs() = default;
    // The Add Bar dialog; false on Cancel.
    virtual bool RunAddBarDialog(CVelmoraDoc& doc, CAddBarData& data) = 0;
    // Removes a bar's shortcut command from the application's shortcut table.
    virtual void DeleteBarShortcut(uint32_t commandId) {}
    // Sampling Setup (kind 1) or Channels Setup (any other kind); false on Cancel.
    // The dialog applies what it changed to the document before it returns.
    virtual bool RunSetupDialog(CVelmoraDoc& doc, int kind) { return false; }
    // The colour dialog with its 16 custom colours (both in and out); false on Cancel.
    virtual bool RunColorDialog(uint32_t& color, std::array<uint32_t, 16>& customColors) { return false; }
};

// The installed dialogs, or null.
IDocumentDialogs* GetDocumentDialogs();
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
