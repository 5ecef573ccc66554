// The signal tree's drawing and its own multi-row selection: every row of
// the capture painted anti-aliased (bands, expand triangles, channel marks,
// names with their port or unit tails, the reverse overline), and Ctrl and
// Shift clicks building the selection the row commands act on.
#pragma once
#include "owner_tree.h"
#include "signal_tree_services.h"

#include <QImage>

#include <string>
#include <vector>

class QPainter;

namespace velmora {

class CVelmoraDoc;
class CViewItem;

// A channel row's label: the whole text, and whether its tail shows blue (else grey).
struct TreeRowLabel {
    std::string text;
    bool blueTail = false;
};

// The label of a channel row in the plain pass (1) or the selection pass (2).
TreeRowLabel MakeChannelLabel(const CVelmoraDoc& doc, const CViewItem& row, const std::string& itemText, int pass);

class CChannelTreeCtrl : public COwnerTreeCtrl {
    Q_OBJECT
public:
    // Colours of the pane (COLORREF values).
    static constexpr uint32_t kPaneBackground = 0xBABABA;
    static constexpr uint32_t kRowBand = 0xD8E9EC;
    static constexpr uint32_t kSelectedBand = 0xB1D3D9;
    static constexpr uint32_t kGreyText = 0x878787;
    static constexpr uint32_t kMarkShadow = 0x828282;
    static constexpr uint32_t kBlue = 0xFF0000;
    static constexpr uint32_t kBlack = 0x000000;
    static constexpr int kFontPixels = 11;
    static constexpr const char* kFontFamily = "Tahoma";

    explicit CChannelTreeCtrl(QWidget* parent = nullptr);
    ~CChannelTreeCtrl() override;

    // Attaches the document; true when it is not null.
    virtual bool SetDocument(CVelmoraDoc* doc);
    CVelmoraDoc* GetDocument() const { return m_pDoc; }
    // The bus items behind the bus rows (null: the document's own).
    void SetBusQueries(std::shared_ptr<ITreeBusQueries> buses);
    ITreeBusQueries* Buses() const { return m_buses.get(); }

    // The first row below the channel count attached to the item, null when none.
    CViewItem* GetRowOfItem(HTREEITEM item) const;
    bool AddToSelection(HTREEITEM item);
    bool AddRowToSelection(CViewItem* row);
    bool ClearSelection();
    int GetSelectedCount() const { return static_cast<int>(m_aSelection.size()); }
    // The row at a position of the selection; null outside it or for a row that left the document.
    CViewItem* GetSelectedRow(int i) const;
    bool IsRowSelected(const CViewItem* row) const;
    // Rebuilds the selection from the anchor to the last clicked index (channel rows only).
    bool SelectRange();
    int TakeSelectionSnapshot();
    int GetSnapshotCount() const { return static_cast<int>(m_aSnapshot.size()); }
    CViewItem* GetSnapshotRow(int i) const;
    // " A0" .. " D7" for unit channels 0..31.
    static std::string GetPortName(int channel);
    // The module text of a protocol bus row; false for any other row.
    bool GetBusModuleText(const CViewItem* row, std::string& text) const;
    // Switches the trigger module off when its input or output row is gone; true when it did.
    bool CheckTriggerModuleRows();

    // Paints every row into a picture of the client size.
    QImage Render();
    void DrawRows(QPainter& p);

    int GetLowIndex() const { return m_nLowIndex; }
    int GetAnchor() const { return m_nAnchor; }
    int GetLast() const { return m_nLast; }
    bool IsGesture() const { return m_bGesture; }

protected:
    // Message handlers; the signal tree adds its click rules over these.
    virtual void OnLButtonDown(Qt::KeyboardModifiers mods, const QPoint& p);
    virtual void OnLButtonUp(const QPoint& p);
    virtual void OnRButtonDown(const QPoint& p);
    virtual void OnRButtonUp(const QPoint& p);
    virtual void OnMouseMove(const QPoint& p, bool leftHeld);
    virtual void OnLButtonDblClk(const QPoint& p);
    virtual void OnKeyDown(int key);
    // Drawn over the rows (the drop marker of a drag).
    virtual void DrawOverlay(QPainter& /*p*/) {}
    bool IsBusy() const;
    bool IsLiveRow(const CViewItem* row) const;

    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

    CVelmoraDoc* m_pDoc = nullptr;
    std::vector<CViewItem*> m_aSelection;  // not owned
    std::vector<CViewItem*> m_aSnapshot;   // not owned
    bool m_bGesture = false;
    int m_nLowIndex = 0;
    int m_nAnchor = 0;
    int m_nLast = 0;
    std::shared_ptr<ITreeBusQueries> m_buses;

private:
    void DrawTriangle(QPainter& p, const QRect& rc, HTREEITEM item);
    void DrawChannelMark(QPainter& p, const QRect& rc, const CViewItem& row);
    void DrawLabel(QPainter& p, const QRect& rc, const std::string& label, const std::string& name, uint32_t tail);
    void DrawBusLabel(QPainter& p, const QRect& rc, const CViewItem& row, const std::string& name);
    void DrawReverse(QPainter& p, const QRect& rc, const CViewItem& row);
};

}  // namespace velmora
