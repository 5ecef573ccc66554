// The waveform view: one line per shown row of a capture document over a
// zoomable, scrollable time axis, drawn into an off-screen grid image and
// composed with the ruler and bars into an overlay image. It renders the
// same with or without a window; calls from the capture thread are carried
// to the UI thread.
#pragma once
#include "bar_panel.h"
#include "capture_host.h"
#include "doc_view.h"
#include "drag_line.h"
#include "scroll_codes.h"
#include "platform/painter.h"
#include "platform/scroll_event.h"
#include "platform/ui_call.h"
#include "time_ruler.h"
#include "wave_commands.h"
#include "wave_paint_params.h"
#include "wave_services.h"
#include "wave_sources.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QMenu>

#include <memory>
#include <string>

namespace plat {
class CCommandTarget;
}

namespace velmora {

class BCMenu;

class CNavigatorDlg;
class CVelmoraDoc;
class CViewItem;

// A scroll bar's state as the view keeps it: the maximum is inclusive.
struct WaveScrollInfo {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
};

// The horizontal names of the scroll request codes.
enum WaveScrollCode { kLineLeft = kLineUp, kLineRight = kLineDown, kPageLeft = kPageUp, kPageRight = kPageDown };

// Program cursors of the view (by resource number).
enum WaveCursor { kCursorZoom = 229, kCursorHand = 230, kCursorBarA = 139, kCursorBarB = 140, kCursorBarOther = 249,
                  kCursorSnapLeftA = 248, kCursorSnapLeftB = 250, kCursorSnapLeftOther = 256,
                  kCursorSnapRightA = 254, kCursorSnapRightB = 253, kCursorSnapRightOther = 255,
                  kCursorWait = 1, kCursorArrow = 0 };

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
    // A vertical scroll request; fromControl: it came from the tree form, so it is not sent back there.
    void OnVScroll(int code, int thumbPos = 0, bool fromControl = false);
    // Passes a scroll request on to the signal tree of every tree form of the document.
    void ForwardVertScroll(int code, int pos);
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
    // The extra divisions at the right edge for the client width (the top pane adds them to the
    // range's end as samples).
    int GetExtraTicks() const;
    // Those of a client width w: 0 below 100 pixels, else (w mod 50) / (w / 50).
    static int ExtraTicksForWidth(int width);

