// The waveform window of a capture document: an MDI child frame holding
// four nested splitters with the top pane, the signal tree form, the trigger
// and filter button columns and the waveform view. It keeps the main frame's
// controls and the navigator on the document in front and refuses to close
// during a run.
#pragma once
#include "bi_splitter.h"
#include "frame_host.h"
#include "platform/command_router.h"
#include "button_pane.h"
#include "signal_tree_services.h"
#include "tool_pipe.h"
#include "top_pane.h"
#include "wave_services.h"
#include "wave_sources.h"

#include <QMdiSubWindow>

#include <functional>
#include <memory>
#include <string>

class QMdiArea;

namespace velmora {

class CVelmoraDoc;
class CTreeForm;
class CWaveView;

// Panes and neighbours the frame cannot make itself; missing ones get a plain stand-in.
struct WaveFramePanes {
    // The signal tree pane (empty: the signal tree form on the document).
    CBiSplitterWnd::PaneFactory treeForm;
    // What the signal tree form reaches through the frame.
    SignalTreeServices treeServices;
    WaveSources sources;
    ButtonPaneServices buttonServices;
    TopPaneChoosers choosers;
    // The close prompt of a modified document before it is replaced (false keeps it); unset: no prompt.
    std::function<bool(CVelmoraDoc&)> saveModified;
    // Print, direct print and print preview of the window (57607, 57608, 57609); unset: the
    // document's first top pane prints.
    std::function<void(CVelmoraDoc&, unsigned)> print;
};

class CWaveSplitFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    enum PaneKind { PaneKindTree = 1, PaneKindTrigger = 2, PaneKindWave = 3 };
    // Split positions of the window.
    static constexpr int kTopPaneHeight = 38;
    static constexpr int kTreeWidth = 138;
    static constexpr int kButtonBlockWidth = 120;
    static constexpr int kTriggerWidth = 60;

    CWaveSplitFrame(CVelmoraDoc* doc, IWaveFrameHost* host, const WaveFramePanes& panes = WaveFramePanes(),
                    QWidget* parent = nullptr);
    ~CWaveSplitFrame() override;

    // Builds the splitters and panes; false when a level cannot be built.
    bool OnCreateClient();
    // Records the frame in its document, shows it maximised whatever is asked, starts a pending run.
    void ActivateFrame(int nCmdShow = -1);
    // The view of a pane kind among the document's views (the last one), null when none.
    CDocView* FindPaneView(int kind) const;
    // Makes the main frame show this frame's document.
    void SyncMainFrameBars();
    // Gives the navigator the document and this frame's waveform view.
    void SyncNavigator(CVelmoraDoc* doc);
    // What the frame does when it gets the focus.
    void OnSetFocus();
    // List index of a trigger count or page in the main frame's combo boxes, -1 for other values.
    static int TriggerCountToIndex(int value);

    CVelmoraDoc* GetActiveDocument() const { return m_doc; }
    CBiSplitterWnd* OuterSplitter() const { return m_outer; }
    CBiSplitterWnd* TreeSplitter() const { return m_treeSplitter; }
    CBiSplitterWnd* ButtonSplitter() const { return m_buttonSplitter; }
    CBiSplitterWnd* TriggerEnableSplitter() const { return m_triggerEnableSplitter; }
    CCTopPaneView* TopPane() const { return m_topPane; }
    CWaveView* WaveView() const { return m_waveView; }
    // The signal tree form, null when the pane holds another window.
    CTreeForm* TreeForm() const;
    CButtonView* TriggerPane() const { return m_triggerPane; }
    CButtonEnableView* FilterPane() const { return m_filterPane; }
    // The window's commands (its view's among them), routed before the document's.
    const plat::CCommandTarget& GetCommandTarget() const { return m_commands; }
    // Finds the next (or previous) edge of the selected row from the view's centre and centres on it;
    // a failed search says so.
    bool OnEdgeCommand(bool next);
    // The zoom list's entry (0..27) becomes the zoom scale.
    void OnZoomPercentage(int index);
    // Esc: the export stops; the view goes back to normal mode, or no bar stays highlighted.
    void OnEscape();
    // The main frame's "Hide time of waveform": the profile's switch off, the view's time labels flipped.
    void ToggleIndexModeShow();
    // Ctrl+PageUp (1) and Ctrl+PageDown (2): the neighbouring capture of the auto-save series in this window.
    bool OnOpenAdjacentCapture(int direction);
    // Capture Window: hands the window to the screen-capture tool with the pipe record on its
    // standard input, unless the tool runs already.
    CCaptureTool::Result OnCaptureWindow();
    const ToolPipeHeader& PipeHeader() const { return m_pipeHeader; }
    // The panes and neighbours the window was made with.
    const WaveFramePanes& Panes() const { return m_panes; }
    // Where Capture Window looks for the tool (tests point it elsewhere).
    CaptureToolSetup& CaptureSetup() { return m_toolSetup; }

protected:
    void closeEvent(QCloseEvent* e) override;
    // The window's own focus goes on to its waveform view, so that the view's keys reach it.
    void focusInEvent(QFocusEvent* e) override;

private:
    void OnDestroy();
    void RegisterFrameCommands();
    IWaveMainServices* Main() const { return m_panes.sources.main; }

    CVelmoraDoc* m_doc = nullptr;
    IWaveFrameHost* m_host = nullptr;
    WaveFramePanes m_panes;
    plat::CCommandTarget m_commands;
    CBiSplitterWnd* m_outer = nullptr;
    CBiSplitterWnd* m_treeSplitter = nullptr;
    CBiSplitterWnd* m_buttonSplitter = nullptr;
    CBiSplitterWnd* m_triggerEnableSplitter = nullptr;
    CCTopPaneView* m_topPane = nullptr;
    QWidget* m_treeForm = nullptr;
    CWaveView* m_waveView = nullptr;
    CButtonView* m_triggerPane = nullptr;
    CButtonEnableView* m_filterPane = nullptr;
    bool m_destroyed = false;
    ToolPipeHeader m_pipeHeader;
    CaptureToolSetup m_toolSetup;
};

// Makes, builds and shows the waveform window of a document in an MDI area; null when it fails.
CWaveSplitFrame* CreateWaveSplitFrame(QMdiArea* area, CVelmoraDoc* doc, IWaveFrameHost* host = nullptr,
                                      const WaveFramePanes& panes = WaveFramePanes());

}  // namespace velmora
