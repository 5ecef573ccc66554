// The PicoScope stack-parameter page: sampling time and number, range and
// coupling of channels A and B, trigger position, stacking delay and an
// optional edge or pulse-width trigger. Its fixed lists are tables; OK checks
// every field, stores the block and hands it to the PicoScope driver.
#pragma once
#include "dso_page.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace dso {

class CPicoScopePage : public CDsoPage {
public:
    // Control ids of the page (also the controls' object names).
    enum Id {
        kGroup = 27000, kModelLabel = 27002, kModel = 4104,
        kSampleTimeLabel = 27004, kSampleTime = 27043, kSampleNumberLabel = 27008, kSampleNumber = 27041,
        kRangeALabel = 27064, kRangeA = 27024, kCouplingALabel = 27065, kCouplingA = 27056,
        kRangeBLabel = 27066, kRangeB = 27025, kCouplingBLabel = 27067, kCouplingB = 27057,
        kDelayLabel = 27068, kDelay = 4110, kPs = 27069, kPositionLabel = 27006, kPosition = 27054,
        kTypeGroup = 27070, kActivate = 27047, kEdge = 27049, kPulse = 27048,
        kTrigChannelLabel = 27012, kTrigChannel = 4113, kLevelLabel = 27009, kLevel = 27055,
        kTrigConditionLabel = 27011, kTrigCondition = 4112, kHysteresisLabel = 27061, kHysteresis = 27050,
        kConditionLabel = 27060, kCondition = 27051, kTime1Label = 27062, kTime1 = 27058,
        kTime2Label = 27063, kTime2 = 27059,
    };

    CPicoScopePage(QWidget* dialog, int language);

    void SetConnected(bool connected) override;
    bool Apply() override;

    // The dialog's operations.
    void SetModelText(const QString& text);
    void EnableStackControls(bool enable);
    void FillControls();
    void EnableTriggerControls(bool enable);

    // The handlers (a click, a choice or a lost focus runs the same).
    void OnTriggerEdge();
    void OnPulse();
    void OnActivate();
    void OnRangeAChange();
    void OnRangeBChange();
    void OnConditionChange();
    void OnSamplingTimeChange();
    void OnTriggerChannelChange();
    void OnSampleNumberKillFocus();
    void OnTime1KillFocus();
    void OnTime2KillFocus();

    // The fixed lists.
    static QStringList RangeEntries();
    static QStringList SampleTimeEntries();
    static QStringList SampleNumberLabels();
    // The trigger levels of a range selection (1..9; empty for any other).
    static QStringList TriggerLevelEntries(int selection);

    // Text helpers of the checks.
    static QString UnitSuffix(const QString& text);
    static float ParseNumberWithUnit(QString& text, QString& unit);
    static bool IsNumericText(const QString& text, QChar c1, QChar c2);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();
    void ShowTriggerTypeControls(int type);
    void UpdateTime2Visibility();
    void FillSampleNumberList(int first);
    void FillTriggerLevelList(bool reset);
    void OnRangeChange(bool channelA);
    void UpdateData(bool save) override;
    void ShowRangeMessage(const QString& low, const QString& high);
    int GetSamplingTimeNs() const;
    // A failed check: text into the control, focus on it (edits select their text).
    void Reject(QWidget* control, const QString& text);
    void AppendSecondsUnit(QLineEdit* edit);
    bool ApplyTime(QLineEdit* edit, double* ns, std::string* unit);

    QComboBox* m_condition;
    QLineEdit* m_time2;
    QLineEdit* m_time1;
    QComboBox* m_hysteresis;
    QComboBox* m_level;
    QComboBox* m_position;
    QComboBox* m_rangeB;
    QComboBox* m_couplingB;
    QComboBox* m_couplingA;
    QComboBox* m_trigChannel;
    QComboBox* m_sampleTime;
    QComboBox* m_sampleNumber;
    QComboBox* m_rangeA;
    QComboBox* m_trigCondition;
    QLineEdit* m_delay;
    QLineEdit* m_model;
    QCheckBox* m_activate;
    QRadioButton* m_edgeRadio;
    QRadioButton* m_pulseRadio;
    QLabel* m_trigConditionLabel;

    int m_nTriggerType = -1;
    int m_bTriggerActivated = 0;
};

} // namespace dso
