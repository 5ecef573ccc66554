// The program as its main builds it, over the simulated unit, for window tests that walk a
// person's road: the real application start-up, hosts, dialogs, menus, shortcuts and timers;
// only the unit is simulated (polled without sleeping, its time running faster). Modal windows
// are answered with velmora_test::AnswerModal; message boxes are recorded and answered by
// `m_answerBox` (default: the box's first button).
#pragma once
#include <gtest/gtest.h>

#include <QPoint>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hwproc_sim.h"
#include "platform/message_box.h"

class QAction;
class QDialog;
class QPushButton;
class QWidget;

class CBusDataItem;

namespace velmora {
class CFrameDocument;
class CListSplitFrame;
class CMainFrame;
class CPacketListDlg;
class CSignalTreeCtrl;
class CVelmoraDoc;
class CVelmoraProgram;
class CWaveSplitFrame;
class CWaveView;
}  // namespace velmora

namespace velmora_road {

// The push button of a window with a text, null when none.
QPushButton* ButtonWithText(QWidget& w, const char* text);

// Longest wait for a capture to end.
constexpr int kRoadRunTimeoutMs = 30000;
// How long the start-up picture shows at each start of the program.
constexpr int kRoadSplashShowMs = 50;

// One decoded value as the waveform window's bus source gives it to the painter.
struct TraceValue {
    uint32_t start = 0;
    int16_t kind = 0;
    uint64_t value = 0;
    std::string text;
};

// Ends the test process with a message when a step does not finish in time: a window test
// that stops the UI thread (a deadlock) fails at once instead of hanging until CTest kills it.
class RoadWatchdog {
public:
    RoadWatchdog(int timeoutMs, std::string what);
    ~RoadWatchdog();
    RoadWatchdog(const RoadWatchdog&) = delete;
    RoadWatchdog& operator=(const RoadWatchdog&) = delete;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

class ProgramRoad : public ::testing::Test {
protected:
    ProgramRoad();
    ~ProgramRoad() override;
    // The simulated unit, the program's own folders in the sandbox, then the program started
    // as the program's main starts it, its main window shown and active.
    void SetUp() override;
    void TearDown() override;

    velmora::CVelmoraProgram& Program() { return *m_program; }
    velmora::CMainFrame& Frame();
    // The folder the test may write its files in.
    std::string Folder() const;
    // Ends the program as a person quits it and starts it again on the same folders and profile.
    bool Restart();

    // ---- commands as a person gives them ----
    // The menu action of a command id (the first one with a text), null when none.
    QAction* ActionOf(unsigned id) const;
    // Triggers the menu action of a command; false when there is none or it is disabled.
    bool Trigger(unsigned id);
    // Makes the main window the active one again when no modal window is open.
    void ActivateFrame();
    // A key with modifiers to the widget that has the focus in the active window (the frame's
    // shortcuts take it from there).
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

