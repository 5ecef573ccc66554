#include "named_lock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <mutex>

namespace velmora {
namespace {

std::mutex g_folderMutex;
std::string g_folder;

QString LockPath(const std::string& name)
{
    // Only the name's own characters go into the file name, never a path.
    QString safe = QString::fromLocal8Bit(name.c_str());
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    safe.replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (safe.startsWith(QLatin1Char('.')))
        safe.prepend(QLatin1Char('_'));
    return QDir(QString::fromStdString(NamedLockFolder())).filePath(QStringLiteral("velmora-") + safe +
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
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir.toStdString();
}

void SetNamedLockFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> g(g_folderMutex);
    g_folder = folder;
}

bool IsNamedLockPresent(const std::string& name)
{
    QLockFile probe(LockPath(name));
    probe.setStaleLockTime(0); // only a dead holder makes a lock stale, never its age
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

CNamedLock::CNamedLock(const std::string& name) : m_file(std::make_unique<QLockFile>(LockPath(name)))
{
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
