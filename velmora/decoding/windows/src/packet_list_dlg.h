// The bus packet list window: packet rows drawn as lines of coloured cells,
// scrolled by lines, with cell tips and the synch with the waveform views.
// The main frame shows it in a dock bar.
#pragma once
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "packet_list_model.h"

class QPushButton;
class QScrollBar;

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

    bool BuildPackets() { return m_model.BuildPackets(); }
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
};

}  // namespace velmora
