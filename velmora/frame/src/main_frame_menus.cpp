// The main frame's menu bar: the document menu and the no-document menu built
// from their resources, the one that fits shown, the shortcut texts of the
// keyboard map, the language items and the help commands.
#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "frame_dialogs.h"
#include "frame_menus.h"
#include "help_open.h"
#include "main_frame.h"
#include "main_toolbars.h"
#include "platform/help_viewer.h"
#include "platform/string_table.h"
#include "toolbar_edits.h"

namespace velmora {

namespace {

constexpr unsigned kIdViewToolbar = 59392;
constexpr unsigned kIdViewStatusBar = 59393;
constexpr unsigned kIdAppExit = 57665;

// The interface language as the menus count it: 1, 2, else English (3).
int MenuLanguage(int configured)
{
    const int language = configured != 0 ? configured : plat::StringTable::Instance().GetLanguage();
    return language == 1 || language == 2 ? language : 3;
}

// A menu text in the interface language: the whole text, else the part before the tab.
QString TranslateMenuText(const std::string& text)
{
    std::string out = plat::TranslateText(text);
    if (out == text) {
        const size_t tab = text.find('\t');
        if (tab != std::string::npos)
            out = plat::TranslateText(text.substr(0, tab)) + text.substr(tab);
    }
    return QString::fromStdString(out);
}

// The separator just before the item of a command in a menu, null when there is none.
QAction* SeparatorBefore(QMenu* menu, unsigned id)
{
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = 1; i < items.size(); ++i)
        if (!items[i]->isSeparator() && !items[i]->menu() && items[i]->data().toUInt() == id &&
            items[i - 1]->isSeparator())
            return items[i - 1];
    return nullptr;
}

}  // namespace

void CMainFrame::BuildMenus()
{
    CreateMenuBar();
    m_toolbars = std::make_unique<CMainToolbars>(*this, *m_setup.profile,
                                                 [this](QWidget* owner, const QString& text, unsigned id) {
                                                     return AddCommandAction(owner, text, id);
                                                 });
    m_toolbars->Create();
    WireBoxes();
    CreateDropMenus();
}

void CMainFrame::CreateMenuBar()
{
    MenuBuildInputs in;
    in.options = LoadedModelOptions();
    in.singleLanguage = m_setup.menus.singleLanguage;
    in.configuredLanguage = m_setup.menus.configuredLanguage;
    in.language = MenuLanguage(m_setup.menus.language);
    in.languages = m_setup.menus.languages;
    m_documentMenu = BuildIconMenu(in);
    m_defaultMenu = BuildDefaultMenu();

    auto build = [this](const CIconMenu& model, bool document, std::vector<QPointer<QAction>>& tops) {
        for (const MenuNode& popup : model.Popups()) {
            QMenu* menu = menuBar()->addMenu(TranslateMenuText(popup.text));
            menu->setObjectName(QString::fromStdString(std::string(document ? "Document" : "Default") + popup.text));
            connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandStates(); });
            tops.push_back(menu->menuAction());
            FillQMenu(*menu, popup.items, [this, document](QMenu* owner, const MenuNode& item) -> QAction* {
                if (item.id == kIdRecentFile)
                    return nullptr;  // the recent files stand in its place
                QAction* a = AddCommandAction(owner, TranslateMenuText(item.text), item.id);
                if (document)
                    m_documentItems.emplace_back(item.id, a);
                if (item.checked) {
                    // A mark that no update rule sets stays as the menu has it when chosen.
                    const unsigned id = item.id;
                    connect(a, &QAction::triggered, this, [this, a, id, document] {
                        const MenuNode* n = (document ? m_documentMenu : m_defaultMenu).Find(id);
                        if (n && !m_router.Update(id).WasCheckSet())
                            a->setChecked(n->checked);
                    });
                }
                return a;
            });
            if (popup.text == "&File") {
                (document ? m_fileMenu : m_defaultFileMenu) = menu;
                (document ? m_recentAnchor : m_defaultRecentAnchor) = SeparatorBefore(menu, kIdAppExit);
            }
            if (document && popup.text == "&Window") {
                m_windowMenu = menu;
                connect(menu, &QMenu::aboutToShow, this, [this] { RebuildWindowList(); });
            }
        }
    };
    build(m_documentMenu, true, m_documentMenuActions);
    build(m_defaultMenu, false, m_defaultMenuActions);
    for (QMenu* sub : menuBar()->findChildren<QMenu*>())
        if (sub->title() == TranslateMenuText("Language"))
            m_languageMenu = sub;
    if (m_languageMenu)
        m_languageMenu->setObjectName("LanguageMenu");
    ShowMenusOfState();
}

