/*
 * Joins four settings pages in one modal sheet and hands over the results in separate steps.
 * RunCustomizeSheet builds and runs the sheet and, after OK, copies the common page's choices into
 * the caller's values. The sheet stays in m_sheet afterwards, because the apply and write methods
 * take their data from its pages; they do nothing while no sheet exists. Shortcuts are held in the
 * sheet's own copy of the accelerator manager and reach the application's one through
 * ApplyCustomizeShortcuts.
 */
#include "customize_sheet.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include "color_sheet.h"
#include "bus_width_filter_dlg.h"
#include "customize_strings.h"
#include "help_open.h"
#include "modal_run.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "toolbar_manager.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

constexpr const char* kHelpFile = "Velmora.chm";
constexpr int kLanguageWithToolsPage = 3;

// The sheet's buttons per interface language (1 Simplified, 2 Traditional Chinese).
struct ButtonTexts {
    const char* ok;
    const char* cancel;
    const char* help;
};
// Any language other than 1 and 2, including the 0 used when no language service is set, gets the
// English texts. The strings are literals, so the returned pointers stay valid.
ButtonTexts ButtonTextsOf(int language)
{
    switch (language) {
    case 1: return {"确定", "取消", "帮助"};
    case 2: return {"確定", "取消", "說明"};
    default: return {"OK", "Cancel", "Help"};
    }
}

}  // namespace

std::string CustomizeHelpTopic(int language)
{
    return language == kLanguageWithToolsPage ? "::/User Interface/Menu/Menu/Tools.htm"
                                              : "::/Reference/Dialog/CustomizeD.htm";
}

// ---- CToolbarsPage ----

CToolbarsPage::CToolbarsPage(QWidget* parent)
    : plat::CPropertyPage(QString::fromStdString(plat::TranslateText("Toolbars")), parent),
      m_manager(new CToolbarManager(this))
{
    setObjectName(QString::number(CToolbarManager::kIdd));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_manager);
}

// Passes the page's initialisation on to the embedded manager, which is a widget inside the page.
// The test keeps a second call from initialising it again.
void CToolbarsPage::OnInitDialog()
{
    if (!m_manager->IsInitialised())
        m_manager->OnInitDialog();
}

// ---- CCustomizePropertySheet ----

CCustomizePropertySheet::CCustomizePropertySheet(const QString& caption, const CAcceleratorManager* source,
                                                 int language, QWidget* parent, int firstPage)
    : plat::CPropertySheet(caption, parent, 0), m_language(language)
{
    RegisterCustomizeStrings();
    // The sheet works on a copy, so the application's shortcuts do not change while it is open,
    // and Cancel needs no undo. Without a source the shortcut page is given no manager here.
    if (source) {
        m_manager = *source;
        m_accelPage.SetManager(&m_manager);
    }
    AddPage(&m_common);
    AddPage(&m_toolbars);
    AddPage(&m_accelPage);
    AddPage(&m_autoSave);
    SetActivePage(firstPage);
    // No apply button; each page's help flag gives the Help button.
    Button(plat::kSheetApplyId)->hide();
    const ButtonTexts texts = ButtonTextsOf(language);
    SetButtonTexts(QString::fromUtf8(texts.ok), QString::fromUtf8(texts.cancel), QString::fromUtf8(texts.help),
                   QString());
}

CCustomizePropertySheet::~CCustomizePropertySheet()
{
    // the pages are members: take them out of the tabs before they go
    for (plat::CPropertyPage* page : {static_cast<plat::CPropertyPage*>(&m_common),
                                      static_cast<plat::CPropertyPage*>(&m_toolbars),
                                      static_cast<plat::CPropertyPage*>(&m_accelPage),
                                      static_cast<plat::CPropertyPage*>(&m_autoSave)})
        page->setParent(nullptr);
}

bool CCustomizePropertySheet::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    return true;
}

