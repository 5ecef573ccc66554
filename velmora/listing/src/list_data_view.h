// The listing's data pane: one row per listed sample (or changed dot), one
// column per shown channel or bus, drawn once per change into an off-screen
// image; painting copies the image and adds the bar lines.
#pragma once
#include "doc_view.h"
#include "list_logic.h"
#include "platform/ui_call.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QTimer>

#include <atomic>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QPainter;

namespace velmora {

class CVelmoraDoc;
class CViewItem;
class IListBusFields;

// What the data view's keys and clicks ask of the listing frame.
class IListFrameKeys {
public:
    virtual ~IListFrameKeys() = default;
    virtual void ScrollLeft() = 0;
    virtual void ScrollRight() = 0;
    virtual void SelectBarA() = 0;
    virtual void SelectBarB() = 0;
    virtual void SelectBarT() = 0;
    virtual void GoToBarByKey(int digit) = 0;
    virtual void StepUp() = 0;
    virtual void StepDown() = 0;
    virtual void ScrollCommand(int code) = 0;
    // The H key: the hand tool on or off.
    virtual void ToggleHandMode() = 0;
    // A right click at a screen point.
    virtual void ContextMenuAt(int x, int y) = 0;
};

// Draws one bar across a listing pane: a line above and a line below the bar's row.
class CBarMarker {
public:
    virtual ~CBarMarker() = default;
    bool SetLeft(int x) { m_left = x; return true; }
    bool SetTop(int y) { m_top = y; return true; }
    bool SetBar(int bar) { m_bar = bar; return true; }
    bool SetColor(uint32_t c) { m_color = c; return true; }
    // The two lines' y (top of the bar's row and its bottom), or false when the bar's row is not
    // among the rows shown from first (client height of the pane, row height R).
    bool RowLines(double position, int first, int clientHeight, int R, int& y0, int& y1) const;
    // Draws bar m_bar of the document up to the right edge.
    void Draw(QPainter& p, const CVelmoraDoc& doc, int first, int R, int clientWidth, int clientHeight) const;
    // Draws every bar the listing shows (T by its rule), telling each one drawn to `each`.
    void DrawAll(QPainter& p, const CVelmoraDoc& doc, int first, int R, int clientWidth, int clientHeight,
                 const std::function<void(int bar)>& each = {});

private:
    int m_left = 0;
    int m_top = 0;
    int m_bar = 0;
    uint32_t m_color = 0x0000FF;
};

// One entry of the column table: state -1 channel, 0 expanded bus, 1 collapsed bus.
struct ListColumn {
    int width = 27;
    int state = -1;
};

class CListDataView : public QAbstractScrollArea, public CDocView {
    Q_OBJECT
public:
    static constexpr int kMinColumnWidth = 27;
    static constexpr int kMemberStep = 16;

    explicit CListDataView(QWidget* parent = nullptr);
    ~CListDataView() override;

    // Shows a document (null: none); bus fields default to the document's bus items.
    void SetDocument(CVelmoraDoc* doc, const IListBusFields* fields = nullptr);
    CVelmoraDoc* GetDocument() const { return m_doc; }
    void SetFrameKeys(IListFrameKeys* keys) { m_keys = keys; }

    // CDocView
    DocViewKind GetViewKind() const override { return DocViewKind::ListDataView; }
    void OnUpdate(CDocView* sender, int hint, const CViewHint* detail) override;
    void RedrawAfterData() override;
    void InvalidateView() override;
    void RemeasureNames() override { m_autoSize = true; }

    // The first row becomes the trigger bar's sample.
    void OnInitialUpdate();
    // Draws the whole table into the painter (the off-screen image, or a printer).
    bool DrawToBuffer(QPainter& p);
    bool RedrawBuffer();
    // Redraws, repaints the rows and tells the other views (hint 14).
    bool RedrawRows();
    bool CenterOnSample(int64_t sample);
    bool SetVertRange();
    bool SetHorzRange();
    // Vertical and horizontal scroll codes (ListScrollCode); thumb is the released position.
    void VScroll(int code, int thumb = 0);
    void HScroll(int code, int thumb = 0);
    void Wheel(int delta);

