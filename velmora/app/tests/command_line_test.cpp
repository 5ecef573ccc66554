// Command line: shell commands, the header of a project file named on it
// (files built here byte by byte) and the launcher's "OPT" request.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "command_line.h"

using namespace velmora;

namespace {

// Feeds argument lists, small binary files and a profile to the command line functions and
// compares what they return. The helper writes given bytes to a temporary folder and returns the
// full path, which the header case then passes on as a command line argument would be. Each case
// makes its own folder, which is removed with its QTemporaryDir, so nothing carries over between
// cases.
std::string WriteFile(const QTemporaryDir& dir, const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace

TEST(CommandLineTest, ShellCommands)
{
    struct Case {
        std::vector<std::string> args;
        ShellCommand command;
        const char* file;
        bool splash;
    };
    // Switches start with "/" or "-" and ignore case. /nologo only turns the splash off; whether a
    // file name follows still decides between new and open.
    const Case cases[] = {
        {{}, ShellCommand::fileNew, "", true},
        {{"/home/u/run 1.qvs"}, ShellCommand::fileOpen, "/home/u/run 1.qvs", true},
        {{"/DDE"}, ShellCommand::fileDDE, "", true},
        {{"-dde"}, ShellCommand::fileDDE, "", true},
        {{"/nologo"}, ShellCommand::fileNew, "", false},
        {{"/NoLogo", "a.qvc"}, ShellCommand::fileOpen, "a.qvc", false},
        {{"/p", "a.qvs"}, ShellCommand::filePrint, "a.qvs", true},
        {{"/pt", "a.qvs"}, ShellCommand::filePrintTo, "a.qvs", true},
        {{"/dev/x.qvs"}, ShellCommand::fileOpen, "/dev/x.qvs", true},  // a path that starts like a switch
    };
    for (const Case& c : cases) {
        const CCommandLineInfo info = ParseCommandLine(c.args);
        EXPECT_EQ(info.shellCommand, c.command) << CommandLineText(c.args);
        EXPECT_EQ(info.fileName, c.file);
        EXPECT_EQ(info.showSplash, c.splash);
    }
    // Arguments are joined with single spaces and no quotes, so the boundary around "b c" is lost
    // in the text.
    EXPECT_EQ(CommandLineText({"a", "b c"}), "a b c");
    EXPECT_EQ(MachineFilePath("\"/tmp/a b.qvs\""), "/tmp/a b.qvs");
    EXPECT_EQ(MachineFilePath("/tmp/a.qvs"), "/tmp/a.qvs");
    // A single quote character is both first and last, but it is not a pair and must stay.
    EXPECT_EQ(MachineFilePath("\""), "\"");
}

TEST(CommandLineTest, MachineFileHeader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Version 31100 (0x797C) and model code 28944 (0x7110), then more of the file.
    const std::string current = WriteFile(dir, "cap.qvs", {0x7C, 0x79, 0x00, 0x00, 0x10, 0x71, 0x00, 0x00, 0xAA});
    // Both fields are 32-bit with the low byte first: 0x38, 0x4F gives 0x4F38, which is 20280.
    const std::string older = WriteFile(dir, "old.qvc", {0x38, 0x4F, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00});
    // Seven bytes, one short of the two 4-byte fields, so the header must be refused.
    const std::string shortFile = WriteFile(dir, "short.qvs", {0x7C, 0x79, 0x00, 0x00, 0x10, 0x71, 0x00});

    CMachineFileHeader h;
    ASSERT_TRUE(ParseMachineFileArgument(current, h));
    EXPECT_EQ(h.fileVersion, 31100u);
    EXPECT_EQ(h.modelCode, 28944u);
    ASSERT_TRUE(ParseMachineFileArgument("\"" + older + "\"", h));
    EXPECT_EQ(h.fileVersion, 20280u);
    EXPECT_EQ(h.modelCode, 5u);

    // The values 1 and 2 are markers: a failed parse must leave the caller's header as it was,
    // even when the file holds part of one.
    CMachineFileHeader kept{1, 2};
    EXPECT_FALSE(ParseMachineFileArgument(shortFile, kept));
    EXPECT_FALSE(ParseMachineFileArgument("/DDE", kept));
    EXPECT_FALSE(ParseMachineFileArgument(dir.filePath("missing.qvs").toStdString(), kept));
    EXPECT_FALSE(ParseMachineFileArgument(dir.path().toStdString(), kept));  // a folder
    EXPECT_EQ(kept.fileVersion, 1u);
    EXPECT_EQ(kept.modelCode, 2u);
}

TEST(CommandLineTest, LauncherRequest)
{
    QTemporaryDir dir;
    plat::CProfile profile("TQM-A", "Vexora Logic Analyzer", dir.path().toStdString());
    // With nothing stored the request reads as 0, the same value as after clearing, so 0 means
    // that no file is asked for.
    EXPECT_EQ(ReadMachineFileRequest(profile), 0);
    profile.WriteInt("OPT", "OpenMachineFile", 28944);
    profile.WriteString("OPT", "OpenFileName", "/tmp/x.qvs");
    EXPECT_EQ(ReadMachineFileRequest(profile), 28944);
    EXPECT_EQ(ReadMachineFileName(profile), "/tmp/x.qvs");
    ClearMachineFileRequest(profile);
    EXPECT_EQ(ReadMachineFileRequest(profile), 0);
    EXPECT_EQ(ReadMachineFileName(profile), "");
    // Clearing empties the name but keeps the entry, so an empty name and a missing entry are
    // different states here.
    EXPECT_TRUE(profile.ValueExists("OPT", "OpenFileName"));
}
