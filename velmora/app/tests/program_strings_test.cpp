// Every text id the program uses, walked in every language with its English
// text; the Chinese language files shipped beside the program translate
// exactly these ids and fall back to English for the rest.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "frame_strings.h"
#include "platform/string_table.h"
#include "velmora_app.h"

using namespace velmora;

namespace {

// id -> English text as the program shows it.
const std::map<unsigned, std::string> kProgramTexts = {
    {59145, "    DEMO   "},
    {61451, "Trigger"},
    {61466, "Standard"},
    {61468, "Run/Stop"},
    {61487, "The USB cable has been disconnected or device was powered off.\nPlease Check it ,and restart the software."},
    {61488, "[DelayTime]"},
    {61489, "End!"},
    {61490, "DisConnected"},
    {61557, "The name can't empty!"},
    {61478, "The file has changed!\r\nDo you want to save it before exiting?"},
    {61458, "Customize"},
    {61460, "Trigger Property"},
    {61788, "Color Setting"},
    {61582, "Please input the Delay Time within the following value:"},
    {61583, "Please input the Clock within the following value:"},
    {61645, "Decompress"},
    {61649, "Waiting"},
    {61654, "The program needs to restart.\nDo you want to save the current document?"},
    {61655, "Warning:Low in V2.02 can't carry on preview.\n"},
    {61657, "case lemma"},
    {61659, "Your Computer have not enough memory to open file !"},
    {61660, "Your Computer have not enough memory to create file !"},
    {61675, "Logic Analyzer have one"},
    {61690, "Can not Open "},
    {61691, " File!"},
    {61705, "Command failed."},
    {61787, "Filter"},
    {61792, "You have selected the Compression Mode. \nThe Signal Filter Setup is not available under this mode."},
    {61795, "There is a lack of an important la.opt file,the software will not start."},
    {61796, "Hardware Searching failed!"},
    {61797, "Hardware Searching Success."},
    {61798, "Searching Hardware"},
    {61799, "Module No"},
    {61800, "Reading"},
    {61801, "Processing"},
    {61802, "Bus Decoding"},
    {61803, "Drawing"},
    {61804, "Complete"},
    {61805, "Opening"},
    {61807, "Please Use "},
    {61808, " Open File!"},
    {65052, "Connected"},
    {65053, "The file has existed. Do you want to replace it?"},
    {61494, "Please check the characters you enter"},
    {61495, "Perfect value is:"},
    {65077, "The Software can't open the file of the  other Series!"},
    {65096, "The waveform can't be changed during contrasting."},
    {130, "BUS Packet List"},
    {61662, "STAT. VIEW"},
    {62005, "Memory Analyzer"},
    {65045, "Navigator"},
    {65097, "The software detects that the free hard disk space in your PC is too low!"},
    {61561, "Please enter a number between 1 and 65535!"},
    {61562, "Please enter a number between 1 and 180!"},
    {61564, "Please enter a number between 0% and 100%!"},
    {61595, "Please enter a number between!"},
    {61596, " "},
    {61793, "Please enter a number between 1% and 99%!"},
    {61794, "Please enter a number between 1 and "},
    {61447, " Count"},
    {61448, "Height"},
    {61449, "Page"},
    {61467, "Trigger"},
    {61469, "Sampling"},
    {61470, "Trigger Content Set"},
    {61471, "Display Mode"},
    {61477, "Trigger Delay"},
    {61480, "Data"},
    {61482, "Mouse Pattern"},
    {61483, "Zoom"},
    {61484, "Height"},
    {61486, "Windows"},
    {65004, "Font Size"},
    {65059, "Data Contrast/Screen Display"},
};

// Builds the path under the folder named by VELMORA_TEST_DATA, or under the working directory if
// it is unset. The null check is needed because a std::string must not be built from a null
// pointer.
std::string SourceFile(const std::string& name)
{
    const char* root = std::getenv("VELMORA_TEST_DATA");
    return std::string(root ? root : ".") + "/languages/" + name;
}

// The ids and the texts without an id that a language file translates.
struct FileContents {
    // Sets drop duplicates, so an id that a file lists twice looks the same as one listed once.
    std::set<unsigned> ids;
    std::set<std::string> texts;
};

// Reads the tab-separated lines independently of StringTable, so the file's coverage is checked
// without trusting the loader under test. Only the keys are kept, not the translations. A file
// that cannot be opened gives empty sets, which then fail the comparison with the expected ids.
FileContents ReadLanguageFile(const std::string& path)
{
    FileContents out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab = line.find('\t');
        // Compares the whole first field, so a longer word that merely begins with "text" does not
        // match.
        if (line.compare(0, tab, "text") == 0) {
            const size_t second = line.find('\t', tab + 1);
            // The length is the distance between the two tabs: in "text", tab, "&File", tab, the
            // tabs stand at 4 and 10, so 5 characters from position 5 are taken.
            out.texts.insert(line.substr(tab + 1, second - tab - 1));
        } else {
            // stoul throws when the field does not start with a number, so a malformed line fails
            // the test instead of being skipped.
            out.ids.insert(static_cast<unsigned>(std::stoul(line.substr(0, tab))));
        }
    }
    return out;
}

