// A child window split into two panes, side by side or stacked, with a
// 3-pixel bar, pane borders and captions, arrow buttons on the bar that
// collapse and restore a pane, close buttons and a drag tracker. Panes hold
// views, other windows or nested splitters.
#pragma once
#include "bi_splitter_layout.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

// Ids and pane styles the child frames build their splitters with.
inline constexpr int kBiPaneFirstId = 0xE900;
inline constexpr uint32_t kBiViewPaneStyle = 0x101;
inline constexpr uint32_t kBiSplitterPaneStyle = 0x100;

class CBiSplitterWnd : public QWidget {
    Q_OBJECT
public:
    // Makes a pane window as a child of the given parent; null when it cannot.
    using PaneFactory = std::function<QWidget*(QWidget* parent)>;
    // Name of the dynamic property that holds a window's control id.
    static constexpr const char* kControlIdProperty = "controlId";
    // Height at or below which a resize does not lay the panes out again.
    static constexpr int kMinLayoutHeight = 38;

    explicit CBiSplitterWnd(QWidget* parent = nullptr);
    ~CBiSplitterWnd() override;

    // Stores the style and makes this a hidden child of parent with the control id.
    virtual bool Create(QWidget* parent, uint32_t style, int id);
    // Puts a window into a pane (style and caption stored even when window is null, which fails).
    virtual bool SetPane(int i, uint32_t paneStyle, const char* caption, QWidget* window);
    // Makes a view with the factory as a visible child of this splitter with the id; null on failure.
    virtual QWidget* CreateView(const PaneFactory& make, int id);
    // The same for a window that is not a view.
    virtual QWidget* CreatePane(const PaneFactory& make, int id);
    // Makes a nested splitter with the id and style; null on failure.
    virtual CBiSplitterWnd* CreateNestedSplitter(int id, uint32_t style);

    // Sets the first pane's size in pixels and lays out again.
    void SetSplitPos(int pos);
    int GetSplitPos() const { return m_layout.splitPos; }
    // The window of pane i (null when none).
    QWidget* GetPane(int i) const;
    // Control id of pane i's window, 0 when none.
    int GetPaneID(int i) const;
    std::string GetPaneCaption(int i) const;
    void SetPaneCaption(int i, const std::string& text);
    int GetBarWidth() const { return m_layout.barWidth; }
    void SetBarWidth(int w);
    virtual uint32_t GetSplitterStyle() const { return m_layout.style; }
    virtual void ModifySplitterStyle(uint32_t remove, uint32_t add);
    virtual uint32_t GetPaneStyle(int i) const;
    virtual void ModifyPaneStyle(int i, uint32_t remove, uint32_t add);

    // Lays the panes and the bar out and moves the pane windows.
    virtual void RecalcLayout();
    virtual void HideView(QWidget* window);
    virtual void HidePane(int i);
    virtual void ShowPane(int i);
    virtual void ShowView(QWidget* window);
    // Collapses pane i against the bar or restores it.
    virtual void TogglePane(int i);
    virtual void SetActivePane(int i);
    virtual int GetActivePane() const { return m_activePane; }
    virtual bool IsPaneVisible(int i) const;
    virtual bool IsSplitterVisible() const;
    // Destroys the window and its panes.
    void DestroyWindow();

    // The computed geometry (for tests and for the frame).
    const CBiSplitLayout& Layout() const { return m_layout; }
    bool IsPaneCollapsed(int i) const { return m_layout.panes[i].collapsed; }
    bool IsPaneShown(int i) const { return m_layout.panes[i].shown; }
    // The current mouse state (0 idle, 1 dragging, 2..5 pressing a button).
    int MouseState() const { return m_mouseState; }
    // The drag tracker's rectangle while dragging.
    PRect TrackerRect() const { return m_tracker; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    int PaneOf(QWidget* window) const;
    // A visible child from the factory with the control id; warns with failure and gives null where none comes.
    QWidget* CreateChild(const PaneFactory& make, int id, const char* failure);
    void ApplyPaneWindows();
    void Repaint(BiRepaint how);
    void UpdateCursor(int hit);
    void ShowTracker(bool on);
    void EndMouseState();
    void DrawButton(class QPainter& p, const BiButton& b, uint32_t look, int glyph, bool large) const;
    static bool IsView(QWidget* w);

    CBiSplitLayout m_layout;
    QWidget* m_windows[2] = {nullptr, nullptr};
    int m_activePane = -1;
    int m_mouseState = kHitNone;
    PRect m_tracker;
    QWidget* m_trackerWidget = nullptr;
};

}  // namespace velmora
