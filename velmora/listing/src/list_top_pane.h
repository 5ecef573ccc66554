// The listing's header pane: scale, total and analysed range, the display
// position, the compression rate and five bar read-outs whose bars the user
// picks by clicking them.
#pragma once
#include "doc_view.h"
#include "platform/painter.h"
#include "platform/ui_call.h"
#include "print_job.h"
#include "readout_box.h"
#include "select_bar_dialog.h"
#include "top_pane_logic.h"

#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

class QPainter;
class QPrinter;
class QScrollBar;

namespace velmora {

class CVelmoraDoc;

// Where the blocks of the listing's printed page stand: logical units per inch, the viewport
// origins (printer pixels) by resolution class, and the rectangles and rules at them.
struct ListPrintLayout {
    int unitsX = 150;
    int unitsY = 140;
    plat::PPoint headerOrigin{50, 50};
    plat::PPoint ruleTo;        // the rule under the header from (0, ruleTo.y)
    int titleX = 10;
    int dateX = 950;
    plat::PPoint readoutOrigin;
    plat::PRect readoutFrame;
    plat::PPoint dataOrigin;
    plat::PRect dataBlank;
    plat::PPoint positionOrigin;
    plat::PRect positionBlank;
    // The separator runs from (118, 0) down to separatorBottom; the list frame's bottom.
    // Portrait pages add the position rows' height h to both.
    int separatorBottom = 570;
    plat::PRect listFrame;
    bool addRowsHeight = false;
};
ListPrintLayout MakeListPrintLayout(bool landscape, bool dpi600);

// The listing's one-page print job.
struct CListPrintInfo {
    bool preview = false;
    int maxPage = 1;
    PrintPageDevice device;
};

// One drawn text of the pane: where and what.
struct ListTopText {
    plat::PRect rect;
    std::string text;
};

class CListTopPane : public QWidget, public CDocView {
    Q_OBJECT
public:
    static constexpr int kBoxCount = 5;
    static constexpr int kNameChars = 6;

    explicit CListTopPane(QWidget* parent = nullptr);
    ~CListTopPane() override;

    // Shows a document; null choosers open the Select Bar dialog for boxes 1 and 2 and nothing
    // for the pairs.
    void SetDocument(CVelmoraDoc* doc, const TopPaneChoosers& choosers = TopPaneChoosers());
    CVelmoraDoc* GetDocument() const { return m_doc; }

    DocViewKind GetViewKind() const override { return DocViewKind::ListTopPane; }
    void OnUpdate(CDocView* sender, int hint, const CViewHint* detail) override;
    // Takes the display mode and the data view's centre row (any thread).
    void SetIndexMode(int mode) override;
    void InvalidateView() override;
    int GetIndexMode() const { return m_mode; }
    double GetDisplayPosition() const { return m_displayPos; }

    void RecalcLayout();
    // Page scrolling: 0 line up, 1 line down, 2-5 keep the page, others nothing.
    void OnVScroll(int code);
    int GetPagePosition() const { return m_page; }
    const TopPaneColumns& Columns() const { return m_columns; }
    bool IsScrollBarShown() const;

    // A position as the pane writes it.
    std::string FormatPosition(double x, bool allowFrequency) const;
    // Texts in drawing order: scale, total, range (may be empty), display position, the grey label,
    // the compression rate, then the five boxes.
    std::vector<ListTopText> Texts();
    std::string BoxText(int box) const;
    QImage Render();

    int BoxAt(int x, int y) const;
    int GetHotBox() const { return m_boxes.HotBox(); }
    int GetBoxBar(int box) const { return m_boxes.GetBar(box); }
    void GetBoxPair(int box, int& first, int& second) const { m_boxes.GetPair(box, first, second); }
    // Where a chooser opened by a release at a client point goes (client coordinates).
    QPoint ChooserPosition(QPoint release) const;

    void MouseMoveAt(int x, int y);
    void MouseDownAt(int x, int y);
    void MouseUpAt(int x, int y);

    // ---- printing of the listing (the frame's "Print..." and "Print Preview"): one page ----
    // The print dialog, then the page; false when nothing was printed.
    bool OnFilePrint();
    // The page in a preview; "Command failed." when the preview cannot start.
    bool OnFilePrintPreview();
    // A one-page job through the standard dialog (a preview shows none); false when it stops there.
    bool OnPreparePrinting(CListPrintInfo& info, QPrinter& printer);
    void OnPrepareDC(QPainter& painter, CListPrintInfo& info);
    // Composes the page.
    void OnPrint(QPainter& painter, CListPrintInfo& info);
    // After a preview: the screen layout and the main frame's toolbars come back.
    void OnEndPrintPreview();
    bool PrintPage(QPrinter& printer, CListPrintInfo& info);
    // The drawing routines of the pane and of its printed page.
    void SetDrawColors();
    void DrawBarBoxes(plat::CPainter& dc);
    void DrawInfoTexts(plat::CPainter& dc);
    // The pane composes a page (its layout is then at most 1000 wide).
    bool IsPrintingPage() const { return m_bPrinting; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool TriggerUsable() const;
    bool IsRunning() const;
    std::string BarName(int bar) const;
    double Relative(int bar) const;
    plat::PRect LineRect(int slot, int line) const;
    void Choose(int box);

    CVelmoraDoc* m_doc = nullptr;
    TopPaneChoosers m_choosers;
    int m_mode = 2;
    int m_page = 1;
    TopPaneColumns m_columns;
    CReadoutBoxSet m_boxes;
    plat::COLORREF m_paneColor = 0xF0F0F0;
    plat::COLORREF m_boxColor = 0xF0F0F0;
    plat::COLORREF m_textColor = 0;
    plat::COLORREF m_rangeColor = 0xFF8000;
    double m_displayPos = 0.0;
    QPoint m_lastClick;
    QImage m_image;
    QScrollBar* m_vbar = nullptr;
    bool m_bPrinting = false;
    plat::UiCallReceiver m_ui;
};

}  // namespace velmora
