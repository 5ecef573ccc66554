// The folder a file dialog starts in: the one last used for its kind of file while it exists
// and is not the program's own, else the documents folder.
#include "platform/dialog_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/profile.h"

namespace {

// Runs the start-folder functions against a throwaway home and profile, so the user's own folders
// and settings stay out of it. SetUp points HOME and XDG_CONFIG_HOME into a temporary folder and
// installs a profile kept there as the process-wide default. The tests then remember folders
// through that profile and compare the start folder or path that comes back.
class DialogFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Copied into a string before setenv, because the pointer getenv returns may not survive a
        // change of the variable.
        m_oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        ::setenv("HOME", (Dir() + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (Dir() + "/home/.config").c_str(), 1);
        std::filesystem::create_directories(Dir() + "/home");
        m_profile = std::make_shared<plat::CProfile>(plat::kProfileRoot, plat::kProfileAppKey, Dir() + "/config");
        plat::CProfile::SetDefault(m_profile);
        // applicationDirPath needs an application object, and a process may hold just one, so an
        // existing one is reused.
        if (!QCoreApplication::instance())
            m_app = std::make_unique<QCoreApplication>(m_argc, m_argv);
    }
    void TearDown() override
    {
        ::setenv("HOME", m_oldHome.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        plat::CProfile::SetDefault(nullptr);
    }
    std::string Dir() const { return QDir::cleanPath(m_dir.path()).toStdString(); }

    // Declared first and so destroyed last: the profile's destructor still syncs its file into
    // this folder.
    QTemporaryDir m_dir;
    std::string m_oldHome;
    std::shared_ptr<plat::CProfile> m_profile;
    // QCoreApplication keeps references to argc and argv, so these members stand before m_app and
    // outlive it.
    int m_argc = 1;
    char m_name[8] = "program";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
};

TEST_F(DialogFolders, StartInTheFolderLastUsedForTheKindElseInTheDocumentsFolder)
{
    const std::string documents = Dir() + "/home/Documents";
    EXPECT_EQ(plat::DocumentsFolder(), documents);
    EXPECT_TRUE(std::filesystem::is_directory(documents)) << "made when missing";

    const std::string work = Dir() + "/work";
    std::filesystem::create_directories(work);
    struct Case {
        const char* what;
        std::string remembered;  // empty: nothing kept
        std::string expected;
    } cases[] = {
        {"nothing kept", "", documents},
        {"a kept folder", work, work},
        {"a kept folder that is gone", Dir() + "/gone", documents},
        {"the program's own folder", QCoreApplication::applicationDirPath().toStdString(), documents},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one profile and kind, so "nothing kept" has to delete the value rather
        // than skip the write.
        if (c.remembered.empty())
            m_profile->DeleteValue(plat::kDialogFoldersSection, "Project");
        else
            plat::RememberDialogFolder(*m_profile, "Project", c.remembered, true);
        EXPECT_EQ(plat::DialogStartFolder(*m_profile, "Project"), c.expected);
    }

    // A chosen file keeps its folder for its kind only.
    plat::RememberDialogFolder(*m_profile, "Project", work + "/a.qvs");
    // The loop left the program's own folder remembered, so this answer can come only from the
    // file's path.
    EXPECT_EQ(plat::DialogStartFolder(*m_profile, "Project"), work);
    EXPECT_EQ(plat::DialogStartFolder(*m_profile, "Export Waveform"), documents);
}

TEST_F(DialogFolders, ASuggestedNameGoesIntoTheStartFolderUnlessItsOwnFolderIsUsable)
{
    const std::string documents = Dir() + "/home/Documents";
    const std::string work = Dir() + "/work";
    std::filesystem::create_directories(work);
    const std::string program = QCoreApplication::applicationDirPath().toStdString();
    // Nothing is remembered for this kind, so a replaced folder becomes the documents folder:
    // "<dir>/gone/list.txt" keeps its name and turns into "<documents>/list.txt".
    const struct {
        std::string suggested, expected;
    } cases[] = {
        {"", ""},
        {"Untitled1", documents + "/Untitled1"},
        {program + "/Untitled1.qvs", documents + "/Untitled1.qvs"},
        {Dir() + "/gone/list.txt", documents + "/list.txt"},
        {work + "/list.txt", work + "/list.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::DialogStartPath("Export Packet List", c.suggested), c.expected) << c.suggested;
}

}  // namespace
