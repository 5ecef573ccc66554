// The BK Precision stack-parameter page: besides the stack parameters
// (sampling frequency from the scope's list, stacking delay, trigger position,
// trigger channel and level) it sets up the two channels (base voltage, volts
// per division, probe attenuation, which are displayed) and the trigger type
// (edge, video or pulse). Its check boxes and trigger type are the record's
// own; the level and base-voltage bounds come from the scope's scale and
// offset. Its messages are captioned "BK Precision".
#pragma once
#include "dso_page.h"

#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class CNumEditEx;

namespace dso {

inline constexpr const char* kBKPrecisionCaption = "BK Precision";

class CBKPrecisionPage : public CDsoPage {
public:
    // Control ids of the page (also the controls' object names).
    enum Id {
        kGroup = 27000, kModelLabel = 27012, kModel = 27013,
        kSamplingBox = 1004, kSampling = 27044, kHz = 27074,
        kDelayBox = 1005, kDelay = 4113, kPs = 27075,
        kPositionBox = 1001, kPosition = 27014, kPercent = 27076,
        kChannelBox = 1002, kChannel = 27011, kLevel = 4114, kVolt = 27077,
        kDisplayBox = 27109, kDisplay = 27045,
        kBase1Box = 27107, kBase1 = 27106, kBase1Volt = 27079, kBase1Blank = 27002,
        kScale1Box = 27108, kScale1 = 27046, kScale1Note = 27003,
        kProbe1Box = 27113, kProbe1 = 27048, kProbe1Blank = 27004,
        kBase2Box = 27111, kBase2 = 27110, kBase2Volt = 27080, kBase2Blank = 27005,
        kScale2Box = 27112, kScale2 = 27047, kScale2Note = 27006,
        kProbe2Box = 27114, kProbe2 = 27049, kProbe2Blank = 27007,
        kTypeGroup = 27015, kActivate = 1024,
        kEdgeRadio = 1018, kEdge = 1021, kVideoRadio = 1020, kVideo = 1023,
        kPulseRadio = 1019, kCondition = 1022, kWidth = 4115, kWidthNs = 27078,
    };

    CBKPrecisionPage(QWidget* dialog, int language);

    void SetConnected(bool connected) override;
    bool Apply() override;
    // Sends the ticked time base, position, display and trigger type (answers not checked).
    void SendSettings();

    // A check box's handler (also run by its click): the controls it enables.
    void OnCheck(int box);
    void OnRadio(int radio);
    void OnSelchangeTriggerChannel();

    // "Please enter a number between " low " and " high "." with the bounds as "%f", or with
    // two decimals.
    static std::string RangeMessage(double low, double high, bool twoDecimals);

private:
    void InitControls();
    void FillLists();
    void UpdateData(bool save) override;
    void Enable(std::initializer_list<int> ids, bool on);
    void ApplyRadioRule(int type);
    // The level edit and its unit by the trigger channel's position.
    void EnableLevelBySource(int position);
    bool Refuse(QLineEdit* edit, const std::string& message, const QString& reset);
    bool CheckBaseVoltage(int channel);
    bool CheckTriggerLevel();

    QLineEdit* m_model;
    CNumEditEx* m_delay;
    CNumEditEx* m_position;
    CNumEditEx* m_level;
    CNumEditEx* m_width;
    CNumEditEx* m_base1;
    CNumEditEx* m_base2;
    QComboBox* m_sampling;
    QComboBox* m_channel;
    QComboBox* m_display;
    QComboBox* m_scale1;
    QComboBox* m_scale2;
    QComboBox* m_probe1;
    QComboBox* m_probe2;
    QComboBox* m_edge;
    QComboBox* m_video;
    QComboBox* m_condition;
    QRadioButton* m_radios[3];  // edge, video, pulse
};

} // namespace dso
