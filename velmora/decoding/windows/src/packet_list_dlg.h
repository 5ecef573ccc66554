// The bus packet list window: packet rows drawn as lines of coloured cells,
// scrolled by lines, with cell tips and the synch with the waveform views.
// The main frame shows it in a dock bar.
#pragma once
#include <QIcon>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "busmodule/toolbar_plugin.h"
#include "packet_export.h"
#include "packet_list_model.h"
#include "packet_plugins.h"

class QPushButton;
class QScrollBar;
class QToolBar;

namespace velmora {

class CVelmoraDoc;
class CDocPacketSource;

// Scroll codes of the list's scroll bar.
enum PacketScrollCode { kPacketLineUp = 0, kPacketLineDown = 1, kPacketPageUp = 2, kPacketPageDown = 3,
                        kPacketThumbTrack = 5, kPacketOtherScroll = 8 };

// Intervals of the window; tests shorten them.
struct PacketListTimings {
    static inline int buttonUpdateMs = 200;  // idle update of the four buttons
};

class CPacketListDlg : public QWidget {
public:
    // Button and scroll bar ids of the window.
    static constexpr int kIdSetting = 1087;
    static constexpr int kIdRefresh = 1088;
    static constexpr int kIdExport = 1369;
    static constexpr int kIdSynch = 1383;

    explicit CPacketListDlg(QWidget* parent = nullptr);
    ~CPacketListDlg() override;

    // The document whose buses are listed (null: none); the list never owns it.
    bool SetDocument(CVelmoraDoc* doc);
    CVelmoraDoc* GetDocument() const { return m_doc; }
    // A document view of another kind (tests).
    bool SetSource(IPacketListSource* source);
    IPacketListSource* GetSource() const { return m_model.GetDocument(); }

    // Rebuilds the rows, then the plug-in buttons of the listed buses.
    bool BuildPackets();
    bool Refresh();
    bool RefreshAndSync();
    void ClearPackets();
    bool IsSyncOn() const { return m_model.IsSyncOn(); }
    void SyncToPosition(double p);
    void ShowPosition(double p);
    void UpdateScrollBar();
    void SetHostBarFlag(bool on) { m_bHostBar = on; }

    // The scroll bar's codes (thumb: the tracked position).
    void OnVScroll(int code, int pos = 0);
    // "Synch Parameter...": the dialog runner may be replaced (tests); true when OK.
    using SynchDialogRunner = std::function<bool(bool& on, bool& listTop, bool& waveMiddle)>;
    void SetSynchDialogRunner(SynchDialogRunner runner) { m_synchRunner = std::move(runner); }
    bool OnSynchParameter();
    // Enables the four buttons unless the document runs or decodes.
    void UpdateButtons();

    // "Setting...": the settings dialog; true on OK.
    bool OnSetting();
    // "Export...": the export dialog, then the job to a new export thread; true when it was handed over.
    bool OnExport();
    // A plug-in button's command (code 0) or its state query (code -1, extra: a PlugInCommandState).
    bool OnCmdMsg(int id, int code, void* extra, void* handlerInfo);
    void OnPlugInCommand(int id, int code, void* extra, void* handlerInfo);
    // Lays out the plug-in buttons and updates their states.
    void LayoutToolbar();
    bool GetPlugInCaption(int id, std::string& text) const { return m_plugins.GetPlugInCaption(id, text); }
    CPacketPlugIns& PlugIns() { return m_plugins; }
    QToolBar* PlugInToolbar() const { return m_toolbar; }
    // The two export records of the last export.
    const PacketExportRequest& ExportRequest() const { return m_exportRequest; }
    const PacketExportOptions& ExportOptions() const { return m_exportOptions; }
    // The Packet#, Name, TimeStamp, Length and DESCRIBE columns of the export's "Option" dialog.
    const uint8_t* ExportColumns() const { return m_exportColumns; }

    CPacketListModel& Model() { return m_model; }
    QPushButton* Button(int id) const;
    QScrollBar* ScrollBar() const { return m_scroll; }
    // The cell tip now shown (empty: none).
    QString CurrentTip() const { return m_tip; }
    // Where the tip would be for a point of the window (empty: none); the tip's cell rectangle.
    QString TipAt(const QPoint& p, QRect* cell = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsDocRunning() const;
    bool IsDocBusy() const;
    void ReadProfile();
    void ResetLayout();
    void PlaceChildren();
    void HideTip();
    void ApplyFilter();
    // The plain C toolbar the plug-ins add their buttons to.
    static int ToolbarButtonCount(void* host);
    static int ToolbarAddBitmap(void* host, const uint32_t* pixels);
    static int ToolbarInsertButton(void* host, int position, int bitmapIndex, int32_t commandId, uint8_t state);
    static int32_t ToolbarButtonCommand(void* host, int position);
    static int ToolbarDeleteButton(void* host, int position);

    CPacketListModel m_model;
    CVelmoraDoc* m_doc = nullptr;
    std::unique_ptr<CDocPacketSource> m_docSource;
    QPushButton* m_buttons[4] = {};
    QScrollBar* m_scroll = nullptr;
    QTimer m_buttonTimer;
    SynchDialogRunner m_synchRunner;
    bool m_bHostBar = true;
    QString m_tip;
    bool m_bSettingScroll = false;

    QToolBar* m_toolbar = nullptr;
    ToolbarHostContext m_toolbarContext{};
    std::vector<QIcon> m_toolbarFaces;  // the faces the plug-ins added, by bitmap index
    CPacketPlugIns m_plugins;  // after the toolbar: its holders go first
    uint8_t m_exportColumns[5] = {1, 1, 1, 1, 1};
    bool m_bCustomColumns = false;
    PacketExportRequest m_exportRequest;
    PacketExportOptions m_exportOptions;
    std::vector<std::shared_ptr<IPacketExportThread>> m_exportThreads;
};

// The state of a plug-in button as OnCmdMsg reports it for code -1.
struct PlugInCommandState {
    bool enabled = false;
    bool checked = false;
};

}  // namespace velmora
