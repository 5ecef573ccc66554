// The owner-drawn pop-up menu: a menu resource's items with the images of a
// toolbar resource beside the commands that have a button there, tracked at
// a screen point.
#pragma once
#include <QMenu>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velmora {

// One item of a menu resource (text null: a separator).
struct BCMenuItem {
    unsigned id;
    const char* text;
};

class BCMenu : public QMenu {
    Q_OBJECT
public:
    explicit BCMenu(QWidget* parent = nullptr);
    // Builds the items of a menu resource (168, 178); false for an unknown resource.
    bool LoadMenu(unsigned resource);
    // Builds the given items.
    void LoadItems(const std::vector<BCMenuItem>& items);
    // Gives the items whose command has a button in the toolbar resource (246) its image.
    bool LoadToolbar(unsigned resource);
    // Enables or greys an item.
    void EnableItem(unsigned id, bool on);
    bool IsItemEnabled(unsigned id) const;
    // The item ids in order (0 for a separator).
    std::vector<unsigned> ItemIds() const;
    // True when the item has an image.
    bool HasImage(unsigned id) const;
    // Sets the text (null keeps it) and the icon resource (0: no image) of a command's item,
    // also inside a sub-menu; false when the menu has no such item.
    bool ModifyODMenu(unsigned id, const char* text, unsigned icon);
    // The text of a command's item (also inside a sub-menu), empty when none.
    std::string ItemText(unsigned id) const;
    // Shows the menu at a screen point; gives the chosen command, 0 for none.
    unsigned TrackPopupMenu(const QPoint& screenPoint);

    // Tests choose in place of a person: the runner gets the menu and gives a command (0 none).
    using TrackRunner = std::function<unsigned(BCMenu&)>;
    static TrackRunner SetTrackRunner(TrackRunner runner);

private:
    QAction* Find(unsigned id) const;
    QAction* FindDeep(unsigned id) const;
};

}  // namespace velmora
