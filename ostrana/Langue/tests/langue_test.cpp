/*
 * Checks the language tables and the operations that depend on the current language index. The
 * table tests walk the whole vocabulary or compare chosen strings, setting LangueAppli directly
 * before each lookup. The help tests build a small program folder and a data folder under the
 * temporary directory, run the copy and compare the bytes that result. The last test drives a
 * complete language change through the panel model and looks at the menu, the wait cursor, the
 * help copy and the driver panel.
 */
#include "ostrana/langue.h"

#include "platform/cvi_panel.h"
#include "file_size_limit.h"
#include "kept_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace ostrana;

class LangueTest : public ::testing::Test {
protected:
    // LangueAppli is a global that outlives each test, so it goes back to 0 here; tests that rely
    // on English at their start, such as the first help copy, would otherwise depend on the order
    // of the run.
    void TearDown() override { LangueAppli = 0; }
};

TEST_F(LangueTest, EveryTableHasFiveStringsThatEncodeInWindows1252)
{
    std::set<std::string> names;
    for (const NamedTexts& t : kVocabulaire) {
        // insert reports false for a name already in the set. A repeated name would hide its
        // second table, since TableNommee returns the first match.
        EXPECT_TRUE(names.insert(t.name).second) << "twice: " << t.name;
        for (int l = 0; l < kNombreLangues; ++l) {
            const char* s = (*t.texts)[l];
            // Null needs its own check, because ToWindows1252 accepts a null pointer and returns
            // true for it.
            ASSERT_NE(s, nullptr) << t.name << " " << l;
            std::string bytes;
            EXPECT_TRUE(ToWindows1252(s, bytes)) << t.name << " " << l;
        }
    }
    for (const NamedFamily& f : kFamilles)
        for (int i = 0; i < f.count; ++i)
            for (int l = 0; l < kNombreLangues; ++l) {
                std::string bytes;
                ASSERT_NE(f.entries[i][l], nullptr);
                EXPECT_TRUE(ToWindows1252(f.entries[i][l], bytes)) << f.name << " " << i;
            }
    EXPECT_GT(names.size(), 350u);
}

TEST_F(LangueTest, AccentedLettersBecomeSingleBytes)
{
    std::string bytes;
    ASSERT_TRUE(ToWindows1252(MsgAttention[3], bytes));
    // The literal is split after \xA1 because C is a hexadecimal digit and would be read as part
    // of the escape. In the French string below, the s after \xE8 is not one, so no split is
    // needed.
    EXPECT_EQ(bytes, "\xA1" "CUIDADO!");
    ASSERT_TRUE(ToWindows1252(TestWifi[1], bytes));
    EXPECT_EQ(bytes, "Test du Point d'Acc\xE8s (SSID)");
    // The euro sign shows three UTF-8 bytes shrinking to one, 0x80, a place where Windows-1252
    // differs from Latin-1.
    ASSERT_TRUE(ToWindows1252("\xE2\x82\xAC", bytes));
    EXPECT_EQ(bytes, "\x80");
    // A well-formed Chinese character with no place in Windows-1252 makes the conversion fail
    // instead of being dropped or replaced.
    EXPECT_FALSE(ToWindows1252("\xE4\xB8\xAD", bytes));
}

TEST_F(LangueTest, TheLanguageIndexPicksTheString)
{
    struct Case {
        int langue;
        const char* attention;
        const char* annuler;
        const char* wifi;
    } cases[] = {
        {0, "WARNING !", "__Cancel", "Acces Point test (SSID)"},
        {1, "ATTENTION !", "__Annuler", "Test du Point d'Accès (SSID)"},
        {2, "ACHTUNG !", "__Abbrechen", ""},
        {3, "¡CUIDADO!", "__Cancelar", ""},
        {4, "ATTENZIONE !", "__Annulla", ""},
    };
    for (const Case& c : cases) {
        LangueAppli = c.langue;
        EXPECT_STREQ(Texte(MsgAttention), c.attention);
        EXPECT_STREQ(Texte(BoutonAnnuler), c.annuler);
        EXPECT_STREQ(Texte(TestWifi), c.wifi);
        // Texts given only in English read English in every language.
        EXPECT_STREQ(Texte(MsgIPincompatible), "This IP address is not compatible.\n");
    }
    LangueAppli = 4;
    EXPECT_STREQ(Texte(PanelCtrlRTitle), "Controlo Registratore");
    EXPECT_STREQ(Texte(heureRec), "ore");
    EXPECT_STREQ(Texte(itemTracePhaseTrig[4]), "PRONTO");
    LangueAppli = 3;
    EXPECT_STREQ(Texte(itemTracePhaseTrig[2]), "PRE-DISP");
    LangueAppli = 1;
    // Adding 4 skips the four characters of "Ref:", so only the translated word is compared.
    EXPECT_STREQ(Texte(TraceAReferenceMesureHarmonique[0]) + 4, "Fondamental");
    // Entry 0 is the fundamental, so entry i names harmonic i + 1: index 30 reads 31.
    EXPECT_STREQ(Texte(TraceAReferenceMesureHarmonique[30]), "Ref:Harmonic 31");
}

