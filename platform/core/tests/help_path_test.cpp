// The help page a name stands for, over a small staged help folder: the spellings the programs
// use ("%20" or spaces, "Help" or "help") find one file, a Chinese folder without the page finds
// the English one, and nothing is found for a page that is not there.
#include "platform/help_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class HelpPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("help_path_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        for (const char* page : {"help/Eng/Velmora/Intro Part/Bus List.htm", "help/Eng/Velmora/index.htm",
                                 "help/Si/Velmora/only.htm", "help/Ostrana_gb.pdf"}) {
            fs::create_directories((root / page).parent_path());
            std::ofstream(root / page) << page;
        }
    }
    void TearDown() override { fs::remove_all(root); }
    std::string At(const std::string& page) const { return (root / page).string(); }
    fs::path root;
};

TEST(HelpTopic, EscapesAreDecodedAndAStrayPercentStays)
{
    EXPECT_EQ(plat::DecodeHelpTopic("::/A%20B/C%20D.htm"), "::/A B/C D.htm");
    EXPECT_EQ(plat::DecodeHelpTopic("100%"), "100%");
    EXPECT_EQ(plat::DecodeHelpTopic("%2"), "%2");
    EXPECT_EQ(plat::DecodeHelpTopic("%zz%41"), "%zzA");
}

TEST_F(HelpPath, EachSpellingFindsThePageThatIsThere)
{
    struct Case {
        const char* asked;
        const char* found;  // empty: nothing
    };
    const Case cases[] = {
        {"help/Eng/Velmora/Intro Part/Bus List.htm", "help/Eng/Velmora/Intro Part/Bus List.htm"},
        {"Help/Eng/Velmora/index.htm", "help/Eng/Velmora/index.htm"},
        {"HELP/eng/velmora/INDEX.HTM", "help/Eng/Velmora/index.htm"},
        // A Chinese folder without the page: the English page; with it: its own.
        {"help/Si/Velmora/index.htm", "help/Eng/Velmora/index.htm"},
        {"Help/Tr/Velmora/Intro Part/Bus List.htm", "help/Eng/Velmora/Intro Part/Bus List.htm"},
        {"help/Si/Velmora/only.htm", "help/Si/Velmora/only.htm"},
        {"Help/FirstConnect_gb.pdf", ""},
        {"help/Ostrana_gb.pdf", "help/Ostrana_gb.pdf"},
        {"help/Eng/Velmora/missing.htm", ""},
        {"help/Tr/Velmora/only.htm", ""},
        {"help/Eng/Velmora", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(plat::ResolveHelpPage(At(c.asked)), *c.found ? At(c.found) : std::string());
    }
    // A decoder's path with doubled slashes reads as one.
    EXPECT_EQ(plat::ResolveHelpPage(root.string() + "//help//Si//Velmora/index.htm"), At("help/Eng/Velmora/index.htm"));
}

// A topic that climbs out of the help folder finds nothing, even where the file it names is
// there, written with ".." or with its escapes; a ".." that stays inside the tree still works.
TEST_F(HelpPath, ATopicLeadingOutOfTheHelpFolderFindsNothing)
{
    std::ofstream(root / "secret.txt") << "not help";
    fs::create_directories(root / "help/Eng/Velmora");
    struct Case {
        const char* asked;
        const char* found;  // empty: nothing
    };
    const Case cases[] = {
        {"help/Eng/Velmora/../../../secret.txt", ""},
        {"help/Eng/Velmora/%2e%2e/%2E%2E/%2e%2e/secret.txt", ""},
        {"help/Eng/Velmora/..%2f..%2f..%2fsecret.txt", ""},
        {"help/Si/Velmora/../../../secret.txt", ""},
        {"help/Eng/Velmora/Intro Part/../index.htm", "help/Eng/Velmora/Intro Part/../index.htm"},
        {"help/Eng/Velmora/../../Ostrana_gb.pdf", "help/Eng/Velmora/../../Ostrana_gb.pdf"},
    };
    ASSERT_TRUE(fs::is_regular_file(At("help/Eng/Velmora/../../../secret.txt")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(plat::ResolveHelpPage(At(c.asked)), *c.found ? At(c.found) : std::string());
    }
}

// Links inside the help tree are judged by where they lead: a page or a folder linked to a place
// outside it finds nothing (also where the outside place has a "help" folder of its own, and in
// the English fallback); a link that stays inside the tree still finds its page.
TEST_F(HelpPath, ALinkInTheTreeLeadingOutFindsNothing)
{
    std::ofstream(root / "secret.txt") << "not help";
    fs::create_directories(root / "outside/help");
    std::ofstream(root / "outside/help/page.htm") << "not help either";
    fs::create_symlink(root / "secret.txt", root / "help/Eng/Velmora/out.htm");
    fs::create_symlink("../../../secret.txt", root / "help/Eng/Velmora/relative.htm");
    fs::create_directory_symlink(root / "outside", root / "help/Eng/Velmora/Out Part");
    fs::create_directory_symlink(root, root / "help/Eng/Velmora/Up");
    fs::create_symlink("index.htm", root / "help/Eng/Velmora/alias.htm");
    fs::create_directory_symlink("Intro Part", root / "help/Eng/Velmora/Intro");
    struct Case {
        const char* asked;
        const char* found;  // empty: nothing
    };
    const Case cases[] = {
        {"help/Eng/Velmora/out.htm", ""},
        {"help/Eng/Velmora/relative.htm", ""},
        {"help/Si/Velmora/out.htm", ""},
        {"help/Eng/Velmora/OUT.HTM", ""},
        {"help/Eng/Velmora/Out Part/help/page.htm", ""},
        {"help/Eng/Velmora/Up/secret.txt", ""},
        {"help/Eng/Velmora/Up/help/Ostrana_gb.pdf", "help/Eng/Velmora/Up/help/Ostrana_gb.pdf"},
        {"help/Eng/Velmora/alias.htm", "help/Eng/Velmora/alias.htm"},
        {"help/Eng/Velmora/Intro/Bus List.htm", "help/Eng/Velmora/Intro/Bus List.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(plat::ResolveHelpPage(At(c.asked)), *c.found ? At(c.found) : std::string());
    }
}

}  // namespace
