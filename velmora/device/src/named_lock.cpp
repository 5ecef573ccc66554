#include "named_lock.h"

#include "platform/user_folder.h"

#include <QDir>
#include <QLockFile>

#include <mutex>

namespace velmora {
namespace {

std::mutex g_folderMutex;
std::string g_folder;

// The per-user folder made when the runtime folder is not the user's own.
constexpr char kRuntimeFolderName[] = "velmora-runtime";

// Empty when there is no folder of this user's own to keep the lock in.
QString LockPath(const std::string& name)
{
    const std::string folder = NamedLockFolder();
    if (folder.empty())
        return QString();
    // Only the name's own characters go into the file name, never a path.
    QString safe = QString::fromLocal8Bit(name.c_str());
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    safe.replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (safe.startsWith(QLatin1Char('.')))
        safe.prepend(QLatin1Char('_'));
    return QDir(QString::fromStdString(folder)).filePath(QStringLiteral("velmora-") + safe +
                                                                    QStringLiteral(".lock"));
}

} // namespace

std::string NamedLockFolder()
{
    {
        std::lock_guard<std::mutex> g(g_folderMutex);
        if (!g_folder.empty())
            return g_folder;
    }
    std::string error;
    return plat::UserRuntimeFolder(kRuntimeFolderName, error);
}

std::string NamedLockFolderError()
{
    {
        std::lock_guard<std::mutex> g(g_folderMutex);
        if (!g_folder.empty())
            return std::string();
    }
    std::string error;
    plat::UserRuntimeFolder(kRuntimeFolderName, error);
    return error;
}

void SetNamedLockFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> g(g_folderMutex);
    g_folder = folder;
}

bool IsNamedLockPresent(const std::string& name)
{
    const QString path = LockPath(name);
    if (path.isEmpty())
        return false;
    QLockFile probe(path);
    probe.setStaleLockTime(0); // only a dead holder makes a lock stale, never its age
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

CNamedLock::CNamedLock(const std::string& name)
{
    const QString path = LockPath(name);
    if (path.isEmpty())
        return;  // no folder of the user's own: no lock, rather than one others could hold
    m_file = std::make_unique<QLockFile>(path);
    QDir().mkpath(QString::fromStdString(NamedLockFolder()));
    m_file->setStaleLockTime(0); // held for the whole life of the process
    m_held = m_file->tryLock(0);
}

CNamedLock::~CNamedLock()
{
    if (m_held)
        m_file->unlock();
}

} // namespace velmora
