// The Customize sheet: Common Setup, Toolbars, Shortcut Key and Auto Save
// pages over a copy of the application's shortcut table; OK checks the Auto
// Save fields, and the document's Customize command takes the values over.
#pragma once
#include "platform/property_sheet.h"

#include <functional>
#include <memory>
#include <string>

#include "accel_map_page.h"
#include "accelerator_manager.h"
#include "auto_save_page.h"
#include "customize_page.h"
#include "doc_dialogs.h"

namespace plat {
class CProfile;
}

namespace velmora {

class CToolbarManager;
class CVelmoraDoc;

// The help topic of the sheet for an interface language (3 has a page of its own).
std::string CustomizeHelpTopic(int language);

// The "Toolbars" page of the sheet: the toolbar check list as a page.
class CToolbarsPage : public plat::CPropertyPage {
public:
    explicit CToolbarsPage(QWidget* parent = nullptr);
    CToolbarManager* Manager() const { return m_manager; }

protected:
    void OnInitDialog() override;

private:
    CToolbarManager* m_manager;
};

class CCustomizePropertySheet : public plat::CPropertySheet {
public:
    // Copies the shortcut table (source may be null: the Shortcut Key page closes the sheet).
    CCustomizePropertySheet(const QString& caption, const CAcceleratorManager* source, int language,
                            QWidget* parent = nullptr, int firstPage = 0);
    ~CCustomizePropertySheet() override;
    bool SetDocument(CVelmoraDoc* doc);

    // The Auto Save checks; the sheet closes with OK only when they pass.
    void OnOK() override;
    void OnHelp() override;
    // After OK: the Common Setup keys (when that page was shown).
    void WriteCommonSettings(plat::CProfile& profile) const;
    // After OK: "Toolbar"/"t0".."t13" (when the Toolbars page was shown).
    void WriteToolbarSettings(plat::CProfile& profile) const;

    CCustomize m_common;
    CToolbarsPage m_toolbars;
    CAccelMapPage m_accelPage;
    CAcceleratorManager m_manager;  // the working copy
    CAoutSave m_autoSave;

private:
    bool CheckAutoSavePage();

    CVelmoraDoc* m_doc = nullptr;
    int m_language = 0;
};

// The document's Customize sheet as the program runs it: the application's shortcut table and
// language, and the frame's menus to rebuild after OK.
struct CCustomizeServices {
    CAcceleratorManager* accelerators = nullptr;
    std::function<int()> language;
    std::function<void()> rebuildMenus;
};

// Runs the Customize sheet for the document's command and hands its results on. Install it
// before the main frame is made: the frame puts its own dialogs in front, and they pass the
// Customize calls on to this one.
class CCustomizeDialogs : public IDocumentDialogs {
public:
    explicit CCustomizeDialogs(CCustomizeServices services) : m_services(std::move(services)) {}
    bool RunCustomizeSheet(CVelmoraDoc& doc, const std::string& caption, CCustomizeValues& values) override;
    void ApplyCustomizeShortcuts() override;
    void WriteCommonSettings() override;
    void WriteToolbarSettings() override;
    void ApplyAutoSavePage(CVelmoraDoc& doc) override;
    // The Color Setting sheet, in the application's language.
    bool RunColorSheet(CVelmoraDoc& doc, const std::string& caption) override;
    // The Add Bar dialog is run by the dialogs in front of these.
    bool RunAddBarDialog(CVelmoraDoc& doc, CAddBarData& data) override { return false; }
    // The analysis windows' Bus Width Filter dialog.
    bool RunBusWidthFilterDialog(CVelmoraDoc& doc, int32_t& width, bool& filterOn, int indexMode) override;
    // The sheet of the last run (null before the first).
    CCustomizePropertySheet* Sheet() const { return m_sheet.get(); }

private:
    CCustomizeServices m_services;
    std::unique_ptr<CCustomizePropertySheet> m_sheet;
};

}  // namespace velmora
