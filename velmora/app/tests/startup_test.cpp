// Start-up order with a faked program around it: demonstration start, the
// option file, a running instance, the command-line file, the launcher's
// request, the hand-over between two instances, a forced language and the
// user's keyboard map.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "named_lock.h"
#include "platform/message_box.h"
#include "velmora_app.h"

using namespace velmora;

namespace {

// Counted in a global because the lambda below captures nothing; SetUp sets it back to 0 before
// each test, and a test with several starts does so itself where it compares the count.
int g_deviceCountCalls = 0;

// A unit library with no unit attached that counts the searches.
HwLibrary NoUnitLibrary()
{
    HwLibrary l{};
    // Zero units found is what sends the application into its demonstration start; the remaining
    // entries give it 0 or -1 should it call them.
    l.GetTotalDeviceCount = [] { ++g_deviceCountCalls; return 0; };
    l.GetDevPID = [](int) { return 0; };
    l.GetDevSerialNumber = [](char*, int) { return 0; };
    l.Try_Check_Device = [](uint16_t, uint16_t, uint8_t*, uint32_t*) { return 0; };
    l.Check_Device = [](uint16_t, uint16_t, Analyzer_HardWare_Data_Struct*, Analyzer_HardWare_Function*) { return 0; };
    l.Start_Config_OutSide_Device = [](Analyzer_HardWare_Data_Struct*) { return -1; };
    l.SetWorkDevice = [](int) { return 0; };
    l.Set_HardWare_All_Control_Parameter = [](Analyzer_HardWare_Data_Struct*) { return -1; };
    l.Analyzer_Reset = [](Analyzer_HardWare_Data_Struct*) { return -1; };
    l.Analyzer_Start_Work = [](Analyzer_HardWare_Data_Struct*) { return -1; };
    l.Analyzer_Stop_Work = [](Analyzer_HardWare_Data_Struct*) { return -1; };
    l.Check_Device_Busy = [](Analyzer_HardWare_Data_Struct*) { return -1; };
    l.Read_RAM_Data = [](Analyzer_HardWare_Data_Struct*) { return -1; };
    l.Read_Device_Status_Flag = [](Analyzer_HardWare_Data_Struct*) { return -1; };
    return l;
}

// Stands in for the main window's shortcut table: each replacement overwrites the one before, so a
// test sees the table installed last.
class FakeFrame : public CAccelTableOwner {
public:
    bool ReplaceAcceleratorTable(const std::vector<CAccelEntry>& t) override
    {
        table = t;
        return true;
    }
    // Compares whole entries, so the key, its modifiers and the command must all match; the same
    // command on another key does not count.
    bool Has(CAccelEntry e) const { return std::find(table.begin(), table.end(), e) != table.end(); }
    std::vector<CAccelEntry> table;
};

// The application's surroundings without any real effect: questions are answered from the public
// fields, which a test sets before the start, and requests are counted or recorded there. A test
// with two programs gives each its own host and can so tell which of them acted.
class FakeHost : public CStartupHost {
public:
    std::string ProgramFolder() const override { return folder; }
    std::string ProgramPath() const override { return folder + "/velmora"; }
    std::vector<std::string> Arguments() const override { return args; }
    uint16_t SystemLanguageId() const override { return langId; }
    // The two screens lie side by side, which gives a total width of 1280 + 1920 = 3200.
    std::vector<QRect> Monitors() const override { return {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)}; }
    // Tests for existence and loads nothing, so a two-byte file passes as a language library and a
    // missing one fails.
    bool LoadLanguageLibrary(const std::string& path, int) override { return QFile::exists(QString::fromStdString(path)); }
    bool CreateMainFrame(const std::string& t) override
    {
        // A frame count of 0 shows that a start ended before its window was made.
        title = t;
        ++frames;
        return true;
    }
    // Points into this object, so the host has to outlive the application that uses it.
    CAccelTableOwner* MainFrameAccelerators() override { return &frame; }
    void ShowMainFrame() override { ++shown; }
    int MemoryLoadPercent() const override { return memoryLoad; }
    bool StartProcess(const CRestartCommand& c) override
    {
        // Program and arguments go into parallel lists: the same index belongs to the same start,
        // and a test has to clear both together if it reads the arguments by index.
        started.push_back(c.program);
        startedArguments.push_back(c.arguments);
        return true;
    }
    // Control comes back to the caller here, which lets a test look at the application after a
    // restart that would have ended a real process.
    void TerminateProcess(int code) override { terminated = code; }
    bool OpenNewDocument() override
    {
        ++newDocuments;
        return true;
    }
    std::string MenuItemText(int menuId, uint16_t commandId) const override
    {
        // An unknown menu and command pair gives an empty text, which makes the application fall
        // back to its own name for the command.
        auto it = menuTexts.find({menuId, commandId});
        return it == menuTexts.end() ? std::string() : it->second;
    }
    void SaveAllModified() override { ++saveAll; }

