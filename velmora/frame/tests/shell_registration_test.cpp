// The desktop entry and MIME type of ".qvs" under a given data folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "file_size_limit.h"
#include "kept_file.h"
#include "shell_registration.h"

using namespace velmora;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(ShellRegistration, WritesDesktopEntryAndMimeType)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    ASSERT_TRUE(RegisterShellFileTypes(root, "/opt/my apps/velmora 100%", "Vexora Logic Analyzer"));
    const std::string entry = ReadAll(root + "/applications/velmora.desktop");
    EXPECT_NE(entry.find("Exec=\"/opt/my apps/velmora 100%%\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=application/x-vexora-ladoc;"), std::string::npos);
    EXPECT_NE(entry.find("Name=Vexora Logic Analyzer"), std::string::npos);
    const std::string mime = ReadAll(root + "/mime/packages/velmora-ladoc.xml");
    EXPECT_NE(mime.find("<glob pattern=\"*.qvs\"/>"), std::string::npos);
    EXPECT_NE(mime.find("type=\"application/x-vexora-ladoc\""), std::string::npos);
    // A second start writes the same files again.
    EXPECT_TRUE(RegisterShellFileTypes(root, "/opt/velmora", "Vexora Logic Analyzer"));
    EXPECT_NE(ReadAll(root + "/applications/velmora.desktop").find("Exec=\"/opt/velmora\" %f"), std::string::npos);
}

TEST(ShellRegistration, QuotesSpecialsOfTheProgramPath)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    ASSERT_TRUE(RegisterShellFileTypes(root, "/a\"b$c\\d", "X"));
    EXPECT_NE(ReadAll(root + "/applications/velmora.desktop").find("Exec=\"/a\\\\\"b\\\\$c\\\\\\\\d\" %f"),
              std::string::npos);
}

TEST(ShellRegistration, RefusesAnUnwritableFolder)
{
    EXPECT_FALSE(RegisterShellFileTypes("/proc/velmora-no-such", "/opt/velmora", "X"));
    EXPECT_FALSE(RegisterShellFileTypes("", "/opt/velmora", "X"));
}

// A registration over older files on a disk that takes fewer bytes than they hold (a file size
// limit, as a full disk): it fails and the older desktop entry stays, the same file with the
// same bytes, with no file of its own beside it.
TEST(ShellRegistration, AWriteTheDiskCutsShortKeepsTheOlderEntry)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    ASSERT_TRUE(RegisterShellFileTypes(root, "/opt/velmora", "Vexora Logic Analyzer"));
    const velmora_test::KeptFile entry = velmora_test::KeptFile::Of(root + "/applications/velmora.desktop");
    const velmora_test::KeptFile mime = velmora_test::KeptFile::Of(root + "/mime/packages/velmora-ladoc.xml");
    bool registered = true;
    {
        velmora_test::FileSizeLimit limit(16);
        registered = RegisterShellFileTypes(root, "/opt/another velmora", "Vexora Logic Analyzer");
    }
    EXPECT_FALSE(registered);
    EXPECT_TRUE(entry.Unchanged());
    EXPECT_TRUE(mime.Unchanged());
    EXPECT_EQ(velmora_test::NamesIn(root + "/applications"), std::vector<std::string>{"velmora.desktop"});
    EXPECT_EQ(velmora_test::NamesIn(root + "/mime/packages"), std::vector<std::string>{"velmora-ladoc.xml"});
}
