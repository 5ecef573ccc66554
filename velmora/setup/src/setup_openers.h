// The set-up dialogs as the document and the windows open them.
#pragma once
#include "doc_dialogs.h"
#include "setup_dialogs.h"

namespace velmora {

class CVelmoraDoc;

// Commands that open the set-up dialogs.
enum SetupCommandId : unsigned {
    kIdSamplingSetup = 32798,        // "Sampling Setup ..."
    kIdSignalFilterSetup = 32934,    // "Signal Filter Setup..."
    kIdChannelTriggerSetup = 32857,  // "Channel Trigger Setup ..." of the T&rigger menu
    kIdChannelsSetup = 32773,        // "Channels Setup ..." of the B&us/Signal menu
};

// Runs Sampling Setup and Signal Filter Setup for the document's set-up commands.
class CSetupDialogHost : public ISetupDialogHost {
public:
    bool RunSamplingSetup(CVelmoraDoc& doc) override;
    bool RunSignalFilter(CVelmoraDoc& doc) override;
    bool RunChannelsSetup(CVelmoraDoc& doc) override;
};

// The document's dialogs that live here (the Trigger Property sheet); every other dialog goes to
// the dialogs installed before these.
class CSetupDocumentDialogs : public IDocumentDialogs {
public:
    void SetNext(IDocumentDialogs* next) { m_next = next == this ? nullptr : next; }
    bool RunTriggerPropertySheet(CVelmoraDoc& doc, const std::string& caption, int startPage,
                                 CTriggerSheetValues& values) override;

    bool RunAddBarDialog(CVelmoraDoc& doc, CAddBarData& data) override { return m_next && m_next->RunAddBarDialog(doc, data); }
    void DeleteBarShortcut(uint32_t commandId) override { if (m_next) m_next->DeleteBarShortcut(commandId); }
    bool RunSetupDialog(CVelmoraDoc& doc, int kind) override { return m_next && m_next->RunSetupDialog(doc, kind); }
    bool RunColorDialog(uint32_t& color, std::array<uint32_t, 16>& custom) override
    {
        return m_next && m_next->RunColorDialog(color, custom);
    }
    bool RunSignalFilterDialog(CVelmoraDoc& doc) override { return m_next && m_next->RunSignalFilterDialog(doc); }
    bool RunDeleteBarDialog(CVelmoraDoc& doc) override { return m_next && m_next->RunDeleteBarDialog(doc); }
    bool RunColorSheet(CVelmoraDoc& doc, const std::string& caption) override
    {
        return m_next && m_next->RunColorSheet(doc, caption);
    }
    bool RunNoiseFilterDialog(CVelmoraDoc& doc, bool& changed) override
    {
        return m_next && m_next->RunNoiseFilterDialog(doc, changed);
    }
    bool RunCustomizeSheet(CVelmoraDoc& doc, const std::string& caption, CCustomizeValues& values) override
    {
        return m_next && m_next->RunCustomizeSheet(doc, caption, values);
    }
    void ApplyCustomizeShortcuts() override { if (m_next) m_next->ApplyCustomizeShortcuts(); }
    void WriteCommonSettings() override { if (m_next) m_next->WriteCommonSettings(); }
    void WriteToolbarSettings() override { if (m_next) m_next->WriteToolbarSettings(); }

private:
    IDocumentDialogs* m_next = nullptr;
};

// Runs the Trigger Property sheet on the document from a page; the pages shown and their values
// go to values; false on Cancel.
bool RunTriggerSheet(CVelmoraDoc& doc, const std::string& caption, int startPage, CTriggerSheetValues& values);

// Channel Trigger Setup from a window's command; after OK the trigger panes are redrawn.
bool OpenChannelTriggerSetup(CVelmoraDoc& doc);

// The program's set-up dialogs, installed for every document (idempotent).
void InstallSetupDialogs();

}  // namespace velmora