// StringTable is one shared instance for the whole process, so loaded files and the current
// language would leak from one test into the next. Each test therefore starts with the program's
// strings registered and no language files.
class ProgramStringsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before each test, so both registrations are repeated within one process and
        // must tolerate that.
        RegisterAppStrings();
        RegisterWindowStrings();
        plat::StringTable::Instance().ClearLanguageFiles();
    }
    // GoogleTest calls this even after a failed ASSERT in the test body, so a test that stops
    // early still leaves language 0 and no loaded files behind.
    void TearDown() override
    {
        plat::StringTable::Instance().ClearLanguageFiles();
        plat::StringTable::Instance().SetLanguage(0);
    }
};

}  // namespace

// Checks both directions: each id in kProgramTexts must be registered with exactly that text, and
// each registered id must be in kProgramTexts. A newly registered string therefore needs an entry
// there too.
TEST_F(ProgramStringsTest, EveryIdGivesItsOwnEnglishTextInEveryLanguage)
{
    plat::StringTable& table = plat::StringTable::Instance();
    // Without a language file every language shows the English text of the id itself,
    // never the text of the id before it.
    for (int language : {0, 1, 2, 3}) {
        table.SetLanguage(language);
        for (const auto& [id, english] : kProgramTexts) {
            EXPECT_TRUE(table.HasString(id)) << id;
            EXPECT_EQ(table.LoadString(id), english) << "id " << id << " language " << language;
        }
    }
    // Every id the program registers is one of the walked ones.
    for (unsigned id : table.RegisteredIds())
        EXPECT_TRUE(kProgramTexts.count(id)) << "id " << id << " has no checked English text";
}

TEST_F(ProgramStringsTest, ShippedChineseFilesTranslateTheProgramsTexts)
{
    struct Case {
        const char* file;
        int language;
        const char* instanceRunning;
        const char* fileMenu;
    };
    // The expected texts are spelled as UTF-8 bytes. A hex escape swallows all hex digits that
    // follow it, so a letter from a to f or a digit placed directly after one would change the
    // byte; "(" ends it.
    const Case cases[] = {
        {"CHINESE.txt", 1, "\xE5\xB7\xB2\xE6\x9C\x89\xE4\xB8\x80\xE4\xB8\xAA", "\xE6\x96\x87\xE4\xBB\xB6(&F)"},
        {"TCHINESE.txt", 2, "\xE5\xB7\xB2\xE6\x9C\x89\xE4\xB8\x80\xE5\x80\x8B", "\xE6\xAA\x94\xE6\xA1\x88(&F)"},
    };
    plat::StringTable& table = plat::StringTable::Instance();
    FileContents first;
    // Nothing is cleared between the passes, so the second file is loaded while the first one's
    // translations for language 1 are still in the table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = SourceFile(c.file);
        const FileContents contents = ReadLanguageFile(path);
        // Each file translates every id the program uses and no other.
        std::set<unsigned> expected;
        for (const auto& [id, english] : kProgramTexts)
            expected.insert(id);
        // Equality catches both an id that the file leaves out and one that the program does not
        // use.
        EXPECT_EQ(contents.ids, expected);
        // The first pass only stores its contents and compares them with themselves; the
        // comparison below gets its meaning in the second pass.
        if (first.texts.empty())
            first = contents;
        EXPECT_EQ(contents.texts, first.texts);  // both files translate the same menu texts

        // An ASSERT, since without loaded texts the checks below would only see English. It leaves
        // the whole test, so the second file is not tried if the first fails.
        ASSERT_GT(table.LoadLanguageFile(path, c.language), 0);
        table.SetLanguage(c.language);
        // rfind with position 0 looks only at the start, so this is a prefix test and the rest of
        // the translated sentence may vary.
        EXPECT_EQ(table.LoadString(61675).rfind(c.instanceRunning, 0), 0u) << table.LoadString(61675);
        EXPECT_EQ(table.TranslateText("&File"), c.fileMenu);
        // Id 61596 is a single blank in English, which still counts as a text here; only an empty
        // result fails.
        for (const auto& [id, english] : kProgramTexts)
            EXPECT_NE(table.LoadString(id), "") << id;
        // A text that no file translates stays English.
        EXPECT_EQ(table.TranslateText("Loading User accelerators failed !!"), "Loading User accelerators failed !!");
        // The explicit language 0 must win over the current one, so English stays reachable while
        // a translation is active.
        EXPECT_EQ(table.LoadString(61796, 0), "Hardware Searching failed!");
    }
}