    std::string folder;
    std::vector<std::string> args;
    // 0 is the neutral language; with no language in the profile the application then takes
    // language 3.
    uint16_t langId = 0;
    std::string title;
    int frames = 0;
    int shown = 0;
    // Low enough for files to be opened; one test raises it to 95 to have the running instance
    // refuse.
    int memoryLoad = 10;
    FakeFrame frame;
    std::vector<std::string> started;
    std::vector<std::vector<std::string>> startedArguments;
    // -1 means no request to end, since 0 is the exit code the restart passes.
    int terminated = -1;
    int newDocuments = 0;
    int saveAll = 0;
    std::map<std::pair<int, uint16_t>, std::string> menuTexts;
};

// Lowest byte first, whatever the machine's byte order: 28944, which is 0x7110, becomes 10 71 00
// 00.
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Makes missing folders first and replaces an existing file, so a test may pass a name with
// subfolders or write the same file again.
void WriteBytes(const QString& path, const std::vector<uint8_t>& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The 442-byte option file of a model whose default model id is 28944.
std::vector<uint8_t> OptionFile()
{
    // The parts add up to 4 + 4 + 2 + 8 * 4 + 100 * 4 = 442 bytes.
    std::vector<uint8_t> b;
    Put32(b, 10000);
    Put32(b, 30000);
    // The model id as 16 bits, low byte first: 0x10 and 0x71 make 0x7110 = 28944, the id the
    // project files of these tests carry too.
    b.push_back(0x10);
    b.push_back(0x71);
    for (int i = 0; i < 8; ++i)
        Put32(b, static_cast<uint32_t>(i));
    for (int i = 0; i < 100; ++i)
        Put32(b, 0);
    return b;
}

// Gives every test a program folder, a profile folder and a lock folder below one temporary
// folder. The environment variable, default profile, lock folder and message handler hold for the
// whole process, so SetUp points them here and TearDown takes them back; otherwise the next test
// would work on a folder that is gone.
class StartupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Qt allows one application object per process and keeps referring to argc and argv, hence
        // the statics. The object stays until the process ends, because the event loop in WaitFor
        // needs it in later tests.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "startup_test";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath("config"));
        QDir().mkpath(dir.filePath("run"));
        // Set before a test makes its first profile, so that reads and writes land in the
        // temporary folder and not in the user's settings.
        setenv(plat::kProfileDirEnv, dir.filePath("config").toUtf8().constData(), 1);
        plat::CProfile::SetDefault(nullptr);
        // A lock folder of its own keeps a Logic Analyzer running on the same machine from being
        // taken for the first instance.
        SetNamedLockFolder(dir.filePath("run").toStdString());
        host.folder = dir.filePath("bin").toStdString();
        QDir().mkpath(dir.filePath("bin"));
        // The default model's option file lets a plain start succeed; tests of the missing file
        // remove it or name another model.
        WriteBytes(dir.filePath("bin/OPT/KV2900-PC.opt"), OptionFile());
        g_deviceCountCalls = 0;
        // Message boxes are answered with OK at once and their texts collected, so no test waits
        // for a user. Both programs of a two-instance test report here, since the handler belongs
        // to the process.
        plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return plat::IDOK;
        });
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture and must be gone before the fixture is.
        plat::SetMessageBoxHandler(nullptr);
        SetNamedLockFolder(std::string());
        plat::CProfile::SetDefault(nullptr);
        unsetenv(plat::kProfileDirEnv);
    }
    // The profile the application works on, read from its file.
    std::shared_ptr<plat::CProfile> Profile() { return std::make_shared<plat::CProfile>(plat::kProfileRoot); }
    // Writes a nine-byte project file: version, model and one zero byte. That is enough for the
    // start-up to find the model, and since the files are opened by a recording function, no
    // capture data is needed.
    std::string ProjectFile(const char* name, uint32_t version, uint32_t model)
    {
        std::vector<uint8_t> b;
        Put32(b, version);
        Put32(b, model);
        b.push_back(0);
        const QString path = dir.filePath(name);
        WriteBytes(path, b);
        return path.toStdString();
    }
    // The files the application opens go into the list.
    static void RecordOpened(CVelmoraApp& app, std::vector<std::string>& opened)
    {
        // The list is held by reference, so it has to be there whenever the application may open a
        // file. Returning true reports the file as opened.
        app.SetDocumentOpener([&opened](const std::string& p) {
            opened.push_back(p);
            return true;
        });
    }
    // A second program started beside the first one.
    FakeHost SecondHost() const
    {
        // Sharing the program folder gives both programs the same option file, while the frame and
        // show counters stay separate.
        FakeHost second;
        second.folder = host.folder;
        return second;
    }
    // Both instances live in this one thread, so the first one can answer a second start's request
    // only while events are processed here. After two seconds the condition is checked a last
    // time, and its result is returned.
    template <class F>
    bool WaitFor(F done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    QTemporaryDir dir;
    FakeHost host;
    std::vector<std::string> messages;
};

}  // namespace

