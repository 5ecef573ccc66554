// The main frame's file commands: File Open, Save, Save As and the recent-file list.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFileInfo>
#include <QMenu>
#include <QMdiArea>
#include <unistd.h>

#include "file_dialogs.h"
#include "list_split_frame.h"
#include "main_frame.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

// Opens and saves documents and keeps the recent-file list in step with them. Functions in
// m_dialogs can stand in for the file dialogs, and installed handlers can take over opening. After
// a successful save or a loaded capture the document is retitled and its path goes to
// AddRecentFile, which stores the list and rebuilds the menus. Dropped files, the language
// sub-menu and the lookup of a menu item's text are handled here too.
constexpr const char* kRecentFilePlaceholder = "Recent File";

// "/data/a/run1" gives "run1", and a path without a slash is returned whole.
std::string FileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void CMainFrame::RegisterFileCommands()
{
    // Save and Save As: only while no run, and for a document of this format or one allowed to be saved over.
    auto canSave = [this](plat::CCmdUI& ui) {
        CFrameDocument* doc = GetActiveDocument();
        const CVelmoraDoc* d = doc ? &doc->GetDoc() : nullptr;
        ui.Enable(d && !doc->IsRunning() && (!d->IsReadOnlyFile() || d->IsSaveOverride()));
    };
    m_frameTarget.OnCommand(ID_FILE_SAVE, [this] { OnFileSave(); }, canSave);
    m_frameTarget.OnCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); }, canSave);
    // Each list position has its own command id, counted from ID_FILE_MRU_FIRST just as
    // RebuildRecentMenu counts them. A run in any document disables them all, not just one in the
    // active document.
    for (int i = 0; i < kRecentFileEntries; ++i)
        m_frameTarget.OnCommand(ID_FILE_MRU_FIRST + i, [this, i] { OpenRecentFile(i); },
                                [this](plat::CCmdUI& ui) { ui.Enable(!IsAnyDocumentRunning()); });
}

bool CMainFrame::IsAnyDocumentRunning() const
{
    for (const auto& doc : m_docs)
        if (doc->IsRunning())
            return true;
    return false;
}

bool CMainFrame::OnFileOpen()
{
    std::function<std::string()> choose = m_dialogs.chooseOpenFile;
    if (!choose)
        choose = [this] { return RunOpenDialog(this); };
    if (m_fileOpenHandler)
        return m_fileOpenHandler(choose);
    const std::string path = choose();
    // An empty path means that nothing was chosen, and the result is false.
    return !path.empty() && OpenDocumentFile(path) != nullptr;
}

bool CMainFrame::OnFileSave()
{
    return SaveActiveDocument(false);
}

bool CMainFrame::OnFileSaveAs()
{
    return SaveActiveDocument(true);
}

// The run is tested again here, independently of the menu's enabled state. If the document reports
// false, the title and the recent list stay as they were.
bool CMainFrame::SaveActiveDocument(bool saveAs)
{
    CFrameDocument* doc = GetActiveDocument();
    if (!doc || doc->IsRunning())
        return false;
    SaveDialogRunner run = m_dialogs.runSaveDialog;
    if (!run)
        run = [this](CSaveProjectDlgData& data) { return RunSaveDialog(this, data); };
    CVelmoraDoc& d = doc->GetDoc();
    if (!(saveAs ? d.OnFileSaveAs(run) : d.OnFileSave(run)))
        return false;
    RetitleDocument(*doc);
    AddRecentFile(d.GetPathName());
    return true;
}

void CMainFrame::RetitleDocument(CFrameDocument& doc)
{
    doc.SetTitle(FileNameOf(doc.GetDoc().GetPathName()));
    const QString title = QString::fromStdString(doc.GetTitle());
    if (CWaveSplitFrame* window = FindDocumentWindow(&doc))
        window->setWindowTitle(title);
    // The cast is unchecked, so GetListFrame must give null or a CListSplitFrame.
    if (auto* list = static_cast<CListSplitFrame*>(doc.GetDoc().GetListFrame()))
        list->setWindowTitle(title);
}

// The document is marked as processing loaded data before a pending replay starts its run. Without
// a replay it is marked as not running.
void CMainFrame::StartLoadedCapture(CFrameDocument& doc)
{
    doc.SetProcessingLoadedData(true);
    if (doc.TakePendingReplay())
        doc.StartSingleRun();
    else
        doc.GetDoc().m_bRunning = false;
    UpdateCommandStates();
}

// Finds the frame's own entry for the document, and does nothing if the frame does not hold it.
void CMainFrame::OnCaptureFileOpened(CVelmoraDoc* doc)
{
    for (const auto& d : m_docs) {
        if (&d->GetDoc() != doc)
            continue;
        RetitleDocument(*d);
        AddRecentFile(doc->GetPathName());
        StartLoadedCapture(*d);
        return;
    }
}

