/*
 * Lets one instance per user run and passes a later start's request to it. A named lock decides
 * who is first; its holder listens on a local socket in a folder private to the user, and a later
 * start connects there and sends a length-prefixed file name. The listener collects the whole
 * message, then calls the handler that was set. The socket is created only after the lock is taken
 * and torn down before it is released, so two instances do not fight over the same socket file.
 */
#include "single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <filesystem>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "named_lock.h"
#include "platform/message_box.h"

namespace velmora {

namespace {

constexpr int kRetryPauseMs = 50;

// True when the peer of a connected local socket runs as this user.
bool PeerIsSameUser(QLocalSocket* socket)
{
    // The kernel supplies the peer's credentials, so the sender cannot pick the user ID reported
    // here. A missing descriptor, a failed query or a short answer counts as a different user.
    ucred cred{};
    socklen_t len = sizeof(cred);
    const int fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred))
        return false;
    return cred.uid == getuid();
}

QByteArray HandOverMessage(const std::string& fileName)
{
    // The length goes first, low byte first: 300 bytes is 0x12C and is sent as 2C 01 00 00. An
    // empty name still sends four zero bytes, which the receiver takes as a request without a
    // file.
    QByteArray msg;
    const uint32_t n = static_cast<uint32_t>(fileName.size());
    for (int i = 0; i < 4; ++i)
        msg.append(static_cast<char>((n >> (8 * i)) & 0xFF));
    msg.append(fileName.data(), static_cast<qsizetype>(fileName.size()));
    return msg;
}

}  // namespace

std::string AbsoluteFileName(const std::string& fileName)
{
    if (fileName.empty())
        return fileName;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(fileName, ec);
    return ec ? fileName : full.lexically_normal().string();
}

CLogicWinAppEx::CLogicWinAppEx(std::string appName, QObject* parent) : QObject(parent), m_appName(std::move(appName))
{
}

CLogicWinAppEx::~CLogicWinAppEx()
{
    CloseInstanceMutex();
}

std::string CLogicWinAppEx::InstanceSocketFolder()
{
    const std::string runtime = NamedLockFolder();
    if (runtime.empty())
        return std::string();
    const std::string folder = runtime + "/velmora-instance";
    ::mkdir(folder.c_str(), 0700);
    // The result of mkdir is not needed: the folder may exist already, and lstat judges what is
    // there. lstat does not follow a symbolic link, so a link in its place is refused.
    struct stat st{};
    // Only a real folder of this user that nobody else may enter is used.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return std::string();
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return std::string();
    return folder;
}

namespace {

constexpr size_t kMaxSocketFileName = 64;

std::string SocketFileName(const std::string& name)
{
    // Cut to 64 characters, the name makes a file name of at most 69 with ".sock", and without
    // slashes it cannot point out of the folder. Names alike in their first 64 characters share
    // one socket.
    std::string safe = name.substr(0, kMaxSocketFileName);
    for (char& c : safe)
        if (c == '/' || c == '\\')
            c = '_';
    return safe + ".sock";
}

}  // namespace

std::string CLogicWinAppEx::InstanceSocketPath(const std::string& name)
{
    const std::string folder = InstanceSocketFolder();
    if (folder.empty())
        return std::string();
    return folder + "/" + SocketFileName(name);
}

std::string CLogicWinAppEx::InstanceSocketName(const std::string& name, int& folder)
{
    folder = -1;
    const std::string path = InstanceSocketFolder();
    if (path.empty())
        return std::string();
    // The folder's own path may be longer than a socket address takes (a long TMPDIR): the
    // name goes through this process's descriptor of the folder, checked once more as opened.
    const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        if (fd >= 0)
            ::close(fd);
        return std::string();
    }
    // With descriptor 12 and the name "Vexora" this leads to "/proc/self/fd/12/Vexora.sock", 28
    // characters however long the real path is.
    const std::string viaFolder = "/proc/self/fd/" + std::to_string(fd);
    std::string socketName;
    struct stat seen{};
    if (::stat(viaFolder.c_str(), &seen) == 0 && seen.st_ino == st.st_ino && seen.st_dev == st.st_dev)
        socketName = viaFolder + "/" + SocketFileName(name);
    else
        socketName = path + "/" + SocketFileName(name);
    if (socketName.size() >= sizeof(sockaddr_un::sun_path)) {
        ::close(fd);
        return std::string();
    }
    folder = fd;
    return socketName;
}

