// The Rigol stack-parameter page: sampling frequency, stacking delay, trigger
// position and trigger channel with level, each taken only when its box is
// ticked, and an optional edge, video or pulse trigger. OK checks the ticked
// fields, stores the block and, while connected, sends the trigger commands.
#pragma once
#include "dso_page.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace dso {

class CRigolPage : public CDsoPage {
public:
    // Control ids of the page (also the controls' object names).
    enum Id {
        kGroup = 27000, kModelLabel = 27012, kModel = 27013,
        kFrequencyBox = 1004, kFrequency = 4110, kHz = 27074,
        kDelayBox = 1005, kDelay = 4113, kPs = 27075,
        kPositionBox = 1001, kPosition = 27014, kPercent = 27076,
        kChannelBox = 1002, kSource = 27011, kLevel = 4114, kVolt = 27077,
        kTypeGroup = 27015, kActivate = 1024, kEdge = 1018, kVideo = 1020, kPulse = 1019,
        kOptionLabel = 27087, kOption = 1021, kCondition = 1023, kTimeLabel = 27088,
        kTime1 = 4116, kTime1Ns = 27079, kTime2 = 4115, kTime2Ns = 27078,
    };

    CRigolPage(QWidget* dialog, int language);

    // After Connect the model is shown; a disconnect changes nothing on this page.
    void SetConnected(bool connected) override;
    bool Apply() override;

    // The handlers (a click or a choice runs the same).
    void EnableCheckedFields();
    void OnActivate();
    void ShowTriggerTypeControls(int type);
    void OnConditionChange();

    static bool IsDecimalText(const QString& text);
    static bool IsInRange(const QString& text, const QString& low, const QString& high);
    // "%f" without the four characters from the second decimal on (1.0 shows as 1.00).
    static QString FloatText(double value);

private:
    void FillControls();
    void ShowPulseTime2(bool show);
    void EnableTriggerControls(bool enable);
    void UpdateData(bool save) override;
    // Message 118 with the limits unless the text lies between them (for a whole number, has
    // no point either).
    bool CheckRange(const QString& text, const QString& low, const QString& high, bool whole = false);
    void ShowRangeMessage(const QString& low, const QString& high);
    // The upper limit of pulse time 1 under the chosen condition.
    const char* Time1High() const;
    // A failed check: the edit's text selected, the focus where it was.
    bool Reject(QLineEdit* edit);

    QLineEdit* m_time2;
    QLineEdit* m_time1;
    QLineEdit* m_position;
    QLineEdit* m_model;
    QLineEdit* m_frequency;
    QLineEdit* m_delay;
    QLineEdit* m_level;
    QComboBox* m_condition;
    QComboBox* m_option;
    QComboBox* m_source;
    QRadioButton* m_radios[3];
    QCheckBox* m_frequencyBox;
    QCheckBox* m_positionBox;
    QCheckBox* m_delayBox;
    QCheckBox* m_channelBox;
    QCheckBox* m_activeBox;

    int m_nTriggerType = -1;
    int m_bFrequency = 0;
    int m_bPosition = 0;
    int m_bDelay = 0;
    int m_bChannel = 0;
    int m_bActive = 0;
};

} // namespace dso