    // ---- documents ----
    // File > New; the new document (null when none came).
    velmora::CFrameDocument* NewDocument();
    velmora::CFrameDocument* ActiveDocument() const;
    // File > Close on the active document; true once its window and document are gone.
    bool CloseActiveDocument();
    velmora::CWaveSplitFrame* WaveWindow(const velmora::CFrameDocument* doc = nullptr) const;
    velmora::CSignalTreeCtrl* SignalTree(const velmora::CFrameDocument* doc = nullptr) const;
    // Index of the (plain) row of a channel, -1 when none.
    static int RowOfChannel(const velmora::CVelmoraDoc& doc, int channel);
    // Index of the bus row with a name, -1 when none.
    static int BusRowNamed(const velmora::CVelmoraDoc& doc, const std::string& name);
    // Index of the row of a bus item, -1 when none.
    static int RowOfBus(const velmora::CVelmoraDoc& doc, const ::CBusDataItem* bus);
    // A click (with modifiers) on the row at an index in the signal tree; false when the row is
    // not in the tree.
    bool ClickRow(int rowIndex, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // Selects the rows of these channels in the signal tree, in this order (a click, then
    // control-clicks), and groups them with Ctrl+G; the new bus item, null when none came.
    ::CBusDataItem* GroupChannels(const std::vector<int>& channels);
    // The bus item of the bus row at index `busRow`.
    ::CBusDataItem* BusOfRow(int busRow) const;
    // Bus Property on the bus row at index `busRow`: Protocol, the decoder the filter text
    // leaves, its setup sheet answered by `sheet` (none: the sheet stays closed and the decoder
    // keeps its defaults), `beforeOk` (if any), OK.
    void BindDecoder(int busRow, const char* filter, const std::function<void(QDialog&)>& sheet = {},
                     const std::function<void()>& beforeOk = {});

    // ---- runs ----
    // F5 in the active window; waits until the capture and its decoding are over.
    bool RunSingle();
    // Run > Single Run from the menu; waits as RunSingle does.
    bool SingleRunFromMenu(velmora::CFrameDocument& doc);
    // Asks for a run (`ask` false: it could not) and waits until that run has started and its
    // capture and decoding are over; false when none started or it did not end in time.
    bool AskedRunEnds(velmora::CFrameDocument& doc, const std::function<bool()>& ask);
    bool WaitIdle(velmora::CFrameDocument& doc, int timeoutMs = kRoadRunTimeoutMs);
    // What the simulated unit recorded of the last capture RunSingle made (complete false: none).
    const hwproc::SimCaptureInfo& LastCapture() const { return m_lastCapture; }

    // ---- what the windows show ----
    // The decoded values the waveform window paints for the bus row at index `busRow`.
    std::vector<TraceValue> TraceValues(int busRow) const;
    // The packet list's shown rows, each as its packet, name and field texts joined by "|".
    std::vector<std::string> PacketListRows();
    velmora::CPacketListDlg* PacketList() const;

    // The message boxes shown so far (their texts).
    std::vector<std::string> Boxes();

    // Answers a message box (default: IDOK for MB_OK boxes, the first button otherwise).
    std::function<int(const plat::MessageBoxRequest&)> m_answerBox;
    // What the program's end of the process and start of another program do (the language
    // restart); unset, each is a failure of the test.
    std::function<void(int)> m_terminate;
    std::function<bool(const std::string& program)> m_startProcess;

    // ---- the waveform window's panes as a person uses them
    velmora::CWaveView* WaveViewOf(const velmora::CFrameDocument* doc = nullptr) const;
    // The centre of row `row` in the waveform view (viewport coordinates); (-1, -1) when not shown.
    QPoint WaveRowPoint(int row) const;
    void ClickWave(QPoint at, Qt::MouseButton button = Qt::LeftButton);
    void DoubleClickWave(QPoint at);
    // Right-click at a point of the waveform's rows: the rows menu it opens is read, then
    // `command` is chosen from it (0: none). The menu's texts by command id.
    std::map<unsigned, std::string> RowsMenuAt(QPoint at, unsigned command);
    // The next popup menu of a pane (one without a menu hook) chooses its item with this text.
    void PickNextPopupItem(const std::string& text);
    // A point inside box `box` (1..5) of the top pane; (-1, -1) when the box is not shown.
    QPoint TopPaneBoxPoint(int box) const;
    void ClickTopPane(QPoint at);

    // ---- the listing window as a person uses it
    // Listing Display from the menu for the active document; its listing window (null when none came).
    velmora::CListSplitFrame* OpenListing();
    velmora::CListSplitFrame* ListWindow(const velmora::CFrameDocument* doc = nullptr) const;
    // The centre of table row `row` (from the first listed one) in column `column` of the data
    // view (viewport coordinates); (-1, -1) when not shown.
    QPoint ListCellPoint(int row, int column) const;
    // A point in the header band of column `column` of the data view; (-1, -1) when not shown.
    QPoint ListHeaderPoint(int column) const;
    void ClickList(QPoint at, Qt::MouseButton button = Qt::LeftButton);
    // A point inside box `box` (1..5) of the listing's header pane; (-1, -1) when not shown.
    QPoint ListTopBoxPoint(int box) const;
    void ClickListTop(QPoint at);

private:
    bool StartProgram();

    QTemporaryDir m_dir;
    std::unique_ptr<velmora::CVelmoraProgram> m_program;
    hwproc::SimCaptureInfo m_lastCapture;
    std::mutex m_boxMutex;
    std::vector<std::string> m_boxes;
};

}  // namespace velmora_road
