// Menus with icons and shortcut texts as data: a menu resource's pop-ups and
// items, the kit's operations on them (delete, modify text and icon, insert
// before a command, remove by position), the shortcut text behind a tab, the
// 16 x 16 icons by resource number, and the filling of a Qt menu from them.
#pragma once
#include <QIcon>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace velmora {

// One item of a menu: a command, a separator (no id, no pop-up) or a pop-up with its items.
struct MenuNode {
    std::string text;  // "\t" stands before a shortcut text
    unsigned id = 0;
    bool popup = false;
    std::vector<MenuNode> items;
    unsigned icon = 0;  // icon resource, 0 for none
    bool checked = false;
    bool greyed = false;

    bool IsSeparator() const { return !popup && id == 0; }
    static MenuNode Item(const char* text, unsigned id, bool checked = false, bool greyed = false);
    static MenuNode Separator() { return {}; }
    static MenuNode Popup(const char* text, std::vector<MenuNode> items);
};

class CIconMenu {
public:
    CIconMenu() = default;
    explicit CIconMenu(std::vector<MenuNode> popups) : m_popups(std::move(popups)) {}

    std::vector<MenuNode>& Popups() { return m_popups; }
    const std::vector<MenuNode>& Popups() const { return m_popups; }
    // The item of a command anywhere in the menu, null when it has none.
    MenuNode* Find(unsigned id);
    const MenuNode* Find(unsigned id) const;
    bool Contains(unsigned id) const { return Find(id) != nullptr; }
    // The pop-up of that text (top level or nested), null when none.
    const MenuNode* FindPopup(const std::string& text) const;
    // Removes the item of a command; false when the menu has none.
    bool DeleteMenu(unsigned id);
    // Sets the text (null keeps it) and the icon (0 removes it) of a command's item.
    bool ModifyODMenu(unsigned id, const char* text, unsigned icon);
    // Inserts an item before the item of a command; false (nothing inserted) when that is missing.
    bool InsertMenu(unsigned beforeId, MenuNode item);
    // Removes the item at a position of top-level pop-up popupIndex; false outside.
    bool RemoveMenu(size_t popupIndex, size_t position);
    // Every command of the menu in order.
    std::vector<unsigned> Commands() const;
    // The item text of a command, empty when the menu has none.
    std::string ItemText(unsigned id) const;

private:
    std::vector<MenuNode> m_popups;
};

// A menu text cut before its tab.
std::string TextBeforeTab(const std::string& text);
// The text before the tab, a tab and the shortcut text (a trailing tab when there is none).
std::string ShortcutMenuText(const std::string& text, const std::string& shortcut);

// The icon of an icon resource (velmora/resources/icons), a null icon when the program has none.
QIcon LoadMenuIcon(unsigned id);

// Makes the action of a command item in a menu (the caller wires and keeps it).
using MenuActionMaker = std::function<QAction*(QMenu* owner, const MenuNode& item)>;
// Adds the items to a Qt menu: pop-ups as sub-menus, separators, commands through the maker,
// with their icons, check marks and grey state.
void FillQMenu(QMenu& menu, const std::vector<MenuNode>& items, const MenuActionMaker& make);
// Gives a made action the item's text, icon, check mark and grey state.
void ApplyMenuNode(QAction& action, const MenuNode& item);

}  // namespace velmora
