// Capture Window of the waveform window: the record a stand-in tool reads from
// its standard input, the end of that input, the greyed command during a run,
// a missing tool and a tool that runs already.
#include "button_pane_fixture.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "tool_pipe.h"
#include "wave_frame_commands.h"
#include "wave_split_frame.h"

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

struct CaptureFixture : panetest::PaneDocFixture {
    QMdiArea area;
    QPointer<CWaveSplitFrame> frame;
    QTemporaryDir dir;
    std::vector<std::string> boxes;

    CaptureFixture()
    {
        plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return plat::IDOK;
        });
        AddChannels(1);
        area.resize(800, 600);
        area.show();
        frame = CreateWaveSplitFrame(&area, doc.get());
        if (frame) {
            frame->CaptureSetup().folder = dir.path().toStdString();
            // A name of its own: tests beside this one start and end tools of other names.
            frame->CaptureSetup().program = "GrabwellWave";
        }
    }
    ~CaptureFixture()
    {
        CCaptureTool::End();
        delete frame.data();
        plat::SetMessageBoxHandler(nullptr);
        plat::StringTable::Instance().SetLanguage(plat::langEnglish);
    }
    // A stand-in that copies its whole input to a file and ends by itself at its end.
    void WriteStandIn()
    {
        const std::string path = dir.filePath("GrabwellWave").toStdString();
        std::ofstream f(path);
        f << "#!/bin/sh\ncat > '" << dir.filePath("input.bin").toStdString() << "'\n"
          << "echo done > '" << dir.filePath("eof").toStdString() << "'\n";
        f.close();
        QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool WaitFor(const QString& name) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!QFile::exists(dir.filePath(name)) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return QFile::exists(dir.filePath(name));
    }
    bool Enabled() const
    {
        plat::CCmdUI ui(kFrameCmdCaptureWindow);
        frame->GetCommandTarget().Update(ui);
        return ui.IsEnabled();
    }
};

}  // namespace

TEST(WaveCaptureWindow, TheToolReadsTheRecordInTraditionalChineseAndEndsAtTheEndOfItsInput)
{
    CaptureFixture f;
    ASSERT_TRUE(f.frame);
    f.WriteStandIn();
    plat::StringTable::Instance().SetLanguage(plat::langTraditional);
    ASSERT_TRUE(f.frame->GetCommandTarget().Execute(kFrameCmdCaptureWindow));
    ASSERT_TRUE(f.WaitFor("eof")) << "the tool saw the end of its input";
    QFile in(f.dir.filePath("input.bin"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray got = in.readAll();
    ASSERT_EQ(got.size(), 177);
    std::vector<uint8_t> want(177, 0);
    want[4] = 2;  // Traditional Chinese
    const char* names[] = {"DATA1", "DATA2"};
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 5; ++c)
            want[static_cast<size_t>((i ? 122 : 72) + c)] = static_cast<uint8_t>(names[i][c]);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), want);
    // The stand-in ends by itself once its input is done.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (CCaptureTool::IsRunning() && std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(CCaptureTool::IsRunning());
    EXPECT_TRUE(f.boxes.empty());
}

TEST(WaveCaptureWindow, LanguageFieldFollowsTheInterfaceLanguage)
{
    struct Case {
        plat::StringLanguage language;
        int32_t field;
    };
    const Case cases[] = {{plat::langSimplified, 1}, {plat::langTraditional, 2}, {plat::langEnglish, 3}};
    CaptureFixture f;
    ASSERT_TRUE(f.frame);
    // No tool in the folder: the record is still filled before the start fails.
    for (const Case& c : cases) {
        plat::StringTable::Instance().SetLanguage(c.language);
        f.frame->OnCaptureWindow();
        EXPECT_EQ(f.frame->PipeHeader().GetLanguage(), c.field) << c.language;
    }
}

TEST(WaveCaptureWindow, MissingToolIsNamedAndASecondAttemptTriesAgain)
{
    CaptureFixture f;
    ASSERT_TRUE(f.frame);
    EXPECT_EQ(f.frame->OnCaptureWindow(), CCaptureTool::kNotFound);
    EXPECT_EQ(f.frame->OnCaptureWindow(), CCaptureTool::kNotFound);
    EXPECT_EQ(f.boxes, (std::vector<std::string>{"The Grabwell.exe can't be found.", "The Grabwell.exe can't be found."}));
}

TEST(WaveCaptureWindow, ToolRunningUnderItsNameIsNotStartedAgain)
{
    CaptureFixture f;
    ASSERT_TRUE(f.frame);
    f.WriteStandIn();
    // A tool of that name started by someone else, found in the user's processes (a name of
    // this run's own: another run of this test at the same time starts one too).
    const std::string name = "GrabW" + std::to_string(QCoreApplication::applicationPid());
    const QString other = f.dir.filePath(QString::fromStdString(name));
    {
        // One process that waits on its input and starts none: a loop of "sleep"s would leave,
        // for a moment after each fork, a child under the script's name that outlives the kill.
        std::ofstream s(other.toStdString());
        s << "#!/bin/sh\nread line\n";
    }
    QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess running;
    running.setStandardOutputFile(QProcess::nullDevice());
    running.setStandardErrorFile(QProcess::nullDevice());
    running.start(other, {});
    ASSERT_TRUE(running.waitForStarted(5000));
    f.frame->CaptureSetup().runningElsewhere = [name] { return IsUserProcessRunning({name}); };
    EXPECT_EQ(f.frame->OnCaptureWindow(), CCaptureTool::kAlreadyRunning);
    EXPECT_FALSE(QFile::exists(f.dir.filePath("input.bin")));
    running.kill();
    ASSERT_TRUE(running.waitForFinished(5000));
    ASSERT_FALSE(IsUserProcessRunning({name})) << "the other tool is gone";
    // Once it is gone the command starts the tool.
    EXPECT_EQ(f.frame->OnCaptureWindow(), CCaptureTool::kStarted);
    EXPECT_TRUE(f.WaitFor("eof"));
    EXPECT_TRUE(f.boxes.empty());
}

TEST(WaveCaptureWindow, GreyedWhileACaptureRuns)
{
    CaptureFixture f;
    ASSERT_TRUE(f.frame);
    EXPECT_TRUE(f.Enabled());
    f.doc->m_bRunning = true;
    EXPECT_FALSE(f.Enabled());
    f.doc->m_bRunning = false;
    EXPECT_TRUE(f.Enabled());
}