void CMainFrame::RegisterMenuCommands()
{
    m_frameTarget.OnCommand(kIdAnalyzerHelp, [this] { OnAnalyzerHelp(); });
    m_frameTarget.OnCommand(kIdHelpKey, [this] { OnAnalyzerHelp(); });
    m_frameTarget.OnCommand(kIdKeyboardMap, [this] { OnKeyboardMap(); });
    // The debug views of the active document.
    m_frameTarget.OnCommand(kIdDebugParameters, [this] {
        if (CFrameDocument* doc = GetActiveDocument())
            RunParameterDumpDialog(doc->GetDoc());
    });
    m_frameTarget.OnCommand(kIdDebugRamData, [this] {
        if (CFrameDocument* doc = GetActiveDocument())
            RunMemoryDataDialog(doc->GetDoc());
    });
    // The no-document menu's View items show and hide the standard toolbar and the status bar.
    m_frameTarget.OnCommand(kIdViewToolbar, [this] {
        if (QWidget* bar = m_toolbars ? m_toolbars->Toolbar(kTbStandard) : nullptr)
            bar->setVisible(bar->isHidden());
    }, [this](plat::CCmdUI& ui) {
        QWidget* bar = m_toolbars ? m_toolbars->Toolbar(kTbStandard) : nullptr;
        ui.Enable(bar != nullptr);
        ui.SetCheck(bar && !bar->isHidden());
    });
    m_frameTarget.OnCommand(kIdViewStatusBar, [this] { statusBar()->setVisible(statusBar()->isHidden()); },
                            [this](plat::CCmdUI& ui) {
                                ui.Enable();
                                ui.SetCheck(!statusBar()->isHidden());
                            });
}

bool CMainFrame::IsDocumentMenuShown() const
{
    return m_mdi && !m_mdi->subWindowList().isEmpty();
}

void CMainFrame::ShowMenusOfState()
{
    const bool document = IsDocumentMenuShown();
    // While the frame goes, its menus may be gone before the last activation notice.
    for (const QPointer<QAction>& a : m_documentMenuActions)
        if (a && a->isVisible() != document)
            a->setVisible(document);
    for (const QPointer<QAction>& a : m_defaultMenuActions)
        if (a && a->isVisible() == document)
            a->setVisible(!document);
}

void CMainFrame::RebuildMenuTexts()
{
    velmora::BuildMenus(m_documentMenu, [this](unsigned id) { return GetShortcutText(id); });
    for (const auto& [id, action] : m_documentItems) {
        const MenuNode* n = m_documentMenu.Find(id);
        if (!n)
            continue;
        action->setText(TranslateMenuText(n->text));
        action->setIcon(LoadMenuIcon(n->icon));
    }
}

std::string CMainFrame::HelpFolder() const
{
    return m_setup.helpFolder.empty() ? ProgramHelpFolder() : m_setup.helpFolder;
}

bool CMainFrame::OnAnalyzerHelp()
{
    return plat::OpenHelpPage(HelpFolder(), kHelpFileName);
}

bool CMainFrame::OnKeyboardMap()
{
    return plat::OpenHelpPage(HelpFolder(), kKeyboardHelpFileName);
}

}  // namespace velmora
