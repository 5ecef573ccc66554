// The listing's position column: each row's place relative to the trigger
// (a sample number or a time, a range in the changed-dot modes), the bar tags
// in its left strip and the bars dragged there with the mouse.
#pragma once
#include "doc_view.h"
#include "list_data_view.h"
#include "list_logic.h"
#include "platform/ui_call.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>

#include <cstdint>
#include <mutex>
#include <string>

class QPainter;

namespace velmora {

// What the column asks of the memory analyzer panel while a bar is dragged.
class IListMemoryAnalyzer {
public:
    virtual ~IListMemoryAnalyzer() = default;
    virtual bool IsShown() const = 0;
    virtual void ValidateTrackedBar() = 0;
    virtual bool IsTrackedBar(int bar) const = 0;
    virtual void GoToPosition(double position) = 0;
};

// The name tag of one bar.
class CBarTag {
public:
    virtual ~CBarTag() = default;
    void SetText(const std::string& text) { m_text = text; }
    // Back colour c; the text white-ish or black by BarTagTextColor.
    void SetColor(uint32_t c);
    void Draw(QPainter& p) const;
    uint32_t BackColor() const { return m_back; }
    uint32_t TextColor() const { return m_textColor; }

    int x = -1;
    int y = -1;

private:
    std::string m_text = "138";
    uint32_t m_back = 0;
    uint32_t m_textColor = 0;
};

class CListPosView : public QAbstractScrollArea, public CDocView {
    Q_OBJECT
public:

    explicit CListPosView(QWidget* parent = nullptr);
    ~CListPosView() override;

    void SetDocument(CVelmoraDoc* doc);
    CVelmoraDoc* GetDocument() const { return m_doc; }
    // The data view of the same frame: it takes the scroll steps and the wheel.
    void SetDataView(CListDataView* view) { m_dataView = view; }
    void SetFrameKeys(IListFrameKeys* keys) { m_keys = keys; }
    void SetMemoryAnalyzer(IListMemoryAnalyzer* analyzer) { m_analyzer = analyzer; }

    // CDocView
    DocViewKind GetViewKind() const override { return DocViewKind::ListPosView; }
    void OnUpdate(CDocView* sender, int hint, const CViewHint* detail) override;
    // Reads the display mode from the profile and redraws (any thread).
    void ReloadIndexMode() override;
    void InvalidateView() override;

    void OnInitialUpdate();
    // Draws the column into the painter; the total height of the rows drawn.
    int DrawToDC(QPainter& p);
    bool RedrawBuffer();
    bool Redraw();
    bool CenterOnSample(int64_t sample);
    void SetFirstRow(int first) { m_first = first; }
    int GetFirstRow() const { return m_first; }
    int GetDisplayMode() const { return m_mode; }
    // The client size the column is laid out for.
    void SetClientSize(int width, int height);
    const PosGeometry& Geometry() const { return m_geo; }
    const QImage& Buffer() const { return m_image; }

    // A sample's position relative to the trigger of the last run.
    double ToTriggerRelative(double p) const;
    std::string PositionText(double value) const;
    // The text of table row r (empty outside the drawn rows).
    std::string RowText(int r) const;
    std::string HeaderText() const;

    // The bar under a point in the tag strip (T never; Ds and Dp only with the analysis range), -1 none.
    int HitBar(int x, int y);
    void MoveBarTo(int y);
    // Direction 1 up, 2 down, 0 stop, from y against the rows area.
    void SetAutoScroll(int y);
    int AutoScrollDirection() const { return m_autoScroll; }
    void DeletePressedBar();
    int GetPressedBar() const { return m_pressedBar; }
    int GetDraggedBar() const { return m_draggedBar; }

    // The mouse at client points (the event handlers call these).
    void LButtonDown(int x, int y);
    void MouseMoveTo(int x, int y, bool leftHeld);
    void LButtonUp();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void scrollContentsBy(int, int) override {}

private:
    struct Colors;
    void LoadColors(Colors& c) const;
    void DrawHeader(QPainter& p, const Colors& c);
    void DrawBarTags(QPainter& p);
    int LastDrawnRow() const;
    bool IsRunning() const;
    void EnsureBuffer();

    CVelmoraDoc* m_doc = nullptr;
    CListDataView* m_dataView = nullptr;
    IListFrameKeys* m_keys = nullptr;
    IListMemoryAnalyzer* m_analyzer = nullptr;
    PosGeometry m_geo;
    int m_first = 0;
    int m_draggedBar = -1;
    int m_pressedBar = -1;
    int m_savedDs = 0;
    int m_savedDp = 0;
    int m_mode = 2;
    std::mutex m_paintLock;
    QImage m_image;
    CBarTag m_tag;
    CBarMarker m_barPainter;
    QTimer m_autoScrollTimer;
    int m_autoScroll = 0;
    plat::UiCallReceiver m_ui;
};

}  // namespace velmora