// The plain start with neither unit nor file nor stored settings: it must end with a window, the
// default model and the built-in shortcuts, and without a message.
TEST_F(StartupTest, DemonstrationStartWithoutUnitOrFile)
{
    // Any value but 0 would do; the check at the end wants the start-up to have cleared it.
    Profile()->WriteInt("setting", "sycrun", 1);  // left by an interrupted run
    CVelmoraApp app(host, NoUnitLibrary());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(g_deviceCountCalls, 2);  // searched twice
    EXPECT_TRUE(app.IsDemonstration());
    // 1 goes with a start that had to choose the model itself; a start with a project file gives
    // 0.
    EXPECT_EQ(app.GetUnitChoice(), 1);
    EXPECT_EQ(app.GetOptionFileName(), "KV2900-PC.opt");
    EXPECT_TRUE(app.GetModelOptions().IsLoaded());
    EXPECT_EQ(host.title, "Vexora-KV2900-PC Standard V3.12(CN01) (S/N:000000-0000)");
    EXPECT_EQ(app.GetMainFrameTitle(), host.title);
    EXPECT_EQ(host.shown, 1);
    // The size of the built-in shortcut table, as no keyboard map is stored in this profile.
    EXPECT_EQ(host.frame.table.size(), 36u);
    EXPECT_EQ(app.GetShortcutText(32795), "F5");
    EXPECT_EQ(app.GetMonitors().totalWidth, 3200);
    EXPECT_EQ(app.GetLanguage(), 3);  // neutral system language
    EXPECT_EQ(app.GetHelpFolder(), host.folder + "/Help/Eng/");
    EXPECT_GT(app.GetOwnProcessId(), 0);
    // The application is still running here, so both values must be written during the start-up
    // and not first on exit.
    EXPECT_EQ(Profile()->GetInt("setting", "sycrun", -1), 0);
    EXPECT_EQ(Profile()->GetInt("Languages", "Language", -1), 3);
}

// Four starts that must return false without making a window. The number of unit searches tells
// how far each one came: the missing option file is noticed after the default start's two
// searches, the other three end before the first.
TEST_F(StartupTest, EarlyEnds)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool removeOptionFile;
        bool otherInstance;
        std::string message;
        int searches;
    };
    const Case cases[] = {
        {"option file missing", {}, true, false, kModelOptionMissingText, 2},
        {"another instance, no file", {}, false, true, "Logic Analyzer have one", 0},
        {"DDE start", {"/DDE"}, false, false, "", 0},
        {"command-line file missing", {dir.filePath("gone.qvs").toStdString()}, false, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        g_deviceCountCalls = 0;
        host.args = c.args;
        host.frames = 0;
        if (c.removeOptionFile)
            QFile::remove(dir.filePath("bin/OPT/KV2900-PC.opt"));
        // Holding the lock alone plays the other instance, with nobody listening behind it. It is
        // declared before the application and so outlives it.
        std::unique_ptr<CNamedLock> other;
        if (c.otherInstance)
            other = std::make_unique<CNamedLock>(kInstanceName);
        CVelmoraApp app(host, NoUnitLibrary());
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(messages.size(), c.message.empty() ? 0u : 1u);
        // The size check above does not stop the test, so the index needs a guard of its own.
        if (!c.message.empty() && !messages.empty()) {
            EXPECT_EQ(messages[0], c.message);
        }
        EXPECT_EQ(g_deviceCountCalls, c.searches);
        EXPECT_EQ(host.frames, 0);
        // Puts back the option file that the first case removes, so the later cases cannot fail
        // for its absence.
        WriteBytes(dir.filePath("bin/OPT/KV2900-PC.opt"), OptionFile());
    }
}

// With a file on the command line the model comes from the file's header instead of the default:
// id 28944 gives the name KV2900-PC, and that name gives the option file.
TEST_F(StartupTest, ModelFromTheCommandLineFile)
{
    const std::string file = ProjectFile("cap.qvs", 31100, 28944);
    host.args = {file};
    CVelmoraApp app(host, NoUnitLibrary());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.GetCommandLineFileVersion(), 31100u);
    EXPECT_EQ(app.GetUnitChoice(), 0);
    EXPECT_EQ(app.GetModelName(), "KV2900-PC");
    EXPECT_EQ(app.GetModelId(), 28944);
    EXPECT_EQ(app.GetOptionFileName(), "KV2900-PC.opt");
    EXPECT_EQ(g_deviceCountCalls, 1);  // one search after the instance guard
    EXPECT_TRUE(app.IsDemonstration());
    EXPECT_TRUE(app.IsMachineFilePending());  // opened once the document can load files
    EXPECT_EQ(host.title, "Vexora-KV2900-PC Standard V3.12(CN01) (S/N:000000-0000)");

    // An older file names its model by an old code; this one has no option file.
    host.args = {ProjectFile("old.qvs", 30000, 5)};
    // The first application still runs, and handing the file over to it would return false as
    // well. The message is what shows that this start ended for want of an option file.
    CVelmoraApp older(host, NoUnitLibrary());
    messages.clear();
    EXPECT_FALSE(older.InitInstance());
    EXPECT_EQ(older.GetModelName(), "Unknown");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], kModelOptionMissingText);
}