    int SampleAtY(int x, int y) const;
    int GetFirstSample() const { return m_first; }
    void SetFirstRow(int first) { m_first = first; }
    int GetCentreSample() const;
    int GetLastSample() const;
    char SetFormat(int code);
    int GetFormat() const { return m_format; }
    void SetAutoSize() { m_autoSize = true; }
    int GetHorzOffset() const { return m_horzOffset; }
    // The client size the table is laid out for (the window's own on every resize).
    void SetClientSize(int width, int height);

    // The column table, one entry per top-level row (hidden rows width 0).
    void InitColumns();
    const std::vector<ListColumn>& Columns() const { return m_columns; }
    int GetColumnCount() const;
    // Row-list index of column k (the row count for k == column count), -1 past it.
    int GetColumnRowIndex(int k) const;
    // Left edge of column k in client coordinates.
    int ColumnLeft(int k) const;
    // The text a cell shows for column k and table row r (empty where no text is drawn).
    std::string CellText(int k, int r) const;
    // The level texts of an expanded bus's members for row r, in member order.
    std::vector<std::string> MemberCellTexts(int k, int r) const;
    // Auto-size width of a top-level row.
    int AutoSizeWidth(const CViewItem& row) const;
    // Bus content width (without or with symbols).
    int BusContentWidth(const CViewItem& bus, bool symbols) const;

    // Captures drawn since the view was made.
    int DataRedraws() const { return m_dataRedraws.load(); }
    const ListGeometry& Geometry() const { return m_geo; }
    const QImage& Buffer() const { return m_image; }
    int CharWidth() const { return m_charWidth; }

    // Moves the table 10 pixels every 50 ms while a column is dragged past an edge
    // (1 left, 2 right, 0 stops).
    void SetAutoScroll(int direction);
    int AutoScrollDirection() const { return m_autoScroll; }

