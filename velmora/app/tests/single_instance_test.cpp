// One instance per user: two instances in one process over a temporary
// runtime folder; the hand-over of a file, the request to come to the front,
// the socket folder's access and requests that are refused.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "named_lock.h"
#include "platform/message_box.h"
#include "single_instance.h"

using namespace velmora;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "single_instance_test";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetNamedLockFolder(dir.path().toStdString());
    }
    void TearDown() override { SetNamedLockFolder(std::string()); }

    // Runs the event loop until the condition holds or a second passes.
    template <class F>
    bool WaitFor(F done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    QTemporaryDir dir;
};

CCommandLineInfo Open(const std::string& file)
{
    CCommandLineInfo info;
    info.shellCommand = ShellCommand::fileOpen;
    info.fileName = file;
    return info;
}

}  // namespace

TEST_F(SingleInstanceTest, SecondStartHandsItsFileToTheFirst)
{
    CLogicWinAppEx first("Vexora Logic Analyzer");
    std::vector<std::string> requests;
    first.SetRequestHandler([&](const std::string& f) { requests.push_back(f); });
    ASSERT_TRUE(first.EnforceSingleInstance(kInstanceName, CCommandLineInfo()));
    EXPECT_TRUE(first.HoldsInstanceMutex());
    EXPECT_TRUE(IsNamedLockPresent(kInstanceName));

    CLogicWinAppEx second("Vexora Logic Analyzer");
    EXPECT_FALSE(second.EnforceSingleInstance(kInstanceName, Open("/data/run 1.qvs")));
    ASSERT_TRUE(WaitFor([&] { return requests.size() == 1; }));
    EXPECT_EQ(requests[0], "/data/run 1.qvs");

    CLogicWinAppEx third("Vexora Logic Analyzer");
    EXPECT_FALSE(third.EnforceSingleInstance(kInstanceName, CCommandLineInfo()));  // no file: come to the front
    ASSERT_TRUE(WaitFor([&] { return requests.size() == 2; }));
    EXPECT_EQ(requests[1], "");

    // Printing and DDE starts go on beside the running instance, without a request.
    CCommandLineInfo print = Open("/data/a.qvs");
    print.shellCommand = ShellCommand::filePrint;
    CLogicWinAppEx fourth("Vexora Logic Analyzer");
    EXPECT_TRUE(fourth.EnforceSingleInstance(kInstanceName, print));
    EXPECT_FALSE(fourth.HoldsInstanceMutex());
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.size(), 2u);

    // Once the first one closes its guard, the next start runs.
    first.CloseInstanceMutex();
    EXPECT_FALSE(IsNamedLockPresent(kInstanceName));
    CLogicWinAppEx fifth("Vexora Logic Analyzer");
    EXPECT_TRUE(fifth.EnforceSingleInstance(kInstanceName, Open("/data/b.qvs")));
    EXPECT_TRUE(fifth.HoldsInstanceMutex());
}

TEST_F(SingleInstanceTest, SocketFolderIsTheUsersOnly)
{
    CLogicWinAppEx first("Vexora Logic Analyzer");
    ASSERT_TRUE(first.EnforceSingleInstance(kInstanceName, CCommandLineInfo()));
    const std::string folder = CLogicWinAppEx::InstanceSocketFolder();
    ASSERT_FALSE(folder.empty());
    struct stat st{};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
    const std::string sock = CLogicWinAppEx::InstanceSocketPath(kInstanceName);
    ASSERT_EQ(::stat(sock.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);

    // A folder others could enter is closed before use.
    first.CloseInstanceMutex();
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    EXPECT_EQ(CLogicWinAppEx::InstanceSocketFolder(), folder);
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Without a runtime folder of the user's own (here one open to others), the instances meet in a
// per-user folder made closed; a per-user folder that fails the check (open to others, a link,
// another user's) is refused with its message and never used: each start then runs on its own.
TEST_F(SingleInstanceTest, ALockFolderOthersCouldHoldIsRefused)
{
    std::vector<std::pair<std::string, const char*>> saved;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
        saved.emplace_back(qgetenv(name).toStdString(), name);
    const std::string base = dir.path().toStdString();
    const std::string open = base + "/run";
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(open));
    qputenv("TMPDIR", QByteArray::fromStdString(base));
    SetNamedLockFolder(std::string());
    std::vector<std::string> boxes;
    const plat::MessageBoxHandler previous = plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return plat::IDOK;
    });
    const std::string perUser = base + "/velmora-runtime-" + std::to_string(::geteuid());
    {
        CLogicWinAppEx first("Vexora Logic Analyzer");
        std::vector<std::string> requests;
        first.SetRequestHandler([&](const std::string& f) { requests.push_back(f); });
        ASSERT_TRUE(first.EnforceSingleInstance(kInstanceName, CCommandLineInfo()));
        EXPECT_TRUE(first.HoldsInstanceMutex());
        EXPECT_EQ(NamedLockFolder(), perUser);
        struct stat st{};
        ASSERT_EQ(::lstat(perUser.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        CLogicWinAppEx second("Vexora Logic Analyzer");
        EXPECT_FALSE(second.EnforceSingleInstance(kInstanceName, Open("/data/c.qvs")));
        ASSERT_TRUE(WaitFor([&] { return requests.size() == 1; }));
        EXPECT_EQ(requests[0], "/data/c.qvs");
        EXPECT_TRUE(::access((open + "/velmora-instance").c_str(), F_OK) != 0);  // nothing in the open folder
    }
    EXPECT_TRUE(boxes.empty());

    auto refused = [&](const char* what) {
        SCOPED_TRACE(what);
        boxes.clear();
        CLogicWinAppEx start("Vexora Logic Analyzer");
        EXPECT_TRUE(start.EnforceSingleInstance(kInstanceName, Open("/data/d.qvs")));
        EXPECT_FALSE(start.HoldsInstanceMutex());
        EXPECT_EQ(NamedLockFolder(), "");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(perUser), std::string::npos) << boxes[0];
    };
    ASSERT_EQ(::chmod(perUser.c_str(), 0755), 0);
    refused("open to others");
    std::filesystem::remove_all(perUser);
    const std::string closed = base + "/closed";
    ASSERT_EQ(::mkdir(closed.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(closed.c_str(), perUser.c_str()), 0);
    refused("a link to a closed folder");
    ASSERT_EQ(::unlink(perUser.c_str()), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::mkdir(perUser.c_str(), 0700), 0);
        ASSERT_EQ(::chown(perUser.c_str(), 65534, 65534), 0);
        refused("another user's");
    }

    plat::SetMessageBoxHandler(previous);
    for (const auto& [value, name] : saved)
        value.empty() ? qunsetenv(name) : qputenv(name, QByteArray::fromStdString(value));
    SetNamedLockFolder(dir.path().toStdString());
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs root to be made";
}