// The launcher leaves a model id and a file name in the profile; the start has to open that file
// and wipe both values, or every later start would open it again.
TEST_F(StartupTest, LauncherRequestIsOpenedAndCleared)
{
    const std::string file = ProjectFile("launch.qvs", 31100, 28944);
    {
        // The inner block drops this profile object before the application starts on the same
        // file.
        auto p = Profile();
        p->WriteInt("OPT", "OpenMachineFile", 28944);
        p->WriteString("OPT", "OpenFileName", file);
    }
    CVelmoraApp app(host, NoUnitLibrary());
    std::vector<std::string> opened;
    RecordOpened(app, opened);
    // With an opener set the file is opened during the start itself; without one it stays pending,
    // as in the test before.
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(opened, std::vector<std::string>{file});
    EXPECT_FALSE(app.IsMachineFilePending());
    // The defaults -1 and "x" differ from the cleared values, so the entries must be present and
    // reset, not just missing.
    EXPECT_EQ(Profile()->GetInt("OPT", "OpenMachineFile", -1), 0);
    EXPECT_EQ(Profile()->GetString("OPT", "OpenFileName", "x"), "");
}

TEST_F(StartupTest, SecondStartHandsItsFileToTheRunningInstance)
{
    CVelmoraApp first(host, NoUnitLibrary());
    std::vector<std::string> opened;
    RecordOpened(first, opened);
    ASSERT_TRUE(first.InitInstance());
    // The first start has shown its window once already, so only an increase over this count
    // proves that the request brought it forward.
    const int shownBefore = host.shown;

    FakeHost secondHost = SecondHost();
    const std::string file = ProjectFile("second.qvs", 31100, 28944);
    secondHost.args = {file};
    CVelmoraApp second(secondHost, NoUnitLibrary());
    EXPECT_FALSE(second.InitInstance());
    // The second program ends before it makes a window; the file must turn up in the list of the
    // first.
    EXPECT_EQ(secondHost.frames, 0);
    ASSERT_TRUE(WaitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened[0], file);
    EXPECT_GT(host.shown, shownBefore);

    // With the memory nearly full the running instance refuses as File Open does.
    host.memoryLoad = 95;
    // It starts with the same file as the second. The memory load was raised on the first
    // program's host, so the refusal has to come from the running instance.
    CVelmoraApp third(secondHost, NoUnitLibrary());
    EXPECT_FALSE(third.InitInstance());
    ASSERT_TRUE(WaitFor([&] { return !messages.empty(); }));
    EXPECT_EQ(messages[0], "Your Computer have not enough memory to open file !");
    EXPECT_EQ(opened.size(), 1u);
}

