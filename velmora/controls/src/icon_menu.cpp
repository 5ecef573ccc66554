/*
 * Keeps a menu as a tree of MenuNode values and turns it into a Qt menu. The lookups and edits
 * walk the tree depth first, in display order, and stop at the first match; a pop-up is entered
 * but not itself matched by id. Id 0, which separators carry, is refused as a command. FillQMenu
 * builds sub-menus, separators and actions from the tree, and ApplyMenuNode dresses the actions
 * the maker returns.
 */
#include "icon_menu.h"

#include "bitmap_resources.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPixmap>

namespace velmora {

namespace {

// The pointer found goes into the tree's own vectors, so inserting or removing items can leave it
// dangling. Testing id != 0 keeps a separator from being taken for a command.
template <typename Node>
Node* FindIn(std::vector<Node>& items, unsigned id)
{
    for (Node& n : items) {
        if (!n.popup && n.id == id && id != 0)
            return &n;
        if (n.popup)
            if (Node* found = FindIn(n.items, id))
                return found;
    }
    return nullptr;
}

const MenuNode* FindIn(const std::vector<MenuNode>& items, unsigned id)
{
    // The cast selects the template above rather than this overload; the search itself writes
    // nothing.
    return FindIn(const_cast<std::vector<MenuNode>&>(items), id);
}

// Returns straight after the erase, since erase makes the loop's iterator invalid. The caller has
// to keep id 0 out, or the first separator would go.
bool DeleteIn(std::vector<MenuNode>& items, unsigned id)
{
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (!it->popup && it->id == id) {
            items.erase(it);
            return true;
        }
        if (it->popup && DeleteIn(it->items, id))
            return true;
    }
    return false;
}

// The item travels by reference and is moved from only at the match, so a branch without beforeId
// leaves it whole for the next one.
bool InsertIn(std::vector<MenuNode>& items, unsigned beforeId, MenuNode& item)
{
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (!it->popup && it->id == beforeId) {
            items.insert(it, std::move(item));
            return true;
        }
        if (it->popup && InsertIn(it->items, beforeId, item))
            return true;
    }
    return false;
}

void CommandsIn(const std::vector<MenuNode>& items, std::vector<unsigned>& out)
{
    for (const MenuNode& n : items) {
        if (n.popup)
            CommandsIn(n.items, out);
        else if (n.id != 0)
            out.push_back(n.id);
    }
}

const MenuNode* PopupIn(const std::vector<MenuNode>& items, const std::string& text)
{
    for (const MenuNode& n : items) {
        if (!n.popup)
            continue;
        if (n.text == text)
            return &n;
        if (const MenuNode* found = PopupIn(n.items, text))
            return found;
    }
    return nullptr;
}

}  // namespace

MenuNode MenuNode::Item(const char* text, unsigned id, bool checked, bool greyed)
{
    MenuNode n;
    n.text = text;
    n.id = id;
    n.checked = checked;
    n.greyed = greyed;
    return n;
}

MenuNode MenuNode::Popup(const char* text, std::vector<MenuNode> items)
{
    MenuNode n;
    n.text = text;
    n.popup = true;
    n.items = std::move(items);
    return n;
}

MenuNode* CIconMenu::Find(unsigned id)
{
    return FindIn(m_popups, id);
}

const MenuNode* CIconMenu::Find(unsigned id) const
{
    return FindIn(m_popups, id);
}

const MenuNode* CIconMenu::FindPopup(const std::string& text) const
{
    return PopupIn(m_popups, text);
}

bool CIconMenu::DeleteMenu(unsigned id)
{
    return id != 0 && DeleteIn(m_popups, id);
}

bool CIconMenu::ModifyODMenu(unsigned id, const char* text, unsigned icon)
{
    MenuNode* n = Find(id);
    if (!n)
        return false;
    if (text)
        n->text = text;
    n->icon = icon;
    return true;
}

bool CIconMenu::InsertMenu(unsigned beforeId, MenuNode item)
{
    return beforeId != 0 && InsertIn(m_popups, beforeId, item);
}

// Positions count separators too, and both indexes start at 0: (0, 2) removes the third entry of
// the first pop-up.
bool CIconMenu::RemoveMenu(size_t popupIndex, size_t position)
{
    if (popupIndex >= m_popups.size() || position >= m_popups[popupIndex].items.size())
        return false;
    auto& items = m_popups[popupIndex].items;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}

std::vector<unsigned> CIconMenu::Commands() const
{
    std::vector<unsigned> out;
    CommandsIn(m_popups, out);
    return out;
}

std::string CIconMenu::ItemText(unsigned id) const
{
    const MenuNode* n = Find(id);
    return n ? n->text : std::string();
}

std::string TextBeforeTab(const std::string& text)
{
    return text.substr(0, text.find('\t'));
}

// An old shortcut is replaced: "Save\tCtrl+S" with "F5" becomes "Save\tF5".
std::string ShortcutMenuText(const std::string& text, const std::string& shortcut)
{
    return TextBeforeTab(text) + "\t" + shortcut;
}

QIcon LoadMenuIcon(unsigned id)
{
    if (id == 0)
        return QIcon();
    // The first stored pixel's colour is transparent, as in the toolbar strips.
    ImageStrip strip;
    if (!SliceImageStrip(LoadIconResource(id), 16, strip) || strip.images.empty())
        return QIcon();
    QIcon icon(QPixmap::fromImage(strip.images.front()));
    ImageStrip large;
    // The 32-pixel image at ratio 2 has the same 16 x 16 logical size and serves high-density
    // screens; without it the icon keeps its small image alone.
    if (SliceImageStrip(LoadIconResource2x(id), 32, large) && !large.images.empty()) {
        QPixmap pixmap = QPixmap::fromImage(large.images.front());
        pixmap.setDevicePixelRatio(2);
        icon.addPixmap(pixmap);
    }
    return icon;
}

void ApplyMenuNode(QAction& action, const MenuNode& item)
{
    action.setText(QString::fromStdString(item.text));
    action.setIcon(LoadMenuIcon(item.icon));
    action.setIconVisibleInMenu(item.icon != 0);
    // Checkable comes first because Qt ignores setChecked on an action that is not checkable.
    if (item.checked) {
        action.setCheckable(true);
        action.setChecked(true);
    } else if (action.isCheckable()) {
        action.setChecked(false);
    }
    // Only disables; for an item that is not greyed, the enabled state stays as the maker left it.
    if (item.greyed)
        action.setEnabled(false);
}

// Recurses for a pop-up and hands the same maker down. A null action from the maker skips that
// item. The sub-menus belong to the parent menu.
void FillQMenu(QMenu& menu, const std::vector<MenuNode>& items, const MenuActionMaker& make)
{
    for (const MenuNode& n : items) {
        if (n.popup) {
            QMenu* sub = menu.addMenu(QString::fromStdString(n.text));
            FillQMenu(*sub, n.items, make);
        } else if (n.IsSeparator()) {
            menu.addSeparator();
        } else if (QAction* a = make(&menu, n)) {
            ApplyMenuNode(*a, n);
        }
    }
}

}  // namespace velmora
