/*
 * Builds the menus of the main frame as trees of nodes: a fixed tree is made first and then
 * changed in place. The document menu gets its icons, loses the items that options or a single
 * configured language rule out, has the check mark set at the language in use, and receives the
 * additional languages last. BuildMenus is a separate pass over a given menu that sets shortcut
 * texts and icons. Changes go by command id, except for one sub-menu removed by position, which
 * depends on the layout of the tree.
 */
#include "frame_menus.h"

#include "model_options.h"

#include <utility>

namespace velmora {

namespace {

using N = MenuNode;
// I, S and P make an item, a separator and a pop-up. Nested, they spell out a whole menu as one
// expression, in the order of display.
MenuNode I(const char* text, unsigned id) { return N::Item(text, id); }
MenuNode S() { return N::Separator(); }
MenuNode P(const char* text, std::vector<MenuNode> items) { return N::Popup(text, std::move(items)); }

// The 55 items of the document menu that get an icon: command, icon resource.
constexpr std::pair<unsigned, unsigned> kDocumentIcons[] = {
    {57600, 320}, {57601, 321}, {57603, 326}, {57607, 322}, {32798, 333}, {32773, 313}, {32810, 312},
    {32857, 327}, {32897, 323}, {32795, 325}, {32796, 324}, {32797, 328}, {32799, 317}, {32984, 311},
    {32985, 307}, {32847, 334}, {32845, 305}, {32846, 310}, {33063, 306}, {33070, 314}, {32994, 342},
    {33055, 335}, {32995, 341}, {32801, 331}, {32802, 332}, {32996, 309}, {32997, 329}, {33075, 318},
    {32771, 330}, {32772, 319}, {33089, 362}, {33105, 381}, {32969, 392}, {33116, 394}, {33087, 395},
    {33120, 396}, {33150, 421}, {33135, 420}, {33224, 422}, {33164, 423}, {32934, 315}, {33153, 425},
    {33161, 426}, {33166, 427}, {33158, 428}, {33080, 430}, {33180, 429}, {33179, 440}, {33170, 442},
    {33172, 441}, {33186, 453}, {33184, 454}, {33185, 455}, {33088, 458}, {33126, 457},
};
// A row added to or taken from the table needs this number changed too, or the build stops here.
static_assert(std::size(kDocumentIcons) == 55);

// The commands whose text and icon the shortcut rewrite sets: command, text takes the shortcut,
// icon resource (0 none).
struct ShortcutEntry {
    unsigned id;
    // False leaves the item's text alone: 32847 keeps the "\tT" written in the resource, while
    // 32795 has its "\tF5" part worked out anew.
    bool shortcut;
    unsigned icon;
};
// This table overlaps kDocumentIcons, and BuildMenus writes its icons over those set earlier, so a
// command found in both should have the same icon in both. Some icons come only from here, such as
// 357 for 32928 and 419 for 33030.
constexpr ShortcutEntry kShortcutEntries[] = {
    {57600, true, 320},  {57601, true, 321},  {57602, true, 0},    {57603, true, 326},  {57607, true, 322},
    {32798, false, 333}, {32774, true, 0},    {32775, true, 0},    {32773, false, 313}, {32810, false, 312},
    {32857, false, 327}, {32897, false, 323}, {32795, true, 325},  {32796, true, 324},  {32797, true, 328},
    {32799, true, 317},  {32984, true, 311},  {32985, true, 307},  {32847, false, 334}, {32845, false, 305},
    {32846, false, 310}, {33063, true, 306},  {33070, true, 314},  {32994, false, 342}, {33055, false, 335},
    {32995, true, 341},  {32801, true, 331},  {32802, true, 332},  {32996, true, 309},  {32997, false, 329},
    {33075, false, 318}, {32771, false, 330}, {32772, false, 319}, {32928, true, 357},  {33030, true, 419},
    {33224, true, 422},  {32838, true, 0},
};

// The image of the about item (toolbar 487's button).
constexpr unsigned kAboutIcon = 487;
// The "&Window" pop-up and the position of its "Hot News Window" sub-menu.
constexpr size_t kWindowPopup = 6;
// Both positions count from 0, and separators count as well: Waveform Display is 0, Listing
// Display 1, the separator 2 and this sub-menu 3. An entry put in front of either one shifts these
// numbers.
constexpr size_t kHotNewsPosition = 3;

bool OptionOn(const CModelOptions* options, int n)
{
    // The order of the tests matters: a null pointer or options not yet loaded end the test before
    // any option is read, and the result is off.
    return options && options->IsLoaded() && options->GetOption(n) != 0;
}

}  // namespace

// The checked and greyed nodes are made beforehand because the helpers take only a text and an id.
// The mark on English is just a starting value that BuildIconMenu sets again for the language in
// use. Within a text, the tab separates the label from its shortcut.
CIconMenu DocumentMenuResource()
{
    MenuNode english = I("English", 33084);
    english.checked = true;
    MenuNode recent = I("Recent File", kIdRecentFile);
    recent.greyed = true;
    MenuNode single = I("Single Analog Display", 33179);
    single.checked = true;
    MenuNode mixed = I("Mixed Analog Display", 33180);
    mixed.checked = true;
    return CIconMenu({
        P("&File", {I("New\tCtrl+N", 57600), I("Open...\tCtrl+O", 57601), I("Close\tCtrl+F4", 57602), S(),
                    I("Save\tCtrl+S", 57603), I("Save As...", 57604), I("Auto Save", 33150), S(),
                    I("Export Waveform...\tCtrl+Shift+E", 33030), I("Export Packet List...", 33135),
                    I("Capture Window...\tCtrl+C", 33224), S(),
                    P("Language", {I("Chinese(Si)", 33082), I("Chinese(Tr)", 33083), english}), S(),
                    I("Print...\tCtrl+P", 57607), I("Print Preview", 57609), I("Print Setup...", 57606), S(), recent,
                    S(), I("Exit", 57665)}),
        P("B&us/Signal", {I("Sampling Setup ...", 32798), I("Channels Setup ...", 32773),
                          I("Signal Filter Setup...", 32934), S(), I("Group into Bus\tCtrl+G", 32774),
                          I("Ungroup from Bus\tCtrl+U", 32775), S(), I("Expand", 32776), I("Collapse", 32777), S(),
                          P("Format Row", {I("Auto Size", 32959), S(), I("Move Left/Up", 32779),
                                           I("Move Right/Down", 32780), S(), I("Hide", 32781), I("Show All", 32782),
                                           S(), I("Color...", 32783)}),
                          I("Rename", 32778)}),
        P("T&rigger", {I("Bus Trigger Setup ...", 32810), I("Channel Trigger Setup ...", 32857),
                       I("Trigger Property ...", 32897), I("Trigger Mark ", 33153),
                       I("Pulse Width Trigger Module(Option)...", 33080), S(), I("Don't Care", 32811),
                       I("High", 32815), I("Low", 32816), I("Rising Edge", 32812), I("Falling Edge", 32813),
                       I("Either Edge", 32814), S(), I("Reset", 32817)}),
        P("Run/&Stop", {I("Single Run\tF5", 32795), I("Repetitive Run\tF6", 32796), I("Stop\tF7", 32797)}),
        P("&Data",
          {I("Select an Analytic Range", 33087), I("Noise Filter ...", 33120), I("Bus Width Filter...", 33172),
           I("Data Contrast...", 33158), S(), I("Find Data Value ...\tCtrl+F", 32799), I("Find Pulse Width...", 33164),
           I("To the Previous Edge\tF11", 32984), I("To the Next Edge\tF12", 32985),
           P("Go To", {I("Go To T Bar\tT", 32847), I("Go To A Bar\tA", 32845), I("Go To B Bar\tB", 32846), S(),
                       I("Go To More...", 33069)}),
           I("Add Bar...\tAlt+A", 33063), I("Delete Bar...\tAlt+B", 33070), S(), I("Zoom\tE", 32994),
           I("Hand\tH", 33055), I("Normal\tEsc", 32995), S(), I("Zoom In\tF9", 32801), I("Zoom Out\tF8", 32802),
           I("Show all Data", 32996), I("Previous Zoom\tCtrl+Z", 32928), S(),
           P("Data Format", {I("&Binary", 32865), I("&Decimal", 32866), I("Decimal(Signed)", 33199),
                             I("&Hexadecimal", 32864), I("ASCII", 33103), I("Gray Code", 33219),
                             I("Complement", 33220)}),
           S(), P("Waveform Mode", {I("Square Waveform", 32930), I("Sawtooth Waveform", 32931)}), S(),
           P("List Data Mode", {I("All Data", 33137), I("Sampling Changed Dot(Compression)", 33138),
                                I("Data Changed Dot(Compression)", 33139)})}),
        P("&Tools", {I("Customize ...", 32969), I("Co&lor Setting ...", 33116), S(), I("Bus Property ...", 33075),
                     I("Refresh Protocol Analyzer", 33089), I("Multi-stacked Logic Analyzer Settings ...", 33166),
                     P("Analog Waveform", {single, mixed}), I("Image Encode ...", 33223), S(),
                     I("DSO-stacked Settings...", 33216)}),
        P("&Window", {I("Waveform Display", 32771), I("Listing Display", 32772), S(),
                      P("Hot News Window", {I("Turn On", 33147), I("News Activity", 33148),
                                            I("Production News", 33149)}),
                      P("Real-time Monitoring", {I("Logic Mode ...", 33212), I("Frequency Mode ...", 33213)}),
                      I("Navigator", 33170), I("Memory Analyzer ...", 33161), I("Bus Packet List...", 33126),
                      I("Statistics Window...", 33088), S(), I("Cascade", 57650), I("Horizontal", 57651),
                      I("Vertical", 57652),
                      P("Screen Display", {I("Double Screen Display", 33186), I("First Screen Display", 33184),
                                           I("Second Screen Display", 33185)})}),
        P("&Help", {I("Logic Analyzer Help\tF1", kIdAnalyzerHelp), I("Keyboard Map", kIdKeyboardMap),
                    I("Problem Feedback", 33071), I("About Quandrel Logic Analyzer", kIdAppAbout),
                    I("About Quandrel More Protocol Analyzer", 33132), I("Debug Parameters", 32961),
                    I("Debug Ram Data", 32970)}),
    });
}

// A short menu that shares command ids with the document menu, so New, Open, Print Setup, Recent
// File and Exit lead to the same commands from either one.
CIconMenu DefaultMenuResource()
{
    MenuNode recent = I("Recent File", kIdRecentFile);
    recent.greyed = true;
    return CIconMenu({
        P("&File", {I("New\tCtrl+N", 57600), I("Open...\tCtrl+O", 57601), S(), I("Print Setup...", 57606), S(), recent,
                    S(), I("Exit", 57665)}),
        P("&View", {I("Toolbar", 59392), I("Status Bar", 59393)}),
        P("&Help", {I("About Velmora", kIdAppAbout)}),
    });
}

// Languages 1 and 2 have their own text, and every other number, 0 included, gets the English one.
// The Chinese texts are spelled as UTF-8 bytes, so they do not depend on the encoding of the
// source file.
std::string AboutMenuText(int language)
{
    if (language == 1)
        return "\xE5\x85\xB3\xE4\xBA\x8E\xE9\x80\xBB\xE8\xBE\x91\xE5\x88\x86\xE6\x9E\x90\xE4\xBB\xAA";  // 关于逻辑分析仪
    if (language == 2)
        return "\xE9\x97\x9C\xE6\x96\xBC\xE9\x82\x8F\xE8\xBC\xAF\xE5\x88\x86\xE6\x9E\x90\xE5\x84\x80";  // 關於邏輯分析儀
    return "About Logic Analyzer";
}

CIconMenu BuildIconMenu(const MenuBuildInputs& in)
{
    CIconMenu menu = DocumentMenuResource();
    // The null text goes with a change of icon only; the about item further down is given both a
    // text and an icon.
    for (const auto& [id, icon] : kDocumentIcons)
        menu.ModifyODMenu(id, nullptr, icon);
    // Items of the model options (no option file counts as off).
    if (!OptionOn(in.options, 14))
        menu.DeleteMenu(32961);
    if (!OptionOn(in.options, 15))
        menu.DeleteMenu(32970);
    if (!OptionOn(in.options, 13))
        menu.DeleteMenu(33080);
    // These two go whatever the options say, as do 33166 and 57606 further down.
    menu.DeleteMenu(33132);
    menu.DeleteMenu(33071);
    const std::string about = AboutMenuText(in.language);
    menu.ModifyODMenu(kIdAppAbout, about.c_str(), kAboutIcon);
    // This goes by position because the sub-menu has no command id of its own. The deletions
    // before it touch only the Trigger and Help pop-ups, so the positions in the resource still
    // hold here; a deletion in the Window pop-up ahead of Hot News would have to come after this
    // line.
    menu.RemoveMenu(kWindowPopup, kHotNewsPosition);
    // A configured single language keeps only its own item.
    if (in.singleLanguage && in.configuredLanguage == 1) {
        // 33082 is the one that stays. With 3 configured it is 33084, and with any other value, 2
        // included, all three items are kept.
        menu.DeleteMenu(33083);
        menu.DeleteMenu(33084);
    } else if (in.singleLanguage && in.configuredLanguage == 3) {
        menu.DeleteMenu(33083);
        menu.DeleteMenu(33082);
    }
    menu.DeleteMenu(33166);
    menu.DeleteMenu(57606);
    // The mark stands at the language in use.
    const unsigned current = in.language == 1 ? 33082 : (in.language == 2 ? 33083 : 33084);
    // Each item is set or cleared, which also removes the resource's mark on English. An item
    // deleted above is passed over, so no built-in item is marked if the language in use is not
    // the one kept: with 1 configured alone and language 3 in use, only 33082 is left and it is
    // unchecked.
    for (unsigned id : {33082u, 33083u, 33084u})
        if (MenuNode* n = menu.Find(id))
            n->checked = id == current;
    // Has to follow the loop above: an additional language in use takes the mark away from the
    // built-in items, and the loop would set it again.
    AddLanguageMenuItems(menu, in.languages);
    return menu;
}

// New and Open get the same icons as in the document menu. Nothing is deleted here, so Print Setup
// stays in this menu although the document menu loses it.
CIconMenu BuildDefaultMenu()
{
    CIconMenu menu = DefaultMenuResource();
    menu.ModifyODMenu(57600, nullptr, 320);
    menu.ModifyODMenu(57601, nullptr, 321);
    return menu;
}

void AddLanguageMenuItems(CIconMenu& menu, const MenuLanguages& languages)
{
    for (size_t i = 0; i < languages.names.size(); ++i) {
        MenuNode item = MenuNode::Item(languages.names[i].c_str(), kLanguageItemFirst + static_cast<unsigned>(i));
        // `ids` may be shorter than `names`: with three names and two ids the third item is added
        // but never marked. An empty language in use matches nothing, so the built-in mark stays.
        item.checked = i < languages.ids.size() && !languages.inUse.empty() && languages.ids[i] == languages.inUse;
        // Copied now because the item is moved into the menu on the next line and must not be read
        // afterwards.
        const bool inUse = item.checked;
        // All items are inserted at the same anchor, so a failure ends the loop instead of trying
        // the rest there. Those already inserted stay.
        if (!menu.InsertMenu(kIdLanguageEnglishItem, std::move(item)))
            return;
        // Reached only after the item is in the menu, so a failed insertion leaves the mark at the
        // built-in language.
        if (inUse)
            for (unsigned id : {33082u, 33083u, 33084u})
                if (MenuNode* n = menu.Find(id))
                    n->checked = false;
    }
}

// Works in place and can be run on either menu, since an entry without a matching item is skipped:
// 32838 is in the table but not in the document menu's tree.
bool BuildMenus(CIconMenu& menu, const ShortcutTextSource& shortcut)
{
    for (const ShortcutEntry& e : kShortcutEntries) {
        MenuNode* n = menu.Find(e.id);
        if (!n)
            continue;
        // Without a source the shortcut is passed as an empty string, the same as when the source
        // returns none for the command.
        if (e.shortcut)
            n->text = ShortcutMenuText(n->text, shortcut ? shortcut(e.id) : std::string());
        // Set for entries without a shortcut too, and a 0 in the table replaces whatever icon the
        // item had.
        n->icon = e.icon;
    }
    // Skipped entries do not count as a failure, so the result is always true.
    return true;
}

}  // namespace velmora