// Three starts over one program folder: a forced language whose library is missing ends the start,
// the same setting with the library works together with a stored keyboard map, and a damaged map
// falls back to the defaults.
TEST_F(StartupTest, ForcedLanguageAndUserKeyboardMap)
{
    // The text is "[LanguageInfo]" and "bSing=YES". No language number is given, and the start
    // then expects Simplified Chinese, for which CHINESE.dll is needed.
    WriteBytes(dir.filePath("bin/Config.ini"), {'[', 'L', 'a', 'n', 'g', 'u', 'a', 'g', 'e', 'I', 'n', 'f', 'o', ']', '\n',
                                               'b', 'S', 'i', 'n', 'g', '=', 'Y', 'E', 'S', '\n'});
    {
        CVelmoraApp app(host, NoUnitLibrary());
        EXPECT_FALSE(app.InitInstance());
        ASSERT_EQ(messages.size(), 1u);
        // Looks for the text inside the message, so whatever else the message says does not matter
        // here.
        EXPECT_NE(messages[0].find(kNeedSimplifiedText), std::string::npos);
        EXPECT_EQ(host.frames, 0);
    }
    // With the library beside the program the forced language is used and stored.
    WriteBytes(dir.filePath("bin/CHINESE.dll"), {'#', '\n'});
    // The user's map: Single Run on F9 (block: id 32795, one key 0x02010078).
    std::vector<uint8_t> blob = {0x03, 0x00, 0xFF, 0xFF, 0x01, 0x00};
    // The high half holds the number of keys, 1, and the low half the command: 0x0001801B for
    // 32795.
    Put32(blob, (1u << 16) | 32795);
    // The low half 0x0078 is 120, the key code of F9, which the table check below looks for.
    Put32(blob, 0x02010078);
    Profile()->WriteBinary("Settings", "Keyboard", blob);
    messages.clear();
    {
        CVelmoraApp app(host, NoUnitLibrary());
        ASSERT_TRUE(app.InitInstance());
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(app.GetLanguage(), 1);
        EXPECT_EQ(app.GetHelpFolder(), host.folder + "/Help/Si/");
        EXPECT_TRUE(host.frame.Has({1, 120, 32795}));
        // 116 is F5, the built-in key of the same command: the user's map replaces the default and
        // does not add to it.
        EXPECT_FALSE(host.frame.Has({1, 116, 32795}));
        EXPECT_EQ(app.GetShortcutText(32795), "F9");
        app.ExitInstance();
    }
    EXPECT_EQ(Profile()->GetInt("Languages", "Language", -1), 1);

    // A broken map is reported and the defaults stay.
    Profile()->WriteBinary("Settings", "Keyboard", std::vector<uint8_t>{0x09, 0x00, 0xFF});
    messages.clear();
    CVelmoraApp app(host, NoUnitLibrary());
    // A damaged map costs a message, not the start: the result is still true.
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Loading User accelerators failed !!");
    EXPECT_EQ(app.GetShortcutText(32795), "F5");
}

// A restart stores the new language, marks itself in the profile, saves the keyboard map, gives up
// the instance guard, starts the program again and ends this process. The fake host lets both
// sides of that change be checked in one process.
TEST_F(StartupTest, LanguageRestart)
{
    CVelmoraApp app(host, NoUnitLibrary());
    EXPECT_FALSE(app.RestartWithLanguage(1));  // own process not known before start-up
    EXPECT_TRUE(host.started.empty());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(app.GetInstanceGuard().HoldsInstanceMutex());
    EXPECT_TRUE(app.RestartWithLanguage(2));
    EXPECT_EQ(host.started, std::vector<std::string>{host.folder + "/velmora"});
    EXPECT_EQ(host.terminated, 0);
    // If the guard were still held, the newly started program would take this one for a running
    // instance and end.
    EXPECT_FALSE(app.GetInstanceGuard().HoldsInstanceMutex());
    EXPECT_EQ(Profile()->GetInt("Languages", "Language", -1), 2);
    EXPECT_EQ(Profile()->GetInt("Languages", "whetherLanguage", -1), 1);
    // No map was stored before, so the restart itself must have written it.
    EXPECT_TRUE(Profile()->ValueExists("Settings", "Keyboard"));

    // The next start resets the restart mark.
    app.GetInstanceGuard().CloseInstanceMutex();
    CVelmoraApp next(host, NoUnitLibrary());
    ASSERT_TRUE(next.InitInstance());
    EXPECT_EQ(next.GetLanguage(), 2);
    // The mark set to 1 by the restart is back at 0, so it holds for a single start.
    EXPECT_EQ(Profile()->GetInt("Languages", "whetherLanguage", -1), 0);
}

TEST_F(StartupTest, RelativeFileFromAnotherFolderReachesTheRunningInstance)
{
    CVelmoraApp first(host, NoUnitLibrary());
    std::vector<std::string> opened;
    RecordOpened(first, opened);
    ASSERT_TRUE(first.InitInstance());

    // "cd <work> && velmora sub/x.qvs": the name is made absolute by the starting instance.
    QDir().mkpath(dir.filePath("work/sub"));
    const std::string file = ProjectFile("work/sub/x.qvs", 31100, 28944);
    const std::string before = std::filesystem::current_path().string();
    // The working folder belongs to the whole process, so the running instance is moved along with
    // it until it is set back below.
    ASSERT_EQ(chdir(dir.filePath("work").toUtf8().constData()), 0);
    FakeHost secondHost = SecondHost();
    secondHost.args = {"sub/x.qvs"};
    CVelmoraApp second(secondHost, NoUnitLibrary());
    // The result is kept and checked later, so that no failing check can leave the test while the
    // process stands in the temporary folder.
    const bool went = second.InitInstance();
    // The running instance works in its own folder.
    ASSERT_EQ(chdir(before.c_str()), 0);
    EXPECT_FALSE(went);
    ASSERT_TRUE(WaitFor([&] { return !opened.empty(); }));
    // The full path arrives although the second start was given "sub/x.qvs" and the first works in
    // another folder.
    EXPECT_EQ(opened[0], file);
}

