// The outside programs: the updater's start from the program folder, the own-name test, and
// the capture and banner tools found among running stand-ins by their program names.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "aux_programs.h"
#include "ordinary_user.h"
#include "own_x_server.h"
#include "platform/message_box.h"
#include "tool_names.h"
#include "velmora_app.h"

using namespace velmora;

namespace {

// A program around the application that really starts processes.
class ProcessHost : public CStartupHost {
public:
    std::string ProgramFolder() const override { return folder; }
    std::string ProgramPath() const override { return folder + "/velmora"; }
    std::vector<std::string> Arguments() const override { return {}; }
    uint16_t SystemLanguageId() const override { return 0x409; }
    std::vector<QRect> Monitors() const override { return {QRect(0, 0, 1280, 1024)}; }
    bool LoadLanguageLibrary(const std::string&, int) override { return true; }
    bool CreateMainFrame(const std::string&) override { return true; }
    CAccelTableOwner* MainFrameAccelerators() override { return nullptr; }
    void ShowMainFrame() override {}
    int MemoryLoadPercent() const override { return 10; }
    bool StartProcess(const CRestartCommand& command) override
    {
        QStringList args;
        for (const std::string& a : command.arguments)
            args << QString::fromStdString(a);
        return QProcess::startDetached(QString::fromStdString(command.program), args);
    }
    void TerminateProcess(int) override {}

    std::string folder;
};

void WriteScript(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray WaitForFile(const QString& path)
{
    for (int i = 0; i < 200 && !QFile::exists(path); ++i)
        QThread::msleep(10);
    QThread::msleep(20);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class AuxProgramsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "aux_programs_test";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        host.folder = dir.filePath("bin").toStdString();
        QDir().mkpath(dir.filePath("bin"));
        plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return plat::IDOK;
        });
    }
    void TearDown() override
    {
        plat::SetMessageBoxHandler(nullptr);
        for (auto& p : tools) {
            p->kill();
            p->waitForFinished(2000);
        }
    }
    // Starts a copy of a small program under the given file name; gives its id.
    int64_t StartTool(const QString& name)
    {
        const QString path = dir.filePath(name);
        if (!QFile::exists(path))
            QFile::copy(QString::fromStdString(velmora_test::ToolStandIn()), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto p = std::make_unique<QProcess>();
        p->start(path, {"30"});
        if (!p->waitForStarted(3000))
            return 0;
        const int64_t pid = p->processId();
        tools.push_back(std::move(p));
        return pid;
    }

    QTemporaryDir dir{QString::fromStdString((velmora_test::OrdinaryUserTempBase() / "aux_programs_XXXXXX").string())};
    ProcessHost host;
    std::vector<std::string> messages;
    std::vector<std::unique_ptr<QProcess>> tools;
    // The tools are found among every process of the machine by name: cases of test programs
    // running at the same time that start them take turns.
    velmora_test::ToolNamesTurn turn;
};

}  // namespace

TEST(AuxPrograms, UpdaterArgumentByLanguage)
{
    const struct {
        int language;
        const char* argument;
    } cases[] = {{0, "KV2900-PC_V31200_Language-En"}, {1, "KV2900-PC_V31200_Language-Si"},
                 {2, "KV2900-PC_V31200_Language-Tr"}, {3, "KV2900-PC_V31200_Language-En"},
                 {7, "KV2900-PC_V31200_Language-En"}, {-1, "KV2900-PC_V31200_Language-En"}};
    for (const auto& c : cases)
        EXPECT_EQ(UpdaterArgument("KV2900-PC", c.language), c.argument) << c.language;
}

