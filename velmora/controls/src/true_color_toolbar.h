// A toolbar whose normal, hot and disabled button images come from the
// program's 24-bit bitmap strips, one picture per button in button order.
#pragma once
#include <QIcon>
#include <QToolBar>
#include <vector>

#include "bitmap_resources.h"

class QAction;

namespace velmora {

class CTrueColorToolBar : public QToolBar {
    Q_OBJECT
public:
    // Which image list a load replaces.
    enum ImageKind { kNormalImages = 0, kHotImages = 1, kDisabledImages = 2 };

    explicit CTrueColorToolBar(const QString& title, QWidget* parent = nullptr);

    // Appends a button slot: its action takes the next picture of the strips (a null action keeps
    // the slot for a placeholder that a control replaces).
    void AddImageSlot(QAction* action);
    // Loads the normal list, then the hot and disabled lists when their ids are non-zero; false as
    // soon as one load fails (the lists loaded before stay).
    bool LoadColorImages(int buttonWidth, unsigned normalId, unsigned hotId, unsigned disabledId);
    // One load: bitmap id cut by the button width into the list of that kind.
    bool SetColorImageList(ImageKind kind, unsigned bitmapId, int buttonWidth);
    // The pictures of one list (empty before a load).
    const std::vector<QImage>& Images(ImageKind kind) const { return m_lists[kind]; }
    // The same list at twice the size (empty when the strip has no such copy).
    const std::vector<QImage>& Images2x(ImageKind kind) const { return m_lists2x[kind]; }
    // True while the toolbar floats and its window lost its close box.
    bool IsSysMenuRemoved() const { return m_sysMenuRemoved; }

private:
    void ApplyIcons();
    void OnTopLevelChanged(bool floating);

    std::vector<QAction*> m_slots;
    std::vector<QImage> m_lists[3];
    std::vector<QImage> m_lists2x[3];  // the same pictures at twice the size (empty: none)
    bool m_sysMenuRemoved = false;
};

}  // namespace velmora
