// "Synch Parameter Setting": whether the packet list and the waveform move
// together, and which line and which point of the waveform stand for each other.
#pragma once
#include <QDialog>

class QCheckBox;
class QRadioButton;

namespace velmora {

class CSynchParamDlg : public QDialog {
public:
    explicit CSynchParamDlg(QWidget* parent = nullptr);

    void SetSyncOn(bool on);
    bool IsSyncOn() const;
    // "Top" (true) or "Middle" of the packet list.
    void SetListTop(bool top);
    bool IsListTop() const;
    // "Middle" (true) or "Left" of the waveform area.
    void SetWaveMiddle(bool middle);
    bool IsWaveMiddle() const;

private:
    void EnablePoints(bool on);

    QCheckBox* m_sync = nullptr;
    QRadioButton* m_top = nullptr;
    QRadioButton* m_listMiddle = nullptr;
    QRadioButton* m_left = nullptr;
    QRadioButton* m_waveMiddle = nullptr;
};

}  // namespace velmora