// The hand-over works whatever the length of the folder it meets in: here the per-user folder
// below a TMPDIR of 120 characters without XDG_RUNTIME_DIR, whose socket path passes the 108 bytes
// a socket address takes. A first instance that does not answer (its lock held, no listener)
// leaves the file to the second start, which goes on with it.
TEST_F(SingleInstanceTest, AHandOverReachesTheFirstWhateverTheFolderPath)
{
    std::vector<std::pair<std::string, const char*>> saved;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
        saved.emplace_back(qgetenv(name).toStdString(), name);
    std::string base = dir.path().toStdString();
    while (base.size() < 120)
        base += "/" + std::string(std::min<size_t>(30, std::max<size_t>(120 - base.size(), 2) - 1), 'd');
    ASSERT_GE(base.size(), 120u);
    std::filesystem::create_directories(base);
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QByteArray::fromStdString(base));
    SetNamedLockFolder(std::string());
    const plat::MessageBoxHandler previous = plat::SetMessageBoxHandler([](const plat::MessageBoxRequest&) {
        ADD_FAILURE() << "no message expected";
        return plat::IDOK;
    });
    ASSERT_GT(CLogicWinAppEx::InstanceSocketPath(kInstanceName).size(), 108u);
    {
        CLogicWinAppEx first("Vexora Logic Analyzer");
        std::vector<std::string> requests;
        first.SetRequestHandler([&](const std::string& f) { requests.push_back(f); });
        ASSERT_TRUE(first.EnforceSingleInstance(kInstanceName, CCommandLineInfo()));
        CLogicWinAppEx second("Vexora Logic Analyzer");
        EXPECT_FALSE(second.EnforceSingleInstance(kInstanceName, Open("/data/e.qvs")));
        ASSERT_TRUE(WaitFor([&] { return requests.size() == 1; }));
        EXPECT_EQ(requests[0], "/data/e.qvs");
    }
    {
        CNamedLock silent(kInstanceName);
        ASSERT_TRUE(silent.IsHeld());
        CLogicWinAppEx second("Vexora Logic Analyzer");
        EXPECT_TRUE(second.EnforceSingleInstance(kInstanceName, Open("/data/f.qvs")));
        EXPECT_FALSE(second.HoldsInstanceMutex());
    }
    plat::SetMessageBoxHandler(previous);
    for (const auto& [value, name] : saved)
        value.empty() ? qunsetenv(name) : qputenv(name, QByteArray::fromStdString(value));
    SetNamedLockFolder(dir.path().toStdString());
}

TEST_F(SingleInstanceTest, OversizedOrGarbledRequestsAreDropped)
{
    CLogicWinAppEx first("Vexora Logic Analyzer");
    std::vector<std::string> requests;
    first.SetRequestHandler([&](const std::string& f) { requests.push_back(f); });
    ASSERT_TRUE(first.EnforceSingleInstance(kInstanceName, CCommandLineInfo()));

    // A length far above the limit: the connection is cut, nothing is opened.
    int folder = -1;
    const QString socketName = QString::fromStdString(CLogicWinAppEx::InstanceSocketName(kInstanceName, folder));
    ASSERT_GE(folder, 0);
    QLocalSocket raw;
    raw.connectToServer(socketName);
    ASSERT_TRUE(raw.waitForConnected(1000));
    raw.write(QByteArray("\xFF\xFF\xFF\x7F" "abc", 7));
    raw.waitForBytesWritten(1000);
    WaitFor([&] { return raw.state() == QLocalSocket::UnconnectedState; });
    EXPECT_EQ(raw.state(), QLocalSocket::UnconnectedState);

    // A name longer than the limit is not sent at all: the start goes on with it (and says the
    // file cannot be opened).
    CLogicWinAppEx second("Vexora Logic Analyzer");
    EXPECT_TRUE(second.EnforceSingleInstance(kInstanceName, Open(std::string(kMaxHandOverBytes + 1, 'a'))));
    QCoreApplication::processEvents();
    EXPECT_TRUE(requests.empty());

    // A request cut short before its end opens nothing either.
    QLocalSocket partial;
    partial.connectToServer(socketName);
    ASSERT_TRUE(partial.waitForConnected(1000));
    partial.write(QByteArray("\x0A\x00\x00\x00" "abc", 7));
    partial.waitForBytesWritten(1000);
    partial.disconnectFromServer();
    WaitFor([] { return false; });
    EXPECT_TRUE(requests.empty());
    ::close(folder);
}
