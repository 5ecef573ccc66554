/*
 * Cuts bitmap strips into button pictures and puts them on the toolbar's actions. A slot's
 * position in m_slots is also its picture's index in the lists, so slots must be added in strip
 * order. Slots and strips may arrive in either order, because both AddImageSlot and
 * SetColorImageList end in ApplyIcons, which rebuilds the icons from what is there.
 */
#include "true_color_toolbar.h"

#include <QAction>
#include <QPixmap>

namespace velmora {

CTrueColorToolBar::CTrueColorToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent)
{
    setIconSize(QSize(16, 16));
    connect(this, &QToolBar::topLevelChanged, this, [this](bool floating) { OnTopLevelChanged(floating); });
}

void CTrueColorToolBar::AddImageSlot(QAction* action)
{
    // Only the pointer is kept, so the action must stay alive for as long as icons may be applied
    // again.
    m_slots.push_back(action);
    ApplyIcons();
}

bool CTrueColorToolBar::LoadColorImages(int buttonWidth, unsigned normalId, unsigned hotId, unsigned disabledId)
{
    if (!SetColorImageList(kNormalImages, normalId, buttonWidth))
        return false;
    if (hotId != 0 && !SetColorImageList(kHotImages, hotId, buttonWidth))
        return false;
    if (disabledId != 0 && !SetColorImageList(kDisabledImages, disabledId, buttonWidth))
        return false;
    return true;
}

bool CTrueColorToolBar::SetColorImageList(ImageKind kind, unsigned bitmapId, int buttonWidth)
{
    ImageStrip strip;
    // A failed cut returns before the lists are touched, so the earlier pictures remain in use.
    if (!SliceImageStrip(LoadBitmapResource(bitmapId), buttonWidth, strip))
        return false;
    m_lists[kind] = std::move(strip.images);
    // The copy at twice the size serves screens scaled by two; it counts only when it holds a
    // picture for each one of the strip's.
    ImageStrip large;
    m_lists2x[kind].clear();
    if (SliceImageStrip(LoadBitmapResource2x(bitmapId), buttonWidth * 2, large) &&
        large.images.size() == m_lists[kind].size())
        m_lists2x[kind] = std::move(large.images);
    ApplyIcons();
    return true;
}

void CTrueColorToolBar::ApplyIcons()
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        // Null slots still use up an index, which keeps the later buttons in step with the strip.
        // Without a normal picture the action's icon is left alone, even if a hot or disabled one
        // exists.
        if (!m_slots[i] || i >= m_lists[kNormalImages].size())
            continue;
        QIcon icon;
        const QIcon::Mode modes[3] = {QIcon::Normal, QIcon::Active, QIcon::Disabled};
        for (int kind = kNormalImages; kind <= kDisabledImages; ++kind) {
            if (i >= m_lists[kind].size())
                continue;
            icon.addPixmap(QPixmap::fromImage(m_lists[kind][i]), modes[kind]);
            if (i < m_lists2x[kind].size()) {
                QPixmap large = QPixmap::fromImage(m_lists2x[kind][i]);
                // Tells Qt that these pixels cover half as many logical units; otherwise the
                // picture would count as a larger icon instead of a sharper one.
                large.setDevicePixelRatio(2);
                icon.addPixmap(large, modes[kind]);
            }
        }
        m_slots[i]->setIcon(icon);
    }
}

void CTrueColorToolBar::OnTopLevelChanged(bool floating)
{
    // A floating toolbar is shown and hidden through the toolbar commands only: its window
    // carries no close box.
    if (floating && !m_sysMenuRemoved) {
        if (windowFlags() & Qt::WindowCloseButtonHint)
            setWindowFlag(Qt::WindowCloseButtonHint, false);
        m_sysMenuRemoved = true;
    } else if (!floating) {
        m_sysMenuRemoved = false;
    }
}

}  // namespace velmora