TEST_F(StartupTest, SecondStartWithoutAFileBringsTheRunningWindowForward)
{
    CVelmoraApp first(host, NoUnitLibrary());
    ASSERT_TRUE(first.InitInstance());
    const int shownBefore = host.shown;
    std::vector<unsigned> flags;
    // Replaces the fixture's handler to record the flags as well; TearDown removes it.
    plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
        messages.push_back(r.text);
        flags.push_back(r.flags);
        return plat::IDOK;
    });
    FakeHost secondHost = SecondHost();
    CVelmoraApp second(secondHost, NoUnitLibrary());
    EXPECT_FALSE(second.InitInstance());
    // Stops the test if no box came, as the next check reads the first flags.
    ASSERT_EQ(messages, std::vector<std::string>{"Logic Analyzer have one"});
    EXPECT_TRUE(flags[0] & plat::MB_TOPMOST);  // never behind the window that came forward
    EXPECT_EQ(secondHost.frames, 0);
    ASSERT_TRUE(WaitFor([&] { return host.shown > shownBefore; }));
}

// The question about the last saved file comes up when a file is remembered, still exists and no
// launcher request is waiting. Yes opens the file; in the other cases the start goes on with a new
// document.
TEST_F(StartupTest, LastSavedFileIsOfferedAtStart)
{
    const std::string saved = ProjectFile("saved.qvs", 31100, 28944);
    const std::string deleted = dir.filePath("deleted.qvs").toStdString();
    struct Case {
        const char* what;
        std::string last;
        bool launcherRequest;
        int answer;
        bool asked;
        bool opened;
    };
    const Case cases[] = {
        {"Yes opens it", saved, false, plat::IDYES, true, true},
        {"No gives a new document", saved, false, plat::IDNO, true, false},
        {"a deleted file is not offered", deleted, false, plat::IDYES, false, false},
        {"nothing saved yet", "", false, plat::IDYES, false, false},
        {"a launcher's file goes first", saved, true, plat::IDYES, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto p = Profile();
            // All three values are written in every pass, so nothing a former case left in the
            // profile can decide this one.
            p->WriteString("WARNING", "LASTACTIVEDOC", c.last);
            p->WriteInt("OPT", "OpenMachineFile", c.launcherRequest ? 28944 : 0);
            p->WriteString("OPT", "OpenFileName", c.launcherRequest ? ProjectFile("launch.qvs", 31100, 28944) : "");
        }
        std::vector<plat::MessageBoxRequest> asked;
        plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
            // Each box gets the case's answer, so an unexpected one would also be counted and fail
            // the size check.
            asked.push_back(r);
            return c.answer;
        });
        host.newDocuments = 0;
        CVelmoraApp app(host, NoUnitLibrary());
        std::vector<std::string> opened;
        RecordOpened(app, opened);
        ASSERT_TRUE(app.InitInstance());
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(asked[0].text, "Do you want to open the last saved file?");
            EXPECT_EQ(asked[0].caption, "Vexora Logic Analyzer");
            EXPECT_EQ(asked[0].flags & plat::MB_TYPEMASK, plat::MB_YESNO);
            EXPECT_TRUE(asked[0].flags & plat::MB_TOPMOST);
        }
        const bool openedLast = std::find(opened.begin(), opened.end(), saved) != opened.end() && !c.launcherRequest;
        EXPECT_EQ(openedLast, c.opened);
        // A new document is made in every case but the one answered with Yes, the launcher's case
        // included.
        EXPECT_EQ(host.newDocuments, c.opened ? 0 : 1);
    }
}

