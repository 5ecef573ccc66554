// A small owner-drawn tree widget: items with a text and an image under a
// parent, an expand state, a caret item, the first visible line, hit tests,
// line and text rectangles, label editing and a drag image. The derived
// signal tree paints the rows itself; this class keeps the items and the
// native behaviour (caret by click or key, button toggles, drag start).
#pragma once
#include "scroll_codes.h"
#include "view_item.h"

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QScrollBar;

namespace velmora {

using HTREEITEM = TreeItemHandle;

// Expand codes and the expanded state bit.
inline constexpr int TVE_COLLAPSE = 1;
inline constexpr int TVE_EXPAND = 2;
inline constexpr uint32_t TVIS_EXPANDED = 0x20;
// How the caret moved: unknown (a program call), by mouse, by keyboard.
enum TreeAction { kTreeByUnknown = 0, kTreeByMouse = 1, kTreeByKeyboard = 2 };

// What the tree tells its owner (the notifications of a native tree); any may be empty.
struct TreeNotifications {
    std::function<void(int action)> selChanged;
    std::function<void(HTREEITEM item, int code)> itemExpanded;
    // True cancels the edit.
    std::function<bool(HTREEITEM item)> beginLabelEdit;
    // The text is null when the edit was cancelled.
    std::function<void(HTREEITEM item, const std::string* text)> endLabelEdit;
};

class COwnerTreeCtrl : public QWidget {
    Q_OBJECT
public:
    // Indentation per level and the image slot before every text.
    static constexpr int kIndent = 19;
    static constexpr int kImageWidth = 26;
    // Images 0..7 are channel probes; any other image is the bus symbol.
    static constexpr int kChannelImages = 8;
    static constexpr int kTextLeftBase = 3;
    static constexpr int kTextPad = 6;
    // Characters the label edit box takes.
    static constexpr int kLabelEditLimit = 50;

    explicit COwnerTreeCtrl(QWidget* parent = nullptr);
    ~COwnerTreeCtrl() override;

    void SetNotifications(TreeNotifications n) { m_notify = std::move(n); }

    // ---- items ----
    // Appends an item after the parent's last child (null parent: a top-level item).
    HTREEITEM InsertItem(const std::string& text, int image, HTREEITEM parent);
    // Deletes an item with its children; the caret and first visible move off it.
    bool DeleteItem(HTREEITEM item);
    void DeleteAllItems();
    bool IsItem(HTREEITEM item) const;
    std::string GetItemText(HTREEITEM item) const;
    bool SetItemText(HTREEITEM item, const std::string& text);
    int GetItemImage(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    int GetChildCount(HTREEITEM item) const;
    // TVIS_EXPANDED when the item is expanded.
    uint32_t GetItemState(HTREEITEM item) const;
    // Expands or collapses (a program call: no notification).
    bool Expand(HTREEITEM item, int code);

    // ---- caret and scrolling ----
    HTREEITEM GetCaret() const { return m_caret; }
    // Makes the item the caret; a change notifies OnSelChanged with the action.
    bool SelectCaret(HTREEITEM item, int action = kTreeByUnknown);
    HTREEITEM GetFirstVisible() const;
    // Scrolls so that the item's line is the first one (as far as the range allows).
    bool SetFirstVisible(HTREEITEM item);
    void SetItemHeight(int h);
    int GetItemHeight() const { return m_nItemHeight; }
    // Lines an expanded tree shows, lines that fit the window, the first line shown.
    int GetVisibleLineCount() const;
    int GetPageLines() const;
    int GetScrollPos() const { return m_nTopLine; }
    // The height the lines have: the window less its horizontal scroll bar, which is always shown.
    int ClientHeight() const;
    int GetScrollMax() const;
    // A scroll request by code (thumb codes take pos), as the native tree handles it.
    void OnVScroll(int code, int pos = 0);
    // Scrolls so that the item's line can be seen.
    void EnsureVisible(HTREEITEM item);

    // ---- geometry ----
    // The item on the line under a point, null for none.
    HTREEITEM HitTest(const QPoint& p) const;
    // The text rectangle (textOnly) or the whole line; false for an item inside a collapsed parent.
    bool GetItemRect(HTREEITEM item, QRect& rc, bool textOnly) const;
    // True when the point lies on the item's expand button.
    bool IsOnButton(HTREEITEM item, const QPoint& p) const;

    // ---- label editing and drag image ----
    // Starts editing the item's text; false when the edit is refused.
    bool EditLabel(HTREEITEM item);
    QLineEdit* GetEditControl() const { return m_edit; }
    bool IsEditing() const { return m_edit != nullptr; }
    // Ends the edit: stores the text (confirm) or keeps the old one.
    void EndEditLabel(bool confirm);
    // A picture of the item's image slot and text.
    QPixmap CreateDragImage(HTREEITEM item) const;
    // Item texts are the rows' ANSI bytes; these convert them for the screen and back.
    static QString ToDisplay(const std::string& ansi);
    static std::string FromDisplay(const QString& text);

protected:
    struct Item {
        std::string text;
        int image = 0;
        Item* parent = nullptr;
        std::vector<Item*> children;
        bool expanded = false;
    };
    // Notifications to the owner; OnBeginLabelEdit true cancels.
    virtual void OnSelChanged(int action)
    {
        if (m_notify.selChanged)
            m_notify.selChanged(action);
    }
    virtual void OnItemExpanded(HTREEITEM item, int code)
    {
        if (m_notify.itemExpanded)
            m_notify.itemExpanded(item, code);
    }
    virtual bool OnBeginLabelEdit(HTREEITEM item) { return m_notify.beginLabelEdit && m_notify.beginLabelEdit(item); }
    virtual void OnEndLabelEdit(HTREEITEM item, const std::string* text)
    {
        if (m_notify.endLabelEdit)
            m_notify.endLabelEdit(item, text);
    }
    virtual void OnBeginDrag(HTREEITEM /*item*/) {}

    // The native processing of the mouse and keys.
    void DefaultLButtonDown(const QPoint& p);
    void DefaultLButtonUp(const QPoint& p);
    void DefaultMouseMove(const QPoint& p, bool leftHeld);
    void DefaultLButtonDblClk(const QPoint& p);
    bool DefaultKeyDown(int key);

    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

    int LevelOf(const Item* item) const;
    // The shown lines in order.
    std::vector<Item*> VisibleLines() const;
    int LineOf(const Item* item) const;
    int TextLeft(const Item* item) const { return kTextLeftBase + (LevelOf(item) + 1) * kIndent + kImageWidth; }
    static Item* ItemOf(HTREEITEM h) { return static_cast<Item*>(h); }
    void ClampTopLine();

    std::vector<std::unique_ptr<Item>> m_items;  // every item, owned
    std::vector<Item*> m_roots;
    HTREEITEM m_caret = nullptr;
    int m_nTopLine = 0;
    int m_nItemHeight = 18;
    QLineEdit* m_edit = nullptr;
    HTREEITEM m_editItem = nullptr;
    HTREEITEM m_pressItem = nullptr;
    QPoint m_pressPoint;
    bool m_bDragArmed = false;
    TreeNotifications m_notify;
    QScrollBar* m_hbar = nullptr;

private:
    void RemoveItem(Item* item);
};

}  // namespace velmora
