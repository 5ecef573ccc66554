// One running instance per user: a lock file marks the running instance, and
// a second start hands its file name over a local socket that only the same
// user can reach.
#pragma once
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "command_line.h"

class QLocalServer;
class QLocalSocket;

namespace velmora {

class CNamedLock;

// The name of the instance lock and of the hand-over socket.
inline constexpr const char* kInstanceName = "Vexora";
// How long a second instance tries to reach the first one.
inline constexpr int kHandOverTimeoutMs = 2000;
// Longest file name a hand-over carries (bytes).
inline constexpr uint32_t kMaxHandOverBytes = 4096;

// A file name made absolute against this process's working folder (empty stays empty).
std::string AbsoluteFileName(const std::string& fileName);

class CLogicWinAppEx : public QObject {
public:
    // A request of another instance: the file to open, empty to come to the front.
    using RequestHandler = std::function<void(const std::string& fileName)>;

    explicit CLogicWinAppEx(std::string appName, QObject* parent = nullptr);
    ~CLogicWinAppEx() override;

    // True when this instance may go on; a second instance asked to open or start
    // hands the request to the first and gets false. A hand-over that does not reach the first
    // instance lets this one go on with its own request.
    bool EnforceSingleInstance(const std::string& name, const CCommandLineInfo& commandLine);
    // Takes the instance lock and starts listening; true when another instance holds it.
    bool CreateInstanceMutex(const std::string& name);
    // Sends a request (file name or empty) to the running instance; false when it is not reached.
    bool PostToInstances(const std::string& fileName);
    // Acts on a request of another instance.
    virtual bool OnAnotherInstanceMessage(const std::string& fileName);
    // Sets what a request of another instance does.
    void SetRequestHandler(RequestHandler handler) { m_handler = std::move(handler); }
    // Releases the lock and stops listening (before a restart).
    void CloseInstanceMutex();
    // True while this object holds the instance lock.
    bool HoldsInstanceMutex() const;
    const std::string& GetAppName() const { return m_appName; }

    // The user-only folder of the hand-over sockets (mode 0700), created when missing;
    // empty when it cannot be made safe.
    static std::string InstanceSocketFolder();
    // The socket path of an instance name (empty when there is no safe folder).
    static std::string InstanceSocketPath(const std::string& name);
    // The socket of an instance name as a name that always fits a local socket's address: the
    // socket in the user's folder reached through folder, a descriptor of that folder opened
    // here (to be closed by the caller once the name is no longer used). Empty (folder -1) when
    // there is no safe folder, or no name of it fits.
    static std::string InstanceSocketName(const std::string& name, int& folder);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    std::string m_appName;
    std::string m_name;
    std::unique_ptr<CNamedLock> m_mutex;
    QLocalServer* m_server = nullptr;
    int m_socketFolder = -1;  // the listener's socket folder (its name goes through it)
    RequestHandler m_handler;
};

}  // namespace velmora
