// The Tektronix stack-parameter page: the connected model, the groups the user
// chooses to hand to the scope on OK (sampling frequency, stacking delay,
// trigger position, trigger channel and level, trigger type with its edge,
// video or pulse details, the TDS6 pulse limits), their range checks by model
// family and the commands that send them.
#pragma once
#include "stack_page.h"

#include "tektronix_dso.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class CNumEdit;

namespace dso {

class CTektronixPage : public CStackPage {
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
        kPolarityLabel = 27089, kPolarity = 27044, kTrigWhenLabel = 27092, kTrigWhen = 27045,
        kUpperLabel = 27095, kUpper = 27097, kUpperNs = 27099,
        kLowerLabel = 27096, kLower = 27098, kLowerNs = 27080,
    };

    CTektronixPage(QWidget* dialog, int language);

    bool Validate() override;
    void SendSettings() override;

    // The Activate box and the trigger radios (a click runs the same; the other boxes
    // enable their fields, see EnableByBox).
    void OnActivate() override;
    // A trigger radio: 0 edge, 1 video, 2 pulse.
    void OnTriggerType(int type) override;

private:
    void EnableControls(bool enable) override;
    void ShowValues() override;
    void StoreOwnGroups() override;
    void ClearOwnGroups() override;
    void ShowSamplingFrequency();
    void ShowStackingDelay();
    void ShowTriggerPosition();
    void ShowTriggerChannel();
    void ShowTriggerType();
    // The slope, video, condition and width states of a trigger type, and with tds6Lists
    // the TDS6 pulse lists and limits.
    void ApplyTypeRow(int type, bool tds6Lists);
    bool IsTds6() const;
    TekFamily Family() const;

    StackGroups Groups() const override;

    QLineEdit* m_upper;
    QLineEdit* m_lower;
    QComboBox* m_polarity;
    QComboBox* m_trigWhen;
};

} // namespace dso