bool CLogicWinAppEx::EnforceSingleInstance(const std::string& name, const CCommandLineInfo& commandLine)
{
    if (name.empty())
        return true;
    if (CreateInstanceMutex(name)) {
        // Other shell commands go on beside the running instance, without a hand-over.
        if (commandLine.shellCommand == ShellCommand::fileNew || commandLine.shellCommand == ShellCommand::fileOpen) {
            // The running instance works in a folder of its own: the name it gets is absolute.
            // One that cannot be reached leaves the request to this start.
            return !PostToInstances(commandLine.shellCommand == ShellCommand::fileOpen
                                        ? AbsoluteFileName(commandLine.fileName)
                                        : std::string());
        }
    }
    return true;
}

bool CLogicWinAppEx::CreateInstanceMutex(const std::string& name)
{
    m_name = name;
    if (NamedLockFolder().empty()) {
        // A folder another user could hold is never shared: this instance runs on its own.
        plat::MessageBox(NamedLockFolderError(), m_appName, plat::MB_OK | plat::MB_ICONWARNING);
        return false;
    }
    if (!m_mutex) {
        m_mutex = std::make_unique<CNamedLock>(name);
        if (!m_mutex->IsHeld()) {
            const bool other = IsNamedLockPresent(name);
            m_mutex.reset();
            return other;  // a lock that cannot be made at all counts as no other instance
        }
    }
    if (!m_server) {
        const std::string path = InstanceSocketName(name, m_socketFolder);
        if (!path.empty()) {
            m_server = new QLocalServer(this);
            m_server->setSocketOptions(QLocalServer::UserAccessOption);
            QLocalServer::removeServer(QString::fromStdString(path));  // we hold the lock: any socket is stale
            connect(m_server, &QLocalServer::newConnection, this, &CLogicWinAppEx::OnNewConnection);
            // Listening may fail without giving up the lock: this instance still counts as the
            // first, but requests cannot reach it.
            if (!m_server->listen(QString::fromStdString(path))) {
                delete m_server;
                m_server = nullptr;
            }
        }
        if (!m_server && m_socketFolder >= 0) {
            ::close(m_socketFolder);
            m_socketFolder = -1;
        }
    }
    return false;
}

bool CLogicWinAppEx::PostToInstances(const std::string& fileName)
{
    if (fileName.size() > kMaxHandOverBytes)
        return false;
    int folder = -1;
    const std::string path = InstanceSocketName(m_name.empty() ? kInstanceName : m_name, folder);
    if (path.empty())
        return false;
    // Declared before the socket and so destroyed after it: the folder descriptor stays open as
    // long as the socket whose address runs through it.
    struct FolderCloser {
        int fd;
        ~FolderCloser() { ::close(fd); }
    } closer{folder};
    QLocalSocket socket;
    QElapsedTimer timer;
    timer.start();
    // The first instance may still be starting its listener.
    while (true) {
        // A refused try can return early and is repeated after 50 ms. The limit is checked only
        // after a try, so one that starts just before 2000 ms may wait up to 2000 ms more.
        socket.connectToServer(QString::fromStdString(path));
        if (socket.waitForConnected(kHandOverTimeoutMs))
            break;
        if (timer.elapsed() >= kHandOverTimeoutMs)
            return false;
        QThread::msleep(kRetryPauseMs);
    }
    socket.write(HandOverMessage(fileName));
    // waitForBytesWritten also gives false when nothing is left to write, so an empty buffer
    // counts as sent.
    const bool sent = socket.waitForBytesWritten(kHandOverTimeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return sent;
}

void CLogicWinAppEx::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // Data that came before the connect above may raise no new signal, so it is handled here.
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void CLogicWinAppEx::OnReadyRead(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < 4)
        return;
    // Peeking leaves the length in place, so an incomplete message is examined afresh on the next
    // readyRead.
    const QByteArray head = socket->peek(4);
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<uint32_t>(static_cast<uint8_t>(head[i])) << (8 * i);
    if (n > kMaxHandOverBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(n))
        return;
    socket->read(4);
    const QByteArray name = socket->read(n);
    socket->disconnectFromServer();
    OnAnotherInstanceMessage(std::string(name.constData(), static_cast<size_t>(name.size())));
}

bool CLogicWinAppEx::OnAnotherInstanceMessage(const std::string& fileName)
{
    if (m_handler)
        m_handler(fileName);
    return true;
}

void CLogicWinAppEx::CloseInstanceMutex()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_socketFolder >= 0) {
        ::close(m_socketFolder);
        m_socketFolder = -1;
    }
    // Released last: a new holder removes the old socket file and makes its own, which closing
    // this listener afterwards could delete.
    m_mutex.reset();
}

bool CLogicWinAppEx::HoldsInstanceMutex() const
{
    return m_mutex && m_mutex->IsHeld();
}

}  // namespace velmora
