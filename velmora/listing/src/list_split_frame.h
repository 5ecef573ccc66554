// The listing window of a capture document: an MDI child frame with the
// header pane above, the position column and the data view side by side
// below. It owns the listing's commands: bars, value formats, list data
// modes, rows and the screen-capture tool.
#pragma once
#include "bi_splitter.h"
#include "frame_host.h"
#include "list_data_view.h"
#include "list_pos_view.h"
#include "list_top_pane.h"
#include "platform/command_router.h"
#include "tool_pipe.h"

#include <QMdiSubWindow>
#include <QPoint>

#include <functional>
#include <memory>
#include <string>

class QMdiArea;
class QMenu;

namespace velmora {

class CVelmoraDoc;

// Command ids of the listing window (menu, context menu 182 and accelerators).
enum ListCommand : unsigned {
    ID_LIST_GOTO_T = 32847, ID_LIST_GOTO_A = 32845, ID_LIST_GOTO_B = 32846, ID_LIST_GOTO_MORE = 33069,
    ID_POP_GOTO_T = 32910, ID_POP_GOTO_A = 32908, ID_POP_GOTO_B = 32909, ID_POP_GOTO_MORE = 33067,
    ID_POP_PLACE_A = 32911, ID_POP_PLACE_B = 32912, ID_POP_PLACE_MORE = 33068, ID_POP_ADD_BAR = 33157,
    ID_LIST_HEX = 32864, ID_LIST_DEC = 32866, ID_LIST_BIN = 32865, ID_LIST_ASCII = 33103,
    ID_LIST_SIGNED = 33199, ID_LIST_GRAY = 33219, ID_LIST_COMPLEMENT = 33220,
    ID_POP_HEX = 32913, ID_POP_DEC = 32915, ID_POP_BIN = 32914, ID_POP_ASCII = 33110,
    ID_POP_SIGNED = 33200, ID_POP_GRAY = 33221, ID_POP_COMPLEMENT = 33222,
    ID_LIST_ALL_DATA = 33137, ID_LIST_SAMPLING_DOTS = 33138, ID_LIST_DATA_DOTS = 33139,
    ID_POP_ALL_DATA = 33140, ID_POP_SAMPLING_DOTS = 33141, ID_POP_DATA_DOTS = 33142,
    ID_LIST_CAPTURE_WINDOW = 33224,
    ID_LIST_PRINT = 57607, ID_LIST_PRINT_PREVIEW = 57609,
    ID_LIST_NAVIGATOR = 33170,  // the main frame's "Navigator"
    ID_LIST_BUS_TRIGGER = 32810,  // "Bus Trigger Setup ...", never offered in this window
    ID_KEY_ESC = 32991, ID_KEY_CTRL_A = 32989, ID_KEY_CTRL_B = 32990,
    ID_KEY_HOME = 32880, ID_KEY_END = 32881, ID_KEY_PAGEUP = 32883, ID_KEY_PAGEDOWN = 32882,
    ID_KEY_DOWN = 32885, ID_KEY_UP = 32884,
    ID_USER_BAR_FIRST = 61656, ID_USER_BAR_LAST = 61727,
    ID_LIST_HAND = 33055, ID_POP_HAND = 33058, ID_LIST_NORMAL = 32995, ID_POP_NORMAL = 33059,
    ID_LIST_FIND = 32799, ID_POP_FIND = 32907, ID_POP_PLACE_DS = 33155, ID_POP_PLACE_DP = 33156,
    // Bus/Signal and Format Row of the main menu, for the selected column.
    ID_LIST_EXPAND = 32776, ID_LIST_COLLAPSE = 32777, ID_LIST_MOVE_LEFT = 32779, ID_LIST_MOVE_RIGHT = 32780,
    ID_LIST_AUTO_SIZE = 32959,
    // The main toolbar's zoom, waveform height and font size boxes: greyed in this window.
    ID_BOX_ZOOM = 32976, ID_BOX_HEIGHT = 33073, ID_BOX_FONT_SIZE = 33144,
};

class CFindDlg;

class CListSplitFrame : public QMdiSubWindow, public IListFrameKeys {
    Q_OBJECT
public:
    static constexpr int kTopPaneHeight = 38;
    static constexpr int kPositionWidth = 140;
    // Rows kept below the first listed sample by SetFirstSample.
    static constexpr int kFirstSampleMargin = 45;
    static constexpr int kFirstUserBarCount = 3;
    static constexpr unsigned kUserBarCommandBase = 61653;

    // The header pane's bar choosers and the memory analyzer that follows the listing's bars.
    CListSplitFrame(CVelmoraDoc* doc, IWaveFrameHost* host, const TopPaneChoosers& choosers,
                    IListMemoryAnalyzer* analyzer, QWidget* parent = nullptr);
    ~CListSplitFrame() override;

    bool OnCreateClient();
    // Records the frame in the document and shows it maximised.
    void ActivateFrame();
    void OnSetFocus();