bool CMainFrame::OpenRecentFile(int i)
{
    const std::vector<std::string>& entries = m_recent.Entries();
    // There can be more command ids than entries, so the position is checked against the list.
    if (i < 0 || i >= static_cast<int>(entries.size()))
        return false;
    // A copy, because the list can change while the file is being opened.
    const std::string path = entries[static_cast<size_t>(i)];
    if (::access(path.c_str(), R_OK) != 0) {
        // A file that is gone is dropped from the list; nothing is opened and nothing is said.
        m_recent.Remove(i);
        m_recent.Save(*m_setup.profile);
        RebuildRecentMenu();
        return false;
    }
    return OpenDocumentFile(path) != nullptr;
}

void CMainFrame::AddRecentFile(const std::string& path)
{
    if (path.empty())
        return;
    // Made absolute, so that the entry still finds its file when the program is later started from
    // another directory.
    const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    m_recent.Add(absolute.toStdString());
    m_recent.Save(*m_setup.profile);
    RebuildRecentMenu();
}

// Builds everything anew: m_recentActions covers the items of both menus, so the old ones are
// removed and deleted before it is filled again. An empty list gives one disabled placeholder per
// menu.
void CMainFrame::RebuildRecentMenu()
{
    for (QAction* a : m_recentActions) {
        if (auto* menu = qobject_cast<QMenu*>(a->parent()))
            menu->removeAction(a);
        delete a;
    }
    m_recentActions.clear();
    // Both File menus (with and without a document) list the recent files before Exit.
    const std::pair<QMenu*, QAction*> places[] = {{m_fileMenu, m_recentAnchor},
                                                  {m_defaultFileMenu, m_defaultRecentAnchor}};
    const std::vector<std::string>& entries = m_recent.Entries();
    for (const auto& [menu, anchor] : places) {
        if (!menu || !anchor)
            continue;
        if (entries.empty()) {
            auto* placeholder = new QAction(QString::fromStdString(plat::TranslateText(kRecentFilePlaceholder)), menu);
            placeholder->setEnabled(false);
            menu->insertAction(anchor, placeholder);
            m_recentActions.push_back(placeholder);
            continue;
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            const unsigned id = ID_FILE_MRU_FIRST + static_cast<unsigned>(i);
            // The first entry reads "&1 " and its path, so its number is the mnemonic. The path is
            // inserted last, so a percent sign followed by a digit in it is not taken for a place
            // marker.
            auto* action = new QAction(QString("&%1 %2").arg(i + 1).arg(QString::fromStdString(entries[i])), menu);
            action->setData(id);
            connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
            menu->insertAction(anchor, action);
            m_recentActions.push_back(action);
        }
    }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Without this acceptance Qt delivers no drop event.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    activateWindow();
    OpenDroppedFiles(event->mimeData()->urls());
}

// Returns how many local files were passed on, whether or not they could be opened. Other URLs are
// skipped and not counted.
int CMainFrame::OpenDroppedFiles(const QList<QUrl>& urls)
{
    // Each file opens as File Open opens it; the document reports a file it cannot load.
    int files = 0;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        ++files;
        const std::string path = url.toLocalFile().toStdString();
        if (m_dropHandler)
            m_dropHandler(path);
        else
            OpenDocumentFile(path);
    }
    return files;
}

void CMainFrame::SetLanguageMenu(const std::vector<FrameMenuItem>& items)
{
    if (!m_languageMenu)
        return;
    // The sub-menu of the File menu keeps its place; its items are replaced.
    for (QAction* a : m_languageMenu->actions()) {
        // Both lists hold plain pointers to the action, so its entries must go before it is
        // deleted.
        std::erase_if(m_actions, [a](const auto& entry) { return entry.first == a; });
        std::erase_if(m_documentItems, [a](const auto& entry) { return entry.second == a; });
        m_languageMenu->removeAction(a);
        delete a;
    }
    for (const FrameMenuItem& item : items) {
        QAction* a = AddCommandAction(m_languageMenu, QString::fromStdString(item.text), item.id);
        a->setCheckable(true);
        a->setChecked(item.checked);
        // The mark shows the language in use; choosing another restarts the program, so a
        // click never moves it.
        const bool checked = item.checked;
        connect(a, &QAction::triggered, a, [a, checked] { a->setChecked(checked); });
    }
}

// Takes the first action with this id that belongs to a menu, passing over toolbar actions, and
// gives an empty string if there is none.
std::string CMainFrame::MenuItemText(unsigned id) const
{
    for (const auto& [action, command] : m_actions) {
        if (command != id || !qobject_cast<QMenu*>(action->parent()))
            continue;
        // "&&" stands for one "&"; a single "&" marks the mnemonic.
        const QString text = action->text();
        QString plain;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Skips the "&" and copies what follows: "&Save && Exit" becomes "Save & Exit". An "&"
            // at the very end is kept.
            if (text[i] == '&' && i + 1 < text.size())
                ++i;
            plain += text[i];
        }
        return plain.toStdString();
    }
    return std::string();
}

} // namespace velmora
