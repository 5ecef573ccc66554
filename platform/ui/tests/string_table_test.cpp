// Texts by id in three languages, English fallback and language files.
#include "platform/string_table.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

const plat::StringEntry kTable[] = {
    {61675, "Logic Analyzer have one", "\xE5\xB7\xB2\xE6\x9C\x89", "\xE5\xB7\xB2\xE6\x9C\x89\xE4\xB8\x80"},
    {61478, "The file has changed!\r\nDo you want to save it before exiting?", nullptr, ""},
    {61536, "Only English", nullptr, nullptr},
    {61539, "Simplified only", "SI", nullptr},
};

class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override { table.Register(kTable); }
    plat::StringTable table;
};

TEST_F(StringTableTest, CurrentLanguageWithEnglishFallback)
{
    struct Case {
        int language;
        unsigned id;
        std::string expected;
    };
    const Case cases[] = {
        {0, 61675, "Logic Analyzer have one"},
        {1, 61675, "\xE5\xB7\xB2\xE6\x9C\x89"},
        {2, 61675, "\xE5\xB7\xB2\xE6\x9C\x89\xE4\xB8\x80"},
        {1, 61478, "The file has changed!\r\nDo you want to save it before exiting?"},
        {2, 61478, "The file has changed!\r\nDo you want to save it before exiting?"},
        {2, 61536, "Only English"},
        {1, 61539, "SI"},
        {2, 61539, "Simplified only"},
        {3, 61675, "Logic Analyzer have one"},  // the host's "3 English"
        {-5, 61675, "Logic Analyzer have one"},
        {1, 99999, ""},
    };
    for (const Case& c : cases) {
        table.SetLanguage(c.language);
        EXPECT_EQ(table.LoadString(c.id), c.expected) << "language " << c.language << " id " << c.id;
        EXPECT_EQ(table.LoadString(c.id, c.language), c.expected) << "language " << c.language << " id " << c.id;
    }
}

TEST_F(StringTableTest, TripletMembersByTheirOwnIds)
{
    table.SetLanguage(0);
    EXPECT_EQ(table.LoadString(61676), "\xE5\xB7\xB2\xE6\x9C\x89");
    EXPECT_EQ(table.LoadString(61677), "\xE5\xB7\xB2\xE6\x9C\x89\xE4\xB8\x80");
    EXPECT_EQ(table.LoadString(61537), "Only English");
    EXPECT_TRUE(table.HasString(61677));
    EXPECT_FALSE(table.HasString(61678));
    // 61539 is a base of its own, not 61536's Traditional member.
    EXPECT_EQ(table.LoadString(61539), "Simplified only");
}

TEST_F(StringTableTest, LaterRegistrationReplacesTheRow)
{
    const plat::StringEntry again[] = {{61536, "Replaced", "R1", nullptr}};
    table.Register(again);
    table.SetLanguage(1);
    EXPECT_EQ(table.LoadString(61536), "R1");
    table.SetLanguage(2);
    EXPECT_EQ(table.LoadString(61536), "Replaced");
}

TEST_F(StringTableTest, LanguageFileReplacesOneLanguageAndSkipsGarbledLines)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/Si.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "\xEF\xBB\xBF# translated texts\r\n"
            << "61536\t\xE4\xB8\xAD\xE6\x96\x87\r\n"   // taken
            << "61478\tline one\\nline two\\\\\n"        // taken, escapes undone
            << "\n"
            << "no tab here\n"
            << "12x\tbad id\n"
            << "\tno id\n"
            << "61675\tbad \\q escape\n"
            << "61539\t\xFF\xFE not utf-8\n"
            << "70000\tnot registered yet\n";          // taken
    }
    EXPECT_EQ(table.LoadLanguageFile(path, 1), 3);
    table.SetLanguage(1);
    EXPECT_EQ(table.LoadString(61536), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(table.LoadString(61537), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(table.LoadString(61478), "line one\nline two\\");
    EXPECT_EQ(table.LoadString(61675), "\xE5\xB7\xB2\xE6\x9C\x89");  // garbled line left it alone
    EXPECT_EQ(table.LoadString(61539), "SI");
    EXPECT_EQ(table.LoadString(70000), "not registered yet");
    // English and the other language keep their texts.
    EXPECT_EQ(table.LoadString(61536, 0), "Only English");
    EXPECT_EQ(table.LoadString(61536, 2), "Only English");

    table.ClearLanguageFiles();
    EXPECT_EQ(table.LoadString(61536), "Only English");

    EXPECT_EQ(table.LoadLanguageFile(dir.path().toStdString() + "/missing.txt", 1), -1);
    EXPECT_EQ(table.LoadLanguageFile(path, 0), -1);
}

TEST(StringTableProcess, ShorthandsUseTheProcessTable)
{
    const plat::StringEntry rows[] = {{65019, "Shared", "S", "T"}};
    plat::RegisterStrings(rows);
    plat::StringTable::Instance().SetLanguage(2);
    EXPECT_EQ(plat::LoadString(65019), "T");
    plat::StringTable::Instance().SetLanguage(0);
    EXPECT_EQ(plat::LoadString(65019), "Shared");
}

}  // namespace
