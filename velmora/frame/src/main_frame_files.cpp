// The main frame's file commands: File Open, Save, Save As and the recent-file list.
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMdiArea>
#include <unistd.h>

#include "file_dialogs.h"
#include "main_frame.h"
#include "platform/profile.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

constexpr const char* kRecentFilePlaceholder = "Recent File";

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
    const std::string& path = d.GetPathName();
    doc->SetTitle(FileNameOf(path));
    if (CWaveSplitFrame* window = FindDocumentWindow(doc))
        window->setWindowTitle(QString::fromStdString(doc->GetTitle()));
    AddRecentFile(path);
    return true;
}

bool CMainFrame::OpenRecentFile(int i)
{
    const std::vector<std::string>& entries = m_recent.Entries();
    if (i < 0 || i >= static_cast<int>(entries.size()))
        return false;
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
    const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    m_recent.Add(absolute.toStdString());
    m_recent.Save(*m_setup.profile);
    RebuildRecentMenu();
}

void CMainFrame::RebuildRecentMenu()
{
    if (!m_fileMenu || !m_recentAnchor)
        return;
    for (QAction* a : m_recentActions) {
        m_fileMenu->removeAction(a);
        delete a;
    }
    m_recentActions.clear();
    const std::vector<std::string>& entries = m_recent.Entries();
    if (entries.empty()) {
        auto* placeholder = new QAction(kRecentFilePlaceholder, m_fileMenu);
        placeholder->setEnabled(false);
        m_fileMenu->insertAction(m_recentAnchor, placeholder);
        m_recentActions.push_back(placeholder);
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const unsigned id = ID_FILE_MRU_FIRST + static_cast<unsigned>(i);
        auto* action = new QAction(QString("&%1 %2").arg(i + 1).arg(QString::fromStdString(entries[i])), m_fileMenu);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
        m_fileMenu->insertAction(m_recentAnchor, action);
        m_recentActions.push_back(action);
    }
}

} // namespace velmora
