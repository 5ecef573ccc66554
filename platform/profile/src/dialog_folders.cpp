/*
 * Chooses the folder a file dialog opens in and stores the one last chosen. Folders are stored
 * without a check and judged only when read back, so one that has since gone or lies in the
 * program's folder gives way to the documents folder. The overloads without a profile fetch the
 * process-wide one and pass it on.
 */
#include "platform/dialog_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/profile.h"

namespace plat {

namespace {

// Works on the text of the path alone: "/a/b/../c/" becomes "/a/c", and symbolic links are not
// resolved.
QString Clean(const std::string& folder)
{
    return QDir::cleanPath(QFileInfo(QString::fromStdString(folder)).absoluteFilePath());
}

bool Usable(const std::string& folder)
{
    return !folder.empty() && QFileInfo(QString::fromStdString(folder)).isDir() && !IsProgramFolder(folder);
}

}  // namespace

std::string DocumentsFolder()
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    QDir().mkpath(docs);
    return QDir::cleanPath(docs).toStdString();
}

bool IsProgramFolder(const std::string& folder)
{
    // Qt knows the program's folder only once the application object exists; until then no folder
    // counts as the program's.
    if (folder.empty() || !QCoreApplication::instance())
        return false;
    const QString program = QDir::cleanPath(QCoreApplication::applicationDirPath());
    const QString f = Clean(folder);
    // The added slash keeps "/opt/app2" from counting as inside "/opt/app".
    return f == program || f.startsWith(program + '/');
}

std::string DialogStartFolder(const CProfile& profile, const std::string& kind)
{
    const std::string kept = profile.GetString(kDialogFoldersSection, kind);
    return Usable(kept) ? kept : DocumentsFolder();
}

std::string DialogStartFolder(const std::string& kind)
{
    // Holding the shared pointer keeps the profile alive if another thread replaces the default
    // meanwhile.
    const std::shared_ptr<CProfile> profile = CProfile::Default();
    return profile ? DialogStartFolder(*profile, kind) : DocumentsFolder();
}

std::string DialogStartPath(const std::string& kind, const std::string& suggested)
{
    if (suggested.empty())
        return suggested;
    const QFileInfo info(QString::fromStdString(suggested));
    const bool bare = QString::fromStdString(suggested).indexOf('/') < 0;
    // A bare name is ruled out first, since its absolute path would be the current directory.
    if (!bare && Usable(info.absolutePath().toStdString()))
        return suggested;
    return (QDir(QString::fromStdString(DialogStartFolder(kind))).filePath(info.fileName())).toStdString();
}

void RememberDialogFolder(CProfile& profile, const std::string& kind, const std::string& chosen, bool isFolder)
{
    if (chosen.empty())
        return;
    const QFileInfo info(QString::fromStdString(chosen));
    // For a file "/data/x/run.bin" this keeps "/data/x"; a chosen folder is kept itself.
    const QString folder = QDir::cleanPath(isFolder ? info.absoluteFilePath() : info.absolutePath());
    profile.WriteString(kDialogFoldersSection, kind, folder.toStdString());
}

void RememberDialogFolder(const std::string& kind, const std::string& chosen, bool isFolder)
{
    if (const std::shared_ptr<CProfile> profile = CProfile::Default())
        RememberDialogFolder(*profile, kind, chosen, isFolder);
}

}  // namespace plat
