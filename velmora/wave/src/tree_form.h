// The tree pane of the waveform window: the "Bus/Signal" header, the
// stacked oscilloscope's panels and the signal tree below them. It builds the
// tree from the document's rows, keeps its selection and first line in step
// with the document's selected and top rows, turns the tree's notifications
// into row changes and hints, and scrolls the waveform views with it.
#pragma once
#include "doc_view.h"
#include "signal_tree.h"
#include "signal_tree_services.h"
#include "platform/ui_call.h"

#include <QWidget>

namespace velmora {

class CVelmoraDoc;
class CViewItem;

class CTreeForm : public QWidget, public CDocView {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 28;
    static constexpr int kRowUnit = 18;
    static constexpr int kTreeOverhang = 18;
    static constexpr unsigned kHeaderTextId = 61450;
    static constexpr int kMinPanelHeight = 30;
    static constexpr int kMaxPanelHeight = 400;
    static constexpr int kPanelEdge = 3;
    // The Waveform Display Mode command: its hints leave the tree's layout alone.
    static constexpr unsigned kDisplayModeCommand = 33012;

    explicit CTreeForm(QWidget* parent = nullptr);
    ~CTreeForm() override;

    // Attaches the document and the neighbours; adds the form to the document's views.
    void SetDocument(CVelmoraDoc* doc, const SignalTreeServices& services = SignalTreeServices());
    CVelmoraDoc* GetDocument() const { return m_doc; }
    CSignalTreeCtrl* Tree() const { return m_tree; }
    // The first update: the tree from the rows.
    void OnInitialUpdate();

    // ---- document view ----
    DocViewKind GetViewKind() const override { return DocViewKind::TreeForm; }
    void OnUpdate(CDocView* sender, int hint, const CViewHint* detail) override;
    void InvalidateView() override { update(); }

    // ---- what the frame asks ----
    // Group into Bus and Ungroup from Bus of the frame.
    void OnGroupRows();
    void OnUngroupRows();
    // The frame's Rename: edits the item's label (50 characters).
    bool EditRowLabel(HTREEITEM item);
    // The command the frame is running (0 none), for the display-mode rule of hints 7 and 10.
    static void SetCurrentCommand(unsigned id);
    static unsigned CurrentCommand();

    // ---- tree upkeep ----
    void RebuildTree();
    void ResetTree();
    void SyncTreeSelection();
    void CollapseRowItem(int row);
    void ExpandRowItem(int row);
    void DeleteRowItem(int row);
    // Selects the caret's row and scrolls the views when it lies outside the page (action 1 mouse, 2 keys).
    void FollowSelection(int action);
    // The row index the page ends at, counted from the top row.
    int GetPageEndRow() const;
    // One vertical scroll request to every waveform view (as from the tree's scroll bar) and the tree.
    void ScrollViews(int code, int pos);
    void LayoutTree(int overhang = kTreeOverhang);
    // Index of the oscilloscope channel whose panel's bottom edge is at y, -1 for none.
    int HitDsoPanelEdge(int x, int y) const;
    // Ends a panel resize at y: the height follows the drag within 30 .. 400.
    bool EndDsoPanelResize(const QPoint& p);
    // The header and panels into a picture of the form's size.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void OnItemExpanded(HTREEITEM item, int code);
    void OnSelChanged(int action);
    bool OnBeginLabelEdit(HTREEITEM item);
    void OnEndLabelEdit(HTREEITEM item, const std::string* text);
    void ActivateWaveView();
    void DrawHeader(QPainter& p) const;
    void DrawDsoPanels(QPainter& p, int y) const;
    void ShowDsoMenu(const QPoint& p);
    bool DisplayModeCommandRunning() const;
    int ExpandedDsoHeight() const;

    CVelmoraDoc* m_doc = nullptr;
    CSignalTreeCtrl* m_tree = nullptr;
    SignalTreeServices m_services;
    QColor m_background;
    QColor m_line;
    QPoint m_pressPoint;
    int m_nResizedPanel = -1;
    bool m_bResizing = false;
    plat::UiCallReceiver m_uiCalls;  // hints sent off the UI thread come here
};

}  // namespace velmora
