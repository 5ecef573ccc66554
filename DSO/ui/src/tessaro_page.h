// The Tessaro stack-parameter page: the connected model, the groups the user
// chooses to hand to the scope on OK (sampling frequency, stacking delay,
// trigger position, trigger channel and level, trigger type with its edge,
// video or pulse details), their range checks by dialect (the WQX-3 models
// allow more), and the driver's setters that send them.
#pragma once
#include "dso_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class CNumEdit;

namespace dso {

class CTessaroPage : public CDsoPage {
public:
    // Control ids of the page (also the controls' object names).
    enum Id {
        kGroup = 27000, kModelLabel = 27012, kModel = 27013,
        kFrequencyBox = 1004, kFrequency = 4110, kHz = 27074,
        kDelayBox = 1005, kDelay = 4113, kPs = 27075,
        kPositionBox = 1001, kPosition = 27014, kPercent = 27076,
        kChannelBox = 1002, kChannel = 27011, kLevel = 4114, kVolt = 27077,
        kTypeGroup = 27015, kActivate = 1024, kEdge = 1018, kVideo = 1020, kPulse = 1019,
        kSlope = 1021, kVideoList = 1023, kCondition = 1022, kWidth = 4115, kWidthNs = 27078,
    };

    CTessaroPage(QWidget* dialog, int language);

    void SetConnected(bool connected) override;
    bool Apply() override;

    // Checks the ticked fields in order; on the first bad one shows its message, selects
    // and focuses it and gives false.
    bool Validate();
    // Sends the ticked groups to the connected scope (answers ignored).
    void SendSettings();
    void EnableControls(bool enable);
    void LoadFromSettings();

    // The Activate box and the trigger radios (a click runs the same; the other boxes
    // enable their fields, see EnableByBox).
    void OnActivate();
    // A trigger radio: 0 edge, 1 video, 2 pulse.
    void OnTriggerType(int type);

private:
    void OnInitDialog();
    void ShowModel();
    // With Activate the radios, and the lists of the trigger type; without, all grey.
    void ApplyTriggerTypeRule();
    void UpdateData(bool save) override;

    QLineEdit* m_model;
    CNumEdit* m_frequency;
    CNumEdit* m_delay;
    CNumEdit* m_position;
    CNumEdit* m_level;
    CNumEdit* m_width;
    QComboBox* m_channel;
    QComboBox* m_slope;
    QComboBox* m_video;
    QComboBox* m_condition;
    QCheckBox* m_frequencyBox;
    QCheckBox* m_delayBox;
    QCheckBox* m_positionBox;
    QCheckBox* m_channelBox;
    QCheckBox* m_activeBox;
    QRadioButton* m_edgeRadio;
    QRadioButton* m_videoRadio;
    QRadioButton* m_pulseRadio;

    int m_bActive = 0;
    int m_bChannel = 0;
    int m_bDelay = 0;
    int m_bFrequency = 0;
    int m_bPosition = 0;
    int m_nTriggerType = -1;
};

} // namespace dso