TEST_F(LangueTest, ALanguageOutsideTheFiveIsEnglish)
{
    // 5 is the first index past the end and -1 the last one before the start; both sides of the
    // range must fall back to 0.
    for (int l : {7, 5, -1, 1000}) {
        EXPECT_EQ(LangueValide(l), 0) << l;
        EXPECT_STREQ(TexteEn(MsgOui, l), "Yes");
    }
    EXPECT_EQ(LangueValide(4), 4);
    // The global itself may hold a bad index: Texte corrects it at lookup and does not rely on
    // whoever set it.
    LangueAppli = 7;
    EXPECT_STREQ(Texte(MsgOui), "Yes");
}

TEST_F(LangueTest, PlainTablesAndNamedLookup)
{
    EXPECT_STREQ(country[3], "es");
    EXPECT_STREQ(TextCom[2], "WiFi");
    EXPECT_STREQ(symbCoupl[1], "");
    // ASSERT stops the test on a null result, which the next check would dereference.
    ASSERT_NE(TableNommee("MsgRapatriementFichiers"), nullptr);
    EXPECT_STREQ((*TableNommee("MsgRapatriementFichiers"))[0],
                 "Files are found on the instrument.\n Download in progress ...");
    EXPECT_EQ(TableNommee("NoSuchTable"), nullptr);
    EXPECT_STREQ(TraceAReferenceMesureHarmonique[0][0], "Ref:Fundamental");
    EXPECT_STREQ(itemMenuMemRef[3][0], "Trace4 -> Ref4");
}

