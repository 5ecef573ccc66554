// Language: "Config.ini", "Language.txt" and the folder walk, the choice
// table (forced, profile, system language), help folders, locale ids.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <set>

#include "language.h"

using namespace velmora;

namespace {

// Tests how the interface language is read from files and then chosen. The file tests write small
// inputs into temporary folders through WriteText, which creates the parent folders first because
// ofstream does not, and writes in binary mode so that "\r\n" reaches the parser unchanged. The
// choice tests need no files: ChooseLanguage gets its inputs in a struct and a lambda that
// pretends to load libraries.
void WriteText(const QString& path, const std::string& text)
{
    QDir().mkpath(QFileInfo(path).path());
    std::ofstream(path.toStdString(), std::ios::binary) << text;
}

}  // namespace

TEST(LanguageFilesTest, ConfigIni)
{
    struct Case {
        const char* text;
        bool forced;
        int language;
    };
    // The language number is reported even when nothing is forced: "7x" gives 7 from its leading
    // digits with forced false. Keys in a foreign section are ignored, so the [Other] row keeps
    // the default 1 although its text says 2.
    const Case cases[] = {
        {"[LanguageInfo]\nbSing=YES\nLanguage=2\n", true, 2},
        {"[LanguageInfo]\r\nbSing = YES\r\nLanguage = 3\r\n", true, 3},
        {"[LanguageInfo]\nbSing=yes\nLanguage=2\n", false, 2},  // case-sensitive value
        {"[languageinfo]\nBSING=YES\n", true, 1},                 // names in any case, default language 1
        {"[Other]\nbSing=YES\nLanguage=2\n", false, 1},
        {"[LanguageInfo]\nLanguage=7x\n", false, 7},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        WriteText(dir.filePath("Config.ini"), c.text);
        const CConfigIni cfg = ReadConfigIni(dir.path().toStdString());
        EXPECT_TRUE(cfg.readable) << c.text;
        EXPECT_EQ(cfg.forced, c.forced) << c.text;
        EXPECT_EQ(cfg.forcedLanguage, c.language) << c.text;
    }
    // A folder without Config.ini must be told apart by readable, and it must not force a
    // language.
    QTemporaryDir none;
    const CConfigIni missing = ReadConfigIni(none.path().toStdString());
    EXPECT_FALSE(missing.readable);
    EXPECT_FALSE(missing.forced);
}

TEST(LanguageFilesTest, LanguageLinesAndFolderWalk)
{
    CLanguageEntry e;
    ASSERT_TRUE(ParseLanguageLine("Deutsch,lang/DE,1.dll,7", e));
    EXPECT_EQ(e.displayName, "Deutsch");
    EXPECT_EQ(e.library, "lang/DE,1.dll");  // everything between the first and the last comma
    EXPECT_EQ(e.id, 7);
    // Blanks before the id are skipped and reading stops at the first non-digit, so " 12abc" gives
    // 12. An empty id field gives 0 and the line still counts; the line without a comma is
    // rejected.
    ASSERT_TRUE(ParseLanguageLine("Français,fr.dll, 12abc", e));
    EXPECT_EQ(e.id, 12);
    ASSERT_TRUE(ParseLanguageLine("X,x.dll,", e));
    EXPECT_EQ(e.id, 0);
    EXPECT_FALSE(ParseLanguageLine("no comma", e));

    QTemporaryDir dir;
    const QString root = dir.path();
    // The list and the disk differ in case on purpose: "German.DLL" must match german.dll, and
    // "french.dll" must match French.dll. The entries report the library in lower case either way.
    WriteText(root + "/Language.txt", "Deutsch,German.DLL,7\r\nFrancais,french.dll,12\nJapanese,ja.dll,17\n");
    WriteText(root + "/german.dll", "x");
    WriteText(root + "/sub/French.dll", "x");
    // A second copy of a listed library in another folder yields a second entry of its own.
    WriteText(root + "/sub/deeper/german.dll", "x");
    // Folders whose name starts with a dot are skipped, so Japanese is listed but gets no entry.
    WriteText(root + "/.hidden/ja.dll", "x");
    WriteText(root + "/other.txt", "x");
    QDir(root).mkpath("sub/loop");
    QFile::link(root, root + "/sub/loop/up");  // a link back up is not followed

    const std::vector<CLanguageEntry> entries = ScanLanguageFolders(root.toStdString());
    // A multiset ignores the order of the folder walk but still counts duplicates; a plain set
    // would merge the two german.dll entries and hide a lost one.
    std::multiset<std::string> libraries;
    for (const CLanguageEntry& x : entries)
        libraries.insert(x.library + "/" + x.displayName + "/" + std::to_string(x.id));
    EXPECT_EQ(libraries, (std::multiset<std::string>{"german.dll/Deutsch/7", "german.dll/Deutsch/7",
                                                       "french.dll/Francais/12"}));
    // Each entry remembers the folder its library was found in, where it is loaded from.
    std::multiset<std::string> folders;
    // Both sides are compared as canonical paths, since the temporary folder may itself be reached
    // through a link.
    for (const CLanguageEntry& x : entries)
        folders.insert(x.library + "@" + QDir(QString::fromStdString(x.folder)).canonicalPath().toStdString());
    const std::string canonical = QDir(root).canonicalPath().toStdString();
    EXPECT_EQ(folders, (std::multiset<std::string>{"german.dll@" + canonical, "german.dll@" + canonical + "/sub/deeper",
                                                     "french.dll@" + canonical + "/sub"}));

    QTemporaryDir empty;
    WriteText(empty.path() + "/german.dll", "x");
    EXPECT_TRUE(ScanLanguageFolders(empty.path().toStdString()).empty());  // no Language.txt
}

