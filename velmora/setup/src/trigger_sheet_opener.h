// The Trigger Property sheet as the document runs it, behind the document's
// dialogs hook.
#pragma once
#include "doc_dialogs.h"

#include <string>

namespace velmora {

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
    bool RunBusWidthFilterDialog(CVelmoraDoc& doc, int mode, int& width, bool& on) override
    {
        return m_next && m_next->RunBusWidthFilterDialog(doc, mode, width, on);
    }
    bool RunCustomizeSheet(CVelmoraDoc& doc, const std::string& caption, CCustomizeValues& values) override
    {
        return m_next && m_next->RunCustomizeSheet(doc, caption, values);
    }
    void ApplyCustomizeShortcuts() override { if (m_next) m_next->ApplyCustomizeShortcuts(); }
    void WriteCommonSettings() override { if (m_next) m_next->WriteCommonSettings(); }
    void WriteToolbarSettings() override { if (m_next) m_next->WriteToolbarSettings(); }
    void ApplyAutoSavePage(CVelmoraDoc& doc) override { if (m_next) m_next->ApplyAutoSavePage(doc); }

private:
    IDocumentDialogs* m_next = nullptr;
};

// Runs the Trigger Property sheet on the document from a page; the pages shown and their values
// go to values; false on Cancel.
bool RunTriggerSheet(CVelmoraDoc& doc, const std::string& caption, int startPage, CTriggerSheetValues& values);

}  // namespace velmora