    // Bars.
    void GoToBar(int bar);
    // Places a bar at the row of the stored right-click point.
    void PlaceBarAtClick(int bar);
    // Ds (bar 3) or Dp (bar 4) at the clicked row, kept on its side of the other.
    void PlaceRangeBarAtClick(int bar);
    // The memory analyzer, when shown and tracking this bar, goes to the bar's position.
    void FollowBarInMemoryAnalyzer(int bar);
    // Adds the next user bar ("C", "D", ...) at the clicked row; nothing outside the record.
    bool OnAddBar();
    bool BarNameExists(const std::string& name) const;
    bool IsBarKeyVisited(int digit) const;
    bool SetFirstSample(int n);
    void SetListFormat(int format);
    // The listing's Find command: "Listing-Find" made on first use, shown again later.
    void OnFind();
    // The Find window's bar move: that bar of the document to the position, the listing on it.
    void OnMoveBar(int position, int bar);
    CFindDlg* FindWindow() const { return m_findDlg.get(); }
    // List data mode 0 all data (centred on T), 1 and 2 changed dots (centred on 0).
    void SetListMode(int mode);
    // Screen capture: the tool with the pipe header on its input.
    CCaptureTool::Result OnCaptureWindow();
    // Opens the context menu at a screen point (stored for Place and Add Bar).
    void ShowContextMenu(int x, int y);
    void SetClickPoint(QPoint screen) { m_click = screen; m_hasClick = true; }
    // Makes the main frame show this document.
    void SyncMainFrame();

    // IListFrameKeys
    void ScrollLeft() override;
    void ScrollRight() override;
    void SelectBarA() override;
    void SelectBarB() override;
    void SelectBarT() override;
    void GoToBarByKey(int digit) override;
    void StepUp() override;
    void StepDown() override;
    void ScrollCommand(int code) override;
    void ContextMenuAt(int x, int y) override { ShowContextMenu(x, y); }
    void ToggleHandMode() override;

    // The listing's commands (routed by the main frame while this window is active).
    const plat::CCommandTarget& GetCommandTarget() const { return m_commands; }
    bool ExecuteCommand(unsigned id);
    plat::CCmdUI UpdateCommand(unsigned id) const;

    CVelmoraDoc* GetActiveDocument() const { return m_doc; }
    CListDataView* DataView() const { return m_dataView; }
    CBiSplitterWnd* OuterSplitter() const { return m_outer; }
    CBiSplitterWnd* NestedSplitter() const { return m_nested; }
    CListTopPane* TopPane() const { return m_topPane; }
    CListPosView* PositionColumn() const { return m_posColumn; }
    IListMemoryAnalyzer* MemoryAnalyzer() const { return m_analyzer; }
    int SteppedBar() const { return m_steppedBar; }
    const ToolPipeHeader& PipeHeader() const { return m_pipeHeader; }
    // Where Capture Window looks for the tool (tests point it elsewhere).
    void SetCaptureToolSetup(const CaptureToolSetup& s) { m_toolSetup = s; }
    // The Select Bar dialog of Go To More and Place More (tests answer it); gives the bar or -1.
    using SelectBarRunner = std::function<int(CVelmoraDoc* doc, bool place)>;
    void SetSelectBarRunner(SelectBarRunner r) { m_selectBar = std::move(r); }
    // Called after a bar was added (the waveform view rebuilds its bar labels).
    void SetBarsAddedHook(std::function<void()> hook) { m_barsAdded = std::move(hook); }
    // The context menu (for tests): built from menu 182.
    QMenu* BuildContextMenu();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void RegisterCommands();
    void OnDestroy();
    void GoToMore(bool followAnalyzer);
    void PlaceMore();
    bool IsOnlyDso() const;
    bool HasSelectedBus(bool expanded) const;
    void UpdateFind(plat::CCmdUI& ui, bool popup) const;
    int RunSelectBar(bool place);
    bool IsRunning() const;
    bool IsBusy() const;
    void RedrawAfterBarChange();

    CVelmoraDoc* m_doc = nullptr;
    IWaveFrameHost* m_host = nullptr;
    CBiSplitterWnd* m_outer = nullptr;
    CBiSplitterWnd* m_nested = nullptr;
    CListTopPane* m_topPane = nullptr;
    CListPosView* m_posColumn = nullptr;
    TopPaneChoosers m_choosers;
    IListMemoryAnalyzer* m_analyzer = nullptr;
    CListDataView* m_dataView = nullptr;
    QPoint m_click;
    bool m_hasClick = false;
    int m_steppedBar = -1;
    ToolPipeHeader m_pipeHeader;
    CaptureToolSetup m_toolSetup;
    std::unique_ptr<CFindDlg> m_findDlg;
    plat::CCommandTarget m_commands;
    SelectBarRunner m_selectBar;
    std::function<void()> m_barsAdded;
    bool m_destroyed = false;
};

// Makes, builds and shows the listing window of a document in an MDI area; null when it fails.
CListSplitFrame* CreateListSplitFrame(QMdiArea* area, CVelmoraDoc* doc, IWaveFrameHost* host,
                                      const TopPaneChoosers& choosers, IListMemoryAnalyzer* analyzer);

}  // namespace velmora
