// The menu model: the document menu trimmed by the option file, options 13-15,
// the configured single language and the interface language; the language
// items; the no-document menu; and the shortcut rewrite of the item texts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "frame_menus.h"
#include "model_options.h"

namespace {

using namespace velmora;

// An option file whose switches 13, 14 and 15 are given (all others 0).
CModelOptions Options(int o13, int o14, int o15)
{
    // Builds the file image byte by byte: ten bytes of leading values, eight 32-bit zeros, then
    // two tables of fifty 32-bit values, 442 bytes in all. The order and widths must match what
    // ReadImage accepts, so a changed field here shows up as a failed read.
    std::vector<uint8_t> b;
    auto put = [&b](uint32_t v, int bytes) {
        // Low byte first, whatever the host's byte order: 28944 is 0x7110, so put(28944, 2)
        // appends 0x10 and then 0x71.
        for (int i = 0; i < bytes; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(10000, 4);
    put(30000, 4);
    put(28944, 2);
    for (int i = 0; i < 8; ++i)
        put(0, 4);
    // This table starts at byte 42, after 10 + 32 bytes, so switch 13 lies at 42 + 4 * 13 = 94.
    // Moving anything above it shifts every switch.
    for (int i = 0; i < 50; ++i)
        put(i == 13 ? o13 : i == 14 ? o14 : i == 15 ? o15 : 0, 4);
    for (int i = 0; i < 50; ++i)
        put(0, 4);
    CModelOptions o;
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and
    // cannot stand in a function that returns one.
    EXPECT_TRUE(o.ReadImage(b.data(), b.size()));
    o.SetLoaded(true);  // as a file read at start-up
    return o;
}

// Top level only, in bar order; a popup nested inside another does not appear as a title of its
// own.
std::vector<std::string> PopupTitles(const CIconMenu& m)
{
    std::vector<std::string> out;
    for (const MenuNode& p : m.Popups())
        out.push_back(p.text);
    return out;
}

// Flattens one popup for comparison: a separator becomes "|", a checked item gets a trailing "*",
// and the tab with its shortcut stays in the text. The popup must not be null. A nested popup
// gives just its own text, not its items.
std::vector<std::string> ItemTexts(const MenuNode* popup)
{
    std::vector<std::string> out;
    for (const MenuNode& n : popup->items)
        out.push_back(n.IsSeparator() ? "|" : n.text + (n.checked ? "*" : ""));
    return out;
}

TEST(FrameMenusTest, OptionsAndLanguageConfigurationDecideWhichItemsStay)
{
    const CModelOptions all = Options(1, 1, 1);
    const CModelOptions none = Options(0, 0, 0);
    // The 7 shows that a switch counts as on when it is nonzero, not only when it is 1.
    const CModelOptions only14 = Options(0, 7, 0);
    // Holds the same switches as the first set, so a different menu can come only from the loaded
    // mark. Switches that were read but not marked loaded must act like no option file.
    CModelOptions notLoaded = Options(1, 1, 1);
    notLoaded.SetLoaded(false);
    struct Case {
        const char* what;
        // Null stands for no option file. The pointed-to options are the locals above, which
        // outlive the case table.
        const CModelOptions* options;
        bool single;
        int configured;
        bool debugParameters, debugRam, pulseWidth;
        std::vector<std::string> languages;
    };
    const std::vector<std::string> three = {"Chinese(Si)", "Chinese(Tr)", "English*"};
    const Case cases[] = {
        {"no option file", nullptr, false, 0, false, false, false, three},
        {"option file read but not loaded", &notLoaded, false, 0, false, false, false, three},
        {"options 13-15 on", &all, false, 0, true, true, true, three},
        {"options 13-15 off", &none, false, 0, false, false, false, three},
        {"option 14 alone", &only14, false, 0, true, false, false, three},
        {"single language 1", nullptr, true, 1, false, false, false, {"Chinese(Si)"}},
        {"single language 3", nullptr, true, 3, false, false, false, {"English*"}},
        {"single language 2 keeps all", nullptr, true, 2, false, false, false, three},
        {"language 1 without bSing", nullptr, false, 1, false, false, false, three},
    };
    // The single-language flag and the configured number work together: 1 or 3 with the flag
    // leaves one item, while 2 with the flag, or 1 without it, leaves all three.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuBuildInputs in;
        in.options = c.options;
        in.singleLanguage = c.single;
        in.configuredLanguage = c.configured;
        const CIconMenu m = BuildIconMenu(in);
        EXPECT_EQ(m.Contains(32961), c.debugParameters);
        EXPECT_EQ(m.Contains(32970), c.debugRam);
        EXPECT_EQ(m.Contains(33080), c.pulseWidth);
        // Must be fatal, since ItemTexts dereferences the popup on the next line.
        ASSERT_NE(m.FindPopup("Language"), nullptr);
        EXPECT_EQ(ItemTexts(m.FindPopup("Language")), c.languages);
        // Never in the menu, whatever the options.
        for (unsigned gone : {33071u, 33132u, 33166u, 57606u, 33147u, 33148u, 33149u})
            EXPECT_FALSE(m.Contains(gone)) << gone;
        EXPECT_EQ(m.FindPopup("Hot News Window"), nullptr);
    }
}

TEST(FrameMenusTest, DocumentMenuTreeIconsAndAboutText)
{
    MenuBuildInputs in;
    const CIconMenu m = BuildIconMenu(in);
    EXPECT_EQ(PopupTitles(m), (std::vector<std::string>{"&File", "B&us/Signal", "T&rigger", "Run/&Stop", "&Data",
                                                         "&Tools", "&Window", "&Help"}));
    // Positions 7 and 6 rely on the title order checked above. The texts are still the resource's
    // own, as BuildMenus has not run: "Keyboard Map" has no tab and Help still names F1.
    EXPECT_EQ(ItemTexts(&m.Popups()[7]),
              (std::vector<std::string>{"Logic Analyzer Help\tF1", "Keyboard Map", "About Logic Analyzer"}));
    EXPECT_EQ(ItemTexts(&m.Popups()[6]),
              (std::vector<std::string>{"Waveform Display", "Listing Display", "|", "Real-time Monitoring", "Navigator",
                                        "Memory Analyzer ...", "Bus Packet List...", "Statistics Window...", "|",
                                        "Cascade", "Horizontal", "Vertical", "Screen Display"}));
    // The File menu ends with Print, Print Preview, the recent files and Exit.
    const std::vector<std::string> file = ItemTexts(&m.Popups()[0]);
    // Counts back from the end, separators included, so the File popup needs at least six entries.
    EXPECT_EQ(std::vector<std::string>(file.end() - 6, file.end()),
              (std::vector<std::string>{"Print...\tCtrl+P", "Print Preview", "|", "Recent File", "|", "Exit"}));
    // Icons by the table; items off the table have none.
    const std::map<unsigned, unsigned> icons = {{57600, 320}, {32795, 325}, {33126, 457}, {33088, 458},
                                                {33186, 453}, {32996, 309}, {57664, 487}, {57604, 0},
                                                {32838, 0},   {33082, 0}};
    for (const auto& [id, icon] : icons) {
        ASSERT_NE(m.Find(id), nullptr) << id;
        EXPECT_EQ(m.Find(id)->icon, icon) << id;
    }
    // The loop only shows that the menu and AboutMenuText agree with each other; the literal texts
    // after it pin the result itself. Language 7, outside 1 to 3, gives the English text.
    for (int language : {1, 2, 3, 0}) {
        in.language = language;
        EXPECT_EQ(BuildIconMenu(in).ItemText(57664), AboutMenuText(language));
    }
    EXPECT_EQ(AboutMenuText(1), "\xE5\x85\xB3\xE4\xBA\x8E\xE9\x80\xBB\xE8\xBE\x91\xE5\x88\x86\xE6\x9E\x90\xE4\xBB\xAA");
    EXPECT_EQ(AboutMenuText(7), "About Logic Analyzer");
    // The mark stands at the language in use.
    in.language = 2;
    // The menu is a temporary that lasts until the end of this statement. ItemTexts copies the
    // strings out in time; a popup pointer must not be kept beyond it.
    EXPECT_EQ(ItemTexts(BuildIconMenu(in).FindPopup("Language")),
              (std::vector<std::string>{"Chinese(Si)", "Chinese(Tr)*", "English"}));
}

TEST(FrameMenusTest, NoDocumentMenuHasFileViewAndHelpOnly)
{
    const CIconMenu m = BuildDefaultMenu();
    EXPECT_EQ(PopupTitles(m), (std::vector<std::string>{"&File", "&View", "&Help"}));
    EXPECT_EQ(ItemTexts(&m.Popups()[2]), std::vector<std::string>{"About Velmora"});
    // Command 57606 belongs to this menu, although the document menu must never contain it.
    EXPECT_EQ(m.Commands(), (std::vector<unsigned>{57600, 57601, 57606, 57616, 57665, 59392, 59393, 57664}));
    EXPECT_EQ(m.Find(57600)->icon, 320u);
    EXPECT_EQ(m.Find(57601)->icon, 321u);
    EXPECT_EQ(m.Find(57665)->icon, 0u);
    for (unsigned gone : {33071u, 33082u, 33084u, 32771u, 57650u})
        EXPECT_FALSE(m.Contains(gone));
}

TEST(FrameMenusTest, LanguageItemsStandBeforeEnglishWithTheOneInUseChecked)
{
    struct Case {
        const char* what;
        MenuBuildInputs in;
        std::vector<std::string> items;
        std::vector<unsigned> ids;
    };
    MenuBuildInputs threeSecond;
    // The three parts are the names, their keys and the key in use. "fr" matches position 1, so
    // "Francais" carries the mark with id 200000 + 1 = 200001, and English loses its mark.
    threeSecond.languages = {{"Deutsch", "Francais", "Italiano"}, {"de", "fr", "it"}, "fr"};
    MenuBuildInputs noneInUse;
    // "xx" matches no key, so the mark stays on English.
    noneInUse.languages = {{"Deutsch"}, {"de"}, "xx"};
    MenuBuildInputs onlySimplified;
    onlySimplified.singleLanguage = true;
    onlySimplified.configuredLanguage = 1;
    // Even a matching key adds nothing here: the configured single language removes the English
    // item, and with it the place to insert before.
    onlySimplified.languages = {{"Deutsch"}, {"de"}, "de"};
    const Case cases[] = {
        {"three, the second in use", threeSecond,
         {"Chinese(Si)", "Chinese(Tr)", "Deutsch", "Francais*", "Italiano", "English"},
         {33082, 33083, 200000, 200001, 200002, 33084}},
        {"none in use", noneInUse, {"Chinese(Si)", "Chinese(Tr)", "Deutsch", "English*"}, {33082, 33083, 200000, 33084}},
        {"no English item to stand before", onlySimplified, {"Chinese(Si)"}, {33082}},
        {"no languages", MenuBuildInputs{}, {"Chinese(Si)", "Chinese(Tr)", "English*"}, {33082, 33083, 33084}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CIconMenu m = BuildIconMenu(c.in);
        const MenuNode* lang = m.FindPopup("Language");
        ASSERT_NE(lang, nullptr);
        EXPECT_EQ(ItemTexts(lang), c.items);
        std::vector<unsigned> ids;
        for (const MenuNode& n : lang->items)
            ids.push_back(n.id);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(FrameMenusTest, ShortcutRewriteSetsTheKeyMapsTextsAndKeepsTheOthers)
{
    MenuBuildInputs in;
    CIconMenu m = BuildIconMenu(in);
    const std::map<unsigned, std::string> keys = {{32795, "Ctrl+R"}, {57600, "Ctrl+N"}, {32847, "Ctrl+T"},
                                                  {32838, "F1"},     {32994, "Z"}};
    // The lookup returns an empty string for a command without a key. Such an item still gets a
    // tab, as in "Close\t", unless it is a kept text or off the table: 32847 stays at "T" although
    // the map says Ctrl+T.
    ASSERT_TRUE(BuildMenus(m, [&keys](unsigned id) {
        auto it = keys.find(id);
        return it == keys.end() ? std::string() : it->second;
    }));
    const std::map<unsigned, std::string> texts = {
        {32795, "Single Run\tCtrl+R"},       // a new key
        {57600, "New\tCtrl+N"},              // the same key
        {32797, "Stop\t"},                   // no key: a trailing tab
        {57602, "Close\t"},                  // no key, no icon
        {32774, "Group into Bus\t"},         //
        {33030, "Export Waveform...\t"},     //
        {32838, "Logic Analyzer Help\tF1"},  //
        {32847, "Go To T Bar\tT"},           // kept texts keep their resource key
        {32994, "Zoom\tE"},                  //
        {57604, "Save As..."},               // off the table
        {32776, "Expand"},
    };
    for (const auto& [id, text] : texts)
        EXPECT_EQ(m.ItemText(id), text) << id;
    EXPECT_EQ(m.Find(32928)->icon, 357u);
    EXPECT_EQ(m.Find(33030)->icon, 419u);
    EXPECT_EQ(m.Find(57602)->icon, 0u);
    EXPECT_EQ(m.Find(33126)->icon, 457u);  // not on the rewrite's table: kept
    // A second rewrite after a change gives the new text, not the old one twice.
    ASSERT_TRUE(BuildMenus(m, [](unsigned id) { return id == 32795 ? std::string("F5") : std::string(); }));
    EXPECT_EQ(m.ItemText(32795), "Single Run\tF5");
    // A null lookup is accepted and works like one that knows no keys: F5 goes and the tab
    // remains.
    EXPECT_TRUE(BuildMenus(m, nullptr));
    EXPECT_EQ(m.ItemText(32795), "Single Run\t");
}

TEST(FrameMenusTest, KitOperationsOnTheModel)
{
    CIconMenu m = DocumentMenuResource();
    // An unknown id or a position out of range must return false and leave the model alone; the
    // refused insert is checked by looking for its id 1.
    EXPECT_FALSE(m.DeleteMenu(12345));
    EXPECT_FALSE(m.ModifyODMenu(12345, "x", 1));
    EXPECT_FALSE(m.InsertMenu(12345, MenuNode::Item("x", 1)));
    EXPECT_FALSE(m.Contains(1));
    EXPECT_FALSE(m.RemoveMenu(99, 0));
    EXPECT_FALSE(m.RemoveMenu(0, 999));
    // A null text changes the icon alone. The later call with a text and icon 0 replaces the whole
    // text, shortcut included, and clears the 334 set here.
    EXPECT_TRUE(m.ModifyODMenu(32847, nullptr, 334));
    EXPECT_EQ(m.ItemText(32847), "Go To T Bar\tT");
    EXPECT_TRUE(m.ModifyODMenu(32847, "Go", 0));
    EXPECT_EQ(m.Find(32847)->icon, 0u);
    EXPECT_EQ(m.ItemText(32847), "Go");
    // Whatever follows the tab is replaced, and a missing tab is added even for an empty shortcut.
    EXPECT_EQ(ShortcutMenuText("Open...\tCtrl+O", "Ctrl+K"), "Open...\tCtrl+K");
    EXPECT_EQ(ShortcutMenuText("Open...", ""), "Open...\t");
    // The cut is at the first tab, not the last.
    EXPECT_EQ(TextBeforeTab("a\tb\tc"), "a");
}

}  // namespace
