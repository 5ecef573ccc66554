// Texts by id in three languages, English fallback and language files.
#include "platform/string_table.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Each row holds an id, the English, Simplified and Traditional texts, and a flag marking a
// triplet, whose next two ids name its translations. A null or an empty translation both mean that
// English is used; row 61478 has one of each.
const plat::StringEntry kTable[] = {
    {61675, "Logic Analyzer have one", "\xE5\xB7\xB2\xE6\x9C\x89", "\xE5\xB7\xB2\xE6\x9C\x89\xE4\xB8\x80", true},
    {61478, "The file has changed!\r\nDo you want to save it before exiting?", nullptr, ""},
    {61536, "Only English", nullptr, nullptr},
    {61539, "Simplified only", "SI", nullptr},
};

// Gives each test its own table filled from kTable, so languages, files and replaced rows do not
// carry over to the next test.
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
    // Language 1 reads the Simplified text and 2 the Traditional one; 0, 3 and -5 all read
    // English. For 61539 language 1 gives "SI", but 2 has no text and falls back to "Simplified
    // only". An unknown id gives an empty string.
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
        // Passing the language explicitly must give the same text as setting it first.
        EXPECT_EQ(table.LoadString(c.id, c.language), c.expected) << "language " << c.language << " id " << c.id;
    }
}

TEST_F(StringTableTest, OnlyTripletRowsAnswerForTheirNeighbours)
{
    // The neighbours of a triplet give the same text in all three languages: 61676 stays
    // Simplified even when the current language is English.
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        table.SetLanguage(language);
        // 61675 is listed as a triplet: 61676 and 61677 are its translations by their own ids.
        EXPECT_EQ(table.LoadString(61676), "\xE5\xB7\xB2\xE6\x9C\x89");
        EXPECT_EQ(table.LoadString(61677), "\xE5\xB7\xB2\xE6\x9C\x89\xE4\xB8\x80");
        EXPECT_TRUE(table.HasString(61677));
        // A triplet covers its own id and the next two, so 61678 is already outside it.
        EXPECT_FALSE(table.HasString(61678));
        // 61536 and 61478 are single ids: their neighbours are not theirs.
        EXPECT_EQ(table.LoadString(61537), "");
        EXPECT_EQ(table.LoadString(61538), "");
        EXPECT_EQ(table.LoadString(61479), "");
        EXPECT_FALSE(table.HasString(61537));
        EXPECT_FALSE(table.HasString(61479));
        // 61539 is a row of its own, not 61536's Traditional member.
        EXPECT_EQ(table.LoadString(61539), language == 1 ? "SI" : "Simplified only");
    }
}

TEST(StringTableNeighbours, AnUnregisteredIdNeverTakesThePreviousText)
{
    // Two texts that lie next to each other: before the second one is registered it is
    // unknown, not the first one's translation slot.
    plat::StringTable table;
    const plat::StringEntry first[] = {{61795, "There is a lack of an important la.opt file, the software will not start.",
                                        nullptr, nullptr}};
    table.Register(first);
    // With only 61795 registered, 61796 must stay unknown in every language tried, including those
    // in which a triplet would have a translation.
    for (int language : {0, 1, 2, 3}) {
        table.SetLanguage(language);
        EXPECT_EQ(table.LoadString(61796), "") << language;
        EXPECT_FALSE(table.HasString(61796));
    }
    const plat::StringEntry second[] = {{61796, "Hardware Searching failed!", nullptr, nullptr}};
    table.Register(second);
    table.SetLanguage(1);
    EXPECT_EQ(table.LoadString(61796), "Hardware Searching failed!");
    // The second registration adds to the first; both ids are listed.
    EXPECT_EQ(table.RegisteredIds(), (std::vector<unsigned>{61795, 61796}));
}

