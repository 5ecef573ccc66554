// The main window's menus: the document menu (129) with its icons, trimmed to
// the model options and the configured language, with the installed languages
// before "English"; the menu shown while no document is open (128); and the
// rewrite of the item texts with the keyboard map's shortcuts.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "icon_menu.h"

namespace velmora {

class CModelOptions;

inline constexpr unsigned kDocumentMenuResource = 129;
inline constexpr unsigned kDefaultMenuResource = 128;
// Commands of the Help menu and the F1 key.
inline constexpr unsigned kIdAnalyzerHelp = 32838;
inline constexpr unsigned kIdHelpKey = 32953;
inline constexpr unsigned kIdKeyboardMap = 32977;
inline constexpr unsigned kIdAppAbout = 57664;
inline constexpr unsigned kIdRecentFile = 57616;
inline constexpr unsigned kIdLanguageEnglishItem = 33084;
// The items of the installed languages: 200000 + i (no command takes them).
inline constexpr unsigned kLanguageItemFirst = 200000;
// The help files of the Help menu.
inline constexpr const char* kHelpFileName = "Velmora.chm";
inline constexpr const char* kKeyboardHelpFileName = "hotkey.chm";

// The installed languages: display names, identifiers and the identifier in use.
struct MenuLanguages {
    std::vector<std::string> names;
    std::vector<std::string> ids;
    std::string inUse;
};

// What the document menu is trimmed by.
struct MenuBuildInputs {
    const CModelOptions* options = nullptr;  // null: no option file
    bool singleLanguage = false;             // "LanguageInfo"/"bSing" is "YES"
    int configuredLanguage = 0;              // "LanguageInfo"/"Language"
    int language = 3;                        // the interface language (1, 2, other English)
    MenuLanguages languages;
};

// Menu resources as they are stored.
CIconMenu DocumentMenuResource();
CIconMenu DefaultMenuResource();
// The about text of the interface language.
std::string AboutMenuText(int language);
// The document menu with its icons, trimmed, with the language items.
CIconMenu BuildIconMenu(const MenuBuildInputs& in);
// The no-document menu with its two icons.
CIconMenu BuildDefaultMenu();
// Inserts one item per installed language before "English"; the one in use is checked and then
// "English" is not. Nothing without languages or without the "English" item.
void AddLanguageMenuItems(CIconMenu& menu, const MenuLanguages& languages);
// The key text the keyboard map gives a command ("" for none).
using ShortcutTextSource = std::function<std::string(unsigned command)>;
// Rewrites the item texts that show a shortcut and the icons of a document menu.
bool BuildMenus(CIconMenu& menu, const ShortcutTextSource& shortcut);

}  // namespace velmora
