// segmod's own window (slot 61), "Image Display": replays the records of the
// last decode one per frame on the LED panel, stepped with Previous and Next
// or played on a timer at seven speeds, once or in a loop.
#pragma once
#include <QDialog>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "image_button.h"
#include "led_panel.h"
#include "segment_module.h"

class QCheckBox;
class QMenu;

namespace segmod {

// The window's start values; every opening resets them to these defaults.
struct ImageDisplayStateRecord {
    int32_t frame = 0;
    int32_t speedIndex = 4;   // x1
    int32_t playState = 4;    // paused
    int32_t timerPeriod = 200;
    bool dynamicDisplay = false;
    bool showFrameNumber = true;
    int32_t stopAtEnd = 1;
};
ImageDisplayStateRecord& ImageDisplayState();

// Slot 61: the window, modal, in the bus's language; 0 once it closes.
int32_t RunSegmentImageDisplay(SegmentModule& module);
// The template of a language word: 1004 Simplified, 1009 Traditional, 1010 otherwise.
int ImageDisplayTemplate(int language);

// The client area of the window's templates.
inline constexpr int kDisplayWidth = 547, kDisplayHeight = 235;

class CImageDisplayDlg : public QDialog {
    Q_OBJECT
public:
    enum PlayState : int { SteppedBack = 1, SteppedForward = 2, Playing = 3, Paused = 4 };
    enum Id : int {
        IdCapture = 1120, IdSetup = 1119, IdAmount = 1121, IdSpeed = 1124, IdFullScreen = 1123, IdLoop = 1125,
        IdPlay = 1107, IdStop = 1122, IdPrevious = 1106, IdNext = 1108, IdPause = 1109, IdHiddenCheck = 1105
    };
    static constexpr int kFirstSpeedCommand = 32774, kSpeeds = 7;
    // The timer period of speed index 1 .. 7.
    static int SpeedPeriod(int speedIndex);

    CImageDisplayDlg(SegmentModule& module, int dialogId, QWidget* parent = nullptr);
    ~CImageDisplayDlg() override;

    // ---- commands
    void OnPrevious();
    void OnNext();
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnLoop();
    void OnDisplayAmount();
    void OnPlaySpeed();
    void OnSpeed(int command);
    void OnCapture() {}
    void OnSetup() {}
    // One tick of timer 1 (tests call it instead of waiting).
    void OnTimer();
    // What a paint does before the copy to the screen: the end-of-frames
    // handling, the Stop face, the frame drawn on the panel and the title.
    void RenderFrame();

    // ---- what the window shows and holds
    int DialogId() const { return m_dialogId; }
    int Frame() const { return m_frame; }
    int SpeedIndex() const { return m_speedIndex; }
    int TimerPeriod() const { return m_timerPeriod; }
    bool TimerRunning() const { return m_timer.isActive(); }
    int TimerInterval() const { return m_timer.interval(); }
    int State() const { return m_playState; }
    bool ShowFrameNumber() const { return m_showFrameNumber; }
    bool StopAtEnd() const { return m_stopAtEnd; }
    int TextIndex() const { return m_textIndex; }
    QString Message() const { return m_message; }
    QString TitleText() const { return m_title; }
    const std::vector<int32_t>& CharacterRecords() const { return m_characterRecords; }
    CImageButton* Button(int id) const;
    CLedDisplayPanel& Panel() { return *m_panel; }
    // The speed menu of the last OnPlaySpeed that opened it (null before).
    QMenu* SpeedMenu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnInitDialog();
    void UpdateTitle(int frame, const QString& message);
    void MapFrameToText(int frame);
    void UpdatePlayButtons();
    void ShowPlayOrPause();
    void BuildGlyphRecordList();
    void LoadButtonBitmaps();
    void LayoutButtons();
    void SetButtonTips();
    void OnUpdateSpeed();
    void ShowPlay(bool play);
    void SetStepFaces(int face);
    void InvalidatePanel();
    void Warn(int stringId);
    int Count() const { return m_records.Count(); }
    int Last() const { return Count() - 1; }

    SegmentModule& m_module;
    int m_dialogId;
    CImageButton* m_capture;
    CImageButton* m_setup;
    CImageButton* m_amount;
    CImageButton* m_speed;
    CImageButton* m_fullScreen;
    CImageButton* m_loop;
    CImageButton* m_play;
    CImageButton* m_stop;
    CImageButton* m_previous;
    CImageButton* m_next;
    CImageButton* m_pause;
    QCheckBox* m_hiddenCheck;
    int m_frame = 0;
    int m_speedIndex = 4;
    int m_timerPeriod = 200;
    int m_playState = Paused;
    bool m_showFrameNumber = true;
    ImageDisplayRecords m_records;
    std::unique_ptr<CLedDisplayPanel> m_panel;
    QString m_message;
    int m_textIndex = -1;
    // Indexes of the records whose kind is a character; 32-bit, so that any
    // number of records maps to its own text.
    std::vector<int32_t> m_characterRecords;
    QString m_title;
    bool m_stopAtEnd = true;
    QTimer m_timer;
    QMenu* m_menu = nullptr;
};

} // namespace segmod