    // ---- mouse: bars, rows and modes ----
    static constexpr int kSnapReach = 50;
    // The bar under a point, -1 for none.
    int HitTestBar(int x, int y);
    // The row under y, -1 for none.
    int RowAtPoint(int x, int y) const;
    void SetHoverCursor(int x, int y);
    void SetEdgeCursorLeft(int bar);
    void SetEdgeCursorRight(int bar);
    // Sets a mode cursor: 1 zoom, 5 hand, 2 wait, else the arrow.
    bool SetToolCursor(int kind);
    int GetCursorId() const { return m_nCursorId; }
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y, bool leftHeld);
    void OnLButtonUp(int x, int y);
    void OnRButtonDown(int x, int y);
    // The label strip picks a bar through the Select Bar dialog; a row opens its colour dialog.
    void OnLButtonDblClk(int x, int y);
    bool IsZoomMode() const { return m_bZoomMode; }
    bool IsHandMode() const { return m_bHandMode; }
    bool IsNormalMode() const { return m_bNormalMode; }
    void OnNormal();
    void OnEnclose();
    void OnHand();
    void OnShowAllData();
    const CDragLine& DragLine() const { return m_drag; }
    const std::string& GetMeasureText() const { return m_strMeasure; }
    // The snap highlight a dragged bar shows at an edge.
    bool IsSnapHighlight() const { return m_bSnapHighlight; }
    // The bar the arrow keys move (-1 none).
    int GetSelectedBar() const { return m_nSelectedBar; }
    void SelectBarForKeys(int type);
    bool MoveSelectedBarByDivision(int type);

    // ---- zoom ----
    // The zoom-in and zoom-out rules for a box of n divisions at scale s; false: refused.
    static bool ZoomInRule(int n, double s, double& out);
    static bool ZoomOutRule(int n, double s, double& out);
    // The box's pen colour on a background.
    static plat::COLORREF ZoomBoxColour(plat::COLORREF background);
    bool DrawZoomBox(plat::CPainter& dc);
    int GetZoomBoxTicks() const;
    int GetZoomBoxCentreX() const;
    // The box's zoom-in (left to right) or zoom-out (right to left) step.
    bool ZoomInToBox() { return ZoomByBox(true); }
    bool ZoomOutByBox() { return ZoomByBox(false); }
    bool ZoomByBox(bool in);
    bool ApplyZoomChange();
    bool ZoomToShowAll();
    bool ZoomToAnalyticRange();
    double GetHalfScreenSamples() const;
    void SyncPacketList(double position);
    int GetVisibleRowCount() const;
    void ScrollRowsTo(int n);

    // ---- keyboard services (the frame's panes call them too) ----
    void StepLeft();
    void StepRight();
    void GoToBarA();
    void GoToBarB();
    void GoToBarT();
    void ToggleZoomMode();
    void ToggleHandMode();
    // The next user bar with the shortcut digit; out is 0 when none.
    bool GoToBarByKey(int digit, int& out);
    // Whether the trigger lies inside the record.
    bool IsTriggerInRecord() const;
    // Left, Right, A, B and T from the frame's other panes.
    bool OnFrameKey(int key);
    // Delete: removes the panel's selected user bar; true when one went.
    bool DeleteSelectedUserBar();

    // ---- tooltips and edges ----
    void UpdateTooltip(int row, int x, int y);
    bool IsTooltipActive() const { return m_bTipActive; }
    const std::string& GetTooltipText() const { return m_strTip; }
    const QRect& GetTooltipRect() const { return m_tipRect; }
    bool GetChannelSpanAt(int row, int a, int& width, int& start, int& end) const;
    bool GetBusSpanAt(int row, int a, int& width, int& start, int& end) const;
    bool FindPrevEdge(int& position) const;
    bool FindNextEdge(int& position) const;
    bool DrawEdgeMarker(plat::CPainter& dc);
    bool GetSerialNumberText(int busId, int position, std::string& out) const;
    bool GetSequenceNumberText(int busId, int position, std::string& out) const;

    // ---- Dp bar and followers ----
    void SetContextX(int x) { m_nContextX = x; }
    void OnPlaceDpBar();
    // "Place Ds Bar" and "Place Dp Bar" are offered.
    bool IsRangeBarItemEnabled() const;
    void SyncContrastPartner();
    void SyncMemoryAnalyzer(int bar);

    // ---- bars ----
    bool PlaceBarLabels(int except);
    void PlaceAllBarLabels() override;
    bool MoveBarToPixel(int bar, int x);
    // A bar placed: the other windows of the document (read-outs, listing), the navigator and the
    // compared capture learn of it.
    void TellBarPlaced();
    // A found position to show (the Find dialogs' message): the bar goes there and becomes the centre.
    void ShowFoundPosition(int position, int bar);
    // After the document's own bar edits: labels, scroll bar and the centre's followers.
    void RefreshBarsAndRanges();
    // The bar being dragged (-1 none); the auto-scroll leaves its label alone.
    void SetDraggedBar(int bar);
    // A dragged bar held at x: beyond either edge the view scrolls by itself until x comes back.
    bool SetAutoScroll(int bar, int x);
    const plat::CScrollEvent& AutoScroll() const { return m_autoScroll; }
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
    int GetPrintPage() const { return m_nPrintPage; }
    double GetPrintPageStart();
    int GetPrintPageCount();

    // ---- printing: the top pane composes a page, the view draws its waveform at the origin ----
    void SetPrintWidth(int width) { m_nPrintWidth = width; }
    int GetPrintWidth() const { return m_nPrintWidth; }
    // Set: the printed waveform is what the screen shows; clear: the set print page.
    void SetPrintCurrentView(bool on) { m_bPrintCurrentView = on; }
    bool IsPrintCurrentView() const { return m_bPrintCurrentView; }
    // Sample at the left edge of the printed rows of the set page (the first page keeps a
    // centre that lies within its centre division).
    double GetPrintRowStart() const;
    // Position under the centre division of the printed ruler of the set page.
    double GetPrintRulerCentre() const;
    // The set page: rows, printed ruler and bars.
    void PrintPage(plat::CPainter& dc);
    // What the screen shows: rows, scope band, ruler centred on the view's centre and bars.
    void PrintCurrentScreen(plat::CPainter& dc);
    // The full redraw for the set print page; false while the document decodes.
    bool RedrawGridForPrint(plat::CPainter& dc);
    // The bars' labels and lines of a printed page, by the page mapping or the centred one.
    void DrawPrintedBars(plat::CPainter& dc);
    void DrawPrintedBarsCentred(plat::CPainter& dc);
    // x on the printed page of a sample position; -1 left of the page.
    double PositionToPrintX(double position) const;
    double PositionToPrintXCentred(double position) const;
    int GetClientHeight() const { return m_nClientHeight; }
    // Square (1) or sawtooth (2) lines, redrawn; a negative mode is ignored (false).
    bool SetWaveformMode(int mode);
    int GetWaveformMode() const { return m_nWaveformMode; }
    // View and document take the bus value format (1..7), redrawn; true.
    bool SetValueFormat(int format);
    int GetValueFormat() const { return m_nValueFormat; }
    bool SetIndexModeShow(bool on) { m_bIndexModeShow = on; return true; }
    bool IsIndexModeShow() const { return m_bIndexModeShow; }
    // Single (0) or mixed (1) analog display of the selected bus.
    void ToggleAnalogDisplay(int style) override;
    // The scope band's context menu: one item, "DSO-stacked Settings...", greyed during a run.
    static constexpr unsigned kDsoSettingsCommand = 33206;
    void FillDsoMenu(QMenu& menu) const;
    // Opens it at a client point inside the band; the chosen command goes to the handler.
    void ShowDsoMenu(const QPoint& client);
    // Where the view's menu commands go (the document's commands); unset: nowhere.
    void SetCommandHandler(std::function<void(unsigned)> handler) { m_commandHandler = std::move(handler); }

    // ---- commands of the rows menu (and of the frame, which passes them on) ----
    // Carries out a view command; false when the view has none of that id.
    bool OnCommand(unsigned id);
    // Gives the target the view's commands with their states.
    void RegisterCommands(plat::CCommandTarget& target);
    // The entry states of the rows menu for the current state.
    WaveMenuStates UpdateMenuStates() const;
    // Builds the rows menu (menu 147) with its icons, shortcut texts and states.
    void BuildRowsMenu(BCMenu& menu) const;
    // Opens it at a client point; the chosen entry runs.
    void ShowRowsContextMenu(const QPoint& client);
    // The value-format commands (the Find window, when shown, takes formats 1..4).
    void OnValueFormatCommand(int format);
    void OpenFindDialog();
    void OpenPulseWidthDialog();
    // Shows the search windows again whose document flags are set (after the frame is restored).
    void ReshowSearchWindows();
    IWaveSearchWindow* FindWindow() const { return m_findDlg.get(); }
    IWaveSearchWindow* PulseWidthWindow() const { return m_pulseDlg.get(); }
    // The search windows' bar move: that bar of the document to the position, the view centred on it.
    void OnMoveBar(int position, int bar);
    void GoToMore();
    // A user bar's shortcut command: centre on its bar and highlight it; false for no such bar.
    bool OnBarShortcut(unsigned id);
    void OnPlaceBar(int bar);
    void OnAddBar();
    void OnPlaceMore();
    void OnPlaceDsBar();
    // The previous zoom scale comes back once; true.
    bool PreviousZoom();
    void OnBusDataColor();
    void OnBusSingleDataColor();
    // The bar's position becomes the centre; labels re-placed; true.
    bool PlaceBarAtCentre(int bar);
    // The bar panel's highlighted bar becomes -1; true.
    bool ClearHighlightedBar();
    // Labels rebuilt from the document's bars, then every view and the navigator told.
    void RebuildBarLabels();
    // Bar A becomes the selected and current bar again (after a range bar moved).
    void ResetCurrentBar();
    bool BarNameExists(const std::string& name) const;
    int GetContextX() const { return m_nContextX; }

    // ---- navigator (each does nothing without the navigator window) ----
    CNavigatorDlg* GetNavigator() const;
    // Hands the navigator this view, its client width, the unknown-line and background colours.
    void SetUpNavigator();
    // Zoom changed (code 1), centre moved (code 2), bars or data changed (code 3), colours (code 4).
    void NotifyNavigatorLayout();
    void NotifyNavigatorCentre();
    void NotifyNavigatorRedraw();
    void NotifyNavigatorColors();
    // The first paint: the navigator bar shown, set up and started.
    void OpenNavigator();
    // The navigator chose a position: it becomes the centre (the packet list follows).
    void OnNavigatorJump(int position);
    const WaveSources& GetSources() const { return m_sources; }

    // ---- document view ----
    DocViewKind GetViewKind() const override { return DocViewKind::WaveView; }
    void OnUpdate(CDocView* sender, int hint, const CViewHint* detail) override;
    void ResetBarLabels() override;
    void ResetMouseModes() override { OnNormal(); }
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
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void scrollContentsBy(int, int) override {}