// Reads in binary so the bytes are compared as stored. A file that cannot be opened gives an empty
// string, which differs from the non-empty contents expected by the callers.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(LangueTest, HelpCopyFollowsTheLanguage)
{
    // The process id in the name keeps test processes running at the same time out of each other's
    // folders, and remove_all clears what an earlier run with the same id may have left.
    const fs::path dir = fs::path(::testing::TempDir()) / ("ostrana_help_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "program" / "help");
    fs::create_directories(dir / "data");
    // Only languages 0 and 3 get a help file, so that switching to 4 later takes the branch that
    // removes the copy.
    for (const char* c : {"gb", "es"})
        std::ofstream(dir / "program" / "help" / (std::string("Ostrana_") + c + ".pdf")) << "help " << c;
    const fs::path copy = dir / "data" / "Ostrana.pdf";

    MAJ_FichierAide((dir / "program").string(), (dir / "data").string());
    EXPECT_EQ(ReadAll(copy), "help gb");
    LangueAppli = 3;
    MAJ_FichierAide((dir / "program").string(), (dir / "data").string());
    EXPECT_EQ(ReadAll(copy), "help es");
    // No Italian help: the old copy is gone and none takes its place.
    LangueAppli = 4;
    MAJ_FichierAide((dir / "program").string(), (dir / "data").string());
    EXPECT_FALSE(fs::exists(copy));
    fs::remove_all(dir);
}

// A new copy that cannot be written whole (the disk's size limit) leaves the old copy as it was,
// the same file with the same bytes, and nothing of its own.
TEST_F(LangueTest, AHelpCopyThatCannotBeWrittenKeepsTheOldCopy)
{
    const fs::path dir = fs::path(::testing::TempDir()) / ("ostrana_help_cut_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "program" / "help");
    fs::create_directories(dir / "data");
    // 64 KiB is well above the 4096-byte limit set below, so the write must fail partway. The
    // temporary stream closes at the end of this statement, before the limit applies.
    std::ofstream(dir / "program" / "help" / "Ostrana_gb.pdf") << std::string(64 * 1024, 'g');
    const velmora_test::KeptFile old = velmora_test::KeptFile::Make(dir / "data" / "Ostrana.pdf", "help es");
    LangueAppli = 0;
    {
        velmora_test::FileSizeLimit limit(4096);
        MAJ_FichierAide((dir / "program").string(), (dir / "data").string());
    }
    EXPECT_TRUE(old.Unchanged());
    // The folder must hold the old copy alone: a temporary file left by the failed write would
    // show up as a second name.
    EXPECT_EQ(velmora_test::NamesIn(dir / "data"), std::vector<std::string>{"Ostrana.pdf"});
    // With the limit's scope ended, the same call succeeds, which shows that the limit caused the
    // earlier failure and that a failed copy does not block a later one.
    MAJ_FichierAide((dir / "program").string(), (dir / "data").string());
    EXPECT_EQ(ReadAll(dir / "data" / "Ostrana.pdf"), std::string(64 * 1024, 'g'));
    fs::remove_all(dir);
}

TEST_F(LangueTest, ChangingTheLanguageUnchecksRebuildsAndReplacesTheHelp)
{
    cvi::ResetModel();
    const fs::path dir = fs::path(::testing::TempDir()) / ("ostrana_change_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "help");
    std::ofstream(dir / "help" / "Ostrana_es.pdf") << "es";
    const int panel = cvi::NewPanel(0, "main", 0, 0, 100, 100);
    MenuLangue menu;
    menu.menuBar = cvi::NewMenuBar(panel);
    const int tools = cvi::NewMenu(menu.menuBar, Texte(itemMenuUtil));
    const int sub = cvi::NewSubMenu(menu.menuBar, cvi::NewMenuItem(menu.menuBar, tools, Texte(itemMenuUtilLangue)));
    for (int l = 0; l < kNombreLangues; ++l)
        menu.items[l] = cvi::NewMenuItem(menu.menuBar, sub, country[l]);
    // The mark is set by hand because ChangementLangue clears the old language's item and does not
    // set the new one; that is left to the rebuild.
    cvi::SetMenuBarAttribute(menu.menuBar, menu.items[0], cvi::ATTR_CHECKED, 1);
    int rebuilt = 0;
    int cursorDuringRebuild = 0;
    // The same folder serves as program and destination: the source is read from its help
    // subfolder and the copy lands beside that subfolder. The callback records the cursor state,
    // as it can only be seen as busy while the change is running.
    ChangementLangue(3, menu, dir.string(), dir.string(), [&] {
        ++rebuilt;
        cursorDuringRebuild = cvi::GetWaitCursor();
        EXPECT_STREQ(Texte(itemMenuUtilLangue), "Idioma") << "the rebuilt window takes the new language";
    });
    // Starts at -1, neither checked nor unchecked, so a read that stores nothing cannot pass for a
    // cleared mark.
    int checked = -1;
    cvi::GetMenuBarAttribute(menu.menuBar, menu.items[0], cvi::ATTR_CHECKED, checked);
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(LangueAppli, 3);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(cursorDuringRebuild, 1);
    EXPECT_EQ(cvi::GetWaitCursor(), 0);
    EXPECT_EQ(ReadAll(dir / "Ostrana.pdf"), "es");

    // The driver panel in the new language (only English is known for its texts).
    const int driver = cvi::NewPanel(0, "", 0, 0, 50, 100);
    cvi::NewCtrl(driver, cvi::CtrlKind::TextMsg, 2, "", 10, 10);
    ChangeLanguePanelDriver(driver, 2);
    std::string title, text;
    cvi::GetPanelAttribute(driver, cvi::ATTR_TITLE, title);
    cvi::GetCtrlVal(driver, 2, text);
    EXPECT_EQ(title, "WAIT !");
    EXPECT_EQ(text, "Installation of drivers ...");
    cvi::ResetModel();
    fs::remove_all(dir);
}

} // namespace