    // ---- columns with the mouse (list_data_view_mouse.cpp)
    // Cursor kinds of SetToolCursor.
    enum ToolCursor { kCursorWait = 2, kCursorHand = 5 };
    // Column of a client x, -1 for none.
    int ColumnFromX(int x) const;
    // Column whose border is near (x, y) in the header band, -1 for none; sets the border cursor.
    int HitColumnBorder(int x, int y);
    // Drop index for a client x: before that column, or the column count for after the last.
    int DropIndexFromX(int x) const;
    // Column of a row-list index, -1 when the row forms no column.
    int GetColumnOfRow(int index) const;
    int GetSelColumn() const { return m_selectedColumn; }
    // Makes column k the selected one and its row the document's selected row.
    void SelectColumn(int k);
    // Moves the selected column before the drop column; false with fewer than two rows.
    bool MoveColumn();
    void SetDragColumns(int dragged, int drop) { m_selectedColumn = dragged; m_dropColumn = drop; }
    void MoveColumnLeft(int k);
    int MoveColumnRight(int k);
    bool ToggleBusExpansion(CViewItem* bus);
    void ResizeColumn(int x);
    void SetResizedColumn(int k) { m_resizedColumn = k; }
    // Column table entry k's width (user widths last until the next auto-size).
    void SetColumnWidth(int k, int width);
    bool IsHandMode() const { return m_handMode; }
    bool IsNormalMode() const { return !m_handMode; }
    void SetHandMode(bool on) { m_handMode = on; }
    void SetToolCursor(int kind);
    // The drop mark's x while a column is dragged, -1 when none is shown.
    int DropMarkX() const { return m_dragStarted ? m_dropMarkX : -1; }
    bool IsDragging() const { return m_dragStarted; }
    // The picture that follows the pointer while a column is dragged (null before the first drag).
    QWidget* DragImage() const { return m_dragImage; }
    // Menu 187 "LISTITEM" for the selected column; runs the chosen command.
    void ShowContextMenu(QPoint client);
    // The enable rule and the action of the column menu's commands.
    bool IsColumnCommandEnabled(unsigned id) const;
    bool RunColumnCommand(unsigned id);
    // Shortcut text shown beside Group into Bus / Ungroup from Bus (the program's key map).
    void SetShortcutTextSource(std::function<std::string(unsigned)> source) { m_shortcutText = std::move(source); }
    // The mouse at client points (the event handlers call these).
    void LButtonDown(int x, int y);
    void MouseMoveTo(int x, int y, bool leftHeld);
    void LButtonUp(int x, int y);
    void LButtonDblClk(int x, int y);
    void RButtonDown(int x, int y);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void scrollContentsBy(int, int) override {}

private:
    struct Colors;
    void LoadColors(Colors& c) const;
    void DrawColumns(QPainter& p, const Colors& c);
    void DrawHeader(QPainter& p, const Colors& c, const CViewItem& row, int k, int x, int w, int P);
    void DrawCells(QPainter& p, const Colors& c, const CViewItem& row, int k, int x, int w, int P);
    void DrawBarLines(QPainter& p);
    int ValuePart(const CViewItem& bus, int w) const;
    int MemberStep(const CViewItem& member) const;
    int NameWidth(const CViewItem& row) const;
    int SampleOfRow(int r) const;
    bool RowHasCells(const CViewItem& row) const;
    std::string LevelText(int dataChannel, int s) const;
    std::string BusText(const CViewItem& bus, int s) const;
    void EnsureBuffer();
    void SyncScrollBars();
    bool IsRunning() const;
    bool IsSearchOpen() const;
    std::vector<int> ColumnWidths() const;
    void SyncPositionViews();
    void ShowDropMark(int x);
    void BeginColumnDrag(int k, QPoint screen);

    CVelmoraDoc* m_doc = nullptr;
    const IListBusFields* m_fields = nullptr;
    std::unique_ptr<IListBusFields> m_ownFields;
    IListFrameKeys* m_keys = nullptr;
    ListGeometry m_geo;
    bool m_autoSize = true;
    int m_first = 0;
    std::mutex m_paintLock;
    int m_charWidth = 8;
    int m_selectedColumn = -1;
    int m_horzOffset = 0;
    int m_format = 1;
    std::vector<ListColumn> m_columns;
    QImage m_image;
    CBarMarker m_barPainter;
    QTimer m_autoScrollTimer;
    int m_autoScroll = 0;
    bool m_syncing = false;
    int m_draggedColumn = -1;
    int m_resizedColumn = -1;
    int m_dropColumn = -1;
    bool m_dragStarted = false;
    bool m_handMode = false;
    QPoint m_lastPoint;
    int m_dropMarkX = -1;
    std::mutex m_moveLock;
    std::function<std::string(unsigned)> m_shortcutText;
    QWidget* m_dragImage = nullptr;
    std::atomic<int> m_dataRedraws{0};
    plat::UiCallReceiver m_ui;
};

// COLORREF (0x00BBGGRR) as a colour.
QColor ListColor(uint32_t colorref);
// The probe colour of a channel (channel mod 8).
QColor ListProbeColor(int channel);
// Makes the image at least as large as all screens together and the given size.
void EnsureDesktopImage(QImage& image, int minWidth, int minHeight);
// Whether bar T is drawn over the document's record (IsListTriggerBarDrawn of its settings).
bool IsListTriggerBarDrawn(const CVelmoraDoc& doc);
// The trigger settings of the document's last run that listing positions are counted from.
TriggerFrame ListRunTriggerFrame(const CVelmoraDoc& doc);

}  // namespace velmora
