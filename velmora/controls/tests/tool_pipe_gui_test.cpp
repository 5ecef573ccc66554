// The screen-capture hand-over: the 176-byte header, the 177 bytes a stand-in
// tool reads from its input (which then ends), the tool already running, and
// the message for a missing tool.
#include "tool_pipe.h"

#include "platform/message_box.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace velmora;

TEST(ToolPipeHeaderBytes, ConstructedRecord)
{
    ToolPipeHeader h;
    const auto& b = h.Bytes();
    ASSERT_EQ(b.size(), 176u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[4], 3);
    EXPECT_EQ(b[5] | b[6] | b[7], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[72])), "DATA1");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[122])), "DATA2");
    for (size_t i = 0; i < b.size(); ++i) {
        const bool text = (i >= 72 && i < 77) || (i >= 122 && i < 127);
        if (i != 4 && !text) {
            EXPECT_EQ(b[i], 0) << "byte " << i;
        }
    }
    h.SetLanguage(ToolPipeHeader::kTraditionalChinese);
    EXPECT_EQ(h.Bytes()[4], 2);
    EXPECT_EQ(h.GetLanguage(), 2);
    const std::vector<uint8_t> sent = h.WithPayload("");
    ASSERT_EQ(sent.size(), 177u);
    EXPECT_EQ(sent[176], 0);
}

class CaptureToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return plat::IDOK;
        });
        setup.folder = dir.path().toStdString();
        setup.program = "GrabwellStandIn";  // never the names the program looks for
    }
    void TearDown() override
    {
        CCaptureTool::End();
        plat::SetMessageBoxHandler(nullptr);
    }
    // A stand-in that copies its whole input to a file and then waits for `hold` seconds.
    void WriteStandIn(int hold, const QString& name = "GrabwellStandIn")
    {
        const std::string path = dir.filePath(name).toStdString();
        std::ofstream f(path);
        f << "#!/bin/sh\ncat > '" << dir.filePath("input.bin").toStdString() << "'\n"
          << "echo done > '" << dir.filePath("eof").toStdString() << "'\n"
          // Away from the test's own output: once the tool is ended nothing
          // holds it open, so the test ends when the tool does.
          << "sleep " << hold << " </dev/null >/dev/null 2>&1\n";
        f.close();
        QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QTemporaryDir dir;
    CaptureToolSetup setup;
    std::vector<std::string> boxes;
};

TEST_F(CaptureToolTest, StandInReadsTheRecordAndTheEndOfItsInput)
{
    // Its own name: closing main frames in tests running beside this one end every "Grabwell".
    setup.program = "GrabwellPipe";
    WriteStandIn(30, "GrabwellPipe");
    ToolPipeHeader h;
    h.SetLanguage(1);
    ASSERT_EQ(CCaptureTool::Launch(h, setup), CCaptureTool::kStarted);
    // cat ends only when the write end is closed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!QFile::exists(dir.filePath("eof")) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(QFile::exists(dir.filePath("eof"))) << "the tool saw the end of its input";
    QFile in(dir.filePath("input.bin"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray got = in.readAll();
    const std::vector<uint8_t> want = h.WithPayload("");
    ASSERT_EQ(got.size(), 177);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), want);
    // Still running: only brought forward, nothing started again.
    EXPECT_TRUE(CCaptureTool::IsRunning());
    EXPECT_EQ(CCaptureTool::Launch(h, setup), CCaptureTool::kAlreadyRunning);
    CCaptureTool::End();
    EXPECT_FALSE(CCaptureTool::IsRunning());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CaptureToolTest, MissingToolIsNamedInTheMessage)
{
    EXPECT_EQ(CCaptureTool::Launch(ToolPipeHeader(), setup), CCaptureTool::kNotFound);
    EXPECT_EQ(boxes, (std::vector<std::string>{"The Grabwell.exe can't be found."}));
    EXPECT_FALSE(CCaptureTool::IsRunning());
}

TEST_F(CaptureToolTest, EndsTheUsersHelperProcessesByName)
{
    // A name of its own, so the stand-ins of tests running beside this one are left alone.
    setup.program = "GrabwellEnd";
    WriteStandIn(30, "GrabwellEnd");
    ASSERT_EQ(CCaptureTool::Launch(ToolPipeHeader(), setup), CCaptureTool::kStarted);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!QFile::exists(dir.filePath("eof")) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(EndUserProcessesNamed({"GrabwellEndNone"}), 0);  // a name no test starts
    EXPECT_EQ(EndUserProcessesNamed({"GrabwellEnd"}), 1);
}