private:
    void SyncScrollBars();
    void OnHScrollAction(int action);
    void OnVScrollAction(int action);
    // One step of the auto-scroll worker (on the UI thread).
    void AutoScrollStep(int direction);
    int GetOscRowCount() const;
    int GetCollapsedOscRowCount() const;
    void DrawRow(plat::CPainter& dc, const plat::PRect& rc, CViewItem& row, const WavePaintParams& p, double start);
    void DrawAnalogBusRows(plat::CPainter& dc, const WavePaintParams& p, double start);
    // The full redraw from a start sample; forPrint keeps the rows height to itself.
    bool RedrawGridFrom(plat::CPainter& dc, bool forPrint);
    void DrawPrintedBarsBy(plat::CPainter& dc, bool centred);
    void DrawCursorLine(plat::CPainter& dc, plat::COLORREF colour);
    void EnsureImages();
    // Runs fn on the UI thread (now when already there).
    void OnUiThread(std::function<void()> fn);

    CVelmoraDoc* m_doc = nullptr;
    WaveSources m_sources;
    bool m_bFirstPaint = true;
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
    bool m_bPrintCurrentView = false;
    bool m_bSyncing = false;
    std::function<void(unsigned)> m_commandHandler;
    std::unique_ptr<IWaveSearchWindow> m_findDlg;
    std::unique_ptr<IWaveSearchWindow> m_pulseDlg;
    void OpenSearchWindow(int kind);
    plat::CScrollEvent m_autoScroll;
    plat::UiCallReceiver m_uiCalls;  // cancelled first when the view goes away
    std::unique_ptr<plat::CScrollWorker> m_autoScrollWorker;  // stopped and joined before the event goes
    // Mouse and keys.
    bool SearchWindowOpen() const;
    int HiddenRowsBefore(int r) const;
    bool FindEdge(int& position, bool next) const;
    void SetCursorId(int id);
    bool m_bHandMode = false;
    bool m_bZoomMode = false;
    bool m_bNormalMode = true;
    bool m_bCaptured = false;
    bool m_bButtonDown = false;
    bool m_bLeftHeld = false;
    CDragLine m_drag;
    std::string m_strMeasure;
    int m_nCursorId = kCursorArrow;
    int m_nSelectedBar = -1;
    int m_nContextX = 0;
    QPoint m_lastPoint;
    QPoint m_downPoint;
    QPoint m_tipPoint{-1, -1};
    int m_nDsAtPress = 0;
    int m_nDpAtPress = 0;
    int m_nSnapPos = 0;
    int m_nSnapX = 0;
    bool m_bLeftFound = false;
    bool m_bRightFound = false;
    int m_nLeftGap = 0;
    int m_nRightGap = 0;
    bool m_bSnapHighlight = false;
    int m_nSnapHx = 0, m_nSnapY1 = 0, m_nSnapY2 = 0;
    bool m_bTipActive = false;
    std::string m_strTip;
    QRect m_tipRect;
};

}  // namespace velmora
