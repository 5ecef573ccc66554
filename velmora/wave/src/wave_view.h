// The waveform view: one line per shown row of a capture document over a
// zoomable, scrollable time axis, drawn into an off-screen grid image and
// composed with the ruler and bars into an overlay image. It renders the
// same with or without a window; calls from the capture thread are carried
// to the UI thread.
#pragma once
#include "bar_panel.h"
#include "capture_host.h"
#include "doc_view.h"
#include "platform/painter.h"
#include "platform/ui_call.h"
#include "scroll_event.h"
#include "time_ruler.h"
#include "wave_paint_params.h"
#include "wave_sources.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QMenu>

#include <memory>
#include <string>

namespace velmora {

class CVelmoraDoc;
class CViewItem;

// A scroll bar's state as the view keeps it: the maximum is inclusive.
struct WaveScrollInfo {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
};

// Scroll request codes (line, page and thumb for either direction; other codes do nothing).
enum WaveScrollCode { kLineLeft = 0, kLineRight = 1, kPageLeft = 2, kPageRight = 3, kThumbPosition = 4, kThumbTrack = 5,
                      kScrollTop = 6, kScrollBottom = 7, kEndScroll = 8 };
// The vertical names of the same codes.
enum WaveVScrollCode { kLineUp = kLineLeft, kLineDown = kLineRight, kPageUp = kPageLeft, kPageDown = kPageRight };

// Profile values the view writes when it first shows a capture.
inline constexpr const char* kCurrentVersionSection = "CurrentVersion";
inline constexpr const char* kCurrentVersionText = "31200";

class CWaveView : public QAbstractScrollArea, public CDocView, public IWaveRulerHost, public IWaveViewOps {
    Q_OBJECT
public:
    static constexpr int kLabelStrip = 28;
    static constexpr int kPageDivisions = 45;
    static constexpr int kScrollPage = 5;
    static constexpr int kExtraDivisions = 10;

    explicit CWaveView(QWidget* parent = nullptr);
    ~CWaveView() override;

    // Shows a document with its neighbours; adds the view to the document's view list.
    void SetDocument(CVelmoraDoc* doc, const WaveSources& sources = WaveSources());
    CVelmoraDoc* GetDocument() const { return m_doc; }
    // Client size (what a window resize does).
    void OnSize(int width, int height);
    // First update: row height, unit time, centre on the trigger bar, bar labels.
    void OnInitialUpdate();

    // ---- coordinate model ----
    int GetDivisionWidth() const { return m_barPanel.Ruler().GetTickSpacing(); }
    int GetDivisionCount() const { return m_barPanel.Ruler().GetTickCount(); }
    int GetCentreTick() const { return m_barPanel.Ruler().GetCentreTick(); }
    int GetCentreX() const { return GetCentreTick() * GetDivisionWidth(); }
    double GetUnitTime() const { return m_dUnitTime; }
    double PositionToPixel(double p) const;
    double PixelToPosition(double x) const;
    int PositionToScrollUnits(double p) const;
    // The rectangle of row r; false for no row, a hidden row or a row before the top row.
    bool GetRowRect(int r, plat::PRect& rc) const;
    int GetRowHeight() const { return m_nRowHeight; }
    int GetDsoAreaHeight() const override;
    // The stacked scope's stacking delay in analyzer samples.
    double GetStackingDelaySamples() const;

    // ---- horizontal scrolling ----
    double GetCenterPosition() const override { return m_dCenter; }
    bool SetCenterPosition(double p);
    // Capture-thread entry points (carried to the UI thread): the range for the record, then the trigger.
    void ScrollToPosition(double p, int mode) override;
    void UpdateHorzScrollRange() override;
    bool RefreshHorzScrollBar();
    void RecomputeUnitTime();
    void ScrollByDivisions(int n);
    // A horizontal scroll request by code (trackPos for thumb tracking).
    void OnHScroll(int code, int trackPos = 0);
    const WaveScrollInfo& HorzScroll() const { return m_hScroll; }
    const WaveScrollInfo& VertScroll() const { return m_vScroll; }
    bool UpdateVertScrollRange();
    int GetVertPageSize(int scrollMax);
    // A vertical scroll request; fromControl: sent by the tree form's scroll bar (not forwarded back).
    void OnVScroll(int code, int thumbPos = 0, bool fromControl = false);
    // Moves the top row to the vertical position; false when it did not change.
    bool ApplyVertScrollPos();
    // The oscilloscope band's own vertical scrolling: variant 2 while every logic row fits,
    // variant 0 while the top row lies before every shown row.
    void OnDsoVScroll(int code, int thumbPos, int variant);
    // Takes channels out of the band (or back) for the scroll position; always false.
    bool ApplyDsoScroll(int variant);
    // Rows that fit below the label strip.
    int GetRowsFit() const;
    // Keeps the first shown row on top when the height changes.
    void KeepTopRowOnResize(int newHeight);
    // One notch of the wheel is delta 120; gives false while a capture runs.
    bool OnMouseWheel(int delta);
    // Up (2) or down (1) from the selected row; false when there is none.
    bool StepSelectedRow(int type);
    // Count of whole divisions that fit right of the last one (the top pane adds them to the range).
    int GetExtraTicks() const;

