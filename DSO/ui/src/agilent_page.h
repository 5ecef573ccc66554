// The Agilent stack-parameter page: the connected model and the parameters the
// user chooses to hand to the scope on OK (sampling frequency, stacking delay,
// trigger position, trigger channel with its level, an edge or a pulse
// trigger with polarity, qualifier and times), their range checks and the
// commands that send them.
#pragma once
#include "dso_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class CNumEdit;

namespace dso {

class CAgilentPage : public CDsoPage {
public:
    // Control ids of the page (also the controls' object names).
    enum Id {
        kGroup = 27016, kModelLabel = 27002, kModel = 27017,
        kSamplingBox = 27025, kSampling = 27019, kHz = 27003,
        kDelayBox = 27026, kDelay = 27027, kPs = 27004,
        kPositionBox = 27028, kPosition = 27042, kPercent = 27005,
        kChannelBox = 27032, kChannel = 27033, kLevel = 27021, kVolt = 27006,
        kTypeGroup = 27007, kEdgeRadio = 27034, kEdge = 1021, kPulseRadio = 27035,
        kPolarity = 27037, kQualifier = 27038, kTime1 = 27039, kTime1Ns = 27009, kTime2 = 27040, kTime2Ns = 27010,
    };

    CAgilentPage(QWidget* dialog, int language);

    void SetConnected(bool connected) override;
    bool Apply() override;

    // Sends the ticked parameters to the connected scope (answers not checked).
    void SendSettings();

    // The handlers (a click or a choice runs the same).
    void OnSamplingCheck();
    void OnStackingDelayCheck();
    void OnTriggerChannelCheck();
    void OnTriggerPositionCheck();
    void OnEdgeTrigger();
    void OnPulseTrigger();
    void OnSelchangeQualifier();

private:
    void LoadFromSettings();
    void FillFields();
    void EnableControls(bool enable);
    // The trigger-type controls' states for type (-1 none, 0 edge, 1 pulse) and qualifier q.
    void ApplyTypeRule(int type, int qualifier);
    void ApplyQualifierRule(int qualifier);
    void UpdateData(bool save) override;
    // A failed check: its message, the reset text in the field, false.
    bool Refuse(QLineEdit* edit, int message, const char* reset, bool selectTwice = false);

    QLineEdit* m_model;
    CNumEdit* m_sampling;
    CNumEdit* m_delay;
    CNumEdit* m_position;
    CNumEdit* m_level;
    CNumEdit* m_time1;
    CNumEdit* m_time2;
    QComboBox* m_channel;
    QComboBox* m_edge;
    QComboBox* m_polarity;
    QComboBox* m_qualifier;
    QCheckBox* m_samplingBox;
    QCheckBox* m_delayBox;
    QCheckBox* m_positionBox;
    QCheckBox* m_channelBox;
    QRadioButton* m_edgeRadio;
    QRadioButton* m_pulseRadio;

    int m_bSampling = 0;
    int m_bDelay = 0;
    int m_bPosition = 0;
    int m_bChannel = 0;
    int m_nTriggerType = -1;
    int m_nDelay = 0;  // the checked stacking delay, stored by SendSettings
};

} // namespace dso
