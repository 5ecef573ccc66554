/*
 * Builds a pop-up menu from QActions that carry their command id in data(), which later lookups
 * compare against. LoadMenu picks a fixed table for LoadItems, and LoadToolbar then draws
 * condition pictures as icons for the ids it knows. TrackPopupMenu runs the menu and returns the
 * chosen id, unless a runner is set, which then chooses in its place. That runner is one per
 * process and shared by the menus.
 */
#include "bc_menu.h"

#include "condition_pictures.h"
#include "icon_menu.h"

#include <QImage>
#include <QPixmap>

namespace velmora {

namespace {

// Menu 168: the condition menu of the pin table.
const std::vector<BCMenuItem> kMenu168 = {{32869, "Don't Care"},   {32873, "High"},         {32874, "Low"},
                                          {32870, "Rising Edge"}, {32871, "Falling Edge"}, {32872, "Either Edge"}};
// Menu 178: the condition menu of the filter grid.
const std::vector<BCMenuItem> kMenu178 = {{32893, "Don't Care"}, {32894, "High"}, {32895, "Low"}};

// Toolbar 246: the condition commands and their pictures.
const std::map<unsigned, int> kToolbar246 = {
    {32869, kPictureDontCare}, {32873, kPictureHigh},    {32874, kPictureLow},
    {32870, kPictureRising},   {32871, kPictureFalling}, {32872, kPictureEither},
    {32893, kPictureDontCare}, {32894, kPictureHigh},    {32895, kPictureLow},
};

// The function-local static is built on first use, so a runner can be set during start-up whatever
// the order in which other statics are initialised.
BCMenu::TrackRunner& Runner()
{
    static BCMenu::TrackRunner runner;
    return runner;
}

QPixmap PicturePixmap(int picture)
{
    // The inner block ends the painter's life before the image is converted, so drawing is
    // finished when the pixels are copied.
    QImage image(kPictureSize, kPictureSize, QImage::Format_RGB32);
    {
        plat::CPainter dc(image);
        DrawConditionPicture(dc, 0, 0, picture, plat::Rgb(192, 192, 192));
    }
    return QPixmap::fromImage(image);
}

}  // namespace

BCMenu::BCMenu(QWidget* parent) : QMenu(parent) {}

bool BCMenu::LoadMenu(unsigned resource)
{
    if (resource == 168)
        LoadItems(kMenu168);
    else if (resource == 178)
        LoadItems(kMenu178);
    else
        return false;
    return true;
}

void BCMenu::LoadItems(const std::vector<BCMenuItem>& items)
{
    // Loading replaces the old actions together with their icons, so LoadToolbar must run after
    // the items are loaded, and again after each reload.
    clear();
    for (const BCMenuItem& item : items) {
        if (!item.text) {
            addSeparator();
            continue;
        }
        QAction* a = addAction(QString::fromUtf8(item.text));
        a->setData(item.id);
    }
}

bool BCMenu::LoadToolbar(unsigned resource)
{
    if (resource != 246)
        return false;
    for (QAction* a : actions()) {
        auto it = kToolbar246.find(a->data().toUInt());
        if (!a->isSeparator() && it != kToolbar246.end())
            a->setIcon(QIcon(PicturePixmap(it->second)));
    }
    return true;
}

// Looks only at the menu's own level; a separator carries no data and would read as id 0, so it is
// skipped.
QAction* BCMenu::Find(unsigned id) const
{
    for (QAction* a : actions())
        if (!a->isSeparator() && a->data().toUInt() == id)
            return a;
    return nullptr;
}

QAction* BCMenu::FindDeep(unsigned id) const
{
    std::vector<const QMenu*> menus{this};
    // The list grows while it is walked, level by level, so the loop goes by index; push_back
    // could invalidate iterators. An entry that opens a sub-menu is searched through and never
    // matched itself.
    for (size_t i = 0; i < menus.size(); ++i)
        for (QAction* a : menus[i]->actions()) {
            if (a->menu())
                menus.push_back(a->menu());
            else if (!a->isSeparator() && a->data().toUInt() == id)
                return a;
        }
    return nullptr;
}

bool BCMenu::ModifyODMenu(unsigned id, const char* text, unsigned icon)
{
    QAction* a = FindDeep(id);
    if (!a)
        return false;
    if (text)
        a->setText(QString::fromUtf8(text));
    // The icon is set on each call, even when a null text keeps the old wording.
    a->setIcon(LoadMenuIcon(icon));
    return true;
}

std::string BCMenu::ItemText(unsigned id) const
{
    QAction* a = FindDeep(id);
    return a ? a->text().toStdString() : std::string();
}

void BCMenu::EnableItem(unsigned id, bool on)
{
    if (QAction* a = Find(id))
        a->setEnabled(on);
}

bool BCMenu::IsItemEnabled(unsigned id) const
{
    QAction* a = Find(id);
    return a && a->isEnabled();
}

bool BCMenu::HasImage(unsigned id) const
{
    QAction* a = Find(id);
    return a && !a->icon().isNull();
}

std::vector<unsigned> BCMenu::ItemIds() const
{
    std::vector<unsigned> ids;
    for (QAction* a : actions())
        ids.push_back(a->isSeparator() ? 0 : a->data().toUInt());
    return ids;
}

unsigned BCMenu::TrackPopupMenu(const QPoint& screenPoint)
{
    // The runner is copied, so it may itself call SetTrackRunner without destroying the function
    // that is running.
    if (TrackRunner runner = Runner()) {
        const unsigned id = runner(*this);
        // Checking the id here gives a runner the same limit as a person, who can't choose a
        // greyed item.
        return IsItemEnabled(id) ? id : 0;
    }
    QAction* chosen = exec(screenPoint);
    return chosen && chosen->isEnabled() ? chosen->data().toUInt() : 0;
}

BCMenu::TrackRunner BCMenu::SetTrackRunner(TrackRunner runner)
{
    TrackRunner previous = std::move(Runner());
    // The old runner has been moved out above and is in an unspecified state until this assignment
    // replaces it.
    Runner() = std::move(runner);
    return previous;
}

}  // namespace velmora