TEST(LanguageChoiceTest, DecisionTable)
{
    const std::vector<CLanguageEntry> entries = {{"german.dll", "Deutsch", 7, ""}, {"french.dll", "Francais", 12, ""}};
    struct Case {
        const char* what;
        bool forced;
        int forcedLanguage;
        // 0 means that the profile holds no language yet; the "first start" rows use it, and there
        // systemLangId decides.
        int profile;
        uint16_t langId;
        // The libraries that the fake loader accepts; a request for another name fails.
        std::set<std::string> present;
        bool ok;
        int index;
        const char* loaded;
        // Filled only when the choice is one of the entries, and then even if its library could
        // not be loaded; it stays empty for CHINESE.dll and TCHINESE.dll.
        const char* current;
        int written;  // -1: nothing written
        bool resetWhether;
    };
    // A forced language beats the profile: the first row has profile 3 but ends at 1. A missing
    // library is fatal only for forced Traditional; a stored 2 stays 2 without one, while a first
    // start on a Simplified system falls back to 3. Langid 0x0C04 gives English even with both
    // Chinese libraries present, as only 0x0404 leads to 2. Stored choices are not written again,
    // and neither is a first start that ends at index 0.
    const Case cases[] = {
        {"forced Simplified, present", true, 1, 3, 0x0409, {"CHINESE.dll"}, true, 1, "CHINESE.dll", "", 1, false},
        {"forced Traditional, missing", true, 2, 0, 0, {}, false, 2, "", "", -1, false},
        {"forced English", true, 3, 1, 0x0804, {"CHINESE.dll"}, true, 3, "", "", 3, false},
        {"profile Simplified", false, 1, 1, 0x0409, {"CHINESE.dll"}, true, 1, "CHINESE.dll", "", -1, true},
        {"profile Traditional, missing", false, 1, 2, 0, {}, true, 2, "", "", -1, true},
        {"profile entry", false, 1, 12, 0, {"french.dll"}, true, 12, "french.dll", "french.dll", -1, true},
        {"profile entry, missing library", false, 1, 12, 0, {}, true, 12, "", "french.dll", -1, true},
        {"profile id without entry", false, 1, 40, 0, {}, true, 40, "", "", -1, true},
        {"first start, neutral", false, 1, 0, 0x0000, {}, true, 3, "", "", 3, true},
        {"first start, Simplified system", false, 1, 0, 0x0804, {"CHINESE.dll"}, true, 1, "CHINESE.dll", "", 1, true},
        {"first start, Simplified missing", false, 1, 0, 0x0804, {}, true, 3, "", "", 3, true},
        {"first start, Taiwan", false, 1, 0, 0x0404, {"TCHINESE.dll"}, true, 2, "TCHINESE.dll", "", 2, true},
        {"first start, Hong Kong", false, 1, 0, 0x0C04, {"TCHINESE.dll", "CHINESE.dll"}, true, 3, "", "", 3, true},
        {"first start, German entry", false, 1, 0, 0x0407, {"german.dll"}, true, 0, "german.dll", "german.dll", -1, true},
        {"first start, English system", false, 1, 0, 0x0409, {}, true, 0, "", "", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLanguageInputs in;
        in.forced = c.forced;
        in.forcedLanguage = c.forcedLanguage;
        in.profileLanguage = c.profile;
        in.systemLangId = c.langId;
        in.entries = entries;
        std::vector<std::string> tried;
        int loadedAs = 0;
        // The return value tells ChooseLanguage whether the library could be loaded, and loadedAs
        // keeps the language number passed with the latest request.
        const CLanguageChoice out = ChooseLanguage(in, [&](const std::string& lib, int language) {
            tried.push_back(lib);
            loadedAs = language;
            return c.present.count(lib) > 0;
        });
        EXPECT_EQ(out.ok, c.ok);
        EXPECT_EQ(out.index, c.index);
        EXPECT_EQ(out.loadedLibrary, c.loaded);
        EXPECT_EQ(out.currentLibraryName, c.current);
        // An empty optional becomes -1, the table's mark for nothing written.
        EXPECT_EQ(out.writeLanguage.value_or(-1), c.written);
        EXPECT_EQ(out.resetWhetherLanguage, c.resetWhether);
        // A loaded library's texts are kept under the language it is chosen by.
        EXPECT_EQ(out.loadedLanguage, *c.loaded ? loadedAs : 0);
        // Here the index is 0 but the texts must be kept under the entry's id 7, so index and
        // loadedLanguage cannot stand in for each other.
        if (std::string(c.loaded) == "german.dll") {
            EXPECT_EQ(loadedAs, 7);
        }
        if (!c.ok) {
            EXPECT_EQ(out.failureText, kNeedTraditionalText);
        }
    }
}

TEST(LanguageChoiceTest, HelpFoldersLocalesAndRestart)
{
    // The folder is the same with or without a trailing slash. Only 1 and 2 have their own help
    // here; 0 and an entry id such as 7 get the English one.
    EXPECT_EQ(GetHelpFolder("/opt/velmora/bin", 1), "/opt/velmora/bin/Help/Si/");
    EXPECT_EQ(GetHelpFolder("/opt/velmora/bin/", 2), "/opt/velmora/bin/Help/Tr/");
    EXPECT_EQ(GetHelpFolder("/opt/velmora/bin", 3), "/opt/velmora/bin/Help/Eng/");
    EXPECT_EQ(GetHelpFolder("/opt/velmora/bin", 0), "/opt/velmora/bin/Help/Eng/");
    EXPECT_EQ(GetHelpFolder("/opt/velmora/bin", 7), "/opt/velmora/bin/Help/Eng/");

    struct Case {
        const char* locale;
        uint16_t id;
    };
    // The encoding after "." and the modifier after "@" do not matter, and "-" works like "_".
    // "zh" without a region counts as 0x0804. "enx" must not match by its first two letters; like
    // "C" and the empty string it gives 0, which the decision table turns into English on a first
    // start.
    const Case cases[] = {{"zh_CN", 0x0804}, {"zh_TW.UTF-8", 0x0404}, {"zh-HK", 0x0C04}, {"zh", 0x0804},
                          {"de_DE@euro", 0x0407}, {"en_US", 0x0409}, {"C", 0x0000}, {"", 0x0000},
                          {"enx", 0x0000}};
    for (const Case& c : cases)
        EXPECT_EQ(LanguageIdOfLocale(c.locale), c.id) << c.locale;

    const CRestartCommand cmd = LanguageRestartCommand("/opt/velmora/bin/velmora");
    EXPECT_EQ(cmd.program, "/opt/velmora/bin/velmora");
    EXPECT_TRUE(cmd.arguments.empty());
}