TEST(AuxPrograms, OwnNameTestAndTheLastMatch)
{
    const struct {
        const char* name;
        bool own;
    } cases[] = {{"velmora", true},       {"velmo", true},        {"velmora_app_tests", true},
                 {"VELMORA", true},       {"OLDVELMORA", true},   {"velm", false},
                 {"Velmora", false},      {"xvelmora", false},    {"Grabwell.exe", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsOwnProgramName(c.name, "velmora"), c.own) << c.name;

    const std::vector<ProcessEntry> walk = {{10, "bash"}, {20, "velmora"}, {30, "Grabwell.exe"}, {40, "VELMORA"}, {50, "sleep"}};
    EXPECT_EQ(FindOwnProcess(walk, "velmora"), 40);
    EXPECT_EQ(FindOwnProcess({{10, "bash"}}, "velmora"), 0);
    // Tool names are compared exactly.
    EXPECT_EQ(FirstProcessNamed({{5, "grabwell.exe"}, {6, "Grabwell.ex"}, {7, "Grabwell.exe"}}, CaptureToolNames()), 7);
}

TEST_F(AuxProgramsTest, UpdaterRunsFromTheProgramFolderOnly)
{
    // A program of the same name on the search path records that it ran.
    QDir().mkpath(dir.filePath("path"));
    WriteScript(dir.filePath("path/update.exe"), "#!/bin/sh\necho ran > \"" + dir.filePath("path-ran").toUtf8() + "\"\n");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", dir.filePath("path").toUtf8() + ":" + oldPath);
    {
        // Missing from the program folder: nothing runs.
        CVelmoraApp app(host);
        EXPECT_TRUE(app.RunUpdater());
    }
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(dir.filePath("path-ran")));

    WriteScript(dir.filePath("bin/update.exe"), "#!/bin/sh\necho \"$0|$*\" > \"" + dir.filePath("bin-ran").toUtf8() + "\"\n");
    std::string model;
    {
        CVelmoraApp app(host);
        model = app.GetIoControl().GetIdentity().GetDisplayModelName();
        EXPECT_TRUE(app.RunUpdater());
    }
    EXPECT_EQ(WaitForFile(dir.filePath("bin-ran")).toStdString(),
              QDir(dir.filePath("bin")).filePath("update.exe").toStdString() + "|" + model + "_V31200_Language-En\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("path-ran")));
    qputenv("PATH", oldPath);
}

TEST_F(AuxProgramsTest, ToolsAreFoundByTheirProgramNames)
{
    CVelmoraApp app(host);
    std::vector<int64_t> raised;
    app.SetWindowRaiser([&raised](int64_t pid) {
        raised.push_back(pid);
        return true;
    });

    // None runs: empty handles, no activation, no message.
    EXPECT_FALSE(app.OpenCaptureToolProcess());
    EXPECT_FALSE(app.OpenBannerToolProcess());
    EXPECT_FALSE(app.ActivateCaptureTool());
    EXPECT_TRUE(raised.empty());

    const int64_t first = StartTool("Grabwell.exe");
    const int64_t second = StartTool("Grabwell.exe");
    const int64_t banner = StartTool("Marquelle-C.exe");
    ASSERT_TRUE(first && second && banner);
    // The walk goes by ascending process id.
    const int64_t lower = std::min(first, second), higher = std::max(first, second);

    CProcessHandle capture = app.OpenCaptureToolProcess();
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture.Pid(), lower);
    CProcessHandle bannerHandle = app.OpenBannerToolProcess();
    ASSERT_TRUE(bannerHandle);
    EXPECT_EQ(bannerHandle.Pid(), banner);

    EXPECT_TRUE(app.ActivateCaptureTool());
    EXPECT_EQ(raised, std::vector<int64_t>{higher});
    EXPECT_TRUE(messages.empty());

    // The window system cannot be asked: its message and false.
    app.SetWindowRaiser([](int64_t) { return false; });
    EXPECT_FALSE(app.ActivateCaptureTool());
    EXPECT_EQ(messages, std::vector<std::string>{"Find Window Error"});

    // The handle ends the process it refers to (as the language restart does).
    EXPECT_TRUE(bannerHandle.Terminate());
    QProcess* bannerProcess = tools[2].get();
    EXPECT_TRUE(bannerProcess->waitForFinished(3000));
    EXPECT_FALSE(app.OpenBannerToolProcess());
}

// A process of another user with the tool's name, and one of ours with another name, are never
// handed out to be ended; our own tool is.
TEST_F(AuxProgramsTest, ToolsOfOtherUsersAndOtherNamesAreLeftAlone)
{
    CVelmoraApp app(host);
    std::vector<int64_t> raised;
    app.SetWindowRaiser([&raised](int64_t pid) {
        raised.push_back(pid);
        return true;
    });
    if (getuid() == 0) {
        // Root starts the tool as "nobody" (the folder and program readable by that user).
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        const QString path = dir.filePath("Grabwell.exe");
        ASSERT_TRUE(QFile::copy(QString::fromStdString(velmora_test::ToolStandIn()), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        auto other = std::make_unique<QProcess>();
        other->setChildProcessModifier([] {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(127);
        });
        other->start(path, {"30"});
        ASSERT_TRUE(other->waitForStarted(3000));
        const int64_t otherPid = other->processId();
        tools.push_back(std::move(other));
        // Wait until the child runs the tool under the other user.
        for (int i = 0; i < 200 && LastProcessNamed(SnapshotProcesses(), CaptureToolNames()) != otherPid; ++i)
            QThread::msleep(10);
        ASSERT_EQ(LastProcessNamed(SnapshotProcesses(), CaptureToolNames()), otherPid);
        EXPECT_FALSE(app.OpenCaptureToolProcess());
        // Nor is it brought to the front: "Capture Window..." starts a tool of our own instead.
        EXPECT_FALSE(app.ActivateCaptureTool());
        EXPECT_TRUE(raised.empty());
        EXPECT_TRUE(messages.empty());
    }
    ASSERT_TRUE(StartTool("sleep"));
    EXPECT_FALSE(app.OpenCaptureToolProcess());
    EXPECT_FALSE(app.OpenBannerToolProcess());

    const int64_t own = StartTool("Grabwell");
    ASSERT_TRUE(own);
    CProcessHandle capture = app.OpenCaptureToolProcess();
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture.Pid(), own);
    EXPECT_TRUE(app.ActivateCaptureTool());
    EXPECT_EQ(raised, std::vector<int64_t>{own});
    EXPECT_TRUE(capture.Terminate());
    EXPECT_TRUE(tools.back()->waitForFinished(3000));
    if (getuid() == 0) {
        EXPECT_EQ(tools.front()->state(), QProcess::Running);  // the other user's tool still runs
    }
}

// A raise that finds no window of the tool (here a tool without any) on an X server of the
// case's own is no success: the command says so.
TEST_F(AuxProgramsTest, ARaiseThatMatchesNoWindowGivesTheMessage)
{
    const velmora_test::OwnXServer x;
    ASSERT_TRUE(x.Started()) << x.Error();
    const int64_t tool = StartTool("Grabwell.exe");
    ASSERT_TRUE(tool);
    EXPECT_FALSE(RaiseWindowsOfProcess(tool));
    CVelmoraApp app(host);
    EXPECT_FALSE(app.ActivateCaptureTool());
    EXPECT_EQ(messages, std::vector<std::string>{"Find Window Error"});
}

TEST_F(AuxProgramsTest, NoWindowSystemGivesTheMessage)
{
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    EXPECT_FALSE(RaiseWindowsOfProcess(1));
    ASSERT_TRUE(StartTool("Grabwell.exe"));
    CVelmoraApp app(host);
    EXPECT_FALSE(app.ActivateCaptureTool());
    EXPECT_EQ(messages, std::vector<std::string>{"Find Window Error"});
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
}