    // ---- bars ----
    bool PlaceBarLabels(int except);
    void PlaceAllBarLabels() override;
    bool MoveBarToPixel(int bar, int x);
    // A found position to show (the Find dialogs' message): the bar goes there and becomes the centre.
    void ShowFoundPosition(int position, int bar);
    // After the document's own bar edits: labels, scroll bar and the centre's followers.
    void RefreshBarsAndRanges();
    // The bar being dragged (-1 none); the auto-scroll leaves its label alone.
    void SetDraggedBar(int bar);
    // A dragged bar held at x: beyond either edge the view scrolls by itself until x comes back.
    bool SetAutoScroll(int bar, int x);
    const CScrollEvent& AutoScroll() const { return m_autoScroll; }
    CBarPanel& BarPanel() { return m_barPanel; }

    // ---- drawing ----
    // Full redraw of the grid image; false while the document decodes.
    bool RedrawGrid();
    bool RedrawGrid(plat::CPainter& dc);
    // The overlay composed from the grid image, ruler, bars and cursor line.
    void OnDraw();
    // The picture a paint shows (client size).
    const QImage& GetOverlayImage() const { return m_overlay; }
    // Redraws and composes, then gives the picture.
    QImage Render();
    // The values the painters draw from for the current state.
    WavePaintParams MakePaintParams() const;
    double GetStartPosition() const;
    double PixelsPerSample() const;
    int GetRowsHeight() const { return m_nRowsHeight; }
    void SetPrintPage(int page) { m_nPrintPage = page; }
    double GetPrintPageStart();
    int GetPrintPageCount();
    void SetWaveformMode(int mode) { m_nWaveformMode = mode; }
    int GetWaveformMode() const { return m_nWaveformMode; }
    void SetValueFormat(int f) { m_nValueFormat = f; }
    bool SetIndexModeShow(bool on) { m_bIndexModeShow = on; return true; }
    bool IsIndexModeShow() const { return m_bIndexModeShow; }
    // Single (0) or mixed (1) analog display of the selected bus.
    void ToggleAnalogDisplay(int style);
    // The scope band's context menu: one item, "DSO-stacked Settings...", greyed during a run.
    static constexpr unsigned kDsoSettingsCommand = 33206;
    void FillDsoMenu(QMenu& menu) const;
    // Opens it at a client point inside the band; the chosen command goes to the handler.
    void ShowDsoMenu(const QPoint& client);
    // Where the view's menu commands go (the document's commands); unset: nowhere.
    void SetCommandHandler(std::function<void(unsigned)> handler) { m_commandHandler = std::move(handler); }

    // ---- document view ----
    DocViewKind GetViewKind() const override { return DocViewKind::WaveView; }
    void OnUpdate(CDocView* sender, int hint, const CViewHint* detail) override;
    void ResetBarLabels() override;
    void RedrawAfterData() override;
    void InvalidateView() override;
    // Re-lays out after a row change.
    void RelayoutRows();

    // ---- ruler host ----
    const CVelmoraDoc* GetRulerDocument() const override { return m_doc; }
    double GetSamplesPerTick() const override;
    int GetClientWidth() const override { return m_nClientWidth; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void scrollContentsBy(int, int) override {}

private:
    void SyncScrollBars();
    void OnHScrollAction(int action);
    void OnVScrollAction(int action);
    // One step of the auto-scroll worker (on the UI thread).
    void AutoScrollStep(int direction);
    int GetOscRowCount() const;
    int GetCollapsedOscRowCount() const;
    void DrawRow(plat::CPainter& dc, const plat::PRect& rc, CViewItem& row, const WavePaintParams& p);
    void DrawAnalogBusRows(plat::CPainter& dc, const WavePaintParams& p);
    void DrawCursorLine(plat::CPainter& dc, plat::COLORREF colour);
    void EnsureImages();
    // Runs fn on the UI thread (now when already there).
    void OnUiThread(std::function<void()> fn);

    CVelmoraDoc* m_doc = nullptr;
    WaveSources m_sources;
    QImage m_grid;
    QImage m_overlay;
    int m_nValueFormat = 1;
    int m_nRowHeight = 18;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    int m_nWaveformMode = 1;
    double m_dUnitTime = 0;
    double m_dCenter = 0;
    CBarPanel m_barPanel;
    CPrintTimeRuler m_printRuler{0, 0, 800, 25};
    WaveScrollInfo m_hScroll;
    WaveScrollInfo m_vScroll;
    int m_nVertPos = 0;
    bool m_bIndexModeShow = false;
    int m_nRowsHeight = 1;
    int m_nPrintPage = 1;
    int m_nPrintWidth = 760;
    bool m_bSyncing = false;
    std::function<void(unsigned)> m_commandHandler;
    CScrollEvent m_autoScroll;
    plat::UiCallReceiver m_uiCalls;  // cancelled first when the view goes away
    std::unique_ptr<CScrollWorker> m_autoScrollWorker;  // stopped and joined before the event goes
};

}  // namespace velmora