TEST_F(StringTableTest, LaterRegistrationReplacesTheRow)
{
    // The new row replaces the old one as a whole. It has no Traditional text, so language 2 falls
    // back to the new English "Replaced" and not to the old one.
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
        // The inner block closes the stream, so the file is fully written before it is loaded.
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
    // The count covers only the lines taken: 61536, 61478 and 70000. The byte order mark, the
    // comment and the empty line are passed over, and a bad line does not stop the ones after it.
    // An id that is not registered still counts.
    EXPECT_EQ(table.LoadLanguageFile(path, 1), 3);
    table.SetLanguage(1);
    EXPECT_EQ(table.LoadString(61536), "\xE4\xB8\xAD\xE6\x96\x87");
    // A text from a file for 61536 does not make its neighbour known.
    EXPECT_EQ(table.LoadString(61537), "");
    // The file holds a backslash and an n, which load as a line break, and two backslashes, which
    // load as one.
    EXPECT_EQ(table.LoadString(61478), "line one\nline two\\");
    EXPECT_EQ(table.LoadString(61675), "\xE5\xB7\xB2\xE6\x9C\x89");  // garbled line left it alone
    EXPECT_EQ(table.LoadString(61539), "SI");
    EXPECT_EQ(table.LoadString(70000), "not registered yet");
    // English and the other language keep their texts.
    EXPECT_EQ(table.LoadString(61536, 0), "Only English");
    EXPECT_EQ(table.LoadString(61536, 2), "Only English");

    table.ClearLanguageFiles();
    // The language is still 1, but 61536 has no built-in Simplified text, so English comes back.
    EXPECT_EQ(table.LoadString(61536), "Only English");

    EXPECT_EQ(table.LoadLanguageFile(dir.path().toStdString() + "/missing.txt", 1), -1);
    // The file exists, yet languages 0 and 3 are refused with -1, the same result as for a missing
    // file. Both stand for the built-in English.
    EXPECT_EQ(table.LoadLanguageFile(path, 0), -1);
    EXPECT_EQ(table.LoadLanguageFile(path, 3), -1);
}

TEST_F(StringTableTest, TextsWithoutIdsAndAnAdditionalLanguage)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/de.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "61536\tNur Englisch\\n\n"
            << "text\t&File\t&Datei\\tx\n"
            << "text\t\tno English\n"
            << "text\tOnly one field\n";
    }
    // Two lines count: the one for 61536 and the one for "&File". A text line with an empty
    // English field or without a translation is skipped.
    EXPECT_EQ(table.LoadLanguageFile(path, 7), 2);
    table.SetLanguage(7);
    EXPECT_EQ(table.GetLanguage(), 0);  // the built-in texts are the English ones
    EXPECT_EQ(table.LoadString(61536), "Nur Englisch\n");
    // An id the file does not give falls back to English.
    EXPECT_EQ(table.LoadString(61675), "Logic Analyzer have one");
    // TranslateText looks the text up by its English wording and returns it unchanged when the
    // file has no entry, as "&Window" shows.
    EXPECT_EQ(table.TranslateText("&File"), "&Datei\tx");
    EXPECT_EQ(table.TranslateText("&Window"), "&Window");
    // The file stays loaded, but its texts apply only while language 7 is selected.
    table.SetLanguage(0);
    EXPECT_EQ(table.TranslateText("&File"), "&File");
    EXPECT_EQ(table.LoadString(61536), "Only English");
}

TEST(StringTableProcess, ShorthandsUseTheProcessTable)
{
    const plat::StringEntry rows[] = {{65019, "Shared", "S", "T"}};
    plat::RegisterStrings(rows);
    // RegisterStrings and LoadString take no table, so the language is set on the shared instance.
    // That instance outlives the test, and the switch to 0 below also leaves it in English.
    plat::StringTable::Instance().SetLanguage(2);
    EXPECT_EQ(plat::LoadString(65019), "T");
    plat::StringTable::Instance().SetLanguage(0);
    EXPECT_EQ(plat::LoadString(65019), "Shared");
}

}  // namespace