// A language command asks first and restarts afterwards. Yes saves before the restart, No restarts
// without saving, and Cancel leaves the language, the process and the guard as they were.
TEST_F(StartupTest, LanguageCommandsAskThenRestart)
{
    // One line, "Deutsch,german.dll,7": menu text, library and language number. As entry 0 it
    // answers to command 3392, and choosing it stores 7.
    WriteBytes(dir.filePath("bin/Language.txt"), {'D', 'e', 'u', 't', 's', 'c', 'h', ',', 'g', 'e', 'r', 'm', 'a', 'n',
                                                 '.', 'd', 'l', 'l', ',', '7', '\n'});
    WriteBytes(dir.filePath("bin/german.dll"), {'#', '\n'});
    struct Case {
        const char* what;
        unsigned command;
        int answer;
        unsigned buttons;  // 0: no question
        bool saved;
        int language;      // -1: no restart
    };
    // Commands from 3392 on count through the configured entries: 3395 - 3392 = 3 lies past the
    // single entry, so it must neither ask nor restart. The entry's question has no Cancel button,
    // unlike that of the three built-in languages.
    const Case cases[] = {
        {"Chinese(Si), Yes", 33082, plat::IDYES, plat::MB_YESNOCANCEL, true, 1},
        {"Chinese(Tr), No", 33083, plat::IDNO, plat::MB_YESNOCANCEL, false, 2},
        {"English, Cancel", 33084, plat::IDCANCEL, plat::MB_YESNOCANCEL, false, -1},
        {"entry 0, No", 3392, plat::IDNO, plat::MB_YESNO, false, 7},
        {"entry 3 of one", 3395, plat::IDYES, 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have stored another language, and the Cancel case compares with this
        // 3.
        Profile()->WriteInt("Languages", "Language", 3);
        host.started.clear();
        host.terminated = -1;
        host.saveAll = 0;
        CVelmoraApp app(host, NoUnitLibrary());
        ASSERT_TRUE(app.InitInstance());
        std::vector<plat::MessageBoxRequest> asked;
        // Installed after the start-up, so that the boxes counted are those of the command alone.
        plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
            asked.push_back(r);
            return c.answer;
        });
        // True even for the entry that does not exist: the command counts as handled though
        // nothing follows.
        ASSERT_TRUE(app.GetCommandTarget().Execute(c.command));
        ASSERT_EQ(asked.size(), c.buttons ? 1u : 0u);
        if (c.buttons) {
            EXPECT_EQ(asked[0].text, "The program needs to restart.\nDo you want to save the current document?");
            EXPECT_EQ(asked[0].flags & plat::MB_TYPEMASK, c.buttons);
        }
        EXPECT_EQ(host.saveAll, c.saved ? 1 : 0);
        if (c.language < 0) {
            EXPECT_TRUE(host.started.empty());
            EXPECT_EQ(host.terminated, -1);
            EXPECT_EQ(Profile()->GetInt("Languages", "Language", -1), 3);
            EXPECT_TRUE(app.GetInstanceGuard().HoldsInstanceMutex());
        } else {
            // The fake restarter: the program itself is started, then this process ends.
            EXPECT_EQ(host.started, std::vector<std::string>{host.folder + "/velmora"});
            EXPECT_EQ(host.terminated, 0);
            EXPECT_EQ(Profile()->GetInt("Languages", "Language", -1), c.language);
            EXPECT_EQ(Profile()->GetInt("Languages", "whetherLanguage", -1), 1);
            EXPECT_FALSE(app.GetInstanceGuard().HoldsInstanceMutex());
        }
        // The handler above refers to the list and the case of this pass and must be replaced
        // before they go.
        plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return plat::IDOK;
        });
        app.ExitInstance();
    }
}

