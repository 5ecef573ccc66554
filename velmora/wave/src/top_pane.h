// The read-out band across the top of a waveform window: scale, total,
// display position and range, two bar positions, three bar-pair differences
// and the compression rate, in time, sample or frequency display mode.
#pragma once
#include "doc_view.h"
#include "platform/painter.h"
#include "platform/ui_call.h"
#include "readout_box.h"
#include "select_bar_dialog.h"
#include "top_pane_logic.h"
#include "wave_print_layout.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

class QPainter;
class QPrinter;
class QScrollBar;

namespace velmora {

class CVelmoraDoc;
class CViewItem;
class CWaveView;

// One drawn read-out: its rectangle and text.
// The width of a text in the current font of dc as the printer lays it out while a waveform
// page is composed (as the screen does otherwise), in dc's units.
int PrintedTextWidth(plat::CPainter& dc, const std::string& text);

// Where a printed page's blocks stand (viewport origins, printer pixels) and the table's
// trigger column (logical units).
struct PrintedPagePlaces {
    plat::PPoint readout, header, table, wave;
    int tableColumn = 40;
    double scale = 1.0;  // the page drawn smaller as a whole (origins and units alike)
};

struct TopPaneReadout {
    plat::PRect rect;
    std::string text;
};

class CCTopPaneView : public QWidget, public CDocView {
    Q_OBJECT
public:
    static constexpr int kBoxCount = 5;
    // The resolution the window prints at: its page layout is made for 600 dots per inch.
    static constexpr int kProgramPrintDpi = 600;

    explicit CCTopPaneView(QWidget* parent = nullptr);
    ~CCTopPaneView() override;

    // Shows a document (added to its view list).
    void SetDocument(CVelmoraDoc* doc, const TopPaneChoosers& choosers = TopPaneChoosers());
    CVelmoraDoc* GetDocument() const { return m_doc; }

    DocViewKind GetViewKind() const override { return DocViewKind::TopPane; }
    void OnUpdate(CDocView* sender, int hint, const CViewHint* detail) override;
    // Takes the display mode and the wave view's centre, then repaints.
    void SetIndexMode(int mode) override;
    // Repaints (on the UI thread, whichever thread asks).
    void InvalidateView() override;
    int GetIndexMode() const { return m_nMode; }

    // Places the columns for the current width and column-set position.
    void Layout();
    // A vertical scroll code: 0 line up, 1 line down, others change nothing.
    void OnVScroll(int code);
    int GetColumnSetPos() const { return m_nColumnSet; }
    const TopPaneColumns& Columns() const { return m_columns; }

    // The ten read-out texts in table order (column 0 row 0 ... column 4 row 1).
    std::vector<TopPaneReadout> Readouts();
    // The tooltip of the display-range text.
    std::string RangeTooltip();
    // Draws the pane into its off-screen image.
    QImage Render();

    // Box k (1..5) under a client point, -1 for none.
    int BoxAt(int x, int y) const;
    int GetSelectedBox() const { return m_boxes.HotBox(); }
    // Bars of the boxes, for the print table and tests.
    int GetBoxBar(int box) const;
    void GetBoxPair(int box, int& first, int& second) const;
    // Where a chooser opened by a release at a client point goes (client coordinates).
    QPoint ChooserPosition(QPoint release) const;

    // Command 33066 "Properties...": the bar chooser for box 1 or 2, the pair chooser for 3 to 5.
    static constexpr unsigned kPropertiesCommand = 33066;
    void OnProperties();

    void MouseMoveAt(int x, int y);
    void MouseDownAt(int x, int y);
    void MouseUpAt(int x, int y);

