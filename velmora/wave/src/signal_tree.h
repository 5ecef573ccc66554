// The signal tree: the channel tree with what the user does with rows. Click
// rules that move the document's selected row, the context menu 134 with its
// twenty commands (group, ungroup, move, hide, show, add, copy, delete,
// restore, reverse, colour, rename, analog display, set-up dialogs, the bus
// module's view) and dragging a row to a new place.
#pragma once
#include "channel_tree.h"
#include "signal_tree_services.h"

#include <QPixmap>

#include <functional>
#include <map>

class QMenu;
class QTimer;

namespace velmora {

class CVelmoraDoc;
class CViewItem;

// Commands of menu 134.
enum SignalTreeCommand : unsigned {
    kCmdSamplingSetup = 32785, kCmdChannelsSetup = 32973, kCmdBusProperty = 33121,
    kCmdSingleAnalog = 33181, kCmdMixedAnalog = 33182, kCmdImageEncode = 33223, kCmdReverse = 33196,
    kCmdGroup = 32786, kCmdUngroup = 32787, kCmdAddChannel = 33127, kCmdCopyChannel = 33130,
    kCmdDeleteChannel = 33129, kCmdDeleteAll = 33131, kCmdRestoreDefault = 33128,
    kCmdMoveUp = 32790, kCmdMoveDown = 32791, kCmdHide = 32792, kCmdShowAll = 32793, kCmdColor = 32794,
    kCmdRename = 32789,
};
// The waveform frame's own Group into Bus and Ungroup from Bus (their shortcuts name the tree's items).
inline constexpr unsigned kFrameGroupCommand = 32774;
inline constexpr unsigned kFrameUngroupCommand = 32775;

// Texts the tree shows by id.
enum SignalTreeText : unsigned {
    kTextBusLimit = 65044, kTextSameHardwareChannel = 139, kTextBusSameChannel = 136,
    kTextAskDelete = 134, kTextAskRestore = 135, kTextAskCopy = 137, kTextAskDeleteAll = 138,
};
// Registers the tree's texts (once).
void RegisterSignalTreeStrings();

// An item's state in the context menu.
struct TreeMenuState {
    bool enabled = false;
    bool checked = false;
};

class CSignalTreeCtrl : public CChannelTreeCtrl {
    Q_OBJECT
public:
    static constexpr int kMaxBusChannels = 64;
    static constexpr int kMinMenuHeight = 25;
    // Drop modes of a drag.
    enum DropMode { kDropNone = -1, kDropTopLevel = 1, kDropIntoBus = 2, kDropWithinBus = 3 };
    // The triangle that marks the drop place.
    static constexpr uint32_t kDropMarkerColour = 0xDC5050;
    static constexpr int kDropMarkerOffset = 25;
    // One auto-scroll line per tick of the drag's timer.
    static int s_autoScrollIntervalMs;

    explicit CSignalTreeCtrl(QWidget* parent = nullptr);
    ~CSignalTreeCtrl() override;

    void SetServices(const SignalTreeServices& services);
    const SignalTreeServices& Services() const { return m_services; }

    // ---- commands ----
    // Runs a command of menu 134; false for an unknown id.
    bool OnCommand(unsigned id);
    void OnSamplingSetup();
    void OnChannelsSetup();
    void OnBusProperty();
    void OnSingleAnalogDisplay();
    void OnMixedAnalogDisplay();
    void OnImageEncode();
    void OnReverse();
    void OnGroupIntoBus();
    void OnUngroupFromBus();
    void OnAddChannel();
    void OnCopyChannel();
    void OnDeleteChannel();
    void OnDeleteAllChannels();
    void OnRestoreDefaultChannels();
    void OnMoveUp();
    void OnMoveDown();
    void OnHide();
    void OnShowAll();
    void OnColor();
    void OnRename();
    // Selects one row of the list (its item becomes the caret); false without a row there.
    bool SelectRowIndex(int index);
    void SetSelectionIndexes(int i);
    // Deletes every row and bus (the DSO-stacked Settings command).
    void ClearAllRows();

    // ---- context menu ----
    // The state of every item of menu 134 for the current rows.
    std::map<unsigned, TreeMenuState> GetMenuStates() const;
    // Shows the menu at a client point and runs the chosen command.
    void ShowContextMenu(const QPoint& client);
    // Tests choose in place of a person: the runner gets the menu and gives a command (0 none).
    using MenuRunner = std::function<unsigned(QMenu&, const std::map<unsigned, TreeMenuState>&)>;
    static MenuRunner SetMenuRunner(MenuRunner runner);
    // The row of the latest right-button release over a row; null once that row went.
    CViewItem* GetRightClickRow() const;

    // ---- drag and drop ----
    int RowIndexAtPoint(const QPoint& p) const;
    int FindRowIndexById(int32_t id) const;
    // Computes the drop target for a point and moves the marker; false without a target.
    bool DragOver(const QPoint& p);
    // Applies the drop target to the rows; false when nothing could be dropped.
    bool DropRow();
    // The pointer's place during a drag sets the scroll direction (0 none, 1 up, 2 down).
    void UpdateAutoScroll(const QPoint& p);
    int GetAutoScrollDirection() const { return m_nAutoScroll; }
    bool IsAutoScrolling() const;
    // One scroll request to every waveform view of the document.
    void ScrollWaveViews(int code);
    bool IsDragging() const { return m_bCapture; }
    int GetDropMode() const { return m_nDropMode; }
    int GetDropIndex() const { return m_nDropIndex; }
    QPoint GetDropMarker() const { return m_markerPos; }
    // True when the bus of the bus row at index has a member with that data channel.
    bool BusHasDataChannel(int busRowIndex, int dataChannel) const;

protected:
    void OnLButtonDown(Qt::KeyboardModifiers mods, const QPoint& p) override;
    void OnLButtonUp(const QPoint& p) override;
    void OnRButtonDown(const QPoint& p) override;
    void OnRButtonUp(const QPoint& p) override;
    void OnMouseMove(const QPoint& p, bool leftHeld) override;
    void OnBeginDrag(HTREEITEM item) override;
    void wheelEvent(QWheelEvent* e) override;
    void DrawOverlay(QPainter& p) override;

private:
    CViewItem* Selected() const;
    void Hints14();
    bool BusRowOf(const CViewItem* s, const CViewItem*& busRow) const;
    void StopAutoScroll();
    void ForgetRightClickRowIfGone();

    SignalTreeServices m_services;
    CViewItem* m_pRightClickRow = nullptr;  // checked against the document before use
    int32_t m_nRightClickId = -1;
    // Drag state.
    QPixmap m_dragImage;
    QPoint m_dragPos;
    bool m_bCapture = false;
    int m_nDropIndex = -1;
    int m_nDropMode = kDropNone;
    QPoint m_markerPos{-100, -100};
    int m_nAutoScroll = 0;
    QTimer* m_autoScrollTimer = nullptr;  // child of the tree: it stops and goes with it
};

}  // namespace velmora