// Decides whether the sheet may close with OK, stopping at the first problem with one message. The
// interval's number is tested before its range, so a negative number is reported as missing input.
bool CCustomizePropertySheet::CheckAutoSavePage()
{
    // A page the user did not open has no edited values to check, so it must not block OK.
    if (!m_autoSave.IsInitialised() || !m_autoSave.IsActivated())
        return true;
    const CAutoSaveSetting& v = m_autoSave.Values();
    if (v.prefix.empty() || m_autoSave.FolderText().empty() || v.intervalNumber < 0) {
        plat::MessageBox(CustomizeText(kIdsInputEmpty), plat::kMessageBoxCaption, plat::MB_OK);
        return false;
    }
    if (!IsIntervalInRange(v.intervalNumber, v.intervalUnit)) {
        plat::MessageBox(IntervalRangeMessage(v.intervalUnit), plat::kMessageBoxCaption,
                         plat::MB_OK | plat::MB_ICONWARNING);
        return false;
    }
    // The folder must list at least one entry ("." of any existing folder).
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a missing folder, a plain file
    // and a failed lookup all end in the same message.
    if (!std::filesystem::is_directory(m_autoSave.FolderText(), ec)) {
        plat::MessageBox(CustomizeText(kIdsSelectPath), plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
        return false;
    }
    return true;
}

// Returning before the base handler leaves the sheet open, so the user can correct the auto-save
// page.
void CCustomizePropertySheet::OnOK()
{
    if (!CheckAutoSavePage())
        return;
    plat::CPropertySheet::OnOK();
}

void CCustomizePropertySheet::OnHelp() { OpenHelpTopic(kHelpFile, CustomizeHelpTopic(m_language)); }

void CCustomizePropertySheet::WriteCommonSettings(plat::CProfile& profile) const { m_common.WriteSettings(profile); }

void CCustomizePropertySheet::WriteToolbarSettings(plat::CProfile& profile) const
{
    SaveToolbarChecks(m_toolbars.Manager(), profile);
}

// ---- CCustomizeDialogs ----

bool CCustomizeDialogs::RunBusWidthFilterDialog(CVelmoraDoc& doc, int32_t& width, bool& filterOn, int indexMode)
{
    // The namespace is needed: inside the class the plain name finds this method, which hides the
    // free function. The argument order differs too, with indexMode coming second there.
    return velmora::RunBusWidthFilterDialog(doc, indexMode, width, filterOn);
}

// Returns false and leaves values untouched unless the sheet ends with OK. The sheet is kept after
// Cancel as well, so callers should go on to the apply and write methods only after true.
bool CCustomizeDialogs::RunCustomizeSheet(CVelmoraDoc& doc, const std::string& caption, CCustomizeValues& values)
{
    const int language = m_services.language ? m_services.language() : 0;
    // Destroys the previous sheet first; assigning the new one alone would build it while the old
    // one still existed.
    m_sheet.reset();
    m_sheet = std::make_unique<CCustomizePropertySheet>(QString::fromStdString(caption), m_services.accelerators,
                                                        language, nullptr, 0);
    m_sheet->SetDocument(&doc);
    m_sheet->m_common.SetDocument(&doc);
    m_sheet->m_autoSave.SetDocument(&doc);
    if (RunModal(*m_sheet) != plat::IDOK)
        return false;
    const CCustomize& page = m_sheet->m_common;
    values.grid = page.m_nGrid != 0;
    values.autoClose = page.m_nAutoClose != 0;
    values.useFontSize = page.m_bUseFontSize;
    values.tbarMiddle = page.m_nTBarMiddle != 0;
    values.scroll = page.m_nWheel != 0;
    // Both sizes are -1 when the user left them alone, so they must be tested before use.
    values.itemHeight = page.GetItemHeight();
    values.fontSize = page.GetFontSize();
    return true;
}

bool CCustomizeDialogs::RunColorSheet(CVelmoraDoc& doc, const std::string& caption)
{
    return RunColorSettingSheet(doc, caption, m_services.language ? m_services.language() : 0);
}

// Copies the sheet's accelerators over the application's own, then refreshes the window table from
// them. The menus are rebuilt last, when the new keys are already in place.
void CCustomizeDialogs::ApplyCustomizeShortcuts()
{
    if (!m_sheet || !m_services.accelerators)
        return;
    CAcceleratorManager& app = *m_services.accelerators;
    app = m_sheet->m_manager;
    app.UpdateWndTable();
    // Kept at once, so that a program that does not end normally keeps the new keys too.
    app.Write();
    if (m_services.rebuildMenus)
        m_services.rebuildMenus();
}

void CCustomizeDialogs::WriteCommonSettings()
{
    if (m_sheet)
        m_sheet->WriteCommonSettings(*plat::CProfile::Default());
}

void CCustomizeDialogs::WriteToolbarSettings()
{
    if (m_sheet)
        m_sheet->WriteToolbarSettings(*plat::CProfile::Default());
}

void CCustomizeDialogs::ApplyAutoSavePage(CVelmoraDoc& /*doc: the sheet's page holds it*/)
{
    if (m_sheet)
        m_sheet->m_autoSave.Apply();
}

}  // namespace velmora