    // ---- printing of the waveform window (the frame's "Print..." and "Print Preview") ----
    // Runs a print job: the dialog, then the pages; false when nothing was printed.
    bool OnFilePrint();
    // Shows the pages in a preview; "Command failed." when the preview cannot start.
    bool OnFilePrintPreview();
    // Page count and dialog of a job (a preview shows no dialog); false when the job stops there.
    bool OnPreparePrinting(CWavePrintInfo& info, QPrinter& printer);
    // The page mapping for the painter's device: logical units per inch of its resolution.
    void OnPrepareDC(QPainter& painter, CWavePrintInfo& info);
    // Composes page info.currentPage.
    void OnPrint(QPainter& painter, CWavePrintInfo& info);
    // After a preview: the screen layout and the main frame's toolbars come back.
    void OnEndPrintPreview();
    // Prints the job's pages on the printer's painter; false when the printer cannot be painted.
    bool PrintPages(QPrinter& printer, CWavePrintInfo& info);
    // Moves the viewport origin to printer pixels (x, y), keeping the page mapping.
    static void SetViewportOrg(QPainter& painter, const CWavePrintInfo& info, int x, int y);
    // The signal table with its trigger column at x; returns its height without the scope rows.
    int DrawPrintTable(plat::CPainter& dc, int x);
    // The trigger column for the table: x, or further right when a row name (or the heading)
    // would reach it in the font in use.
    int PrintTableColumn(plat::CPainter& dc, int x);
    // A row's name as the table prints it.
    std::string PrintRowName(const CViewItem& row) const;
    void DrawTriggerCell(plat::CPainter& dc, const plat::PRect& cell, const CViewItem& row);
    void DrawFilterCell(plat::CPainter& dc, const plat::PRect& cell, const CViewItem& row);
    // One of the six condition symbols in a rectangle with the current pen.
    static void DrawConditionSymbol(int code, plat::CPainter& dc, const plat::PRect& rc);
    // Where the blocks of the last composed page stood.
    const PrintedPagePlaces& LastPrintedPage() const { return m_lastPage; }
    // The pane composes a page (its layout is then at most 1000 wide).
    bool IsPrintingPage() const { return m_bPrinting; }
    int GetPrintPage() const { return m_nPrintPage; }
    // The document's title as the page header prints it.
    std::string GetPrintTitle() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    struct WaveInfo {
        bool present = false;
        double centre = -1.0;
        int divisions = 50;
        double samplesPerTick = 1;
        int extraTicks = 0;
    };
    WaveInfo FindWaveView() const;
    TriggerFrame MakeTriggerFrame() const;
    std::string BarName(int bar) const;
    std::string BoxText(int box);
    std::string RangeText(std::string* tooltip);
    // The position the display read-outs are about: the view's centre, or while a page of a
    // page-by-page job is composed, that page's centre.
    double ReadoutCentre(const WaveInfo& wave) const;
    plat::PRect PlainRect(int column, int row) const;
    bool TriggerUsable() const;
    void DrawBox(plat::CPainter& dc, int box);
    // The five boxes and five read-outs in the current colours; width cuts the range text.
    void DrawReadouts(plat::CPainter& dc, int width);
    void SetDrawColors();
    CWaveView* FirstWaveView() const;
    void DrawPrintDsoRows(plat::CPainter& dc, int r);
    void DrawSymbolBox(plat::CPainter& dc, const plat::PRect& cell, int code, int penWidth);

    CVelmoraDoc* m_doc = nullptr;
    TopPaneChoosers m_choosers;
    int m_nMode = 2;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    int m_nColumnSet = 1;
    TopPaneColumns m_columns;
    CReadoutBoxSet m_boxes;
    plat::COLORREF m_boxBack = 0xF0F0F0;
    plat::COLORREF m_text = 0x000000;
    plat::COLORREF m_highlight = plat::Rgb(0, 128, 255);
    plat::COLORREF m_back = 0xF0F0F0;
    double m_dCentre = 0.0;
    QPoint m_lastUp;
    QImage m_image;
    QScrollBar* m_vbar = nullptr;
    bool m_bPrinting = false;
    int m_nPrintPage = 1;
    bool m_bPrintCurrentView = false;  // the job prints what the screen shows
    int m_nPrintLayoutWidth = 0;       // the read-outs' width on the page being composed
    PrintedPagePlaces m_lastPage;
    plat::UiCallReceiver m_uiCalls;  // the document's calls from the capture thread
};

}  // namespace velmora