// A start with an update.exe in the program folder runs it with one argument made of model,
// version and language. Languages 1 and 2 give Si and Tr; 0, 3 and 7 all give En.
TEST_F(StartupTest, UpdaterStartsWithModelAndProfileLanguage)
{
    // The updater of the program folder gets the model and the profile's language.
    WriteBytes(dir.filePath("bin/update.exe"), {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
    // The updater is a real file with the owner's execute right, although the fake host records
    // the start and runs nothing.
    QFile::setPermissions(dir.filePath("bin/update.exe"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const struct {
        int language;
        const char* argument;
    } cases[] = {{0, "KV2900-PC_V31200_Language-En"}, {1, "KV2900-PC_V31200_Language-Si"},
                 {2, "KV2900-PC_V31200_Language-Tr"}, {3, "KV2900-PC_V31200_Language-En"},
                 {7, "KV2900-PC_V31200_Language-En"}};
    const std::string updater = QDir(dir.filePath("bin")).filePath("update.exe").toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Profile()->WriteInt("Languages", "Language", c.language);
        host.started.clear();
        host.startedArguments.clear();
        CVelmoraApp app(host, NoUnitLibrary());
        ASSERT_TRUE(app.InitInstance());
        // Exactly one start is expected, and the check stops the test before the argument list is
        // read by index.
        ASSERT_EQ(host.started, std::vector<std::string>{updater});
        EXPECT_EQ(host.startedArguments[0], std::vector<std::string>{c.argument});
        app.ExitInstance();
    }
}

// The About box repeats the edition and the all-zero serial number of the demonstration's window
// title, and the product page follows the language until a profile entry names another address.
TEST_F(StartupTest, AboutBoxTextsAndProductPage)
{
    Profile()->WriteInt("Languages", "Language", 3);
    {
        CVelmoraApp app(host, NoUnitLibrary());
        ASSERT_TRUE(app.InitInstance());
        const CAboutInfo info = app.AboutInfo();
        EXPECT_EQ(info.editionText, "Standard V3.12(CN01)");
        EXPECT_EQ(info.serialText, "000000-0000");
        EXPECT_EQ(info.languageIndex, 3);
        EXPECT_EQ(info.helpFolder, host.folder + "/Help/Eng/");
        EXPECT_EQ(app.ProductPageAddress(), "https://www.vexora.example/en/products/");
        app.ExitInstance();
    }
    // The address is a setting.
    Profile()->WriteString("ProductPages", "English", "http://127.0.0.1/analyzers.html");
    // Made after the setting was written and the first application had left, so the address is
    // read by a start that finds it in the profile.
    CVelmoraApp app(host, NoUnitLibrary());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.ProductPageAddress(), "http://127.0.0.1/analyzers.html");
    app.ExitInstance();
}

// The menu offers the built-in languages and the entries of Language.txt, with the one in use
// checked. A language forced by Config.ini removes the other built-in ones but keeps the
// configured entries.
TEST_F(StartupTest, LanguageMenuFollowsTheConfigurationAndTheLanguageInUse)
{
    WriteBytes(dir.filePath("bin/Language.txt"), {'D', 'e', 'u', 't', 's', 'c', 'h', ',', 'g', 'e', 'r', 'm', 'a', 'n',
                                                 '.', 'd', 'l', 'l', ',', '7', '\n'});
    QDir().mkpath(dir.filePath("bin/lang/de"));
    // The library lies in a subfolder here, not beside the program as in the test of the language
    // commands, and the entry must still be offered.
    WriteBytes(dir.filePath("bin/lang/de/german.dll"), {'#', '\n'});
    WriteBytes(dir.filePath("bin/CHINESE.dll"), {'#', '\n'});
    using Items = std::vector<std::string>;  // text, command, check mark
    // In the last two cases the profile names another language than Config.ini, so the check mark
    // shows that the forced one wins.
    struct Case {
        const char* what;
        const char* config;  // Config.ini, empty: none
        int profileLanguage;
        Items items;
    };
    const Case cases[] = {
        {"English in use", "", 3,
         {"Chinese(Si) 33082 -", "Chinese(Tr) 33083 -", "Deutsch 3392 -", "English 33084 x"}},
        {"Simplified in use", "", 1,
         {"Chinese(Si) 33082 x", "Chinese(Tr) 33083 -", "Deutsch 3392 -", "English 33084 -"}},
        {"the entry in use", "", 7,
         {"Chinese(Si) 33082 -", "Chinese(Tr) 33083 -", "Deutsch 3392 x", "English 33084 -"}},
        {"configured Simplified only", "[LanguageInfo]\nbSing=YES\nLanguage=1\n", 3,
         {"Chinese(Si) 33082 x", "Deutsch 3392 -"}},
        {"configured English only", "[LanguageInfo]\nbSing=YES\nLanguage=3\n", 1, {"Deutsch 3392 -", "English 33084 x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the file of the pass before; an empty text in the table then means a start
        // without Config.ini.
        QFile::remove(dir.filePath("bin/Config.ini"));
        if (*c.config)
            WriteBytes(dir.filePath("bin/Config.ini"), std::vector<uint8_t>(c.config, c.config + std::strlen(c.config)));
        Profile()->WriteInt("Languages", "Language", c.profileLanguage);
        CVelmoraApp app(host, NoUnitLibrary());
        ASSERT_TRUE(app.InitInstance());
        Items items;
        // Text, command and mark are joined into one string, so a single comparison covers
        // content, order and check marks.
        for (const CLanguageMenuItem& m : app.LanguageMenuItems())
            items.push_back(m.text + " " + std::to_string(m.command) + (m.checked ? " x" : " -"));
        EXPECT_EQ(items, c.items);
        app.ExitInstance();
    }
}

// Menu texts carry their shortcut after a tab, which must be cut off before the text serves as a
// name: "Place A Bar\tCtrl+A" gives "Place A Bar".
TEST_F(StartupTest, ShortcutNamesComeFromTheMenu)
{
    host.menuTexts[{129, 57601}] = "\xE6\x89\x93\xE5\xBC\x80(O)...\tCtrl+O";
    host.menuTexts[{147, 32806}] = "Place A Bar\tCtrl+A";
    host.menuTexts[{129, 32795}] = "Single Run";  // no shortcut text
    CVelmoraApp app(host, NoUnitLibrary());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.GetMenuItemText(129, 57601), "\xE6\x89\x93\xE5\xBC\x80(O)...");
    EXPECT_EQ(app.GetMenuItemText(129, 32795), "Single Run");
    EXPECT_EQ(app.GetMenuItemText(129, 57602), "");
    std::map<uint16_t, std::string> names;
    // The table lists names with their command ids; turning it round lets the checks look a name
    // up by id. An id missing from the table gives an empty name and fails its check.
    for (const auto& [name, id] : app.GetAccelerators().GetNameTable())
        names[id] = name;
    EXPECT_EQ(names[57601], "\xE6\x89\x93\xE5\xBC\x80(O)...");
    // This name is found under another id: command 32989 takes the text of 32806 in menu 147.
    EXPECT_EQ(names[32989], "Place A Bar");
    EXPECT_EQ(names[57602], "Close");  // not in the menu: the map's own name
}
